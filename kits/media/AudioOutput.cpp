// AudioOutput: SDL2's queued audio device, a capture buffer, and the route-change watch.
#include "kits/media/AudioOutput.h"

#include <SDL.h>

#include <atomic>

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/media/Player.h"

namespace mediakit
{
namespace
{
// Set from SDL's threads, read on the main thread before the next write.
std::atomic<bool> g_DeviceListChanged{false};
std::atomic<uint32_t> g_LostDevice{0};

int WatchAudioDevices(void*, SDL_Event* event)
{
    if (event->type != SDL_AUDIODEVICEADDED && event->type != SDL_AUDIODEVICEREMOVED)
        return 1;
    if (event->adevice.iscapture != 0)
        return 1;
    if (event->type == SDL_AUDIODEVICEREMOVED)
        g_LostDevice = event->adevice.which;
    g_DeviceListChanged = true;
    // The notification is the main queue's, as on a device.
    ioskit::RunLoop::Main().DispatchAsync(
        [] { ioskit::NotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification); });
    return 1;
}
}

struct AudioOutput::State
{
    bool audioUp = false;
    bool eventsUp = false;
    SDL_AudioDeviceID device = 0;
    bool triedOpen = false;
    bool capturing = false;
    std::vector<int16_t> captured;
};

AudioOutput& AudioOutput::Shared()
{
    // Lives for the process: SDL's watch refers to it.
    static AudioOutput* output = new AudioOutput();
    return *output;
}

AudioOutput::AudioOutput() : m_State(std::make_unique<State>())
{
    m_State->eventsUp = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    m_State->audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // Added after the audio subsystem is up, so the devices present at start are not taken for a route change.
    if (m_State->eventsUp)
        SDL_AddEventWatch(&WatchAudioDevices, nullptr);
}

AudioOutput::~AudioOutput()
{
    if (m_State->eventsUp)
        SDL_DelEventWatch(&WatchAudioDevices, nullptr);
    if (m_State->device != 0)
        SDL_CloseAudioDevice(m_State->device);
    if (m_State->audioUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (m_State->eventsUp)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void AudioOutput::OpenDeviceIfNeeded()
{
    State& s = *m_State;
    if (!s.audioUp)
        return;
    const uint32_t lost = g_LostDevice.exchange(0);
    if (s.device != 0 && lost == s.device)
    {
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
    // A changed device list is worth another try at opening one.
    if (g_DeviceListChanged.exchange(false))
        s.triedOpen = false;
    if (s.device != 0 || s.triedOpen)
        return;
    s.triedOpen = true;
    if (SDL_GetNumAudioDevices(0) <= 0)
        return;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device != 0)
        SDL_PauseAudioDevice(s.device, 0);
}

bool AudioOutput::HasDevice() const
{
    return m_State->device != 0;
}

void AudioOutput::Write(const int16_t* interleaved, size_t frameCount)
{
    if (interleaved == nullptr || frameCount == 0)
        return;
    State& s = *m_State;
    const size_t samples = frameCount * kChannels;
    if (s.capturing)
        s.captured.insert(s.captured.end(), interleaved, interleaved + samples);
    OpenDeviceIfNeeded();
    if (s.device == 0)
        return;
    const uint32_t bytes = static_cast<uint32_t>(samples * sizeof(int16_t));
    const uint32_t limit = static_cast<uint32_t>(kMaxQueuedSeconds * kSampleRate) * kChannels * sizeof(int16_t);
    if (SDL_GetQueuedAudioSize(s.device) + bytes <= limit)
        SDL_QueueAudio(s.device, interleaved, bytes);
}

void AudioOutput::SetCapturing(bool capturing)
{
    m_State->capturing = capturing;
    if (!capturing)
        m_State->captured.clear();
}

std::vector<int16_t> AudioOutput::TakeCaptured()
{
    std::vector<int16_t> out;
    out.swap(m_State->captured);
    return out;
}
}
