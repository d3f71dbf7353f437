// GfxDeviceGLES20: the OpenGL ES 2.0 graphics device core: creation, the state cache of what the frame touches,
// clears, viewport and scissor, render targets, the frame lifecycle, read-back and context loss.
//
// Sections of GfxDeviceGLES20.cpp:
//   CREATION AND STATE CACHE, DEPTH STATE, CLEAR, VIEWPORT AND SCISSOR, RENDER TARGETS, FRAME, READ-BACK,
//   CONTEXT
#pragma once

#include <map>
#include <memory>

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/gles/GLESCaps.h"
#include "gfx/gles/RenderSurfaceGLES.h"

// One per distinct description; compared by address.
struct DepthStateGLES : DeviceDepthState
{
    uint32_t glFunction = 0;
};

class GfxDeviceGLES20 : public GfxThreadableDevice
{
public:
    // Builds on the current GL context; CreateGfxDeviceGLES20 prepares it first.
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const GfxRectInt& rect) override;
    GfxRectInt GetViewport() const override { return targets.Viewport(); }
    void SetScissorRect(const GfxRectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return scissorEnabled == 1; }
    GfxRectInt GetScissorRect() const override { return targets.Scissor(); }
    void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                          int32_t face) override;
    RenderSurfaceBase* GetActiveColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveDepthSurface() override;
    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;

    int32_t GetPresentMode() override { return 1; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireContext() override;
    void ReleaseContext() override;

    const DepthStateGLES* CreateDepthState(const GfxDepthStateDesc& desc) override;
    void SetDepthState(const DeviceDepthState* state) override;
    const DepthStateGLES* GetDepthState() const { return currentDepthState; }

    const GLESCaps& Caps() const { return caps; }
    GLESRenderTargets& RenderTargets() { return targets; }
    // A surface is going away: no framebuffer, active target or back buffer keeps it.
    void ForgetRenderSurface(RenderSurfaceGLES* surface);
    // The context was replaced: every GL name the device kept is gone.
    virtual void RestoreAfterContextLoss();

protected:
    GfxDeviceGLES20(int32_t api, bool bindTargetsImmediately);
    // The last colour mask sent to GL: bit 3 red, 2 green, 1 blue, 0 alpha; -1 unknown.
    void ApplyColorMask(int32_t mask);
    void ClearBound(uint32_t flags, const float color[4], float depth, int32_t stencil);

    GLESCaps caps;
    GLESRenderTargets targets;
    std::map<GfxDepthStateDesc, std::unique_ptr<DepthStateGLES>> depthStates;
    const DepthStateGLES* currentDepthState = nullptr;
    int32_t colorMask = -1;
    int32_t scissorEnabled = -1;
    int32_t stencilReference = -1;
    bool bindsTargetsLazily = true; // ES 2.0: the pending target is bound before clears and reads
};

GfxDevice* CreateGfxDeviceGLES20();
// The main device when it is one of the OpenGL ES devices, else null.
GfxDeviceGLES20* GetMainGLESDevice();
// Creators and display-surface services of both OpenGL ES devices, under renderer codes 8 and 11.
void RegisterGLESDevices();
