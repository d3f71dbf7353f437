// PartnerDestroyer: a test script component that destroys the game object it is given at a given frame, as one
// script of a game does to an object others still hold.
#pragma once

#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct PartnerDestroyer : TavixEngine::MonoBehaviour {
    TavixEngine::GameObject* m_Victim = nullptr; // from the level data
    int32_t m_AtFrame = 0;                       // 1 is the first Update
    int32_t m_Frame = 0;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PartnerDestroyer)
