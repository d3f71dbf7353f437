// Actor: the compound body, its poses, mass frame, forces, flags and sleep.
#include "kits/physics/Actor.h"

#include "kits/physics/BulletBridge.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Shape.h"
#include "kits/physics/Wheel.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physkit
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// The finite test also turns away NaN and infinity. Zero passes, so callers that need a value
// above zero must test for that themselves, as setMass does.
bool IsNonNegativeFinite(float v)
{
    return IsFinite(v) && v >= 0.0f;
}

bool IsNonNegativeFinite(Vec3 v)
{
    return IsFinite(v) && v.x >= 0.0f && v.y >= 0.0f && v.z >= 0.0f;
}

// Every pose coming from a caller passes through here before it is stored. The matrix must be a
// true rotation, because the poses are later inverted and multiplied as rigid transforms.
bool IsPoseOk(const Pose& pose)
{
    return IsFinite(pose) && IsRotation(pose.M);
}

// Compares bytes, not values, so 0.0 and -0.0 count as different. pullTransform needs this
// strictness to notice a change in the last bit of an orientation.
bool SameBits(const Pose& a, const Pose& b)
{
    return std::memcmp(&a, &b, sizeof(Pose)) == 0;
}

// Volume and inertia about the shape's own origin, per unit mass, in the shape's frame.
struct UnitMass
{
    // Stays zero for a shape kind that MassOf has no branch for, which gives that shape no weight
    // in the mass sums.
    float volume = 0.0f;
    Vec3 inertiaPerMass;  // about centre
    Vec3 centre;          // in the shape's frame
};

// Handles the solid kinds only. A triangle mesh or a wheel matches no branch and returns with
// volume 0, so it adds neither mass nor inertia to an actor. Only a convex mesh sets the centre,
// since its centroid need not lie at the shape's origin.
UnitMass MassOf(Shape& shape)
{
    UnitMass result;
    if (BoxShape* box = shape.isBox())
    {
        const Vec3 h = box->getDimensions();
        // The dimensions are half extents, hence the factor 8. A box of (0.5, 0.5, 0.5) has volume
        // 1 and an inertia per mass of (0.25 + 0.25) / 3 = 1/6 on each axis.
        result.volume = 8.0f * h.x * h.y * h.z;
        result.inertiaPerMass = Vec3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} * (1.0f / 3.0f);
    }
    else if (SphereShape* sphere = shape.isSphere())
    {
        const float r = sphere->getRadius();
        result.volume = 4.0f / 3.0f * kPi * r * r * r;
        const float i = 0.4f * r * r;
        result.inertiaPerMass = {i, i, i};
    }
    else if (CapsuleShape* capsule = shape.isCapsule())
    {
        const float r = capsule->getRadius();
        // The height is that of the cylinder alone, without the two round caps, and the long axis
        // is y. With r = 0.5 and h = 1 the cylinder holds 60% of the volume and the caps 40%, so
        // axial is 0.6 * 0.125 + 0.4 * 0.1 = 0.115 and across is 0.0875 + 0.215 = 0.3025.
        const float h = capsule->getHeight();
        const float cylinder = kPi * r * r * h;
        const float spheres = 4.0f / 3.0f * kPi * r * r * r;
        result.volume = cylinder + spheres;
        const float wc = cylinder / result.volume;
        const float ws = spheres / result.volume;
        const float axial = wc * 0.5f * r * r + ws * 0.4f * r * r;
        // The 0.375 h r term is there because the centre of a half sphere lies 3/8 r beyond its
        // flat face, so the caps sit further out than the ends of the cylinder.
        const float across = wc * (3.0f * r * r + h * h) / 12.0f + ws * (0.4f * r * r + 0.25f * h * h + 0.375f * h * r);
        result.inertiaPerMass = {across, axial, across};
    }
    else if (ConvexShape* convex = shape.isConvexMesh())
    {
        const ConvexMesh& mesh = convex->getConvexMesh();
        result.volume = mesh.getVolume();
        result.inertiaPerMass = mesh.getInertiaPerMass();
        result.centre = mesh.getCentroid();
    }
    return result;
}
} // namespace

// Reports the first bad field. The maximum spin and the two sleep thresholds may be negative: that
// selects the SDK parameter instead. A mass of 0 passes too, and ActorDesc::IsValid then asks for
// a density.
bool BodyDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (!IsPoseOk(massLocalPose))
        field = "BodyDesc.massLocalPose";
    else if (!IsNonNegativeFinite(massSpaceInertia))
        field = "BodyDesc.massSpaceInertia";
    else if (!IsNonNegativeFinite(mass))
        field = "BodyDesc.mass";
    else if (!IsFinite(linearVelocity))
        field = "BodyDesc.linearVelocity";
    else if (!IsFinite(angularVelocity))
        field = "BodyDesc.angularVelocity";
    else if (!IsNonNegativeFinite(wakeUpCounter))
        field = "BodyDesc.wakeUpCounter";
    else if (!IsNonNegativeFinite(linearDamping))
        field = "BodyDesc.linearDamping";
    else if (!IsNonNegativeFinite(angularDamping))
        field = "BodyDesc.angularDamping";
    else if (!IsFinite(maxAngularVelocity))
        field = "BodyDesc.maxAngularVelocity";
    else if (!IsFinite(sleepLinearVelocity))
        field = "BodyDesc.sleepLinearVelocity";
    else if (!IsFinite(sleepAngularVelocity))
        field = "BodyDesc.sleepAngularVelocity";
    else if (solverIterationCount < 1 || solverIterationCount > 255)
        field = "BodyDesc.solverIterationCount";
    // Written on success as well, as null. ActorDesc::IsValid relies on this: it passes its own
    // field variable in and reads null there as no error so far.
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

namespace
{
const char* const kTriangleMeshOnDynamicActor = "TriangleMeshShapeDesc (a dynamic actor takes no triangle mesh)";
} // namespace

