// TouchRay: the sprite probes' ray from a camera through a touch point into the physics scene, and the point as
// the probes log it.
#pragma once

#include "scripting/script/Vector2.h"

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct Camera;
struct RaycastHit;
} // namespace TavixEngine

namespace e2e_scripts {

// "(x, y)" in the script runtime's float formatting.
ravlex::String* TouchPointText(TavixEngine::Vector2 at);
// True when the ray hits a collider at any distance on the default layers.
bool CastTouchRay(TavixEngine::Camera* camera, TavixEngine::Vector2 at, TavixEngine::RaycastHit* outHit);

} // namespace e2e_scripts
