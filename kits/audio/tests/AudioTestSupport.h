// AudioTestSupport: sound files built from formulas (WAV, AIFF, raw), a capture rig on a test's frame counter,
// and helpers that read the mix back.
#pragma once

#include "kits/audio/Channel.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audiokit_test
{
constexpr double kPi = 3.14159265358979323846;

inline void PutLe(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

inline void PutBe(std::string& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
}

// A WAV file: the fmt chunk as given (format code, channels, rate, bits), optionally extensible, and the data
// bytes as they stand. dataSizeField overrides the data chunk's size field when not -1.
struct WavSpec
{
    uint16_t code = 1;
    int channels = 1;
    uint32_t rate = 44100;
    int bits = 16;
    bool extensible = false;
    int64_t dataSizeField = -1;
};

inline std::string MakeWav(const WavSpec& wavLayout, const std::string& data)
{
    std::string fmt;
    const uint16_t blockAlign = uint16_t(wavLayout.channels * wavLayout.bits / 8);
    PutLe(fmt, wavLayout.extensible ? 0xFFFE : wavLayout.code, 2);
    PutLe(fmt, uint64_t(wavLayout.channels), 2);
    PutLe(fmt, wavLayout.rate, 4);
    PutLe(fmt, uint64_t(wavLayout.rate) * blockAlign, 4);
    PutLe(fmt, blockAlign, 2);
    PutLe(fmt, uint64_t(wavLayout.bits), 2);
    if (wavLayout.extensible)
    {
        PutLe(fmt, 22, 2);                // extra bytes
        PutLe(fmt, uint64_t(wavLayout.bits), 2); // valid bits
        PutLe(fmt, wavLayout.channels == 1 ? 0x4 : 0x3, 4); // speaker mask
        PutLe(fmt, wavLayout.code, 2);         // sub-format GUID: the code, then the shared tail
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.append(reinterpret_cast<const char*>(tail), sizeof(tail));
    }
    std::string body = "WAVE";
    body += "fmt ";
    PutLe(body, fmt.size(), 4);
    body += fmt;
    body += "data";
    PutLe(body, wavLayout.dataSizeField >= 0 ? uint64_t(wavLayout.dataSizeField) : data.size(), 4);
    body += data;
    std::string file = "RIFF";
    PutLe(file, body.size(), 4);
    return file + body;
}

// 16-bit little-endian data from float samples in -1..1 (rounded to the nearest step of 1/32768).
inline std::string Pcm16(const std::vector<float>& samples)
{
    std::string data;
    for (float s : samples)
        PutLe(data, uint16_t(int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, s * 32768.0))))), 2);
    return data;
}

// The floats a 16-bit stream of these samples decodes to.
inline std::vector<float> Quantized16(const std::vector<float>& samples)
{
    std::vector<float> out;
    for (float s : samples)
        out.push_back(float(std::lround(std::fmax(-32768.0, std::fmin(32767.0, s * 32768.0))) / 32768.0));
    return out;
}

inline std::string MonoWav16(const std::vector<float>& samples, uint32_t rate = 44100)
{
    WavSpec wavLayout;
    wavLayout.rate = rate;
    return MakeWav(wavLayout, Pcm16(samples));
}

// An 80-bit extended float of an integer rate, as AIFF's COMM chunk stores it.
inline std::string Extended(uint32_t rate)
{
    int exponent = 16383 + 31;
    uint64_t mantissa = uint64_t(rate) << 32;
    while (!(mantissa & (uint64_t(1) << 63)))
    {
        mantissa <<= 1;
        --exponent;
    }
    std::string out;
    PutBe(out, uint64_t(exponent), 2);
    PutBe(out, mantissa, 8);
    return out;
}

inline std::string MakeAiff(int channels, uint32_t rate, int bits, uint32_t frames, const std::string& data)
{
    std::string common;
    PutBe(common, uint64_t(channels), 2);
    PutBe(common, frames, 4);
    PutBe(common, uint64_t(bits), 2);
    common += Extended(rate);
    std::string body = "AIFF";
    body += "COMM";
    PutBe(body, common.size(), 4);
    body += common;
    body += "SSND";
    PutBe(body, data.size() + 8, 4);
    PutBe(body, 0, 4); // offset
    PutBe(body, 0, 4); // block size
    body += data;
    std::string file = "FORM";
    PutBe(file, body.size(), 4);
    return file + body;
}

// Deterministic values in [-0.9, 0.9] that never repeat in a short run and are never 0, so silence and
// reordering both show.
inline std::vector<float> Pattern(size_t count, uint32_t seed = 12345)
{
    std::vector<float> out;
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float v = float((state >> 8) % 14000 + 1000) / 16000.0f; // 1/16 .. 0.9375
        out.push_back((state & 1) ? v : -v);
    }
    return Quantized16(out);
}

inline std::vector<float> Sine(size_t count, double frequency, double amplitude, double rate = 44100.0)
{
    std::vector<float> out;
    for (size_t n = 0; n < count; ++n)
        out.push_back(float(amplitude * std::sin(2.0 * kPi * frequency * double(n) / rate)));
    return out;
}

