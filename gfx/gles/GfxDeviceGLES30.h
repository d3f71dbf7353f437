// GfxDeviceGLES30: the OpenGL ES 3.0 device: the ES 2.0 core with targets bound at once, the whole back buffer
// cleared at frame start, depth invalidated at frame end, and read-back checked against the target's format.
#pragma once

#include "gfx/gles/GfxDeviceGLES.h"

class DataBufferGLES30;

class GfxDeviceGLES30 : public GfxDeviceGLES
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
    bool ReadbackIntoImage(const PixelImageView& image, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t destX, int32_t destY) override;
    // Vertex buffers keep their GL buffers in the process-wide pool.
    VBO* CreateVBO() override;
    void RecreateResources() override;
    void InvalidateState() override;
    // Pooled mapped chunks, or client memory for small ones.
    DynamicVBO* GetDynamicVBO() override;
    // A transform-feedback skinning record when the capabilities allow GPU skinning.
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    // Batches of at least 2,048 bytes go through a pooled buffer, smaller ones straight from client memory.
    void ImmediateEnd() override;
    const DataBufferGLES30* GetImmediateQuadData() const { return immediateQuadData; }
    // Uploads of the 3.0 device (TexturesGLES30.cpp): sized formats, CPU decompression of what the driver lacks,
    // 3D textures.
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override;
    void UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                const GfxRectInt& rect, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image) override;
    void UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image) override;
    // Render surfaces in sized formats (RenderSurfacesGLES30.cpp): flag kSurfaceNoStorage makes a placeholder.
    RenderSurfaceBase* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t format, uint32_t createFlags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t depthFormat,
                                                uint32_t createFlags) override;
    // Blits the depth of the bound framebuffer into the destination pair's depth surface.
    void ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // Invalidates the surface's attachments of the bound framebuffer object at once; otherwise they are
    // invalidated when a target holding the surface is next bound.
    void TouchRenderSurface(RenderSurfaceBase* surface) override;
    // Blits the source's attachment of the bound framebuffer into the destination.
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Copies when the back buffer is the source and the formats allow it, else blits; integer and non-integer
    // surfaces do not mix.
    void GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    int32_t GetDefaultRenderTextureFormat() const override { return GfxDevice::GetDefaultRenderTextureFormat(); }
    int32_t GetDefaultHDRRenderTextureFormat() const override
    {
        return GfxDevice::GetDefaultHDRRenderTextureFormat();
    }

protected:
    void AllocateColorStorage(RenderSurfaceGLES& surface) override;
    void AllocateDepthStorage(RenderSurfaceGLES& surface) override;

private:
    // Level 0 (every face of a cube) of a surface's texture in its internal format, without data.
    void SpecifySurfaceTexture(RenderSurfaceGLES& surface);
    // A renderbuffer for a surface without a texture (false), else the texture's storage, left bound (true).
    bool AllocateSurfaceStorage(RenderSurfaceGLES& surface);

    DataBufferGLES30* immediateQuadData = nullptr;   // 512 quads of indices, made at the first quad batch
};

GfxDevice* CreateGfxDeviceGLES30();
