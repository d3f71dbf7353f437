// Tests of the media kit's audio: track outputs in 16-bit PCM, the player's mix into the kit's output at the
// item's volumes across seeks and pauses, and the audio-route notification from SDL2's device events.
#include "kits/media/Asset.h"
#include "kits/media/AssetReader.h"
#include "kits/media/AudioOutput.h"
#include "kits/media/Player.h"

#include "kits/ios/Clock.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/media/tests/MovieFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace mediakit;
using namespace mediakit_test;

namespace
{
std::shared_ptr<AVURLAsset> LoadedAsset(const std::string& path)
{
    auto asset = AVURLAsset::URLAssetWithURL("file://" + path);
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
    return asset;
}

struct AudioRead
{
    std::vector<int16_t> samples;
    CMTime firstTime = kCMTimeInvalid;
    AVAssetReaderStatus status = AVAssetReaderStatusUnknown;
};

AudioRead ReadAudio(const std::shared_ptr<AVURLAsset>& asset, int rate, int channels, CMTimeRange range = {})
{
    AudioRead read;
    auto reader = AVAssetReader::AssetReaderWithAsset(asset, nullptr);
    const auto tracks = asset->TracksWithMediaType(AVMediaTypeAudio);
    if (reader == nullptr || tracks.empty())
        return read;
    AVVideoOutputSettings settings;
    settings.audioFormatID = kAudioFormatLinearPCM;
    settings.audioSampleRate = rate;
    settings.audioChannels = channels;
    auto output = AVAssetReaderTrackOutput::AssetReaderTrackOutputWithTrack(tracks[0], settings);
    if (!reader->CanAddOutput(*output))
        return read;
    reader->SetTimeRange(range);
    reader->AddOutput(output);
    reader->StartReading();
    while (CMSampleBufferRef sample = output->CopyNextSampleBuffer())
    {
        EXPECT_EQ(sample->audioChannels, channels);
        if (!CMTimeIsValid(read.firstTime))
            read.firstTime = sample->presentationTimeStamp;
        read.samples.insert(read.samples.end(), sample->audioSamples.begin(), sample->audioSamples.end());
    }
    read.status = reader->Status();
    return read;
}

MovieRecipe SoundRecipe(int rate)
{
    MovieRecipe recipe;
    recipe.frames = 10;
    recipe.framesPerSecond = 10;
    recipe.audio = true;
    recipe.audioSampleRate = rate;
    recipe.sineHertz = 330.0;
    return recipe;
}
}

