// DecoderTests: every WAV and AIFF layout comes back exactly, Ogg Vorbis and MPEG within a stated SNR, compressed
// and stream modes give what sample mode gives, and streams read file slices and callbacks that wait for bytes.
#include "kits/audio/tests/AudioTestSupport.h"
#include "kits/audio/tests/VorbisEncode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
// The mix of one sound played alone at a gain of 1: mono at pan -1 (left gain exactly 1), stereo at pan 0.
std::vector<float> PlayAlone(const std::string& bytes, int channels, Mode mode, size_t frames,
                             CreateSoundExInfo info = {})
{
    // A mono sound is captured from the left side only, so the result has one value per frame; the
    // stereo path below returns interleaved pairs.
    if (channels == 1)
    {
        // The mix advances in blocks of 1024, so an extra block makes sure the wanted frames are
        // covered. For 2500 frames the counter reaches 3524, which holds three full blocks, or
        // 3072 frames. The resize then cuts the surplus.
        std::vector<float> left = MixAlone(bytes, mode, frames + 1024, [](Channel&) {}, info).left;
        left.resize(frames);
        return left;
    }
    CaptureRig rig;
    Sound* sound = rig.Make(bytes, mode, info);
    // Make has already recorded the failure. An empty result makes the caller's comparison fail
    // too, without using a null sound.
    if (!sound)
        return {};
    rig.Play(sound);
    rig.Run(frames + 1024);
    std::vector<float> all = rig.Captured();
    all.resize(frames * 2);
    return all;
}

// Ratio of signal energy to error energy in decibels: an error with a hundredth of the signal's
// energy gives 20 dB. Samples missing from the decoded side count as silence and so as error,
// while surplus ones are ignored. The tiny floor avoids a division by zero when both sides are
// identical.
double SnrDb(const std::vector<float>& reference, const std::vector<float>& decoded)
{
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double r = reference[i];
        const double d = i < decoded.size() ? decoded[i] : 0.0;
        signal += r * r;
        noise += (d - r) * (d - r);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

// A file that cannot be opened comes back as an empty string, so callers have to check for that.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process id keeps test processes running at the same time from sharing a file.
std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "audiokit-" + std::to_string(getpid()) + "-" + name;
}

struct LayoutCase
{
    const char* name;
    bool aiff;
    // 3 selects float and is tested before anything else in EncodeSample, so the AIFF rows use 1
    // even though their files store no such code.
    uint16_t code;
    int bits;
    bool extensible;
};

// The bytes of one sample and the float the format's definition gives it; value runs over the layout's range.
void EncodeSample(const LayoutCase& c, double unit, std::string& bytes, float& expected)
{
    // Floats are stored as they are, with no scaling or clamping. memcpy takes the bit pattern
    // without breaking the aliasing rules.
    if (c.code == 3)
    {
        const float f = float(unit);
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        PutLe(bytes, raw, 4);
        expected = f;
        return;
    }
    // 8-bit WAV samples are unsigned with silence at 128. A unit of -1 is stored as 0; 0.99999999
    // rounds to 256, is clamped to 255 and is expected back as 127 / 128.
    if (c.bits == 8 && !c.aiff)
    {
        const int v = std::clamp(int(std::lround(unit * 128.0)) + 128, 0, 255);
        bytes += char(v);
        expected = float((v - 128) / 128.0);
        return;
    }
    const double full = std::ldexp(1.0, c.bits - 1);
    // The positive end stops one step short of full scale. At 16 bits, 0.99999999 rounds to 32768
    // and is clamped to 32767; unclamped it would wrap to -32768.
    const int64_t v = std::clamp<int64_t>(std::llround(unit * full), int64_t(-full), int64_t(full) - 1);
    // The cast keeps the two's complement pattern, and the helpers write only its low bytes. At 16
    // bits -32768 becomes 80 00 in AIFF and 00 80 in WAV.
    if (c.aiff)
        PutBe(bytes, uint64_t(v), c.bits / 8);
    else
        PutLe(bytes, uint64_t(v), c.bits / 8);
    // The division is done in double, so a 32-bit value is rounded only once, on conversion to
    // float.
    expected = float(double(v) / full);
}
}

