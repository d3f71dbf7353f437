// Plane: normal and distance; the signed distance of p is normal . p + distance, and 0 or more is in front.
#pragma once

#include "core/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    constexpr float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
