// Queries: analytic ray tests of the kit's primitives in their own frame, and the scene walks over them.
#include "kits/physics/Queries.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
    uint32_t faceID = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// What a ray clipped by a solid's slabs or planes does: misses (the interval is empty, behind the origin or past the
// maximum distance), starts inside (distance 0, the normal against the direction) or enters at out.t.
enum class Entry
{
    Miss,
    Inside,
    Entered,
};

Entry ClipEntry(float enter, float exit, int32_t enterIndex, float maxDistance, Vec3 d, LocalHit& out)
{
    if (enter > exit || exit < 0.0f)
        return Entry::Miss;
    if (enter <= 0.0f || enterIndex < 0)
    {
        out.t = 0.0f;
        out.normal = -d;
        return Entry::Inside;
    }
    if (enter > maxDistance)
        return Entry::Miss;
    out.t = enter;
    return Entry::Entered;
}

// Both sides of the triangle: t along the ray, (u, v) the weights of b and c.
bool RayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t, float& u, float& v)
{
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-20f)
        return false;
    const float inverse = 1.0f / det;
    const Vec3 s = o - a;
    u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vec3 q = Cross(s, e1);
    v = Dot(d, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    t = Dot(e2, q) * inverse;
    return t >= 0.0f;
}

// Faces are clipped like a box's slabs; the entry face's fan gives the triangle (u, v) are taken in.
bool RayConvex(Vec3 o, Vec3 d, const ConvexMesh& mesh, float maxDistance, LocalHit& out)
{
    float enter = -INFINITY, exit = INFINITY;
    int32_t enterFace = -1;
    for (uint32_t f = 0; f < mesh.getNbFaces(); ++f)
    {
        const Vec3 n = mesh.faceNormal(f);
        const float distance = Dot(n, o) + mesh.facePlaneD(f);
        const float speed = Dot(n, d);
        if (std::fabs(speed) < kParallel)
        {
            if (distance > 0.0f)
                return false;
            continue;
        }
        const float t = -distance / speed;
        if (speed < 0.0f)
        {
            if (t > enter)
            {
                enter = t;
                enterFace = static_cast<int32_t>(f);
            }
        }
        else
            exit = std::min(exit, t);
    }
    const Entry entry = ClipEntry(enter, exit, enterFace, maxDistance, d, out);
    if (entry != Entry::Entered)
        return entry == Entry::Inside;
    out.normal = mesh.faceNormal(static_cast<uint32_t>(enterFace));
    out.faceID = static_cast<uint32_t>(enterFace);
    uint32_t count = 0;
    const uint32_t* points = mesh.facePoints(out.faceID, count);
    const Vec3 p0 = mesh.getPoints()[points[0]];
    for (uint32_t i = 1; i + 1 < count; ++i)
    {
        float t = 0.0f, u = 0.0f, v = 0.0f;
        // The impact lies on the face's plane: a ray straight at it from outside finds the fan triangle.
        const Vec3 from = o + d * enter + out.normal;
        if (RayTriangle(from, -out.normal, p0, mesh.getPoints()[points[i]], mesh.getPoints()[points[i + 1]], t, u, v))
        {
            out.u = u;
            out.v = v;
            break;
        }
    }
    return true;
}

// The nearest triangle the tree hands over; the ray runs from the original origin whatever segment the tree walks.
class NearestTriangle : public btTriangleCallback
{
public:
    NearestTriangle(const TriangleMesh& mesh, Vec3 o, Vec3 d, float maxDistance)
        : m_Mesh(mesh), m_Origin(o), m_Direction(d), m_Best(maxDistance)
    {
    }
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
    {
        const Vec3 a = FromBullet(triangle[0]), b = FromBullet(triangle[1]), c = FromBullet(triangle[2]);
        float t = 0.0f, u = 0.0f, v = 0.0f;
        if (!RayTriangle(m_Origin, m_Direction, a, b, c, t, u, v) || t > m_Best || (found && t == m_Best))
            return;
        found = true;
        m_Best = t;
        hit.t = t;
        hit.u = u;
        hit.v = v;
        Vec3 n = Cross(b - a, c - a);
        n = n * (1.0f / std::sqrt(Dot(n, n)));
        hit.normal = Dot(n, m_Direction) > 0.0f ? -n : n;
        hit.faceID = m_Mesh.sourceFace(static_cast<uint32_t>(partId) * kTrianglesPerPart +
                                       static_cast<uint32_t>(triangleIndex));
    }

