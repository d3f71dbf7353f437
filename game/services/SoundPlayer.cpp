// SoundPlayer: clips by name from the sound folder, the audio objects of one-shot and looping sounds, the music
// object under the root, and the switches the settings hand over.
#include "game/services/SoundPlayer.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SettingsManager.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Application.h"
#include "scripting/script/Audio.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

ravlex::String* SoundText(const char* text)
{
    return ravlex::StringNew(text);
}

TavixEngine::Transform* AudioTransformOf(TavixEngine::GameObject* object)
{
    return AsClass<TavixEngine::Transform>(object->get_transform());
}

TavixEngine::AudioSource* AudioSourceOf(TavixEngine::GameObject* object)
{
    return AsClass<TavixEngine::AudioSource>(object->GetComponent(TypeOf<TavixEngine::AudioSource>()));
}

[[noreturn]] void RaiseNullReference()
{
    ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
}

// The pooled path: the audio pool exists and the fight scene is the loaded level.
bool UsesAudioPool()
{
    return ObjectPool::HasPool(SoundText(names::AudioPoolName)) &&
           ravlex::StringEquals(TavixEngine::Application::get_loadedLevelName(), SoundText(names::PooledAudioLevel));
}

} // namespace

SoundPlayer::SoundPlayer() : clipCache(ravlex::New<ravlex::List<TavixEngine::AudioClip*>>()) {}

TavixEngine::AudioSource* SoundPlayer::PlaySound(ravlex::String* clipName, bool loop, float volume, float pitch)
{
    return PlayClipAt(FindClip(clipName), AsClass<TavixEngine::Transform>(GetTransform()), loop, volume, pitch);
}

TavixEngine::AudioSource* SoundPlayer::PlaySoundAt(ravlex::String* clipName, TavixEngine::Transform* parent,
                                                   bool loop, float volume, float pitch)
{
    return PlayClipAt(FindClip(clipName), parent, loop, volume, pitch);
}

TavixEngine::AudioSource* SoundPlayer::PlaySoundWithVolume(ravlex::String* clipName, TavixEngine::Transform* parent,
                                                           float volume)
{
    return PlaySoundAt(clipName, parent, false, volume, 1.0f);
}

TavixEngine::AudioSource* SoundPlayer::PlayClip(TavixEngine::AudioClip* clip, TavixEngine::Transform* parent,
                                                bool loop, float volume)
{
    return PlayClipAt(clip, parent, loop, volume, 1.0f);
}

TavixEngine::AudioSource* SoundPlayer::PlaySoundAtAnchor(ravlex::String* clipName, bool loop, float volume)
{
    TavixEngine::AudioClip* clip = FindClip(clipName);
    TavixEngine::GameObject* anchor = TavixEngine::GameObject::Find(SoundText(names::SoundAnchorName));
    if (!TavixEngine::Alive(anchor))
        RaiseNullReference();
    return PlayClipAt(clip, AudioTransformOf(anchor), loop, volume, 1.0f);
}

