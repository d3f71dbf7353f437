// TransformFeedbackSkinningGLES30: bone methods, the generated programs and their cache, source records, and
// the queue of skin jobs run with rasterisation off.
//
// Sections: SHARED STATE, METHODS, PROGRAM TEXT, RECORD, PROGRAMS, JOBS
#include "gfx/gles/TransformFeedbackSkinningGLES30.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/DataBufferGLES30.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/UniformBufferSet.h"
#include "gfx/gles/VBOGLES30.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <GLES3/gl3.h>

namespace
{
// [SECTION] SHARED STATE

// Attribute slots of a program record.
enum SkinAttribute : int32_t
{
    // These values index both kSkinAttributeNames and SkinProgramRecord::attributes, so a new slot
    // needs a name at the same position and its own -1 in the record's initialiser, because
    // elements left out of that list would start at 0, which is a valid location.
    kSkinVertex = 0,
    kSkinNormal,
    kSkinTangent,
    kSkinBoneIndices,
    kSkinBoneWeights,
    kSkinAttributeCount,
};
// The spelling must match the "in" declarations that BuildSkinningVertexShader writes. A name the
// program does not declare gives location -1, and that attribute is then left out of the vertex
// array.
const char* const kSkinAttributeNames[kSkinAttributeCount] = {"in_vertex", "in_normal", "in_tangent",
                                                              "in_boneIndices", "in_boneWeights"};

// One linked program with the locations looked up after linking. Records of equal layout, bone
// count and method kind share an entry, so nothing in it may depend on a single mesh.
struct SkinProgramRecord
{
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    // GL ignores uniform uploads to location -1, so a program without a plain "bones" uniform
    // needs no special case.
    int32_t bonesLocation = -1;
    int32_t attributes[kSkinAttributeCount] = {-1, -1, -1, -1, -1};
};

// Process-wide and main-thread only, as the GL context is.
struct SkinningShared
{
    // Keyed by SkinningProgramKey. Entries stay until DeleteTransformFeedbackSkinningPrograms;
    // destroying a skinning record leaves them here for others.
    std::map<uint64_t, SkinProgramRecord> programs;
    uint32_t fragmentShader = 0;
    std::map<uint64_t, TransformFeedbackSkinningInfo*> pendingJobs;   // sorted: jobs of one program run together
    // Lets ForgetAllGLObjects reach each existing record, queued or not; the constructor and
    // destructor keep it in step.
    std::set<TransformFeedbackSkinningInfo*> liveInfos;
    std::vector<float> uniformBufferFloats;   // when uniform buffers are not mapped
    std::vector<float> textureFloats;
};

SkinningShared& Shared()
{
    static SkinningShared shared;
    return shared;
}

// Bits of channelMask: 2 selects normals and 32 selects tangents, while positions use bit 1,
// tested as a literal. A mesh with all three has mask 1 + 2 + 32 = 35.
constexpr int32_t kMatrixPaletteChannelNormal = 1 << 1;
constexpr int32_t kMatrixPaletteChannelTangent = 1 << 5;

// OpenGL ES 3.0 will not link a program without a fragment shader, so one trivial shader is
// attached to each skinning program although rasterisation is off while jobs run.
const char* const kFragmentShaderText = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                                        "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

std::string InfoLog(uint32_t object, bool isProgram)
{
    // One byte more than the 512 passed to GL, and zeroed, so the text stays terminated even if
    // the driver writes nothing.
    char log[513] = {};
    GLsizei length = 0;
    if (isProgram)
        eagl::gl2.GetProgramInfoLog(object, 512, &length, log);
    else
        eagl::gl2.GetShaderInfoLog(object, 512, &length, log);
    return std::string(log, static_cast<size_t>(std::clamp(length, 0, 512)));
}

// 0 when the shader did not compile (the message is printed and the shader deleted).
uint32_t CompileShader(GLenum type, const std::string& text, const char* failureFormat)
{
    const GLuint shader = eagl::gl2.CreateShader(type);
    const char* source = text.c_str();
    eagl::gl2.ShaderSource(shader, 1, &source, nullptr);
    eagl::gl2.CompileShader(shader);
    // Starting at 0 makes a status query that writes nothing count as a failed compile.
    GLint compiled = 0;
    eagl::gl2.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 0)
        return shader;
    ErrorString(FormatString(failureFormat, InfoLog(shader, false).c_str()).c_str());
    eagl::gl2.DeleteShader(shader);
    return 0;
}

