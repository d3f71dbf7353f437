// CameraDepthPlacer: puts its object half the active camera's depth in front of the camera's z when it starts, once
// the services have their scene loader.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct CameraDepthPlacer : TavixEngine::MonoBehaviour {
    CameraDepthPlacer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CameraDepthPlacer, TavixEngine::MonoBehaviour)

    void Start() { Place(); }
    // (x, y, camera z - 0.5 camera depth); nothing without a scene loader or an active camera.
    void Place();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::CameraDepthPlacer)