TavixEngine::AudioSource* SoundPlayer::PlayClipAt(TavixEngine::AudioClip* clip, TavixEngine::Transform* parent,
                                                  bool loop, float volume, float pitch)
{
    // Both are checked before an object exists, so a failed call leaves no stray audio object behind. The empty
    // clip of a missing name is a clip: it is not null, only without a sound.
    if (clip == nullptr || !TavixEngine::Alive(parent))  // raw null test: the empty clip has no engine object
        RaiseNullReference();
    const float effectiveVolume = soundOn ? volume : 0.0f;
    const bool pooled = UsesAudioPool();
    TavixEngine::GameObject* object = nullptr;
    if (pooled)
    {
        object = ObjectPool::SpawnByName(SoundText(names::AudioPoolName));
        if (!TavixEngine::Alive(object))
            RaiseNullReference();
    }
    else
    {
        ravlex::String* clipName = TavixEngine::Alive(clip) ? clip->get_name() : ravlex::StringEmpty();
        object = TavixEngine::GameObject::New(ravlex::StringConcat(SoundText(names::SoundObjectPrefix), clipName));
        AudioTransformOf(object)->AssignParent(parent);
    }
    AudioTransformOf(object)->SetPosition(parent->GetPosition());

    TavixEngine::AudioSource* source = AudioSourceOf(object);
    if (!TavixEngine::Alive(source))
        source = AsClass<TavixEngine::AudioSource>(object->AddComponentOfType(TypeOf<TavixEngine::AudioSource>()));
    source->set_clip(clip);
    source->set_volume(effectiveVolume);
    source->set_pitch(pitch);
    source->set_loop(loop);
    source->Play();
    if (loop)
        return source;

    // The empty clip reads a length of 0: its object goes at once.
    const float length = TavixEngine::Alive(clip) ? clip->get_length() : 0.0f;
    if (UsesAudioPool())
    {
        auto* audio = AsClass<PooledAudio>(object->GetComponent(TypeOf<PooledAudio>()));
        if (!TavixEngine::Alive(audio))
            RaiseNullReference();
        audio->DespawnAfter(length);
    }
    else
    {
        TavixEngine::Object::Destroy(object, length);
    }
    return source;
}

void SoundPlayer::StopSound(TavixEngine::AudioSource* source)
{
    if (!TavixEngine::Alive(source))
        return;
    TavixEngine::Object::Destroy(source->GetGameObject(), 0.0f);
}

TavixEngine::AudioClip* SoundPlayer::CachedClip(ravlex::String* clipName)
{
    if (clipName == nullptr)
        return nullptr;
    for (int32_t i = 0; i < clipCache->Count(); ++i)
    {
        TavixEngine::AudioClip* clip = clipCache->get_Item(i);
        if (TavixEngine::Alive(clip) && ravlex::StringEquals(clip->get_name(), clipName))
            return clip;
    }
    return nullptr;
}

TavixEngine::AudioClip* SoundPlayer::FindClip(ravlex::String* clipName)
{
    TavixEngine::AudioClip* cached = CachedClip(clipName);
    if (TavixEngine::Alive(cached))
        return cached;
    TavixEngine::Debug::LogAsWarning(
        ravlex::StringConcat({SoundText(names::SoundObjectPrefix), clipName, SoundText(names::SoundMissSuffix)}));
    LoadClip(clipName);
    cached = CachedClip(clipName);
    if (TavixEngine::Alive(cached))
        return cached;
    return ravlex::New<TavixEngine::AudioClip>();
}

void SoundPlayer::LoadClip(ravlex::String* clipName)
{
    if (clipName == nullptr || TavixEngine::Alive(CachedClip(clipName)))
        return;
    auto* clip = AsClass<TavixEngine::AudioClip>(
        TavixEngine::Resources::LoadAnyType(ravlex::StringConcat(SoundText(names::SoundPathPrefix), clipName)));
    if (TavixEngine::Alive(clip))
        clipCache->Add(clip);
}

void SoundPlayer::PreloadClips()
{
    musicParent = GameServices::Instance()->GetRoot();
    auto* loaded = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::Resources::LoadAllAnyType(SoundText(names::SoundFolder)));
    if (loaded == nullptr)
        return;
    for (int32_t i = 0; i < loaded->Length(); ++i)
    {
        auto* object = AsClass<TavixEngine::Object>((*loaded)[i]);
        if (!TavixEngine::Alive(object))
            continue;
        ravlex::String* name = object->get_name();
        if (ravlex::StringEquals(name, SoundText(names::PreloadSkippedClipA)) ||
            ravlex::StringEquals(name, SoundText(names::PreloadSkippedClipB)))
            continue;
        LoadClip(name);
    }
}

