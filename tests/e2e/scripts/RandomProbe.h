// RandomProbe: a test script component that logs, from its Start, draws of every random source a script reaches:
// the engine's Random (values as their float bits, and integer ranges), an unseeded System.Random and Guid.NewGuid.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

// Lines "RandomProbe: value N bits XXXXXXXX", "RandomProbe: range MIN MAX N", "RandomProbe: system N" and
// "RandomProbe: guid TEXT", in that order.
struct RandomProbe : TavixEngine::MonoBehaviour {
    bool m_SeedInAwake = false; // Awake sets Random.seed = m_AwakeSeed first
    int32_t m_AwakeSeed = 0;

    void Awake();
    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::RandomProbe)
