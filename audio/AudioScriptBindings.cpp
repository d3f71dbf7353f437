// AudioScriptBindings: the engine's implementations of the internal calls of TavixEngine.AudioClip and
// TavixEngine.AudioSource.
#include "audio/AudioScriptBindings.h"

#include <cmath>
#include <cstring>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/AudioBindings.h"

namespace
{
// Play's delay argument counts samples at this rate.
constexpr double kDelaySampleRate = 44100.0;

// Gives null for a script object without a native object and also for one of another class, and
// leaves it to the caller whether that is an error. The class test has to come before the
// static_cast, which checks nothing itself.
template <class T>
T* ScriptingObjectToAudio(ravlex::Object* object)
{
    Object* native = ScriptingObjectToObject(object);
    return native != nullptr && IsDerivedFrom(native->GetClassID(), T::kClassID) ? static_cast<T*>(native) : nullptr;
}

// A missing or wrong object raises a script exception. The raising call must not return, as the
// pointer is dereferenced right after it.
template <class T>
T& ScriptingObjectToAudioOrThrow(ravlex::Object* object)
{
    T* native = ScriptingObjectToAudio<T>(object);
    if (native == nullptr)
        RaiseNullReferenceForMissingObject(object);
    return *native;
}

AudioSource& SourceOrThrow(ravlex::Object* self)
{
    return ScriptingObjectToAudioOrThrow<AudioSource>(self);
}
} // namespace

namespace AudioBindings
{
float AudioClip_get_length(ravlex::Object* self)
{
    return ScriptingObjectToAudioOrThrow<AudioClip>(self).GetLength();
}

float AudioSource_get_volume(ravlex::Object* self)
{
    return SourceOrThrow(self).GetVolume();
}

void AudioSource_set_volume(ravlex::Object* self, float value)
{
    SourceOrThrow(self).SetVolume(value);
}

float AudioSource_get_pitch(ravlex::Object* self)
{
    return SourceOrThrow(self).GetPitch();
}

void AudioSource_set_pitch(ravlex::Object* self, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    // All eight exponent bits set means infinity or NaN: infinity is 0x7F800000 and is caught, 1.0
    // is 0x3F800000 and passes.
    if ((bits & 0x7F800000u) == 0x7F800000u)
    {
        // Refused with a warning only: the source may be gone, which names no object.
        const AudioSource* source = ScriptingObjectToAudio<AudioSource>(self);
        const InstanceID id = source != nullptr ? source->GetInstanceID() : 0;
        if (std::isnan(value))
            WarningStringObject("Attempt to set pitch to NaN value from script ignored!", id);
        else
            WarningStringObject("Attempt to set pitch to infinite value from script ignored!", id);
        return;
    }
    // Unlike the refusal above, a finite value for a missing source raises an exception.
    SourceOrThrow(self).SetPitch(value);
}

ravlex::Object* AudioSource_get_clip(ravlex::Object* self)
{
    AudioClip* clip = SourceOrThrow(self).GetClip();
    return clip != nullptr ? GetOrCreateScriptingObject(clip) : nullptr;
}

void AudioSource_set_clip(ravlex::Object* self, ravlex::Object* value)
{
    // A null value, or one that is not a clip, arrives as a null pointer and leaves the source
    // without a clip.
    SourceOrThrow(self).SetClip(ScriptingObjectToAudio<AudioClip>(value));
}

// A delay of 22050 samples becomes -0.5 seconds. No delay becomes -0.0, which compares equal to
// 0.0, so AudioSource::Play starts it without waiting.
void AudioSource_Play(ravlex::Object* self, uint64_t delaySamples)
{
    AudioSource& source = SourceOrThrow(self);
    if (delaySamples != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            source.GetInstanceID());
    // A relative wait: negative seconds.
    source.Play(-static_cast<double>(delaySamples) / kDelaySampleRate);
}

void AudioSource_Stop(ravlex::Object* self)
{
    // True also ends the one-shots, not just the main channel.
    SourceOrThrow(self).Stop(true);
}

bool AudioSource_get_isPlaying(ravlex::Object* self)
{
    return SourceOrThrow(self).IsPlaying();
}

void AudioSource_PlayOneShot(ravlex::Object* self, ravlex::Object* clip, float volumeScale)
{
    // The source is resolved first: a missing source raises an exception, while a missing clip
    // just plays nothing.
    AudioSource& source = SourceOrThrow(self);
    if (AudioClip* native = ScriptingObjectToAudio<AudioClip>(clip))
        source.PlayOneShot(*native, volumeScale);
}

void AudioSource_set_loop(ravlex::Object* self, bool value)
{
    SourceOrThrow(self).SetLoop(value);
}

void AudioSource_set_playOnAwake(ravlex::Object* self, bool value)
{
    SourceOrThrow(self).SetPlayOnAwake(value);
}
} // namespace AudioBindings

// Produces RegisterAudioScriptBindings from the call list, so the functions above and the list's
// entries have to agree.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_AUDIO_CALLS, AudioBindings, RegisterAudioScriptBindings)
