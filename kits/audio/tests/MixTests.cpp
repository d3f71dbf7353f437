// MixTests: gains, the pan law, group volumes and resampling, read back from the capture sink.
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
// Each test builds known samples into a WAV, plays it through a fresh rig and compares the
// captured output with values computed from the input. Settings go on while a channel is paused or
// through a callback, and Run then mixes the given number of frames. Captured frames accumulate
// over successive Run calls on one rig, so output index n counts from the first Run. Exact
// comparisons rely on samples that survive the 16-bit WAV unchanged; the sine does not, and gets a
// tolerance of one 16-bit step.
constexpr float kLsb16 = 1.0f / 32768.0f;
}

TEST(AudioMix, SineThroughChannelAndGroupVolumesFollowsThePanLaw)
{
    // 0.8 x sine, channel 0.5, group 0.5: 0.2 x sine, then left sqrt((1 - pan) / 2), right sqrt((1 + pan) / 2).
    const size_t frames = 4410;
    const std::string wav = MonoWav16(Sine(frames, 440.0, 0.8));
    for (float pan : {-1.0f, 0.0f, 1.0f})
    {
        SCOPED_TRACE(pan);
        CaptureRig rig;
        Sound* sound = rig.Make(wav);
        ChannelGroup* group = nullptr;
        ASSERT_EQ(rig.system->createChannelGroup("music", &group), kOk);
        ASSERT_EQ(group->setVolume(0.5f), kOk);
        // Starts paused so that group, volume and pan are all in place before the first frame is
        // mixed; the comparison begins at frame 0 and would catch a late setting.
        Channel channel = rig.Play(sound, true);
        ASSERT_EQ(channel.setChannelGroup(group), kOk);
        ASSERT_EQ(channel.setVolume(0.5f), kOk);
        ASSERT_EQ(channel.setPan(pan), kOk);
        ASSERT_EQ(channel.setPaused(false), kOk);
        rig.Run(frames + 100);
        const std::vector<float> left = rig.Side(0);
        const std::vector<float> right = rig.Side(1);
        ASSERT_GE(left.size(), frames + 100);
        // The squares of the two gains add up to 1, so power stays constant across the pan range:
        // pan 0 gives sqrt(0.5) = 0.707 on both sides, pan -1 gives 1 and 0.
        const double leftGain = std::sqrt((1.0 - pan) / 2.0);
        const double rightGain = std::sqrt((1.0 + pan) / 2.0);
        for (size_t n = 0; n < frames; ++n)
        {
            const double expected = 0.2 * std::sin(2.0 * kPi * 440.0 * double(n) / 44100.0);
            ASSERT_NEAR(left[n], expected * leftGain, kLsb16) << n;
            ASSERT_NEAR(right[n], expected * rightGain, kLsb16) << n;
        }
        for (size_t n = frames; n < frames + 100; ++n)
            ASSERT_EQ(left[n], 0.0f);
    }
}

TEST(AudioMix, StereoSoundIsBalancedNotPanned)
{
    // Left channel -0.5, right 0.25; pan 0.5 keeps the right side whole and halves the left.
    std::vector<float> samples;
    for (int i = 0; i < 2048; ++i)
    {
        samples.push_back(-0.5f);
        samples.push_back(0.25f);
    }
    WavSpec wavLayout;
    wavLayout.channels = 2;
    CaptureRig rig;
    Sound* sound = rig.Make(MakeWav(wavLayout, Pcm16(samples)));
    Channel channel = rig.Play(sound, true);
    ASSERT_EQ(channel.setPan(0.5f), kOk);
    ASSERT_EQ(channel.setPaused(false), kOk);
    rig.Run(2048);
    const std::vector<float> left = rig.Side(0);
    const std::vector<float> right = rig.Side(1);
    EXPECT_EQ(left[100], -0.25f);
    // This side tells the two laws apart. At pan 0.5 the mono law would also halve the left,
    // sqrt(0.25) = 0.5, but would scale the right by sqrt(0.75) to about 0.217.
    EXPECT_EQ(right[100], 0.25f);
}

