// SoundProbe: the sound player and the settings in the player. It starts the services, asks for a missing clip,
// plays two sounds, a looping one it stops later and a music track, flips the music (left half of the screen) and
// sound (right half) switches through the settings on taps, then loads the fight scene and plays there through the
// audio pool, logging every step as a "Sound: ..." line with the frame's time.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct AudioSource;
}

namespace e2e_scripts {

struct SoundProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    TavixEngine::AudioSource* m_Loop = nullptr;  // the looping sound until it is stopped
    bool m_Hooked = false;                       // the fight pool's copies report their spawns

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SoundProbe)
