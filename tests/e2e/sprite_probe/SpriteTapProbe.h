// SpriteTapProbe: on each touch that begins, a ray from the camera through the touch point; a sprite whose collider
// it hits is switched to the named sprite of its collection, and the probe logs what it hit and what now shows.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct Camera;
}

namespace game {
struct sp2dBaseSprite;
}

namespace e2e_scripts {

struct SpriteTapProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;
    ravlex::String* m_SwitchTo = nullptr; // the sprite name a hit sprite switches to
    // When set, Start hands it a null collection to switch to (the runtime's null-reference error).
    game::sp2dBaseSprite* m_NullSwitchTarget = nullptr;

    // Logs whether Shader.Find reaches the toolkit's sprite shaders by the registry's names, then makes the null
    // switch it is asked for.
    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SpriteTapProbe)
