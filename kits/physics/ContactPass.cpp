// ContactPass: the kit's work between Bullet's collision detection and its solver: per pair of compound children,
// the group filter, the combined materials and the trigger overlaps; and the step's touching pairs for the reports.
#include "kits/physics/BulletBridge.h"

#include "kits/physics/Queries.h"
#include "kits/physics/Sdk.h"

#include <algorithm>

namespace physkit
{
namespace
{
// The mode picks how two material values become one. For 0.2 and 0.8, min gives 0.2, multiply
// 0.16, max 0.8, and any other mode falls through to the average, 0.5.
float Combine(float a, float b, int32_t mode)
{
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}

// Bullet names a compound's child by its index (part -1); a triangle mesh's contacts name its part and triangle
// instead, so they are the actor's triangle-mesh shape (its first one when it has several).
Shape* ChildShape(const btCollisionObject* object, int part, int index)
{
    // The cast is unchecked, so callers may pass only objects whose collision shape is a compound.
    // gatherContacts skips soft bodies before it gets here for that reason.
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (part >= 0)
    {
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            auto* shape = static_cast<Shape*>(compound->getChildShape(i)->getUserPointer());
            if (shape != nullptr && shape->getType() == ShapeType::TriangleMesh)
                return shape;
        }
        return nullptr;
    }
    // An index outside the compound answers null. gatherContacts then reports and empties the
    // manifold, while the CCD sweep ignores the hit.
    if (index < 0 || index >= compound->getNumChildShapes())
        return nullptr;
    return static_cast<Shape*>(compound->getChildShape(index)->getUserPointer());
}

// Null both for shapes that are no capsule and for capsules that are not swept, so one test
// against nullptr covers the two cases.
CapsuleShape* SweptCapsule(Shape* shape)
{
    CapsuleShape* capsule = shape->isCapsule();
    return capsule != nullptr && capsule->isSwept() ? capsule : nullptr;
}

// A swept capsule touches where its sphere, moving from the axis' start to its end, first meets the other shape;
// the manifold's points become that one point, as deep as the end of the path lies past the surface. Answers false,
// with the manifold emptied, when the path never meets it.
bool ReplaceBySweptContact(btPersistentManifold& manifold, Shape& shape0, Shape& shape1)
{
    // At least one of the shapes must be a swept capsule, and the manifold must hold a point. When
    // both are swept, shape0 is the one that moves and shape1 is what it is swept against.
    const bool sweptIsFirst = SweptCapsule(&shape0) != nullptr;
    CapsuleShape& capsule = *SweptCapsule(sweptIsFirst ? &shape0 : &shape1);
    Shape& other = sweptIsFirst ? shape1 : shape0;
    Vec3 start, end;
    capsule.getWorldAxis(start, end);
    // Copied by value before the manifold is emptied: its part and index ids are needed again for
    // the new point.
    const btManifoldPoint first = manifold.getContactPoint(0);
    manifold.clearManifold();
    SweepHit hit;
    const Vec3 path = end - start;
    // A capsule whose two ends are the same point is a sphere, and path carries it along the axis.
    if (!SweepShape(other, Capsule{start, start, capsule.getRadius()}, path, hit))
        return false;
    const float pathLength = Length(path);
    // The cosine between the path and the direction into the surface, so depth is measured along
    // the normal. With a path of length 2 and a hit at t = 0.75, 0.5 of the path is left: head-on
    // the depth is 0.5, at 60 degrees from the normal it is 0.25. A path of zero length gives
    // depth 0 without dividing by zero.
    const float along = pathLength > 0.0f ? -Dot(path, hit.normal) / pathLength : 1.0f;
    const float depth = (1.0f - hit.t) * pathLength * std::max(along, 0.0f);
    // The capsule's point lies depth below the surface point, so the two contact positions agree
    // with the distance of -depth stored below.
    const Vec3 onCapsule = hit.point - hit.normal * depth;
    // Bullet's normal points from body 1 towards body 0.
    const Vec3 onA = sweptIsFirst ? onCapsule : hit.point;
    const Vec3 onB = sweptIsFirst ? hit.point : onCapsule;
    // hit.normal points out of the other shape towards the capsule. That is already from body 1 to
    // body 0 when the capsule is first, and has to be turned round when it is second.
    const Vec3 normalOnB = sweptIsFirst ? hit.normal : -hit.normal;
    const btVector3 worldA = ToBullet(onA), worldB = ToBullet(onB);
    btManifoldPoint point(manifold.getBody0()->getWorldTransform().invXform(worldA),
                          manifold.getBody1()->getWorldTransform().invXform(worldB), ToBullet(normalOnB), -depth);
    point.m_positionWorldOnA = worldA;
    point.m_positionWorldOnB = worldB;
    // The ids of the replaced point are carried over, so that ChildShape still finds the same
    // children from the new one.
    point.m_index0 = first.m_index0;
    point.m_index1 = first.m_index1;
    point.m_partId0 = first.m_partId0;
    point.m_partId1 = first.m_partId1;
    manifold.addManifoldPoint(point);
    return true;
}
} // namespace

