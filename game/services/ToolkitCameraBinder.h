// ToolkitCameraBinder: hands the active camera's toolkit camera to the camera anchor beside it, and the active
// camera to the buttons on its object and below.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct ToolkitCameraBinder : TavixEngine::MonoBehaviour {
    ToolkitCameraBinder() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ToolkitCameraBinder, TavixEngine::MonoBehaviour)

    void Start() { Bind(); }
    void OnLevelWasLoaded(int32_t) { Bind(); }
    // Needs the services' scene loader (NullReferenceException before they start); no camera changes nothing.
    void Bind();
    void BindIfUnset();
    // Bind, then every button on the object and below, inactive ones too.
    void BindWithChildren();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ToolkitCameraBinder)
