// Tests of the shell's video player over movies the tests encode: readiness, duration, seeking, pausing, the end
// of the item, unloading, the audio mix, and the failures with their categories and texts.
#include "shell/VideoPlayer.h"
#include "shell/VideoOverlay.h"

#include "kits/ios/PixelBuffer.h"

#include "kits/ios/Clock.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLLoading.h"
#include "kits/media/AudioOutput.h"
#include "kits/media/Player.h"
#include "kits/media/tests/MovieFixture.h"
#include "shell/tests/video/VideoTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>

using namespace mediakit;
using namespace mediakit_test;

namespace
{
using video_test::PumpUntil;
using video_test::RecordingDelegate;

class VideoPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ioskit::RunLoop::Main().Reset();
        ioskit::UseVirtualTime(100.0);
        player = std::make_unique<VideoPlayer>();
        player->setDelegate(&delegate);
    }
    void TearDown() override
    {
        player.reset();
        ioskit::RunLoop::Main().Reset();
    }

    std::string Movie(const std::string& name, const MovieRecipe& recipe)
    {
        const std::string path = dir.File(name);
        EXPECT_EQ(WriteMovie(path, recipe), "");
        return "file://" + path;
    }

    // Loads and waits for readiness (or for the log line a failure prints).
    bool LoadAndWait(const std::string& url, int readyCount = 1)
    {
        if (!player->loadVideo(url))
            return false;
        return PumpUntil([&] { return delegate.ready >= readyCount; });
    }

    TempDir dir;
    RecordingDelegate delegate;
    std::unique_ptr<VideoPlayer> player;
};
}

TEST_F(VideoPlayerTest, ReadinessDurationAndASecondLoad)
{
    MovieRecipe recipe;
    recipe.frames = 15;
    recipe.framesPerSecond = 10;
    const std::string first = Movie("first.mkv", recipe);
    recipe.frames = 25;
    const std::string second = Movie("second.mkv", recipe);

    EXPECT_EQ(player->durationSeconds(), 0.0f);
    EXPECT_FALSE(player->readyToPlay());
    EXPECT_FALSE(player->setAudioVolume(0.5f));
    EXPECT_FALSE(player->playToTexture());
    ASSERT_TRUE(LoadAndWait(first));
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_TRUE(player->readyToPlay());
    // The container's duration: 15 frames at 10 per second, with or without the last frame's own length.
    EXPECT_NEAR(player->durationSeconds(), 1.45f, 0.051f);
    EXPECT_EQ(player->videoSize().width, 64.0);
    EXPECT_EQ(player->videoSize().height, 48.0);
    EXPECT_FALSE(player->player()->AllowsExternalPlayback());

    // Without unloading: the player is kept, the new item becomes its current one, and readiness comes again.
    // The flags stay set, so the item change itself reports readiness once and the new item's status once more.
    AVPlayer* kept = player->player();
    const AVPlayerItem* firstItem = player->playerItem();
    ASSERT_TRUE(player->loadVideo(second));
    ASSERT_TRUE(PumpUntil([&] {
        return player->playerItem() != firstItem && player->playerItem()->Status() == AVPlayerItemStatusReadyToPlay;
    }));
    EXPECT_EQ(delegate.ready, 3);
    EXPECT_EQ(player->player(), kept);
    EXPECT_EQ(player->player()->CurrentItem().get(), player->playerItem());
    EXPECT_NEAR(player->durationSeconds(), 2.45f, 0.051f);
}

