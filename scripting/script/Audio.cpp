// Audio: registration in the engine's managed library and the members over the audio bindings file.
#include "scripting/script/Audio.h"

#include "scripting/script/AudioBindings.h"

namespace TavixEngine {

namespace {
// Forwards the script members of the sound classes to the audio internal calls and registers the
// four classes under their managed names. The shared table expands here, inside an unnamed
// namespace, into the functions such as AudioSource_Play that the members below call with this as
// first argument. The members keep no state and check nothing themselves, so clamping, refused
// values and destroyed objects are dealt with behind the calls.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_AUDIO_CALLS)
} // namespace

float AudioClip::get_length() { return AudioClip_get_length(this); }

float AudioSource::get_volume() { return AudioSource_get_volume(this); }
void AudioSource::set_volume(float value) { AudioSource_set_volume(this, value); }
float AudioSource::get_pitch() { return AudioSource_get_pitch(this); }
void AudioSource::set_pitch(float value) { AudioSource_set_pitch(this, value); }
// The call is typed to return a plain ravlex::Object*, and static_cast does no runtime check, so
// this relies on the engine handing back a clip or null.
AudioClip* AudioSource::get_clip() { return static_cast<AudioClip*>(AudioSource_get_clip(this)); }
void AudioSource::set_clip(AudioClip* value) { AudioSource_set_clip(this, value); }
// Both overloads share the one internal call, which takes a delay; 0 samples means now.
void AudioSource::Play() { AudioSource_Play(this, 0); }
// The count is taken at 44100 Hz whatever the clip's own rate: 22050 waits half a second.
void AudioSource::Play(uint64_t delaySamples) { AudioSource_Play(this, delaySamples); }
void AudioSource::Stop() { AudioSource_Stop(this); }
bool AudioSource::get_isPlaying() { return AudioSource_get_isPlaying(this); }
// The internal call exists only with a scale, so this overload supplies 1.0, which leaves the
// volume unscaled.
void AudioSource::PlayOneShot(AudioClip* clip) { AudioSource_PlayOneShot(this, clip, 1.0f); }
void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) { AudioSource_PlayOneShot(this, clip, volumeScale); }
void AudioSource::set_loop(bool value) { AudioSource_set_loop(this, value); }
void AudioSource::set_playOnAwake(bool value) { AudioSource_set_playOnAwake(this, value); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::AudioClip, "TavixEngine.dll", "TavixEngine", "AudioClip")
{
    using T = TavixEngine::AudioClip;
    // The parent named here has to match the C++ base in Audio.h; a clip is an Object and not a
    // Behaviour.
    b.Parent<TavixEngine::Object>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_length", &T::get_length);
}

RAVLEX_DEFINE_CLASS(TavixEngine::AudioBehaviour, "TavixEngine.dll", "TavixEngine", "AudioBehaviour")
{
    // Adds no methods of its own; it is registered because the source and the listener name it as
    // their parent.
    b.Parent<TavixEngine::Behaviour>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::AudioSource, "TavixEngine.dll", "TavixEngine", "AudioSource")
{
    using T = TavixEngine::AudioSource;
    b.Parent<TavixEngine::AudioBehaviour>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_volume", &T::get_volume);
    b.Method("set_volume", &T::set_volume);
    b.Method("get_pitch", &T::get_pitch);
    b.Method("set_pitch", &T::set_pitch);
    b.Method("get_clip", &T::get_clip);
    b.Method("set_clip", &T::set_clip);
    // Play is overloaded, so &T::Play alone would be ambiguous; the cast picks the signature, and
    // both overloads register under one name.
    b.Method("Play", static_cast<void (T::*)()>(&T::Play));
    b.Method("Play", static_cast<void (T::*)(uint64_t)>(&T::Play));
    b.Method("Stop", &T::Stop);
    b.Method("get_isPlaying", &T::get_isPlaying);
    b.Method("PlayOneShot", static_cast<void (T::*)(TavixEngine::AudioClip*)>(&T::PlayOneShot));
    b.Method("PlayOneShot", static_cast<void (T::*)(TavixEngine::AudioClip*, float)>(&T::PlayOneShot));
    b.Method("set_loop", &T::set_loop);
    b.Method("set_playOnAwake", &T::set_playOnAwake);
}

RAVLEX_DEFINE_CLASS(TavixEngine::AudioListener, "TavixEngine.dll", "TavixEngine", "AudioListener")
{
    b.Parent<TavixEngine::AudioBehaviour>().Flags(ravlex::TypeAttributes::Sealed);
}
