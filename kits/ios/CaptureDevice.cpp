// CaptureDevice: the host's generated cameras and their capture sessions.
#include "kits/ios/CaptureDevice.h"

#include "kits/ios/PixelBuffer.h"

#include <algorithm>
#include <cstdlib>

namespace ioskit
{
namespace
{
CaptureConfig& CaptureConfigStorage()
{
    // Created on first use, so it can be configured during static initialisation too. References
    // from GetCaptureConfig show later ConfigureCapture calls.
    static CaptureConfig config;
    return config;
}

// White, yellow, cyan, green, magenta, red, blue, black.
constexpr uint32_t kBarColours[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};

int PresetIndex(int32_t width)
{
    // The index found here also selects the matching entry in kCapturePresetHeights and in a
    // device's presets, so these tables must keep the same order.
    for (int i = 0; i < 4; ++i)
    {
        if (kCapturePresetWidths[i] == width)
            return i;
    }
    return -1;
}
} // namespace

void ConfigureCapture(const CaptureConfig& config)
{
    CaptureConfigStorage() = config;
}

const CaptureConfig& GetCaptureConfig()
{
    return CaptureConfigStorage();
}

bool ParseCaptureDeviceOption(const std::string& text, CaptureDeviceConfig& out, std::string& outError)
{
    // The last equals sign splits the text, so a name may contain one: "Desk=2:front=solid:FF8000"
    // gives the name "Desk=2", the front flag and the colour 0xFF8000.
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0)
    {
        outError = "expected NAME[:front]=bars or NAME[:front]=solid:RRGGBB";
        return false;
    }
    CaptureDeviceConfig device;
    std::string name = text.substr(0, equals);
    const std::string source = text.substr(equals + 1);
    const std::string frontSuffix = ":front";
    // The name must be longer than the suffix, so ":front=bars" keeps ":front" as its name instead
    // of ending up with an empty one.
    if (name.size() > frontSuffix.size() && name.compare(name.size() - frontSuffix.size(), frontSuffix.size(), frontSuffix) == 0)
    {
        device.front = true;
        name.resize(name.size() - frontSuffix.size());
    }
    device.name = name;
    if (source == "bars")
        device.pattern = CapturePattern::Bars;
    else if (source.rfind("solid:", 0) == 0 && source.size() == 12 &&
             source.find_first_not_of("0123456789abcdefABCDEF", 6) == std::string::npos)
    {
        device.pattern = CapturePattern::Solid;
        // The six characters of "solid:" and six hex digits make up the 12 checked above, so
        // strtoul reads exactly the colour and cannot overflow.
        device.solidRGB = static_cast<uint32_t>(std::strtoul(source.c_str() + 6, nullptr, 16));
    }
    else
    {
        outError = "unknown camera source \"" + source + "\" (bars or solid:RRGGBB)";
        return false;
    }
    // Written only on success; a refused option leaves the caller's out as it was.
    out = device;
    return true;
}

uint32_t CapturePatternTexel(const CaptureDeviceConfig& device, uint64_t frameIndex, int32_t x, int32_t y,
                             int32_t width, int32_t height)
{
    (void)y, (void)height;
    if (device.pattern == CapturePattern::Solid)
        return 0xFF000000u | (device.solidRGB & 0xFFFFFFu);
    // With a width of 640, x = 100 lies in bar 100 * 8 / 640 = 1: yellow in frame 0, cyan in frame
    // 1. Adding the frame index moves the bars one place left per frame, wrapping after eight. The
    // 64-bit product cannot overflow, and a zero width does not divide.
    const uint64_t bar = width > 0 ? static_cast<uint64_t>(x) * 8 / static_cast<uint64_t>(width) : 0;
    return 0xFF000000u | kBarColours[(bar + frameIndex) % 8];
}