TEST_F(VideoPlayerTest, SeeksPauseResumeAndTheEnd)
{
    MovieRecipe recipe;
    recipe.frames = 30;
    recipe.framesPerSecond = 10;
    ASSERT_TRUE(LoadAndWait(Movie("three.mkv", recipe)));
    auto view = std::make_shared<VideoPlayerView>();
    ASSERT_TRUE(player->playToView(view));
    EXPECT_EQ(view->player(), player->player());
    EXPECT_TRUE(player->isPlaying());

    ioskit::AdvanceVirtualSeconds(0.5);
    EXPECT_NEAR(CMTimeGetSeconds(player->player()->CurrentTime()), 0.5, 1e-6);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    ioskit::AdvanceVirtualSeconds(1.0);
    EXPECT_NEAR(CMTimeGetSeconds(player->player()->CurrentTime()), 0.5, 1e-6);
    player->resume();
    EXPECT_TRUE(player->isPlaying());

    // A fractional second seeks to a whole one; both frame timestamps follow the seek.
    player->seekTo(1.7f);
    EXPECT_NEAR(CMTimeGetSeconds(player->player()->CurrentTime()), 2.0, 1e-6);
    EXPECT_EQ(CMTimeCompare(player->curFrameTimestamp(), CMTimeMake(2, 1)), 0);
    EXPECT_EQ(CMTimeCompare(player->lastFrameTimestamp(), CMTimeMake(2, 1)), 0);
    player->seekToTimestamp(CMTimeMake(3, 4));
    EXPECT_EQ(CMTimeCompare(player->curFrameTimestamp(), CMTimeMake(3, 4)), 0);
    EXPECT_EQ(CMTimeCompare(player->lastFrameTimestamp(), CMTimeMake(3, 4)), 0);
    player->rewind();
    EXPECT_NEAR(CMTimeGetSeconds(player->player()->CurrentTime()), 0.0, 1e-6);

    // The end reaches the delegate once, and the player stays at the end rather than looping.
    ASSERT_TRUE(PumpUntil([&] { return delegate.finished > 0; }));
    ioskit::AdvanceVirtualSeconds(5.0);
    ioskit::RunLoop::Main().RunTurns(3);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(CMTimeGetSeconds(player->player()->CurrentTime()), player->durationSeconds(), 1e-3);

    player->unloadPlayer();
    EXPECT_EQ(view->player(), nullptr);
    EXPECT_FALSE(player->readyToPlay());
    EXPECT_EQ(player->durationSeconds(), 0.0f);
    EXPECT_EQ(player->videoSize().width, 0.0);
    EXPECT_EQ(player->videoSize().height, 0.0);
    EXPECT_EQ(CMTimeCompare(player->curFrameTimestamp(), kCMTimeZero), 0);
    EXPECT_EQ(player->player(), nullptr);
}

TEST_F(VideoPlayerTest, AudioVolumeBuildsOneParameterPerAudioTrack)
{
    MovieRecipe recipe;
    recipe.audio = true;
    ASSERT_TRUE(LoadAndWait(Movie("sound.mkv", recipe)));
    ASSERT_TRUE(player->setAudioVolume(0.25f));
    const auto tracks = player->playerItem()->Asset()->TracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(tracks.size(), 1u);
    const AVAudioMix& mix = player->playerItem()->AudioMix();
    ASSERT_EQ(mix.inputParameters.size(), 1u);
    EXPECT_EQ(mix.inputParameters[0].trackID, tracks[0].trackID);
    EXPECT_FLOAT_EQ(player->playerItem()->VolumeOfTrack(tracks[0].trackID), 0.25f);
    EXPECT_EQ(CMTimeCompare(mix.inputParameters[0].atTime, kCMTimeZero), 0);
}

TEST_F(VideoPlayerTest, TheAudioTrackIsHeardTimesTheVolume)
{
    MovieRecipe recipe;
    recipe.audio = true;
    recipe.audioSampleRate = AudioOutput::kSampleRate;  // no resampling: the formula holds sample for sample
    recipe.sineAmplitude = 30000.0;
    ASSERT_TRUE(LoadAndWait(Movie("loud.mkv", recipe)));
    AudioOutput::Shared().SetCapturing(true);
    ASSERT_TRUE(player->setAudioVolume(0.4f));
    ASSERT_TRUE(player->playToView(std::make_shared<VideoPlayerView>()));
    auto heardAfter = [&](double seconds) {
        ioskit::AdvanceVirtualSeconds(seconds);
        ioskit::RunLoop::Main().DispatchAsync([] {});
        ioskit::RunLoop::Main().RunTurns(1);
        return AudioOutput::Shared().TakeCaptured();
    };
    struct Step
    {
        float volume;
        double seconds;
    };
    int64_t at = 0;
    for (const Step& step : {Step{0.4f, 0.2}, Step{1.0f, 0.1}, Step{0.05f, 0.15}})
    {
        ASSERT_TRUE(player->setAudioVolume(step.volume));
        const std::vector<int16_t> heard = heardAfter(step.seconds);
        const size_t frames = static_cast<size_t>(std::llround(step.seconds * AudioOutput::kSampleRate));
        ASSERT_EQ(heard.size(), frames * 2) << step.volume;
        for (size_t f = 0; f < frames; ++f)
        {
            const long want = std::lround(FormulaSample(recipe, at + static_cast<int64_t>(f)) * step.volume);
            ASSERT_LE(std::abs(heard[f * 2] - want), 1) << step.volume << " frame " << at + static_cast<int64_t>(f);
            ASSERT_LE(std::abs(heard[f * 2 + 1] - want), 1) << step.volume << " frame " << at + static_cast<int64_t>(f);
        }
        at += static_cast<int64_t>(frames);
    }
    AudioOutput::Shared().SetCapturing(false);
}

