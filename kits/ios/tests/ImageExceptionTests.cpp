// Tests of bundle resources, images and image views, the activity indicator and the uncaught-exception route.
#include "kits/ios/ActivityIndicatorView.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/Image.h"
#include "kits/ios/ImageView.h"
#include "kits/ios/UncaughtException.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace ioskit;

namespace
{
using ImageTest = ioskit_test::HostFixture;

void WritePng(const std::string& path, int width, int height, uint8_t red)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    pixels[0] = red;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

TEST_F(ImageTest, ResourcesAreFoundInsideTheBundleOnly)
{
    WritePng(bundlePath + "/LaunchImage-700-568h@2x.png", 64, 114, 7);
    const std::string path = Bundle::Main().PathForResource("LaunchImage-700-568h@2x", "png");
    EXPECT_EQ(path, bundlePath + "/LaunchImage-700-568h@2x.png");
    EXPECT_EQ(Bundle::Main().PathForResource("LaunchImage-700-568h@2x", "jpg"), "");
    std::filesystem::create_directories(bundlePath + "/Folder.png");
    std::filesystem::create_directories(root + "/Outside");
    WritePng(root + "/Outside/x.png", 1, 1, 0);
    for (const char* name : {"Folder", "../Outside/x", "sub/x", ".hidden", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Bundle::Main().PathForResource(name, "png"), "");
    }

    std::shared_ptr<Image> image = Image::ContentsOfFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->PixelWidth(), 64);
    EXPECT_EQ(image->PixelHeight(), 114);
    EXPECT_EQ(image->Scale(), 2.0);
    EXPECT_EQ(image->GetSize(), (Size{32, 57}));
    EXPECT_EQ(image->Pixels()[0], 7);
    EXPECT_EQ(image->Pixels().size(), 64u * 114u * 4u);
    ImageView view(image);
    EXPECT_EQ(view.Frame(), MakeRect(0, 0, 32, 57));
    view.SetImage(nullptr);
    EXPECT_EQ(view.GetImage(), nullptr);

    // Not a PNG, cut short, or missing: no image.
    ioskit_test::WriteTextFile(bundlePath + "/bad.png", "not an image");
    std::string bytes = ioskit_test::ReadTextFile(path);
    ioskit_test::WriteTextFile(bundlePath + "/short.png", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(Image::ContentsOfFile(bundlePath + "/bad.png"), nullptr);
    EXPECT_EQ(Image::ContentsOfFile(bundlePath + "/short.png"), nullptr);
    EXPECT_EQ(Image::ContentsOfFile(bundlePath + "/none.png"), nullptr);

    // The same file with its header claiming 16000 x 16000 (within the side limit, 1 GB of pixels) and its
    // checksum redone: its few hundred bytes cannot hold that, so it is refused before the pixels are sized.
    std::string lying = bytes;
    for (size_t at : {size_t(16), size_t(20)})  // width, height: big-endian words after "IHDR"
        lying.replace(at, 4, std::string("\0\0\x3E\x80", 4));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(lying.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        lying[29 + i] = char(crc >> (24 - 8 * i));
    ioskit_test::WriteTextFile(bundlePath + "/lying.png", lying);
    EXPECT_EQ(Image::ContentsOfFile(bundlePath + "/lying.png"), nullptr);
}

TEST_F(ImageTest, ActivityIndicatorShowsOnlyWhileAnimating)
{
    ActivityIndicatorView large(ActivityIndicatorStyle::WhiteLarge);
    ActivityIndicatorView gray(ActivityIndicatorStyle::Gray);
    EXPECT_EQ(large.Frame().size, (Size{37, 37}));
    EXPECT_EQ(gray.Frame().size, (Size{20, 20}));
    EXPECT_TRUE(large.IsHidden());
    large.StartAnimating();
    EXPECT_TRUE(large.IsAnimating());
    EXPECT_FALSE(large.IsHidden());
    large.StopAnimating();
    EXPECT_TRUE(large.IsHidden());
    large.SetHidesWhenStopped(false);
    large.StartAnimating();
    large.StopAnimating();
    EXPECT_FALSE(large.IsHidden());
}

std::vector<Exception>& ReportedExceptions()
{
    static std::vector<Exception> reported;
    return reported;
}

void RecordException(const Exception& exception)
{
    ReportedExceptions().push_back(exception);
}

TEST(UncaughtException, ReportsTheExceptionInFlightToTheHandler)
{
    ReportedExceptions().clear();
    EXPECT_FALSE(ReportCurrentException());
    SetUncaughtExceptionHandler(&RecordException);
    EXPECT_EQ(GetUncaughtExceptionHandler(), &RecordException);
    try
    {
        throw std::runtime_error("the reason");
    }
    catch (...)
    {
        EXPECT_TRUE(ReportCurrentException());
    }
    try
    {
        throw 7;
    }
    catch (...)
    {
        EXPECT_TRUE(ReportCurrentException());
    }
    SetUncaughtExceptionHandler(nullptr);
    ASSERT_EQ(ReportedExceptions().size(), 2u);
    EXPECT_EQ(ReportedExceptions()[0].name, "std::runtime_error");
    EXPECT_EQ(ReportedExceptions()[0].reason, "the reason");
    EXPECT_FALSE(ReportedExceptions()[0].callStackSymbols.empty());
    EXPECT_EQ(ReportedExceptions()[1].name, "int");
    EXPECT_EQ(ReportedExceptions()[1].reason, "");
}

void PrintException(const Exception& exception)
{
    std::fprintf(stderr, "Uncaught exception: %s: %s\n", exception.name.c_str(), exception.reason.c_str());
}

TEST(UncaughtExceptionDeathTest, EscapingExceptionIsReportedThenAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetUncaughtExceptionHandler(&PrintException);
            RouteTerminateToUncaughtExceptionHandler();
            // Escaping a thread's function, where nothing can catch it.
            std::thread([] { throw std::logic_error("nobody caught me"); }).join();
        },
        "Uncaught exception: std::logic_error: nobody caught me");
}
}