// The empty branches are deliberate: the nested check has already put the name of the bad field
// into field, and the branch only ends the chain. An actor without shapes is valid, but a body
// needs a mass or a density above 0, whatever shapes it has.
bool ActorDesc::IsValid(const char** outField) const
{
    const char* field = nullptr;
    if (!IsPoseOk(globalPose))
        field = "ActorDesc.globalPose";
    else if (!IsNonNegativeFinite(density))
        field = "ActorDesc.density";
    else if (shapeCount > 0xFFFF || (shapeCount > 0 && shapes == nullptr))
        field = "ActorDesc.shapes";
    else if (body != nullptr && !body->IsValid(&field))
    {
    }
    else if (body != nullptr && body->mass <= 0.0f && density <= 0.0f)
        field = "ActorDesc.density";
    // Stops at the first error, since field then is no longer null. A triangle mesh is accepted on
    // a static actor and on a kinematic one.
    for (uint32_t i = 0; field == nullptr && i < shapeCount; ++i)
    {
        if (shapes[i] == nullptr)
            field = "ActorDesc.shapes";
        else if (!IsValidShapeDesc(*shapes[i], &field))
        {
        }
        else if (shapes[i]->type() == ShapeType::TriangleMesh && body != nullptr &&
                 (body->flags & kBodyKinematic) == 0)
            field = kTriangleMeshOnDynamicActor;
    }
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// A new shape kind needs a branch here as well as a case in addShape, because a shape that matches
// no branch is not freed.
void Actor::DeleteShape(Shape& shape)
{
    // Shapes have no virtual destructor: each is deleted as its own type.
    if (BoxShape* box = shape.isBox())
        KitDelete(box);
    else if (SphereShape* sphere = shape.isSphere())
        KitDelete(sphere);
    else if (CapsuleShape* capsule = shape.isCapsule())
        KitDelete(capsule);
    else if (ConvexShape* convex = shape.isConvexMesh())
        KitDelete(convex);
    else if (TriangleMeshShape* mesh = shape.isTriangleMesh())
        KitDelete(mesh);
    else if (WheelShape* wheel = shape.isWheel())
        KitDelete(wheel);
}

// The compound and the Bullet body are made in build, which has to run before the methods that use
// them.
Actor::Actor(Scene& scene, uint32_t id) : m_Scene(&scene), m_Id(id)
{
}

// The order matters: destroyShapes still needs the compound, and the body refers to the compound,
// so the compound goes last. The body is not taken out of the Bullet world here, so that must have
// happened earlier.
Actor::~Actor()
{
    destroyShapes();
    delete m_Body;
    delete m_Compound;
}

void Actor::destroyShapes()
{
    // Each child leaves the compound before its shape is deleted, because the compound holds plain
    // pointers to its children. The compound is null when the actor is destroyed without having
    // been built.
    for (Shape* shape : m_Shapes)
    {
        if (m_Compound != nullptr)
            m_Compound->removeChildShape(shape->bulletShape());
        DeleteShape(*shape);
    }
    m_Shapes.clear();
}

// Expects a description that ActorDesc::IsValid has accepted, as it reads the shapes and the body
// without further tests. The body must exist before the mass is worked out, because
// updateMassFromShapes writes to it through setMassFrame and applyMassToBody. Adding the body to
// the world is left to the caller.
bool Actor::build(const ActorDesc& desc)
{
    userData = desc.userData;
    m_Pose = desc.globalPose;
    m_Group = desc.group;
    m_Dynamic = desc.body != nullptr;
    m_Compound = new btCompoundShape(true, static_cast<int>(desc.shapeCount));
    for (uint32_t i = 0; i < desc.shapeCount; ++i)
        addShape(*desc.shapes[i]);
    updateGroupMask();

    // The body starts with mass 0, and applyMassToBody gives a dynamic one its real mass below.
    // There is no motion state, so pullTransform reads the result of a step straight from the
    // body.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_Compound, btVector3(0, 0, 0));
    m_Body = new btRigidBody(info);
    m_Body->setUserPointer(this);
    m_Body->setFriction(0.0f);
    m_Body->setRestitution(0.0f);
    if (m_Dynamic)
    {
        const BodyDesc& body = *desc.body;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        m_MaxAngularVelocity = body.maxAngularVelocity;
        m_SleepLinear = body.sleepLinearVelocity;
        m_SleepAngular = body.sleepAngularVelocity;
        m_BodyFlags = body.flags;
        m_SolverIterations = body.solverIterationCount;
        m_WakeCounter = body.wakeUpCounter;
        // One component above zero is enough to count as given, so (0, 2, 0) is taken as it
        // stands.
        const bool inertiaGiven = body.massSpaceInertia.x > 0 || body.massSpaceInertia.y > 0 ||
                                  body.massSpaceInertia.z > 0;
        if (body.mass > 0.0f && inertiaGiven)
        {
            m_Mass = body.mass;
            m_Inertia = body.massSpaceInertia;
            m_MassPose = body.massLocalPose;
        }
        else
        {
            m_Mass = body.mass;
            // Exactly one of the two arguments is above zero. A mass of 10 gives (0, 10), so the
            // shapes are scaled to a total of 10; a mass of 0 with density 2 gives (2, 0). Either
            // way the mass frame is computed and body.massLocalPose is not used.
            updateMassFromShapes(body.mass > 0.0f ? 0.0f : desc.density, body.mass);
        }
        m_Body->setDamping(m_LinearDamping, m_AngularDamping);
        applySleepThresholds();
    }
    // The shapes joined the compound before the mass frame was known, so their child transforms
    // are worked out again here.
    rebuildCompound();
    pushTransform();
    applyMassToBody();
    // Has to follow applyMassToBody: Bullet marks a body static when its mass is set to 0, and for
    // a kinematic body this call removes that mark again.
    applyFlagsToBody();
    if (m_Dynamic)
    {
        // Set after the mass frame is final. setMassFrame adds a correction for spin, which would
        // otherwise alter the linear velocity asked for.
        m_Body->setLinearVelocity(ToBullet(desc.body->linearVelocity));
        m_Body->setAngularVelocity(ToBullet(desc.body->angularVelocity));
        // A wake counter of 0 means the body starts asleep, even when it was given a velocity.
        // saveBodyToDesc depends on this convention.
        if (m_WakeCounter <= 0.0f && !isKinematic())
            m_Body->setActivationState(ISLAND_SLEEPING);
    }
    return true;
}

// Does no checking; build and createShape pass descriptions that were validated before. The new
// shape belongs to m_Shapes, and DeleteShape frees it. The group mask, bounds and filters are left
// to the caller, so that build can add many shapes and refresh them once.
Shape* Actor::addShape(const ShapeDesc& desc)
{
    Shape* shape = nullptr;
    const uint32_t id = m_Scene->nextShapeId();
    // Every shape type needs a case, because the lines after the switch use shape without a null
    // test.
    switch (desc.type())
    {
    case ShapeType::Box:
    {
        const auto& box = static_cast<const BoxShapeDesc&>(desc);
        shape = KitNew<BoxShape>(*this, box, id, new KitBoxShape(box.dimensions));
        break;
    }
    case ShapeType::Sphere:
    {
        const auto& sphere = static_cast<const SphereShapeDesc&>(desc);
        shape = KitNew<SphereShape>(*this, sphere, id, new btSphereShape(sphere.radius));
        break;
    }
    case ShapeType::Capsule:
    {
        const auto& capsule = static_cast<const CapsuleShapeDesc&>(desc);
        shape = KitNew<CapsuleShape>(*this, capsule, id, new KitCapsuleShape(capsule.radius, capsule.height));
        break;
    }
    case ShapeType::Convex:
    {
        const auto& convex = static_cast<const ConvexShapeDesc&>(desc);
        shape = KitNew<ConvexShape>(*this, convex, id, MakeConvexBulletShape(*convex.meshData));
        break;
    }
    case ShapeType::TriangleMesh:
    {
        const auto& mesh = static_cast<const TriangleMeshShapeDesc&>(desc);
        shape = KitNew<TriangleMeshShape>(*this, mesh, id, MakeTriangleMeshBulletShape(*mesh.meshData));
        break;
    }
    case ShapeType::Wheel:
    {
        // A wheel is a ray, not a solid: its child in the compound collides with nothing.
        const auto& wheel = static_cast<const WheelShapeDesc&>(desc);
        shape = KitNew<WheelShape>(*this, wheel, id, new btEmptyShape());
        break;
    }
    }
    m_Shapes.push_back(shape);
    // Bullet puts a body's origin at its centre of mass, so children are stored relative to the
    // mass frame and not to the actor. With the mass centre at (0, 1, 0) and no rotation, a shape
    // at (0, 3, 0) becomes a child at (0, 2, 0).
    m_Compound->addChildShape(ToBullet(Multiply(Inverse(m_MassPose), shape->getLocalPose())), shape->bulletShape());
    return shape;
}

// Returns null after reporting an error, with nothing changed. The shape returned stays owned by
// the actor. Mass and inertia are not recomputed; a caller who wants the new shape to weigh
// something calls updateMassFromShapes.
Shape* Actor::createShape(const ShapeDesc& desc)
{
    const char* field = nullptr;
    if (!IsValidShapeDesc(desc, &field))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "createShape: invalid shape description (%s)", field);
        return nullptr;
    }
    // Checked apart from IsValidShapeDesc, because only the scene can tell whether the index names
    // a material.
    if (m_Scene->getMaterialFromIndex(desc.materialIndex) == nullptr)
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "createShape: invalid shape description (ShapeDesc.materialIndex)");
        return nullptr;
    }
    // A kinematic body may carry a triangle mesh. clearBodyFlag guards the other way in, by
    // refusing to make such a body dynamic.
    if (desc.type() == ShapeType::TriangleMesh && m_Dynamic && !isKinematic())
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "createShape: invalid shape description (%s)", kTriangleMeshOnDynamicActor);
        return nullptr;
    }
    Shape* shape = addShape(desc);
    updateGroupMask();
    shapeChanged();
    m_Scene->groupFiltersChanged(*this);
    return shape;
}

