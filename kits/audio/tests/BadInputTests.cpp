// BadInputTests: broken and hostile sound data answers 25 in every mode and crashes nothing; a sound of no frames.
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
// Feeds damaged headers, noise and misleading type hints to createSound and checks the exact
// error, then checks that a valid file without samples plays as nothing. The broken inputs are
// built in memory from the WAV and AIFF builders or a seeded noise generator, so each run sees the
// same bytes. One table drives the error cases through the sample, compressed and stream modes on
// a single shared rig, so damage left behind by one case can show up in a later one.
std::string Garbage(size_t count, uint32_t seed)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
    {
        // A linear congruential step that wraps at 32 bits. The byte is taken from bits 16 to 23,
        // because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        out += char(seed >> 16);
    }
    return out;
}

// Puts a constant, non-silent payload behind the given header, so a refusal comes from the header
// fields and not from the samples.
std::string WavWith(WavSpec wavLayout, size_t dataBytes = 400)
{
    return MakeWav(wavLayout, std::string(dataBytes, '\x10'));
}

struct BadCase
{
    const char* name;
    std::string bytes;
    // Cases that leave this out test detection from the bytes alone; the others test a wrong hint.
    SoundType suggested = kSoundTypeUnknown;
};
}

TEST(AudioBadInput, BrokenDataAnswersFormatErrorInEveryMode)
{
    WavSpec zeroHz;
    zeroHz.rate = 0;
    WavSpec hugeHz;
    // The largest 32-bit rate, which would become negative if it were cast to int unchecked.
    hugeHz.rate = 4294967295u;
    WavSpec noChannels;
    noChannels.channels = 0;
    WavSpec manyChannels;
    manyChannels.channels = 300;
    WavSpec sevenBits;
    // Makes a block align of 1 * 7 / 8 = 0, so a decoder dividing by that field without checks
    // would divide by zero.
    sevenBits.bits = 7;
    WavSpec pastTheEnd;
    pastTheEnd.dataSizeField = 4000; // 400 bytes follow
    WavSpec adpcm;
    adpcm.code = 2;
    adpcm.bits = 4;
    std::string id3 = "ID3";
    id3 += std::string("\x04\x00\x00\x00\x00\x10", 6); // version, flags, a 16-byte tag (syncsafe size)
    id3 += std::string(16, '\0');
    std::string mpegFrame = std::string("\xFF\xFB\x90\x64", 4); // a layer 3 frame header, then noise
    const BadCase cases[] = {
        {"RIFF header alone", std::string("RIFF\x04\x00\x00\x00WAVE", 12)},
        {"data past the end", WavWith(pastTheEnd)},
        {"0 Hz", WavWith(zeroHz)},
        {"4294967295 Hz", WavWith(hugeHz)},
        {"0 channels", WavWith(noChannels)},
        {"300 channels", WavWith(manyChannels)},
        {"7-bit samples", WavWith(sevenBits)},
        {"ADPCM", WavWith(adpcm)},
        {"aiff of no channels", MakeAiff(0, 44100, 16, 10, std::string(20, '\0'))},
        {"aiff frames past the end", MakeAiff(1, 44100, 16, 1000, std::string(20, '\0'))},
        {"Ogg page header then garbage", "OggS" + Garbage(3000, 7)},
        {"ID3 tag then garbage", id3 + Garbage(3000, 11)},
        {"MPEG frame header then garbage", mpegFrame + Garbage(3000, 13)},
        {"garbage", Garbage(5000, 17)},
        {"wav suggested as the hardware queue", MonoWav16(Pattern(100)), kSoundTypeAudioQueue},
        {"wav suggested as a tracker", MonoWav16(Pattern(100)), kSoundTypeIt},
        {"garbage suggested as Ogg", Garbage(5000, 19), kSoundTypeOggVorbis},
        {"garbage suggested as MPEG", Garbage(5000, 23), kSoundTypeMpeg},
    };
    CaptureRig rig;
    for (const BadCase& c : cases)
        for (Mode mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
        {
            // Names the case and mode in a failure message, since all of them share the same
            // expectations.
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            CreateSoundExInfo info;
            info.length = uint32_t(c.bytes.size());
            info.suggestedSoundType = c.suggested;
            // Starts as a non-null pointer that is no sound, so the null check below proves that a
            // failed createSound clears the output. It must never be dereferenced.
            Sound* sound = reinterpret_cast<Sound*>(&rig);
            EXPECT_EQ(rig.system->createSound(c.bytes.data(), mode | kModeOpenMemory, &info, &sound), kErrFormat);
            EXPECT_EQ(sound, nullptr);
        }
    // No bytes at all.
    CreateSoundExInfo empty;
    Sound* sound = nullptr;
    EXPECT_EQ(rig.system->createSound("", kModeOpenMemory, &empty, &sound), kErrFormat);
    // A record of the wrong size is refused before anything is read.
    CreateSoundExInfo wrongSize;
    // The error differs from the format error above, which shows that the record is checked before
    // the data.
    wrongSize.cbSize = 200;
    EXPECT_EQ(rig.system->createSound("", kModeOpenMemory, &wrongSize, &sound), kErrInvalidParam);
    // Raw PCM with a layout the limits refuse.
    CreateSoundExInfo raw;
    raw.length = 100;
    raw.format = kSoundFormatPcm16;
    raw.numChannels = 9;
    raw.defaultFrequency = 44100;
    const std::string bytes(100, '\0');
    EXPECT_EQ(rig.system->createSound(bytes.data(), kModeOpenMemory | kModeOpenRaw, &raw, &sound), kErrFormat);
    // Puts the channel count back to a valid value, so the rate is the only thing left to refuse.
    raw.numChannels = 1;
    raw.defaultFrequency = 999;
    EXPECT_EQ(rig.system->createSound(bytes.data(), kModeOpenMemory | kModeOpenRaw, &raw, &sound), kErrFormat);
}

TEST(AudioBadInput, SoundOfNoFramesHasLengthZeroAndEndsAtOnce)
{
    for (Mode mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
    {
        SCOPED_TRACE(mode);
        CaptureRig rig;
        // The header is well formed and its data chunk has size 0, so creation must succeed,
        // unlike the cases above.
        Sound* sound = rig.Make(MakeWav(WavSpec{}, std::string()), mode);
        ASSERT_NE(sound, nullptr);
        // Starts at 1 so that a call which writes nothing cannot pass for a length of 0.
        unsigned int length = 1;
        ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
        EXPECT_EQ(length, 0u);
        ASSERT_EQ(sound->getLength(&length, kTimeUnitMs), kOk);
        EXPECT_EQ(length, 0u);
        Channel channel = rig.Play(sound);
        // One whole mix block is enough for the channel to start, find no frames and end.
        rig.Run(1024);
        EXPECT_TRUE(Gone(channel));
        for (float sample : rig.Captured())
            ASSERT_EQ(sample, 0.0f);
    }
}
