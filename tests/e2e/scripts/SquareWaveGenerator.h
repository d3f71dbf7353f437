// SquareWaveGenerator: a test script audio filter that writes a square wave over every block it is handed: 100
// frames a period, +0.5 for the first 50 and -0.5 for the rest, the same on every channel. On a source without a
// clip it is the source's whole sound.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct SquareWaveGenerator : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0; // frames written so far

    void OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t channels);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SquareWaveGenerator)
