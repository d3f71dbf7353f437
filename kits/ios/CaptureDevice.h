// CaptureDevice: the host's cameras and their capture sessions. Each camera is a generated source whose every
// texel follows from the frame's index, the texel's place and the frame size; frames are BGRA pixel buffers,
// top row first, delivered on the main run loop at the session's frame interval (virtual time included).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/ios/RunLoop.h"

namespace ioskit
{
class CVPixelBuffer;

// The platform's authorization states for a media type.
enum class CaptureAuthorizationStatus : int32_t
{
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

enum class CapturePosition : int32_t
{
    Unspecified = 0,
    Back = 1,
    Front = 2,
};

enum class CapturePattern : int32_t
{
    // Eight vertical bars (white, yellow, cyan, green, magenta, red, blue, black), one bar further left per frame.
    Bars = 0,
    // Every texel the configured colour.
    Solid = 1,
};

struct CaptureFrameRateRange
{
    double minFrameRate = 1.0;
    double maxFrameRate = 30.0;
};

// The four capture presets, by their frame width; a session's fallback "high" preset is the largest the device has.
constexpr int32_t kCapturePresetWidths[4] = {352, 640, 1280, 1920};
constexpr int32_t kCapturePresetHeights[4] = {288, 480, 720, 1080};

struct CaptureDeviceConfig
{
    std::string name = "Camera";
    bool front = false;
    CapturePattern pattern = CapturePattern::Bars;
    uint32_t solidRGB = 0;                        // 0xRRGGBB for the solid pattern
    bool presets[4] = {true, true, true, true};   // which of the four presets the device accepts
    // The active format's frame-rate ranges; none: the device has no active format.
    std::vector<CaptureFrameRateRange> frameRateRanges;
    bool lockable = true;                         // lockForConfiguration succeeds
};

// The host's cameras in the platform's order, and the authorization status for video.
struct CaptureConfig
{
    std::vector<CaptureDeviceConfig> devices;
    CaptureAuthorizationStatus videoAuthorization = CaptureAuthorizationStatus::Authorized;
};

void ConfigureCapture(const CaptureConfig& config);
const CaptureConfig& GetCaptureConfig();

// Parses a host option "NAME[:front]=bars" or "NAME[:front]=solid:RRGGBB"; false with a reason on bad text.
bool ParseCaptureDeviceOption(const std::string& text, CaptureDeviceConfig& out, std::string& outError);

// The texel of the pattern at (x, y) (y = 0 the top row) of frame k in a width x height frame, as 0xAARRGGBB.
uint32_t CapturePatternTexel(const CaptureDeviceConfig& device, uint64_t frameIndex, int32_t x, int32_t y,
                             int32_t width, int32_t height);

class CaptureDevice
{
public:
    explicit CaptureDevice(CaptureDeviceConfig config) : m_Config(std::move(config)) {}

    // The configured cameras, made anew for every call.
    static std::vector<std::shared_ptr<CaptureDevice>> VideoDevices();

    const std::string& LocalizedName() const { return m_Config.name; }
    CapturePosition Position() const { return m_Config.front ? CapturePosition::Front : CapturePosition::Back; }
    const CaptureDeviceConfig& Config() const { return m_Config; }
    bool HasActiveFormat() const { return !m_Config.frameRateRanges.empty(); }
    const std::vector<CaptureFrameRateRange>& VideoSupportedFrameRateRanges() const { return m_Config.frameRateRanges; }

    bool LockForConfiguration();
    void UnlockForConfiguration() { m_Locked = false; }
    // Seconds; 0 leaves the choice to the device.
    void SetActiveVideoMinFrameDuration(double seconds) { m_ActiveMinFrameDuration = seconds; }
    void SetActiveVideoMaxFrameDuration(double seconds) { m_ActiveMaxFrameDuration = seconds; }
    double ActiveVideoMinFrameDuration() const { return m_ActiveMinFrameDuration; }
    double ActiveVideoMaxFrameDuration() const { return m_ActiveMaxFrameDuration; }

private:
    CaptureDeviceConfig m_Config;
    bool m_Locked = false;
    double m_ActiveMinFrameDuration = 0.0;
    double m_ActiveMaxFrameDuration = 0.0;
};

// One capture: the device as input, a BGRA video output, a preset; frames only while running.
class CaptureSession
{
public:
    using FrameHandler = std::function<void(const std::shared_ptr<CVPixelBuffer>& frame)>;

    CaptureSession() = default;
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    bool AddInput(const std::shared_ptr<CaptureDevice>& device);
    void RemoveInput() { StopRunning(); m_Device.reset(); }
    // The output's minimum frame duration in seconds (0: none).
    void SetOutputMinFrameDuration(double seconds) { m_OutputMinFrameDuration = seconds; }
    void SetFrameHandler(FrameHandler handler) { m_Handler = std::move(handler); }
    void RemoveOutput() { m_Handler = nullptr; }

    // Whether the device accepts the preset of this width (one of the four).
    bool CanSetSessionPreset(int32_t presetWidth) const;
    // One of the four widths, or 0 for the high preset.
    void SetSessionPreset(int32_t presetWidth);
    int32_t FrameWidth() const { return m_Width; }
    int32_t FrameHeight() const { return m_Height; }
    // Seconds between frames: the longer of the device's active minimum and the output's minimum, else 1/30.
    double FrameInterval() const;

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }
    uint64_t FramesDelivered() const { return m_FrameIndex; }

private:
    void DeliverFrame();

    std::shared_ptr<CaptureDevice> m_Device;
    FrameHandler m_Handler;
    double m_OutputMinFrameDuration = 0.0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Running = false;
    TimerHandle m_Timer;
    uint64_t m_FrameIndex = 0;
};

// A frame of the device's pattern as a BGRA pixel buffer, top row first.
std::shared_ptr<CVPixelBuffer> MakeCaptureFrame(const CaptureDeviceConfig& device, uint64_t frameIndex, int32_t width,
                                                int32_t height);
} // namespace ioskit
