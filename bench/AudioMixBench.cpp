// AudioMixBench: the audio kit mixing 32 resampled, panned, looping channels for 10 s of stereo output into its
// capture sink, against a plain loop of the same arithmetic (linear interpolation, two gains, wrap) over the same
// samples.
#include "bench/BenchSummary.h"
#include "kits/audio/Channel.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kVoices = 32;
constexpr int kRate = 44100;
constexpr uint64_t kOutputFrames = uint64_t(kRate) * 10;
// One second of sound at kRate, which holds exactly 330 cycles of the 330 Hz tone, so the loop
// joins without a jump.
constexpr size_t kSoundFrames = 44100;

std::vector<int16_t> SoundSamples()
{
    std::vector<int16_t> samples(kSoundFrames);
    for (size_t n = 0; n < kSoundFrames; ++n)
        samples[n] = int16_t(std::lround(12000.0 * std::sin(2.0 * 3.14159265358979 * 330.0 * double(n) / kRate)));
    return samples;
}

// Voice 0 plays at 22050 Hz and voice 31 at about 47341 Hz, so the read step runs from 0.5 to
// about 1.07 source frames per output frame.
float VoiceFrequency(int voice)
{
    return 22050.0f * (1.0f + 0.037f * float(voice));
}

// Spreads the voices evenly from -1 (voice 0) to 1 (voice 31); the divisor needs at least two
// voices.
float VoicePan(int voice)
{
    return -1.0f + 2.0f * float(voice) / float(kVoices - 1);
}

// Output frames due so far: KitMix advances it and Clock turns it into seconds, so 441000 frames
// read as 10 s.
uint64_t g_Frames = 0;
double Clock(void*)
{
    return double(g_Frames) / kRate;
}

void KitMix(benchmark::State& state)
{
    const std::vector<int16_t> samples = SoundSamples();
    // The benchmark library may call this function several times while settling the iteration
    // count, so an earlier call's frames must not carry over.
    g_Frames = 0; // a new system's DSP clock starts at 0
    audiokit::System* system = nullptr;
    audiokit::System_Create(&system);
    system->setOutput(audiokit::kOutputCapture);
    system->setCaptureClock(Clock, nullptr);
    system->init(kVoices, 0, nullptr);
    audiokit::CreateSoundExInfo info;
    // The length is in bytes: 44100 samples of 2 bytes give 88200.
    info.length = uint32_t(samples.size() * 2);
    info.format = audiokit::kSoundFormatPcm16;
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    audiokit::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(samples.data()),
                        audiokit::kModeOpenMemory | audiokit::kModeOpenRaw | audiokit::kModeLoopNormal, &info, &sound);
    for (int v = 0; v < kVoices; ++v)
    {
        // Each channel starts paused, so its frequency, pan and volume are set before it can
        // sound.
        audiokit::Channel channel;
        system->playSound(audiokit::kChannelFree, sound, true, &channel);
        channel.setFrequency(VoiceFrequency(v));
        channel.setPan(VoicePan(v));
        channel.setVolume(0.5f);
        channel.setPaused(false);
    }
    for (auto _ : state)
    {
        // The clock has to move before update(), so that ten more seconds of output are due when
        // it runs.
        g_Frames += kOutputFrames;
        system->update();
        state.PauseTiming();
        system->clearCapture();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kOutputFrames) * kVoices);
    system->release();
}

void PlainLoop(benchmark::State& state)
{
    const std::vector<int16_t> source = SoundSamples();
    std::vector<float> samples(source.size());
    for (size_t n = 0; n < source.size(); ++n)
        samples[n] = float(source[n] / 32768.0);
    std::vector<float> out(kOutputFrames * 2);
    // Positions outlive an iteration, so each voice resumes its loop where the last one stopped.
    double positions[kVoices] = {};
    for (auto _ : state)
    {
        std::memset(out.data(), 0, out.size() * sizeof(float));
        for (int v = 0; v < kVoices; ++v)
        {
            const double step = double(VoiceFrequency(v)) / kRate;
            const float pan = VoicePan(v);
            // The squared gains add up to 0.25 at any pan: voice 0 gets 0.5 left and 0 right. The
            // 0.5 matches the kit's setVolume.
            const float left = 0.5f * std::sqrt((1.0f - pan) * 0.5f);
            const float right = 0.5f * std::sqrt((1.0f + pan) * 0.5f);
            double position = positions[v];
            for (uint64_t f = 0; f < kOutputFrames; ++f)
            {
                const size_t index = size_t(position);
                const float a = samples[index];
                // The last frame, 44099, blends towards frame 0, as the sound loops.
                const float b = samples[index + 1 < kSoundFrames ? index + 1 : 0];
                const float sample = a + (b - a) * float(position - double(index));
                out[2 * f] += sample * left;
                out[2 * f + 1] += sample * right;
                position += step;
                // One subtraction is enough because a step is far shorter than the sound; it keeps
                // index below kSoundFrames.
                if (position >= double(kSoundFrames))
                    position -= double(kSoundFrames);
            }
            positions[v] = position;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kOutputFrames) * kVoices);
}

void PrintMixRows(const bench::SummaryReporter& results)
{
    // A ratio above 1 means the kit needs more time than the loop. The two names must match the
    // registered functions, or the row is left out.
    bench::PrintTimeRatioRow(results, "audio mix 32 channels x 10 s", "kit mix / plain loop (time per channel-frame)",
                             "KitMix", "PlainLoop", "ns/channel-frame");
}
}

// The kit mixes on its own thread: wall time is what counts.
BENCHMARK(KitMix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintMixRows);
}
