// GfxDevice: the abstract graphics device the engine draws and presents through.
//
// Only the operations the player drives are declared so far; the concrete devices implement them.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/GfxDeviceStats.h"

// Renderer codes a device reports.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 4,      // no device: the factory makes none
    kGfxRendererGLES20 = 8,
    kGfxRendererGLES30 = 11,
    kGfxRendererMetal = 16,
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
};
