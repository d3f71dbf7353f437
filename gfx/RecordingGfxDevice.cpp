// RecordingGfxDevice: a device that does no drawing but records every call, with capabilities set by its owner.
#include "gfx/RecordingGfxDevice.h"

#include <cstring>

#include "core/FormatString.h"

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

void RecordingGfxDevice::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    Record(FormatString("Clear %u (%g %g %g %g) %g %d", flags, color[0], color[1], color[2], color[3], depth, stencil));
}

void RecordingGfxDevice::SetViewport(const GfxRectInt& rect)
{
    Record(FormatString("SetViewport %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    viewport = rect;
}

void RecordingGfxDevice::SetScissorRect(const GfxRectInt& rect)
{
    Record(FormatString("SetScissorRect %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    scissor = rect;
    scissorEnabled = true;
}

void RecordingGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    scissorEnabled = false;
}

void RecordingGfxDevice::SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                          int32_t mipLevel, int32_t face)
{
    Record(FormatString("SetRenderTargets %d %d %d", count, mipLevel, face));
    for (int32_t i = 0; i < 4; ++i)
        activeColors[i] = i < count ? colors[i] : nullptr;
    activeDepth = depth;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveColorSurface(int32_t index)
{
    return index >= 0 && index < 4 ? activeColors[index] : nullptr;
}

bool RecordingGfxDevice::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    Record(FormatString("ReadbackPixels %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    if (capabilities.readbackFails)
        return false;
    std::memset(outRGBA, capabilities.readbackByte, static_cast<size_t>(rect.width) * rect.height * 4);
    return true;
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
