// FarPlayProbe: a test script component that starts its audio source with the deprecated Play(delay) and the
// largest delay a script can give, ulong.MaxValue samples, in its first Update, and logs
// "FarPlay: Play(ulong.MaxValue), playing BOOL" then, in its tenth Update, "FarPlay: later, playing BOOL".
#pragma once

#include "scripting/script/Audio.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct FarPlayProbe : TavixEngine::MonoBehaviour {
    TavixEngine::AudioSource* m_Source = nullptr;  // set in the level
    int32_t m_Updates = 0;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FarPlayProbe)