// Both sides index the matrix by row and then column, so the elements are passed in order without
// transposing; FromBullet copies them back the same way.
btTransform ToBullet(const Pose& pose)
{
    const Mat33& m = pose.M;
    return btTransform(btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0],
                                   m.m[2][1], m.m[2][2]),
                       ToBullet(pose.t));
}

Pose FromBullet(const btTransform& transform)
{
    Pose pose;
    const btMatrix3x3& basis = transform.getBasis();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pose.M.m[i][j] = basis[i][j];
    pose.t = FromBullet(transform.getOrigin());
    return pose;
}

// Bullet's world keeps these pointers without owning them, so the state has to outlive the world.
KitWorld::KitWorld(Scene& scene, SceneState& state)
    : btSoftRigidDynamicsWorld(state.dispatcher, state.broadphase, state.solver, state.configuration,
                               state.softSolver),
      m_Scene(&scene), m_State(&state)
{
}

// Compares addresses in a linear scan; gatherContacts calls it only when the list is not empty.
bool KitWorld::isPredictive(const btPersistentManifold* manifold) const
{
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        if (m_predictiveManifolds[i] == manifold)
            return true;
    return false;
}

// The order matters: gatherContacts empties manifolds that must not push and writes friction and
// restitution into the points, and the solver reads both when it sets up its contact rows.
void KitWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    gatherContacts();
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

