// Queries: analytic ray tests of the kit's primitives in their own frame, and the scene walks over them.
#include "kits/physics/Queries.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"

#include <algorithm>
#include <cmath>

namespace physkit
{
namespace
{
constexpr float kParallel = 1e-12f;

// A hit in the shape's frame: distance along the ray and the outward normal there.
struct LocalHit
{
    float t = 0.0f;
    Vec3 normal;
};

bool RayUsable(const Ray& ray, float maxDistance)
{
    return IsFinite(ray.orig) && IsFinite(ray.dir) && maxDistance >= 0.0f;
}

bool RayBox(Vec3 o, Vec3 d, Vec3 h, float maxDistance, LocalHit& out)
{
    const float origin[3] = {o.x, o.y, o.z};
    const float dir[3] = {d.x, d.y, d.z};
    const float half[3] = {h.x, h.y, h.z};
    float enter = -INFINITY, exit = INFINITY;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(dir[axis]) < kParallel)
        {
            if (origin[axis] < -half[axis] || origin[axis] > half[axis])
                return false;
            continue;
        }
        float t1 = (-half[axis] - origin[axis]) / dir[axis];
        float t2 = (half[axis] - origin[axis]) / dir[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > enter)
        {
            enter = t1;
            enterAxis = axis;
        }
        exit = std::min(exit, t2);
    }
    if (enter > exit || exit < 0.0f)
        return false;
    if (enter <= 0.0f || enterAxis < 0)
    {
        out.t = 0.0f;
        out.normal = -d;
        return true;
    }
    if (enter > maxDistance)
        return false;
    out.t = enter;
    float n[3] = {0.0f, 0.0f, 0.0f};
    n[enterAxis] = dir[enterAxis] > 0.0f ? -1.0f : 1.0f;
    out.normal = {n[0], n[1], n[2]};
    return true;
}

// Entry into a sphere of the given centre; false when the ray points away from it or misses. The discriminant is
// taken from the ray's nearest approach to the centre, which keeps its precision for thin shapes far away.
bool RaySphereEntry(Vec3 o, Vec3 d, Vec3 centre, float radius, float& t)
{
    const Vec3 m = o - centre;
    const float b = Dot(m, d);
    const float c = Dot(m, m) - radius * radius;
    if (c > 0.0f && b > 0.0f)
        return false;
    const Vec3 nearest = m - d * b;
    const float disc = radius * radius - Dot(nearest, nearest);
    if (disc < 0.0f)
        return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

bool RaySphere(Vec3 o, Vec3 d, float radius, float maxDistance, LocalHit& out)
{
    if (Dot(o, o) <= radius * radius)
    {
        out.t = 0.0f;
        out.normal = -d;
        return true;
    }
    float t = 0.0f;
    if (!RaySphereEntry(o, d, Vec3{}, radius, t) || t > maxDistance)
        return false;
    out.t = t;
    out.normal = (o + d * t) * (1.0f / radius);
    return true;
}

// Along Y, the cylinder part between y = -height/2 and +height/2.
bool RayCapsule(Vec3 o, Vec3 d, float radius, float height, float maxDistance, LocalHit& out)
{
    const float halfHeight = 0.5f * height;
    const float nearestY = std::clamp(o.y, -halfHeight, halfHeight);
    const Vec3 fromAxis = o - Vec3{0.0f, nearestY, 0.0f};
    if (Dot(fromAxis, fromAxis) <= radius * radius)
    {
        out.t = 0.0f;
        out.normal = -d;
        return true;
    }
    float best = INFINITY;
    // The side: (ox + t dx)^2 + (oz + t dz)^2 = r^2 with y inside the cylinder.
    const float a = d.x * d.x + d.z * d.z;
    if (a > kParallel)
    {
        // Nearest approach to the axis in the xz plane, as for the sphere.
        const float along = -(o.x * d.x + o.z * d.z) / a;
        const float nx = o.x + d.x * along, nz = o.z + d.z * along;
        const float disc = (radius * radius - (nx * nx + nz * nz)) / a;
        if (disc >= 0.0f)
        {
            const float t = along - std::sqrt(disc);
            const float y = o.y + t * d.y;
            if (t >= 0.0f && y >= -halfHeight && y <= halfHeight)
                best = t;
        }
    }
    for (float capY : {-halfHeight, halfHeight})
    {
        float t = 0.0f;
        if (RaySphereEntry(o, d, Vec3{0.0f, capY, 0.0f}, radius, t) && t < best)
            best = t;
    }
    if (!(best <= maxDistance))
        return false;
    const Vec3 p = o + d * best;
    const Vec3 axisPoint{0.0f, std::clamp(p.y, -halfHeight, halfHeight), 0.0f};
    out.t = best;
    out.normal = (p - axisPoint) * (1.0f / radius);
    return true;
}

bool ShapeSelected(const Shape& shape, uint32_t shapesType, uint32_t groups, bool forRays)
{
    const uint32_t kind = shape.getActor().isDynamic() ? kDynamicShapes : kStaticShapes;
    if ((shapesType & kind) == 0 || ((groups >> shape.getGroup()) & 1u) == 0)
        return false;
    return !forRays || !shape.getFlag(kShapeDisableRaycasting);
}

// Calls visit(shape) for every selected shape in actor and shape order, until it answers false.
template <class Visit>
void ForEachShape(const Scene& scene, uint32_t shapesType, uint32_t groups, bool forRays, Visit visit)
{
    for (Actor* actor : scene.state().actors)
    {
        Shape* const* shapes = actor->getShapes();
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
            if (ShapeSelected(*shapes[i], shapesType, groups, forRays) && !visit(*shapes[i]))
                return;
    }
}

bool Overlaps(const Bounds3& a, const Bounds3& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}
} // namespace

