// ConnectivityProbe: a test script component that asks the SDK's connectivity probe, as the game's scripts ask it
// before online features, in its 5th and 15th update, and logs each answer with its update
// ("Connectivity: frame N True" or "... False").
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ConnectivityProbe : TavixEngine::MonoBehaviour {
    int32_t m_Updates = 0;

    ConnectivityProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ConnectivityProbe, TavixEngine::MonoBehaviour)

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ConnectivityProbe)
