// Tests of the generated cameras: the host option, the patterns' texels and the sessions' frame delivery.
#include "kits/ios/CaptureDevice.h"
#include "kits/ios/PixelBuffer.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

using namespace ioskit;

namespace
{
// Checks the generated cameras from option text to delivered frames: text becomes a device
// configuration, a configuration with a frame number and position gives a texel colour, texels
// make up a frame, and a session hands frames to its handler from the main loop. The parsing and
// pattern tests use no fixture, since they depend only on their arguments. Configuring capture
// changes state shared between tests, so the fixture restores the default configuration before its
// base is torn down.
class CaptureDeviceTest : public ioskit_test::HostFixture
{
protected:
    void TearDown() override
    {
        ConfigureCapture(CaptureConfig{});
        HostFixture::TearDown();
    }
};

TEST(CaptureDeviceOption, ParsesNameSideAndSource)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* name;
        bool front;
        CapturePattern pattern;
        uint32_t rgb;
    };
    // The name runs to the last "=" before the pattern, so "a=b=bars" names the device "a=b". A
    // solid colour takes six hex digits in either case: five digits or a G are refused, as are an
    // empty name, an unknown pattern and text without "=". The columns after a false are fillers.
    const Case cases[] = {
        {"Test Cam=bars", true, "Test Cam", false, CapturePattern::Bars, 0},
        {"Selfie:front=solid:12A0fE", true, "Selfie", true, CapturePattern::Solid, 0x12A0FE},
        {"a=b=bars", true, "a=b", false, CapturePattern::Bars, 0},
        {"Cam=solid:12345", false, "", false, CapturePattern::Bars, 0},
        {"Cam=solid:12345G", false, "", false, CapturePattern::Bars, 0},
        {"Cam=stripes", false, "", false, CapturePattern::Bars, 0},
        {"=bars", false, "", false, CapturePattern::Bars, 0},
        {"Cam", false, "", false, CapturePattern::Bars, 0},
    };
    for (const Case& c : cases)
    {
        CaptureDeviceConfig device;
        std::string error;
        EXPECT_EQ(ParseCaptureDeviceOption(c.text, device, error), c.ok) << c.text;
        if (!c.ok)
        {
            // A refusal has to explain itself, but the wording is left open; the device fields are
            // not examined after one.
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(device.name, c.name) << c.text;
        EXPECT_EQ(device.front, c.front) << c.text;
        EXPECT_EQ(device.pattern, c.pattern) << c.text;
        EXPECT_EQ(device.solidRGB, c.rgb) << c.text;
    }
}

TEST(CapturePattern, BarsShiftOneBarLeftPerFrame)
{
    // The expected colours fit bar = (x / 2 + frame) % 8 at this width. At frame 1, x = 14 gives 7
    // + 1 = 8, which wraps to bar 0, white; at frame 9, x = 0 gives 9, which wraps to bar 1,
    // yellow. The row makes no difference.
    CaptureDeviceConfig bars;
    // 16 texels wide: bars two texels wide. Frame 0 starts white at the left, frame 1 starts with yellow (the
    // second bar moved into the first place), frame 9 equals frame 1.
    EXPECT_EQ(CapturePatternTexel(bars, 0, 0, 0, 16, 4), 0xFFFFFFFFu);
    EXPECT_EQ(CapturePatternTexel(bars, 0, 1, 3, 16, 4), 0xFFFFFFFFu);
    EXPECT_EQ(CapturePatternTexel(bars, 0, 2, 0, 16, 4), 0xFFFFFF00u);
    EXPECT_EQ(CapturePatternTexel(bars, 0, 15, 0, 16, 4), 0xFF000000u);
    EXPECT_EQ(CapturePatternTexel(bars, 1, 0, 0, 16, 4), 0xFFFFFF00u);
    EXPECT_EQ(CapturePatternTexel(bars, 1, 14, 0, 16, 4), 0xFFFFFFFFu);
    EXPECT_EQ(CapturePatternTexel(bars, 9, 0, 0, 16, 4), 0xFFFFFF00u);
    // Bar 3 (green) at frame 0, bar 3 + 2 = red at frame 2.
    EXPECT_EQ(CapturePatternTexel(bars, 0, 6, 0, 16, 4), 0xFF00FF00u);
    EXPECT_EQ(CapturePatternTexel(bars, 2, 6, 0, 16, 4), 0xFFFF0000u);

    CaptureDeviceConfig solid;
    solid.pattern = CapturePattern::Solid;
    solid.solidRGB = 0x102030;
    // The configured RGB gains an opaque alpha byte, and the frame number and position do not
    // change it.
    EXPECT_EQ(CapturePatternTexel(solid, 5, 3, 1, 16, 4), 0xFF102030u);
}

