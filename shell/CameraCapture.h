// CameraCapture: one capture session per web-cam texture over the host's cameras, each frame sampled into a
// GPU texture and handed to the engine; and the plain functions through which the engine drives it. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/CMVideoSampling.h"

namespace ioskit
{
class CaptureDevice;
class CaptureSession;
struct CaptureFrameRateRange;
}

class CameraCaptureController
{
public:
    CameraCaptureController() = default;
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    bool initCapture(const std::shared_ptr<ioskit::CaptureDevice>& device, int32_t width, int32_t height, float fps);
    void captureOutput(const std::shared_ptr<ioskit::CVPixelBuffer>& frame);
    void start();
    void pause();
    void stop();
    // A preset width of the four; 0 for the high preset.
    int32_t pickPresetFromWidth(int32_t width, int32_t height);
    // Null when there is no active format or it lists no range.
    const ioskit::CaptureFrameRateRange* pickFrameRateRange(float fps);

    std::shared_ptr<ioskit::CaptureDevice> captureDevice;
    std::unique_ptr<ioskit::CaptureSession> captureSession;
    bool captureInput = false;
    bool captureOutputMade = false;
    CMVideoSampling _cmVideoSampling;
    void* _userData = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
};

// The engine's entry for every frame: (native texture, the capture's user data). Set by the executable.
using CameraCaptureFrameCallback = void (*)(uintptr_t nativeTexture, void* userData);
void SetCameraCaptureFrameCallback(CameraCaptureFrameCallback callback);

void TavixCameraCaptureListDevices(void* userData, void (*callback)(void* userData, const char* name, bool frontFacing));
void* TavixCameraCaptureCreate(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps, void* userData);
void TavixCameraCaptureStart(void* capture);
void TavixCameraCapturePause(void* capture);
void TavixCameraCaptureDestroy(void* capture);
void TavixCameraCaptureFrameSize(void* capture, int32_t* outWidth, int32_t* outHeight);
void TavixCameraCaptureReadToMemory(void* capture, void* destination, int32_t width, int32_t height);
int32_t TavixCameraCaptureVideoRotationDeg(void* capture);
bool TavixCameraCaptureIsFlipped(void* capture);
// 1 video, 2 audio: 0 not determined, 1 authorized, 2 restricted or denied (and any other kind).
int32_t TavixCaptureAuthorizationStatus(int32_t mediaKind);
