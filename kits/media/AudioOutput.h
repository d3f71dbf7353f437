// AudioOutput: where the audio of playing movie items goes, apart from the game's own sound: the host's audio
// device through SDL2 when one exists, and a capture buffer the tests read. It also turns SDL2's audio device
// arrivals and departures into the audio-route-change notification on the main queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mediakit
{
class AudioOutput
{
public:
    // Interleaved 16-bit stereo at this rate is what every item's audio is converted to.
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    // At most this much audio waits in the device's queue; more is dropped rather than played late.
    static constexpr double kMaxQueuedSeconds = 0.5;

    // Main thread. Brings up SDL2's audio and the route watch on first use.
    static AudioOutput& Shared();

    // Main thread. frameCount frames of kChannels samples each.
    void Write(const int16_t* interleaved, size_t frameCount);
    bool HasDevice() const;

    // Tests: while capturing, every written sample is also kept, in order.
    void SetCapturing(bool capturing);
    std::vector<int16_t> TakeCaptured();

    ~AudioOutput();

private:
    AudioOutput();
    void OpenDeviceIfNeeded();
    struct State;
    std::unique_ptr<State> m_State;
};
}
