// Tests of the shell's camera capture over the host's generated cameras: device listing, creation and refusal,
// preset and frame-rate choice, frame delivery, the bottom-up read, rotation and the authorization answers.
#include "kits/ios/CaptureDevice.h"
#include "kits/ios/PixelBuffer.h"
#include "shell/CVTextureCache.h"
#include "shell/CameraCapture.h"

#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// Drives the capture functions through their opaque handles and checks the results against cameras
// configured by each test. The frame callback appends to one static list, so its size counts the
// frames delivered since SetUp cleared it. Most tests configure cameras, create a capture by
// device index, inspect it and destroy it. Some cast the handle back to its controller to see the
// chosen session values or to hand in a frame directly.
struct DeliveredFrame
{
    uintptr_t texture;
    void* userData;
    int32_t width;
    int32_t height;
};

std::vector<DeliveredFrame>& Delivered()
{
    static std::vector<DeliveredFrame> frames;
    return frames;
}

class CameraCaptureTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // No rendering context here: frames are sampled without a texture cache.
        SetCVTextureCacheSupported(false);
        Delivered().clear();
        SetCameraCaptureFrameCallback([](uintptr_t texture, void* userData) {
            Delivered().push_back({texture, userData, 0, 0});
        });
    }
    void TearDown() override
    {
        // The callback, the cache switch and the camera configuration outlive the fixture, so each
        // is put back before the next test.
        SetCameraCaptureFrameCallback(nullptr);
        SetCVTextureCacheSupported(true);
        ioskit::ConfigureCapture(ioskit::CaptureConfig{});
        ShellFixture::TearDown();
    }

    // Leaves the frame rate ranges empty; tests that need ranges or refused presets change the
    // returned value.
    static ioskit::CaptureDeviceConfig Camera(const char* name, bool front = false)
    {
        ioskit::CaptureDeviceConfig device;
        device.name = name;
        device.front = front;
        return device;
    }

    void UseCameras(std::vector<ioskit::CaptureDeviceConfig> devices,
                    ioskit::CaptureAuthorizationStatus status = ioskit::CaptureAuthorizationStatus::Authorized)
    {
        // Starts from a fresh configuration, so a repeated call replaces the earlier cameras
        // instead of adding to them.
        ioskit::CaptureConfig capture;
        capture.devices = std::move(devices);
        capture.videoAuthorization = status;
        ioskit::ConfigureCapture(capture);
    }
};

TEST_F(CameraCaptureTest, ListsDevicesInOrderWithTheirSide)
{
    UseCameras({Camera("Back"), Camera("Front", true)});
    std::vector<std::pair<std::string, bool>> listed;
    // The lambda captures nothing and gets the list through userData. Each name is copied into a
    // string, so the pointer is not needed after the callback returns.
    TavixCameraCaptureListDevices(&listed, [](void* userData, const char* name, bool front) {
        static_cast<std::vector<std::pair<std::string, bool>>*>(userData)->emplace_back(name, front);
    });
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{"Back", false}, {"Front", true}}));
}

TEST_F(CameraCaptureTest, AuthorizationStatusByMediaKind)
{
    struct Case
    {
        ioskit::CaptureAuthorizationStatus status;
        int32_t kind;
        int32_t expected;
    };
    // Kinds 1 and 2 report the configured status, with Restricted and Denied both giving 2. Kinds
    // 0 and 3 give 2 even when access is authorized.
    const Case cases[] = {
        {ioskit::CaptureAuthorizationStatus::NotDetermined, 1, 0},
        {ioskit::CaptureAuthorizationStatus::Authorized, 1, 1},
        {ioskit::CaptureAuthorizationStatus::Restricted, 1, 2},
        {ioskit::CaptureAuthorizationStatus::Denied, 1, 2},
        {ioskit::CaptureAuthorizationStatus::Authorized, 2, 1},
        {ioskit::CaptureAuthorizationStatus::Authorized, 0, 2},
        {ioskit::CaptureAuthorizationStatus::Authorized, 3, 2},
    };
    for (const Case& c : cases)
    {
        UseCameras({Camera("Cam")}, c.status);
        EXPECT_EQ(TavixCaptureAuthorizationStatus(c.kind), c.expected) << int(c.status) << " kind " << c.kind;
    }
}

TEST_F(CameraCaptureTest, CreateRefusesDeniedAccessAndBadIndices)
{
    // Index 0 is valid here, so the null result comes from the denied status alone.
    UseCameras({Camera("Cam")}, ioskit::CaptureAuthorizationStatus::Denied);
    EXPECT_EQ(TavixCameraCaptureCreate(0, 640, 480, 30, nullptr), nullptr);
    // An undecided status does not block creation. It also stays in force for the two bad indices
    // below, so those nulls come from the index: with one camera only 0 exists.
    UseCameras({Camera("Cam")}, ioskit::CaptureAuthorizationStatus::NotDetermined);
    void* capture = TavixCameraCaptureCreate(0, 640, 480, 30, nullptr);
    EXPECT_NE(capture, nullptr);
    TavixCameraCaptureDestroy(capture);
    EXPECT_EQ(TavixCameraCaptureCreate(1, 640, 480, 30, nullptr), nullptr);
    EXPECT_EQ(TavixCameraCaptureCreate(-1, 640, 480, 30, nullptr), nullptr);
}

