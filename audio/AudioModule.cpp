// AudioModule: the one IAudio implementation; it holds no state: everything lives in the AudioManager and the clips.
#include "audio/AudioModule.h"

#include "audio/AudioBehaviour.h"
#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioKitCalls.h"
#include "audio/AudioListener.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioManager.h"
#include "audio/AudioScriptBindings.h"
#include "audio/AudioSource.h"
#include "audio/BaseVideoTexture.h"
#include "audio/WebCamTexture.h"
#include "audio/WebCamTextureScriptBindings.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "scripting/MonoBehaviour.h"
#include "core/IAudio.h"
#include "core/ModuleInterfaces.h"
#include "kits/audio/DSP.h"
#include "object/ModuleRegistration.h"

#include <vector>

namespace
{
// A script filter's new unit joins the chains of its game object's listener and playing source at once, in component
// order: a script component added at run time has no script yet when the game object tells its components.
void JoinGameObjectChains(MonoBehaviour& owner)
{
    GameObject* gameObject = owner.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    std::vector<InstanceID> audioComponents;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Component* component = gameObject->GetComponentAtIndex(i))
            if (component->GetClassID() == ClassIDs::AudioListener || component->GetClassID() == ClassIDs::AudioSource)
                audioComponents.push_back(component->GetInstanceID());
    for (InstanceID id : audioComponents)
    {
        Object* component = FindLoadedObject(id);
        if (component == nullptr)
            continue;
        if (component->GetClassID() == ClassIDs::AudioListener)
            static_cast<AudioListener*>(component)->ApplyFilters();
        else if (component->GetClassID() == ClassIDs::AudioSource)
            static_cast<AudioSource*>(component)->AttachFilters();
    }
}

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
    // Script filters.
    audiokit::DSP* ScriptFilterDSP(AudioCustomFilter* filter) override
    {
        audiokit::DSP* unit = filter->GetOrCreateDSP();
        if (filter->TakeNewUnitMark())
            JoinGameObjectChains(filter->GetOwner());
        return unit;
    }
    AudioCustomFilter* MakeScriptFilter(MonoBehaviour* behaviour) override
    {
        return new AudioCustomFilter(*behaviour);
    }
    audiokit::DSP* ExistingScriptFilterDSP(AudioCustomFilter* filter) override { return filter->GetDSP(); }
    void SetDSPBypass(audiokit::DSP* dsp, bool bypass) override
    {
        if (dsp != nullptr)
            AudioManager::GetKitCalls().SetDSPBypass(*dsp, bypass);
    }
    void DestroyScriptFilter(AudioCustomFilter* filter) override { delete filter; }
    // Video and web-cam textures.
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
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
    WebCamTexture::RegisterClass();
    ClassRegistry::AddClassCallbacks(ClassIDs::AudioSource, &AudioSource::RegisterClass, &AudioSource::InitializeClass,
                                     nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(ClassIDs::AudioListener, &AudioListener::RegisterClass,
                                     &AudioListener::InitializeClass, nullptr, nullptr);
}
void RegisterAudioModuleScriptBindings()
{
    RegisterAudioScriptBindings();
    RegisterWebCamTextureScriptBindings();
}
} // namespace

void RegisterAudioModule()
{
    RegisterModuleCallbacks(&RegisterAudioClasses, &RegisterAudioModuleScriptBindings);
    static AudioModule module;
    SetAudioInterface(&module);
}
