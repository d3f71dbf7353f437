// Ray: an origin and a direction; distances along it are in units of the direction.
#pragma once

#include "core/Vector3.h"

struct Ray
{
    Vector3f origin;
    Vector3f direction;

    constexpr Ray() = default;
    constexpr Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}

    constexpr Vector3f GetPoint(float t) const { return origin + direction * t; }
};