TEST(MediaAudio, TrackOutputsGiveTheFormulaSamples)
{
    TempDir dir;
    struct Case
    {
        int sourceRate, outputRate, channels;
        int tolerance;  // a resampled sine leaves the formula by the filter's ripple
    };
    for (const Case& c : {Case{48000, 48000, 2, 0}, Case{48000, 48000, 1, 0}, Case{8000, 48000, 2, 120},
                          Case{48000, 16000, 1, 120}})
    {
        const MovieRecipe recipe = SoundRecipe(c.sourceRate);
        const std::string path = dir.File(std::to_string(c.sourceRate) + ".mkv");
        ASSERT_EQ(WriteMovie(path, recipe), "");
        auto asset = LoadedAsset(path);
        const AudioRead read = ReadAudio(asset, c.outputRate, c.channels);
        EXPECT_EQ(read.status, AVAssetReaderStatusCompleted);
        EXPECT_EQ(CMTimeCompare(read.firstTime, kCMTimeZero), 0);
        // One second of sound: every source sample, converted to the output's rate.
        const int64_t frames = static_cast<int64_t>(read.samples.size()) / c.channels;
        EXPECT_NEAR(static_cast<double>(frames), c.outputRate, c.sourceRate == c.outputRate ? 0 : 64)
            << c.sourceRate << "->" << c.outputRate;
        // The sine at the output's own instants (the resampler's start-up and tail aside).
        MovieRecipe atOutput = recipe;
        atOutput.audioSampleRate = c.outputRate;
        int worst = 0;
        for (int64_t f = 64; f < std::min<int64_t>(frames, c.outputRate) - 64; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                worst = std::max(worst, std::abs(read.samples[f * c.channels + ch] - FormulaSample(atOutput, f)));
        EXPECT_LE(worst, c.tolerance) << c.sourceRate << "->" << c.outputRate << " in " << c.channels;
        if (c.tolerance == 0)
        {
            for (int64_t f = 0; f < 64; ++f)
                ASSERT_EQ(read.samples[f * c.channels], FormulaSample(recipe, f)) << f;
        }
    }

    // A range from 0.25 s: the first frame given reaches into it, and the samples go on from there.
    const MovieRecipe recipe = SoundRecipe(48000);
    auto asset = LoadedAsset(dir.File("48000.mkv"));
    const AudioRead late = ReadAudio(asset, 48000, 2, CMTimeRange{CMTimeMake(1, 4), kCMTimeInvalid});
    ASSERT_TRUE(CMTimeIsValid(late.firstTime));
    EXPECT_LE(CMTimeCompare(late.firstTime, CMTimeMake(1, 4)), 0);
    const int64_t first = std::llround(CMTimeGetSeconds(late.firstTime) * 48000);
    ASSERT_GT(first + static_cast<int64_t>(late.samples.size() / 2), 12000);
    for (int64_t f = 0; f < 200; ++f)
        ASSERT_EQ(late.samples[f * 2 + 1], FormulaSample(recipe, first + f)) << f;
}

namespace
{
class PlayerAudioTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ioskit::RunLoop::Main().Reset();
        ioskit::UseVirtualTime(50.0);
        AudioOutput::Shared().SetCapturing(true);
    }
    void TearDown() override
    {
        player.reset();
        AudioOutput::Shared().SetCapturing(false);
        ioskit::RunLoop::Main().Reset();
    }
    // An item of the file, ready, in a player.
    void Open(const std::string& path)
    {
        auto item = AVPlayerItem::PlayerItemWithAsset(LoadedAsset(path));
        player = AVPlayer::PlayerWithPlayerItem(item);
        ioskit::RunLoop::Main().RunTurns(1);
        ASSERT_EQ(item->Status(), AVPlayerItemStatusReadyToPlay);
        AudioOutput::Shared().TakeCaptured();
    }
    // Moves the clock and ends a turn, which renders the audio up to the new time.
    std::vector<int16_t> Advance(double seconds)
    {
        ioskit::AdvanceVirtualSeconds(seconds);
        ioskit::RunLoop::Main().DispatchAsync([] {});
        ioskit::RunLoop::Main().RunTurns(1);
        return AudioOutput::Shared().TakeCaptured();
    }
    void SetVolume(float volume)
    {
        const auto tracks = player->CurrentItem()->Asset()->TracksWithMediaType(AVMediaTypeAudio);
        player->CurrentItem()->SetAudioMix(AVAudioMix{{AVAudioMixInputParameters{tracks.at(0).trackID, volume, kCMTimeZero}}});
    }
    // Both channels of every frame against the formula from source frame `from`, times the volume, within 1 LSB.
    static void ExpectFormula(const std::vector<int16_t>& got, const MovieRecipe& recipe, int64_t from, float volume)
    {
        for (size_t f = 0; f < got.size() / 2; ++f)
        {
            const long want = std::lround(FormulaSample(recipe, from + static_cast<int64_t>(f)) * volume);
            ASSERT_LE(std::abs(got[f * 2] - want), 1) << "frame " << from + static_cast<int64_t>(f);
            ASSERT_EQ(got[f * 2 + 1], got[f * 2]) << "frame " << from + static_cast<int64_t>(f);
        }
    }
    std::unique_ptr<AVPlayer> player;
};
}

