// DeviceOutput: the host's audio device through SDL2. The mixer fills a ring of its DSP buffers; SDL's audio
// thread drains it and wakes the mixer for more.
#include "kits/audio/KitMemory.h"
#include "kits/audio/Output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace audiokit
{
namespace
{
// Buffers mixed audio between two threads that run at their own pace. Open sizes the ring and
// starts SDL's callback, Write copies mixed frames in, and Drain, reached through Pull, copies
// them out and wakes the mixer. Both sides count frames upwards without wrapping and reduce the
// count to a ring slot on use; the difference of the two counts is what is queued. Write does not
// check for a full ring, so its caller must stay within MixLimit.
std::mutex g_SdlLock;
bool g_SdlAudioTried = false;
bool g_SdlAudioUp = false;

bool BringUpSdlAudio()
{
    std::lock_guard<std::mutex> lock(g_SdlLock);
    if (!g_SdlAudioTried)
    {
        // Set before the attempt, so a failed start is remembered and later calls answer false
        // without asking SDL again.
        g_SdlAudioTried = true;
        g_SdlAudioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return g_SdlAudioUp;
}

class DeviceOutput final : public Output
{
public:
    DeviceOutput(int driver, WakeMixer wake, void* system) : m_Driver(driver), m_Wake(wake), m_System(system) {}

    Result Open(const OutputFormat& format) override
    {
        if (!BringUpSdlAudio())
            return kErrOutputInit;
        m_Format = format;
        m_RingFrames = uint64_t(format.blockFrames) * uint64_t(format.numBuffers);
        if (!m_Ring.Allocate(size_t(m_RingFrames) * size_t(format.channels), kMemoryDspBuffer))
            return kErrMemory;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        want.format = AUDIO_F32SYS;
        want.channels = Uint8(format.channels);
        want.samples = Uint16(std::min<uint32_t>(format.blockFrames, 8192));
        want.callback = Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        const char* name = SDL_GetAudioDeviceName(m_Driver, 0);
        // With no format changes allowed, SDL converts for the device itself, so Drain can count
        // on float samples at the requested rate and channel count.
        m_Device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        if (m_Device == 0)
            return kErrOutputInit;
        // SDL opens a device paused; Pull starts to run only here, after the ring and the format
        // are set.
        SDL_PauseAudioDevice(m_Device, 0);
        return kOk;
    }

    void Close() override
    {
        // Closing ends SDL's callback before the ring is freed; the other order would let Drain
        // read released memory.
        if (m_Device != 0)
            SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
        m_Ring.Reset();
    }

    // Frames taken plus one ring length is as far as the mixer may write: with 4 buffers of 1024
    // and 2048 frames taken, startClock + 6144.
    uint64_t MixLimit() override { return m_Format.startClock + m_Taken.load() + m_RingFrames; }

    // SDL's thread wakes the mixer; the short wait covers a wake that comes between the mixer's check and its wait.
    Clock::time_point NextDue() override { return Clock::now() + std::chrono::milliseconds(5); }

    void Write(const float* frames, uint32_t frameCount) override
    {
        std::lock_guard<std::mutex> lock(m_RingLock);
        const size_t channels = size_t(m_Format.channels);
        for (uint32_t f = 0; f < frameCount; ++f)
        {
            const size_t slot = size_t((m_Written + f) % m_RingFrames);
            std::memcpy(m_Ring.Data() + slot * channels, frames + size_t(f) * channels, channels * sizeof(float));
        }
        m_Written += frameCount;
    }

private:
    static void Pull(void* self, Uint8* stream, int length)
    {
        static_cast<DeviceOutput*>(self)->Drain(reinterpret_cast<float*>(stream), size_t(length) / sizeof(float));
    }

    void Drain(float* out, size_t samples)
    {
        const size_t channels = size_t(m_Format.channels);
        const uint64_t wanted = samples / channels;
        {
            std::lock_guard<std::mutex> lock(m_RingLock);
            const uint64_t taken = m_Taken.load();
            const uint64_t available = std::min<uint64_t>(wanted, m_Written - taken);
            for (uint64_t f = 0; f < available; ++f)
            {
                const size_t slot = size_t((taken + f) % m_RingFrames);
                std::memcpy(out + size_t(f) * channels, m_Ring.Data() + slot * channels, channels * sizeof(float));
            }
            // An underrun plays silence; the mixer catches up at its next wake.
            std::memset(out + size_t(available) * channels, 0, size_t(wanted - available) * channels * sizeof(float));
            // Only frames really delivered are counted, so an underrun delays the queued audio and
            // skips none of it.
            m_Taken.store(taken + available);
        }
        // Called after m_RingLock is released, so a woken mixer can enter Write at once.
        m_Wake(m_System);
    }

    int m_Driver = 0;
    WakeMixer m_Wake = nullptr;
    void* m_System = nullptr;
    OutputFormat m_Format;
    SDL_AudioDeviceID m_Device = 0;
    FloatBuffer m_Ring;
    uint64_t m_RingFrames = 0;
    std::mutex m_RingLock;
    uint64_t m_Written = 0;          // under m_RingLock
    std::atomic<uint64_t> m_Taken{0};
};
}

Output* NewDeviceOutput(int driver, WakeMixer wake, void* system)
{
    return KitNew<DeviceOutput>(kMemoryNormal, driver, wake, system);
}

int CountAudioDevices()
{
    if (!BringUpSdlAudio())
        return 0;
    // BringUpSdlAudio has released this lock by now; one thread cannot lock a std::mutex twice.
    std::lock_guard<std::mutex> lock(g_SdlLock);
    return std::max(0, SDL_GetNumAudioDevices(0));
}
}

namespace audiokit
{
bool QueryAudioDevice(int driver, int* rate, int* channels)
{
    if (!BringUpSdlAudio())
        return false;
    std::lock_guard<std::mutex> lock(g_SdlLock);
    SDL_AudioSpec deviceFormat{};
    if (SDL_GetAudioDeviceSpec(driver, 0, &deviceFormat) != 0 || deviceFormat.freq <= 0 || deviceFormat.channels == 0)
        return false;
    *rate = deviceFormat.freq;
    *channels = deviceFormat.channels;
    return true;
}
}
