// GfxDeviceGLES30: the OpenGL ES 3.0 device: the ES 2.0 core with targets bound at once, the whole back buffer
// cleared at frame start, depth invalidated at frame end, and read-back checked against the target's format.
#pragma once

#include "gfx/gles/GfxDeviceGLES20.h"

class GfxDeviceGLES30 : public GfxDeviceGLES20
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void BeginPluginEvent() override {}
    void SetViewport(const GfxRectInt& rect) override;
    void SetScissorRect(const GfxRectInt& rect) override;
    void BeginFrame() override;
    void EndFrame() override;
    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;
    // Vertex buffers keep their GL buffers in the process-wide pool.
    VBO* CreateVBO() override;
    void RestoreAfterContextLoss() override;
    // The 3.0 device keeps the base's answers here.
    void UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image) override
    {
        GfxDevice::UploadTexture3D(texture, image);
    }
    int32_t GetDefaultRenderTextureFormat() const override { return GfxDevice::GetDefaultRenderTextureFormat(); }
    int32_t GetDefaultHDRRenderTextureFormat() const override
    {
        return GfxDevice::GetDefaultHDRRenderTextureFormat();
    }
};

GfxDevice* CreateGfxDeviceGLES30();