// The reference is dead once this returns. As with createShape, mass and inertia keep their old
// values.
void Actor::releaseShape(Shape& shape)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
    {
        m_Scene->getSdk().error(ErrorCode::InvalidOperation, __FILE__, __LINE__,
                                "releaseShape: the shape is not on this actor");
        return;
    }
    // The scene is told first, while the shape is still alive and part of the actor, so that it
    // can let go of it. Only then is the shape unlinked from the compound and the list, and
    // deleted last.
    m_Scene->shapeReleased(shape);
    m_Compound->removeChildShape(shape.bulletShape());
    m_Shapes.erase(found);
    DeleteShape(shape);
    updateGroupMask();
    shapeChanged();
    m_Scene->groupFiltersChanged(*this);
}

// One bit for each collision group in use: shapes in groups 0 and 3 give 1 | 8 = 9, and no shapes
// give 0. The shift needs group numbers from 0 to 31. Rebuilt from scratch, because a released
// shape may have shared its group with another.
void Actor::updateGroupMask()
{
    uint32_t mask = 0;
    for (const Shape* shape : m_Shapes)
        mask |= 1u << shape->getGroup();
    m_GroupMask = mask;
}

void Actor::shapeChanged()
{
    rebuildCompound();
    // The broadphase handle is null until the body has joined the world; before that there are no
    // bounds to refresh and nothing to wake.
    if (m_Body != nullptr && m_Body->getBroadphaseHandle() != nullptr)
    {
        m_Scene->state().world->updateSingleAabb(m_Body);
        if (m_Dynamic)
            wake(kDefaultWakeCounter);
    }
}