TEST(AudioDecoders, PcmLayoutsComeBackExactly)
{
    const LayoutCase cases[] = {
        {"wav 8-bit unsigned", false, 1, 8, false},   {"wav 16-bit", false, 1, 16, false},
        {"wav 24-bit", false, 1, 24, false},          {"wav 32-bit", false, 1, 32, false},
        {"wav 32-bit float", false, 3, 32, false},    {"wav extensible 16-bit", false, 1, 16, true},
        {"wav extensible 24-bit", false, 1, 24, true}, {"wav extensible float", false, 3, 32, true},
        {"aiff 16-bit", true, 1, 16, false},          {"aiff 24-bit", true, 1, 24, false},
    };
    // Not a multiple of the 1024-frame block, so the sound ends in the middle of a block.
    const size_t frames = 2500;
    for (const LayoutCase& c : cases)
        for (int channels : {1, 2})
        {
            SCOPED_TRACE(std::string(c.name) + (channels == 1 ? " mono" : " stereo"));
            std::string data;
            std::vector<float> expected;
            // n counts samples, not frames. In stereo the lowest value therefore lands on the left
            // channel and the highest on the right.
            for (size_t n = 0; n < frames * size_t(channels); ++n)
            {
                // Both ends of the range first, then an asymmetric wave that differs per channel.
                const double unit = n == 0 ? -1.0 : n == 1 ? 0.99999999 : 0.9 * std::sin(0.37 * double(n)) - 0.05;
                float value = 0.0f;
                // Appends to the file bytes and returns the matching float, which keeps data and
                // expected in step.
                EncodeSample(c, unit, data, value);
                expected.push_back(value);
            }
            std::string file;
            if (c.aiff)
                file = MakeAiff(channels, 44100, c.bits, uint32_t(frames), data);
            else
            {
                WavSpec wavLayout;
                wavLayout.code = c.code;
                wavLayout.channels = channels;
                wavLayout.bits = c.bits;
                wavLayout.extensible = c.extensible;
                file = MakeWav(wavLayout, data);
            }
            {
                // The inner scope releases this rig before PlayAlone builds its own.
                CaptureRig rig;
                Sound* sound = rig.Make(file);
                ASSERT_NE(sound, nullptr);
                SoundType type = kSoundTypeUnknown;
                SoundFormat format = kSoundFormatNone;
                int soundChannels = 0, bits = 0;
                ASSERT_EQ(sound->getFormat(&type, &format, &soundChannels, &bits), kOk);
                EXPECT_EQ(type, c.aiff ? kSoundTypeAiff : kSoundTypeWav);
                // For integer PCM the format value equals the bytes per sample, so 24 bits must
                // give 3.
                EXPECT_EQ(format, c.code == 3 ? kSoundFormatPcmFloat : SoundFormat(c.bits / 8));
                EXPECT_EQ(soundChannels, channels);
                EXPECT_EQ(bits, c.bits);
                unsigned int length = 0;
                ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
                EXPECT_EQ(length, frames);
            }
            // Exact equality works for both channel counts, because expected is interleaved just
            // as the stereo mix is.
            EXPECT_EQ(PlayAlone(file, channels, kModeCreateSample, frames), expected);
        }
}

TEST(AudioDecoders, SuggestedTypeIsTriedFirstThenTheHeaderDecides)
{
    const std::vector<float> samples = Pattern(1200);
    const std::string wav = MonoWav16(samples);
    // The bytes are a WAV file in every round, so a wrong suggestion has to be given up without
    // spoiling the attempts that follow.
    for (SoundType suggested : {kSoundTypeUnknown, kSoundTypeWav, kSoundTypeOggVorbis, kSoundTypeMpeg, kSoundTypeAiff})
    {
        SCOPED_TRACE(suggested);
        CreateSoundExInfo info;
        info.suggestedSoundType = suggested;
        // Pattern returns values already rounded to 16 bits, so the round trip can be compared
        // without a tolerance.
        EXPECT_EQ(PlayAlone(wav, 1, kModeCreateSample, samples.size(), info), samples);
    }
}

