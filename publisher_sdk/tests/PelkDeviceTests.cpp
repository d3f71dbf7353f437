// Tests of the device facts the SDK reports and the images of its bundle.
#include "publisher_sdk/PelkDevice.h"
#include "publisher_sdk/PelkTextImage.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Host.h"
#include "kits/ios/Image.h"
#include "kits/ravlex/SeededRandom.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <regex>
#include <set>

namespace PelkUtils = pelk::PelkUtils;

namespace
{
class PelkDeviceTest : public pelk_test::SdkTestFixture
{
protected:
    void Configure(const std::string& interfaceName, const std::string& rootFolder)
    {
        ioskit::HostConfig config = ioskit::GetHostConfig();
        config.device.wifiInterface = interfaceName;
        config.device.rootFolder = rootFolder;
        ioskit::ConfigureHost(config);
    }
};

TEST_F(PelkDeviceTest, InterfaceAddressesOfTheHostsWifiInterface)
{
    // The loopback interface has the same addresses on any Linux machine, so the expected texts do
    // not depend on the network the test runs in.
    Configure("lo", "");
    EXPECT_EQ(PelkUtils::ipAddress(), "127.0.0.1");
    EXPECT_EQ(PelkUtils::macAddress(), "00:00:00:00:00:00");
    Configure("no-such-interface0", "");
    // An interface that does not exist gives empty texts, not an error.
    EXPECT_EQ(PelkUtils::ipAddress(), "");
    EXPECT_EQ(PelkUtils::macAddress(), "");
}

TEST_F(PelkDeviceTest, JailbrokenOnlyWhenTheDeviceRootHoldsBash)
{
    EXPECT_FALSE(PelkUtils::jailbroken());
    const std::string deviceRoot = root + "/device";
    std::filesystem::create_directories(deviceRoot + "/bin");
    Configure("lo", deviceRoot);
    // The bin folder alone is not enough; the file itself has to be there.
    EXPECT_FALSE(PelkUtils::jailbroken());
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // next check. It is created without execute permission, which shows that its presence is what
    // counts.
    std::ofstream(deviceRoot + "/bin/bash") << "#!";
    EXPECT_TRUE(PelkUtils::jailbroken());
}

TEST_F(PelkDeviceTest, TransformForEachOrientation)
{
    struct Case
    {
        int orientation;
        double angle;
    };
    // Orientation 1 is upright, and 0 and 5 lie outside the four known values: all three must give
    // the identity transform.
    const Case cases[] = {{0, 0.0}, {1, 0.0}, {2, std::numbers::pi}, {3, std::numbers::pi / 2},
                          {4, -std::numbers::pi / 2}, {5, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        const PelkUtils::AffineTransform t = PelkUtils::transformForOrientation(c.orientation);
        // The expected matrix is a = cos, b = sin, c = -sin, d = cos. The tolerance is needed
        // because the cosine of the double nearest to pi/2 is about 6e-17, not 0.
        EXPECT_NEAR(t.a, std::cos(c.angle), 1e-12);
        EXPECT_NEAR(t.b, std::sin(c.angle), 1e-12);
        EXPECT_NEAR(t.c, -std::sin(c.angle), 1e-12);
        EXPECT_NEAR(t.d, std::cos(c.angle), 1e-12);
        EXPECT_EQ(t.tx, 0.0);
        EXPECT_EQ(t.ty, 0.0);
    }
    // A quarter turn maps x to y: asymmetric, so 3 and 4 cannot be swapped.
    EXPECT_NEAR(PelkUtils::transformForOrientation(3).b, 1.0, 1e-12);
    EXPECT_NEAR(PelkUtils::transformForOrientation(4).b, -1.0, 1e-12);
}

TEST_F(PelkDeviceTest, GeneratedUuidsAreUpperCaseVersionFourAndNew)
{
    // The 4 that opens the third group is the version, and 8, 9, A or B at the start of the fourth
    // is the variant.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
    {
        const std::string uuid = PelkUtils::generateUUID();
        EXPECT_EQ(uuid.size(), 36u);
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    // The set drops duplicates, so a single repeat among the 50 would leave it smaller.
    EXPECT_EQ(seen.size(), 50u);
}

TEST_F(PelkDeviceTest, ASeededRunRepeatsItsUuidsWithoutMovingTheScriptsDraws)
{
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    // Seeds the run, then joins two UUIDs into one text of 72 characters, with 24 bytes optionally
    // drawn from the scripts' stream between them. Reseeding on entry makes the calls independent
    // of one another.
    auto firstUuids = [](int32_t seed, bool scriptDrawsBetween) {
        ravlex::SeedRuntimeRandom(seed);
        std::string uuids = PelkUtils::generateUUID();
        uint8_t scriptBytes[24];
        if (scriptDrawsBetween) {
            EXPECT_TRUE(ravlex::DrawRuntimeRandom(scriptBytes, sizeof(scriptBytes)));
        }
        uuids += PelkUtils::generateUUID();
        return uuids;
    };
    const std::string seven = firstUuids(7, false);
    EXPECT_TRUE(std::regex_match(seven.substr(0, 36), form)) << seven;
    EXPECT_TRUE(std::regex_match(seven.substr(36), form)) << seven;
    EXPECT_NE(seven.substr(0, 36), seven.substr(36));
    // Were the two streams shared, the 24 bytes drawn in between would change the second UUID, and
    // the texts would differ.
    EXPECT_EQ(firstUuids(7, true), seven);
    EXPECT_NE(firstUuids(8, false), seven);
    // The scripts' own stream is not moved by the SDK's draws either.
    ravlex::SeedRuntimeRandom(7);
    // The same check the other way round: the first 8 script bytes after seeding must be equal
    // with and without a UUID generated before them.
    uint8_t alone[8], after[8];
    ravlex::DrawRuntimeRandom(alone, sizeof(alone));
    ravlex::SeedRuntimeRandom(7);
    PelkUtils::generateUUID();
    ravlex::DrawRuntimeRandom(after, sizeof(after));
    EXPECT_EQ(std::memcmp(alone, after, sizeof(alone)), 0);
    // Ends the seeded run, so that the next UUID no longer follows from a seed.
    ravlex::UnseedRuntimeRandom();
    EXPECT_NE(PelkUtils::generateUUID(), seven.substr(0, 36));
}

TEST_F(PelkDeviceTest, GetImageFindsThePngOfTheSdkBundle)
{
    // A 3 by 2 image written with the PNG library.
    const std::string path = sdkBundlePath + "/badge.png";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 3, 2, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row is 3 pixels of 4 bytes, and the same 12 bytes serve for both rows of the image.
    std::vector<uint8_t> row(3 * 4, 200);
    png_write_row(png, row.data());
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The file has to be closed before the lookup below, or part of the image could still sit in
    // the stream's buffer.
    std::fclose(file);

    const std::shared_ptr<ioskit::Image> image = PelkUtils::getImage("badge");
    ASSERT_NE(image, nullptr);
    // The image is wider than it is high, so a swap of the two sizes would show here.
    EXPECT_EQ(image->PixelWidth(), 3);
    EXPECT_EQ(PelkUtils::getImage("missing"), nullptr);
    // A name that climbs out of the folder is refused, even when it leads back into a bundle.
    EXPECT_EQ(PelkUtils::getImage("../PelladromeSDK.bundle/badge"), nullptr);
    // The main bundle's images are its own: the SDK's badge is not one of them until it is there too.
    EXPECT_EQ(PelkUtils::getImageFromMainBundle("badge"), nullptr);
    std::filesystem::copy_file(path, bundlePath + "/badge.png");
    // The same name gave null just before the copy, so a failed lookup must not be remembered.
    ASSERT_NE(PelkUtils::getImageFromMainBundle("badge"), nullptr);
    EXPECT_EQ(PelkUtils::getImageFromMainBundle("badge")->PixelWidth(), 3);
}

TEST_F(PelkDeviceTest, AtLeastIos8ByTheDevicesSystemVersion)
{
    // "10.3.1" guards against comparing versions as text, where "10" sorts before "8". Texts that
    // do not start with a number count as below 8.
    const std::pair<const char*, bool> cases[] = {{"8.2", true}, {"8.0", true}, {"10.3.1", true}, {"7.1.2", false},
                                                  {"", false}, {"beta", false}};
    for (const auto& [version, expected] : cases)
    {
        ioskit::HostConfig config = ioskit::GetHostConfig();
        config.device.systemVersion = version;
        ioskit::ConfigureHost(config);
        EXPECT_EQ(PelkUtils::hasAtLeastiOS8(), expected) << version;
    }
}
}

namespace
{
// The columns of an image that hold any ink.
int InkedColumns(const ioskit::Image& image)
{
    int columns = 0;
    for (int x = 0; x < image.PixelWidth(); ++x)
    {
        bool inked = false;
        // Alpha is the last of a pixel's four bytes. In an image 10 pixels wide, the pixel at x 2,
        // y 1 has its alpha at (10 + 2) * 4 + 3 = 51. The loop leaves a column at its first inked
        // pixel.
        for (int y = 0; y < image.PixelHeight() && !inked; ++y)
            inked = image.Pixels()[(static_cast<size_t>(y) * image.PixelWidth() + x) * 4 + 3] > 0;
        columns += inked ? 1 : 0;
    }
    return columns;
}

TEST_F(PelkDeviceTest, TextImageIsSizedToItsTextAtTwentyPointsOfTheScreenScale)
{
    EXPECT_EQ(PelkUtils::createImageFromText(""), nullptr);
    const std::shared_ptr<ioskit::Image> one = PelkUtils::createImageFromText("W");
    const std::shared_ptr<ioskit::Image> three = PelkUtils::createImageFromText("WWW");
    const std::shared_ptr<ioskit::Image> dot = PelkUtils::createImageFromText(".");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(dot, nullptr);
    // The fixture's device has a screen scale of 2: 40 pixels a line at least, and points are pixels over 2.
    EXPECT_EQ(one->Scale(), 2.0);
    EXPECT_GE(one->PixelHeight(), 40);
    // A second line would need at least 80 pixels, so this bound also shows that the text stays on
    // one line.
    EXPECT_LT(one->PixelHeight(), 60);
    EXPECT_EQ(three->PixelHeight(), one->PixelHeight());
    // A line of three is three advances wide; a dot is narrower than a W.
    EXPECT_EQ(three->PixelWidth(), 3 * one->PixelWidth());
    EXPECT_LT(dot->PixelWidth(), one->PixelWidth());
    EXPECT_GT(InkedColumns(*one), one->PixelWidth() / 2);
    // Strictly more than twice the columns of one letter: drawing only two of the three would
    // fail.
    EXPECT_GT(InkedColumns(*three), InkedColumns(*one) * 2);
    // The glyphs are white on a clear ground.
    const std::vector<uint8_t>& pixels = one->Pixels();
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        if (pixels[i + 3] > 0)
        {
            // Edge pixels with a partial alpha must be full white too, so the colour is not
            // multiplied by the alpha.
            ASSERT_EQ(pixels[i], 255u);
        }
    }
    // The alpha of the top left pixel, which the letter does not reach.
    EXPECT_EQ(pixels[3], 0u);
}
}