// [SECTION] METHODS

class UniformTFMethod : public TFMethod
{
public:
    explicit UniformTFMethod(const GraphicsCaps& caps) : TFMethod(kTFMethodUniform), caps(caps) {}
    float* BeginBoneUpdate(int32_t floatCount) override
    {
        // The size must be exact and not merely large enough, because BindBones derives its vector
        // count from it: 8 bones are 96 floats, uploaded as 24 vec4.
        if (floats.size() != static_cast<size_t>(floatCount))
            floats.resize(static_cast<size_t>(floatCount));
        return floats.data();
    }
    void EndBoneUpdate() override {}
    void BindBones(int32_t location) override
    {
        // glUniform4fv writes to the program in use, so RunJob has to call UseProgram before
        // BindBones. The floats are kept on the CPU until then, which is why EndBoneUpdate has
        // nothing to do.
        eagl::gl2.Uniform4fv(location, static_cast<GLsizei>(floats.size() / 4), floats.data());
    }
    void EndDraw() override {}
    bool SupportsBoneCount(int32_t boneCount) const override
    {
        // Each bone takes three vec4, and 10 vectors are held back. With 1024 components this is
        // (256 - 10) / 3 = 82, so a rounded count of 80 passes and 88 does not. ChooseTFMethodKind
        // repeats the formula; change both together.
        return boneCount < (caps.maxVertexUniformComponents / 4 - 10) / 3;
    }
    void ForgetGLObjects() override {}

private:
    const GraphicsCaps& caps;
    std::vector<float> floats;
};

// Holds one pooled buffer from BeginBoneUpdate until EndDraw. Each bone update acquires its own
// buffer, so new bones are not written over a buffer that an earlier draw has been given.
class UniformBufferTFMethod : public TFMethod
{
public:
    explicit UniformBufferTFMethod(GfxDeviceGLES& device) : TFMethod(kTFMethodUniformBuffer), device(device) {}
    ~UniformBufferTFMethod() override
    {
        if (buffer != nullptr)
            buffer->Release();
    }
    float* BeginBoneUpdate(int32_t floatCount) override
    {
        // Still set when bones are updated twice with no draw between; the undrawn buffer is
        // released before another is acquired.
        if (buffer != nullptr)
            buffer->Release();
        bytes = floatCount * 4;
        buffer = DataBufferPool::Get().Acquire(bytes, kDataBufferDynamicUniform);
        buffer->EnsureSize(bytes);
        mapped = nullptr;
        if (device.Caps().useBufferMapping)
        {
            // Invalidating discards the old contents, so rows the caller does not write are
            // undefined. A null result falls through to the shared CPU array, and EndBoneUpdate
            // picks its path by testing mapped.
            mapped = static_cast<float*>(buffer->Map(0, bytes, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT));
            if (mapped != nullptr)
                return mapped;
        }
        // This array is shared by the records and may be reallocated by the next resize, so one
        // record's Begin and End must not enclose another record's update.
        std::vector<float>& shared = Shared().uniformBufferFloats;
        if (shared.size() < static_cast<size_t>(floatCount))
            shared.resize(static_cast<size_t>(floatCount));
        return shared.data();
    }
    void EndBoneUpdate() override
    {
        if (buffer == nullptr)
            return;
        // Only the byte count of this update is sent, since the shared array never shrinks and may
        // be longer than this record needs.
        if (mapped != nullptr)
            buffer->Unmap();
        else
            buffer->Update(0, bytes, Shared().uniformBufferFloats.data());
        mapped = nullptr;
        buffer->MarkWritten();
    }
    void BindBones(int32_t) override
    {
        // The location is unused: bones reach the shader through binding point 0, to which
        // EnsureProgramAndVertexArray ties MtxBlock. The binding bypasses the device's uniform
        // buffer set, so the set is told about it.
        const uint32_t name = buffer != nullptr ? buffer->GetName() : 0;
        eagl::gl3.BindBufferBase(GL_UNIFORM_BUFFER, 0, name);
        if (device.GetUniformBuffers() != nullptr)
            device.GetUniformBuffers()->NoteBound(0, name);
    }
    void EndDraw() override
    {
        if (buffer == nullptr)
            return;
        // Runs after the draw call has been issued. Clearing the pointer means the next BindBones
        // binds 0 unless a new bone update has come first.
        buffer->MarkUsed();
        buffer->Release();
        buffer = nullptr;
    }
    bool SupportsBoneCount(int32_t boneCount) const override
    {
        const GraphicsCaps& caps = device.Caps();
        // A bone is three vec4, or 48 bytes: a 16384 byte block holds 341 bones, so the largest
        // count rounded to 8 that fits is 336.
        return caps.useUniformBufferSkinning && caps.maxUniformBlockSize / 48 >= boneCount;
    }
    void ForgetGLObjects() override
    {
        if (buffer == nullptr)
            return;
        // The context is gone, so the buffer object is deleted here and not handed back through
        // Release as in the normal path.
        buffer->ForgetName();
        delete buffer;
        buffer = nullptr;
        mapped = nullptr;
    }

private:
    GfxDeviceGLES& device;
    DataBufferGLES30* buffer = nullptr;
    float* mapped = nullptr;
    int32_t bytes = 0;
};