// Rebuilds the list of touching pairs from nothing on each call, and edits the manifolds in place
// for the solver. A manifold leaves the loop either emptied, or with its materials combined, or
// untouched when it is skipped at the top.
void KitWorld::gatherContacts()
{
    const float contactOffset = m_Scene->getSdk().getParameter(kParamContactOffset);
    m_State->current.clear();
    const int manifoldCount = m_dispatcher1->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold* manifold = m_dispatcher1->getManifoldByIndexInternal(m);
        // Predictive manifolds are Bullet's guesses about contacts ahead of fast bodies. They stay
        // as they are for the solver but make no touch record.
        if (manifold->getNumContacts() == 0 || (m_predictiveManifolds.size() > 0 && isPredictive(manifold)))
            continue;
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        // Cloth contacts are the cloth's own: they are no pair of the reports.
        if (object0->getInternalType() == btCollisionObject::CO_SOFT_BODY ||
            object1->getInternalType() == btCollisionObject::CO_SOFT_BODY)
            continue;
        auto* actor0 = static_cast<Actor*>(object0->getUserPointer());
        auto* actor1 = static_cast<Actor*>(object1->getUserPointer());
        // The first point names the two children for the whole manifold, and the materials and the
        // record below rest on that choice.
        const btManifoldPoint& first = manifold->getContactPoint(0);
        Shape* shape0 = ChildShape(object0, first.m_partId0, first.m_index0);
        Shape* shape1 = ChildShape(object1, first.m_partId1, first.m_index1);
        if (actor0 == nullptr || actor1 == nullptr || shape0 == nullptr || shape1 == nullptr)
        {
            m_Scene->getSdk().assertion("a contact names a body or child the kit does not know", __FILE__, __LINE__);
            manifold->clearManifold();
            continue;
        }
        // A pair whose groups stopped colliding keeps Bullet's cached points until it is found again; drop them.
        if (!m_Scene->groupsCollide(shape0->getGroup(), shape1->getGroup()))
        {
            manifold->clearManifold();
            continue;
        }
        // The smallest signed distance, where negative means overlap: points at 0.01 and -0.02
        // give -0.02.
        float closest = manifold->getContactPoint(0).getDistance();
        for (int p = 1; p < manifold->getNumContacts(); ++p)
            closest = std::min(closest, manifold->getContactPoint(p).getDistance());

        TouchRecord record;
        // Ordering by actor id gives a pair the same record whichever body Bullet puts first. Ids
        // 7 and 3 are stored as 3, 7 with swapped set; the flag is needed because the manifold's
        // own points and normals keep Bullet's order.
        const bool swapped = actor0->id() > actor1->id();
        record.swapped = swapped;
        record.actors[0] = swapped ? actor1 : actor0;
        record.actors[1] = swapped ? actor0 : actor1;
        record.shapes[0] = swapped ? shape1 : shape0;
        record.shapes[1] = swapped ? shape0 : shape1;
        for (int side = 0; side < 2; ++side)
        {
            record.actorIds[side] = record.actors[side]->id();
            record.shapeIds[side] = record.shapes[side]->id();
        }
        record.manifold = manifold;

        if (shape0->isTrigger() || shape1->isTrigger())
        {
            // Triggers push nothing: their points never reach the solver.
            record.trigger = true;
            // The manifold is emptied just below, so the record must not refer to it. A trigger
            // pair counts only when it really overlaps: points 0.005 apart make no record,
            // whatever the contact offset is.
            record.manifold = nullptr;
            if (closest <= 0.0f)
                m_State->current.push_back(record);
            manifold->clearManifold();
            continue;
        }

        if (SweptCapsule(shape0) != nullptr || SweptCapsule(shape1) != nullptr)
        {
            // A missed sweep has already emptied the manifold, so the pair neither pushes nor gets
            // a record.
            if (!ReplaceBySweptContact(*manifold, *shape0, *shape1))
                continue;
            closest = manifold->getContactPoint(0).getDistance();
        }

        const MaterialDesc* material0 = nullptr;
        const MaterialDesc* material1 = nullptr;
        if (Material* material = m_Scene->getMaterialFromIndex(shape0->getMaterial()))
            material0 = &material->desc();
        if (Material* material = m_Scene->getMaterialFromIndex(shape1->getMaterial()))
            material1 = &material->desc();
        // A shape whose material index finds nothing uses material 0, so the scene must have a
        // material at that index.
        if (material0 == nullptr)
            material0 = &m_Scene->getMaterialFromIndex(0)->desc();
        if (material1 == nullptr)
            material1 = &m_Scene->getMaterialFromIndex(0)->desc();
        // The numerically larger mode wins when the two materials ask for different ones, which
        // makes the result independent of the order of the shapes.
        const int32_t frictionMode = std::max(material0->frictionCombineMode, material1->frictionCombineMode);
        const int32_t restitutionMode = std::max(material0->restitutionCombineMode, material1->restitutionCombineMode);
        const bool frictionOff = ((material0->flags | material1->flags) & kMaterialDisableFriction) != 0;
        const float dynamicFriction =
            frictionOff ? 0.0f : Combine(material0->dynamicFriction, material1->dynamicFriction, frictionMode);
        const float staticFriction =
            frictionOff ? 0.0f : Combine(material0->staticFriction, material1->staticFriction, frictionMode);
        const float restitution = Combine(material0->restitution, material1->restitution, restitutionMode);
        // When both materials are anisotropic, the first one sets the direction. The shape chosen
        // below supplies the rotation for it and is not used when neither material is anisotropic.
        const MaterialDesc* anisotropic = (material0->flags & kMaterialAnisotropic) ? material0
                                          : (material1->flags & kMaterialAnisotropic) ? material1
                                                                                      : nullptr;
        const Shape* anisotropicShape = anisotropic == material0 ? shape0 : shape1;

        const auto* body0 = btRigidBody::upcast(object0);
        const auto* body1 = btRigidBody::upcast(object1);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            btManifoldPoint& point = manifold->getContactPoint(p);
            const btVector3 velocity0 = body0->getVelocityInLocalPoint(point.getPositionWorldOnA() -
                                                                       body0->getCenterOfMassPosition());
            const btVector3 velocity1 = body1->getVelocityInLocalPoint(point.getPositionWorldOnB() -
                                                                       body1->getCenterOfMassPosition());
            const btVector3 relative = velocity0 - velocity1;
            // Taking out the part along the normal leaves the sliding speed. With normal (0, 1,
            // 0), a relative velocity of (0.3, -2, 0) slides at 0.3, however hard the bodies
            // approach each other.
            const btVector3 tangential = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
            // Static friction holds below kStaticFrictionSpeed and dynamic friction from there up.
            // The choice is made per point, so a spinning body can have both in one manifold.
            point.m_combinedFriction =
                tangential.length2() < kStaticFrictionSpeed * kStaticFrictionSpeed ? staticFriction : dynamicFriction;
            point.m_combinedRestitution = restitution;
            if (anisotropic != nullptr)
            {
                const Pose shapePose = anisotropicShape->getGlobalPose();
                btVector3 direction = ToBullet(Multiply(shapePose.M, anisotropic->dirOfAnisotropy));
                // The direction is turned into world space with the shape and then flattened into
                // the contact plane.
                direction -= point.m_normalWorldOnB * direction.dot(point.m_normalWorldOnB);
                // A direction almost parallel to the normal leaves nothing to normalize, so the
                // point keeps the friction directions Bullet chooses.
                if (direction.length2() > 1e-6f)
                {
                    point.m_lateralFrictionDir1 = direction.normalized();
                    point.m_lateralFrictionDir2 = point.m_normalWorldOnB.cross(point.m_lateralFrictionDir1);
                    // Without this flag Bullet's solver would replace the two directions with its
                    // own.
                    point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
                }
            }
        }
        // The contact offset limits only the records. Pairs further apart still reach the solver
        // with their materials combined.
        if (closest <= contactOffset)
            m_State->current.push_back(record);
    }
}
} // namespace physkit

