// RenderSurfaceGLES: render surfaces of the OpenGL ES devices over GL textures and renderbuffers, the framebuffer
// cache keyed by the surfaces, and the render target the device binds.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>

#include "gfx/GfxDevice.h"

struct GraphicsCaps;
class GfxDeviceStats;

struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t glName = 0;          // the texture or renderbuffer; 0 for a surface without storage
    bool isTexture = false;       // else a renderbuffer
    uint32_t internalFormat = 0;  // GL sized format
    int32_t format = 0;           // render-texture format (colour) or depth format (depth: 0 none, 1 16, 2 24 bits)
    int32_t dimension = 2;        // 2 two-dimensional, 4 cube
    uint8_t packedDepthStencil = 0;
    uint8_t clearPending = 0;     // cleared to black, depth 1, stencil 0 when next bound
    uint8_t discardPending = 0;   // contents need not be kept past the next target switch
    uint8_t ownsRenderbuffer = 0; // the renderbuffer was made here and is deleted with the surface

    RenderSurfaceGLES() = default;
    // A record of the size and format asked for; the creating device adds its storage.
    RenderSurfaceGLES(GpuTextureId texture, int32_t surfaceWidth, int32_t surfaceHeight, int32_t surfaceSamples,
                      int32_t surfaceFormat, uint32_t createFlags)
        : format(surfaceFormat)
    {
        textureID = texture;
        width = surfaceWidth;
        height = surfaceHeight;
        samples = surfaceSamples;
        flags = createFlags;
    }
};

// GL target of a cube face: below 0 +X, 0 to 5 in order, above 5 -Z.
uint32_t GLESCubeFaceTarget(int32_t face);

// The framebuffer cache key: the surfaces and where in them is drawn.
struct GLESRenderTargetSetup
{
    RenderSurfaceGLES* colors[4] = {};
    RenderSurfaceGLES* depth = nullptr;
    int32_t count = 0;
    int32_t mipLevel = 0;
    int32_t face = -1; // none
    auto operator<=>(const GLESRenderTargetSetup&) const = default;
};

// One per device. The ES 2.0 device binds the requested (pending) target lazily, before the next clear, draw or
// read; the ES 3.0 device binds at once.
class GLESRenderTargets
{
public:
    // clearSurfaces runs the device's clear of the just-bound target for GfxClearFlags; generateMips builds the
    // levels of a mipmapped colour surface that stopped being drawn into.
    GLESRenderTargets(bool bindImmediately, std::function<void(uint32_t flags)> clearSurfaces,
                      std::function<void(RenderSurfaceGLES& surface)> generateMips = nullptr);
    ~GLESRenderTargets();
    GLESRenderTargets(const GLESRenderTargets&) = delete;
    GLESRenderTargets& operator=(const GLESRenderTargets&) = delete;

    void SetCaps(const GraphicsCaps* deviceCaps) { caps = deviceCaps; }
    void SetStats(GfxDeviceStats* deviceStats) { stats = deviceStats; }
    // How attachments of the bound framebuffer are dropped; unset, through the 2.0 discard extension.
    using DiscardFunction = void (*)(int32_t count, const uint32_t* attachments);
    void SetDiscardFunction(DiscardFunction function) { discard = function; }

