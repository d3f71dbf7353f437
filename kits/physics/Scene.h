// Scene: a Bullet world of actors, with its materials, shape-group table, actor-group pair flags and reports.
//
// Stepping: simulate(dt), then flushStream, then fetchResults. With timing method 1 (kTimestepVariable) each
// simulate(dt) steps Bullet once by exactly dt (no sub-steps, no interpolation); with method 0 (kTimestepFixed) dt is
// added to an accumulator that is stepped in maxTimestep steps, at most maxIter of them. The step runs inside
// simulate; flushStream has nothing buffered to send; fetchResults makes the step's reports and returns. A step of
// 0 (or below 1.2e-7) integrates nothing but still finds touching pairs and reports them.
// flushCaches (the housekeeping call) frees the report buffers and the pending ends of released shapes that a scene
// which is never stepped would otherwise keep.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"
#include "kits/physics/Material.h"

#include <cstdint>

namespace physkit
{
class Sdk;
class Actor;
class Shape;
struct ActorDesc;
struct Ray;
struct RaycastHit;
class UserRaycastReport;
struct Bounds3;
struct Sphere;
struct Capsule;
struct SweepHit;
class ContactReport;
class TriggerReport;
struct SceneState;
class Joint;
struct JointDesc;
class UserNotify;
class Cloth;
struct ClothDesc;

enum TimeStepMethod : int32_t
{
    kTimestepFixed = 0,
    kTimestepVariable = 1,
};

struct SceneDesc
{
    Vec3 gravity = {0.0f, 0.0f, 0.0f};
    float maxTimestep = 1.0f / 60.0f;  // > 0
    uint32_t maxIter = 8;              // 1..1024
    int32_t timeStepMethod = kTimestepFixed;
    ContactReport* userContactReport = nullptr;
    TriggerReport* userTriggerReport = nullptr;
    void* userData = nullptr;

    bool IsValid(const char** outField = nullptr) const;
};

class Scene
{
public:
    Sdk& getSdk() const { return *m_Sdk; }
    void* userData = nullptr;

    void setGravity(Vec3 gravity);  // finite
    Vec3 getGravity() const { return m_Gravity; }
    void setTiming(float maxTimestep, uint32_t maxIter, int32_t method);
    void getTiming(float& maxTimestep, uint32_t& maxIter, int32_t& method) const;

    void simulate(float elapsedSeconds);
    void flushStream() {}
    bool fetchResults(bool block = true);  // false when no simulate is pending
    void flushCaches();

    Actor* createActor(const ActorDesc& desc);  // null on a refused description, or while creation is refused
    void releaseActor(Actor& actor);
    uint32_t getNbActors() const;
    Actor* const* getActors() const;
    // Joints (kits/physics/Joint.h): desc is a RevoluteJointDesc, DistanceJointDesc or D6JointDesc by its type. Null
    // (with a message) on a refused description or another type.
    Joint* createJoint(const JointDesc& desc);
    void releaseJoint(Joint& joint);
    uint32_t getNbJoints() const;
    Joint* const* getJoints() const;
    void setUserNotify(UserNotify* notify) { m_Notify = notify; }
    UserNotify* getUserNotify() const { return m_Notify; }
    // Cloth (kits/physics/Cloth.h): simulated with the scene's bodies in every step. Null (with a message) on a
    // refused description.
    Cloth* createCloth(const ClothDesc& desc);
    void releaseCloth(Cloth& cloth);
    uint32_t getNbCloths() const;
    Cloth* const* getCloths() const;

