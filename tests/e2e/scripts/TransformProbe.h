// TransformProbe: a test script component on a child game object that moves itself through the Transform script
// API inside tavix-player, one step in world space each frame, and logs "Transform: ..." lines: where it starts,
// what the hierarchy answers, and where it is after ten moves.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TransformProbe : TavixEngine::MonoBehaviour {
    int32_t m_Moves = 0;

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TransformProbe)