    // The shell's framebuffer for a display pair: the cache entry of (colour, depth) takes it.
    void RegisterFramebuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer);
    void SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
    const GLESRenderTargetSetup& BackBufferSetup() const { return defaultSetup; }

    // False when the setup equals the pending one (nothing changes).
    bool SetTargets(const GLESRenderTargetSetup& setup);
    // Binds the pending target when the bound one is out of date.
    void BindPending();
    // Binds the back buffer now, unless it is bound.
    void BindBackBuffer();
    const GLESRenderTargetSetup& Pending() const { return pending; }
    const GLESRenderTargetSetup& Applied() const { return applied; }
    bool IsAppliedCurrent() const { return appliedCurrent; }
    // The framebuffer of a setup, built on the first request; binds nothing.
    uint32_t FramebufferOf(const GLESRenderTargetSetup& setup) { return FramebufferFor(setup); }
    // Binds a framebuffer outside the setups (a resolve or grab); the next bind goes to GL.
    void BindRaw(uint32_t target, uint32_t framebuffer);
    // Binds the framebuffer of the applied setup again after BindRaw.
    void RebindApplied();
    // Number of framebuffers cached, the shell's included.
    size_t CachedFramebufferCount() const { return framebuffers.size(); }
    bool IsBackBufferBound() const { return appliedCurrent && applied == defaultSetup; }
    uint32_t BoundFramebuffer() const { return boundFramebuffer; }

    // Stored and sent to GL only while the bound target is the requested one.
    void SetViewport(const GfxRectInt& rect);
    void SetScissor(const GfxRectInt& rect);
    const GfxRectInt& Viewport() const { return viewport; }
    const GfxRectInt& Scissor() const { return scissor; }

    // The shell binds framebuffers of its own between frames: the next bind goes to GL whatever was bound.
    void ForgetBinding() { appliedCurrent = false; }
    // Marks the back buffer's surfaces to be cleared when it is bound next.
    void MarkBackBufferForClear(bool clear);
    // Drops every framebuffer that uses the surface (the shell's registered names are not deleted).
    void ForgetSurface(RenderSurfaceGLES* surface);
    // The surface is going away: its framebuffers are dropped and a setup that uses it falls back to the back
    // buffer (reported by the lazy device when it was the requested one). Answers whether the pending setup used it.
    bool RemoveSurface(RenderSurfaceGLES* surface);
    // The context was replaced: every name is stale.
    void ContextLost();
    // A framebuffer object is bound and holds the surface: its attachments are invalidated now (true).
    bool InvalidateBoundAttachmentsOf(const RenderSurfaceGLES* surface);

private:
    // Discards the attachments of the setup's surfaces marked discardable (the setup is the bound one).
    void DiscardMarked(const GLESRenderTargetSetup& setup);
    void Discard(int32_t count, const uint32_t* attachments);
    uint32_t FramebufferFor(const GLESRenderTargetSetup& setup);
    void Apply();

    struct CachedFramebuffer
    {
        uint32_t name = 0;
        bool owned = false; // made here, deleted here
    };

    bool immediate = false;
    std::function<void(uint32_t)> clearSurfaces;
    std::function<void(RenderSurfaceGLES&)> generateMips;
    const GraphicsCaps* caps = nullptr;
    GfxDeviceStats* stats = nullptr;
    DiscardFunction discard = nullptr;
    std::map<GLESRenderTargetSetup, CachedFramebuffer> framebuffers;
    GLESRenderTargetSetup defaultSetup{{}, nullptr, 1, 0, -1};
    GLESRenderTargetSetup pending{{}, nullptr, 1, 0, -1};
    GLESRenderTargetSetup applied{{}, nullptr, 1, 0, -1};
    bool appliedCurrent = false;
    uint32_t boundFramebuffer = 0;
    GfxRectInt viewport;
    GfxRectInt scissor;
};

// The shell's side (DisplaySurfacesGLES.cpp): display surfaces over the shell's GL objects, for the device of the
// main context.
RenderSurfaceBase* CreateDisplayColorSurfaceGLES(RenderSurfaceBase* existing, uint32_t glObject,
                                                 const DisplaySurfaceDesc& desc);
RenderSurfaceBase* CreateDisplayDepthSurfaceGLES(RenderSurfaceBase* existing, uint32_t glObject,
                                                 const DisplaySurfaceDesc& desc);
void DestroyDisplaySurfaceGLES(RenderSurfaceBase* surface);
void RegisterDisplayFramebufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
void SetBackBufferGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);