TEST_F(VideoPlayerTest, FailuresReportTheirCategoryAndText)
{
    LogCapture log;
    std::ofstream(dir.File("words.mkv")) << "no movie in here";
    // Not a movie: the keys load, the asset is not playable.
    ASSERT_TRUE(player->loadVideo("file://" + dir.File("words.mkv")));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("[prepareAsset]Error: Item cannot be played"); }));
    EXPECT_EQ(delegate.ready, 0);

    // Missing: a key fails to load.
    log.Clear();
    ASSERT_TRUE(player->loadVideo("file://" + dir.File("absent.mkv")));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("[prepareAsset]Error: "); }));
    EXPECT_FALSE(log.Contains("Item cannot be played"));
    EXPECT_EQ(delegate.ready, 0);

    // No asset can be made from the text.
    EXPECT_FALSE(player->loadVideo("not a url"));

    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///m.mkv"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://127.0.0.1/m.mkv"));

    // An audio-only file in texture mode: the reader refuses the output and no frame comes.
    MovieRecipe audioOnly;
    audioOnly.video = VideoCodec::None;
    audioOnly.audio = true;
    log.Clear();
    ASSERT_TRUE(LoadAndWait(Movie("sound.mkv", audioOnly)));
    ASSERT_TRUE(player->playToTexture());
    EXPECT_EQ(log.Count("[prepareReader]Error: canAddOutput returned false"), 1);
    ioskit::AdvanceVirtualSeconds(0.3);
    EXPECT_EQ(player->curFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, TextureModeReadsTheFirstSampleAfterThePlayerTime)
{
    // Without a GL device the sampling makes no texture; what is read and when is the player's own logic.
    MovieRecipe recipe;
    recipe.frames = 10;
    recipe.framesPerSecond = 10;
    ASSERT_TRUE(LoadAndWait(Movie("ten.mkv", recipe)));
    ASSERT_TRUE(player->playToTexture());

    // Time 0 equals the start time: nothing is read.
    player->curFrameTexture();
    EXPECT_EQ(player->samplesRead(), 0u);

    // At 0.25 s the samples at 0, 0.1, 0.2 are passed and 0.3 is held: the first later than the player's time.
    ioskit::AdvanceVirtualSeconds(0.25);
    player->curFrameTexture();
    EXPECT_EQ(player->samplesRead(), 4u);
    EXPECT_EQ(CMTimeCompare(player->curFrameTimestamp(), CMTimeMake(300, 1000)), 0);
    EXPECT_EQ(CMTimeCompare(player->lastFrameTimestamp(), CMTimeMake(300, 1000)), 0);
    // The clock has not moved: no sample is read.
    player->curFrameTexture();
    EXPECT_EQ(player->samplesRead(), 4u);

    // Paused, then an audio route change: the next fetch restarts the player.
    player->pause();
    ioskit::NotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification);
    EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
    player->curFrameTexture();
    EXPECT_TRUE(player->isPlaying());

    // Past the last sample: 0, and the sampling state is released.
    ioskit::AdvanceVirtualSeconds(0.9);
    EXPECT_EQ(player->curFrameTexture(), 0u);
    EXPECT_EQ(player->samplesRead(), 10u);
}