std::shared_ptr<CVPixelBuffer> MakeCaptureFrame(const CaptureDeviceConfig& device, uint64_t frameIndex, int32_t width,
                                                int32_t height)
{
    CVPixelBufferAttributes attributes;
    attributes.width = static_cast<uint32_t>(width);
    attributes.height = static_cast<uint32_t>(height);
    attributes.openGLESCompatibility = true;
    attributes.metalCompatibility = true;
    attributes.ioSurfaceBacked = true;
    std::shared_ptr<CVPixelBuffer> buffer;
    if (CVPixelBufferCreate(attributes.width, attributes.height, kCVPixelFormatType_32BGRA, attributes, &buffer) !=
        kCVReturnSuccess)
        return nullptr;
    // Rows are packed without padding, width * 4 bytes each, and this is the layout handed to
    // ReplaceBytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t argb = CapturePatternTexel(device, frameIndex, x, y, width, height);
            uint8_t* texel = &bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            // The lowest byte goes first to give the BGRA order: yellow, 0xFFFFFF00, is stored as
            // 00 FF FF FF.
            texel[0] = static_cast<uint8_t>(argb);
            texel[1] = static_cast<uint8_t>(argb >> 8);
            texel[2] = static_cast<uint8_t>(argb >> 16);
            texel[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    buffer->ReplaceBytes(bytes);
    return buffer;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::VideoDevices()
{
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    // Each call makes new objects, so two calls give different pointers for the same camera.
    for (const CaptureDeviceConfig& config : GetCaptureConfig().devices)
        devices.push_back(std::make_shared<CaptureDevice>(config));
    return devices;
}

bool CaptureDevice::LockForConfiguration()
{
    if (!m_Config.lockable)
        return false;
    m_Locked = true;
    return true;
}

CaptureSession::~CaptureSession()
{
    // The timer's callback holds a bare this, so the timer must be gone before the session is.
    StopRunning();
}

bool CaptureSession::AddInput(const std::shared_ptr<CaptureDevice>& device)
{
    if (device == nullptr)
        return false;
    // Replaces any earlier input. A preset already chosen stays as it is, even if the new device
    // does not list it.
    m_Device = device;
    return true;
}

bool CaptureSession::CanSetSessionPreset(int32_t presetWidth) const
{
    const int index = PresetIndex(presetWidth);
    // False for every width until an input is added, so add the device before asking.
    return m_Device != nullptr && index >= 0 && m_Device->Config().presets[index];
}

void CaptureSession::SetSessionPreset(int32_t presetWidth)
{
    int index = PresetIndex(presetWidth);
    if (index < 0 || !CanSetSessionPreset(presetWidth))
    {
        // The high preset: the largest the device has; the smallest when it lists none.
        index = 0;
        // Searches from the last entry down: with only entries 0 and 1 available, it passes 3 and
        // 2 and takes 1. Without a device the loop does not run and index 0 stands.
        for (int i = 3; i >= 0 && m_Device != nullptr; --i)
        {
            if (m_Device->Config().presets[i])
            {
                index = i;
                break;
            }
        }
    }
    m_Width = kCapturePresetWidths[index];
    m_Height = kCapturePresetHeights[index];
}

double CaptureSession::FrameInterval() const
{
    const double device = m_Device != nullptr ? m_Device->ActiveVideoMinFrameDuration() : 0.0;
    // The longer duration wins, since neither limit may be exceeded: 1/30 from the device and 1/15
    // from the output give 15 frames a second. When neither is set, the rate is 30.
    const double interval = std::max(device, m_OutputMinFrameDuration);
    return interval > 0.0 ? interval : 1.0 / 30.0;
}

void CaptureSession::StartRunning()
{
    if (m_Running || m_Device == nullptr)
        return;
    // No size has been chosen yet; 0 is passed as a width that matches no preset, to reach the
    // high-preset fallback.
    if (m_Width == 0)
        SetSessionPreset(0);
    m_Running = true;
    // The interval is read once here, so a running timer does not follow later changes to the
    // durations.
    m_Timer = RunLoop::Main().AddTimer(FrameInterval(), true, [this] { DeliverFrame(); });
}

void CaptureSession::StopRunning()
{
    if (!m_Running)
        return;
    // Cleared first, which makes a second stop, such as the destructor's after an explicit one, do
    // nothing.
    m_Running = false;
    RunLoop::Main().InvalidateTimer(m_Timer);
    m_Timer = TimerHandle();
}

void CaptureSession::DeliverFrame()
{
    if (!m_Running || m_Device == nullptr)
        return;
    std::shared_ptr<CVPixelBuffer> frame = MakeCaptureFrame(m_Device->Config(), m_FrameIndex, m_Width, m_Height);
    // Counts even when no frame could be made or no handler is set, and stopping does not reset
    // it, so the bars go on from where they were after a restart.
    ++m_FrameIndex;
    // The handler may stop or destroy the session; nothing of it is touched after the call.
    if (frame != nullptr && m_Handler)
    {
        // The copy keeps the callable alive while it runs, even if it replaces m_Handler or
        // destroys the session that owns it.
        FrameHandler handler = m_Handler;
        handler(frame);
    }
}
} // namespace ioskit