TEST_F(CameraCaptureTest, PresetFollowsTheRequestedWidth)
{
    struct Case
    {
        int32_t width;
        // One flag per preset, in rising order of width: 352, 640, 1280, 1920.
        bool accepts[4];
        int32_t frameWidth;
    };
    // The accepted preset with the smallest distance to the requested width wins. For 800 that is
    // 640, 160 away against 448 for 352; for 496 both 352 and 640 are 144 away. Widths beyond
    // either end take the end preset.
    const Case cases[] = {
        {0, {true, true, true, true}, 352},
        {800, {true, true, true, true}, 640},
        {1000, {true, true, true, true}, 1280},   // |1000 - 1280| = 280 < |1000 - 640| = 360
        {1920, {true, true, true, true}, 1920},
        {4000, {true, true, true, true}, 1920},
        {496, {true, true, true, true}, 352},      // a tie keeps the smaller preset
        {800, {true, false, true, true}, 352},     // 640 refused: 352 (448 away) is nearer than 1280 (480)
        {1500, {true, false, false, true}, 1920},  // only 352 and 1920: 420 away against 1148
        {0, {false, false, false, false}, 352},    // nothing accepted: the high preset
    };
    for (const Case& c : cases)
    {
        ioskit::CaptureDeviceConfig device = Camera("Cam");
        // The size comes from the destination, so accepts must hold at least as many flags as the
        // device has presets.
        std::memcpy(device.presets, c.accepts, sizeof(device.presets));
        UseCameras({device});
        void* capture = TavixCameraCaptureCreate(0, c.width, 0, 30, nullptr);
        ASSERT_NE(capture, nullptr);
        // The handle is a void pointer to the controller itself, which is what makes this cast
        // valid.
        EXPECT_EQ(static_cast<CameraCaptureController*>(capture)->captureSession->FrameWidth(), c.frameWidth)
            << c.width;
        TavixCameraCaptureDestroy(capture);
    }
}