// Places every child again from its shape's local pose. Needed whenever m_MassPose changes,
// because the child transforms are relative to it.
void Actor::rebuildCompound()
{
    const Pose toMassFrame = Inverse(m_MassPose);
    for (int i = 0; i < m_Compound->getNumChildShapes(); ++i)
    {
        // The shape is found through the child's user pointer and not by index in m_Shapes: Bullet
        // fills the gap of a removed child with the last one, so the two orders can differ.
        const auto* shape = static_cast<const Shape*>(m_Compound->getChildShape(i)->getUserPointer());
        // The false puts off the bounds, which are then computed once after the loop instead of
        // once per child.
        m_Compound->updateChildTransform(i, ToBullet(Multiply(toMassFrame, shape->getLocalPose())), false);
    }
    m_Compound->recalculateLocalAabb();
}

// Carries the actor pose to Bullet, the opposite of pullTransform. An actor at (10, 0, 0) with its
// mass centre at (0, 1, 0) and no rotation gives a body frame at (10, 1, 0). The frame is kept in
// m_BodyFrame so that pullTransform can tell whether the body has moved since.
void Actor::pushTransform()
{
    m_BodyFrame = Multiply(m_Pose, m_MassPose);
    m_Body->setCenterOfMassTransform(ToBullet(m_BodyFrame));
    if (m_Scene->state().world != nullptr && m_Body->getBroadphaseHandle() != nullptr)
        m_Scene->state().world->updateSingleAabb(m_Body);
}

void Actor::pullTransform()
{
    const Pose frame = FromBullet(m_Body->getWorldTransform());
    // Both velocities must be exactly zero and the position equal to the bit. Orientation is left
    // out of the test on purpose, as it may differ by rounding alone.
    const bool still = m_Body->getLinearVelocity().isZero() && m_Body->getAngularVelocity().isZero() &&
                       std::memcmp(&frame.t, &m_BodyFrame.t, sizeof(Vec3)) == 0;
    if (still)
    {
        // Bullet re-normalises the orientation of every body it integrates; one that did not move keeps its frame.
        if (!SameBits(frame, m_BodyFrame))
        {
            btTransform exact = ToBullet(m_BodyFrame);
            m_Body->setWorldTransform(exact);
            // Both transforms are put back, so the rounding cannot survive in either. m_Pose is
            // not touched on this path, which keeps a resting actor from drifting.
            m_Body->setInterpolationWorldTransform(exact);
        }
        return;
    }
    m_BodyFrame = frame;
    // Undoes pushTransform: the frame is pose times mass pose, so multiplying by the inverse mass
    // pose gives the actor pose back.
    m_Pose = Multiply(frame, Inverse(m_MassPose));
}

// A kinematic body gets mass 0 in Bullet, while m_Mass and m_Inertia keep the real values.
// Clearing the kinematic flag and calling this again therefore restores them.
void Actor::applyMassToBody()
{
    if (!m_Dynamic)
        return;
    if (isKinematic())
    {
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
    }
    m_Body->updateInertiaTensor();
}

// Both sources hold squared speeds while Bullet takes plain ones, hence the roots: 0.04 becomes
// 0.2. A negative value selects the SDK parameter. The result is copied into the body, so a later
// change of the parameter shows only after another call.
void Actor::applySleepThresholds()
{
    const Sdk& sdk = m_Scene->getSdk();
    const float linear = m_SleepLinear >= 0.0f ? m_SleepLinear : sdk.getParameter(kParamSleepLinearVelocitySq);
    const float angular = m_SleepAngular >= 0.0f ? m_SleepAngular : sdk.getParameter(kParamSleepAngularVelocitySq);
    m_Body->setSleepingThresholds(std::sqrt(linear), std::sqrt(angular));
}

void Actor::applyFlagsToBody()
{
    if (!m_Dynamic)
    {
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        return;
    }
    // Both marks are cleared first, so a body that has just changed between kinematic and dynamic
    // keeps no trace of its former kind.
    int collisionFlags = m_Body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                         btCollisionObject::CF_KINEMATIC_OBJECT);
    if (isKinematic())
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(collisionFlags);
    // Bullet's setActivationState leaves a body in DISABLE_DEACTIVATION as it is, so the forced
    // form is needed to get out of that state when the body turns dynamic.
    if (isKinematic())
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    else if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
        m_Body->forceActivationState(ACTIVE_TAG);

    const bool noGravity = (m_BodyFlags & kBodyDisableGravity) != 0;
    // The Bullet flag stops the world from writing its own gravity into the body, for example when
    // the body is added. The stored gravity must still be zeroed, which the next call does.
    m_Body->setFlags(noGravity ? (m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY)
                               : (m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    m_Body->setGravity(noGravity ? btVector3(0, 0, 0) : ToBullet(m_Scene->getGravity()));
    // A factor of 0 cancels forces and impulses along that world axis: freezing only Y gives (1,
    // 0, 1). Bullet does not apply the factors when a velocity is set directly, so applyForce
    // multiplies by them itself.
    m_Body->setLinearFactor(btVector3((m_BodyFlags & kBodyFrozenPosX) ? 0.0f : 1.0f,
                                      (m_BodyFlags & kBodyFrozenPosY) ? 0.0f : 1.0f,
                                      (m_BodyFlags & kBodyFrozenPosZ) ? 0.0f : 1.0f));
    m_Body->setAngularFactor(btVector3((m_BodyFlags & kBodyFrozenRotX) ? 0.0f : 1.0f,
                                       (m_BodyFlags & kBodyFrozenRotY) ? 0.0f : 1.0f,
                                       (m_BodyFlags & kBodyFrozenRotZ) ? 0.0f : 1.0f));
}

// Passes for kinematic actors too, since m_Dynamic only records that a body description was given.
// Methods that must refuse those test isKinematic as well.
bool Actor::requireDynamic(const char* operation) const
{
    if (m_Dynamic)
        return true;
    m_Scene->getSdk().error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "%s: the actor is static", operation);
    return false;
}