TEST(AudioDecoders, OggVorbisEncodedHereDecodesWithinTheSnr)
{
    const std::vector<float> sine = Sine(44100, 440.0, 0.5);
    const std::string ogg = EncodeVorbis(sine, 44100);
    {
        CaptureRig rig;
        Sound* sound = rig.Make(ogg);
        ASSERT_NE(sound, nullptr);
        SoundType type = kSoundTypeUnknown;
        ASSERT_EQ(sound->getFormat(&type, nullptr, nullptr, nullptr), kOk);
        EXPECT_EQ(type, kSoundTypeOggVorbis);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
        // The length must match the encoded input to the frame, even though Vorbis works in blocks
        // that do not divide it evenly.
        EXPECT_EQ(length, 44100u);
    }
    const std::vector<float> decoded = PlayAlone(ogg, 1, kModeCreateSample, sine.size());
    // The codec is lossy, so the original is compared by signal-to-noise ratio.
    EXPECT_GT(SnrDb(sine, decoded), 20.0);
    // The other modes must match the sample mode bit for bit: the loss happened in encoding, and
    // decoding the same bytes should give the same floats.
    EXPECT_EQ(PlayAlone(ogg, 1, kModeCreateCompressedSample, sine.size()), decoded);
    EXPECT_EQ(PlayAlone(ogg, 1, kModeCreateStream, sine.size()), decoded);
}

TEST(AudioDecoders, MpegFixtureDecodesWithinTheSnr)
{
    // tests/data/make-fixtures.sh: 0.5 s of 0.5 x sin(2 pi 440 t), 44100 Hz mono, 128 kbit/s.
    const std::string mp3 = ReadFile(std::string(AUDIO_KIT_TEST_DATA) + "/sine440.mp3");
    // Stops here when the fixture is missing, since ReadFile reports that only by returning
    // nothing.
    ASSERT_FALSE(mp3.empty());
    // 22050 frames are the fixture's half second. The reference is rounded to 16-bit steps before
    // the comparison.
    const std::vector<float> sine = Quantized16(Sine(22050, 440.0, 0.5 * 32767.0 / 32768.0));
    {
        CaptureRig rig;
        Sound* sound = rig.Make(mp3);
        ASSERT_NE(sound, nullptr);
        SoundType type = kSoundTypeUnknown;
        int channels = 0;
        ASSERT_EQ(sound->getFormat(&type, nullptr, &channels, nullptr), kOk);
        EXPECT_EQ(type, kSoundTypeMpeg);
        EXPECT_EQ(channels, 1);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
        EXPECT_EQ(length, 22050u); // the encoder's delay and padding are taken off
    }
    const std::vector<float> decoded = PlayAlone(mp3, 1, kModeCreateSample, sine.size());
    EXPECT_GT(SnrDb(sine, decoded), 20.0);
    EXPECT_EQ(PlayAlone(mp3, 1, kModeCreateCompressedSample, sine.size()), decoded);
    EXPECT_EQ(PlayAlone(mp3, 1, kModeCreateStream, sine.size()), decoded);
}

TEST(AudioDecoders, CompressedAndStreamModesGiveWhatSampleModeGives)
{
    WavSpec wavLayout;
    wavLayout.channels = 2;
    // 7000 stereo frames need 14000 values. None of them is 0 and neighbours differ, so a swapped
    // channel or a lost frame would show.
    const std::vector<float> samples = Pattern(2 * 7000);
    const std::string wav = MakeWav(wavLayout, Pcm16(samples));
    EXPECT_EQ(PlayAlone(wav, 2, kModeCreateSample, 7000), samples);
    EXPECT_EQ(PlayAlone(wav, 2, kModeCreateCompressedSample, 7000), samples);
    EXPECT_EQ(PlayAlone(wav, 2, kModeCreateStream, 7000), samples);
}

