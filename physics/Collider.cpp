// Collider: attachment, placement, triggers, materials, groups and the shape's lifecycle shared by every collider.
#include "physics/Collider.h"

#include <vector>

#include "core/Log.h"
#include "kits/physics/Actor.h"
#include "kits/physics/CcdSkeleton.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "physics/PhysicMaterial.h"
#include "physics/PhysicsPose.h"
#include "physics/Rigidbody.h"
#include "serialize/Transfer.h"

namespace
{
constexpr uint32_t kEnabledMetaFlags = 0x101;
// Event-mask bits of the game object: a script wants continuing contact, or contact start and end.
constexpr uint32_t kWantsContactStay = 1u << 0;
constexpr uint32_t kWantsContactEnterExit = 1u << 1;
constexpr float kCcdSkeletonFactor = 0.5f;

const char* const kIllegalParametersMessage =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kCouldNotCreateActorMessage =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

// The message's integer carries the mask of what changed in the transform, such as kParentChanged
// or kScaleChanged.
void ColliderTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider*>(receiver)->HandleTransformChange(static_cast<uint32_t>(data.intValue));
}

void ColliderLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->ApplyLayerGroup();
}

void ColliderForceRecreate(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider*>(receiver)->RecreateIfActive();
}

// An actor's userData holds its Rigidbody. Null is taken as the mark of a static actor, and
// release, placement and contact groups all branch on it.
Rigidbody* BodyOfActor(const physkit::Actor& actor)
{
    return static_cast<Rigidbody*>(actor.userData);
}

// The first component of the game object that is a rigid body, when its object is active and it is not excluded.
Rigidbody* ActiveBodyOf(GameObject& gameObject, Rigidbody* excluded)
{
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassIDs::Rigidbody))
            continue;
        auto* body = static_cast<Rigidbody*>(gameObject.GetComponentAtIndex(i));
        if (body != nullptr && body != excluded && gameObject.IsActiveInHierarchy())
            return body;
        // The first rigid body component decides for the whole object: if it is refused, later
        // components are not tried.
        return nullptr;
    }
    return nullptr;
}
} // namespace

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

Collider::~Collider()
{
    // The derived part is already destroyed here, so the call names this class's own version
    // explicitly.
    Collider::ReleasePhysicsShape();
}

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these transfers is part of the serialized layout, and the material is present
    // only for types that accept one. Align follows the two bools to bring the stream back to its
    // alignment.
    if (AcceptsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaPlainField);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaPlainField);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(Collider)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

void Collider::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (!ShouldHaveShape())
    {
        ReleasePhysicsShape();
        return;
    }
    // An existing shape is updated in place with the loaded material and trigger state.
    // EnsureShape then builds one only if there is none, so a reload does not create a second
    // shape.
    if (shape != nullptr)
    {
        if (AcceptsMaterial())
            shape->setMaterial(GetMaterialIndex());
        ChangeIsTrigger(m_IsTrigger);
    }
    EnsureShape();
}

void Collider::OnEventMaskChanged(uint32_t gameObjectEventMask)
{
    Super::OnEventMaskChanged(gameObjectEventMask);
    ApplyContactReportGroup(gameObjectEventMask);
}

void Collider::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    ReleasePhysicsShape();
}

bool Collider::ShouldHaveShape() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled;
}

Transform* Collider::GetTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

void Collider::ChangeEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // The flag has to be stored before EnsureShape, which reads it through ShouldHaveShape. When
    // disabling, the shape is released and none is built again.
    m_Enabled = enabled;
    ReleasePhysicsShape();
    EnsureShape();
}

void Collider::ChangeIsTrigger(bool trigger)
{
    // The value is kept even without a shape; CommitShapeDescription applies it when one is built.
    m_IsTrigger = trigger;
    if (shape == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManager();
    // Without a manager, raycasts count as hitting triggers. Raycasting is disabled only for a
    // trigger while that setting is off; turning the trigger off clears both flags.
    const bool raycastsHitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    shape->setFlag(physkit::kShapeTriggerEnable, trigger);
    shape->setFlag(physkit::kShapeDisableRaycasting, trigger && !raycastsHitTriggers);
    RefreshBodyMass();
}

AABB Collider::GetWorldBounds()
{
    // A collider without a shape reports a box of zero size at its transform, or at the origin if
    // it has no transform.
    if (shape == nullptr)
    {
        Transform* transform = GetTransform();
        return AABB(transform != nullptr ? transform->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f),
                    Vector3f(0.0f, 0.0f, 0.0f));
    }
    physkit::Bounds3 bounds;
    // The box starts inverted, with the largest float as minimum and its negative as maximum, so
    // it encloses nothing before the kit fills it.
    bounds.min = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    bounds.max = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    shape->getWorldBounds(bounds);
    const Vector3f min(bounds.min.x, bounds.min.y, bounds.min.z);
    const Vector3f max(bounds.max.x, bounds.max.y, bounds.max.z);
    // AABB takes a centre and half extents: a minimum of 1 and a maximum of 5 on one axis give
    // centre 3 and extent 2.
    return AABB((max + min) * 0.5f, (max - min) * 0.5f);
}