namespace
{
std::shared_ptr<ioskit::CVPixelBuffer> MakeImage(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra)
{
    ioskit::CVPixelBufferAttributes attributes;
    attributes.width = width;
    attributes.height = height;
    std::shared_ptr<ioskit::CVPixelBuffer> image;
    EXPECT_EQ(ioskit::CVPixelBufferCreate(width, height, ioskit::kCVPixelFormatType_32BGRA, attributes, &image),
              ioskit::kCVReturnSuccess);
    EXPECT_TRUE(image->ReplaceBytes(bgra));
    return image;
}
}

TEST_F(VideoPlayerTest, NetworkMoviesPlayToAViewAndAreRefusedInTextureMode)
{
    MovieRecipe recipe;
    recipe.width = 20;
    recipe.height = 14;
    recipe.frames = 12;
    recipe.framesPerSecond = 10;
    ASSERT_EQ(WriteMovie(dir.File("served.mkv"), recipe), "");
    HttpTestServerOptions options;
    options.filesFolder = dir.Path();
    HttpTestServer server(options);
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::string url = server.Url("/files/served.mkv");
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(url));

    LogCapture log;
    ASSERT_TRUE(LoadAndWait(url));
    // 12 frames at 10 per second, with or without the last frame's own length.
    EXPECT_NEAR(player->durationSeconds(), 1.15f, 0.051f);
    EXPECT_EQ(player->videoSize().width, 20.0);

    // Texture mode: refused with the non-file text, and no texture comes.
    ASSERT_TRUE(player->playToTexture());
    EXPECT_EQ(log.Count("[prepareReader]Error: non-file url. no video to texture."), 1);
    ioskit::AdvanceVirtualSeconds(0.25);
    EXPECT_EQ(player->curFrameTexture(), 0u);

    // Into a view: the frame on show at 0.75 s is frame 7 of the formula, read from the downloaded bytes.
    player->seekToTimestamp(kCMTimeZero);
    auto view = std::make_shared<VideoPlayerView>();
    ASSERT_TRUE(player->playToView(view));
    ioskit::AdvanceVirtualSeconds(0.75);
    const auto image = view->ContentImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 20u);
    const std::vector<uint8_t> bgra = image->CopyBytes();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 3}, std::pair{5, 13}})
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * 20 + static_cast<size_t>(x)) * 4];
        EXPECT_EQ(p[0], FormulaBlue(x, y, 7)) << x << "," << y;
        EXPECT_EQ(p[1], FormulaGreen(x, y, 7)) << x << "," << y;
        EXPECT_EQ(p[2], FormulaRed(x, y, 7)) << x << "," << y;
    }
    EXPECT_FALSE(log.Contains("[prepareAsset]Error"));

    // A movie the server does not have: a key fails to load, with the status as the reason.
    auto other = std::make_unique<VideoPlayer>();
    RecordingDelegate otherDelegate;
    other->setDelegate(&otherDelegate);
    log.Clear();
    ASSERT_TRUE(other->loadVideo(server.Url("/files/absent.mkv")));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("[prepareAsset]Error: The requested URL was not found on this server."); }));
    EXPECT_TRUE(log.Contains("HTTP status 404"));
    EXPECT_EQ(otherDelegate.ready, 0);
}

TEST_F(VideoPlayerTest, HttpsMoviesFollowTheHostsCertificateRules)
{
    ASSERT_EQ(WriteMovie(dir.File("secure.mkv"), MovieRecipe{}), "");
    HttpTestServerOptions options;
    options.filesFolder = dir.Path();
    HttpsTestServer server(options);
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::string url = server.Url("/files/secure.mkv");
    ASSERT_EQ(url.rfind("https://", 0), 0u);
    const ioskit::URLLoadingSettings before = ioskit::GetURLLoadingSettings();

    // The test authority is not trusted: the key fails with the URL loading's reason, and nothing plays.
    LogCapture log;
    ASSERT_TRUE(player->loadVideo(url));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("[prepareAsset]Error: The operation could not be completed"); }));
    EXPECT_EQ(delegate.ready, 0);

    // Trusted through the URL loading's own setting: the same URL plays.
    ioskit::URLLoadingSettings trusting = before;
    trusting.extraCAFile = server.CAFile();
    ioskit::SetURLLoadingSettings(trusting);
    auto trusted = std::make_unique<VideoPlayer>();
    RecordingDelegate trustedDelegate;
    trusted->setDelegate(&trustedDelegate);
    ASSERT_TRUE(trusted->loadVideo(url));
    const bool ready = PumpUntil([&] { return trustedDelegate.ready > 0; });
    ioskit::SetURLLoadingSettings(before);
    ASSERT_TRUE(ready);
    EXPECT_EQ(trusted->videoSize().width, 64.0);
}

