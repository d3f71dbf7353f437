// Channel: a checked handle of one playing voice. A channel that finished, was stopped or was taken by another
// play answers kErrInvalidHandle (36) to every call, with its outputs set to their empty values.
#pragma once

#include "kits/audio/Types.h"

#include <cstdint>

namespace audiokit
{
class ChannelGroup;
class Sound;
struct SystemState;

class Channel
{
public:
    Channel() = default;
    bool isNull() const { return m_System == nullptr; }
    bool operator==(const Channel& other) const = default;

    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result isPlaying(bool* playing);
    Result stop();
    Result setVolume(float volume);                 // 0 to 1
    Result getVolume(float* volume);
    Result setFrequency(float frequency);           // Hz; negative plays backwards
    Result getFrequency(float* frequency);
    Result setPan(float pan);                       // -1 left to 1 right
    Result setMute(bool mute);
    Result setPriority(int priority);               // 0 most important to 256 least
    Result setMode(Mode mode);                      // loop off or normal, 2D or 3D
    Result getMode(Mode* mode);
    Result setPosition(unsigned int position, TimeUnit unit);
    Result getPosition(unsigned int* position, TimeUnit unit);
    Result setDelay(DelayType type, unsigned int clockHigh, unsigned int clockLow);
    Result getDelay(DelayType type, unsigned int* clockHigh, unsigned int* clockLow);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result get3DAttributes(Vector* position, Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector* orientation);
    Result set3DSpread(float angle);
    Result set3DPanLevel(float level);
    Result set3DDopplerLevel(float level);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getCurrentSound(Sound** sound);

private:
    friend struct SystemState;
    Channel(SystemState* system, uint32_t index, uint32_t generation)
        : m_System(system), m_Index(index), m_Generation(generation)
    {
    }

    SystemState* m_System = nullptr;
    uint32_t m_Index = 0;
    uint32_t m_Generation = 0; // slot generations start at 1, so a stale handle never matches a live one
};
}
