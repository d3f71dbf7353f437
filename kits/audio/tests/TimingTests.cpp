// TimingTests: DSP-clock delays, looping, ends, pause and the clock itself, exact to the frame; channel stealing.
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
// Plays known sample patterns through a capture rig and compares the left side with them frame by
// frame, so a start, end, loop or resume that is one frame off fails. The mix advances in blocks
// of 1024 frames, and several tests place their event inside a block to show that it is not
// rounded to a block edge. Others follow channel handles through ends, stealing and close.
// SetDelay splits a 64-bit clock into the two halves setDelay takes: 0x100000005 becomes high 1,
// low 5.
void SetDelay(Channel channel, DelayType type, uint64_t clock)
{
    ASSERT_EQ(channel.setDelay(type, unsigned(clock >> 32), unsigned(clock & 0xFFFFFFFFu)), kOk);
}
}

TEST(AudioTiming, StartDelayGivesExactlyThatManySilentFrames)
{
    const std::vector<float> samples = Pattern(3000);
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(samples));
    rig.Run(2048); // the clock is past 0, so the delay is absolute
    const uint64_t clock = rig.DspClock();
    ASSERT_EQ(clock, 2048u);
    rig.PlayLeft(sound, [&](Channel& c) {
        // 2048 + 44100 = 46148, which lies 68 frames into its block, so a start rounded to a block
        // edge would break the checks below.
        SetDelay(c, kDelayDspClockStart, clock + 44100);
        unsigned int high = 0, low = 0;
        ASSERT_EQ(c.getDelay(kDelayDspClockStart, &high, &low), kOk);
        EXPECT_EQ(low, clock + 44100);
    });
    // The extra 1000 frames make sure the frame just after the sound's end is captured too.
    rig.Run(44100 + 3000 + 1000);
    const std::vector<float> left = rig.Side(0);
    for (size_t n = clock; n < clock + 44100; ++n)
        ASSERT_EQ(left[n], 0.0f) << n;
    for (size_t k = 0; k < samples.size(); ++k)
        ASSERT_EQ(left[clock + 44100 + k], samples[k]) << k;
    EXPECT_EQ(left[clock + 44100 + samples.size()], 0.0f);
}

TEST(AudioTiming, EndDelayStopsAtItsClock)
{
    // 5000 frames outlast the 3072 mixed here, so the silence from 1500 on can only come from the
    // end delay.
    const std::vector<float> samples = Pattern(5000);
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(samples));
    Channel channel = rig.PlayLeft(sound, [&](Channel& c) {
        // Clock 1500 is 476 frames into the second block: the channel must still play after the
        // first block and be gone after the later ones.
        SetDelay(c, kDelayDspClockEnd, 1500);
    });
    rig.Run(1024);
    bool playing = false;
    ASSERT_EQ(channel.isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    rig.Run(2048);
    const std::vector<float> left = rig.Side(0);
    for (size_t n = 0; n < 1500; ++n)
        ASSERT_EQ(left[n], samples[n]) << n;
    for (size_t n = 1500; n < left.size(); ++n)
        ASSERT_EQ(left[n], 0.0f) << n;
    EXPECT_TRUE(Gone(channel));
}