TEST(AudioMix, NestedGroupVolumesMultiplyAndMuteSilences)
{
    const std::vector<float> samples = Pattern(4096);
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(samples));
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ASSERT_EQ(rig.system->createChannelGroup("outer", &outer), kOk);
    ASSERT_EQ(rig.system->createChannelGroup("inner", &inner), kOk);
    ASSERT_EQ(outer->addGroup(inner), kOk);
    ASSERT_EQ(inner->addGroup(outer), kErrInvalidParam); // no loops
    ASSERT_EQ(outer->setVolume(0.5f), kOk);
    ASSERT_EQ(inner->setVolume(0.25f), kOk);
    Channel loud = rig.PlayLeft(sound, [&](Channel& c) { ASSERT_EQ(c.setChannelGroup(inner), kOk); });
    // Plays the same sound alongside the loud channel, so any leak through the mute would add to
    // the left side and break the sample comparisons below.
    Channel muted = rig.Play(sound, true);
    ASSERT_EQ(muted.setMute(true), kOk);
    ASSERT_EQ(muted.setPaused(false), kOk);
    rig.Run(2048);
    // Releasing the inner group moves its channel to the master group: full volume from the next block.
    ASSERT_EQ(inner->release(), kOk);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(loud.getChannelGroup(&group), kOk);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(rig.system->getMasterChannelGroup(&master), kOk);
    EXPECT_EQ(group, master);
    rig.Run(2048);
    const std::vector<float> left = rig.Side(0);
    // Group gains multiply down the nesting, 0.5 x 0.25 = 0.125, so a sample of 0.4 comes out as
    // 0.05.
    for (size_t n = 0; n < 2048; ++n)
        ASSERT_FLOAT_EQ(left[n], samples[n] * 0.125f) << n;
    for (size_t n = 2048; n < 4096; ++n)
        ASSERT_EQ(left[n], samples[n]) << n;
    ASSERT_EQ(sound->release(), kOk);
    EXPECT_TRUE(Gone(loud));
    EXPECT_TRUE(Gone(muted));
}

TEST(AudioMix, HalfRateSoundIsLinearlyInterpolated)
{
    const std::vector<float> samples = Pattern(1000);
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(samples, 22050));
    float frequency = 0.0f;
    ASSERT_EQ(sound->getDefaults(&frequency, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(frequency, 22050.0f);
    Channel channel = rig.PlayLeft(sound);
    // At 22050 Hz the source advances half a frame per output frame, so 1000 frames last 2000
    // outputs and the other 100 show what follows the end.
    rig.Run(2100);
    const std::vector<float> left = rig.Side(0);
    // Even outputs land on a source frame and odd ones midway between two: neighbours 0.2 and 0.4
    // give 0.3. The loop stops one short because the last frame has no successor.
    for (size_t k = 0; k + 1 < samples.size(); ++k)
    {
        ASSERT_FLOAT_EQ(left[2 * k], samples[k]) << k;
        ASSERT_NEAR(left[2 * k + 1], (double(samples[k]) + double(samples[k + 1])) / 2.0, 1e-6) << k;
    }
    // The last frame leads into silence, not back to the first.
    ASSERT_NEAR(left[1999], samples[999] / 2.0, 1e-6);
    EXPECT_EQ(left[2000], 0.0f);
    EXPECT_TRUE(Gone(channel));
}

TEST(AudioMix, DoubleFrequencyHalvesTheDuration)
{
    const size_t frames = 4000;
    const std::vector<float> samples = Pattern(frames);
    CaptureRig rig;
    Sound* sound = rig.Make(MonoWav16(samples));
    Channel channel = rig.PlayLeft(sound, [&](Channel& c) {
        ASSERT_EQ(c.setFrequency(88200.0f), kOk);
    });
    // 1024 outputs at two source frames each consume 2048 of the 4000, so the channel must still
    // be playing here; the next run carries it past its end at output 2000.
    rig.Run(1024);
    bool playing = false;
    ASSERT_EQ(channel.isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    rig.Run(3072);
    const std::vector<float> left = rig.Side(0);
    // Read positions stay on whole source frames, so nothing is interpolated and the match can be
    // exact.
    for (size_t k = 0; k < frames / 2; ++k)
        ASSERT_EQ(left[k], samples[2 * k]) << k;
    for (size_t k = frames / 2; k < left.size(); ++k)
        ASSERT_EQ(left[k], 0.0f) << k;
    EXPECT_TRUE(Gone(channel));
}

TEST(AudioMix, NegativeFrequencyPlaysBackwards)
{
    // Whole samples, and decoders that must seek back window by window.
    const size_t frames = 9000;
    const std::vector<float> samples = Pattern(frames);
    const std::string wav = MonoWav16(samples);
    for (Mode mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
    {
        SCOPED_TRACE(mode);
        const SoloMix mix = MixAlone(wav, mode, frames + 1024, [&](Channel& c) {
            ASSERT_EQ(c.setFrequency(-44100.0f), kOk);
            // Reading moves down one frame per output, so playback has to start at the last frame,
            // 8999; output k is then source frame 8999 - k, and output 8999 is frame 0.
            ASSERT_EQ(c.setPosition(unsigned(frames - 1), kTimeUnitPcm), kOk);
        });
        ASSERT_GT(mix.left.size(), frames);
        for (size_t k = 0; k < frames; ++k)
            ASSERT_EQ(mix.left[k], samples[frames - 1 - k]) << k;
        // Stepping below frame 0 ends the channel in silence instead of wrapping round to the last
        // frame.
        EXPECT_EQ(mix.left[frames], 0.0f);
        EXPECT_TRUE(mix.ended);
    }
}