// Raises the counter but never lowers it, so a short wake cannot cut a longer one: a counter of
// 0.4 stays 0.4 after wake(0.2). Does nothing on a static actor, which lets setGlobalPose call it
// for any kind.
void Actor::wake(float wakeCounterSeconds)
{
    if (!m_Dynamic)
        return;
    m_WakeCounter = std::max(m_WakeCounter, wakeCounterSeconds);
    if (!isKinematic())
        m_Body->activate(true);
}

void Actor::setGlobalPose(const Pose& pose)
{
    if (!IsPoseOk(pose))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setGlobalPose: invalid pose");
        return;
    }
    m_Pose = pose;
    // A target still waiting from moveGlobalPose would otherwise overwrite this pose in the next
    // beforeStep.
    m_HasKinematicTarget = false;
    pushTransform();
    wake(kDefaultWakeCounter);
    // What rested on it must find out it moved.
    m_Scene->wakeTouching(*this);
}

void Actor::setGlobalPosition(Vec3 position)
{
    setGlobalPose(WithPosition(m_Pose, position));
}

void Actor::setGlobalOrientation(const Mat33& orientation)
{
    setGlobalPose(WithOrientation(m_Pose, orientation));
}

void Actor::setGlobalOrientationQuat(Quat orientation)
{
    // Tested before the conversion, as MatrixFromQuat is meant for unit quaternions. The error can
    // then name the method that was called.
    if (!IsUnit(orientation))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setGlobalOrientationQuat: invalid orientation");
        return;
    }
    setGlobalOrientation(MatrixFromQuat(orientation));
}

// Only records the target. The next beforeStep moves the body there, and with two calls before a
// step the later one wins.
void Actor::moveGlobalPose(const Pose& pose)
{
    if (!isKinematic())
    {
        m_Scene->getSdk().error(ErrorCode::InvalidOperation, __FILE__, __LINE__,
                                "moveGlobalPose: the actor is not kinematic");
        return;
    }
    if (!IsPoseOk(pose))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "moveGlobalPose: invalid pose");
        return;
    }
    m_KinematicTarget = pose;
    m_HasKinematicTarget = true;
}

void Actor::moveGlobalPosition(Vec3 position)
{
    // Builds on a target already waiting, so that position and orientation can be set by separate
    // calls in one step. Starting from m_Pose each time would make the second call undo the first.
    moveGlobalPose(WithPosition(m_HasKinematicTarget ? m_KinematicTarget : m_Pose, position));
}

void Actor::moveGlobalOrientation(const Mat33& orientation)
{
    moveGlobalPose(WithOrientation(m_HasKinematicTarget ? m_KinematicTarget : m_Pose, orientation));
}

void Actor::moveGlobalOrientationQuat(Quat orientation)
{
    if (!IsUnit(orientation))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "moveGlobalOrientationQuat: invalid orientation");
        return;
    }
    moveGlobalOrientation(MatrixFromQuat(orientation));
}

Vec3 Actor::getLinearVelocity() const
{
    return m_Dynamic ? FromBullet(m_Body->getLinearVelocity()) : Vec3{};
}

Vec3 Actor::getAngularVelocity() const
{
    return m_Dynamic ? FromBullet(m_Body->getAngularVelocity()) : Vec3{};
}

void Actor::setLinearVelocity(Vec3 velocity)
{
    if (!requireDynamic("setLinearVelocity"))
        return;
    if (!IsFinite(velocity))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setLinearVelocity: invalid velocity");
        return;
    }
    m_Body->setLinearVelocity(ToBullet(velocity));
    wake(kDefaultWakeCounter);
}

void Actor::setAngularVelocity(Vec3 velocity)
{
    if (!requireDynamic("setAngularVelocity"))
        return;
    if (!IsFinite(velocity))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setAngularVelocity: invalid velocity");
        return;
    }
    m_Body->setAngularVelocity(ToBullet(velocity));
    wake(kDefaultWakeCounter);
}

// The common path of the four add methods. The force modes gather in Bullet until the next step,
// while the impulse and velocity modes change the velocity at once. Errors name addForce or
// addTorque even when the local variant was called.
void Actor::applyForce(Vec3 worldVector, ForceMode mode, bool wakeUp, bool torque)
{
    const char* operation = torque ? "addTorque" : "addForce";
    if (!m_Dynamic || isKinematic())
    {
        m_Scene->getSdk().error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "%s: the actor is not dynamic",
                                operation);
        return;
    }
    if (!IsFinite(worldVector))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: invalid vector", operation);
        return;
    }
    if (mode != kForce && mode != kImpulse && mode != kVelocityChange && mode != kAcceleration)
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: invalid force mode %d",
                                operation, static_cast<int>(mode));
        return;
    }
    const btVector3 v = ToBullet(worldVector);
    if (!torque)
    {
        switch (mode)
        {
        case kForce:
            m_Body->applyCentralForce(v);
            break;
        case kAcceleration:
            // Multiplied by the mass because Bullet divides by it again: 3 asked for with mass 4
            // becomes a force of 12 and yields 3.
            m_Body->applyCentralForce(v * m_Mass);
            break;
        case kImpulse:
            m_Body->applyCentralImpulse(v);
            break;
        case kVelocityChange:
            // Setting the velocity skips the axis factors, so the change is multiplied by them
            // here; otherwise a frozen axis would start to move.
            m_Body->setLinearVelocity(m_Body->getLinearVelocity() + v * m_Body->getLinearFactor());
            break;
        }
    }
    else
    {
        // Torque that gives the asked angular acceleration: the inertia in the world.
        const btMatrix3x3& basis = m_Body->getWorldTransform().getBasis();
        // Turns the vector into the mass frame, scales it there by the principal inertia, and
        // turns it back. With inertia (2, 4, 6), no rotation and an asked acceleration of (0, 1,
        // 0), the torque is (0, 4, 0).
        const btVector3 inertiaTorque = basis * (ToBullet(m_Inertia) * (basis.transpose() * v));
        switch (mode)
        {
        case kForce:
            m_Body->applyTorque(v);
            break;
        case kAcceleration:
            m_Body->applyTorque(inertiaTorque);
            break;
        case kImpulse:
            m_Body->applyTorqueImpulse(v);
            break;
        case kVelocityChange:
            m_Body->setAngularVelocity(m_Body->getAngularVelocity() + v * m_Body->getAngularFactor());
            break;
        }
    }
    if (wakeUp)
        wake(kDefaultWakeCounter);
}

