// GPUSkinningInfo: what a device that skins on the GPU keeps per skinned renderer: the layout of the vertices it
// skins, the buffer it writes them into, and the three per-frame steps.
#pragma once

#include <cstdint>

struct Matrix4x4f;
class VBO;

struct GPUSkinningInfo
{
public:
    GPUSkinningInfo() = default;
    virtual ~GPUSkinningInfo() = default;
    GPUSkinningInfo(const GPUSkinningInfo&) = delete;
    GPUSkinningInfo& operator=(const GPUSkinningInfo&) = delete;

    virtual int32_t GetVertexCount() const { return vertexCount; }
    virtual int32_t GetChannelMask() const { return channelMask; }
    virtual int32_t GetStride() const { return stride; }
    virtual VBO* GetDestVBO() const { return destVBO; }
    virtual int32_t GetBonesPerVertex() const { return bonesPerVertex; }
    virtual void SetVertexCount(int32_t count) { vertexCount = count; }
    virtual void SetChannelMask(int32_t mask) { channelMask = mask; }
    virtual void SetStride(int32_t bytes) { stride = bytes; }
    virtual void SetDestVBO(VBO* vbo) { destVBO = vbo; }
    virtual void SetBonesPerVertex(int32_t bones) { bonesPerVertex = bones; }

    // The unskinned vertices (stride bytes each: position, then normal and tangent when the mask has them) and
    // per vertex its bone data: one 4-byte index (1 bone), two weights and two indices (2 bones) or four weights
    // and four indices (4 bones). force sends them even when the buffer did not change size.
    virtual void UpdateSourceData(const void* vertices, const void* skin, bool force) = 0;
    virtual void UpdateBonePoses(int32_t boneCount, const Matrix4x4f* poses) = 0;
    // Queues this record's job; flush runs every queued job.
    virtual void SkinOnGPU(bool flush) = 0;

protected:
    int32_t vertexCount = 0;
    int32_t channelMask = 0;     // bit 0 position, bit 1 normal, bit 5 tangent
    int32_t stride = 0;          // bytes per source vertex
    VBO* destVBO = nullptr;      // the skinned mesh's buffer; borrowed
    int32_t bonesPerVertex = 4;  // 1, 2 or 4
};