TEST(AudioTiming, LoopRepeatsTheFirstPassSampleForSample)
{
    // A length that is no multiple of the block, in every kind of sound.
    const size_t frames = 3001;
    const std::vector<float> samples = Pattern(frames);
    const std::string wav = MonoWav16(samples);
    for (Mode mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
    {
        SCOPED_TRACE(mode);
        const SoloMix mix =
            MixAlone(wav, mode, 3 * frames, [](Channel& c) { ASSERT_EQ(c.setMode(kModeLoopNormal), kOk); });
        ASSERT_GE(mix.left.size(), 3 * frames);
        // Frame 3001 must hold sample 0 again and frame 6002 too, both in mid-block, with no gap
        // or repeated sample at the seam.
        for (size_t n = 0; n < 3 * frames; ++n)
            ASSERT_EQ(mix.left[n], samples[n % frames]) << n;
        EXPECT_FALSE(mix.ended);
    }
}

TEST(AudioTiming, OnePassSoundEndsAndItsHandleIsGone)
{
    CaptureRig rig;
    // 1500 frames end inside the second block, so the handle is valid after the first Run and gone
    // after the second.
    Sound* sound = rig.Make(MonoWav16(Pattern(1500)));
    Channel channel = rig.Play(sound);
    void* userData = &rig;
    ASSERT_EQ(channel.setUserData(userData), kOk);
    // A channel starts in its sound's mode; a placement set on it replaces only the placement.
    Mode mode = 0;
    ASSERT_EQ(channel.setMode(kMode3D), kOk);
    ASSERT_EQ(channel.getMode(&mode), kOk);
    EXPECT_EQ(mode & (kMode2D | kMode3D), kMode3D);
    EXPECT_EQ(mode & (kModeLoopOff | kModeLoopNormal), kModeLoopOff);
    rig.Run(1024);
    bool playing = false;
    ASSERT_EQ(channel.isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    rig.Run(1024);
    // Preset to the opposite of the expected answer, so a call that fails without writing its
    // output is noticed. The outputs checked below start out non-zero for the same reason.
    playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
    EXPECT_FALSE(playing);
    // Every call answers 36 and clears its outputs.
    void* readBack = userData;
    EXPECT_EQ(channel.getUserData(&readBack), kErrInvalidHandle);
    EXPECT_EQ(readBack, nullptr);
    bool paused = true;
    EXPECT_EQ(channel.getPaused(&paused), kErrInvalidHandle);
    EXPECT_EQ(channel.getMode(&mode), kErrInvalidHandle);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(channel.setVolume(0.5f), kErrInvalidHandle);
    EXPECT_EQ(channel.setPaused(false), kErrInvalidHandle);
    EXPECT_EQ(channel.stop(), kErrInvalidHandle);
    Sound* current = sound;
    EXPECT_EQ(channel.getCurrentSound(&current), kErrInvalidHandle);
    EXPECT_EQ(current, nullptr);
    // The slot goes to the next play with a new generation: the old handle stays gone.
    Channel next = rig.Play(sound);
    EXPECT_FALSE(next == channel);
    EXPECT_TRUE(Gone(channel));
    // A default-constructed handle names no channel and gets the same answer as an ended one.
    EXPECT_EQ(Channel().setVolume(1.0f), kErrInvalidHandle);
}

TEST(AudioTiming, PauseAndResumeLoseAndRepeatNothing)
{
    const std::vector<float> samples = Pattern(6000);
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(samples), kModeCreateStream);
    Channel channel = rig.PlayLeft(sound);
    rig.Run(2048);
    // The pause falls on a block edge, 2048, so the silent span is exactly frames 2048 to 5119.
    ASSERT_EQ(channel.setPaused(true), kOk);
    rig.Run(3072);
    bool paused = false;
    ASSERT_EQ(channel.getPaused(&paused), kOk);
    EXPECT_TRUE(paused);
    ASSERT_EQ(channel.setPaused(false), kOk);
    // 3952 of the 6000 samples are still to come; 5120 frames hold them all and leave 1168 of
    // silence.
    rig.Run(5120);
    const std::vector<float> left = rig.Side(0);
    // Joins what sounded before and after the pause, capped at the sound's length so the trailing
    // silence stays out of the comparison.
    std::vector<float> heard;
    for (size_t n = 0; n < left.size(); ++n)
    {
        if (n >= 2048 && n < 2048 + 3072)
            ASSERT_EQ(left[n], 0.0f) << n;
        else if (heard.size() < samples.size())
            heard.push_back(left[n]);
    }
    EXPECT_EQ(heard, samples);
}

TEST(AudioTiming, DspClockCountsTheFramesMixed)
{
    CaptureRig rig;
    EXPECT_EQ(rig.DspClock(), 0u);
    // Asking for one frame still mixes a whole block.
    rig.Run(1);
    EXPECT_EQ(rig.DspClock(), 1024u);
    rig.Run(1023);
    EXPECT_EQ(rig.DspClock(), 1024u); // already there
    rig.Run(44100);
    // Rounds up to whole blocks: 45124 frames asked for in total become 45 blocks, 46080 frames.
    const uint64_t expected = (1024 + 44100 + 1023) / 1024 * 1024;
    EXPECT_EQ(rig.DspClock(), expected);
    unsigned int captured = 0;
    ASSERT_EQ(rig.system->getCaptureLength(&captured), kOk);
    EXPECT_EQ(captured, expected);
}

TEST(AudioTiming, FullChannelsRefuseLessImportantAndGiveWayToMoreImportant)
{
    CaptureRig rig(100);
    Sound* sound = rig.Make(MonoWav16(Pattern(2048)));
    std::vector<Channel> channels;
    for (int i = 0; i < 100; ++i)
    {
        // Started paused, and nothing is mixed in this test, so no channel can end by itself and
        // free a slot.
        channels.push_back(rig.Play(sound, true));
        ASSERT_EQ(channels.back().setPriority(10), kOk); // more important than the sound's 128
    }
    Channel refused;
    // The new play comes in at the sound's 128, less important than the 10 held by every channel,
    // so none gives way.
    EXPECT_EQ(rig.system->playSound(kChannelFree, sound, false, &refused), kErrChannelAlloc);
    EXPECT_TRUE(refused.isNull());
    for (const Channel& channel : channels)
        EXPECT_FALSE(Gone(channel));

    // Least important first (a higher number), then the oldest among equals.
    for (Channel& channel : channels)
        ASSERT_EQ(channel.setPriority(200), kOk);
    // Number 37 is neither the oldest nor the newest, so only its priority can single it out.
    ASSERT_EQ(channels[37].setPriority(250), kOk);
    Channel taker;
    ASSERT_EQ(rig.system->playSound(kChannelFree, sound, false, &taker), kOk);
    EXPECT_TRUE(Gone(channels[37]));
    for (int i = 0; i < 100; ++i)
    {
        if (i != 37)
        {
            EXPECT_FALSE(Gone(channels[i])) << i;
        }
    }
    Channel second;
    ASSERT_EQ(rig.system->playSound(kChannelFree, sound, false, &second), kOk);
    // The remaining originals tie at 200 and the first taker is at 128, so age decides and the
    // oldest, number 0, goes.
    EXPECT_TRUE(Gone(channels[0]));
    EXPECT_FALSE(Gone(channels[1]));
    int playing = 0;
    ASSERT_EQ(rig.system->getChannelsPlaying(&playing), kOk);
    // 98 originals and the two newcomers; paused channels count as playing.
    EXPECT_EQ(playing, 100);
}

TEST(AudioTiming, StreamFeedsOneChannelAtATime)
{
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(Pattern(5000)), kModeCreateStream);
    Channel first = rig.Play(sound);
    rig.Run(1024);
    Channel second = rig.Play(sound);
    // Only 1024 of the 5000 frames had been mixed, so the first channel did not run out: the
    // second play took the stream from it.
    EXPECT_TRUE(Gone(first));
    EXPECT_FALSE(Gone(second));
    Sound* current = nullptr;
    ASSERT_EQ(second.getCurrentSound(&current), kOk);
    EXPECT_EQ(current, sound);
}

TEST(AudioTiming, HandlesDoNotOutliveAClose)
{
    CaptureRig rig;
    const std::string wav = MonoWav16(Pattern(2048));
    Channel before = rig.Play(rig.Make(wav));
    ASSERT_EQ(rig.system->close(), kOk);
    EXPECT_TRUE(Gone(before));
    // The output and clock are not set again here, yet init must succeed on the closed system.
    ASSERT_EQ(rig.system->init(100, 0, nullptr), kOk);
    Channel after = rig.Play(rig.Make(wav)); // the same slot, a new generation
    EXPECT_TRUE(Gone(before));
    EXPECT_FALSE(Gone(after));
}