void Collider::ReleasePhysicsShape()
{
    if (shape == nullptr)
        return;
    physkit::Sdk* sdk = GetPhysicsSDK();
    // After the physics shutdown the kit freed every actor with its scene.
    if (sdk == nullptr)
    {
        shape = nullptr;
        return;
    }
    // Skeleton and actor are fetched first, because the shape must not be touched once it is
    // released.
    physkit::CcdSkeleton* skeleton = shape->getCCDSkeleton();
    physkit::Actor& actor = shape->getActor();
    // On a rigid body's actor only this shape is removed, since the actor belongs to the body and
    // may carry other colliders. A static actor was created for this one shape and goes with it.
    if (actor.userData != nullptr)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    shape = nullptr;
    // The skeleton is released last, when the shape that referred to it is gone.
    if (skeleton != nullptr)
        sdk->releaseCCDSkeleton(*skeleton);
}

// Replaces an existing shape only. Unlike EnsureShape it does nothing when there is none, so a
// transform change cannot give a disabled collider a shape.
void Collider::RebuildShape()
{
    if (shape == nullptr)
        return;
    ReleasePhysicsShape();
    BuildShape(nullptr);
}

bool Collider::ComputeLocalPoseInBody(Transform& own, Transform& body, physkit::Pose& outPose)
{
    // A shape at the origin of the body's own transform gets the exact identity pose, without the
    // rounding of an inverse and a product.
    if (&own == &body && SitsAtTransformOrigin())
    {
        outPose = physkit::Pose{};
        return true;
    }
    // The world shape pose is expressed relative to the body: with both unrotated, a body at x =
    // 10 and a shape at x = 12 give a local x of 2. The body's scale is not part of this. A false
    // result means the pose is not finite and must not be used.
    outPose = physkit::Multiply(physkit::Inverse(MakeKitPose(body.GetWorldPosition(), body.GetWorldRotation())),
                                ComputeWorldShapePose());
    return IsFinitePose(outPose, GetInstanceID());
}

physkit::Pose Collider::ComputeWorldShapePose()
{
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return physkit::Pose{};
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    return MakeKitPose(position, rotation);
}

void Collider::HandleTransformChange(uint32_t changeMask)
{
    // Only a new parent can put the collider under another body, so other changes end here. Even
    // then the shape is rebuilt only if the body found differs from the one it is attached to.
    if (shape == nullptr || (changeMask & kParentChanged) == 0)
        return;
    if (FindBodyForAttachment(nullptr) != BodyOfActor(shape->getActor()))
        RebuildShape();
}

void Collider::ReplaceShape(uint32_t changeMask)
{
    if (shape == nullptr)
        return;
    Rigidbody* body = BodyOfActor(shape->getActor());
    // A static shape has no body to be relative to, so it is moved straight to its world pose.
    if (body == nullptr)
    {
        PlaceStaticShape();
        return;
    }
    Transform* own = GetTransform();
    GameObject* bodyObject = body->GetGameObjectPtr();
    Transform* bodyTransform = bodyObject != nullptr ? bodyObject->FindTransform() : nullptr;
    if (own == nullptr || bodyTransform == nullptr)
        return;
    physkit::Pose pose;
    if (ComputeLocalPoseInBody(*own, *bodyTransform, pose))
        shape->setLocalPose(pose);
    // A collider on the body's own object moves together with it, so plain movement leaves the
    // mass distribution alone. On another object it shifts relative to the body, and a change of
    // scale or of the collider itself alters the shape; these cases need a refresh.
    if (bodyObject != GetGameObjectPtr() || (changeMask & (kScaleChanged | kColliderOwnChange)) != 0)
        RefreshBodyMass();
}

void Collider::HandlePrimitiveTransformChange(uint32_t changeMask)
{
    // The parent check runs first because it may replace the shape or leave none. The later steps
    // then work on the current shape, which is why it is tested again before the scale is
    // refreshed.
    Collider::HandleTransformChange(changeMask);
    ReplaceShape(changeMask);
    if ((changeMask & kScaleChanged) != 0 && shape != nullptr)
        RefreshShapeScale();
}