    bool found = false;
    LocalHit hit;

private:
    const TriangleMesh& m_Mesh;
    Vec3 m_Origin;
    Vec3 m_Direction;
    float m_Best;
};

bool RayTriangleMesh(Vec3 o, Vec3 d, const TriangleMesh& mesh, float maxDistance, LocalHit& out)
{
    // The tree walks a finite segment: the part of the ray inside the mesh's bounds, a little enlarged.
    const Bounds3& bounds = mesh.getLocalBounds();
    float enter = 0.0f, exit = maxDistance;
    const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    const float lo[3] = {bounds.min.x, bounds.min.y, bounds.min.z}, hi[3] = {bounds.max.x, bounds.max.y, bounds.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float pad = 1e-4f * (hi[axis] - lo[axis]) + 1e-4f;
        if (std::fabs(dir[axis]) < kParallel)
        {
            if (origin[axis] < lo[axis] - pad || origin[axis] > hi[axis] + pad)
                return false;
            continue;
        }
        float t1 = (lo[axis] - pad - origin[axis]) / dir[axis];
        float t2 = (hi[axis] + pad - origin[axis]) / dir[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
    }
    if (enter > exit)
        return false;
    NearestTriangle nearest(mesh, o, d, maxDistance);
    mesh.treeShape()->performRaycast(&nearest, ToBullet(o + d * enter), ToBullet(o + d * exit));
    if (!nearest.found)
        return false;
    out = nearest.hit;
    return true;
}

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
    const Entry entry = ClipEntry(enter, exit, enterAxis, maxDistance, d, out);
    if (entry != Entry::Entered)
        return entry == Entry::Inside;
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
    // A wheel is a ray of its own, no solid a query could meet.
    if (shape.getType() == ShapeType::Wheel)
        return false;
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
    else if (ConvexShape* convex = target.isConvexMesh())
        found = RayConvex(o, d, convex->getConvexMesh(), maxDistance, local);
    else if (TriangleMeshShape* mesh = target.isTriangleMesh())
        found = RayTriangleMesh(o, d, mesh->getTriangleMesh(), maxDistance, local);
    if (!found)
        return false;
    hit.shape = &target;
    hit.distance = local.t;
    hit.worldImpact = ray.orig + ray.dir * local.t;
    hit.worldNormal = Multiply(pose.M, local.normal);
    hit.faceID = local.faceID;
    hit.u = local.u;
    hit.v = local.v;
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

// Sweeps and overlap tests. The query is a core segment with a radius; every shape answers the distance from a segment
// to its solid, exactly for spheres and capsules and by a search along the segment for boxes (the distance from a
// point moving along a line to a convex solid is convex in the parameter). Moving the query by t * motion keeps that
// distance convex in t, so the first touch is found by conservative advancement, refined by a search for the
// nearest approach and a bisection when advancement stalls on a grazing path. Work is in double precision in the
// shape's own frame.
namespace
{
struct DVec
{
    double x = 0.0, y = 0.0, z = 0.0;
};

DVec operator+(DVec a, DVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
DVec operator-(DVec a, DVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DVec operator*(DVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double DDot(DVec a, DVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double DLength(DVec a) { return std::sqrt(DDot(a, a)); }
DVec ToD(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 ToF(DVec v) { return {float(v.x), float(v.y), float(v.z)}; }

constexpr double kTouch = 1e-6;        // a gap this small is a touch
constexpr int kSearchSteps = 90;       // golden-section steps: the interval shrinks below 1e-18
constexpr int kAdvanceSteps = 48;
constexpr int kBisectSteps = 60;

// The query's core segment in the shape's frame.
struct Core
{
    DVec a;
    DVec b;
};

// The nearest points of the core and of the target's solid, and their distance.
struct Nearest
{
    double distance = 0.0;  // between the core and the solid's surface; negative inside a sphere or capsule
    DVec onCore;
    DVec onSolid;  // on the solid's surface
};

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

DVec PointOnSegment(const Core& core, double s) { return core.a + (core.b - core.a) * s; }

// The parameters of the nearest points of two segments; parallel segments take the first one's start where it
// projects inside the second.
void NearestOfSegments(const Core& p, const Core& q, double& s, double& t)
{
    const DVec d1 = p.b - p.a, d2 = q.b - q.a, r = p.a - q.a;
    const double a = DDot(d1, d1), e = DDot(d2, d2), f = DDot(d2, r);
    if (a <= 0.0 && e <= 0.0)
    {
        s = t = 0.0;
        return;
    }
    if (a <= 0.0)
    {
        s = 0.0;
        t = Clamp01(f / e);
        return;
    }
    const double c = DDot(d1, r);
    if (e <= 0.0)
    {
        t = 0.0;
        s = Clamp01(-c / a);
        return;
    }
    const double b = DDot(d1, d2);
    const double denom = a * e - b * b;
    s = denom > 1e-18 * a * e ? Clamp01((b * f - c * e) / denom) : 0.0;
    t = (b * s + f) / e;
    if (t < 0.0)
    {
        t = 0.0;
        s = Clamp01(-c / a);
    }
    else if (t > 1.0)
    {
        t = 1.0;
        s = Clamp01((b - c) / a);
    }
}

// Minimises a convex function on [lo, hi]; answers the parameter of the minimum.
template <class F>
double GoldenMinimum(F f, double lo, double hi)
{
    constexpr double kRatio = 0.6180339887498949;
    const double first = lo, last = hi;
    double x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
    double f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < kSearchSteps && hi - lo > 1e-15; ++i)
    {
        if (f1 <= f2)
        {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kRatio * (hi - lo);
            f1 = f(x1);
        }
        else
        {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kRatio * (hi - lo);
            f2 = f(x2);
        }
    }
    const double mid = 0.5 * (lo + hi);
    // The ends are candidates too: a convex function on a segment often has its minimum there.
    double best = mid, bestValue = f(mid);
    for (double end : {first, last})
        if (const double v = f(end); v < bestValue)
        {
            best = end;
            bestValue = v;
        }
    return best;
}

DVec NearestOnBox(DVec p, DVec h)
{
    return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

Nearest NearestToBox(const Core& core, DVec h)
{
    auto distanceAt = [&](double s) {
        const DVec p = PointOnSegment(core, s);
        return DLength(p - NearestOnBox(p, h));
    };
    const double s = DLength(core.b - core.a) > 0.0 ? GoldenMinimum(distanceAt, 0.0, 1.0) : 0.0;
    Nearest out;
    out.onCore = PointOnSegment(core, s);
    out.onSolid = NearestOnBox(out.onCore, h);
    out.distance = DLength(out.onCore - out.onSolid);
    return out;
}

// A capsule of the given radius around the segment axis (a sphere when the axis is a point).
Nearest NearestToRounded(const Core& core, const Core& axis, double radius)
{
    double s = 0.0, t = 0.0;
    NearestOfSegments(core, axis, s, t);
    Nearest out;
    out.onCore = PointOnSegment(core, s);
    const DVec centre = PointOnSegment(axis, t);
    const DVec away = out.onCore - centre;
    const double length = DLength(away);
    out.distance = length - radius;
    out.onSolid = length > 0.0 ? centre + away * (radius / length) : centre;
    return out;
}

// The point of the triangle nearest to p (the regions of its vertices, edges and face in turn).
DVec NearestOnTriangle(DVec p, DVec a, DVec b, DVec c)
{
    const DVec ab = b - a, ac = c - a, ap = p - a;
    const double d1 = DDot(ab, ap), d2 = DDot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    const DVec bp = p - b;
    const double d3 = DDot(ab, bp), d4 = DDot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / (d1 - d3));
    const DVec cp = p - c;
    const double d5 = DDot(ab, cp), d6 = DDot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Signed distance of a point to the hull's solid (negative inside) and the nearest point of its surface.
double PointToConvex(DVec p, const ConvexMesh& mesh, DVec& onSurface)
{
    double inside = -INFINITY;
    double best = INFINITY;
    for (uint32_t f = 0; f < mesh.getNbFaces(); ++f)
    {
        const double distance = DDot(ToD(mesh.faceNormal(f)), p) + mesh.facePlaneD(f);
        inside = std::max(inside, distance);
        uint32_t count = 0;
        const uint32_t* points = mesh.facePoints(f, count);
        const DVec a = ToD(mesh.getPoints()[points[0]]);
        for (uint32_t i = 1; i + 1 < count; ++i)
        {
            const DVec q = NearestOnTriangle(p, a, ToD(mesh.getPoints()[points[i]]), ToD(mesh.getPoints()[points[i + 1]]));
            const double length = DLength(p - q);
            if (length < best)
            {
                best = length;
                onSurface = q;
            }
        }
    }
    return inside < 0.0 ? -best : best;
}

Nearest NearestToConvex(const Core& core, const ConvexMesh& mesh)
{
    DVec surface;
    auto distanceAt = [&](double s) { return PointToConvex(PointOnSegment(core, s), mesh, surface); };
    const double s = DLength(core.b - core.a) > 0.0 ? GoldenMinimum(distanceAt, 0.0, 1.0) : 0.0;
    Nearest out;
    out.onCore = PointOnSegment(core, s);
    out.distance = PointToConvex(out.onCore, mesh, out.onSolid);
    return out;
}

// The nearest triangle of those the tree hands over, each by a search along the core (the distance from a point
// moving along a line to one triangle is convex in the parameter).
class NearestTriangleOfCore : public btTriangleCallback
{
public:
    explicit NearestTriangleOfCore(const Core& core) : m_Core(core) { best.distance = INFINITY; }
    void processTriangle(btVector3* triangle, int, int) override
    {
        const DVec a = ToD(FromBullet(triangle[0])), b = ToD(FromBullet(triangle[1])), c = ToD(FromBullet(triangle[2]));
        auto distanceAt = [&](double s) {
            const DVec p = PointOnSegment(m_Core, s);
            return DLength(p - NearestOnTriangle(p, a, b, c));
        };
        const double s = DLength(m_Core.b - m_Core.a) > 0.0 ? GoldenMinimum(distanceAt, 0.0, 1.0) : 0.0;
        const DVec onCore = PointOnSegment(m_Core, s);
        const DVec onSolid = NearestOnTriangle(onCore, a, b, c);
        const double distance = DLength(onCore - onSolid);
        if (distance < best.distance)
        {
            best.distance = distance;
            best.onCore = onCore;
            best.onSolid = onSolid;
        }
    }

    Nearest best;

private:
    Core m_Core;
};

// A triangle mesh is a surface without inside. Triangles are looked for in a box around the core that grows until
// the nearest one found lies inside it (nothing outside can be nearer) or the box holds the whole mesh.
Nearest NearestToTriangleMesh(const Core& core, const TriangleMesh& mesh)
{
    const Bounds3& bounds = mesh.getLocalBounds();
    const DVec lo{std::min(core.a.x, core.b.x), std::min(core.a.y, core.b.y), std::min(core.a.z, core.b.z)};
    const DVec hi{std::max(core.a.x, core.b.x), std::max(core.a.y, core.b.y), std::max(core.a.z, core.b.z)};
    const DVec meshLo = ToD(bounds.min), meshHi = ToD(bounds.max);
    double reach = 1e-3 + 0.01 * DLength(meshHi - meshLo);
    for (;;)
    {
        NearestTriangleOfCore nearest(core);
        const DVec from = lo - DVec{reach, reach, reach}, to = hi + DVec{reach, reach, reach};
        mesh.treeShape()->processAllTriangles(&nearest, ToBullet(ToF(from)), ToBullet(ToF(to)));
        const bool holdsMesh = from.x <= meshLo.x && from.y <= meshLo.y && from.z <= meshLo.z &&
                               to.x >= meshHi.x && to.y >= meshHi.y && to.z >= meshHi.z;
        if (nearest.best.distance <= reach || holdsMesh || !std::isfinite(reach))
            return nearest.best;
        reach = std::isfinite(nearest.best.distance) ? std::max(2.0 * reach, nearest.best.distance) : 4.0 * reach;
    }
}

Nearest NearestToShape(Shape& shape, const Core& core)
{
    if (ConvexShape* convex = shape.isConvexMesh())
        return NearestToConvex(core, convex->getConvexMesh());
    if (TriangleMeshShape* mesh = shape.isTriangleMesh())
        return NearestToTriangleMesh(core, mesh->getTriangleMesh());
    if (BoxShape* box = shape.isBox())
        return NearestToBox(core, ToD(box->getDimensions()));
    if (SphereShape* sphere = shape.isSphere())
        return NearestToRounded(core, Core{}, sphere->getRadius());
    CapsuleShape* capsule = shape.isCapsule();
    if (capsule == nullptr)
    {
        Nearest none;
        none.distance = std::numeric_limits<double>::infinity();
        return none;
    }
    const double half = 0.5 * capsule->getHeight();
    return NearestToRounded(core, Core{{0.0, -half, 0.0}, {0.0, half, 0.0}}, capsule->getRadius());
}

bool QueryUsable(const Capsule& capsule)
{
    return IsFinite(capsule.p0) && IsFinite(capsule.p1) && IsFinite(capsule.radius) && capsule.radius > 0.0f;
}

Core LocalCore(const Shape& shape, const Capsule& capsule)
{
    const Pose pose = shape.getGlobalPose();
    return {ToD(MultiplyTransposed(pose.M, capsule.p0 - pose.t)), ToD(MultiplyTransposed(pose.M, capsule.p1 - pose.t))};
}

Capsule AsCapsule(const Sphere& sphere) { return {sphere.center, sphere.center, sphere.radius}; }

// Shapes of the type and groups whose exact volume overlaps the capsule, in scene order, until visit answers false.
template <class Visit>
void ForEachOverlap(const Scene& scene, const Capsule& capsule, uint32_t shapesType, uint32_t groups, Visit visit)
{
    if (!QueryUsable(capsule))
        return;
    ForEachShape(scene, shapesType, groups, false, [&](Shape& shape) {
        return !OverlapShape(shape, capsule) || visit(shape);
    });
}

uint32_t OverlapShapes(const Scene& scene, const Capsule& capsule, uint32_t shapesType, uint32_t maxShapes,
                       Shape** shapes, uint32_t groups)
{
    uint32_t count = 0;
    if (maxShapes == 0 || shapes == nullptr)
        return 0;
    ForEachOverlap(scene, capsule, shapesType, groups, [&](Shape& shape) {
        shapes[count++] = &shape;
        return count < maxShapes;
    });
    return count;
}

bool AnyOverlap(const Scene& scene, const Capsule& capsule, uint32_t shapesType, uint32_t groups)
{
    bool any = false;
    ForEachOverlap(scene, capsule, shapesType, groups, [&](Shape&) {
        any = true;
        return false;
    });
    return any;
}

uint32_t Sweep(const Scene& scene, const Capsule& capsule, Vec3 motion, uint32_t sweepFlags, uint32_t maxHits,
               SweepHit* hits, uint32_t groups)
{
    if (!QueryUsable(capsule) || !IsFinite(motion) || maxHits == 0 || hits == nullptr)
        return 0;
    const bool all = (sweepFlags & kSweepAllHits) != 0;
    uint32_t count = 0;
    ForEachShape(scene, sweepFlags & kAllShapes, groups, false, [&](Shape& shape) {
        SweepHit hit;
        if (shape.isTrigger() || !SweepShape(shape, capsule, motion, hit))
            return true;
        if (!all)
        {
            if (count == 0 || hit.t < hits[0].t)
                hits[0] = hit;
            count = 1;
            return true;
        }
        // Nearest first: insert in order, dropping the farthest when full.
        uint32_t at = count < maxHits ? count : maxHits;
        while (at > 0 && hits[at - 1].t > hit.t)
        {
            if (at < maxHits)
                hits[at] = hits[at - 1];
            --at;
        }
        if (at < maxHits)
            hits[at] = hit;
        count = std::min(count + 1, maxHits);
        return true;
    });
    return count;
}
} // namespace

bool OverlapShape(const Shape& shape, const Capsule& capsule)
{
    if (!QueryUsable(capsule))
        return false;
    return NearestToShape(const_cast<Shape&>(shape), LocalCore(shape, capsule)).distance <= capsule.radius;
}

bool SweepShape(const Shape& shape, const Capsule& capsule, Vec3 motion, SweepHit& hit)
{
    if (!QueryUsable(capsule) || !IsFinite(motion))
        return false;
    Shape& target = const_cast<Shape&>(shape);
    const Pose pose = shape.getGlobalPose();
    const Core start = LocalCore(shape, capsule);
    const DVec move = ToD(MultiplyTransposed(pose.M, motion));
    const double moveLength = DLength(move);
    const double radius = capsule.radius;
    auto gapAt = [&](double t) {
        return NearestToShape(target, Core{start.a + move * t, start.b + move * t}).distance - radius;
    };
    auto report = [&](double t, const Nearest& nearest, DVec normal) {
        hit.shape = &target;
        hit.t = float(t);
        hit.point = Transform(pose, ToF(nearest.onSolid));
        hit.normal = Multiply(pose.M, ToF(normal));
        return true;
    };

    const Nearest atStart = NearestToShape(target, start);
    if (atStart.distance - radius <= 0.0)
    {
        // Overlapping already: the touch is at the start and the normal stands against the motion (none without one).
        const DVec against = moveLength > 0.0 ? move * (-1.0 / moveLength) : DVec{0.0, 0.0, 0.0};
        return report(0.0, atStart, against);
    }
    if (moveLength <= 0.0)
        return false;

    // Advancement never passes the first touch: no point of the query closes in faster than the motion's length.
    double lo = 0.0, gap = atStart.distance - radius;
    for (int i = 0; i < kAdvanceSteps && gap > kTouch; ++i)
    {
        lo += gap / moveLength;
        if (lo > 1.0)
            return false;
        gap = gapAt(lo);
    }
    double hi = lo;
    if (gap > kTouch)
    {
        // A grazing path: find the nearest approach; when it still keeps apart there is no touch.
        hi = GoldenMinimum(gapAt, lo, 1.0);
        if (gapAt(hi) > kTouch)
            return false;
        for (int i = 0; i < kBisectSteps; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (gapAt(mid) > kTouch ? lo : hi) = mid;
        }
    }
    const double t = gap > kTouch ? hi : lo;
    const Nearest touch = NearestToShape(target, Core{start.a + move * t, start.b + move * t});
    DVec normal = touch.onCore - touch.onSolid;
    const double length = DLength(normal);
    normal = length > 0.0 ? normal * (1.0 / length) : move * (-1.0 / moveLength);
    return report(t, touch, normal);
}

uint32_t Scene::overlapSphereShapes(const Sphere& sphere, uint32_t shapesType, uint32_t maxShapes, Shape** shapes,
                                    uint32_t groups) const
{
    return OverlapShapes(*this, AsCapsule(sphere), shapesType, maxShapes, shapes, groups);
}

uint32_t Scene::overlapCapsuleShapes(const Capsule& capsule, uint32_t shapesType, uint32_t maxShapes, Shape** shapes,
                                     uint32_t groups) const
{
    return OverlapShapes(*this, capsule, shapesType, maxShapes, shapes, groups);
}

bool Scene::checkOverlapSphere(const Sphere& sphere, uint32_t shapesType, uint32_t groups) const
{
    return AnyOverlap(*this, AsCapsule(sphere), shapesType, groups);
}

bool Scene::checkOverlapCapsule(const Capsule& capsule, uint32_t shapesType, uint32_t groups) const
{
    return AnyOverlap(*this, capsule, shapesType, groups);
}

uint32_t Scene::linearSphereSweep(const Sphere& sphere, Vec3 motion, uint32_t sweepFlags, uint32_t maxHits,
                                  SweepHit* hits, uint32_t groups) const
{
    return Sweep(*this, AsCapsule(sphere), motion, sweepFlags, maxHits, hits, groups);
}

uint32_t Scene::linearCapsuleSweep(const Capsule& capsule, Vec3 motion, uint32_t sweepFlags, uint32_t maxHits,
                                   SweepHit* hits, uint32_t groups) const
{
    return Sweep(*this, capsule, motion, sweepFlags, maxHits, hits, groups);
}
} // namespace physkit