TEST_F(PlayerAudioTest, PlayingMixesAtTheVolumeAcrossPausesAndSeeks)
{
    TempDir dir;
    const MovieRecipe recipe = SoundRecipe(AudioOutput::kSampleRate);
    ASSERT_EQ(WriteMovie(dir.File("sound.mkv"), recipe), "");
    Open(dir.File("sound.mkv"));

    // Not playing: nothing is heard.
    EXPECT_TRUE(Advance(0.2).empty());

    // After the clock moves by `seconds`: that much sound, from source frame `from`, at the volume.
    auto expectHeard = [&](double seconds, int64_t from, float volume) {
        const std::vector<int16_t> heard = Advance(seconds);
        ASSERT_EQ(heard.size(), static_cast<size_t>(std::llround(seconds * AudioOutput::kSampleRate)) * 2);
        ExpectFormula(heard, recipe, from, volume);
    };
    player->Play();
    expectHeard(0.25, 0, 1.0f);
    SetVolume(0.3f);
    expectHeard(0.125, 12000, 0.3f);

    player->Pause();
    EXPECT_TRUE(Advance(0.5).empty());
    player->Play();

    // A seek to 0.5 s goes on from there; what was due before it is heard first (nothing here: no time passed).
    player->SeekToTime(CMTimeMake(1, 2));
    EXPECT_TRUE(AudioOutput::Shared().TakeCaptured().empty());
    expectHeard(0.1, 24000, 0.3f);

    // Volumes outside 0 to 1 are held to it (2.5 would not clip this sine, so it is heard as the decoded track).
    SetVolume(2.5f);
    expectHeard(0.05, 28800, 1.0f);
    SetVolume(-0.5f);
    expectHeard(0.05, 31200, 0.0f);

    // Silence at volume 0, and the end: the remaining 0.4 s, then nothing more.
    SetVolume(0.0f);
    expectHeard(0.1, 33600, 0.0f);
    SetVolume(1.0f);
    const std::vector<int16_t> heard = Advance(1.0);
    ExpectFormula(heard, recipe, 38400, 1.0f);
    EXPECT_NEAR(static_cast<double>(heard.size() / 2), 48000 - 38400, 48);
    EXPECT_TRUE(Advance(0.5).empty());
}

TEST_F(PlayerAudioTest, AMovieWithoutSoundIsSilentAndANewItemStartsAtItsBeginning)
{
    TempDir dir;
    ASSERT_EQ(WriteMovie(dir.File("mute.mkv"), MovieRecipe{}), "");
    MovieRecipe sound = SoundRecipe(AudioOutput::kSampleRate);
    sound.sineHertz = 500.0;
    ASSERT_EQ(WriteMovie(dir.File("sound.mkv"), sound), "");

    Open(dir.File("mute.mkv"));
    player->Play();
    EXPECT_TRUE(Advance(0.3).empty());

    auto item = AVPlayerItem::PlayerItemWithAsset(LoadedAsset(dir.File("sound.mkv")));
    player->ReplaceCurrentItemWithPlayerItem(item);
    ioskit::RunLoop::Main().RunTurns(1);
    ASSERT_EQ(item->Status(), AVPlayerItemStatusReadyToPlay);
    AudioOutput::Shared().TakeCaptured();
    const std::vector<int16_t> heard = Advance(0.05);
    ASSERT_EQ(heard.size(), 2400u * 2);
    ExpectFormula(heard, sound, 0, 1.0f);
}

TEST(MediaAudioRoute, DeviceArrivalsAndDeparturesPostTheRouteChange)
{
    ioskit::RunLoop::Main().Reset();
    ioskit::UseVirtualTime(10.0);
    AudioOutput::Shared();  // the watch is up from the output's first use
    int posted = 0;
    auto observer = ioskit::NotificationCenter::Default().AddObserver(AVAudioSessionRouteChangeNotification, nullptr,
                                                                     [&](const ioskit::Notification&) { ++posted; });
    struct Case
    {
        uint32_t type;
        uint8_t isCapture;
        int posts;
    };
    // Output devices change the route; a microphone coming or going does not.
    for (const Case& c : {Case{SDL_AUDIODEVICEADDED, 0, 1}, Case{SDL_AUDIODEVICEREMOVED, 0, 1},
                          Case{SDL_AUDIODEVICEADDED, 1, 0}, Case{SDL_AUDIODEVICEREMOVED, 1, 0}})
    {
        posted = 0;
        SDL_Event event{};
        event.type = c.type;
        event.adevice.type = c.type;
        event.adevice.which = 77;
        event.adevice.iscapture = c.isCapture;
        ASSERT_GE(SDL_PushEvent(&event), 0) << SDL_GetError();
        // On the main queue, not at the push.
        EXPECT_EQ(posted, 0);
        while (ioskit::RunLoop::Main().PendingCallCount() > 0)
            ioskit::RunLoop::Main().RunTurns(1);
        EXPECT_EQ(posted, c.posts) << c.type << " capture " << int(c.isCapture);
    }
    SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
    ioskit::NotificationCenter::Default().RemoveObserver(observer);
    ioskit::RunLoop::Main().Reset();
}
