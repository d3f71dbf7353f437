// Tests of buttons' background images by state and their enabled switch, and of images as pixel buffers and PNG.
#include "kits/ios/Button.h"
#include "kits/ios/Image.h"
#include "kits/ios/PixelBuffer.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ioskit;

namespace
{
using ButtonImageTest = ioskit_test::HostFixture;

// A 3 x 2 image whose texels differ: red is the texel's index, green the argument, blue 7, alpha 255 but the last.
std::shared_ptr<Image> SmallImage(uint8_t green)
{
    std::vector<uint8_t> pixels;
    for (uint8_t i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), {i, green, 7, static_cast<uint8_t>(i == 5 ? 128 : 255)});
    return Image::WithPixels(3, 2, 1.0, pixels);
}

int FirstGreen(const Button& button)
{
    const std::shared_ptr<CVPixelBuffer> image = button.ContentImage();
    return image ? image->CopyBytes()[1] : -1;
}

TEST_F(ButtonImageTest, TheCurrentStatesBackgroundImageIsWhatTheButtonShows)
{
    Button button;
    EXPECT_EQ(button.ContentImage(), nullptr);
    button.SetBackgroundImage(SmallImage(10), kControlStateNormal);
    button.SetBackgroundImage(SmallImage(20), kControlStateDisabled);
    EXPECT_EQ(FirstGreen(button), 10);
    button.SetEnabled(false);
    EXPECT_EQ(FirstGreen(button), 20);
    // A state without an image shows the normal one.
    EXPECT_EQ(button.BackgroundImageForState(kControlStateHighlighted)->Pixels()[1], 10);
    button.SetBackgroundImage(nullptr, kControlStateDisabled);
    EXPECT_EQ(FirstGreen(button), 10);
}

TEST_F(ButtonImageTest, AnImageBecomesABgraBufferAndAPngThatReadsBackTheSame)
{
    const std::shared_ptr<Image> image = SmallImage(33);
    const std::shared_ptr<CVPixelBuffer> buffer = image->ToPixelBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Width(), 3u);
    EXPECT_EQ(buffer->Height(), 2u);
    const std::vector<uint8_t> bgra = buffer->CopyBytes();
    // The texel of index 4: B, G, R, A.
    EXPECT_EQ((std::vector<uint8_t>(bgra.begin() + 16, bgra.begin() + 20)), (std::vector<uint8_t>{7, 33, 4, 255}));
    EXPECT_EQ(bgra[23], 128);

    const std::vector<uint8_t> png = image->PNGRepresentation();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ((std::vector<uint8_t>(png.begin(), png.begin() + 8)),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const std::string path = bundlePath + "/small.png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const std::shared_ptr<Image> read = Image::ContentsOfFile(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Pixels(), image->Pixels());
    EXPECT_EQ(Image().PNGRepresentation(), std::vector<uint8_t>());
    EXPECT_EQ(Image().ToPixelBuffer(), nullptr);
}
}
