// ControllerProbe: a test script component that walks its game object's character controller (m_Controller, from
// the level data) forward with a fall in every FixedUpdate until a move sets the sides flag, logging each move
// ("Controller: N GROUNDED FLAGS xbits ybits") and each hit it hears ("ControllerHit: N NAME nxbits nybits nzbits
// lengthbits"), floats as their bits, which lose nothing.
#pragma once

#include "scripting/script/Collision.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct ControllerProbe : TavixEngine::MonoBehaviour {
    TavixEngine::CharacterController* m_Controller = nullptr;  // from the level data
    float m_Forward = 0.0f;                                    // per FixedUpdate, along +x
    float m_Fall = 0.0f;                                       // per FixedUpdate, along -y
    int32_t m_Steps = 0;
    bool m_AtWall = false;

    void FixedUpdate();
    void OnControllerColliderHit(TavixEngine::ControllerColliderHit* hit);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ControllerProbe)