    // Shape groups 0..31: whether shapes of the two groups collide (all do at first).
    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide);
    bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const;
    // Which contact reports pairs of actors of the two groups get (ContactPairFlag bits; none at first).
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags);
    uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const;

    // Index 0 is the default material: it always exists and cannot be released. Freed indices are reused, lowest
    // first.
    Material* createMaterial(const MaterialDesc& desc);
    void releaseMaterial(Material& material);
    Material* getMaterialFromIndex(uint16_t index) const;
    uint32_t getNbMaterials() const;

    void setUserContactReport(ContactReport* report) { m_ContactReport = report; }
    ContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserTriggerReport(TriggerReport* report) { m_TriggerReport = report; }
    TriggerReport* getUserTriggerReport() const { return m_TriggerReport; }

    // Ray casts and the overlap query (kits/physics/Queries.h); shapesType is a ShapesType, groups the group mask.
    Shape* raycastClosestShape(const Ray& ray, uint32_t shapesType, RaycastHit& hit, uint32_t groups = 0xFFFFFFFFu,
                               float maxDistance = 3.4028235e38f, uint32_t hintFlags = 0xFFFFFFFFu) const;
    bool raycastAnyShape(const Ray& ray, uint32_t shapesType, uint32_t groups = 0xFFFFFFFFu,
                         float maxDistance = 3.4028235e38f) const;
    // Every hit goes to the report, until it answers false; the number of hits reported.
    uint32_t raycastAllShapes(const Ray& ray, UserRaycastReport& report, uint32_t shapesType,
                              uint32_t groups = 0xFFFFFFFFu, float maxDistance = 3.4028235e38f,
                              uint32_t hintFlags = 0xFFFFFFFFu) const;
    // Up to maxShapes shapes whose world bounds overlap the box; the number written.
    uint32_t overlapAABBShapes(const Bounds3& worldBounds, uint32_t shapesType, uint32_t maxShapes, Shape** shapes,
                               uint32_t groups = 0xFFFFFFFFu) const;

    // Sphere and capsule overlap tests and sweeps (kits/physics/Queries.h). The overlap queries write up to maxShapes
    // shapes in scene order and answer the number written; the checks answer whether any shape overlaps. The sweeps
    // write the nearest hit, or with kSweepAllHits up to maxHits hits nearest first, and answer the number written.
    uint32_t overlapSphereShapes(const Sphere& sphere, uint32_t shapesType, uint32_t maxShapes, Shape** shapes,
                                 uint32_t groups = 0xFFFFFFFFu) const;
    uint32_t overlapCapsuleShapes(const Capsule& capsule, uint32_t shapesType, uint32_t maxShapes, Shape** shapes,
                                  uint32_t groups = 0xFFFFFFFFu) const;
    bool checkOverlapSphere(const Sphere& sphere, uint32_t shapesType, uint32_t groups = 0xFFFFFFFFu) const;
    bool checkOverlapCapsule(const Capsule& capsule, uint32_t shapesType, uint32_t groups = 0xFFFFFFFFu) const;
    uint32_t linearSphereSweep(const Sphere& sphere, Vec3 motion, uint32_t sweepFlags, uint32_t maxHits,
                               SweepHit* hits, uint32_t groups = 0xFFFFFFFFu) const;
    uint32_t linearCapsuleSweep(const Capsule& capsule, Vec3 motion, uint32_t sweepFlags, uint32_t maxHits,
                                SweepHit* hits, uint32_t groups = 0xFFFFFFFFu) const;

    // Kit-internal.
    SceneState& state() const { return *m_State; }
    uint32_t nextShapeId() { return m_NextShapeId++; }
    bool groupsCollide(uint32_t group1, uint32_t group2) const { return (m_GroupTable[group1] >> group2) & 1u; }
    void groupFiltersChanged(Actor& actor);  // an actor's shape groups changed: its pairs are found again
    void shapeReleased(Shape& shape);        // before the shape goes: its pairs end
    void shapesChanged();                    // a shape was resized or goes: the cloths measure it again
    void wakeTouching(const Actor& actor);

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Sdk;
    Scene(Sdk& sdk);
    ~Scene();
    bool build(const SceneDesc& desc);
    void step(float dt);
    void buildReports();

    Sdk* m_Sdk;
    SceneState* m_State = nullptr;
    Vec3 m_Gravity;
    float m_MaxTimestep = 1.0f / 60.0f;
    uint32_t m_MaxIter = 8;
    int32_t m_Method = kTimestepFixed;
    float m_Accumulator = 0.0f;
    bool m_Pending = false;
    ContactReport* m_ContactReport = nullptr;
    TriggerReport* m_TriggerReport = nullptr;
    UserNotify* m_Notify = nullptr;
    uint32_t m_GroupTable[32];
    uint32_t m_NextActorId = 1;
    uint32_t m_NextShapeId = 1;
    Scene* m_Next = nullptr;
    Scene* m_Previous = nullptr;
};
// For tests of a scene that has no room left: while refused, every scene's createActor gives null (and reports it).
void setActorCreationRefused(bool refused);
} // namespace physkit
