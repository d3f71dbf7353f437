// RecordingGfxDevice: a device that does no drawing but records every call, with capabilities set by its owner.
//
// It stands in where no real device is wanted (unit tests, headless runs): the engine drives it exactly as
// a real one, and the transcript shows what the engine asked and in which order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gfx/GfxDevice.h"

// What the device answers; the owner may change any of it between calls.
struct RecordingGfxCapabilities
{
    int32_t renderer = kGfxRendererGLES20;
    int32_t presentMode = 1;
    bool validState = true;
    // HandleInvalidState brings the device back (valid again) when true; otherwise the device stays lost.
    bool canRecover = true;
    std::string gpuSupportError;   // empty: the GPU is supported
    bool readbackFails = false;
    uint8_t readbackByte = 0;      // every byte a readback writes
};

class RecordingGfxDevice : public GfxDevice
{
public:
    explicit RecordingGfxDevice(const RecordingGfxCapabilities& capabilities = {});

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const GfxRectInt& rect) override;
    GfxRectInt GetViewport() const override { return viewport; }
    void SetScissorRect(const GfxRectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return scissorEnabled; }
    GfxRectInt GetScissorRect() const override { return scissor; }
    void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                          int32_t face) override;
    RenderSurfaceBase* GetActiveColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveDepthSurface() override { return activeDepth; }
    // Fills the rectangle with capabilities.readbackByte; false when capabilities.readbackFails.
    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;
    int32_t GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void SetStereoEye(int32_t eye) override;
    std::string GetGPUSupportError() override;
    void ResetFrameStats() override;
    void BeginFrameStatsTimer() override;

    RecordingGfxCapabilities& Capabilities() { return capabilities; }
    // One entry per call, the operation's name (with its argument where it has one, "SetStereoEye 1").
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }
    // Called with every entry as it is recorded, so a test can interleave it with other events.
    void SetCallObserver(std::function<void(const std::string&)> observer) { callObserver = std::move(observer); }
    // Run by PresentToScreen after it is recorded: what a real device's present tells the shell.
    void SetPresentCallback(void (*callback)()) { presentCallback = callback; }

private:
    void Record(std::string call);

    RecordingGfxCapabilities capabilities;
    std::vector<std::string> calls;
    std::function<void(const std::string&)> callObserver;
    void (*presentCallback)() = nullptr;
    GfxRectInt viewport;
    GfxRectInt scissor;
    bool scissorEnabled = false;
    RenderSurfaceBase* activeColors[4] = {};
    RenderSurfaceBase* activeDepth = nullptr;
};
