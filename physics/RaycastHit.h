// RaycastHit: one hit of a scene or collider ray cast. Script code sees the same fields in the same order, with the
// collider's script object where the native side keeps the collider.
#pragma once

#include <cstdint>

#include "core/Vector2.h"
#include "core/Vector3.h"

class Collider;

namespace physkit
{
struct RaycastHit;
} // namespace physkit

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;
    float distance = 0.0f;
    Vector2f barycentricCoordinate;
    Collider* collider = nullptr;
};

// The kit's hit as the engine's: the collider is the hit shape's owner.
void FillRaycastHit(const physkit::RaycastHit& kitHit, RaycastHit& hit);
// The largest finite float stands for an infinite maximum distance; anything else passes unchanged.
float ClampRaycastDistance(float maxDistance);
