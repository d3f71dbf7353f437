// Rigidbody: the body's actor, its settings pushed into the kit, and its transform messages.
#include "physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "kits/physics/Actor.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "physics/Collider.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsPose.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kRigidbodyStoredVersion = 2;
// Finish-loading mode bits: 1 leaves the stored settings out of the actor, 8 is an activation.
constexpr int32_t kFinishLoadingKeepActorSettings = 1;
constexpr int32_t kFinishLoadingActivation = 8;
// "OnTransformChanged" mask bits the body reads: position, rotation, a whole new pose, a kinematic move.
constexpr int32_t kChangedPosition = 1 << 0;
constexpr int32_t kChangedRotation = 1 << 1;
constexpr int32_t kChangedWholePose = 1 << 3;
constexpr int32_t kChangedAsMove = 1 << 4;
// Event-mask bits of the game object: components want continuing contact, or contact start and end.
constexpr uint32_t kWantsContactStay = 1u << 0;
constexpr uint32_t kWantsContactEnterExit = 1u << 1;

physkit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

physkit::Quat ToKit(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

Vector3f FromKit(physkit::Vec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

// A stored value the kit would refuse in a description is left out of it: the setters that follow apply the
// stored value, where the kit refuses it with its own line and keeps the description's.
float DescriptionValue(float stored, float fallback, float minimum)
{
    // A stored mass of 0 lies below kMinMass, so the description gets 1; a drag of 0 meets its own
    // minimum of 0 and goes in as it is.
    return std::isfinite(stored) && stored >= minimum ? stored : fallback;
}

Collider* FindLoadedCollider(InstanceID id)
{
    // An ID that no longer finds a loaded collider gives null. Callers can therefore walk a list
    // of IDs while shapes are released or rebuilt, and skip the colliders that have gone.
    Object* object = FindLoadedObject(id);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Collider) ? static_cast<Collider*>(object)
                                                                                         : nullptr;
}

void RigidbodyTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(data.intValue);
}

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// A body stored at a place that is not finite would have every push refused by the kit and the step would then
// write the kit's origin back: its transform keeps its finite components, the others become 0 (a rotation that
// is not finite becomes none), with one line when it loads.
void RepairStoredPlacement(Rigidbody& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    const Vector3f finitePosition(FiniteOrZero(position.x), FiniteOrZero(position.y), FiniteOrZero(position.z));
    // A NaN or infinite component was replaced by 0 above and so no longer equals the original,
    // which makes this comparison the test for a finite position: (NaN, 1, 2) becomes (0, 1, 2)
    // and differs.
    const bool positionFinite = finitePosition == position;
    const bool rotationFinite = std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                                std::isfinite(rotation.w);
    if (positionFinite && rotationFinite)
        return;
    ErrorStringObject(FormatString("The Rigidbody of '%s' is stored at a position or rotation that is not finite "
                                   "(%g, %g, %g); it starts at (%g, %g, %g)%s",
                                   gameObject->GetName(), position.x, position.y, position.z, finitePosition.x,
                                   finitePosition.y, finitePosition.z, rotationFinite ? "" : " unrotated")
                          .c_str(),
                      body.GetInstanceID());
    transform->SetWorldPositionAndRotation(finitePosition,
                                           rotationFinite ? rotation : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}

void RigidbodyAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    if (data.pointerValue != nullptr)
        static_cast<Rigidbody*>(receiver)->OnAnimatorMoveBuiltin(*static_cast<RootMotionMessageData*>(data.pointerValue));
}
} // namespace

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
    // The manager's ordered list links nodes rather than bodies; this pointer leads from a node
    // back to its body.
    orderNode.body = this;
}

Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
    UnlinkListNode(orderNode);
}

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRigidbodyStoredVersion);
    transfer.Transfer(m_Mass, "m_Mass", kMetaPlainField);
    transfer.Transfer(m_Drag, "m_Drag", kMetaPlainField);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaPlainField);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaPlainField);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The flags and the interpolation byte above are narrower than the integers below, so the
    // stream is aligned between them. The order of these calls is the stored layout and has to
    // stay the same for reading and writing.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