// Stores one bone per texture row, three RGBA texels wide, each texel being one matrix row. Three
// textures are used in turn, so the upload after a draw goes to a different texture from the one
// just sampled.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(GfxDeviceGLES& device) : TFMethod(kTFMethodTexture), device(device)
    {
        eagl::gl2.GenTextures(3, textures);
    }
    ~TextureTFMethod() override { eagl::gl2.DeleteTextures(3, textures); }
    float* BeginBoneUpdate(int32_t floatCount) override
    {
        // Twelve floats make one bone, so 96 floats give 8 rows.
        bones = floatCount / 12;
        std::vector<float>& shared = Shared().textureFloats;
        if (shared.size() < static_cast<size_t>(floatCount))
            shared.resize(static_cast<size_t>(floatCount));
        return shared.data();
    }
    void EndBoneUpdate() override
    {
        device.BindTexture2DDirect(0, textures[current]);
        const float* rows = Shared().textureFloats.data();
        if (heights[current] < bones)
        {
            // 32-bit float textures are not filterable in OpenGL ES 3.0, so any linear filter
            // would leave the texture incomplete. The level range is pinned to 0 because no other
            // level is specified.
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, bones, 0, GL_RGBA, GL_FLOAT, rows);
            heights[current] = bones;
        }
        else
        {
            eagl::gl2.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, bones, GL_RGBA, GL_FLOAT, rows);
        }
    }
    void BindBones(int32_t) override { device.BindTexture2DDirect(0, textures[current]); }
    void EndDraw() override
    {
        // The draw that samples the current texture has been issued by now. Moving on here, not in
        // BeginBoneUpdate, keeps upload and BindBones on the same index.
        device.BindTexture2DDirect(0, 0);
        current = (current + 1) % 3;
    }
    bool SupportsBoneCount(int32_t boneCount) const override { return device.Caps().maxTextureSize >= boneCount; }
    void ForgetGLObjects() override
    {
        // Zeroed names make the destructor's glDeleteTextures harmless, since GL ignores name 0;
        // deleting the old numbers could hit textures of a new context.
        for (GLuint& texture : textures)
            texture = 0;
        for (int32_t& height : heights)
            height = 0;
    }

private:
    GfxDeviceGLES& device;
    GLuint textures[3] = {};
    int32_t heights[3] = {};   // bone rows each texture was specified with
    int32_t current = 0;
    int32_t bones = 0;
};
} // namespace

// Prefers plain uniforms, then a uniform block, and falls back to a texture when the bones fit
// neither. The first two tests must agree with the SupportsBoneCount of those methods, or
// UpdateBonePoses would drop a method and choose the same kind again.
int32_t ChooseTFMethodKind(const GraphicsCaps& caps, int32_t boneCount)
{
    if (boneCount < (caps.maxVertexUniformComponents / 4 - 10) / 3)
        return kTFMethodUniform;
    if (caps.useUniformBufferSkinning && caps.maxUniformBlockSize / 48 >= boneCount)
        return kTFMethodUniformBuffer;
    return kTFMethodTexture;
}