TEST(CapturePattern, FrameIsBgraTopRowFirst)
{
    CaptureDeviceConfig bars;
    const std::shared_ptr<CVPixelBuffer> frame = MakeCaptureFrame(bars, 3, 8, 2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), 8u);
    EXPECT_EQ(frame->Height(), 2u);
    const std::vector<uint8_t> bytes = frame->CopyBytes();
    // Eight by two texels of four bytes make 64, with no padding between rows. The test must stop
    // on another size, because the loops index the bytes directly.
    ASSERT_EQ(bytes.size(), 64u);
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            const uint32_t argb = CapturePatternTexel(bars, 3, x, y, 8, 2);
            // Rows follow each other from the top: x = 1, y = 1 is texel 9, at byte 36.
            const uint8_t* texel = &bytes[static_cast<size_t>(y * 8 + x) * 4];
            EXPECT_EQ(texel[0], argb & 0xFF) << x << "," << y;
            EXPECT_EQ(texel[1], (argb >> 8) & 0xFF) << x << "," << y;
            EXPECT_EQ(texel[2], (argb >> 16) & 0xFF) << x << "," << y;
            EXPECT_EQ(texel[3], 0xFF) << x << "," << y;
        }
    }
    // Frame 3 of one-texel bars starts with bar 3, green: B 0, G 255, R 0.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], 0);
}

TEST_F(CaptureDeviceTest, DevicesFollowTheConfigurationInOrder)
{
    CaptureConfig capture;
    capture.devices.resize(2);
    capture.devices[0].name = "Back";
    capture.devices[1].name = "Front";
    capture.devices[1].front = true;
    ConfigureCapture(capture);
    // Fetched after ConfigureCapture, since the list reflects the configuration in force.
    const auto devices = CaptureDevice::VideoDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->LocalizedName(), "Back");
    EXPECT_EQ(devices[0]->Position(), CapturePosition::Back);
    EXPECT_EQ(devices[1]->LocalizedName(), "Front");
    EXPECT_EQ(devices[1]->Position(), CapturePosition::Front);
}

TEST_F(CaptureDeviceTest, SessionDeliversFramesAtItsIntervalWhileRunning)
{
    CaptureDeviceConfig config;
    config.presets[1] = false;  // no 640x480
    auto device = std::make_shared<CaptureDevice>(config);
    CaptureSession session;
    ASSERT_TRUE(session.AddInput(device));
    EXPECT_TRUE(session.CanSetSessionPreset(352));
    EXPECT_FALSE(session.CanSetSessionPreset(640));
    EXPECT_FALSE(session.CanSetSessionPreset(800));
    session.SetSessionPreset(640);  // refused: the high preset, the largest the device has
    EXPECT_EQ(session.FrameWidth(), 1920);
    session.SetSessionPreset(352);
    EXPECT_EQ(session.FrameWidth(), 352);
    EXPECT_EQ(session.FrameHeight(), 288);

    session.SetOutputMinFrameDuration(0.25);
    device->SetActiveVideoMinFrameDuration(0.125);
    // The longer of the two minimum durations wins: the device would allow a frame each 0.125 s,
    // but the session asks for at least 0.25 s.
    EXPECT_DOUBLE_EQ(session.FrameInterval(), 0.25);

    std::vector<double> times;
    std::vector<uint8_t> firstGreen;
    session.SetFrameHandler([&](const std::shared_ptr<CVPixelBuffer>& frame) {
        times.push_back(RunLoop::Main().Now());
        EXPECT_EQ(frame->Width(), 352u);
        // Byte 1 of a BGRA texel is green, taken from the top left corner, where the bar number
        // equals the frame number modulo 8.
        firstGreen.push_back(frame->CopyBytes()[1]);
    });
    RunLoop::Main().RunTurns(5);
    EXPECT_TRUE(times.empty());  // not running yet

    session.StartRunning();
    RunLoop::Main().RunTurns(3);
    // The first frame comes one interval after the start, not at once: 100 + 0.25. The idle turns
    // before it moved no virtual time. Quarters are exact in binary, so comparing with == works.
    EXPECT_EQ(times, (std::vector<double>{100.25, 100.5, 100.75}));
    // Frames 0, 1, 2 start with white, yellow, cyan: green bytes 255, 255, 255; frame 3 (green) also 255,
    // frame 4 (magenta) 0.
    session.StopRunning();
    RunLoop::Main().RunTurns(3);
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(session.FramesDelivered(), 3u);
    // Restarting continues the frame numbers, so the next two frames are 3 and 4. Had they begun
    // again at 0, the fifth frame would be yellow with a green byte of 255, and the 0 expected
    // below would fail.
    session.StartRunning();
    RunLoop::Main().RunTurns(2);
    ASSERT_EQ(firstGreen.size(), 5u);
    EXPECT_EQ(firstGreen[3], 255);  // frame 3, green
    EXPECT_EQ(firstGreen[4], 0);    // frame 4, magenta
}
} // namespace
