// Output: where the mixer's blocks go, and how fast it may make them. Three back ends: the host's audio device,
// the no-sound output and the capture sink.
#pragma once

#include "kits/audio/Types.h"

#include <chrono>
#include <cstdint>

namespace audiokit
{
struct OutputFormat
{
    int rate = 44100;
    int channels = 2;
    uint32_t blockFrames = 1024;
    int numBuffers = 4;
    uint64_t startClock = 0; // the DSP clock when the output opens
};

class Output
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~Output() = default;
    virtual Result Open(const OutputFormat& format) = 0;
    virtual void Close() = 0;
    // The DSP clock the mixer may reach now: it mixes whole blocks while the next one ends at or before it.
    virtual uint64_t MixLimit() = 0;
    // When the limit next grows by itself; Clock::time_point::max() when it grows only when the output wakes
    // the mixer.
    virtual Clock::time_point NextDue() = 0;
    virtual void Write(const float* frames, uint32_t frameCount) = 0;
};

// Wakes the mixer thread when the output has room.
using WakeMixer = void (*)(void* system);

Output* NewDeviceOutput(int driver, WakeMixer wake, void* system);
Output* NewNoSoundOutput();
void DeleteOutput(Output* output);

// The host's audio devices through SDL2. Counting brings SDL's audio up once per process when it is not up.
int CountAudioDevices();
// The device's preferred rate and channel count; false when it does not say.
bool QueryAudioDevice(int driver, int* rate, int* channels);
}
