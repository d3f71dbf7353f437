// AudioBindings: the internal calls of TavixEngine.AudioClip and TavixEngine.AudioSource, shared by the
// script-side wrappers and the engine's registrar. Play's delay is in samples at 44100 Hz.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

// Lists the audio internal calls once, each row giving a C++ name, the managed signature text and
// the C++ function type; the macro passed as X decides what a row turns into. Text and type must
// agree: Play(System.UInt64) goes with void(ravlex::Object*, uint64_t), where the receiver shows
// only in the type. Clips cross as plain ravlex::Object pointers, so the script side casts them
// back. Play and PlayOneShot have one row each, in their longest form, and the shorter overloads
// are mapped onto it by the wrappers. Each row but the last needs its trailing backslash, or the
// table ends early.
#define TAVIX_AUDIO_CALLS(X)                                                                                        \
    X(AudioClip_get_length, "TavixEngine.AudioClip::get_length()", float(ravlex::Object*))                          \
    X(AudioSource_get_volume, "TavixEngine.AudioSource::get_volume()", float(ravlex::Object*))                      \
    X(AudioSource_set_volume, "TavixEngine.AudioSource::set_volume(System.Single)", void(ravlex::Object*, float))   \
    X(AudioSource_get_pitch, "TavixEngine.AudioSource::get_pitch()", float(ravlex::Object*))                        \
    X(AudioSource_set_pitch, "TavixEngine.AudioSource::set_pitch(System.Single)", void(ravlex::Object*, float))     \
    X(AudioSource_get_clip, "TavixEngine.AudioSource::get_clip()", ravlex::Object*(ravlex::Object*))                \
    X(AudioSource_set_clip, "TavixEngine.AudioSource::set_clip(TavixEngine.AudioClip)",                             \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(AudioSource_Play, "TavixEngine.AudioSource::Play(System.UInt64)", void(ravlex::Object*, uint64_t))            \
    X(AudioSource_Stop, "TavixEngine.AudioSource::Stop()", void(ravlex::Object*))                                   \
    X(AudioSource_get_isPlaying, "TavixEngine.AudioSource::get_isPlaying()", bool(ravlex::Object*))                 \
    X(AudioSource_PlayOneShot, "TavixEngine.AudioSource::PlayOneShot(TavixEngine.AudioClip,System.Single)",         \
      void(ravlex::Object*, ravlex::Object*, float))                                                                \
    X(AudioSource_set_loop, "TavixEngine.AudioSource::set_loop(System.Boolean)", void(ravlex::Object*, bool))       \
    X(AudioSource_set_playOnAwake, "TavixEngine.AudioSource::set_playOnAwake(System.Boolean)",                      \
      void(ravlex::Object*, bool))
