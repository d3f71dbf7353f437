// sp2dUIAudioManager: finding or making the manager, its source and its one-shot plays.
#include "game/sprites/sp2dUIAudioManager.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Audio.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

// Gives the UI one shared player for its sounds. Current looks for a manager in the static field,
// then in the scene, and at last makes one on a new object. Awake claims the field or, when
// another live manager holds it, destroys its own object. Awake also makes sure of the audio
// source that Play needs.
sp2dUIAudioManager* sp2dUIAudioManager::s_current = nullptr;

sp2dUIAudioManager* sp2dUIAudioManager::Current()
{
    // A manager that has been destroyed counts as missing, so the search starts again.
    if (!TavixEngine::Alive(s_current))
        s_current =
            AsClass<sp2dUIAudioManager>(TavixEngine::Object::FindFirstObjectOfType(TypeOf<sp2dUIAudioManager>()));
    if (!TavixEngine::Alive(s_current))
    {
        TavixEngine::GameObject* holder =
            TavixEngine::GameObject::New(ravlex::StringNew(names::AudioManagerObjectName));
        s_current = AsClass<sp2dUIAudioManager>(holder->AddComponentOfType(TypeOf<sp2dUIAudioManager>()));
    }
    return TavixEngine::Alive(s_current) ? s_current : nullptr;
}

void sp2dUIAudioManager::Awake()
{
    if (!TavixEngine::Alive(s_current))
    {
        s_current = this;
        TavixEngine::Object::DontDestroyOnLoad(static_cast<TavixEngine::Object*>(GetGameObject()));
    }
    else if (s_current != this)
    {
        // The whole object goes, not just this component, and the return keeps a surplus manager
        // from adding a source.
        TavixEngine::Object::DestroyWithoutDelay(static_cast<TavixEngine::Object*>(GetGameObject()));
        return;
    }
    EnsureSource();
}

void sp2dUIAudioManager::Play(TavixEngine::AudioClip* clip)
{
    // Without a source this raises, so EnsureSource has to have run.
    ravlex::NullCheck(audioSource)->PlayOneShot(clip, 1.0f);
}

void sp2dUIAudioManager::EnsureSource()
{
    if (TavixEngine::Alive(audioSource))
        return;
    audioSource = AsClass<TavixEngine::AudioSource>(GetComponent(TypeOf<TavixEngine::AudioSource>()));
    if (TavixEngine::Alive(audioSource))
        return;
    auto* object = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
    audioSource = AsClass<TavixEngine::AudioSource>(object->AddComponentOfType(TypeOf<TavixEngine::AudioSource>()));
    // Set just for a source added here: one already on the object keeps its own settings.
    ravlex::NullCheck(audioSource)->set_playOnAwake(false);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIAudioManager, "Assembly-CSharp.dll", "Game", "sp2dUIAudioManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(audioSource);
    b.StaticField("Current", &game::sp2dUIAudioManager::s_current);
    RAVLEX_METHODS(Play, EnsureSource);
    b.Method("GetCurrent", &game::sp2dUIAudioManager::Current);
}
