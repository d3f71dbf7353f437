// Queries: ray casts against the shapes of a scene and of one shape, and the bounds-overlap query.
//
// Every query honours the group mask (bit g lets shapes of group g in); the ray casts also leave out shapes hidden
// from ray casts (kShapeDisableRaycasting). Scenes visit actors in creation order and each actor's shapes in their order, so
// raycastAllShapes reports hits in that order, not by distance, and overlapAABBShapes fills shapes in that order.
// Rays are an origin and a unit direction; a ray with a part that is not finite, or a maximum distance below 0 or
// not a number, hits nothing.
#pragma once

#include "kits/physics/PhysMath.h"

#include <cstdint>

namespace physkit
{
class Shape;

struct Ray
{
    Vec3 orig;
    Vec3 dir;  // unit
};

enum ShapesType : uint32_t
{
    kStaticShapes = 1,   // shapes of static actors
    kDynamicShapes = 2,  // shapes of actors with a body
    kAllShapes = 3,
};

// What a hit asks for; the ray tests here fill every field whatever is asked, the flags are kept for callers.
enum RaycastBit : uint32_t
{
    kRaycastShape = 1,
    kRaycastImpact = 2,
    kRaycastNormal = 4,
    kRaycastFaceIndex = 8,
    kRaycastDistance = 16,
    kRaycastUV = 32,
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;   // unit, facing the ray's origin side of the surface
    uint32_t faceID = 0;  // triangle index; 0 for shapes without triangles
    float distance = 0.0f;
    float u = 0.0f;       // inside the triangle; 0 for shapes without triangles
    float v = 0.0f;
    uint32_t flags = 0;   // the RaycastBit set asked for
};

class UserRaycastReport
{
public:
    virtual ~UserRaycastReport() = default;
    // Answer false to stop the cast.
    virtual bool onHit(const RaycastHit& hit) = 0;
};

// The nearest entry of the ray into one shape's surface within maxDistance. A ray that starts inside a solid shape
// hits it at distance 0, with the normal opposite to the direction.
bool RaycastShape(const Shape& shape, const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit);
} // namespace physkit
