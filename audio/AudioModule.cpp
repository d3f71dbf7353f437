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
#include "core/WWW.h"
#include "kits/audio/DSP.h"
#include "object/ModuleRegistration.h"

#include <string>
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
    // Both kinds of component are noted by instance ID first and looked up again in the second
    // loop, so the component list is not being walked while ApplyFilters and AttachFilters rebuild
    // the chains. A component that no longer resolves by then is skipped.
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

// Makes the empty clip that both web request methods then fill. The clip comes from the object
// system and is reset before use; null means that creation failed. A caller whose filling fails
// has to remove the clip again with DeleteObjectNow.
AudioClip* NewRuntimeClip()
{
    Object* object = Object::CreateFromClassID(ClassIDs::AudioClip, 0, kMemBaseObject, kCreateObjectDefault);
    auto* clip = static_cast<AudioClip*>(object);
    if (clip != nullptr)
        clip->Reset();
    return clip;
}

// The last component of the URL's path: "song.ogg" of "http://host/music/song.ogg?v=2".
std::string LastURLPathComponent(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos)
    {
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    const size_t last = path.find_last_of('/');
    return last == std::string::npos ? path : path.substr(last + 1);
}

// Passes the engine's calls on to the manager, to the video textures or to the object handed in.
// The manager is looked up on each call, so a call that comes while there is none does nothing.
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
    // Clips from web requests: a new clip with a run-time instance ID; one that cannot take the request goes at once.
    AudioClip* MakeClipFromWebRequest(WWW* request, bool is3D, bool stream, bool compressed, int32_t type) override
    {
        if (request == nullptr)
            return nullptr;
        AudioClip* clip = NewRuntimeClip();
        if (clip == nullptr)
            return nullptr;
        // InitFromWWW has no parameter for this choice, so it is set on the clip separately.
        clip->Set3D(is3D);
        if (!clip->InitFromWWW(request, stream, compressed, type))
        {
            // Nothing else has been given this clip's pointer yet, so it has to be deleted here;
            // the caller only sees null.
            DeleteObjectNow(clip);
            return nullptr;
        }
        return clip;
    }
    // Builds the clip from the bytes the request already holds instead of handing the request to
    // the clip, and names it after the last component of the URL's path. Null comes back for a
    // missing request, an empty body or data that InitFromMemory refuses.
    AudioClip* MakeOggClipFromWebRequestData(WWW* request) override
    {
        if (request == nullptr)
            return nullptr;
        AudioClip* clip = NewRuntimeClip();
        if (clip == nullptr)
            return nullptr;
        clip->SetName(LastURLPathComponent(request->RequestUrl()).c_str());
        const uint8_t* bytes = request->DataBytes();
        const int32_t length = request->DataLength();
        // The length is tested before the cast, because a negative one would turn into a huge
        // unsigned size. InitFromMemory therefore runs only with a pointer and at least one byte.
        if (bytes == nullptr || length <= 0 ||
            !clip->InitFromMemory(bytes, static_cast<uint32_t>(length), false, false, kAudioClipCompressedInMemory,
                                  false, 14, 2))
        {
            DeleteObjectNow(clip);
            return nullptr;
        }
        return clip;
    }
    // Judges by the extension alone and opens nothing: types 0 and 14 are refused, every other
    // type is accepted.
    bool CanLoadAudioFromURL(const char* url) override
    {
        const int32_t type = AudioTypeFromExtension(url);
        return type != 0 && type != 14;
    }
    // Script filters.
    audiokit::DSP* ScriptFilterDSP(AudioCustomFilter* filter) override
    {
        audiokit::DSP* unit = filter->GetOrCreateDSP();
        // The mark is read after GetOrCreateDSP, which may just have made the unit. Joining only
        // for a new unit matters because AttachFilters takes every unit out of the wet group and
        // adds it again.
        if (filter->TakeNewUnitMark())
            JoinGameObjectChains(filter->GetOwner());
        return unit;
    }
    // The caller owns the filter and gives it back through DestroyScriptFilter, which deletes it.
    AudioCustomFilter* MakeScriptFilter(MonoBehaviour* behaviour) override
    {
        return new AudioCustomFilter(*behaviour);
    }
    audiokit::DSP* ExistingScriptFilterDSP(AudioCustomFilter* filter) override { return filter->GetDSP(); }
    // A null unit is ignored, so the result of ExistingScriptFilterDSP can be passed in without a
    // check.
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
    // Calls CloseFMOD but keeps the manager object, so RestartAudioSystem still finds a manager to
    // restart.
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
    // The source and the listener also hand over an InitializeClass, which for AudioSource
    // registers the handler that hooks up filters added later. The classes above need only their
    // registration.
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
    // A function-local static is built on the first call and lives until the program exits, so the
    // pointer installed in the next line stays valid. A second call would install the same object
    // again.
    static AudioModule module;
    SetAudioInterface(&module);
}
