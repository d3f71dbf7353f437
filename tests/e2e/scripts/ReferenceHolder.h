// ReferenceHolder: a test script component that keeps a reference to a game object another script destroys, and
// logs each frame what script code sees through it: one "Holder: ..." line per frame.
#pragma once

#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ReferenceHolder : TavixEngine::MonoBehaviour {
    TavixEngine::GameObject* m_Held = nullptr; // from the level data
    int32_t m_Frame = 0;
    int32_t m_DeadCalls = 0; // calls tried through the reference once it was dead

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ReferenceHolder)