void Rigidbody::Create(bool active)
{
    // An inMainScene of 0 can mean a parked actor or no actor at all, so the actor is tested as
    // well. A body already in the wanted scene keeps its actor and its shapes.
    if (actor != nullptr && (active ? 1 : 0) == inMainScene)
        return;
    physkit::Scene* target = active ? GetPhysicsScene() : GetInactiveBodyScene();
    // Without a target scene nothing is touched: an existing actor stays in the scene it is in.
    if (target == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManager();
    physkit::BodyDesc body;
    body.solverIterationCount = static_cast<uint32_t>(manager != nullptr ? manager->GetSolverIterationCount() : 6);
    physkit::ActorDesc desc;
    // The description holds the address of the local body, so what is written to body below still
    // reaches createActor.
    desc.body = &body;
    desc.userData = this;
    if (actor != nullptr)
    {
        // The state has to be saved before the release, which destroys the actor holding it. The
        // new actor then starts from the saved state and not from the stored settings. The release
        // also lets the colliders go, and they look for another body while this one has no actor.
        actor->saveBodyToDesc(body);
        ReleaseActor(true);
    }
    else
    {
        body.mass = DescriptionValue(m_Mass, 1.0f, kMinMass);
        body.linearDamping = DescriptionValue(m_Drag, 0.0f, 0.0f);
        body.angularDamping = DescriptionValue(m_AngularDrag, 0.05f, 0.0f);
        // No shape is attached yet to derive an inertia from, so the body starts with a unit one,
        // the same that UpdateMassProperties gives a body without solid shapes.
        body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
        if (!m_UseGravity)
            body.flags |= physkit::kBodyDisableGravity;
        if (m_IsKinematic)
            body.flags |= physkit::kBodyKinematic;
        body.flags |= static_cast<uint32_t>(m_Constraints) & kConstraintMask;
    }
    actor = target->createActor(desc);
    if (actor != nullptr && active)
    {
        // The flag is set before the contact group is applied and before the interpolation node is
        // decided, since UpdateInterpolationNode reads it through IsInMainScene. The group is
        // applied here because it lives on the actor, and this actor is new.
        inMainScene = 1;
        if (GameObject* gameObject = GetGameObjectPtr())
            ApplyEventMaskGroup(gameObject->GetEventMask());
    }
    else
    {
        inMainScene = 0;
    }
    UpdateInterpolationNode();
}

void Rigidbody::CollectAttachedColliders(std::vector<InstanceID>& outColliderIDs) const
{
    // The list is cleared first, so a body without an actor yields an empty list and not the
    // caller's old entries. Shapes without an owner are left out.
    outColliderIDs.clear();
    if (actor == nullptr)
        return;
    for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        if (const Object* owner = static_cast<const Object*>(actor->getShapes()[i]->userData))
            outColliderIDs.push_back(owner->GetInstanceID());
}

void Rigidbody::ReleaseActor(bool reattach)
{
    // The IDs are collected before anything is released, because releasing a shape changes the
    // actor's shape list. They also outlive the actor, which lets the reattachment at the end use
    // them.
    std::vector<InstanceID> colliderIDs;
    // After the physics shutdown the kit has freed every actor with its scenes: there is nothing left to release.
    if (actor != nullptr && GetPhysicsSDK() != nullptr)
    {
        // Every shape on the actor belongs to a collider, which lets go of it before the actor goes.
        CollectAttachedColliders(colliderIDs);
        for (InstanceID id : colliderIDs)
            if (Collider* collider = FindLoadedCollider(id))
                collider->ReleasePhysicsShape();
        actor->getScene().releaseActor(*actor);
    }
    // The pointer is cleared before the colliders are recreated, so whatever they ask of this body
    // then finds no actor.
    actor = nullptr;
    if (interpolationNode != nullptr)
    {
        UnlinkListNode(*interpolationNode);
        TAVIX_DELETE(interpolationNode, kMemPhysics);
        interpolationNode = nullptr;
    }
    // No shape built for another mode is left on this body, so the requested mode counts as
    // applied and setting it again rebuilds nothing.
    appliedCollisionDetection = m_CollisionDetection;
    UnlinkListNode(orderNode);
    // Each former collider attaches to the next active body up its hierarchy, or becomes static.
    if (reattach)
        for (InstanceID id : colliderIDs)
            if (Collider* collider = FindLoadedCollider(id))
                collider->RecreateExcludingBody(this);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManager();
    // The node exists exactly while all three conditions hold: interpolation is wanted, the actor
    // is in the main scene and there is a manager to link the node to. Whatever changes one of
    // them has to call this method afterwards.
    if (m_Interpolate != kInterpolateNone && IsInMainScene() && manager != nullptr)
    {
        if (interpolationNode == nullptr)
        {
            interpolationNode = TAVIX_NEW(InterpolationNode, kMemPhysics)();
            interpolationNode->body = this;
            manager->AppendInterpolationNode(*interpolationNode);
        }
        // An existing node is kept with its state, so switching between interpolation and
        // extrapolation does not start it anew.
        return;
    }
    if (interpolationNode != nullptr)
    {
        UnlinkListNode(*interpolationNode);
        TAVIX_DELETE(interpolationNode, kMemPhysics);
        interpolationNode = nullptr;
    }
}

void Rigidbody::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // The repair comes before Create and PushTransformToActor, so the pose pushed into the kit is
    // already a finite one.
    RepairStoredPlacement(*this);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    Create(active);
    // Create returns early when the actor is already in the right scene, so on a repeated load
    // only these setters carry the loaded values into it. On a first load they also apply the
    // values that the description left out.
    if ((mode & kFinishLoadingKeepActorSettings) == 0 && actor != nullptr)
    {
        SetKinematic(m_IsKinematic);
        SetMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    // PushTransformToActor runs after SetKinematic, which clears kinematicPose. In the other order
    // a kinematic body would lose the mark that it follows its transform.
    if (active)
        PushTransformToActor();
    // When the mode bit skips the setters, a 1 from an earlier kinematic state could remain and
    // keep the simulated pose from being written back to the transform.
    if (actor != nullptr && !actor->isKinematic())
        kinematicPose = 0;
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    // On activation the message goes down the hierarchy so that colliders there are recreated now
    // that this body has its actor.
    if ((mode & kFinishLoadingActivation) != 0 && transform != nullptr)
    {
        MessageData data;
        transform->DispatchMessageToHierarchy(kForceRecreateColliderMessage, data);
    }
    // The message may have destroyed anything: the body and its transform are looked at afresh.
    UnlinkListNode(orderNode);
    PhysicsManager* manager = GetPhysicsManager();
    gameObject = GetGameObjectPtr();
    transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    // The node goes in by the number of parents above the transform: 0 for a root, 2 for a
    // grandchild. It was unlinked above so that it never sits in two places, and a body outside
    // the main scene stays out of the order.
    if (IsInMainScene() && manager != nullptr && transform != nullptr)
        manager->SetRigidbodyDepth(static_cast<int32_t>(transform->CountParents()), orderNode);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that a NaN mass also ends at the minimum.
    if (!(m_Mass >= kMinMass))
        m_Mass = kMinMass;
}

void Rigidbody::Reset()
{
    Super::Reset();
    // With an actor the defaults go through the setters, so the kit follows the fields. Without
    // one the fields are written directly, including kinematicPose, which SetKinematic would have
    // cleared.
    if (actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        kinematicPose = 0;
        m_UseGravity = true;
        m_CollisionDetection = 0;
    }
    m_Interpolate = kInterpolateNone;
    UpdateInterpolationNode();
}

void Rigidbody::OnEventMaskChanged(uint32_t gameObjectEventMask)
{
    Super::OnEventMaskChanged(gameObjectEventMask);
    ApplyEventMaskGroup(gameObjectEventMask);
}

void Rigidbody::ApplyEventMaskGroup(uint32_t gameObjectEventMask)
{
    if (actor == nullptr)
        return;
    // Continuing contact wins over start and end: event bits 3 give group 2, bits 2 give group 1,
    // and neither bit gives group 0.
    const uint16_t group = (gameObjectEventMask & kWantsContactStay) != 0        ? 2
                           : (gameObjectEventMask & kWantsContactEnterExit) != 0 ? 1
                                                                                 : 0;
    actor->setGroup(group);
}

void Rigidbody::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    // Normally the actor is parked in the inactive scene together with its state. When the whole
    // game object is being destroyed that move would be wasted, and the destructor releases the
    // actor.
    if (operation != kDeactivateDestroyGameObject)
        Create(false);
    // Create unlinks the node only when it really moves an actor, so it is unlinked here for the
    // other paths too.
    UnlinkListNode(orderNode);
}