// A system on the capture output, mixing up to the frame counter at each Run.
class CaptureRig
{
public:
    // With a capture file, every mixed block goes there and only the latest frames stay readable; without keeping
    // frames the sink only paces the mix.
    explicit CaptureRig(int maxChannels = 100, audiokit::SpeakerMode speakers = audiokit::kSpeakerModeStereo,
                        const char* captureFile = nullptr, bool keepsFrames = true)
    {
        EXPECT_EQ(audiokit::System_Create(&system), audiokit::kOk);
        EXPECT_EQ(system->setOutput(audiokit::kOutputCapture), audiokit::kOk);
        EXPECT_EQ(system->setSpeakerMode(speakers), audiokit::kOk);
        EXPECT_EQ(system->setCaptureClock(Clock, this), audiokit::kOk);
        EXPECT_EQ(system->setCaptureFile(captureFile), audiokit::kOk);
        EXPECT_EQ(system->setCaptureKeepsFrames(keepsFrames), audiokit::kOk);
        EXPECT_EQ(system->init(maxChannels, 0, nullptr), audiokit::kOk);
        channels = audiokit::SpeakerModeChannels(speakers);
    }
    ~CaptureRig()
    {
        if (system)
            system->release();
    }
    CaptureRig(const CaptureRig&) = delete;
    CaptureRig& operator=(const CaptureRig&) = delete;

    // Lets the mix reach the counter plus count frames (the mix goes in whole 1024-frame blocks).
    void Run(uint64_t count)
    {
        frames += count;
        ASSERT_EQ(system->update(), audiokit::kOk);
    }

    uint64_t DspClock()
    {
        unsigned int high = 0, low = 0;
        EXPECT_EQ(system->getDSPClock(&high, &low), audiokit::kOk);
        return (uint64_t(high) << 32) | low;
    }

    // Every captured frame, interleaved.
    std::vector<float> Captured()
    {
        unsigned int count = 0;
        EXPECT_EQ(system->getCaptureLength(&count), audiokit::kOk);
        std::vector<float> out(size_t(count) * size_t(channels));
        EXPECT_EQ(system->readCapture(0, out.data(), count), audiokit::kOk);
        return out;
    }

    // One output channel of the capture.
    std::vector<float> Side(int side)
    {
        const std::vector<float> all = Captured();
        std::vector<float> out;
        for (size_t i = size_t(side); i < all.size(); i += size_t(channels))
            out.push_back(all[i]);
        return out;
    }

    audiokit::Sound* Make(const std::string& bytes, audiokit::Mode mode = audiokit::kModeCreateSample,
                          audiokit::CreateSoundExInfo info = {})
    {
        info.length = uint32_t(bytes.size());
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(bytes.data(), mode | audiokit::kModeOpenMemory, &info, &sound), audiokit::kOk);
        return sound;
    }

    audiokit::Channel Play(audiokit::Sound* sound, bool paused = false)
    {
        audiokit::Channel channel;
        EXPECT_EQ(system->playSound(audiokit::kChannelFree, sound, paused, &channel), audiokit::kOk);
        return channel;
    }

    // Plays the sound alone on the left side (a mono sound at pan -1 has a left gain of exactly 1), after setup has
    // set the paused channel up.
    template <class Setup>
    audiokit::Channel PlayLeft(audiokit::Sound* sound, Setup setup)
    {
        audiokit::Channel channel = Play(sound, true);
        EXPECT_EQ(channel.setPan(-1.0f), audiokit::kOk);
        setup(channel);
        EXPECT_EQ(channel.setPaused(false), audiokit::kOk);
        return channel;
    }
    audiokit::Channel PlayLeft(audiokit::Sound* sound)
    {
        return PlayLeft(sound, [](audiokit::Channel&) {});
    }

    audiokit::System* system = nullptr;
    uint64_t frames = 0;
    int channels = 2;

private:
    static double Clock(void* self) { return double(static_cast<CaptureRig*>(self)->frames) / 44100.0; }
};

inline bool Gone(audiokit::Channel channel)
{
    bool playing = true;
    return channel.isPlaying(&playing) == audiokit::kErrInvalidHandle && !playing;
}

// The left side of a rig that played one sound alone for frames, and whether its channel had ended by then.
struct SoloMix
{
    std::vector<float> left;
    bool ended = false;
};

template <class Setup>
SoloMix MixAlone(const std::string& bytes, audiokit::Mode mode, size_t frames, Setup setup,
                 audiokit::CreateSoundExInfo info = {})
{
    CaptureRig rig;
    SoloMix mix;
    audiokit::Sound* sound = rig.Make(bytes, mode, info);
    if (!sound)
        return mix;
    audiokit::Channel channel = rig.PlayLeft(sound, setup);
    rig.Run(frames);
    mix.left = rig.Side(0);
    mix.ended = Gone(channel);
    return mix;
}

// The units of a group's chain, in processing order.
inline std::vector<audiokit::DSP*> GroupChain(audiokit::ChannelGroup* group)
{
    std::vector<audiokit::DSP*> units;
    int count = 0;
    EXPECT_EQ(group->getNumDSPs(&count), audiokit::kOk);
    for (int i = 0; i < count; ++i)
    {
        audiokit::DSP* unit = nullptr;
        EXPECT_EQ(group->getDSP(i, &unit), audiokit::kOk);
        units.push_back(unit);
    }
    return units;
}
}
