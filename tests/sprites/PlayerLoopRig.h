// PlayerLoopRig: the time manager and the audio manager a test's player loop runs on, installed and removed in
// one place; the audio module's classes a fixture hands over for them.
#pragma once

#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"
#include "player/PlayerModuleCalls.h"
#include "player/TimeManager.h"

#include <cstdint>
#include <vector>

namespace player_loop_rig {

inline void AddAudioClasses(std::vector<int32_t>& classes)
{
    SetModuleRegistrar(kAudioModule, &RegisterAudioModule);
    for (int32_t id : {ClassIDs::AudioManager, ClassIDs::AudioClip, ClassIDs::AudioBehaviour, ClassIDs::AudioSource,
                       ClassIDs::AudioListener, ClassIDs::AudioFilter, ClassIDs::AudioLowPassFilter,
                       ClassIDs::AudioHighPassFilter, ClassIDs::AudioEchoFilter, ClassIDs::AudioDistortionFilter,
                       ClassIDs::AudioChorusFilter, ClassIDs::AudioReverbFilter, ClassIDs::AudioReverbZone})
        classes.push_back(id);
}

// A new time manager, installed and reset; the player's module calls emptied.
inline TimeManager* InstallTime()
{
    auto* time = static_cast<TimeManager*>(
        ProduceObject<TimeManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
    GetManagerContext().SetManager(kTimeManagerSlot, time);
    TimeManager::InitializeClass();
    time->ResetTime();
    SetPlayerModuleCalls({});
    return time;
}

inline void RemoveTime()
{
    SetPlayerModuleCalls({});
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    TimeManager::CleanupClass();
}

// The made audio manager reset and installed; the capture settings are set before.
inline AudioManager* InstallAudio(AudioManager* audio)
{
    audio->Reset();
    GetManagerContext().SetManager(kAudioManagerSlot, audio);
    audio->OnAfterLoad(0);
    return audio;
}

inline void RemoveAudio(AudioManager* audio)
{
    GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
    DestroyObjectWithChecks(audio, true);
    AudioManager::SetCaptureSettings({});
}

} // namespace player_loop_rig