void Rigidbody::PushTransformToActor()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    const physkit::Pose pose = MakeKitPose(position, rotation);
    // A kinematic actor is placed and then given the same pose as its move target, so a target set
    // earlier cannot carry it away again. From then on it follows the transform.
    actor->setGlobalPose(pose);
    if (actor->isKinematic())
    {
        actor->moveGlobalPose(pose);
        kinematicPose = 1;
    }
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (actor == nullptr)
        return;
    // Automatic properties depend on the mass, so they are computed again as a whole. Once a
    // centre of mass has been chosen by hand, only the mass itself changes.
    if (automaticMass != 0)
        UpdateMassProperties();
    else
        actor->setMass(mass);
}

float Rigidbody::GetMass() const
{
    // The actor's value can differ from m_Mass when the kit refused the stored one; GetStoredMass
    // gives the field.
    return actor != nullptr ? actor->getMass() : m_Mass;
}

void Rigidbody::UpdateMassProperties()
{
    if (actor == nullptr || automaticMass == 0)
        return;
    bool hasSolidShape = false;
    for (uint32_t i = 0; i < actor->getNbShapes() && !hasSolidShape; ++i)
    {
        const physkit::Shape* shape = actor->getShapes()[i];
        const Object* owner = static_cast<const Object*>(shape->userData);
        // Triggers and raycast colliders do not count as solid, so a body carrying only those gets
        // the fixed values below. A shape without an owner counts, and the first solid shape ends
        // the search.
        hasSolidShape = !shape->isTrigger() && (owner == nullptr || owner->GetClassID() != ClassIDs::RaycastCollider);
    }
    if (hasSolidShape)
    {
        actor->updateMassFromShapes(0.0f, m_Mass);
        return;
    }
    // With nothing solid to measure, the body gets its stored mass, its centre of mass at the
    // actor's origin and a unit inertia.
    actor->setMass(m_Mass);
    actor->setCMassOffsetLocalPosition({0.0f, 0.0f, 0.0f});
    actor->setMassSpaceInertiaTensor({1.0f, 1.0f, 1.0f});
}

