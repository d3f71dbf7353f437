// BulletBridge: the kit's private side of Bullet: conversions, the world subclass that sees every step's contacts
// between collision detection and the solver, and the per-scene state. Only the kit's .cpp files include it.
#pragma once

#include "kits/physics/Actor.h"
#include "kits/physics/KitMemory.h"
#include "kits/physics/Material.h"
#include "kits/physics/PhysMath.h"
#include "kits/physics/Reports.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"

// Bullet's inline vector code trips GCC's flow analysis in optimised builds; the headers are not ours to change.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#pragma GCC diagnostic pop

#include <cstdint>

namespace physkit
{
inline btVector3 ToBullet(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btTransform ToBullet(const Pose& pose);
Pose FromBullet(const btTransform& transform);

// A box whose margin never exceeds its smallest half extent, so the geometry stays exact.
class KitBoxShape : public btBoxShape
{
public:
    explicit KitBoxShape(Vec3 halfExtents) : btBoxShape(btVector3(1, 1, 1)) { resize(halfExtents); }
    void resize(Vec3 halfExtents);
};

class KitCapsuleShape : public btCapsuleShape
{
public:
    KitCapsuleShape(float radius, float height) : btCapsuleShape(radius, height) {}
    void resize(float radius, float height);
};

// One touching pair of shapes, oriented so that actor 0 has the lower id.
struct TouchRecord
{
    uint32_t actorIds[2] = {0, 0};
    uint32_t shapeIds[2] = {0, 0};
    Actor* actors[2] = {nullptr, nullptr};  // null for an actor released since the last step
    Shape* shapes[2] = {nullptr, nullptr};
    bool deleted[2] = {false, false};
    uint16_t releasedGroups[2] = {0, 0};     // a released actor's group, for its pair's report flags
    bool trigger = false;
    bool swapped = false;  // the manifold's body 0 is actor 1
    btPersistentManifold* manifold = nullptr;  // this step's, when Bullet has one
};

// Order by actor ids, then shape ids: the order of the reports.
inline uint64_t ActorKey(const TouchRecord& r) { return (uint64_t(r.actorIds[0]) << 32) | r.actorIds[1]; }
inline uint64_t ShapeKey(const TouchRecord& r) { return (uint64_t(r.shapeIds[0]) << 32) | r.shapeIds[1]; }
inline bool TouchLess(const TouchRecord& a, const TouchRecord& b)
{
    const uint64_t actorsA = ActorKey(a), actorsB = ActorKey(b);
    return actorsA != actorsB ? actorsA < actorsB : ShapeKey(a) < ShapeKey(b);
}
struct TouchOrder
{
    bool operator()(const TouchRecord& a, const TouchRecord& b) const { return TouchLess(a, b); }
};
inline bool SameActors(const TouchRecord& a, const TouchRecord& b) { return ActorKey(a) == ActorKey(b); }
inline bool SameShapes(const TouchRecord& a, const TouchRecord& b)
{
    return SameActors(a, b) && ShapeKey(a) == ShapeKey(b);
}

struct PairFlagEntry
{
    uint16_t group1;  // the smaller
    uint16_t group2;
    uint32_t flags;
};

struct PendingContact
{
    Actor* actors[2] = {nullptr, nullptr};
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce;
    uint32_t firstShapePair = 0;
    uint32_t shapePairCount = 0;
    uint32_t events = 0;
    bool dropped = false;
};

struct PendingTrigger
{
    Shape* triggerShape = nullptr;
    Shape* otherShape = nullptr;
    uint32_t status = 0;
    bool dropped = false;
};

class KitWorld;

struct SceneState
{
    btDefaultCollisionConfiguration* configuration = nullptr;  // with the soft-body pairs
    btSoftBodySolver* softSolver = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btOverlapFilterCallback* filter = nullptr;
    KitWorld* world = nullptr;

    KitVector<Actor*> actors;
    KitVector<Material*> materials;  // by index; null where released
    KitVector<PairFlagEntry> pairFlags;

    KitVector<TouchRecord> touching;      // after the last step, sorted
    KitVector<TouchRecord> current;       // found in the step being made
    KitVector<TouchRecord> releasedEnds;  // pairs of shapes released since the last step
    KitVector<TouchRecord> ended;         // scratch of the diff, kept to reuse its memory
    KitVector<TouchRecord> previousAll;

    KitVector<PendingContact> pendingContacts;
    KitVector<ContactShapePair> pendingShapePairs;
    KitVector<ContactPatch> pendingPatches;
    KitVector<ContactPoint> pendingPoints;
    KitVector<PendingTrigger> pendingTriggers;
    KitVector<Joint*> joints;
    KitVector<Cloth*> cloths;
    KitVector<Joint*> pendingBreaks;  // broken in the step being made, reported by fetchResults
    KitVector<float> pendingBreakValues;
    float stepSeconds = 0.0f;
};

// Runs the kit's contact pass between Bullet's collision detection and its solver, and steps the scene's cloths
// after the bodies.
class KitWorld : public btSoftRigidDynamicsWorld
{
public:
    KitWorld(Scene& scene, SceneState& state);
    void internalSingleStepSimulation(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    // Bullet clamps the motion of convex bodies only; the kit sweeps its compounds itself.
    void integrateTransforms(btScalar timeStep) override;
    // The contact pass on its own: material combining, triggers, the step's touching pairs.
    void gatherContacts();
    bool isPredictive(const btPersistentManifold* manifold) const;

private:
    Scene* m_Scene;
    SceneState* m_State;
};

// The process-wide Bullet hooks the SDK sets once.
void InstallBulletHooks(Allocator* allocator);
void RemoveBulletHooks();
} // namespace physkit