void SoundPlayer::PlayMusic(ravlex::String* trackName)
{
    if (TavixEngine::Alive(musicObject))
    {
        TavixEngine::AudioSource* playing = AudioSourceOf(musicObject);
        TavixEngine::AudioClip* current = TavixEngine::Alive(playing) ? playing->get_clip() : nullptr;
        if (TavixEngine::Alive(current) && ravlex::StringEquals(current->get_name(), trackName) &&
            playing->get_isPlaying())
            return;
        TavixEngine::Object::Destroy(musicObject, 0.0f);
        musicObject = nullptr;
    }
    auto* clip = AsClass<TavixEngine::AudioClip>(
        TavixEngine::Resources::LoadAnyType(ravlex::StringConcat(SoundText(names::MusicPathPrefix), trackName)));
    if (!TavixEngine::Alive(clip) || !TavixEngine::Alive(musicParent))
        RaiseNullReference();
    TavixEngine::GameObject* object =
        TavixEngine::GameObject::New(ravlex::StringConcat(SoundText(names::MusicObjectPrefix), clip->get_name()));
    AudioTransformOf(object)->SetPosition(AudioTransformOf(musicParent)->GetPosition());
    AudioTransformOf(object)->AssignParent(AudioTransformOf(musicParent));
    auto* source = AsClass<TavixEngine::AudioSource>(object->AddComponentOfType(TypeOf<TavixEngine::AudioSource>()));
    source->set_clip(clip);
    source->set_volume(1.0f);
    source->set_pitch(1.0f);
    source->set_loop(true);
    musicObject = object;
    if (musicOn)
        source->Play();
}

void SoundPlayer::StopMusic()
{
    if (TavixEngine::Alive(musicObject))
        ravlex::NullCheck(AudioSourceOf(musicObject))->Stop();
}

void SoundPlayer::ResumeMusic()
{
    if (!TavixEngine::Alive(musicObject))
        return;
    TavixEngine::AudioSource* source = ravlex::NullCheck(AudioSourceOf(musicObject));
    // From the start: a stop first, so a source still playing starts again too.
    source->Stop();
    source->Play();
}

void SoundPlayer::ApplySettings(SettingsRecord* settings)
{
    ravlex::NullCheck(settings);
    const bool wasOn = musicOn;
    musicOn = settings->musicOn;
    if (wasOn && !musicOn)
        StopMusic();
    else if (!wasOn && musicOn)
        ResumeMusic();
    soundOn = settings->soundOn;
}

void PooledAudio::DespawnAfter(float seconds)
{
    Invoke(ravlex::StringNew(names::PooledAudioDespawnName), seconds);
}

void PooledAudio::Despawn()
{
    ObjectPool::Despawn(AsClass<TavixEngine::GameObject>(GetGameObject()));
}

void ClipPlayer::Play()
{
    if (!TavixEngine::Alive(soundClip))
        return;
    SoundPlayer* player = ravlex::NullCheck(GameServices::Instance()->GetSoundPlayer());
    player->PlayClipAt(soundClip, AsClass<TavixEngine::Transform>(GetTransform()), false, volume, 1.0f);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SoundPlayer, "Assembly-CSharp.dll", "TavixGame", "SoundPlayer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(musicOn, soundOn);
    RAVLEX_FIELD(musicObject, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(musicParent, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(clipCache, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_METHODS(PlaySound, PlaySoundAt, PlaySoundWithVolume, PlayClip, PlaySoundAtAnchor, PlayClipAt, StopSound,
                   FindClip, LoadClip, PreloadClips, PlayMusic, StopMusic, ResumeMusic, ApplySettings, GetMusicOn,
                   GetSoundOn, GetMusicObject);
}

RAVLEX_DEFINE_CLASS(game::PooledAudio, "Assembly-CSharp.dll", "TavixGame", "PooledAudio")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(DespawnAfter, Despawn);
}

RAVLEX_DEFINE_CLASS(game::ClipPlayer, "Assembly-CSharp.dll", "TavixGame", "ClipPlayer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundClip, volume);
    RAVLEX_METHODS(Play);
}
