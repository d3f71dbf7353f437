// GUIScrolling: what sliders and scroll regions keep between GUI events, found again by their control IDs.
#pragma once

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

struct SliderDragState : ravlex::Object {
    float startOffset = 0;
    float startValue = 0;
    bool dragging = false;

    SliderDragState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SliderDragState, ravlex::Object)
};

struct ScrollRegionState : ravlex::Object {
    Rect outerRect{0, 0, 0, 0};
    Rect visibleArea{0, 0, 0, 0};
    Rect contentRect{0, 0, 0, 0};
    Vector2 scrollOffset{0, 0};
    bool pendingApply = false;

    ScrollRegionState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ScrollRegionState, ravlex::Object)
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::SliderDragState)
RAVLEX_DECLARE_CLASS(TavixEngine::ScrollRegionState)
