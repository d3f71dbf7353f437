// ClientGPUSkinningInfo: the threaded client's stand-in for the real device's skinning description. Settings
// pass through to the real one; the destination buffer is the client's own; the work goes as commands.
#pragma once

#include "gfx/GPUSkinningInfo.h"

class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* realInfo) : realInfo(realInfo) {}

    GPUSkinningInfo* GetRealInfo() const { return realInfo; }

    // Read and written on the main thread without the worker: the worker only reads them while it skins, and
    // the client changes them only between frames.
    int32_t GetVertexCount() const override { return realInfo->GetVertexCount(); }
    int32_t GetChannelMask() const override { return realInfo->GetChannelMask(); }
    int32_t GetStride() const override { return realInfo->GetStride(); }
    VBO* GetDestVBO() const override { return destVBO; }
    int32_t GetBonesPerVertex() const override { return realInfo->GetBonesPerVertex(); }
    void SetVertexCount(int32_t count) override { realInfo->SetVertexCount(count); }
    void SetChannelMask(int32_t mask) override { realInfo->SetChannelMask(mask); }
    void SetStride(int32_t bytes) override { realInfo->SetStride(bytes); }
    void SetDestVBO(VBO* vbo) override { destVBO = vbo; }
    void SetBonesPerVertex(int32_t bones) override { realInfo->SetBonesPerVertex(bones); }

    // The client's device operations send these as commands naming the real description.
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateBonePoses(int32_t, const Matrix4x4f*) override {}
    void SkinOnGPU(bool) override {}

private:
    GPUSkinningInfo* realInfo;   // owned by the real device, deleted through DeleteGPUSkinningInfo
};
