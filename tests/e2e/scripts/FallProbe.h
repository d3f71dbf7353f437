// FallProbe: a test script component on a falling rigid body that logs, in every FixedUpdate, how many fixed steps
// it saw before this one and its game object's height as the float's bits ("Fall: N BITS"), so the test compares
// the simulated heights exactly.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct FallProbe : TavixEngine::MonoBehaviour {
    int32_t m_Steps = 0;

    void FixedUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FallProbe)
