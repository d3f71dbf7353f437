// CameraDepthPlacer: puts its object half the active camera's depth in front of the camera's z when it starts. The
// active camera is the scene loader's, which the services hand in through the finder below while they run.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Camera;
}

namespace game {

// The scene loader's active camera lookup; null while there is no scene loader. A plain function: it holds no
// script reference.
using ActiveCameraFinder = TavixEngine::Camera* (*)();
void SetActiveCameraFinder(ActiveCameraFinder finder);
ActiveCameraFinder GetActiveCameraFinder();

struct CameraDepthPlacer : TavixEngine::MonoBehaviour {
    CameraDepthPlacer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CameraDepthPlacer, TavixEngine::MonoBehaviour)

    void Start() { Place(); }
    // (x, y, camera z - 0.5 camera depth); nothing without a scene loader or an active camera.
    void Place();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::CameraDepthPlacer)
