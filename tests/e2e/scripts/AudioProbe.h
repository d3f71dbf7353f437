// AudioProbe: a test script component that drives an audio source through the script API inside tavix-player:
// in Start it sets the source's volume, tries a NaN pitch and a one-shot of no clip, and reads the clip's length;
// in its fourth Update it starts the source 44100 samples later with the deprecated Play(delay). Each step logs an
// "Audio: ..." line.
#pragma once

#include "scripting/script/Audio.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct AudioProbe : TavixEngine::MonoBehaviour {
    TavixEngine::AudioSource* m_Source = nullptr;  // the delayed source, set in the level
    int32_t m_Updates = 0;

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::AudioProbe)