namespace physkit
{
namespace
{
// The first hit of a body's CCD sphere along its motion, among the children it collides with.
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    SweepCallback(const btRigidBody& body, const Scene& scene, bool againstDynamic)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), m_Body(&body), m_Scene(&scene),
          m_AgainstDynamic(againstDynamic)
    {
        // Bullet's default filter would not match the body's, so its own group and mask are copied
        // to let the sweep meet what the body's broadphase pair filter lets through.
        m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
        m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    }

    // Drops whole objects before the sweep tests them: the body itself, objects without an actor,
    // those without contact response and, unless m_AgainstDynamic is set, dynamic bodies.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == m_Body || other->getUserPointer() == nullptr ||
            !ClosestConvexResultCallback::needsCollision(proxy) || !other->hasContactResponse())
            return false;
        return m_AgainstDynamic || other->isStaticOrKinematicObject();
    }

    // Returning 1 without calling the base class leaves the closest hit fraction as it was, so a
    // rejected child does not hide a valid hit further along the path.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (result.m_localShapeInfo != nullptr)
        {
            const Shape* hit = ChildShape(result.m_hitCollisionObject, result.m_localShapeInfo->m_shapePart,
                                          result.m_localShapeInfo->m_triangleIndex);
            if (hit == nullptr || hit->isTrigger() ||
                (static_cast<const Actor*>(m_Body->getUserPointer())->groupMask() &
                 GroupsMeeting(hit->getGroup())) == 0)
                return 1.0f;
        }
        // Only a hit the body moves into stops it.
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        // A body falling at (0, -5, 0) onto a floor with normal (0, 1, 0) gives -5 and is stopped.
        // One sliding along the floor gives 0 and one leaving it is positive, so the surface it
        // rests on does not hold it in place.
        if (normal.dot(m_Body->getLinearVelocity()) >= 0.0f)
            return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

