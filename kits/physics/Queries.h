// Queries: ray casts against the shapes of a scene and of one shape, the bounds-overlap query, and the sphere and
// capsule sweeps and overlap tests.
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
    uint32_t faceID = 0;  // a triangle mesh's source face, a convex mesh's hull face; 0 for the primitives
    float distance = 0.0f;
    float u = 0.0f;       // the impact is (1 - u - v) p0 + u p1 + v p2 of that triangle (a convex face's fan
    float v = 0.0f;       // triangle); 0 for the primitives
    uint32_t flags = 0;   // the RaycastBit set asked for
};

class UserRaycastReport
{
public:
    virtual ~UserRaycastReport() = default;
    // Answer false to stop the cast.
    virtual bool onHit(const RaycastHit& hit) = 0;
};

// A solid ball.
struct Sphere
{
    Vec3 center;
    float radius = 0.0f;  // > 0
};

// The points within radius of the segment p0-p1 (a sphere when the two are the same).
struct Capsule
{
    Vec3 p0;
    Vec3 p1;
    float radius = 0.0f;  // > 0
};

// What a sweep visits: the low bits are a ShapesType; without kSweepAllHits only the nearest hit is reported.
enum SweepFlag : uint32_t
{
    kSweepStatics = kStaticShapes,
    kSweepDynamics = kDynamicShapes,
    kSweepAllHits = 4,
};

struct SweepHit
{
    Shape* shape = nullptr;
    float t = 0.0f;    // the fraction of the motion travelled at first touch, 0..1; 0 when they overlap at the start
    Vec3 point;        // the touching point on the hit shape's surface
    Vec3 normal;       // unit, from the hit shape towards the swept volume; against the motion when
                       // overlapping at the start (zero for a zero motion)
};

// Triangle meshes are hit from both sides (the normal faces the ray's origin); a ray from inside a convex mesh hits it
// at distance 0. Sweeps and overlap tests take a triangle mesh as its surface (it has no inside). Sweeps and overlap
// tests leave out queries with a part that is not finite or a radius that is not above 0, and
// motions that are not finite. Sweeps pass through triggers (they stop nothing); overlap tests report them, so a
// caller can tell them apart. Hidden-from-ray-casts shapes take part in both.

// Whether the volume of the capsule touches or overlaps the shape.
bool OverlapShape(const Shape& shape, const Capsule& capsule);
// The first touch of the capsule moved by motion against one shape; false when it never touches.
bool SweepShape(const Shape& shape, const Capsule& capsule, Vec3 motion, SweepHit& hit);

// The nearest entry of the ray into one shape's surface within maxDistance. A ray that starts inside a solid shape
// hits it at distance 0, with the normal opposite to the direction.
bool RaycastShape(const Shape& shape, const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit);
} // namespace physkit