TEST_F(CameraCaptureTest, FrameRateRangeIsTheFirstNearest)
{
    ioskit::CaptureDeviceConfig device = Camera("Cam");
    // The ranges overlap and the wider one comes second, so a result can show whether distance or
    // order decided it.
    device.frameRateRanges = {{2.0, 30.0}, {1.0, 60.0}};
    UseCameras({device});
    auto* controller = static_cast<CameraCaptureController*>(TavixCameraCaptureCreate(0, 640, 480, 60, nullptr));
    ASSERT_NE(controller, nullptr);
    // 60 fits only the second range: the device runs at its maximum rate, 60.
    EXPECT_EQ(controller->pickFrameRateRange(60.0f), &controller->captureDevice->VideoSupportedFrameRateRanges()[1]);
    // Durations are the inverse of rates: the top rate of 60 gives the shortest frame, and the
    // bottom rate of 1 gives the longest.
    EXPECT_DOUBLE_EQ(controller->captureDevice->ActiveVideoMinFrameDuration(), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(controller->captureDevice->ActiveVideoMaxFrameDuration(), 1.0 / 1.0);
    // 24 fits both; the first wins.
    EXPECT_EQ(controller->pickFrameRateRange(24.0f), &controller->captureDevice->VideoSupportedFrameRateRanges()[0]);
    // 0.5 is 1.5 from the first and 0.5 from the second.
    EXPECT_EQ(controller->pickFrameRateRange(0.5f), &controller->captureDevice->VideoSupportedFrameRateRanges()[1]);
    TavixCameraCaptureDestroy(controller);
}

TEST_F(CameraCaptureTest, WithoutRangesTheOutputRunsAtTheRequestedRate)
{
    UseCameras({Camera("Cam")});
    // Only the address of marker matters; it shows that the callback gets back the pointer given
    // at creation.
    int marker = 0;
    void* capture = TavixCameraCaptureCreate(0, 352, 288, 8, &marker);
    ASSERT_NE(capture, nullptr);
    auto* controller = static_cast<CameraCaptureController*>(capture);
    // With no ranges to pick from the result is null, and the requested rate sets the session's
    // interval instead: 1/8 is 0.125 seconds.
    EXPECT_EQ(controller->pickFrameRateRange(8.0f), nullptr);
    EXPECT_DOUBLE_EQ(controller->captureSession->FrameInterval(), 1.0 / 8.0);

    // Starting at -1 shows that the call really writes zeros while no frame has arrived.
    int32_t width = -1;
    int32_t height = -1;
    TavixCameraCaptureFrameSize(capture, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // Created, not running: no frames until started.
    ioskit::RunLoop::Main().RunTurns(3);
    EXPECT_TRUE(Delivered().empty());
    TavixCameraCaptureStart(capture);
    // A running capture delivers one frame per turn here, so two turns give exactly two.
    ioskit::RunLoop::Main().RunTurns(2);
    ASSERT_EQ(Delivered().size(), 2u);
    EXPECT_EQ(Delivered()[0].userData, &marker);
    TavixCameraCaptureFrameSize(capture, &width, &height);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);

    // Three turns while paused add nothing, and starting the same capture again resumes with the
    // next turn.
    TavixCameraCapturePause(capture);
    ioskit::RunLoop::Main().RunTurns(3);
    EXPECT_EQ(Delivered().size(), 2u);
    TavixCameraCaptureStart(capture);
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_EQ(Delivered().size(), 3u);
    // Destroyed while still running, without a pause first. The later turns check that no frame is
    // delivered for a capture that is gone.
    TavixCameraCaptureDestroy(capture);
    ioskit::RunLoop::Main().RunTurns(3);
    EXPECT_EQ(Delivered().size(), 3u);
}

TEST_F(CameraCaptureTest, ReadToMemoryWritesPackedRowsBottomUp)
{
    UseCameras({Camera("Cam")});
    void* capture = TavixCameraCaptureCreate(0, 352, 288, 30, nullptr);
    ASSERT_NE(capture, nullptr);
    auto* controller = static_cast<CameraCaptureController*>(capture);
    // A 4x2 frame whose second row differs from its first, sampled as the capture would.
    ioskit::CVPixelBufferAttributes attributes;
    attributes.width = 4;
    attributes.height = 2;
    std::shared_ptr<ioskit::CVPixelBuffer> frame;
    ASSERT_EQ(ioskit::CVPixelBufferCreate(4, 2, ioskit::kCVPixelFormatType_32BGRA, attributes, &frame), 0);
    // 4 x 2 pixels at 4 bytes each make 32 bytes. Every byte has its own value, so a swapped row
    // or shifted pixel shows up.
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    frame->ReplaceBytes(bytes);
    // The frame is handed in directly and the capture is never started, so no generated frame can
    // replace it before the read.
    controller->captureOutput(frame);

    // The filler 0xEE lies outside the frame's values 0 to 31, so an unwritten byte can be told
    // from a copied one.
    std::vector<uint8_t> out(32, 0xEE);
    TavixCameraCaptureReadToMemory(capture, out.data(), 4, 2);
    // Bottom-up order puts the second row, bytes 16 to 31, first and the first row, bytes 0 to 15,
    // after it.
    std::vector<uint8_t> expected(bytes.begin() + 16, bytes.end());
    expected.insert(expected.end(), bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(out, expected);

    // A size that does not match the frame copies only what both have and writes nothing beyond the rows of the
    // frame: 5 x 3 asked of a 4 x 2 frame fills 16 bytes of each of two 20-byte rows.
    std::vector<uint8_t> larger(5 * 3 * 4, 0xEE);
    TavixCameraCaptureReadToMemory(capture, larger.data(), 5, 3);
    // Rows are spaced by the requested width, 5 x 4 = 20 bytes, so the second one starts at 20.
    // Bytes 16 to 19 and 36 to 59, which include the whole third row, must keep the filler.
    EXPECT_TRUE(std::equal(bytes.begin() + 16, bytes.end(), larger.begin()));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, larger.begin() + 20));
    EXPECT_TRUE(std::all_of(larger.begin() + 16, larger.begin() + 20, [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::all_of(larger.begin() + 36, larger.end(), [](uint8_t b) { return b == 0xEE; }));
    TavixCameraCaptureDestroy(capture);
}

TEST_F(CameraCaptureTest, RotationFollowsOrientationAndSide)
{
    UseCameras({Camera("Back"), Camera("Front", true)});
    void* back = TavixCameraCaptureCreate(0, 352, 288, 30, nullptr);
    void* front = TavixCameraCaptureCreate(1, 352, 288, 30, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    struct Case
    {
        int32_t orientation;
        int32_t back;
        int32_t front;
    };
    // Orientations 1 and 2 give both sides the same angle. For 3 and 4 the front camera is half a
    // turn from the back one: 0 against 180, then 180 against 0.
    for (const Case& c : {Case{1, 90, 90}, Case{2, 270, 270}, Case{3, 0, 180}, Case{4, 180, 0}})
    {
        // Both captures already exist when this changes, so the angle has to be worked out on each
        // call and not stored at creation.
        RecordedEngineCalls().contentOrientation = c.orientation;
        EXPECT_EQ(TavixCameraCaptureVideoRotationDeg(back), c.back) << c.orientation;
        EXPECT_EQ(TavixCameraCaptureVideoRotationDeg(front), c.front) << c.orientation;
    }
    // No texture of the cache: not flipped.
    EXPECT_FALSE(TavixCameraCaptureIsFlipped(back));
    TavixCameraCaptureDestroy(back);
    TavixCameraCaptureDestroy(front);
}
} // namespace
