// TransformFeedbackSkinningGLES30: GPU skinning on the OpenGL ES 3.0 device. A generated vertex program blends
// each source vertex's bone matrices and transform feedback writes the result into the skinned mesh's buffer,
// with rasterisation off. Bone matrices reach the program as a uniform array, a uniform buffer or a float texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/GPUSkinningInfo.h"

class GfxDeviceGLES;
struct GraphicsCaps;

// How the bone rows (three vec4 per bone: the first three rows of its matrix) reach the program.
enum TFMethodKind : int32_t
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

class TFMethod
{
public:
    explicit TFMethod(int32_t kind) : kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Where floatCount floats of bone rows are written.
    virtual float* BeginBoneUpdate(int32_t floatCount) = 0;
    virtual void EndBoneUpdate() = 0;
    // Makes the rows visible to the program's "bones" uniform at the location.
    virtual void BindBones(int32_t location) = 0;
    virtual void EndDraw() = 0;
    virtual bool SupportsBoneCount(int32_t boneCount) const = 0;
    // The context is gone: GL names are dropped without deleting, so a later context's objects are untouched.
    virtual void ForgetGLObjects() = 0;
    int32_t GetKind() const { return kind; }

private:
    int32_t kind;
};

// The first method that supports the (rounded) bone count: uniforms, then a uniform buffer, then a texture.
int32_t ChooseTFMethodKind(const GraphicsCaps& caps, int32_t boneCount);
std::unique_ptr<TFMethod> CreateTFMethod(int32_t kind, GfxDeviceGLES& device);
// The generated vertex program's text.
std::string BuildSkinningVertexShader(int32_t kind, int32_t boneCount, int32_t bonesPerVertex, bool normals,
                                      bool tangents);
// Program cache key of a layout, bone count and method.
uint64_t SkinningProgramKey(int32_t channelMask, int32_t bonesPerVertex, int32_t boneCount, int32_t kind);

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    explicit TransformFeedbackSkinningInfo(GfxDeviceGLES& device);
    // Leaves the queue of pending jobs, deletes its GL objects and its method.
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const void* skin, bool force) override;
    void UpdateBonePoses(int32_t boneCount, const Matrix4x4f* poses) override;
    void SkinOnGPU(bool flush) override;

    // Words (4 bytes) per source record: the vertex, then the weights and indices of its bones.
    int32_t SourceWordsPerVertex() const;
    uint32_t GetSourceBuffer() const { return sourceBuffer; }
    int32_t GetSourceBufferSize() const { return sourceBufferSize; }
    // -1 before the first bone poses.
    int32_t GetMethodKind() const;
    int32_t GetBoneCount() const { return boneCount; }
    uint32_t GetVertexArray() const { return vertexArray; }
    uint32_t GetTransformFeedback() const { return transformFeedback; }
    // The GL program of the current layout and bone count; 0 before one was made, or when it failed.
    uint32_t GetProgram() const;

    // Context loss: every record drops its GL names; they are made again on the next update.
    static void ForgetAllGLObjects();

private:
    void EnsureProgramAndVertexArray();
    void DeleteVertexArray();
    void RunJob();
    static void RunPendingJobs(GfxDeviceGLES& device);

    GfxDeviceGLES& device;
    uint32_t sourceBuffer = 0;
    int32_t sourceBufferSize = 0;
    std::unique_ptr<TFMethod> method;
    int32_t boneCount = 0;         // rounded up to a multiple of 8
    uint32_t vertexArray = 0;
    uint32_t transformFeedback = 0;
    uint64_t programKey = 0;       // into the process-wide program cache; valid while vertexArray != 0
    uint64_t queuedKey = 0;        // 0 when not queued
};

// Device teardown (contextAlive: delete the GL programs and shaders) or context loss (forget them).
void DeleteTransformFeedbackSkinningPrograms(bool contextAlive);
size_t GetTransformFeedbackSkinningProgramCount();
