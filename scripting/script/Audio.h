// Audio: the script classes of sound: clips, the audio behaviour base, sources and the listener. Every instance
// member raises NullReferenceException (empty message) for a destroyed object.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

struct AudioClip : Object {
    AudioClip() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AudioClip, Object)

    // Seconds; 0 for a clip without a sound.
    float get_length();
};

struct AudioBehaviour : Behaviour {
    AudioBehaviour() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AudioBehaviour, Behaviour)
};

struct AudioSource : AudioBehaviour {
    AudioSource() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AudioSource, AudioBehaviour)

    float get_volume();
    // Clamped to 0 to 1.
    void set_volume(float value);
    float get_pitch();
    // Infinite and NaN values are refused with a warning; nothing changes.
    void set_pitch(float value);
    AudioClip* get_clip();
    // Another clip stops the source first; null is allowed.
    void set_clip(AudioClip* value);
    // Now.
    void Play();
    // Deprecated: after delaySamples at 44100 Hz, with a warning that says so.
    void Play(uint64_t delaySamples);
    void Stop();
    bool get_isPlaying();
    // A null or destroyed clip does nothing.
    void PlayOneShot(AudioClip* clip);
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void set_loop(bool value);
    void set_playOnAwake(bool value);
};

struct AudioListener : AudioBehaviour {
    AudioListener() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AudioListener, AudioBehaviour)
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AudioClip)
RAVLEX_DECLARE_CLASS(TavixEngine::AudioBehaviour)
RAVLEX_DECLARE_CLASS(TavixEngine::AudioSource)
RAVLEX_DECLARE_CLASS(TavixEngine::AudioListener)