physkit::Pose Collider::ComputeCentredWorldPose(const Vector3f& localCentre, const Quaternionf& turn)
{
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return physkit::Pose{};
    // The centre passes through the whole transform, scale included: a local x of 1 under a scale
    // of 2 lands 2 units from the position. The turn is applied in local space, before the world
    // rotation.
    return MakeKitPose(transform->TransformPoint(localCentre), transform->GetWorldRotation() * turn);
}

void Collider::PlaceStaticShape()
{
    if (shape == nullptr)
        return;
    const physkit::Pose pose = ComputeWorldShapePose();
    // A pose that is not finite is not passed on, and the shape stays where it was.
    if (IsFinitePose(pose, GetInstanceID()))
        shape->setGlobalPose(pose);
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return shape != nullptr ? BodyOfActor(shape->getActor()) : nullptr;
}

// Can be called repeatedly, as an existing shape is returned unchanged. The result is null if the
// collider should have no shape or building failed.
physkit::Shape* Collider::EnsureShape()
{
    if (shape == nullptr && ShouldHaveShape())
        BuildShape(nullptr);
    return shape;
}

void Collider::RecreateExcludingBody(Rigidbody* body)
{
    if (ShouldHaveShape())
        BuildShape(body);
}

void Collider::RecreateIfActive()
{
    if (ShouldHaveShape())
        BuildShape(nullptr);
}

void Collider::AssignMaterial(PPtr<PhysicMaterial> material)
{
    if (!AcceptsMaterial())
    {
        const std::string text = "Setting the Material property is not supported for Colliders of type " +
                                 ClassRegistry::GetClassName(GetClassID()) + ".";
        ErrorStringObject(text.c_str(), GetInstanceID());
    }
    m_Material = material;
    if (shape != nullptr)
        shape->setMaterial(GetMaterialIndex());
}

uint16_t Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material.Resolve();
    // Without a material the collider uses index 0.
    return material != nullptr ? static_cast<uint16_t>(material->GetKitIndex()) : 0;
}

void Collider::RefreshBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassProperties();
}

void Collider::RebuildCCDSkeleton()
{
    Rigidbody* body = GetAttachedRigidbody();
    physkit::Sdk* sdk = GetPhysicsSDK();
    // A body is found only through an existing shape, so the shape can be used below without its
    // own null test. Detection mode 0 works without a skeleton.
    if (body == nullptr || sdk == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    physkit::CcdSkeleton* old = shape->getCCDSkeleton();
    // The new skeleton is set before the old one is released, so the shape never refers to a freed
    // skeleton.
    shape->setCCDSkeleton(BuildCCDSkeleton(kCcdSkeletonFactor));
    if (old != nullptr)
        sdk->releaseCCDSkeleton(*old);
}

physkit::CcdSkeleton* Collider::CreateCCDSkeleton(const CcdSkeletonMesh& mesh)
{
    physkit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    static_assert(sizeof(Vector3f) == 12, "skeleton points go to the kit as packed float triples");
    physkit::CcdSkeletonDesc desc;
    desc.numVertices = mesh.pointCount;
    desc.numTriangles = mesh.triangleCount;
    desc.points = mesh.points;
    desc.triangles = mesh.triangles;
    return sdk->createCCDSkeleton(desc);
}

// Completes the description with flags, material and group, then attaches the shape to the nearest
// body or gives it a static actor of its own. On the early returns and failed creations no new
// shape is stored, so callers cannot assume success.
void Collider::CommitShapeDescription(physkit::ShapeDesc& desc, bool applyMaterial, Rigidbody* excluded)
{
    physkit::Scene* scene = GetPhysicsScene();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = GetTransform();
    if (scene == nullptr || gameObject == nullptr || own == nullptr)
        return;
    if (m_IsTrigger)
    {
        const PhysicsManager* manager = GetPhysicsManager();
        desc.shapeFlags |= physkit::kShapeTriggerEnable;
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= physkit::kShapeDisableRaycasting;
    }
    Rigidbody* body = FindBodyForAttachment(excluded);
    // Links the kit's shape back to this collider.
    desc.userData = this;
    if (applyMaterial)
        desc.materialIndex = GetMaterialIndex();
    desc.group = static_cast<uint16_t>(gameObject->GetLayer());
    // Validation comes before any actor or skeleton is created, so a refused description leaves
    // nothing to release.
    if (!physkit::IsValidShapeDesc(desc))
    {
        ErrorStringObject(kIllegalParametersMessage, GetInstanceID());
        return;
    }

    if (body == nullptr)
    {
        // A static actor at a pose that is not finite would carry NaN into the scene: refused before it exists.
        if (!IsFinitePose(ComputeWorldShapePose(), GetInstanceID()))
            return;
        const physkit::ShapeDesc* shapes[1] = {&desc};
        physkit::ActorDesc actorDesc;
        actorDesc.shapes = shapes;
        actorDesc.shapeCount = 1;
        physkit::Actor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActorMessage, GetInstanceID());
            return;
        }
        // The actor was described with exactly one shape, so the first entry is this collider's.
        // ReleasePhysicsShape depends on that when it releases the whole actor.
        shape = actor->getShapes()[0];
        // The actor description carried no pose, so the shape is placed now. The contact group
        // follows here because only static actors take theirs from the collider.
        PlaceStaticShape();
        ApplyContactReportGroup(gameObject->GetEventMask());
        return;
    }

    const int32_t detection = body->GetCollisionDetectionMode();
    // Any mode other than 0 gets a skeleton; mode 2 also sets the dynamic-dynamic flag.
    if (detection != 0)
    {
        if (detection == 2)
            desc.shapeFlags |= physkit::kShapeDynamicDynamicCcd;
        desc.ccdSkeleton = BuildCCDSkeleton(kCcdSkeletonFactor);
    }
    // The body may not have an actor yet, so Create has to come before GetActor. A body outside
    // the main scene is handled as having no actor.
    body->Create(true);
    physkit::Actor* actor = body->IsInMainScene() ? body->GetActor() : nullptr;
    GameObject* bodyObject = body->GetGameObjectPtr();
    Transform* bodyTransform = bodyObject != nullptr ? bodyObject->FindTransform() : nullptr;
    if (actor == nullptr || bodyTransform == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActorMessage, GetInstanceID());
        // No shape has taken over the skeleton yet, so it must be released here or it would leak.
        if (desc.ccdSkeleton != nullptr)
            GetPhysicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        return;
    }
    physkit::Pose pose;
    if (ComputeLocalPoseInBody(*own, *bodyTransform, pose))
    {
        desc.localPose = pose;
        shape = actor->createShape(desc);
    }
    // Reached without a shape when the local pose was not finite or the kit refused the shape; the
    // skeleton is then still ours to release.
    if (shape == nullptr)
    {
        if (desc.ccdSkeleton != nullptr)
            GetPhysicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        return;
    }
    // Triggers and raycast colliders do not cause a mass update when they are attached.
    if (!m_IsTrigger && GetClassID() != ClassIDs::RaycastCollider)
        actor->updateMassFromShapes(0.0f, body->GetMass());
}