void Actor::addForce(Vec3 force, ForceMode mode, bool wakeUp)
{
    applyForce(force, mode, wakeUp, false);
}

void Actor::addLocalForce(Vec3 force, ForceMode mode, bool wakeUp)
{
    // Turned by the actor's rotation, not by that of the mass frame. The position plays no part,
    // since the force acts at the centre of mass.
    applyForce(Multiply(m_Pose.M, force), mode, wakeUp, false);
}

void Actor::addTorque(Vec3 torque, ForceMode mode, bool wakeUp)
{
    applyForce(torque, mode, wakeUp, true);
}

void Actor::addLocalTorque(Vec3 torque, ForceMode mode, bool wakeUp)
{
    applyForce(Multiply(m_Pose.M, torque), mode, wakeUp, true);
}

// Leaves the inertia as it is. To change both in proportion, call updateMassFromShapes with a
// total mass or set the inertia separately.
void Actor::setMass(float mass)
{
    if (!requireDynamic("setMass"))
        return;
    if (!IsFinite(mass) || mass <= 0.0f)
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setMass: invalid mass");
        return;
    }
    m_Mass = mass;
    applyMassToBody();
}

// Mass and inertia are not touched here; updateMassFromShapes calls applyMassToBody afterwards to
// hand them to Bullet. The children move opposite to the frame, so the shapes stay where they are
// in the world.
void Actor::setMassFrame(const Pose& massPose)
{
    // The actor pose stays; the centre of mass keeps the velocity of the body point it moves to.
    const btVector3 oldCentre = m_Body->getCenterOfMassPosition();
    m_MassPose = massPose;
    rebuildCompound();
    pushTransform();
    if (m_Dynamic)
    {
        // The velocity of a point on a turning body differs by spin cross distance. With a spin of
        // (0, 0, 2) and a shift of (1, 0, 0), (0, 2, 0) is added.
        const btVector3 shift = m_Body->getCenterOfMassPosition() - oldCentre;
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + m_Body->getAngularVelocity().cross(shift));
    }
}

void Actor::setCMassOffsetLocalPosition(Vec3 position)
{
    if (!requireDynamic("setCMassOffsetLocalPosition"))
        return;
    if (!IsFinite(position))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setCMassOffsetLocalPosition: invalid position");
        return;
    }
    // Copies the current frame so that only the centre moves and the principal axes keep their
    // orientation.
    Pose pose = m_MassPose;
    pose.t = position;
    setMassFrame(pose);
}

void Actor::setCMassOffsetLocalPose(const Pose& pose)
{
    if (!requireDynamic("setCMassOffsetLocalPose"))
        return;
    if (!IsPoseOk(pose))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setCMassOffsetLocalPose: invalid pose");
        return;
    }
    setMassFrame(pose);
}

void Actor::setMassSpaceInertiaTensor(Vec3 inertia)
{
    if (!requireDynamic("setMassSpaceInertiaTensor"))
        return;
    // Zero is allowed for a component: Bullet then uses an inverse inertia of 0, and torque cannot
    // turn the body about that axis.
    if (!IsNonNegativeFinite(inertia))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setMassSpaceInertiaTensor: invalid inertia");
        return;
    }
    m_Inertia = inertia;
    applyMassToBody();
}

