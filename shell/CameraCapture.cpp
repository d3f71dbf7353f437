// CameraCapture: capture sessions over the host's cameras, frames sampled into textures for the engine.
#include "shell/CameraCapture.h"

#include "core/Log.h"
#include "kits/ios/CaptureDevice.h"
#include "kits/ios/PixelBuffer.h"
#include "shell/EngineCalls.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Runs capture sessions for the engine: the Tavix functions take an opaque handle, which is a
// heap-allocated controller, and forward to it. Creating one opens a device and configures a
// session, and starting it makes the session deliver frames; each frame is sampled into a texture
// and passed on with the user data of its capture. The sampler keeps the latest image and texture,
// which the read-back and flip queries look at later. One frame callback is shared by every
// controller, so the user data is what tells captures apart.
CameraCaptureFrameCallback s_FrameCallback = nullptr;

void CaptureAssert(const char* message)
{
    WriteLogEntry(message, 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
}
} // namespace

CameraCaptureController::~CameraCaptureController()
{
    // The session's frame handler holds a bare pointer to this object, so the session must be gone
    // before the object is.
    stop();
}

bool CameraCaptureController::initCapture(const std::shared_ptr<ioskit::CaptureDevice>& device, int32_t width,
                                          int32_t height, float fps)
{
    // Only a refusal (2) ends the setup here; a permission not yet determined (0) goes on.
    if (TavixCaptureAuthorizationStatus(1) == 2)
        return false;
    captureDevice = device;
    captureInput = device != nullptr;
    captureOutputMade = true;
    if (!captureInput)
        return false;

    captureSession = std::make_unique<ioskit::CaptureSession>();
    captureSession->AddInput(captureDevice);
    if (captureDevice->LockForConfiguration())
    {
        if (const ioskit::CaptureFrameRateRange* range = pickFrameRateRange(fps))
        {
            // The two durations open the whole chosen range, not just the requested rate: a range
            // of 5 to 30 frames a second gives a shortest frame of 1/30 s and a longest of 1/5 s.
            captureDevice->SetActiveVideoMinFrameDuration(1.0 / range->maxFrameRate);
            captureDevice->SetActiveVideoMaxFrameDuration(1.0 / range->minFrameRate);
        }
        else
        {
            // One over the rate, with the rate truncated to whole frames as a time scale.
            const int32_t timescale = static_cast<int32_t>(fps);
            // A rate of 29.97 becomes 1/29 s; a rate below 1 truncates to 0 and passes 0.0, which
            // avoids a division by zero.
            captureSession->SetOutputMinFrameDuration(timescale > 0 ? 1.0 / timescale : 0.0);
        }
        captureDevice->UnlockForConfiguration();
    }
    captureSession->SetFrameHandler([this](const std::shared_ptr<ioskit::CVPixelBuffer>& frame) { captureOutput(frame); });
    captureSession->SetSessionPreset(pickPresetFromWidth(width, height));

    CMVideoSampling_Initialize(&_cmVideoSampling);
    _width = 0;
    _height = 0;
    return true;
}

void CameraCaptureController::captureOutput(const std::shared_ptr<ioskit::CVPixelBuffer>& frame)
{
    const uintptr_t texture = CMVideoSampling_SampleBuffer(&_cmVideoSampling, frame, &_width, &_height);
    if (s_FrameCallback != nullptr)
        s_FrameCallback(texture, _userData);
}

void CameraCaptureController::start()
{
    if (captureSession != nullptr)
        captureSession->StartRunning();
}

void CameraCaptureController::pause()
{
    // Keeps the session and its configuration, so start() can resume; stop() drops them and needs
    // a new initCapture().
    if (captureSession != nullptr)
        captureSession->StopRunning();
}

void CameraCaptureController::stop()
{
    if (captureSession != nullptr)
    {
        // Frames must stop and the session be dropped before the sampler below is taken down,
        // because the handler samples into it. Without a session, as after an earlier stop(), this
        // part is skipped.
        captureSession->StopRunning();
        captureSession->RemoveInput();
        captureSession->RemoveOutput();
    }
    captureDevice.reset();
    captureInput = false;
    captureOutputMade = false;
    captureSession.reset();
    CMVideoSampling_Uninitialize(&_cmVideoSampling);
}

int32_t CameraCaptureController::pickPresetFromWidth(int32_t width, int32_t height)
{
    (void)height;
    int32_t best = -10000;
    int32_t chosen = -1;
    for (int32_t presetWidth : ioskit::kCapturePresetWidths)
    {
        // The strict comparison leaves a tie with the earlier entry: if 640 and 1280 were both
        // listed, 960 would be 320 from each. A preset the session cannot take is passed over,
        // however near.
        if (std::abs(width - presetWidth) < std::abs(width - best) && captureSession != nullptr &&
            captureSession->CanSetSessionPreset(presetWidth))
        {
            best = presetWidth;
            chosen = presetWidth;
        }
    }
    if (chosen < 0)
    {
        CaptureAssert("Cannot pick capture preset");
        return 0;
    }
    return chosen;
}