void Rigidbody::SetCenterOfMass(const Vector3f& localPosition)
{
    // From here on UpdateMassProperties returns early, so later changes of mass or shapes leave
    // the chosen centre alone.
    automaticMass = 0;
    if (actor != nullptr)
        actor->setCMassOffsetLocalPosition(ToKit(localPosition));
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (actor != nullptr)
        actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (actor != nullptr)
        actor->setAngularDamping(drag);
}

void Rigidbody::SetKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    // The mark is cleared even when the flag does not change. The actor follows the transform
    // again only after the next pushed pose or transform change.
    kinematicPose = 0;
    if (actor == nullptr)
        return;
    if (kinematic)
        actor->raiseBodyFlag(physkit::kBodyKinematic);
    else
        actor->clearBodyFlag(physkit::kBodyKinematic);
    UpdateInterpolationNode();
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (actor == nullptr)
        return;
    if (useGravity)
    {
        // A body that fell asleep without gravity would stay hanging where it is, so switching
        // gravity on also wakes it. Switching it off does not need to.
        actor->clearBodyFlag(physkit::kBodyDisableGravity);
        actor->wakeUp(kWakeCounter);
    }
    else
    {
        actor->raiseBodyFlag(physkit::kBodyDisableGravity);
    }
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    // The mask keeps other body flags out of reach: 0x81 becomes 0, so a caller cannot change them
    // through the constraints.
    const uint32_t wanted = static_cast<uint32_t>(constraints) & kConstraintMask;
    if (actor != nullptr)
    {
        // With 0x06 present and 0x0C wanted, 0x02 is cleared, 0x08 is raised and 0x04 is not
        // touched.
        const uint32_t present = actor->getBodyFlags() & kConstraintMask;
        // Only the bits that change are touched: freeing an axis wakes the body, freezing one does not.
        if ((present & ~wanted) != 0)
        {
            actor->wakeUp(kWakeCounter);
            actor->clearBodyFlag(present & ~wanted);
        }
        if ((wanted & ~present) != 0)
            actor->raiseBodyFlag(wanted & ~present);
    }
    m_Constraints = static_cast<int32_t>(wanted);
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    // The comparison uses the applied mode and not m_CollisionDetection, because loading
    // overwrites the stored field without rebuilding a shape. OnAfterLoad can therefore pass the
    // loaded value back in and still get the rebuild.
    if (mode == appliedCollisionDetection)
    {
        m_CollisionDetection = mode;
        return;
    }
    m_CollisionDetection = mode;
    // Both fields are set before the loop, so a collider that asks the body for its mode while
    // rebuilding gets the new one. The loop runs over collected IDs because each rebuild changes
    // the actor's shape list.
    appliedCollisionDetection = mode;
    std::vector<InstanceID> colliderIDs;
    CollectAttachedColliders(colliderIDs);
    for (InstanceID id : colliderIDs)
        if (Collider* collider = FindLoadedCollider(id))
            collider->RebuildShape();
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationNode();
}

