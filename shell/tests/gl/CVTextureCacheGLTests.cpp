// Tests of the texture caches on OpenGL ES: a pixel buffer's texture as the offscreen target, read back into the
// buffer on a flush, and the refusals with their messages.
#include "shell/CVTextureCache.h"

#include "kits/ios/PixelBuffer.h"
#include "shell/tests/DisplayFixture.h"
#include "tests/support/LogCapture.h"

namespace
{

using CVTextureCacheGLTest = DisplayFixture;

TEST_F(CVTextureCacheGLTest, TextureCacheBackedTargetIsReadableAfterAFlush)
{
    UseScreen(16, 8, 1.0f);
    StartGraphics();
    RenderingSurfaceParams params;
    params.colorIs32Bit = true;
    params.depthIs24Bit = true;
    params.textureCacheBacked = true;
    main->recreateSurface(params);

    TavixDisplaySurfaceGLES& surface = *main->surfaceGLES();
    ASSERT_NE(surface.cvTextureCache, nullptr);
    ASSERT_NE(surface.cvPixelBuffer, nullptr);
    EXPECT_EQ(surface.cvPixelBuffer->Width(), 16u);
    EXPECT_TRUE(surface.cvPixelBuffer->Attributes().openGLESCompatibility);
    EXPECT_TRUE(surface.cvPixelBuffer->Attributes().ioSurfaceBacked);
    ASSERT_NE(surface.offscreenColorTexture, 0u);
    EXPECT_EQ(surface.offscreenColorTexture, GetGLTextureFromCVTextureCache(surface.cvTextureCacheTexture));
    EXPECT_FALSE(IsCVTextureFlipped(surface.cvTextureCacheTexture));

    RunClearedFrameGLES(1.0f, 0.5f, 0.0f);
    FlushCVTextureCache(surface.cvTextureCache);
    const std::vector<uint8_t> bytes = surface.cvPixelBuffer->CopyBytes();
    ASSERT_EQ(bytes.size(), 16u * 8u * 4u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<uint8_t>{0, 128, 255, 255})); // BGRA
    EXPECT_EQ((std::vector<uint8_t>(bytes.end() - 4, bytes.end())), (std::vector<uint8_t>{0, 128, 255, 255}));
    // The layer got the same pixels through the copy.
    EXPECT_EQ(PixelOf(PresentedFrame(), 0, 0), (std::array<uint8_t, 4>{255, 128, 0, 255}));

    // Turning the cache off releases the cache's texture once; the next rebuild has nothing of it left.
    params.textureCacheBacked = false;
    LogCapture capture;
    main->recreateSurface(params);
    EXPECT_EQ(surface.cvTextureCache, nullptr);
    EXPECT_EQ(surface.cvTextureCacheTexture, nullptr);
    EXPECT_EQ(surface.offscreenFramebuffer, 0u);
    params.targetWidth = 8;
    main->recreateSurface(params);
    EXPECT_NE(surface.offscreenFramebuffer, 0u);
    EXPECT_EQ(capture.Count("OpenGLES error"), 0);
}

TEST_F(CVTextureCacheGLTest, RefusalsAnswerNone)
{
    UseScreen(16, 8, 1.0f);
    StartGraphics();
    CVTextureCacheRef cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    LogCapture capture;
    // A missing image is not even handed to the platform.
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, nullptr, 4, 4), nullptr);
    EXPECT_TRUE(capture.Texts().empty());
    // A size other than the buffer's is refused by the platform.
    std::shared_ptr<ioskit::CVPixelBuffer> buffer = CreatePixelBufferForCVTextureCache(4, 4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, buffer, 8, 4), nullptr);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6681\n"}));

    SetCVTextureCacheSupported(false);
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    EXPECT_EQ(GetGLTextureFromCVTextureCache(nullptr), 0u);
    SetCVTextureCacheSupported(true);
}

} // namespace