const ioskit::CaptureFrameRateRange* CameraCaptureController::pickFrameRateRange(float fps)
{
    if (captureDevice == nullptr || !captureDevice->HasActiveFormat())
        return nullptr;
    const std::vector<ioskit::CaptureFrameRateRange>& ranges = captureDevice->VideoSupportedFrameRateRanges();
    const ioskit::CaptureFrameRateRange* chosen = nullptr;
    double bestDifference = 0.0;
    for (const ioskit::CaptureFrameRateRange& range : ranges)
    {
        // The distance to a range is how far the rate must move to fall inside it: 30 is 15 away
        // from a range of 2 to 15 and 0 away from 5 to 30, so the second wins. Equal distances
        // keep the earlier range.
        double clamped = fps;
        if (clamped < range.minFrameRate)
            clamped = range.minFrameRate;
        if (clamped > range.maxFrameRate)
            clamped = range.maxFrameRate;
        const double difference = std::fabs(fps - clamped);
        if (chosen == nullptr || difference < bestDifference)
        {
            chosen = &range;
            bestDifference = difference;
        }
    }
    if (chosen == nullptr)
        CaptureAssert("Cannot pick frame rate range");
    return chosen;
}

void SetCameraCaptureFrameCallback(CameraCaptureFrameCallback callback)
{
    s_FrameCallback = callback;
}

void TavixCameraCaptureListDevices(void* userData, void (*callback)(void* userData, const char* name, bool frontFacing))
{
    for (const std::shared_ptr<ioskit::CaptureDevice>& device : ioskit::CaptureDevice::VideoDevices())
        callback(userData, device->LocalizedName().c_str(), device->Position() == ioskit::CapturePosition::Front);
}

void* TavixCameraCaptureCreate(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps, void* userData)
{
    const std::vector<std::shared_ptr<ioskit::CaptureDevice>> devices = ioskit::CaptureDevice::VideoDevices();
    if (deviceIndex < 0 || static_cast<size_t>(deviceIndex) >= devices.size())
        return nullptr;
    auto* controller = new CameraCaptureController();
    if (!controller->initCapture(devices[static_cast<size_t>(deviceIndex)], width, height, static_cast<float>(fps)))
    {
        delete controller;
        return nullptr;
    }
    controller->_userData = userData;
    return controller;
}

void TavixCameraCaptureStart(void* capture)
{
    static_cast<CameraCaptureController*>(capture)->start();
}

void TavixCameraCapturePause(void* capture)
{
    static_cast<CameraCaptureController*>(capture)->pause();
}

void TavixCameraCaptureDestroy(void* capture)
{
    auto* controller = static_cast<CameraCaptureController*>(capture);
    controller->stop();
    // Ends the ownership that TavixCameraCaptureCreate handed out; the handle must not be used
    // again.
    delete controller;
}

void TavixCameraCaptureFrameSize(void* capture, int32_t* outWidth, int32_t* outHeight)
{
    const auto* controller = static_cast<const CameraCaptureController*>(capture);
    *outWidth = controller->_width;
    *outHeight = controller->_height;
}

void TavixCameraCaptureReadToMemory(void* capture, void* destination, int32_t width, int32_t height)
{
    const auto* controller = static_cast<const CameraCaptureController*>(capture);
    const std::shared_ptr<ioskit::CVPixelBuffer>& image = controller->_cmVideoSampling.cvImageBuffer;
    if (image == nullptr || width <= 0 || height <= 0)
        return;
    const size_t rowBytes = image->BytesPerRow();
    const std::vector<uint8_t> source = image->CopyBytes();
    const size_t destinationRow = static_cast<size_t>(width) * 4;
    // The caller's size must match the frame; a mismatch copies only what both have.
    const size_t rows = std::min(static_cast<size_t>(height), static_cast<size_t>(image->Height()));
    // The destination is packed at four bytes a pixel while source rows may carry padding: a width
    // of 100 copies 400 bytes from a 448-byte row.
    const size_t copyBytes = std::min(destinationRow, rowBytes);
    auto* out = static_cast<uint8_t*>(destination);
    // Rows are written bottom up: of 3 rows, output row 0 takes source row 2. The destination must
    // hold width * height * 4 bytes.
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(out + row * destinationRow, source.data() + (rows - 1 - row) * rowBytes, copyBytes);
}

int32_t TavixCameraCaptureVideoRotationDeg(void* capture)
{
    const auto* controller = static_cast<const CameraCaptureController*>(capture);
    // Facing matters only for orientations 3 and 4, where front and back differ by 180 degrees.
    const bool front =
        controller->captureDevice != nullptr && controller->captureDevice->Position() == ioskit::CapturePosition::Front;
    switch (GetContentOrientation())
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        return 0;
    }
}

bool TavixCameraCaptureIsFlipped(void* capture)
{
    const auto* controller = static_cast<const CameraCaptureController*>(capture);
    return IsCVTextureFlipped(controller->_cmVideoSampling.cvTextureCacheTexture);
}

int32_t TavixCaptureAuthorizationStatus(int32_t mediaKind)
{
    if (mediaKind != 1 && mediaKind != 2)
        return 2;
    switch (ioskit::GetCaptureConfig().videoAuthorization)
    {
    case ioskit::CaptureAuthorizationStatus::NotDetermined:
        return 0;
    case ioskit::CaptureAuthorizationStatus::Authorized:
        return 1;
    default:
        return 2;
    }
}
