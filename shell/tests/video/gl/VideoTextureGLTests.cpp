// Tests of the video player's texture mode on OpenGL ES (Mesa): the frame due after each clock step read back
// from its texture against the formula frame, with texture caches and with the two-texture upload.
#include "shell/CMVideoSampling.h"
#include "shell/CVTextureCache.h"
#include "shell/VideoPlayer.h"

#include "kits/ios/Clock.h"
#include "kits/media/Player.h"
#include "kits/media/tests/MovieFixture.h"
#include "shell/tests/DisplayFixture.h"
#include "shell/tests/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

using namespace mediakit_test;

namespace
{
class VideoTextureGLTest : public DisplayFixture
{
protected:
    void TearDown() override
    {
        player.reset();
        SetCVTextureCacheSupported(true);
        DisplayFixture::TearDown();
    }

    // RGBA bytes of a texture, bottom row of the GL image first (the first uploaded row).
    static std::vector<uint8_t> ReadTexture(uintptr_t texture, int width, int height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        else
            rgba.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return rgba;
    }

    // Largest channel difference to formula frame k; the texture's first row is the image's top row.
    static int Difference(const std::vector<uint8_t>& rgba, int width, int height, int k)
    {
        if (rgba.size() != static_cast<size_t>(width) * height * 4)
            return 999;
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                worst = std::max({worst, std::abs(p[0] - FormulaRed(x, y, k)), std::abs(p[1] - FormulaGreen(x, y, k)),
                                  std::abs(p[2] - FormulaBlue(x, y, k))});
            }
        return worst;
    }

    void LoadMovie()
    {
        MovieRecipe recipe;
        recipe.width = 37;
        recipe.height = 21;
        recipe.frames = 10;
        recipe.framesPerSecond = 10;
        ASSERT_EQ(WriteMovie(dir.File("ten.mkv"), recipe), "");
        player = std::make_unique<VideoPlayer>();
        player->setDelegate(&delegate);
        ASSERT_TRUE(player->loadVideo("file://" + dir.File("ten.mkv")));
        ASSERT_TRUE(video_test::PumpUntil([&] { return delegate.ready > 0; }));
    }

    TempDir dir;
    video_test::RecordingDelegate delegate;
    std::unique_ptr<VideoPlayer> player;
};
}

TEST_F(VideoTextureGLTest, FramesFollowTheClockThroughTheTextureCache)
{
    UseScreen(16, 8, 1.0f);
    StartGraphics();
    LoadMovie();
    LogCapture log;
    ASSERT_TRUE(player->playToTexture());

    // After each step the frame held is the first whose time (k / 10 s) is after the player's time.
    for (const double step : {0.05, 0.1, 0.25, 0.1})
    {
        ioskit::AdvanceVirtualSeconds(step);
        const uintptr_t texture = player->curFrameTexture();
        ASSERT_NE(texture, 0u);
        const double now = mediakit::CMTimeGetSeconds(player->player()->CurrentTime());
        const int k = static_cast<int>(std::floor(now * 10 + 1e-9)) + 1;
        EXPECT_EQ(Difference(ReadTexture(texture, 37, 21), 37, 21, k), 0) << "at " << now << " s, frame " << k;
        EXPECT_EQ(player->videoSize().width, 37.0);
        EXPECT_EQ(player->videoSize().height, 21.0);
        // The clock has not moved: the same texture, no sample read.
        const uint64_t read = player->samplesRead();
        EXPECT_EQ(player->curFrameTexture(), texture);
        EXPECT_EQ(player->samplesRead(), read);
    }
    EXPECT_EQ(log.Count("OpenGLES error"), 0);
}

TEST_F(VideoTextureGLTest, TwoTextureUploadWithoutCachesSwapsNames)
{
    UseScreen(16, 8, 1.0f);
    StartGraphics();
    LoadMovie();
    SetCVTextureCacheSupported(false);
    LogCapture log;
    ASSERT_TRUE(player->playToTexture());

    std::vector<uintptr_t> names;
    for (int step = 0; step < 3; ++step)
    {
        ioskit::AdvanceVirtualSeconds(0.1);
        const uintptr_t texture = player->curFrameTexture();
        ASSERT_NE(texture, 0u);
        names.push_back(texture);
        // At 0.1 s steps (a frame exactly at the player's time is not after it): frames 2, 3, 4.
        EXPECT_EQ(Difference(ReadTexture(texture, 37, 21), 37, 21, step + 2), 0) << "step " << step;
    }
    // The upload alternates between the two names.
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0], names[2]);
    EXPECT_EQ(log.Count("OpenGLES error"), 0);

    // Past the last sample: 0, and the sampling state is released.
    ioskit::AdvanceVirtualSeconds(2.0);
    EXPECT_EQ(player->curFrameTexture(), 0u);
    EXPECT_EQ(player->curFrameTexture(), 0u);
}

TEST_F(VideoTextureGLTest, AnAudioRouteChangeRestartsAStoppedPlayerAtTheNextTexture)
{
    UseScreen(16, 8, 1.0f);
    StartGraphics();
    LoadMovie();
    ASSERT_TRUE(player->playToTexture());
    ioskit::AdvanceVirtualSeconds(0.15);
    ASSERT_NE(player->curFrameTexture(), 0u);
    player->pause();
    ASSERT_FALSE(player->isPlaying());

    // Without a route change a paused player stays paused.
    ioskit::AdvanceVirtualSeconds(0.3);
    player->curFrameTexture();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(VideoPlayer::AudioRouteChanged());

    // A headset plugged in or pulled (posted as the kit posts it): the next texture call plays again, from where
    // it stopped, and the frames follow the clock once more.
    ioskit::NotificationCenter::Default().Post(mediakit::AVAudioSessionRouteChangeNotification);
    EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
    EXPECT_FALSE(player->isPlaying());
    player->curFrameTexture();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(mediakit::CMTimeGetSeconds(player->player()->CurrentTime()), 0.15, 1e-6);
    ioskit::AdvanceVirtualSeconds(0.2);
    const uintptr_t texture = player->curFrameTexture();
    ASSERT_NE(texture, 0u);
    // 0.35 s: frame 4 is the first after it.
    EXPECT_EQ(Difference(ReadTexture(texture, 37, 21), 37, 21, 4), 0);
}