// Looks at the collider's own object first, then up the parents, and the nearest usable body wins.
// An object whose body is inactive or excluded is passed over: if the parent's body is excluded,
// an active one on the grandparent is returned. Null means the collider is static.
Rigidbody* Collider::FindBodyForAttachment(Rigidbody* excluded)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (Rigidbody* body = ActiveBodyOf(*gameObject, excluded))
        return body;
    Transform* transform = gameObject->FindTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        if (GameObject* parentObject = parent->GetGameObjectPtr())
            if (Rigidbody* body = ActiveBodyOf(*parentObject, excluded))
                return body;
    }
    return nullptr;
}

void Collider::ApplyLayerGroup()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (shape != nullptr && gameObject != nullptr)
        shape->setGroup(static_cast<uint16_t>(gameObject->GetLayer()));
}

void Collider::ApplyContactReportGroup(uint32_t gameObjectEventMask)
{
    // Colliders on a rigid body are left out, because their actor is shared and its group is not
    // theirs to set.
    if (shape == nullptr || BodyOfActor(shape->getActor()) != nullptr)
        return;
    // Continuing contact outranks start and end: a mask with both bits, 3, gives group 2, a mask
    // of 2 gives group 1, and 0 gives group 0.
    const uint16_t group = (gameObjectEventMask & kWantsContactStay) != 0        ? 2
                           : (gameObjectEventMask & kWantsContactEnterExit) != 0 ? 1
                                                                                 : 0;
    shape->getActor().setGroup(group);
}

void Collider::RegisterClass()
{
    // Registered without a factory function, unlike classes that pass ProduceObject.
    ClassRegistry::AddClassFromTable(ClassIDs::Collider, sizeof(Collider), nullptr);
}

void Collider::InitializeClass()
{
    // The handler reads the integer in the message data, so the parameter type must be declared as
    // int here.
    RegisterMessageHandler(ClassIDs::Collider, kOnTransformChangedMessage, &ColliderTransformChanged,
                           kMessageParameterInt);
    RegisterMessageHandler(ClassIDs::Collider, kOnLayersChangedMessage, &ColliderLayersChanged, 0);
    RegisterMessageHandler(ClassIDs::Collider, kForceRecreateColliderMessage, &ColliderForceRecreate, 0);
}