// Works in two passes: the first finds the total weight and the common centre, the second sums the
// inertia about that centre, which must be known by then. On false nothing has changed. When both
// arguments are above zero, the total mass wins.
bool Actor::updateMassFromShapes(float density, float totalMass)
{
    if (!requireDynamic("updateMassFromShapes"))
        return false;
    if (!IsNonNegativeFinite(density) || !IsNonNegativeFinite(totalMass) || (density <= 0.0f && totalMass <= 0.0f))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "updateMassFromShapes: needs a density or a total mass above 0");
        return false;
    }
    // Weights by density x volume; their sum scales to the total mass when one is given.
    double weightSum = 0.0;
    Vec3 weightedCentre;
    for (Shape* shape : m_Shapes)
    {
        // The same test stands in the second pass. The two must agree, or the inertia would belong
        // to other shapes than the mass.
        if (shape->isTrigger() || shape->getFlag(kShapeMassless))
            continue;
        const UnitMass unit = MassOf(*shape);
        const float weight = shape->getDensity() * unit.volume;
        weightSum += weight;
        weightedCentre = weightedCentre + Transform(shape->getLocalPose(), unit.centre) * weight;
    }
    // Reached when no shape has weight, as with only triggers, wheels or triangle meshes. The mass
    // is then the total asked for, else the present one, else 1, with unit inertia and the mass
    // frame at the actor's origin.
    if (!(weightSum > 0.0))
    {
        m_Mass = totalMass > 0.0f ? totalMass : (m_Mass > 0.0f ? m_Mass : 1.0f);
        m_Inertia = {1.0f, 1.0f, 1.0f};
        setMassFrame(Pose{});
        applyMassToBody();
        return true;
    }
    // Two shapes of density 1 with volumes 1 and 3 weigh 4. A total mass of 8 gives scale 2 and
    // masses of 2 and 6; a density of 2 gives the same. With their centres at x = 0 and x = 4, the
    // common centre is at x = 12 / 4 = 3.
    const float scale = totalMass > 0.0f ? static_cast<float>(totalMass / weightSum) : density;
    const Vec3 centre = weightedCentre * static_cast<float>(1.0 / weightSum);
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (Shape* shape : m_Shapes)
    {
        if (shape->isTrigger() || shape->getFlag(kShapeMassless))
            continue;
        const UnitMass unit = MassOf(*shape);
        const float mass = shape->getDensity() * unit.volume * scale;
        const btMatrix3x3 rotation = ToBullet(shape->getLocalPose()).getBasis();
        const btMatrix3x3 local(unit.inertiaPerMass.x * mass, 0, 0, 0, unit.inertiaPerMass.y * mass, 0, 0, 0,
                                unit.inertiaPerMass.z * mass);
        // From the common centre to the shape's own. For d = (2, 0, 0) the shift below is diag(0,
        // 4, 4) times the mass: moving along x adds nothing to the inertia about x.
        const btVector3 d = ToBullet(Transform(shape->getLocalPose(), unit.centre) - centre);
        // Parallel axes: m (|d|^2 E - d d^T).
        const btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                                d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                                d.dot(d) - d.z() * d.z());
        // R I R^T turns the shape's diagonal inertia into the actor's axes, so that tensors of
        // differently turned shapes can be added.
        tensor = tensor + rotation * local * rotation.transpose() + shift.scaled(btVector3(mass, mass, mass));
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // An exactly diagonal tensor skips the solver, which keeps the mass frame aligned with the
    // actor. Otherwise axes receives the principal axes and the tensor is left with their inertias
    // on its diagonal.
    const bool diagonal = tensor[0][1] == 0 && tensor[0][2] == 0 && tensor[1][2] == 0;
    if (!diagonal)
        tensor.diagonalize(axes, 1e-6f, 32);
    m_Mass = static_cast<float>(weightSum * scale);
    m_Inertia = {tensor[0][0], tensor[1][1], tensor[2][2]};
    Pose massPose = FromBullet(btTransform(axes, ToBullet(centre)));
    setMassFrame(massPose);
    // Comes after setMassFrame, because the inertia in world space depends on the orientation of
    // the new mass frame.
    applyMassToBody();
    return true;
}

void Actor::setLinearDamping(float damping)
{
    if (!requireDynamic("setLinearDamping"))
        return;
    if (!IsNonNegativeFinite(damping))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setLinearDamping: invalid damping");
        return;
    }
    m_LinearDamping = damping;
    // Bullet takes both dampings in one call, so the other one is passed again from its stored
    // value.
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void Actor::setAngularDamping(float damping)
{
    if (!requireDynamic("setAngularDamping"))
        return;
    if (!IsNonNegativeFinite(damping))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setAngularDamping: invalid damping");
        return;
    }
    m_AngularDamping = damping;
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

// A negative stored value selects the SDK parameter. It is read on each call, so a change of the
// parameter takes effect at the next step.
float Actor::getMaxAngularVelocity() const
{
    return m_MaxAngularVelocity >= 0.0f ? m_MaxAngularVelocity
                                        : m_Scene->getSdk().getParameter(kParamMaxAngularVelocity);
}

void Actor::setMaxAngularVelocity(float speed)
{
    if (!requireDynamic("setMaxAngularVelocity"))
        return;
    if (!IsFinite(speed) || speed <= 0.0f)
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "setMaxAngularVelocity: invalid speed");
        return;
    }
    // Only stored; beforeStep and afterStep cut the spin down to it.
    m_MaxAngularVelocity = speed;
}

void Actor::raiseBodyFlag(uint32_t flags)
{
    if (!requireDynamic("raiseBodyFlag"))
        return;
    const bool wasKinematic = isKinematic();
    m_BodyFlags |= flags;
    // Only a real change of the kinematic state needs the trip out of the world and back. Raising
    // a flag that is already set does not.
    if (wasKinematic != isKinematic())
    {
        // Bullet sorts a body into the static or dynamic broadphase set when it joins the world.
        btDiscreteDynamicsWorld* world = m_Scene->state().world;
        world->removeRigidBody(m_Body);
        applyMassToBody();
        applyFlagsToBody();
        world->addRigidBody(m_Body);
    }
    // Also needed after the body was added again, since Bullet may have written the world's
    // gravity into it on the way in.
    applyFlagsToBody();
    // Freezing axes holds a body still: it needs no waking for that.
    if ((flags & ~uint32_t(kBodyFrozen)) != 0)
        wake(kDefaultWakeCounter);
}

void Actor::clearBodyFlag(uint32_t flags)
{
    if (!requireDynamic("clearBodyFlag"))
        return;
    // Tested before anything changes, so a refusal leaves all flags as they were, including others
    // named in the same call.
    if ((flags & kBodyKinematic) != 0 && isKinematic())
        for (const Shape* shape : m_Shapes)
            if (shape->getType() == ShapeType::TriangleMesh)
            {
                m_Scene->getSdk().error(ErrorCode::InvalidOperation, __FILE__, __LINE__,
                                        "clearBodyFlag: %s", kTriangleMeshOnDynamicActor);
                return;
            }
    const bool wasKinematic = isKinematic();
    m_BodyFlags &= ~flags;
    if (wasKinematic != isKinematic())
    {
        btDiscreteDynamicsWorld* world = m_Scene->state().world;
        world->removeRigidBody(m_Body);
        // A target not yet reached has no meaning for a dynamic body, and would come back to life
        // if the body became kinematic again.
        m_HasKinematicTarget = false;
        applyMassToBody();
        applyFlagsToBody();
        world->addRigidBody(m_Body);
    }
    applyFlagsToBody();
    wake(kDefaultWakeCounter);
}

void Actor::setSolverIterationCount(uint32_t count)
{
    if (!requireDynamic("setSolverIterationCount"))
        return;
    if (count < 1 || count > 255)
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setSolverIterationCount: invalid count %u", count);
        return;
    }
    m_SolverIterations = count;
}

