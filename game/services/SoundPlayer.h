// SoundPlayer: the game's sound service on the services' root: a cache of clips by name, one-shot and looping
// sounds on short-lived audio objects (taken from the audio pool in the fight scene), one music track at a time,
// and the music and sound switches of the settings. PooledAudio returns a pooled audio object when its clip has
// played; ClipPlayer plays a clip chosen in the scene data.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

namespace TavixEngine {
struct AudioClip;
struct AudioSource;
struct GameObject;
struct Transform;
} // namespace TavixEngine

namespace game {

struct SettingsRecord;

struct SoundPlayer : TavixEngine::MonoBehaviour {
    SoundPlayer();
    RAVLEX_STAMP_CONSTRUCTOR(SoundPlayer, TavixEngine::MonoBehaviour)

    bool musicOn = true;
    bool soundOn = true;
    TavixEngine::GameObject* musicObject = nullptr;  // carries the current track's source; none without a track
    TavixEngine::GameObject* musicParent = nullptr;  // the services' root, once PreloadClips ran
    ravlex::List<TavixEngine::AudioClip*>* clipCache = nullptr;  // in caching order, searched by name

    TavixEngine::AudioSource* PlaySound(ravlex::String* clipName, bool loop, float volume, float pitch);
    TavixEngine::AudioSource* PlaySoundAt(ravlex::String* clipName, TavixEngine::Transform* parent, bool loop,
                                          float volume, float pitch);
    TavixEngine::AudioSource* PlaySoundWithVolume(ravlex::String* clipName, TavixEngine::Transform* parent,
                                                  float volume);
    TavixEngine::AudioSource* PlayClip(TavixEngine::AudioClip* clip, TavixEngine::Transform* parent, bool loop,
                                       float volume);
    TavixEngine::AudioSource* PlaySoundAtAnchor(ravlex::String* clipName, bool loop, float volume);
    // A null clip or parent raises NullReferenceException before anything is made or played.
    TavixEngine::AudioSource* PlayClipAt(TavixEngine::AudioClip* clip, TavixEngine::Transform* parent, bool loop,
                                         float volume, float pitch);
    static void StopSound(TavixEngine::AudioSource* source);

    // Never null: a name missing from the resources warns and gives an empty clip, which plays nothing.
    TavixEngine::AudioClip* FindClip(ravlex::String* clipName);
    void LoadClip(ravlex::String* clipName);
    void PreloadClips();
    void PlayMusic(ravlex::String* trackName);
    void StopMusic();
    void ResumeMusic();
    void ApplySettings(SettingsRecord* settings);

    // The clip cached under the name, or null.
    TavixEngine::AudioClip* CachedClip(ravlex::String* clipName);
    bool GetMusicOn() { return musicOn; }
    bool GetSoundOn() { return soundOn; }
    TavixEngine::GameObject* GetMusicObject() { return musicObject; }
};

struct PooledAudio : TavixEngine::MonoBehaviour {
    PooledAudio() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PooledAudio, TavixEngine::MonoBehaviour)

    void DespawnAfter(float seconds);
    void Despawn();
};

struct ClipPlayer : TavixEngine::MonoBehaviour {
    ClipPlayer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ClipPlayer, TavixEngine::MonoBehaviour)

    TavixEngine::AudioClip* soundClip = nullptr;  // set in the scene data
    float volume = 1.0f;

    void Play();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SoundPlayer)
RAVLEX_DECLARE_CLASS(game::PooledAudio)
RAVLEX_DECLARE_CLASS(game::ClipPlayer)
