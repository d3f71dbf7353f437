// AudioModule: the one IAudio implementation; it holds no state: everything lives in the AudioManager and the clips.
#include "audio/AudioModule.h"

#include "audio/AudioBehaviour.h"
#include "audio/AudioClip.h"
#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioManager.h"
#include "audio/AudioScriptBindings.h"
#include "audio/AudioSource.h"
#include "object/ClassRegistry.h"
#include "core/IAudio.h"
#include "core/ModuleInterfaces.h"
#include "object/ModuleRegistration.h"

namespace
{
class AudioModule final : public IAudio
{
public:
    void SetPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManager())
            manager->SetPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManager())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManager())
            manager->Update();
    }
    // Clips from web requests come with the web request object: until then none is made.
    bool CanLoadAudioFromURL(const char* url) override
    {
        const int32_t type = AudioTypeFromExtension(url);
        return type != 0 && type != 14;
    }
    void ReapplyAudioSettings(int32_t mode) override
    {
        if (AudioManager* manager = GetAudioManager())
            manager->OnAfterLoad(mode);
    }
    void ShutdownAudioSystem() override
    {
        if (AudioManager* manager = GetAudioManager())
            manager->CloseFMOD();
    }
    void RestartAudioSystem() override
    {
        if (AudioManager* manager = GetAudioManager())
            manager->RestartFMOD();
    }
};

void RegisterAudioClasses()
{
    AudioManager::RegisterClass();
    AudioClip::RegisterClass();
    AudioBehaviour::RegisterClass();
    RegisterAudioFilterClasses();
    AudioReverbZone::RegisterClass();
    ClassRegistry::AddClassCallbacks(ClassIDs::AudioSource, &AudioSource::RegisterClass, &AudioSource::InitializeClass,
                                     nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::AudioListener, &AudioListener::RegisterClass,
                                     &AudioListener::InitializeClass, nullptr, nullptr);
}
} // namespace

void RegisterAudioModule()
{
    RegisterModuleCallbacks(&RegisterAudioClasses, &RegisterAudioScriptBindings);
    static AudioModule module;
    SetAudioInterface(&module);
}
