// TweenFinite: what the transform tweens write: a component that is not a finite number becomes 0, as the
// transform itself does when it loads, so an infinite amount or a NaN position never reaches a transform.
#pragma once

#include "scripting/script/Vector3.h"

#include <cmath>

namespace game {

inline TavixEngine::Vector3 FiniteOrZero(TavixEngine::Vector3 v)
{
    auto finite = [](float c) { return std::isfinite(c) ? c : 0.0f; };
    return TavixEngine::Vector3{finite(v.x), finite(v.y), finite(v.z)};
}

} // namespace game