Vector3f Rigidbody::GetPosition() const
{
    // This is the actor's own position, which can differ from the transform's while the body is
    // interpolated.
    return actor != nullptr ? FromKit(actor->getGlobalPosition()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (actor == nullptr)
        return Quaternionf::Identity();
    const physkit::Quat q = actor->getGlobalOrientationQuat();
    return Quaternionf{q.x, q.y, q.z, q.w};
}

Vector3f Rigidbody::GetVelocity() const
{
    return actor != nullptr ? FromKit(actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return actor != nullptr ? FromKit(actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (actor != nullptr)
        actor->setLinearVelocity(ToKit(velocity));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (actor != nullptr)
        actor->setAngularVelocity(ToKit(velocity));
}

template <class Place, class Move>
void Rigidbody::Teleport(const Place& place, const Move& move)
{
    if (actor == nullptr)
        return;
    // A kinematic body is placed first and then moved to the same target, so no earlier target
    // pulls it back during the step. For a simulated body the skip mark prevents a frame from
    // being blended between the old place and the new one.
    if (actor->isKinematic())
    {
        place();
        move();
        kinematicPose = 0;
        return;
    }
    if (interpolationNode != nullptr)
        interpolationNode->skip = 1;
    place();
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    const physkit::Vec3 target = ToKit(position);
    // The two callbacks carry only the position, so the orientation is left alone; SetRotation
    // does the same the other way round.
    Teleport([&] { actor->setGlobalPosition(target); }, [&] { actor->moveGlobalPosition(target); });
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    const physkit::Quat target = ToKit(rotation);
    Teleport([&] { actor->setGlobalOrientationQuat(target); }, [&] { actor->moveGlobalOrientationQuat(target); });
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (actor == nullptr)
        return;
    // A kinematic body only receives a target here and is not placed at once as SetPosition does.
    // A simulated one is placed directly but without the skip mark, so its interpolation carries
    // on across the change.
    if (actor->isKinematic())
    {
        actor->moveGlobalPosition(ToKit(position));
        kinematicPose = 0;
        return;
    }
    actor->setGlobalPosition(ToKit(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (actor == nullptr)
        return;
    // The orientation goes in as a matrix for both kinds of body; the kinematic one gets it as a
    // target, the simulated one at once.
    const physkit::Mat33 matrix = physkit::MatrixFromQuat(ToKit(rotation));
    if (actor->isKinematic())
    {
        actor->moveGlobalOrientation(matrix);
        kinematicPose = 0;
        return;
    }
    actor->setGlobalOrientation(matrix);
}

namespace
{
using ActorPush = void (physkit::Actor::*)(physkit::Vec3, physkit::ForceMode, bool);

// A kinematic body, or one without an actor, ignores every push.
void PushActor(physkit::Actor* actor, ActorPush push, const Vector3f& value, int32_t mode)
{
    if (actor == nullptr || actor->isKinematic())
        return;
    (actor->*push)(ToKit(value), static_cast<physkit::ForceMode>(mode), true);
}
} // namespace

// The four push methods differ only in the kit method they name. PushActor casts the mode number
// straight to the kit's ForceMode, so callers must pass one of that type's values.
void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    PushActor(actor, &physkit::Actor::addForce, force, mode);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int32_t mode)
{
    PushActor(actor, &physkit::Actor::addLocalForce, force, mode);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    PushActor(actor, &physkit::Actor::addTorque, torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int32_t mode)
{
    PushActor(actor, &physkit::Actor::addLocalTorque, torque, mode);
}

bool Rigidbody::IsSleeping() const
{
    // A body that the kit does not simulate counts as sleeping, whether it has no actor or a
    // non-dynamic one.
    return actor == nullptr || !actor->isDynamic() || actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    if (actor != nullptr)
        actor->wakeUp(kWakeCounter);
}

void Rigidbody::OnTransformChanged(int32_t changeMask)
{
    if (actor == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManager();
    const bool kinematic = actor->isKinematic();
    // While the manager writes poses back, an awake simulated body keeps what the kit says.
    if (manager != nullptr && !manager->IsTransformMessageEnabled() && !kinematic && !actor->isSleeping())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    // The mask says only which parts changed; the values come from the transform's present world
    // pose.
    transform->GetWorldPositionAndRotation(position, rotation);
    const bool asMove = (changeMask & kChangedAsMove) != 0;
    // Mask 3 or 8 pushes the whole pose, 2 only the rotation, and 17 on a kinematic body moves
    // only the position. Mask 16 alone names no part, so nothing is pushed and kinematicPose stays
    // as it was.
    const bool wholePose = ((changeMask & kChangedPosition) != 0 && (changeMask & kChangedRotation) != 0) ||
                           (changeMask & kChangedWholePose) != 0;
    // A kinematic actor is moved (or placed, when the change is no move) and then follows the transform; a
    // simulated one is placed, and is not interpolated until the next step.
    auto apply = [&](auto place, auto move) {
        if (kinematic)
        {
            if (asMove)
                move();
            else
                place();
            kinematicPose = 1;
            return;
        }
        place();
        if (interpolationNode != nullptr)
            interpolationNode->skip = 1;
    };
    if (wholePose)
    {
        const physkit::Pose pose = MakeKitPose(position, rotation);
        apply([&] { actor->setGlobalPose(pose); }, [&] { actor->moveGlobalPose(pose); });
    }
    else if ((changeMask & kChangedRotation) != 0)
    {
        // Only the changed part is pushed, so a simulated body keeps the kit's own position here,
        // and its own rotation in the branch below.
        apply([&] { actor->setGlobalOrientationQuat(ToKit(rotation)); },
              [&] { actor->moveGlobalOrientationQuat(ToKit(rotation)); });
    }
    else if ((changeMask & kChangedPosition) != 0)
    {
        apply([&] { actor->setGlobalPosition(ToKit(position)); }, [&] { actor->moveGlobalPosition(ToKit(position)); });
    }
}

void Rigidbody::OnAnimatorMoveBuiltin(RootMotionMessageData& motion)
{
    // A set handled mark means that another receiver has already applied this motion; applying it
    // again would move the object twice.
    if (actor == nullptr || motion.handled != 0)
        return;
    if (actor->isKinematic())
    {
        // The displacement is added to the actor's position, while the rotation is already the
        // final one and replaces the old. Both calls end the following of the transform.
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.rotation);
    }
    else
    {
        const PhysicsManager* manager = GetPhysicsManager();
        if (m_UseGravity && manager != nullptr)
            actor->addForce(ToKit(manager->GetGravity() * (motion.gravityWeight - 1.0f)), physkit::kForce, true);
        const float deltaTime = GetPhysicsDeltaTime();
        // A frame of no time gives no velocity from the motion: the body keeps the one it has.
        if (deltaTime > 0.0f)
        {
            const physkit::Mat33 bodyRotation = actor->getGlobalOrientation();
            // The displacement becomes a velocity: 0.1 units in 0.02 seconds gives 5 units per
            // second. It is turned into the body's own frame because the blend below works on the
            // body's y axis, not the world's.
            const physkit::Vec3 wanted =
                physkit::MultiplyTransposed(bodyRotation, ToKit(motion.deltaPosition * (1.0f / deltaTime)));
            const physkit::Vec3 current = physkit::MultiplyTransposed(bodyRotation, actor->getLinearVelocity());
            // Sideways and forward speed come wholly from the motion; only y is blended. With
            // weight 0.25, a current -4 and a wanted 2, y becomes -1 + 1.5 = 0.5. Weight 1 keeps
            // the current y speed, and weight 0 takes the motion's.
            const physkit::Vec3 local = {
                wanted.x, motion.gravityWeight * current.y + (1.0f - motion.gravityWeight) * wanted.y, wanted.z};
            actor->setLinearVelocity(physkit::Multiply(bodyRotation, local));
        }
        // The rotation is applied last, since the velocity was converted with the orientation the
        // body had before it.
        MoveRotation(motion.rotation);
    }
    // The mark is set even when a frame of no time left the velocity alone, because the rotation
    // has been applied.
    motion.handled = 1;
}

void Rigidbody::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Rigidbody, sizeof(Rigidbody), &ProduceObject<Rigidbody>);
}

void Rigidbody::InitializeClass()
{
    // The handlers cast their receiver to Rigidbody without a check, so they must be registered
    // only for this class or one derived from it.
    RegisterMessageHandler(ClassIDs::Rigidbody, kOnTransformChangedMessage, &RigidbodyTransformChanged, 0);
    RegisterMessageHandler(ClassIDs::Rigidbody, kOnAnimatorMoveBuiltinMessage, &RigidbodyAnimatorMove, 0);
}