private:
    // Builds one bit per group that meets the given one: groups 0 and 3 give 1 + 8 = 9. The bits
    // must fit in 32, which limits kGroupCount.
    uint32_t GroupsMeeting(uint32_t group) const
    {
        uint32_t mask = 0;
        for (uint32_t other = 0; other < kGroupCount; ++other)
            if (m_Scene->groupsCollide(group, other))
                mask |= 1u << other;
        return mask;
    }

    const btRigidBody* m_Body;
    const Scene* m_Scene;
    bool m_AgainstDynamic;
};
} // namespace

// Works in three passes: sweep the fast bodies, let Bullet move everything, then put the bodies
// that hit something at their point of impact. Collecting the clamps first means that each sweep
// sees the other bodies where they were at the start of the step.
void KitWorld::integrateTransforms(btScalar timeStep)
{
    struct Clamp
    {
        btRigidBody* body;
        btTransform transform;
    };
    KitVector<Clamp> clamps;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // A threshold of 0 or less turns CCD off for the body.
        if (!body->isActive() || body->isStaticOrKinematicObject() || body->getCcdSquareMotionThreshold() <= 0.0f)
            continue;
        btTransform predicted;
        body->predictIntegratedTransform(timeStep, predicted);
        const btScalar squareMotion = (predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2();
        // Both sides are squared lengths: a threshold of 0.25 lets a body move 0.5 in the step
        // before it is swept.
        if (squareMotion <= body->getCcdSquareMotionThreshold())
            continue;
        bool againstDynamic = false;
        const auto* actor = static_cast<const Actor*>(body->getUserPointer());
        // One shape with the flag is enough to sweep the whole body against dynamic bodies too.
        for (uint32_t s = 0; s < actor->getNbShapes(); ++s)
            againstDynamic = againstDynamic || actor->getShapes()[s]->getFlag(kShapeDynamicDynamicCcd);
        btSphereShape sphere(body->getCcdSweptSphereRadius());
        SweepCallback sweep(*body, *m_Scene, againstDynamic);
        btTransform end = predicted;
        // The sweep keeps the starting rotation, so only the movement of the body's origin is
        // tested.
        end.setBasis(body->getWorldTransform().getBasis());
        convexSweepTest(&sphere, body->getWorldTransform(), end, sweep);
        if (sweep.hasHit() && sweep.m_closestHitFraction < 1.0f)
        {
            btTransform clamped;
            // Predicting again over a shorter time scales movement and rotation together: a hit at
            // 0.25 of a 1/60 s step gives the pose after 1/240 s.
            body->predictIntegratedTransform(timeStep * sweep.m_closestHitFraction, clamped);
            clamps.push_back({body, clamped});
        }
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    // This has to follow Bullet's own integration, which would otherwise overwrite the clamped
    // poses with the full movement.
    for (const Clamp& clamp : clamps)
        clamp.body->proceedToTransform(clamp.transform);
}
} // namespace physkit