TEST(AudioDecoders, RawPcmTakesItsLayoutFromTheRecord)
{
    const std::vector<float> samples = Pattern(3000);
    CreateSoundExInfo info;
    info.format = kSoundFormatPcm16;
    info.numChannels = 1;
    info.defaultFrequency = 44100;
    // The bytes have no header, so the rate, channels and sample format can come only from info.
    EXPECT_EQ(PlayAlone(Pcm16(samples), 1, kModeCreateSample | kModeOpenRaw, samples.size(), info), samples);
}

TEST(AudioDecoders, StreamReadsAFileSliceThroughAUtf16Path)
{
    // Raw PCM between junk: only the slice's bytes may become frames.
    const std::vector<float> samples = Pattern(3000);
    const std::string junk(777, '\x5A');
    const std::string path = TempPath("slice.bin");
    {
        // The scope closes the file, and so flushes it, before the sound opens it.
        std::ofstream out(path, std::ios::binary);
        out << junk << Pcm16(samples) << std::string(501, '\x33');
    }
    // Widens byte by byte, which gives correct UTF-16 only while the path is plain ASCII.
    std::u16string wide(path.begin(), path.end());
    CaptureRig rig;
    CreateSoundExInfo info;
    // The slice starts at byte 777 and runs for 6000 bytes, or 3000 mono 16-bit frames. The odd
    // offset means a start that is off by one byte would scramble every sample.
    info.fileOffset = uint32_t(junk.size());
    info.length = uint32_t(samples.size() * 2);
    info.format = kSoundFormatPcm16;
    info.numChannels = 1;
    info.defaultFrequency = 44100;
    Sound* sound = nullptr;
    // The parameter is a char pointer in every mode; kModeUnicode is what marks these bytes as
    // UTF-16.
    ASSERT_EQ(rig.system->createSound(reinterpret_cast<const char*>(wide.c_str()),
                                      kModeCreateStream | kModeOpenRaw | kModeUnicode, &info, &sound),
              kOk);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
    EXPECT_EQ(length, samples.size());
    ASSERT_EQ(sound->getLength(&length, kTimeUnitRawBytes), kOk);
    EXPECT_EQ(length, samples.size() * 2);
    Channel channel = rig.PlayLeft(sound);
    rig.Run(samples.size() + 1024);
    const std::vector<float> left = rig.Side(0);
    for (size_t n = 0; n < samples.size(); ++n)
        ASSERT_EQ(left[n], samples[n]) << n;
    // Reading past the slice would show here: the trailing junk bytes 0x33 0x33 decode to about
    // 0.4, not 0.
    EXPECT_EQ(left[samples.size()], 0.0f);
    EXPECT_TRUE(Gone(channel));

    Sound* missing = nullptr;
    EXPECT_EQ(rig.system->createSound((path + ".none").c_str(), kModeCreateStream, nullptr, &missing),
              kErrFileNotFound);
    std::remove(path.c_str());
}

namespace
{
// A download in progress: bytes arrive when the test says so.
struct Feed
{
    // The complete file from the start; arrived says how many of its bytes the callbacks may hand
    // out.
    std::string bytes;
    size_t arrived = 0;
    // Counted so that the test can prove each successful open is matched by a close.
    int opens = 0;
    int closes = 0;
};

struct FeedHandle
{
    // Not owned: the Feed belongs to the test and has to outlive its handles.
    Feed* feed;
    size_t position;
};

// The name is not text but the address of a Feed, cast by the test and cast back here. The
// reported file size is that of the whole download, not of the part that has arrived.
Result FeedOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    Feed* feed = reinterpret_cast<Feed*>(const_cast<char*>(name));
    // Refuses before anything is counted or allocated, so a failed open needs no close.
    if (feed->arrived == 0)
        return kErrNotReady;
    ++feed->opens;
    *fileSize = unsigned(feed->bytes.size());
    *handle = new FeedHandle{feed, 0};
    return kOk;
}