std::unique_ptr<TFMethod> CreateTFMethod(int32_t kind, GfxDeviceGLES& device)
{
    switch (kind)
    {
    case kTFMethodUniform: return std::make_unique<UniformTFMethod>(device.Caps());
    case kTFMethodUniformBuffer: return std::make_unique<UniformBufferTFMethod>(device);
    default: return std::make_unique<TextureTFMethod>(device);
    }
}

// [SECTION] PROGRAM TEXT

std::string BuildSkinningVertexShader(int32_t kind, int32_t boneCount, int32_t bonesPerVertex, bool normals,
                                      bool tangents)
{
    // The bone count is compiled in as a constant that sizes the array and scales the texture
    // coordinates, so each rounded count needs its own program.
    std::string text = "#version 300 es\n\nconst int max_bone_count = ";
    text += std::to_string(boneCount);
    text += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
            "const highp float half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normals)
        text += "in vec3 in_normal;\n";
    if (tangents)
        text += "in vec4 in_tangent;\n";
    // Two or four bones come with weights; any other value means one bone of full weight, with a
    // single integer index and no weight attribute.
    if (bonesPerVertex == 2)
        text += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        text += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        text += "in int in_boneIndices;\n";
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    if (kind == kTFMethodUniformBuffer)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == kTFMethodTexture)
        text += "uniform sampler2D bones;\n";
    else
        text += "uniform vec4 bones[max_bone_count*3];\n";
    // The macro hides where bones are stored from the code below. For the texture, x picks the
    // centres of three texels (1/6, 3/6, 5/6) and y the centre of the bone's row: bone 3 of 8
    // gives 3/8 + 1/16 = 0.4375, which is 3.5/8.
    text += "#define GET_MATRIX(idx) ";
    if (kind == kTFMethodUniformBuffer)
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == kTFMethodTexture)
        text += "mat4("
                "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first weight is applied without a test; later bones are fetched only when their
        // weight is above 0, which spares the lookups for vertices with fewer influences.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        const char components[] = {'y', 'z', 'w'};
        for (int32_t bone = 1; bone < bonesPerVertex; ++bone)
        {
            const std::string index = std::to_string(bone);
            text += "\tif(in_boneWeights[" + index + "] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices." + std::string(1, components[bone - 1]) +
                    ") * in_boneWeights[" + index + "] ;\n ";
        }
    }
    else
    {
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // The matrix rows were passed to mat4 as columns, so the vector must stand on the left: each
    // result component is then the dot product with one bone row, whose fourth element adds the
    // translation.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w = 0 the translation drops out and the product's w is 0 too, so normalising the vec4
    // equals normalising its xyz.
    if (normals)
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                "in_tangent.w);\n";
    text += "}\n";
    return text;
}

// Packs the inputs into separate bit ranges: mask from bit 0, bones per vertex from bit 16, kind
// from bit 19, bone count from bit 25. The mask must stay below 65536 and bones per vertex below
// 8. Mask 35 with 4 bones per vertex and 8 bones gives 268697635 before the kind is added.
uint64_t SkinningProgramKey(int32_t channelMask, int32_t bonesPerVertex, int32_t boneCount, int32_t kind)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(channelMask)) + static_cast<uint64_t>(bonesPerVertex) * 65536u +
           static_cast<uint64_t>(boneCount) * 33554432u + static_cast<uint64_t>(kind) * 524288u;
}

// [SECTION] RECORD

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo(GfxDeviceGLES& device) : device(device)
{
    Shared().liveInfos.insert(this);
}

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    // A queued job must not outlive its record.
    SkinningShared& shared = Shared();
    // Key 0 means not queued. Otherwise the map would keep a dangling pointer that RunPendingJobs
    // follows.
    if (queuedKey != 0)
        shared.pendingJobs.erase(queuedKey);
    shared.liveInfos.erase(this);
    if (sourceBuffer != 0)
        DeleteBuffersGLES(1, &sourceBuffer);
    DeleteVertexArray();
    if (transformFeedback != 0)
        eagl::gl3.DeleteTransformFeedbacks(1, &transformFeedback);
}

