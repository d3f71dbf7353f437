// RecordingGfxDevice: a device that does no drawing but records every call, with capabilities set by its owner.
#include "gfx/RecordingGfxDevice.h"

RecordingGfxDevice::RecordingGfxDevice(const RecordingGfxCapabilities& deviceCapabilities)
    : capabilities(deviceCapabilities)
{
    renderer = capabilities.renderer;
}

void RecordingGfxDevice::Record(std::string call)
{
    if (callObserver)
        callObserver(call);
    calls.push_back(std::move(call));
}

void RecordingGfxDevice::InvalidateState()
{
    Record("InvalidateState");
}

void RecordingGfxDevice::BeginPluginEvent()
{
    Record("BeginPluginEvent");
}

void RecordingGfxDevice::EndPluginEvent()
{
    Record("EndPluginEvent");
}

int32_t RecordingGfxDevice::GetPresentMode()
{
    return capabilities.presentMode;
}

void RecordingGfxDevice::BeginFrame()
{
    Record("BeginFrame");
    insideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record("EndFrame");
    insideFrame = false;
}

void RecordingGfxDevice::PresentToScreen()
{
    Record("PresentToScreen");
    if (presentCallback != nullptr)
        presentCallback();
}

void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
    PresentToScreen();
}

bool RecordingGfxDevice::IsValidState()
{
    return capabilities.validState;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    if (capabilities.canRecover)
        capabilities.validState = true;
    return capabilities.canRecover;
}

void RecordingGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

void RecordingGfxDevice::SetStereoEye(int32_t eye)
{
    Record("SetStereoEye " + std::to_string(eye));
}

std::string RecordingGfxDevice::GetGPUSupportError()
{
    return capabilities.gpuSupportError;
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStatsTimer()
{
    Record("BeginFrameStatsTimer");
    GfxDevice::BeginFrameStatsTimer();
}