Result FeedClose(void* handle, void*)
{
    FeedHandle* h = static_cast<FeedHandle*>(handle);
    // The counter is reached through the handle, so it has to be updated before the delete.
    ++h->feed->closes;
    delete h;
    return kOk;
}

Result FeedRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    FeedHandle* h = static_cast<FeedHandle*>(handle);
    *bytesRead = 0;
    if (h->position > h->feed->arrived)
        return kErrNotReady;
    // Never hands out more than has arrived, even when the rest of the file is already in memory.
    const size_t count = std::min<size_t>(size, h->feed->arrived - h->position);
    std::memcpy(buffer, h->feed->bytes.data() + h->position, count);
    h->position += count;
    *bytesRead = unsigned(count);
    return count == size ? kOk : kErrFileEof;
}

Result FeedSeek(void* handle, unsigned int position, void*)
{
    FeedHandle* h = static_cast<FeedHandle*>(handle);
    // A position beyond the arrived bytes is refused, while the one just after the last arrived
    // byte is accepted.
    if (position > h->feed->arrived || position > h->feed->bytes.size())
        return kErrFileCouldNotSeek;
    h->position = position;
    return kOk;
}
}

TEST(AudioDecoders, StreamFromCallbacksWaitsForBytesAndLosesNothing)
{
    const std::vector<float> samples = Pattern(20000);
    // Declared before the rig so that it is destroyed after it; the callbacks may use the feed for
    // as long as the rig's sounds exist.
    Feed feed;
    feed.bytes = MonoWav16(samples);
    CaptureRig rig;
    CreateSoundExInfo info;
    info.userOpen = FeedOpen;
    info.userClose = FeedClose;
    info.userRead = FeedRead;
    info.userSeek = FeedSeek;
    Sound* sound = nullptr;
    const char* name = reinterpret_cast<const char*>(&feed);
    // Nothing has arrived, so FeedOpen refuses, and its error has to reach the caller unchanged.
    // The same call succeeds below once bytes are there.
    EXPECT_EQ(rig.system->createSound(name, kModeCreateStream, &info, &sound), kErrNotReady);

    feed.arrived = 100; // the header and a few frames
    ASSERT_EQ(rig.system->createSound(name, kModeCreateStream, &info, &sound), kOk);
    Channel channel = rig.PlayLeft(sound);
    rig.Run(4096);
    // After the 44 header bytes this leaves 19956 bytes, or 9978 of the 20000 frames, so the
    // stream has to wait in the middle of the sound.
    feed.arrived = 20000; // part of it
    rig.Run(8192);
    feed.arrived = feed.bytes.size();
    // Sample count plus two blocks: enough to play the whole sound even if nothing was heard
    // during the earlier runs.
    rig.Run(samples.size() + 2048);
    const std::vector<float> left = rig.Side(0);
    size_t first = 0;
    // Pattern never yields 0, so a zero in the mix can only be waiting or silence, not sound data.
    while (first < left.size() && left[first] == 0.0f)
        ++first;
    ASSERT_GE(first, 4096u); // nothing played before the first bytes after the header
    std::vector<float> heard;
    // Dropping the zeros removes the pauses wherever they fall. The comparison then allows gaps of
    // any length but catches a lost, repeated or reordered sample.
    for (size_t n = first; n < left.size(); ++n)
        if (left[n] != 0.0f)
            heard.push_back(left[n]);
    EXPECT_EQ(heard, samples);
    EXPECT_TRUE(Gone(channel));
    // Released explicitly so that the sound's handles are closed before the counts are compared.
    ASSERT_EQ(sound->release(), kOk);
    EXPECT_EQ(feed.opens, feed.closes);
}
