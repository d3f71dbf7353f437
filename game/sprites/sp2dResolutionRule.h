// sp2dResolutionRule: one entry of the toolkit camera's rule list: the screen size it applies to, how it scales the
// design area and where it places it.
#pragma once

#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {

// Values of sp2dResolutionRule::scaleMode; any other value scales as Fixed.
enum class CameraScaleMode : int32_t { Fixed = 0, FitWidth = 1, FitHeight = 2, FitInside = 3, Stretch = 4, PixelSteps = 5 };

struct sp2dResolutionRule : ravlex::Object {
    sp2dResolutionRule() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dResolutionRule, ravlex::Object)

    ravlex::String* ruleName = nullptr;  // stored with the rule, read by nothing at run time
    int32_t matchWidth = -1;             // screen width in pixels; -1 matches any
    int32_t matchHeight = -1;            // screen height in pixels; -1 matches any
    float fixedScale = 1.0f;             // the scale of a Fixed rule
    TavixEngine::Vector2 fixedOffset{};  // pixels, applied negated, when placement is not 1
    int32_t scaleMode = 0;               // a CameraScaleMode value
    int32_t placement = 1;               // 1 centres the design area on the screen
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::CameraScaleMode)
RAVLEX_DECLARE_CLASS(game::sp2dResolutionRule)
