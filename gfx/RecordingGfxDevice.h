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
};

class RecordingGfxDevice : public GfxDevice
{
public:
    explicit RecordingGfxDevice(const RecordingGfxCapabilities& capabilities = {});

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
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
};