TEST_F(VideoPlayerTest, EmptyHugeAndFramelessMoviesAreNotPlayed)
{
    LogCapture log;
    // No bytes, a raw-video header claiming 100000 x 100000 frames, and a movie of no frames: nothing to play,
    // said once each, and no frame buffer made.
    std::ofstream(dir.File("empty.mkv")).flush();
    std::ofstream(dir.File("huge.y4m")) << "YUV4MPEG2 W100000 H100000 F10:1 Ip A1:1 C420jpeg\nFRAME\n" << std::string(512, 'x');
    MovieRecipe none;
    none.frames = 0;
    Movie("none.mkv", none);
    for (const char* name : {"empty.mkv", "huge.y4m", "none.mkv"})
    {
        log.Clear();
        ASSERT_TRUE(player->loadVideo("file://" + dir.File(name)));
        ASSERT_TRUE(PumpUntil([&] { return log.Contains("[prepareAsset]Error: Item cannot be played"); })) << name;
        ioskit::RunLoop::Main().RunTurns(2);
        EXPECT_EQ(log.Count("[prepareAsset]Error"), 1) << name;
        EXPECT_EQ(delegate.ready, 0) << name;
        EXPECT_FALSE(player->playToTexture()) << name;
        EXPECT_EQ(player->durationSeconds(), 0.0f) << name;
    }
}

TEST(ViewContentImages, ScaledIntoFramesInViewOrderSkippingHiddenViews)
{
    // 100x50 points on a 200x100 pixel frame: two pixels per point.
    auto root = std::make_shared<ioskit::View>(ioskit::Rect{{0, 0}, {100, 50}});
    // A 2x1 image (blue then red, in BGRA) in a 20x10 point view at (10, 5): pixels x 20..59, y 10..29.
    auto left = std::make_shared<ioskit::View>(ioskit::Rect{{10, 5}, {20, 10}});
    left->SetContentImage(MakeImage(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}));
    root->AddSubview(left);
    // A later sibling overlapping its right quarter draws over it: a green 1x1 at (25, 5) of 10x5 points.
    auto over = std::make_shared<ioskit::View>(ioskit::Rect{{25, 5}, {10, 5}});
    over->SetContentImage(MakeImage(1, 1, {0, 255, 0, 255}));
    root->AddSubview(over);
    // Hidden: neither it nor its subview draws.
    auto hidden = std::make_shared<ioskit::View>(ioskit::Rect{{60, 20}, {30, 20}});
    hidden->SetContentImage(MakeImage(1, 1, {9, 9, 9, 255}));
    hidden->SetHidden(true);
    auto child = std::make_shared<ioskit::View>(ioskit::Rect{{0, 0}, {5, 5}});
    child->SetContentImage(MakeImage(1, 1, {9, 9, 9, 255}));
    hidden->AddSubview(child);
    root->AddSubview(hidden);

    const uint32_t width = 200, height = 100;
    std::vector<uint8_t> rgba(width * height * 4, 7);
    DrawViewContentImages(*root, width, height, rgba.data());

    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &rgba[(y * width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> untouched{7, 7, 7, 7}, blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    struct Case
    {
        uint32_t x, y;
        std::array<int, 4> want;
    };
    for (const Case& c : {Case{19, 10, untouched}, Case{20, 10, blue}, Case{39, 29, blue}, Case{40, 29, red},
                          Case{40, 19, red}, Case{49, 20, red}, Case{50, 10, green}, Case{69, 19, green},
                          Case{50, 20, red}, Case{59, 29, red}, Case{60, 29, untouched}, Case{20, 30, untouched},
                          Case{20, 9, untouched}, Case{130, 50, untouched}, Case{121, 41, untouched},
                          Case{70, 10, untouched}})
        EXPECT_EQ(pixel(c.x, c.y), c.want) << c.x << "," << c.y;
}