// Four bones take 4 weights and 4 indices, two take 2 and 2, and a single bone only its index. A
// 40 byte stride with four bones gives 10 + 8 = 18 words, or 72 bytes.
int32_t TransformFeedbackSkinningInfo::SourceWordsPerVertex() const
{
    const int32_t skinWords = bonesPerVertex == 4 ? 8 : bonesPerVertex == 2 ? 4 : 1;
    return stride / 4 + skinWords;
}

int32_t TransformFeedbackSkinningInfo::GetMethodKind() const
{
    return method != nullptr ? method->GetKind() : -1;
}

// Returns 0 until a vertex array exists, so a programKey left from an earlier bone count is not
// taken for a usable program. SkinOnGPU relies on this to skip records that cannot run.
uint32_t TransformFeedbackSkinningInfo::GetProgram() const
{
    if (vertexArray == 0)
        return 0;
    const auto found = Shared().programs.find(programKey);
    return found != Shared().programs.end() ? found->second.program : 0;
}

// Zeroing the name is what makes the next EnsureProgramAndVertexArray choose a program again and
// rebuild the array.
void TransformFeedbackSkinningInfo::DeleteVertexArray()
{
    if (vertexArray != 0)
        eagl::gl3.DeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}

// Uploads only when forced, when the buffer is new or when it must grow. A caller that changes
// vertex or skin contents at the same size must pass force, or the old data stays in use.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* skin, bool force)
{
    if (vertexCount <= 0 || vertices == nullptr || skin == nullptr)
        return;
    const int32_t words = SourceWordsPerVertex();
    const int32_t size = words * vertexCount * 4;
    bool send = force;
    if (sourceBuffer == 0)
    {
        eagl::gl2.GenBuffers(1, &sourceBuffer);
        send = true;
    }
    BindBufferGLES(GL_ARRAY_BUFFER, sourceBuffer);
    if (sourceBufferSize < size)
    {
        // The buffer keeps its name when its storage is replaced, so a vertex array that already
        // refers to it remains valid.
        eagl::gl2.BufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW);
        sourceBufferSize = size;
        send = true;
    }
    if (send)
    {
        // Per vertex: its stride bytes, then its skin bytes (weights before indices, as the record wants them).
        const auto vertexBytes = static_cast<size_t>(stride);
        const size_t skinBytes = static_cast<size_t>(words) * 4 - vertexBytes;
        std::vector<uint8_t> records(static_cast<size_t>(size));
        const auto* vertexIn = static_cast<const uint8_t*>(vertices);
        const auto* skinIn = static_cast<const uint8_t*>(skin);
        for (int32_t i = 0; i < vertexCount; ++i)
        {
            uint8_t* out = records.data() + static_cast<size_t>(i) * static_cast<size_t>(words) * 4;
            memcpy(out, vertexIn + static_cast<size_t>(i) * vertexBytes, vertexBytes);
            memcpy(out + vertexBytes, skinIn + static_cast<size_t>(i) * skinBytes, skinBytes);
        }
        if (device.Caps().bufferUploadSwitch)
            eagl::gl2.BufferData(GL_ARRAY_BUFFER, size, records.data(), GL_STATIC_DRAW);
        else
            eagl::gl2.BufferSubData(GL_ARRAY_BUFFER, 0, size, records.data());
    }
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
}

