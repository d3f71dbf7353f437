// Tests of HostFrameImage: a presented frame saves as a PNG that reads back byte for byte.
#include "kits/eagl/HostFrameImage.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/tests/EAGLTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace eagl
{
namespace
{

std::string TempPngPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".png"))
        .string();
}

bool ReadPng(const std::string& path, HostFrameImage& outImage)
{
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return false;
    reader.format = PNG_FORMAT_RGBA;
    outImage.width = static_cast<int>(reader.width);
    outImage.height = static_cast<int>(reader.height);
    outImage.rgba.resize(PNG_IMAGE_SIZE(reader));
    return png_image_finish_read(&reader, nullptr, outImage.rgba.data(), 0, nullptr) != 0;
}

TEST(HostFrameImage, PresentedFramesOfBothAPIsSaveAsPng)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        SCOPED_TRACE(static_cast<int>(api));
        std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(api);
        ASSERT_NE(context, nullptr);
        EAGLDrawable drawable;
        drawable.widthPoints = 5.0f;
        drawable.heightPoints = 3.0f;
        test::MakeShellFramebuffer(*context, drawable);
        gl2.ClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        gl2.Enable(GL_SCISSOR_TEST);
        gl2.Scissor(1, 2, 1, 1); // one pixel in the top row
        gl2.ClearColor(1.0f, 1.0f, 0.0f, 0.5f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        gl2.Disable(GL_SCISSOR_TEST);
        ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
        EAGLContext::SetCurrentContext(nullptr);

        const std::string path = TempPngPath("eagl-frame");
        std::string error;
        ASSERT_TRUE(WriteHostFrameImagePNG(drawable.PresentedFrame(), path, &error)) << error;
        HostFrameImage reread;
        ASSERT_TRUE(ReadPng(path, reread));
        std::filesystem::remove(path);
        EXPECT_EQ(reread.width, 5);
        EXPECT_EQ(reread.height, 3);
        EXPECT_EQ(reread.rgba, drawable.PresentedFrame().rgba);
        EXPECT_EQ(test::FramePixel(reread, 1, 0), (std::array<uint8_t, 4>{255, 255, 0, 128}));
        EXPECT_EQ(test::FramePixel(reread, 4, 2), (std::array<uint8_t, 4>{51, 102, 153, 255}));
    }
}

TEST(HostFrameImage, RefusesMalformedImagesAndUnwritablePaths)
{
    struct ImageCase
    {
        const char* name;
        HostFrameImage image;
    };
    const ImageCase malformed[] = {
        {"empty", HostFrameImage{}},
        {"short pixels", HostFrameImage{2, 2, std::vector<uint8_t>(15)}},
        {"negative width", HostFrameImage{-1, 2, std::vector<uint8_t>(8)}},
    };
    for (const ImageCase& c : malformed)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WriteHostFrameImagePNG(c.image, TempPngPath("eagl-bad"), &error));
        EXPECT_EQ(error, "frame image is empty or its size does not match its pixels");
    }
    std::string error;
    const HostFrameImage good{1, 1, std::vector<uint8_t>(4, 7)};
    EXPECT_FALSE(WriteHostFrameImagePNG(good, "/nonexistent-eagl-dir/frame.png", &error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
} // namespace eagl