bool RaycastShape(const Shape& shape, const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit)
{
    if (!RayUsable(ray, maxDistance))
        return false;
    const Pose pose = shape.getGlobalPose();
    const Vec3 o = MultiplyTransposed(pose.M, ray.orig - pose.t);
    const Vec3 d = MultiplyTransposed(pose.M, ray.dir);
    LocalHit local;
    bool found = false;
    Shape& target = const_cast<Shape&>(shape);
    if (BoxShape* box = target.isBox())
        found = RayBox(o, d, box->getDimensions(), maxDistance, local);
    else if (SphereShape* sphere = target.isSphere())
        found = RaySphere(o, d, sphere->getRadius(), maxDistance, local);
    else if (CapsuleShape* capsule = target.isCapsule())
        found = RayCapsule(o, d, capsule->getRadius(), capsule->getHeight(), maxDistance, local);
    if (!found)
        return false;
    hit.shape = &target;
    hit.distance = local.t;
    hit.worldImpact = ray.orig + ray.dir * local.t;
    hit.worldNormal = Multiply(pose.M, local.normal);
    hit.faceID = 0;
    hit.u = 0.0f;
    hit.v = 0.0f;
    hit.flags = hintFlags;
    return true;
}

bool Shape::raycast(const Ray& ray, float maxDistance, uint32_t hintFlags, RaycastHit& hit, bool firstHit) const
{
    (void)firstHit;  // a primitive has one entry point
    return RaycastShape(*this, ray, maxDistance, hintFlags, hit);
}

Shape* Scene::raycastClosestShape(const Ray& ray, uint32_t shapesType, RaycastHit& hit, uint32_t groups,
                                  float maxDistance, uint32_t hintFlags) const
{
    if (!RayUsable(ray, maxDistance))
        return nullptr;
    Shape* closest = nullptr;
    ForEachShape(*this, shapesType, groups, true, [&](Shape& shape) {
        RaycastHit candidate;
        if (RaycastShape(shape, ray, maxDistance, hintFlags, candidate) &&
            (closest == nullptr || candidate.distance < hit.distance))
        {
            hit = candidate;
            closest = &shape;
        }
        return true;
    });
    return closest;
}

bool Scene::raycastAnyShape(const Ray& ray, uint32_t shapesType, uint32_t groups, float maxDistance) const
{
    if (!RayUsable(ray, maxDistance))
        return false;
    bool any = false;
    ForEachShape(*this, shapesType, groups, true, [&](Shape& shape) {
        RaycastHit candidate;
        any = RaycastShape(shape, ray, maxDistance, kRaycastShape, candidate);
        return !any;
    });
    return any;
}

uint32_t Scene::raycastAllShapes(const Ray& ray, UserRaycastReport& report, uint32_t shapesType, uint32_t groups,
                                 float maxDistance, uint32_t hintFlags) const
{
    if (!RayUsable(ray, maxDistance))
        return 0;
    uint32_t count = 0;
    ForEachShape(*this, shapesType, groups, true, [&](Shape& shape) {
        RaycastHit candidate;
        if (!RaycastShape(shape, ray, maxDistance, hintFlags, candidate))
            return true;
        ++count;
        return report.onHit(candidate);
    });
    return count;
}

uint32_t Scene::overlapAABBShapes(const Bounds3& worldBounds, uint32_t shapesType, uint32_t maxShapes, Shape** shapes,
                                  uint32_t groups) const
{
    uint32_t count = 0;
    if (maxShapes == 0 || shapes == nullptr)
        return 0;
    ForEachShape(*this, shapesType, groups, false, [&](Shape& shape) {
        Bounds3 bounds;
        shape.getWorldBounds(bounds);
        if (Overlaps(bounds, worldBounds))
            shapes[count++] = &shape;
        return count < maxShapes;
    });
    return count;
}
} // namespace physkit
