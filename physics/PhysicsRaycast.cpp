// PhysicsRaycast: the main scene's ray casts for the physics manager, and SceneRaycast, their module interface with the
// batched segment test other modules (particle collision) call from worker threads.
#include "physics/PhysicsRaycast.h"

#include <cmath>
#include <limits>

#include "core/IRaycast.h"
#include "core/LabeledArray.h"
#include "core/MemoryManager.h"
#include "core/ModuleInterfaces.h"
#include "core/Semaphore.h"
#include "kits/physics/Actor.h"
#include "kits/physics/Queries.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"
#include "physics/Collider.h"
#include "physics/PhysicsManager.h"
#include "physics/RaycastHit.h"
#include "physics/Rigidbody.h"

namespace
{
// Sets every hint bit, so the kit is asked for all the hit details that FillRaycastHit copies.
constexpr uint32_t kAllHintFlags = 0xFFFFFFFFu;
// Sizes both temporary arrays in IntersectSegments and is the limit given to the overlap query, so
// the three must change together. One batch tests at most this many shapes.
constexpr uint32_t kMaxSegmentShapes = 256;
constexpr float kBoundsGrowth = 1e-5f;
// Segments this short or shorter are skipped, which keeps the division by the length away from
// zero.
constexpr float kShortestSegment = 1e-6f;

// The direction is passed on as given, without being normalised.
physkit::Ray ToKitRay(const Ray& ray)
{
    return {{ray.origin.x, ray.origin.y, ray.origin.z}, {ray.direction.x, ray.direction.y, ray.direction.z}};
}

Vector3f FromKit(physkit::Vec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Relies on each kit shape carrying its Collider pointer in userData. The result can be null, so
// callers check it before use.
Collider* ColliderOfShape(const physkit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// The process-wide hit list of RaycastAll; made at first use, freed with the module interface.
LabeledArray<RaycastHit>* gHitList = nullptr;

// Neither the creation nor the use of the list is locked, so RaycastAll must not run on two
// threads at once.
LabeledArray<RaycastHit>& HitList()
{
    if (gHitList == nullptr)
        gHitList = TAVIX_NEW(LabeledArray<RaycastHit>, kMemPhysics)(kMemPhysics);
    return *gHitList;
}

// Appends each hit the kit reports to the caller's list, in the order reported and without
// filtering. It holds only a reference, so the list must outlive it.
class RaycastCollector : public physkit::UserRaycastReport
{
public:
    explicit RaycastCollector(LabeledArray<RaycastHit>& hits) : list(hits) {}
    bool onHit(const physkit::RaycastHit& kitHit) override
    {
        RaycastHit hit;
        FillRaycastHit(kitHit, hit);
        list.PushBack(hit);
        return true;
    }

private:
    LabeledArray<RaycastHit>& list;
};

void FillInterfaceHit(const Vector3f& point, const Vector3f& normal, const Collider& collider, IRaycast::Hit& out)
{
    out.point = point;
    out.normal = normal;
    out.colliderInstanceID = collider.GetInstanceID();
    const Rigidbody* body = collider.GetAttachedRigidbody();
    // A collider with no attached body reports its own ID here, so equal body and collider IDs
    // mean that there is no rigidbody.
    out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}

// An axis-aligned box as its centre and half sizes, the form BoxesOverlap needs.
struct ShapeBox
{
    Vector3f centre;
    Vector3f extents;
};

// The boxes overlap only if the centres are no further apart than the summed half sizes on all
// three axes. Touching counts: centres 0 and 3 with extents 1 and 2 give 3 <= 3.
bool BoxesOverlap(const ShapeBox& a, const ShapeBox& b)
{
    return std::fabs(a.centre.x - b.centre.x) <= a.extents.x + b.extents.x &&
           std::fabs(a.centre.y - b.centre.y) <= a.extents.y + b.extents.y &&
           std::fabs(a.centre.z - b.centre.z) <= a.extents.z + b.extents.z;
}

bool IsFinitePoint(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class SceneRaycast : public IRaycast
{
public:
    int32_t IntersectSegments(const LabeledArray<Segment>& segments, SegmentHit* results, uint32_t layerMask,
                              bool staticOnly) override;
    bool Raycast(const Ray& ray, uint32_t layerMask, Hit& hit, float maxDistance) override;

private:
    SemaphoreLock shapeTestLock;  // the kit's shape tests are not made for concurrent callers
};

bool SceneRaycast::Raycast(const Ray& ray, uint32_t layerMask, Hit& hit, float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManager();
    RaycastHit found;
    // A hit whose shape has no collider counts as a miss, because the interface hit is built from
    // the collider's IDs. On false the caller's hit is left untouched.
    if (manager == nullptr || !manager->Raycast(ray, found, layerMask, maxDistance) || found.collider == nullptr)
        return false;
    FillInterfaceHit(found.point, found.normal, *found.collider, hit);
    return true;
}

// Gathers the shapes near the whole batch with one scene query, then finds the nearest hit of each
// segment among them. The results array needs room for one entry per segment; the return value
// says how many were filled.
int32_t SceneRaycast::IntersectSegments(const LabeledArray<Segment>& segments, SegmentHit* results,
                                        uint32_t layerMask, bool staticOnly)
{
    const physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || segments.Empty() || results == nullptr)
        return 0;

    // One box around every usable end point; segments with a point that is not finite take no part.
    physkit::Bounds3 all{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (const Segment& segment : segments)
    {
        if (!IsFinitePoint(segment.start) || !IsFinitePoint(segment.end))
            continue;
        for (const Vector3f& p : {segment.start, segment.end})
        {
            all.min = {std::fmin(all.min.x, p.x), std::fmin(all.min.y, p.y), std::fmin(all.min.z, p.z)};
            all.max = {std::fmax(all.max.x, p.x), std::fmax(all.max.y, p.y), std::fmax(all.max.z, p.z)};
        }
    }
    // The box starts inverted, so it stays that way if no segment was usable. Testing x alone is
    // enough, since each finite point updates all three axes together.
    if (!(all.min.x <= all.max.x))
        return 0;
    // Segments lying in one plane would give a box with no thickness; the growth gives it some on
    // every axis.
    all.min = all.min - physkit::Vec3{kBoundsGrowth, kBoundsGrowth, kBoundsGrowth};
    all.max = all.max + physkit::Vec3{kBoundsGrowth, kBoundsGrowth, kBoundsGrowth};

    // Both arrays are freed after the block below, so nothing inside it may return early.
    auto* shapes = static_cast<physkit::Shape**>(
        AllocWithLabel(kMaxSegmentShapes * sizeof(physkit::Shape*), alignof(physkit::Shape*), kMemTempAlloc, 0,
                       __FILE__, __LINE__));
    auto* boxes = static_cast<ShapeBox*>(
        AllocWithLabel(kMaxSegmentShapes * sizeof(ShapeBox), alignof(ShapeBox), kMemTempAlloc, 0, __FILE__, __LINE__));
    int32_t written = 0;
    if (shapes != nullptr && boxes != nullptr)
    {
        // The layer mask and the static filter are applied by this query, so the loops below test
        // neither.
        const uint32_t shapeCount = scene->overlapAABBShapes(
            all, staticOnly ? physkit::kStaticShapes : physkit::kAllShapes, kMaxSegmentShapes, shapes, layerMask);
        // The world bounds are fetched once per shape, not once per segment. Bounds from 2 to 6 on
        // an axis give centre 4 and extent 2, plus the small growth.
        for (uint32_t i = 0; i < shapeCount; ++i)
        {
            physkit::Bounds3 bounds;
            shapes[i]->getWorldBounds(bounds);
            boxes[i].centre = FromKit((bounds.min + bounds.max) * 0.5f);
            boxes[i].extents = FromKit((bounds.max - bounds.min) * 0.5f) +
                               Vector3f(kBoundsGrowth, kBoundsGrowth, kBoundsGrowth);
        }
        for (uint64_t j = 0; j < segments.Size(); ++j)
        {
            const Segment& segment = segments[j];
            if (!IsFinitePoint(segment.start) || !IsFinitePoint(segment.end))
                continue;
            const Vector3f delta = segment.end - segment.start;
            const float length = Magnitude(delta);
            // Written as a negated comparison so that a NaN length is skipped too.
            if (!(length > kShortestSegment))
                continue;
            // The absolute values keep the extents positive whichever way the segment runs: from
            // (0,0,0) to (4,-2,0) the centre is (2,-1,0) and the extents are (2,1,0).
            const ShapeBox own{(segment.start + segment.end) * 0.5f,
                               Vector3f(std::fabs(delta.x), std::fabs(delta.y), std::fabs(delta.z)) * 0.5f};
            // With a unit direction, the length passed to the shape test ends the ray at the
            // segment's end point. A delta of (3,4,0) has length 5 and direction (0.6,0.8,0).
            const physkit::Vec3 direction{delta.x / length, delta.y / length, delta.z / length};
            const physkit::Ray ray{{segment.start.x, segment.start.y, segment.start.z}, direction};
            bool found = false;
            float nearest = 0.0f;
            physkit::RaycastHit best;
            const Collider* bestCollider = nullptr;
            for (uint32_t i = 0; i < shapeCount; ++i)
            {
                // A cheap rejection that needs no lock. Passing it does not mean a hit; the kit's
                // shape test decides that.
                if (!BoxesOverlap(own, boxes[i]))
                    continue;
                const Collider* collider = ColliderOfShape(shapes[i]);
                // Triggers never stop a segment.
                if (collider == nullptr || collider->IsTrigger())
                    continue;
                physkit::RaycastHit hit;
                // The lock covers only the kit call, so worker threads with their own batches can
                // take turns between shapes.
                shapeTestLock.Lock();
                const bool hitShape =
                    shapes[i]->raycast(ray, length, physkit::kRaycastImpact | physkit::kRaycastNormal, hit, false);
                shapeTestLock.Unlock();
                if (!hitShape)
                    continue;
                // Only the impact and normal were requested, so the distance is worked out from
                // the impact point. Squared values order hits the same way without a square root:
                // 2 and 3 compare as 4 and 9.
                const physkit::Vec3 offset = hit.worldImpact - ray.orig;
                const float squared = physkit::Dot(offset, offset);
                // The first hit is accepted whatever its distance, because nearest is still zero
                // then. On a tie the earlier shape is kept.
                if (!found || squared < nearest)
                {
                    found = true;
                    nearest = squared;
                    best = hit;
                    bestCollider = collider;
                }
            }
            if (!found)
                continue;
            // Results are packed without gaps, so segmentIndex is the link back to the input. If
            // only segment 2 of three hits, results[0] holds index 2 and the call returns 1.
            SegmentHit& result = results[written++];
            result.segmentIndex = static_cast<int32_t>(j);
            FillInterfaceHit(FromKit(best.worldImpact), FromKit(best.worldNormal), *bestCollider, result.hit);
        }
    }
    FreeWithLabel(boxes, kMemTempAlloc);
    FreeWithLabel(shapes, kMemTempAlloc);
    return written;
}

SceneRaycast* gSceneRaycast = nullptr;
} // namespace

// Replaces positive infinity with the largest finite float before it reaches the kit. All other
// values, negative or NaN included, pass through unchanged.
float ClampRaycastDistance(float maxDistance)
{
    return maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : maxDistance;
}

void FillRaycastHit(const physkit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = FromKit(kitHit.worldImpact);
    hit.normal = FromKit(kitHit.worldNormal);
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentricCoordinate = Vector2f(kitHit.u, kitHit.v);
    hit.collider = ColliderOfShape(kitHit.shape);
}

// Tests this collider's shape alone, with no scene query and no layer mask. Without a shape it is
// a miss, and hit is written only on success.
bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    physkit::RaycastHit kitHit;
    if (shape == nullptr ||
        !shape->raycast(ToKitRay(ray), ClampRaycastDistance(maxDistance), kAllHintFlags, kitHit, false))
        return false;
    FillRaycastHit(kitHit, hit);
    return true;
}

// Finds the closest shape in the main scene that matches the layer mask. The kit answers null for
// a miss, and then hit keeps its old contents.
bool PhysicsManager::Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, float maxDistance)
{
    const physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    physkit::RaycastHit kitHit;
    if (scene->raycastClosestShape(ToKitRay(ray), physkit::kAllShapes, kitHit, layerMask,
                                   ClampRaycastDistance(maxDistance), kAllHintFlags) == nullptr)
        return false;
    FillRaycastHit(kitHit, hit);
    return true;
}

// Answers only whether the ray meets some shape, so no hit is filled and no hint flags are passed.
bool PhysicsManager::RaycastTest(const Ray& ray, uint32_t layerMask, float maxDistance)
{
    const physkit::Scene* scene = GetPhysicsScene();
    return scene != nullptr &&
           scene->raycastAnyShape(ToKitRay(ray), physkit::kAllShapes, layerMask, ClampRaycastDistance(maxDistance));
}

// The returned reference is to the shared list, which the next call overwrites; copy any hits that
// must last longer. They are not sorted by distance here.
const LabeledArray<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, uint32_t layerMask, float maxDistance)
{
    LabeledArray<RaycastHit>& list = HitList();
    // Emptied before the scene is looked up, so without a scene the caller gets an empty list and
    // not the previous hits.
    list.ResizeDown(0);
    if (const physkit::Scene* scene = GetPhysicsScene())
    {
        RaycastCollector collector(list);
        scene->raycastAllShapes(ToKitRay(ray), collector, physkit::kAllShapes, layerMask,
                                ClampRaycastDistance(maxDistance), kAllHintFlags);
    }
    return list;
}

// A repeated call keeps the existing object and simply sets it as the interface again.
void InstallSceneRaycast()
{
    if (gSceneRaycast == nullptr)
        gSceneRaycast = TAVIX_NEW(SceneRaycast, kMemPhysics)();
    SetRaycastInterface(gSceneRaycast);
}

void RemoveSceneRaycast()
{
    // The interface is cleared before the object is deleted, so other modules cannot fetch a
    // dangling pointer. An interface set by someone else is left in place.
    if (GetRaycastInterface() == gSceneRaycast)
        SetRaycastInterface(nullptr);
    TAVIX_DELETE(gSceneRaycast, kMemPhysics);
    // Resetting both pointers lets a later install or RaycastAll create them anew. List references
    // from earlier RaycastAll calls are invalid from here on.
    gSceneRaycast = nullptr;
    TAVIX_DELETE(gHitList, kMemPhysics);
    gHitList = nullptr;
}
