// DisplayProfileHook: the services' display profile applied to the toolkit camera, for callers outside the
// services.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct DisplayProfileHook : TavixEngine::MonoBehaviour {
    DisplayProfileHook() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DisplayProfileHook, TavixEngine::MonoBehaviour)

    // DisplayProfile::ApplyCameraOverride of the services' profile, and its two floats.
    static TavixEngine::Vector2 Apply();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DisplayProfileHook)
