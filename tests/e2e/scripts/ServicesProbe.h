// ServicesProbe: a test script component that exercises Time, Random, PlayerPrefs and Mathf from script code
// and logs what they answered, one "Services: ..." line each.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ServicesProbe : TavixEngine::MonoBehaviour {
    int32_t m_FixedStepsLogged = 0;
    int32_t m_UpdatesLogged = 0;

    // Random, Mathf, the time scale and the preferences: once.
    void Start();
    // The clock scripts see in the first fixed steps and frames.
    void FixedUpdate();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ServicesProbe)