void TransformFeedbackSkinningInfo::UpdateBonePoses(int32_t requestedCount, const Matrix4x4f* poses)
{
    if (requestedCount <= 0 || poses == nullptr)
        return;
    // Rounded so that small changes of the count keep the program.
    const int32_t rounded = (requestedCount + 7) / 8 * 8;
    if (rounded != boneCount && method != nullptr)
    {
        if (!method->SupportsBoneCount(rounded))
            method.reset();
        DeleteVertexArray();
    }
    // Set before the method is created and the program key is built, as both depend on the rounded
    // count.
    boneCount = rounded;
    if (method == nullptr)
        method = CreateTFMethod(ChooseTFMethodKind(device.Caps(), boneCount), device);

    float* rows = method->BeginBoneUpdate(boneCount * 12);
    // Rows from requestedCount up to the rounded count are not written, so the skin's bone indices
    // must stay below requestedCount.
    const int32_t written = std::min(boneCount, requestedCount);
    for (int32_t bone = 0; bone < written; ++bone)
    {
        // Row r holds elements (r, 4 + r, 8 + r, 12 + r) of the column-major matrix.
        const float* m = poses[bone].m_Data;
        float* out = rows + bone * 12;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 4; ++column)
                out[row * 4 + column] = m[column * 4 + row];
    }
    // The upload has to be closed before any job binds these bones. The program step follows
    // because it needs the method and the final bone count.
    method->EndBoneUpdate();
    EnsureProgramAndVertexArray();
}

// [SECTION] PROGRAMS

void TransformFeedbackSkinningInfo::EnsureProgramAndVertexArray()
{
    // The vertex array captures the source buffer's name, so it waits for the source data.
    if (vertexArray != 0 || method == nullptr || sourceBuffer == 0)
        return;
    const int32_t kind = method->GetKind();
    const uint64_t key = SkinningProgramKey(channelMask, bonesPerVertex, boneCount, kind);
    SkinningShared& shared = Shared();
    auto found = shared.programs.find(key);
    if (found == shared.programs.end())
    {
        // Compiled once and then shared by the programs. After any failure below the vertex array
        // stays 0, so the record is not queued, and the next bone update tries again.
        if (shared.fragmentShader == 0)
        {
            shared.fragmentShader = CompileShader(
                GL_FRAGMENT_SHADER, kFragmentShaderText,
                "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s");
            if (shared.fragmentShader == 0)
                return;
        }
        const bool normals = (channelMask & kMatrixPaletteChannelNormal) != 0;
        const bool tangents = (channelMask & kMatrixPaletteChannelTangent) != 0;
        const std::string vertexText = BuildSkinningVertexShader(kind, boneCount, bonesPerVertex, normals, tangents);
        const uint32_t vertexShader =
            CompileShader(GL_VERTEX_SHADER, vertexText,
                          "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s");
        if (vertexShader == 0)
            return;
        const GLuint program = eagl::gl2.CreateProgram();
        eagl::gl2.AttachShader(program, vertexShader);
        eagl::gl2.AttachShader(program, shared.fragmentShader);
        // The order here is the interleaved output layout: position, normal, tangent. Captured
        // varyings for mask 35 take 12 + 12 + 16 = 40 bytes, and stride must equal that sum
        // because RunJob sizes the output from it.
        const char* varyings[3];
        GLsizei varyingCount = 0;
        if ((channelMask & 1) != 0)
            varyings[varyingCount++] = "out_pos";
        if (normals)
            varyings[varyingCount++] = "out_normal";
        if (tangents)
            varyings[varyingCount++] = "out_tangent";
        // Captured varyings take effect only at link time, so this must come before LinkProgram.
        eagl::gl3.TransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
        eagl::gl2.LinkProgram(program);
        GLint linked = 0;
        eagl::gl2.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == 0)
        {
            ErrorString(FormatString("ERROR: Unable to link Transform Feedback shader! Error: \n%s",
                                     InfoLog(program, true).c_str())
                            .c_str());
            eagl::gl2.DeleteProgram(program);
            // Only the vertex shader belongs to this program; the fragment shader stays for the
            // others.
            eagl::gl2.DeleteShader(vertexShader);
            return;
        }
        SkinProgramRecord record;
        record.program = program;
        record.vertexShader = vertexShader;
        if (kind == kTFMethodUniformBuffer)
        {
            const GLuint block = eagl::gl3.GetUniformBlockIndex(program, "MtxBlock");
            if (block != GL_INVALID_INDEX)
                eagl::gl3.UniformBlockBinding(program, block, 0);
        }
        // This is -1 for the uniform buffer kind, where bones live inside a block; its BindBones
        // ignores the location.
        record.bonesLocation = eagl::gl2.GetUniformLocation(program, "bones");
        if (kind == kTFMethodTexture)
        {
            // A sampler uniform can only be set on the program in use. The value is stored in the
            // program, so setting texture unit 0 once is enough.
            device.UseProgram(program);
            eagl::gl2.Uniform1i(record.bonesLocation, 0);
        }
        for (int32_t attribute = 0; attribute < kSkinAttributeCount; ++attribute)
            record.attributes[attribute] = eagl::gl2.GetAttribLocation(program, kSkinAttributeNames[attribute]);
        while (eagl::gl2.GetError() != GL_NO_ERROR)
        {
        }
        found = shared.programs.emplace(key, record).first;
    }
    programKey = key;
    // References into a std::map survive later insertions, and the attribute lambda below reads
    // through this one.
    const SkinProgramRecord& record = found->second;

    // The vertex array reads the source records.
    const GLsizei recordStride = SourceWordsPerVertex() * 4;
    eagl::gl3.GenVertexArrays(1, &vertexArray);
    eagl::gl3.BindVertexArray(vertexArray);
    // The index buffer binding is part of vertex array state, so the cached binding no longer
    // holds after each switch of vertex array.
    ForgetIndexBufferBindingGLES();
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
    // this bind must come first.
    BindBufferGLES(GL_ARRAY_BUFFER, sourceBuffer);
    const auto floats = [&](int32_t attribute, GLint components, size_t offset) {
        const GLint location = record.attributes[attribute];
        if (location < 0)
            return;
        eagl::gl2.EnableVertexAttribArray(static_cast<GLuint>(location));
        eagl::gl2.VertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, recordStride,
                                      reinterpret_cast<const void*>(offset));
    };
    // Offsets follow the records UpdateSourceData writes and advance by the channel mask, even if
    // an attribute has no location. Mask 35 with four bones gives position 0, normal 12, tangent
    // 24, weights 40, indices 56 and a record stride of 72.
    size_t offset = 0;
    floats(kSkinVertex, 3, offset);
    offset += 12;
    if ((channelMask & kMatrixPaletteChannelNormal) != 0)
    {
        floats(kSkinNormal, 3, offset);
        offset += 12;
    }
    if ((channelMask & kMatrixPaletteChannelTangent) != 0)
    {
        floats(kSkinTangent, 4, offset);
        offset += 16;
    }
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        floats(kSkinBoneWeights, bonesPerVertex, offset);
        offset += static_cast<size_t>(bonesPerVertex) * 4;
    }
    const GLint indices = record.attributes[kSkinBoneIndices];
    if (indices >= 0)
    {
        eagl::gl2.EnableVertexAttribArray(static_cast<GLuint>(indices));
        const GLint components = bonesPerVertex == 4 ? 4 : bonesPerVertex == 2 ? 2 : 1;
        eagl::gl3.VertexAttribIPointer(static_cast<GLuint>(indices), components, GL_INT, recordStride,
                                       reinterpret_cast<const void*>(offset));
    }
    eagl::gl3.BindVertexArray(0);
    ForgetIndexBufferBindingGLES();
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
}

