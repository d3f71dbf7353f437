// GfxDevice: the abstract graphics device the engine draws and presents through.
//
// Only the operations the player's frame and the shell's display surfaces use are declared so far; the concrete
// devices implement them.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/GfxDeviceStats.h"
#include "gfx/RenderSurface.h"

// Renderer codes a device reports.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 4,      // no device: the factory makes none
    kGfxRendererGLES20 = 8,
    kGfxRendererGLES30 = 11,
    kGfxRendererMetal = 16,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// A rectangle of the render target in pixels, origin at the bottom left as GL has it.
struct GfxRectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const GfxRectInt&) const = default;
};

class GfxDevice
{
public:
    GfxDevice() = default;
    virtual ~GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Forget all cached render state so that the next state calls reach the graphics API.
    virtual void InvalidateState() = 0;
    // Around a native render-plugin callback.
    virtual void BeginPluginEvent() { InvalidateState(); }
    virtual void EndPluginEvent() { InvalidateState(); }

    // Clears the buffers of the flags (GfxClearFlags) of the current target; color is RGBA.
    virtual void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) = 0;
    virtual void SetViewport(const GfxRectInt& rect) = 0;
    virtual GfxRectInt GetViewport() const = 0;
    virtual void SetScissorRect(const GfxRectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual GfxRectInt GetScissorRect() const = 0;

    // Makes the surfaces (count colours, at most 4) the target of the following draws; a cube face below 0 is
    // none.
    virtual void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                  int32_t mipLevel, int32_t face) = 0;
    virtual RenderSurfaceBase* GetActiveColorSurface(int32_t index) = 0;
    virtual RenderSurfaceBase* GetActiveDepthSurface() = 0;
    RenderSurfaceBase* GetBackBufferColorSurface() const { return backBufferColorSurface; }
    RenderSurfaceBase* GetBackBufferDepthSurface() const { return backBufferDepthSurface; }
    void SetBackBufferColorSurface(RenderSurfaceBase* surface) { backBufferColorSurface = surface; }
    void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { backBufferDepthSurface = surface; }

    // Texture IDs are handed out from 11 upward and never reused; the map gives each its native texture.
    GpuTextureId CreateTextureID();
    void FreeTextureID(GpuTextureId) {}
    void RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue);
    // The low 32 bits of the registered native value; 0 for an ID never registered.
    uint32_t GetNativeTextureID(GpuTextureId id) const;

    // RGBA bytes (4 per pixel, bottom row first) of the rectangle of the current target; false when the target
    // cannot be read.
    virtual bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) = 0;

    // 1: the frame is presented at the end of its own loop and the statistics are reset after it.
    virtual int32_t GetPresentMode() = 0;
    // Sets the inside-frame flag.
    virtual void BeginFrame() = 0;
    // Clears the inside-frame flag.
    virtual void EndFrame() = 0;
    virtual void PresentToScreen() = 0;
    virtual void PresentFrame() { PresentToScreen(); }
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; false means the frame is skipped.
    virtual bool HandleInvalidState() { return true; }
    // Waits until the GPU is done with everything queued.
    virtual void FinishRendering() = 0;
    // Take and give up the graphics context on the calling thread.
    virtual void AcquireContext() {}
    virtual void ReleaseContext() {}
    virtual void SetStereoEye(int32_t eye) { (void)eye; }
    // Empty when this GPU can run the engine, else the reason it cannot.
    virtual std::string GetGPUSupportError() { return std::string(); }

    virtual void ResetFrameStats() { frameStats.ResetCounters(); }
    virtual void BeginFrameStatsTimer() { frameStats.BeginTimer(); }
    virtual void EndFrameStatsTimer() { frameStats.EndTimer(); }
    virtual void SaveFrameStats() { savedStats.CopyCounters(frameStats); }
    virtual void RestoreFrameStats() { frameStats.CopyCounters(savedStats); }

    bool IsInsideFrame() const { return insideFrame; }
    int32_t GetRenderer() const { return renderer; }
    GfxDeviceStats& GetFrameStats() { return frameStats; }
    const GfxDeviceStats& GetFrameStats() const { return frameStats; }

protected:
    bool insideFrame = false;
    int32_t renderer = kGfxRendererNone;
    GfxDeviceStats frameStats;
    GfxDeviceStats savedStats;
    RenderSurfaceBase* backBufferColorSurface = nullptr; // the shell's; the device only points at them
    RenderSurfaceBase* backBufferDepthSurface = nullptr;
};

// What a device's present tells the shell: installed by the engine's side of the shell, empty otherwise.
void SetShellPresentCallback(void (*callback)());
void ShellPresentWithStats();
