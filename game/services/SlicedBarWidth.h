// SlicedBarWidth: a bar drawn by the sliced sprite on its object, whose width shows a fraction of its base width.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct SlicedBarWidth : TavixEngine::MonoBehaviour {
    SlicedBarWidth() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SlicedBarWidth, TavixEngine::MonoBehaviour)

    float baseWidth = 0;  // the sprite's width at fraction 1, in the sprite's units

    // The sprite's size := (baseWidth x fraction, its current height). NullReferenceException without one.
    void SetFraction(float fraction);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SlicedBarWidth)