// Pass false when the context is lost: the names mean nothing then, and only the bookkeeping is
// cleared. Queued jobs must be run or dropped first, because RunJob looks its program up with
// at().
void DeleteTransformFeedbackSkinningPrograms(bool contextAlive)
{
    SkinningShared& shared = Shared();
    if (contextAlive)
    {
        for (auto& entry : shared.programs)
        {
            eagl::gl2.DeleteProgram(entry.second.program);
            eagl::gl2.DeleteShader(entry.second.vertexShader);
        }
        if (shared.fragmentShader != 0)
            eagl::gl2.DeleteShader(shared.fragmentShader);
    }
    shared.programs.clear();
    shared.fragmentShader = 0;
}

size_t GetTransformFeedbackSkinningProgramCount()
{
    return Shared().programs.size();
}

// Drops GL names without deleting them, for use after context loss. Methods forget their objects
// before being reset, so that their destructors do not delete stale names. Source data and bone
// poses must be supplied again before a record can run.
void TransformFeedbackSkinningInfo::ForgetAllGLObjects()
{
    SkinningShared& shared = Shared();
    shared.pendingJobs.clear();
    for (TransformFeedbackSkinningInfo* info : shared.liveInfos)
    {
        info->queuedKey = 0;
        info->sourceBuffer = 0;
        info->sourceBufferSize = 0;
        info->vertexArray = 0;
        info->transformFeedback = 0;
        if (info->method != nullptr)
            info->method->ForgetGLObjects();
        info->method.reset();
        info->boneCount = 0;
    }
}