// Sets the counter to exactly this value, so unlike wake it can shorten it. With 0 the body is
// still activated, but it may fall asleep as soon as Bullet finds it slow for long enough.
void Actor::wakeUp(float wakeCounterSeconds)
{
    if (!requireDynamic("wakeUp"))
        return;
    if (!IsNonNegativeFinite(wakeCounterSeconds))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "wakeUp: invalid wake counter");
        return;
    }
    m_WakeCounter = wakeCounterSeconds;
    if (!isKinematic())
        m_Body->activate(true);
}

// Reports an error for a static actor but silently ignores a kinematic one. The velocities are
// cleared so that the body does not resume its old motion when it wakes.
void Actor::putToSleep()
{
    if (!requireDynamic("putToSleep") || isKinematic())
        return;
    m_WakeCounter = 0.0f;
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

// A static actor counts as asleep. A kinematic one is held in DISABLE_DEACTIVATION and so counts
// as awake.
bool Actor::isSleeping() const
{
    if (!m_Dynamic)
        return true;
    return m_Body->getActivationState() == ISLAND_SLEEPING;
}

bool Actor::saveBodyToDesc(BodyDesc& desc) const
{
    if (!m_Dynamic)
        return false;
    desc.massLocalPose = m_MassPose;
    desc.massSpaceInertia = m_Inertia;
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // build puts a body with a counter of 0 to sleep. An awake body whose counter has run out is
    // therefore saved with a tiny value, so that it is awake again when rebuilt.
    desc.wakeUpCounter = isSleeping() ? 0.0f : std::max(m_WakeCounter, 1e-6f);
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    // This and the sleep thresholds are saved raw. A negative value stays negative, so the rebuilt
    // body still follows the SDK parameters.
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.sleepLinearVelocity = m_SleepLinear;
    desc.sleepAngularVelocity = m_SleepAngular;
    desc.flags = m_BodyFlags;
    desc.solverIterationCount = m_SolverIterations;
    return true;
}

// Must run before each Bullet step, with afterStep following it. Kinematic bodies are moved to
// their target and leave early; the rest concerns dynamic ones.
void Actor::beforeStep(float dt)
{
    if (!m_Dynamic)
        return;
    if (isKinematic())
    {
        if (m_HasKinematicTarget)
        {
            // Bullet derives the kinematic velocity from the last frame and this one.
            m_Pose = m_KinematicTarget;
            m_BodyFrame = Multiply(m_Pose, m_MassPose);
            // Only the world transform is written. The interpolation transform still holds the
            // last frame, and the difference between them gives the velocity that pushes other
            // bodies.
            m_Body->setWorldTransform(ToBullet(m_BodyFrame));
            m_HasKinematicTarget = false;
        }
        else
        {
            // Without a target both transforms are made equal, so the derived velocity is zero and
            // the body does not seem to keep moving.
            m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        }
        return;
    }
    const bool noGravity = (m_BodyFlags & kBodyDisableGravity) != 0;
    // Written at every step so that a change of the scene's gravity reaches the body.
    m_Body->setGravity(noGravity ? btVector3(0, 0, 0) : ToBullet(m_Scene->getGravity()));
    // While the counter runs, Bullet's own sleep timer is held at zero. A counter of 0.5 with
    // steps of 0.125 holds it for 4 steps; after that Bullet may put the body to sleep.
    if (m_WakeCounter > 0.0f)
    {
        if (m_Body->getActivationState() == ISLAND_SLEEPING)
            m_Body->activate(true);
        m_Body->setDeactivationTime(0.0f);
    }
    const float maxSpeed = getMaxAngularVelocity();
    const btVector3 spin = m_Body->getAngularVelocity();
    // Compares squares to save a root. Passing the test means the spin is not zero, so the
    // division is sound. With a limit of 7, a spin of (0, 14, 0) is halved to (0, 7, 0).
    if (spin.length2() > maxSpeed * maxSpeed)
        m_Body->setAngularVelocity(spin * (maxSpeed / spin.length()));
    if (m_Body->getActivationState() != ISLAND_SLEEPING)
        stepWheels(dt);
}

// Two passes, because applyForces takes the number of wheels on the ground, which is known only
// after every wheel has cast its suspension.
void Actor::stepWheels(float dt)
{
    uint32_t wheels = 0;
    uint32_t grounded = 0;
    for (Shape* shape : m_Shapes)
        if (WheelShape* wheel = shape->isWheel())
        {
            ++wheels;
            grounded += wheel->castSuspension() ? 1u : 0u;
        }
    if (wheels == 0)
        return;
    bool settling = false;
    for (Shape* shape : m_Shapes)
        if (WheelShape* wheel = shape->isWheel())
        {
            wheel->applyForces(dt, grounded);
            settling = settling || wheel->isSettling();
        }
    // A suspension still on its way to rest keeps the body from falling asleep half way.
    if (settling)
    {
        m_WakeCounter = std::max(m_WakeCounter, kDefaultWakeCounter);
        // Repeated here because beforeStep has done its own reset already, and only if the counter
        // was above zero at that time.
        m_Body->setDeactivationTime(0.0f);
    }
}

// Kinematic actors are skipped: their pose was set in beforeStep, and their wake counter does not
// run down.
void Actor::afterStep(float dt)
{
    if (!m_Dynamic || isKinematic())
        return;
    const float maxSpeed = getMaxAngularVelocity();
    const btVector3 spin = m_Body->getAngularVelocity();
    // Limited a second time, since contacts and torques in the step may have raised the spin above
    // the limit again.
    if (spin.length2() > maxSpeed * maxSpeed)
        m_Body->setAngularVelocity(spin * (maxSpeed / spin.length()));
    m_WakeCounter = std::max(0.0f, m_WakeCounter - dt);
    // Comes after the spin limit, so that pullTransform judges whether the body is still by its
    // final velocities.
    pullTransform();
}
} // namespace physkit
