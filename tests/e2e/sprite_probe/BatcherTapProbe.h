// BatcherTapProbe: on each touch that begins, a ray from the camera through the touch point into the physics scene,
// logging the hit point and distance; the second tap first makes the batcher flatten its depth.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Camera;
}

namespace game {
struct sp2dStaticSpriteBatcher;
}

namespace e2e_scripts {

struct BatcherTapProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;
    game::sp2dStaticSpriteBatcher* m_Batcher = nullptr;
    int32_t tapCount = 0; // touches begun so far

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::BatcherTapProbe)
