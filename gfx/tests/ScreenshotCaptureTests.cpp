// Tests of the screenshot capture: the request, the read-back through the main device and the PNG written.
#include "gfx/ScreenshotCapture.h"

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Requests a screenshot, runs the capture against a recording device and examines the file that
// comes out. The fixture registers the device, binds a 6 by 3 surface as render target and picks a
// path for each process. A test requests, captures and then waits for the writer, and only after
// that looks at the file or the log.
std::vector<uint8_t> ReadScreenshotFile(const std::string& path)
{
    // A missing file gives an empty vector and no error, which the failure test uses to show that
    // nothing was written.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    // The casts come before the shifts, because a byte of 0x80 or more moved up by 24 bits does
    // not fit a signed int. The bytes 0 0 0 6 give 6.
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

struct ScreenshotFixture : ::testing::Test
{
    void SetUp() override
    {
        device.Capabilities().readbackByte = 0x40;
        SetMainGfxDevice(&device);
        surface.width = 6;
        surface.height = 3;
        RenderSurfaceBase* colors[] = {&surface};
        device.SetRenderTargets(1, colors, nullptr, 0, -1);
        // Binding the target was recorded too. Without this the check for an empty transcript
        // would fail.
        device.ClearCalls();
        // One file per test process: ctest runs the fixture's tests side by side.
        path = ::testing::TempDir() + "tavix_screenshot_test_" + std::to_string(::getpid()) + ".png";
        std::remove(path.c_str());
    }
    void TearDown() override
    {
        SetMainGfxDevice(nullptr);
        std::remove(path.c_str());
    }

    RecordingGfxDevice device;
    RenderSurfaceBase surface;
    std::string path;
};
} // namespace

TEST_F(ScreenshotFixture, RequestIsCapturedOnceAtTheTargetSizeAndWrittenAsRGBPNG)
{
    EXPECT_FALSE(IsScreenshotPending());
    CapturePendingScreenshot(); // nothing asked: no read
    EXPECT_TRUE(device.Calls().empty());

    RequestScreenshot(path.c_str(), 1);
    EXPECT_TRUE(IsScreenshotPending());
    CapturePendingScreenshot();
    WaitForScreenshotWriter();
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_EQ(device.Calls().back(), "ReadbackPixels 0 0 6 3");

    const std::vector<uint8_t> png = ReadScreenshotFile(path);
    // The checks below read up to byte 25, so a shorter file has to end the test here.
    ASSERT_GT(png.size(), 26u);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    // The 8 signature bytes are followed by the chunk's 4-byte length and 4-byte type, so the
    // header data starts at 16.
    EXPECT_EQ(BigEndian32(png, 16), 6u); // IHDR width
    EXPECT_EQ(BigEndian32(png, 20), 3u); // IHDR height
    EXPECT_EQ(png[24], 8);               // bit depth
    EXPECT_EQ(png[25], 2);               // colour type: RGB, alpha dropped

    // Every channel of the read-back frame reaches the file.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from it: 6 * 3 pixels of 3
    // bytes are 54 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(pixels, std::vector<uint8_t>(6 * 3 * 3, 0x40));
}

TEST_F(ScreenshotFixture, FailuresAreReportedAndClearTheRequest)
{
    const struct
    {
        const char* name;
        bool readbackFails;
        const char* file;
        const char* message;
    } cases[] = {
        {"unreadable target", true, nullptr, "Failed to capture screen shot"},
        {"unwritable file", false, "/nonexistent-folder/shot.png", "Failed to store screen shot"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.Capabilities().readbackFails = c.readbackFails;
        LogCapture capture;
        // A null file in the table means the fixture's own path, which is known only at run time.
        RequestScreenshot(c.file != nullptr ? c.file : path.c_str(), 0);
        CapturePendingScreenshot();
        WaitForScreenshotWriter();
        EXPECT_FALSE(IsScreenshotPending());
        EXPECT_EQ(capture.Count(c.message), 1);
    }
    // Neither case may leave a file at this path: the first has no pixels to write, and the second
    // was sent elsewhere.
    EXPECT_TRUE(ReadScreenshotFile(path).empty());
}