// [SECTION] JOBS

void TransformFeedbackSkinningInfo::SkinOnGPU(bool flush)
{
    if (transformFeedback == 0)
        eagl::gl3.GenTransformFeedbacks(1, &transformFeedback);
    // A record without a program or vertex array (a failed compile, no bone poses yet) has nothing to run.
    const uint32_t glProgram = GetProgram();
    SkinningShared& shared = Shared();
    if (glProgram != 0 && queuedKey == 0 && dynamic_cast<GLES3VBO*>(destVBO) != nullptr && vertexCount > 0)
    {
        // The program fills the high half, which groups jobs by program, and the transform
        // feedback name keeps records apart. Program 7 with feedback object 3 gives 7 * 2^32 + 3.
        // A nonzero program also keeps the key from being 0, the mark for not queued.
        queuedKey = (static_cast<uint64_t>(glProgram) << 32) | transformFeedback;
        shared.pendingJobs[queuedKey] = this;
    }
    // Without flush the job waits in the shared queue; a flush from any record runs the jobs of
    // all of them, under one switch of the rasteriser state.
    if (flush)
        RunPendingJobs(device);
}

void TransformFeedbackSkinningInfo::RunPendingJobs(GfxDeviceGLES& device)
{
    SkinningShared& shared = Shared();
    if (shared.pendingJobs.empty())
        return;
    eagl::gl2.Enable(GL_RASTERIZER_DISCARD);
    for (auto& entry : shared.pendingJobs)
    {
        // Cleared before the run so that the record can be queued again, and so that its
        // destructor does not look for an entry the clear below removes.
        entry.second->queuedKey = 0;
        entry.second->RunJob();
    }
    shared.pendingJobs.clear();
    eagl::gl2.Disable(GL_RASTERIZER_DISCARD);
    // Unbinds what the jobs left behind and reports it to the uniform buffer set, whose record of
    // slot 0 would otherwise still name the last bone buffer.
    eagl::gl3.BindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    if (device.GetUniformBuffers() != nullptr)
        device.GetUniformBuffers()->NoteBound(0, 0);
    eagl::gl3.BindVertexArray(0);
    ForgetIndexBufferBindingGLES();
    eagl::gl3.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    eagl::gl3.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// Expects a queued record: SkinOnGPU has checked that destVBO is a GLES3VBO, which the static_cast
// depends on, and RunPendingJobs has turned rasterisation off.
void TransformFeedbackSkinningInfo::RunJob()
{
    const SkinProgramRecord& record = Shared().programs.at(programKey);
    if (device.Caps().isEmulator)
        eagl::gl2.Flush();
    // The indexed output binding is stored in the bound transform feedback object, so this must
    // come before BindBufferBase.
    eagl::gl3.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, transformFeedback);
    // Asks for room for every vertex at the skinned stride: 100 vertices of 40 bytes need 4000
    // bytes.
    DataBufferGLES30* output = static_cast<GLES3VBO*>(destVBO)->AcquireSkinningOutput(vertexCount * stride);
    eagl::gl3.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, output->GetName());
    device.UseProgram(record.program);
    method->BindBones(record.bonesLocation);
    eagl::gl3.BindVertexArray(vertexArray);
    ForgetIndexBufferBindingGLES();
    // Drawing points without indices writes each vertex exactly once and in source order, so the
    // mesh's existing index buffer still fits the output.
    eagl::gl3.BeginTransformFeedback(GL_POINTS);
    eagl::gl2.DrawArrays(GL_POINTS, 0, vertexCount);
    eagl::gl3.EndTransformFeedback();
    eagl::gl3.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    // Must follow the draw, as it gives up the bone buffer or moves on to the next bone texture.
    method->EndDraw();
    eagl::gl3.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}
