// CharacterController: the scaled capsule, the kit controller's life, the move with its hit messages, root motion
// and bounds; and the shared controller manager with the hit report that gathers a move's touches.
#include "physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kits/physics/Actor.h"
#include "kits/physics/Controller.h"
#include "kits/physics/Shape.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "object/Transform.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsPose.h"
#include "physics/Rigidbody.h"
#include "render/Renderer.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Collision.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kCharacterControllerStoredVersion = 2;
const char* const kCannotBeTriggerMessage = "A Character Controller cannot be a trigger.";

// Serves the controller library from the system heap.
class ControllerManagerAllocator : public physkit::ControllerAllocator
{
public:
    void* malloc(size_t size) override { return std::malloc(size); }
    void* mallocDEBUG(size_t size, const char*, int) override { return std::malloc(size); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override { std::free(memory); }
};

struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f direction;
    float length = 0.0f;
};

// Gathers the hits of one move for the controllers whose game object has a receiver of the message.
class ControllerHitReport : public physkit::UserControllerHitReport
{
public:
    physkit::ControllerAction onShapeHit(const physkit::ControllerShapeHit& hit) override
    {
        auto* controller = hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData)
                                                     : nullptr;
        GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject != nullptr && gameObject->WillHandleMessage(kOnControllerColliderHitMessage))
        {
            ControllerHitRecord record;
            record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
            record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
            record.normal = FromKitVector(hit.worldNormal);
            record.direction = FromKitVector(hit.dir);
            record.length = hit.length;
            records.push_back(record);
        }
        return physkit::kActionNone;
    }
    physkit::ControllerAction onControllerHit(const physkit::ControllersHit&) override { return physkit::kActionNone; }

    std::vector<ControllerHitRecord> records;
};

ControllerManagerAllocator gControllerAllocator;
ControllerHitReport gControllerHitReport;
physkit::ControllerManager* gControllerManager = nullptr;

void ControllerAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    if (data.pointerValue != nullptr)
        static_cast<CharacterController*>(receiver)->ApplyRootMotion(
            *static_cast<RootMotionMessageData*>(data.pointerValue));
}

ScriptingObjectPtr MakeScriptHit(CharacterController& controller, const ControllerHitRecord& record)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    if (klass == nullptr)
        return nullptr;
    auto* hit = reinterpret_cast<TavixEngine::ControllerColliderHit*>(ScriptingObjectNew(klass));
    if (hit == nullptr)
        return nullptr;
    hit->m_Controller = reinterpret_cast<TavixEngine::CharacterController*>(GetOrCreateScriptingObject(&controller));
    hit->m_Collider = reinterpret_cast<TavixEngine::Collider*>(GetOrCreateScriptingObject(record.collider));
    hit->m_Point = {record.point.x, record.point.y, record.point.z};
    hit->m_Normal = {record.normal.x, record.normal.y, record.normal.z};
    hit->m_MoveDirection = {record.direction.x, record.direction.y, record.direction.z};
    hit->m_MoveLength = record.length;
    hit->m_Push = 0;
    return reinterpret_cast<ScriptingObjectPtr>(hit);
}
} // namespace

CharacterController::CharacterController(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}

CharacterController::~CharacterController()
{
    CharacterController::ReleasePhysicsShape();
}

template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // Only the component part: this collider stores no material, trigger or enabled flag.
    Component::Transfer(transfer);
    transfer.SetVersion(kCharacterControllerStoredVersion);
    transfer.Transfer(m_Height, "m_Height", kMetaPlainField);
    transfer.Transfer(m_Radius, "m_Radius", kMetaPlainField);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaPlainField);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaPlainField);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaPlainField);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", kMetaMathValueType);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

void CharacterController::OnAfterLoad(int32_t mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        BuildShape(nullptr);
    Super::OnAfterLoad(mode);
}

void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.0f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_VerticalSpeed = 0.0f;
    m_CollisionFlags = 0;
}

void CharacterController::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalBoundsOfGameObject(*gameObject, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::ChangeIsTrigger(bool trigger)
{
    if (trigger)
        WriteLogEntry(kCannotBeTriggerMessage, 0, __FILE__, __LINE__, kLogModeError, GetInstanceID(), 0);
    m_IsTrigger = false;
}

void CharacterController::CapsuleForScale(float radius, float height, const Vector3f& scale, float& outRadius,
                                          float& outHeight)
{
    // The same upright capsule a capsule collider makes of its sizes.
    CapsuleCollider::DimensionsForScale(radius, height, scale, outRadius, outHeight);
}

void CharacterController::GetScaledCapsule(float& outRadius, float& outHeight)
{
    Transform* transform = GetTransform();
    CapsuleForScale(m_Radius, m_Height,
                    transform != nullptr ? transform->GetApproxWorldScale() : Vector3f(1.0f, 1.0f, 1.0f), outRadius,
                    outHeight);
}

float CharacterController::SlopeLimitCosine(float degrees)
{
    const float cosine = std::cos(degrees / 360.0f * 2.0f * 3.1415927f);
    return cosine < 0.0f ? 0.0f : cosine;
}

Vector3f CharacterController::WorldCentre()
{
    Transform* transform = GetTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

physkit::CapsuleControllerDesc CharacterController::MakeDescription()
{
    physkit::CapsuleControllerDesc desc;
    desc.upDirection = {0.0f, 1.0f, 0.0f};
    desc.slopeLimit = SlopeLimitCosine(m_SlopeLimit);
    // A negative limit in degrees is bad data, not a steep slope: the kit's check refuses it.
    if (m_SlopeLimit < 0.0f || m_SlopeLimit != m_SlopeLimit)
        desc.slopeLimit = m_SlopeLimit;
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gControllerHitReport;
    desc.interactionMode = physkit::kInteractionUseFilter;
    desc.userData = this;
    GetScaledCapsule(desc.radius, desc.height);
    // A size from data that is not above zero stays so, for the kit's check.
    if (!(m_Radius > 0.0f))
        desc.radius = m_Radius;
    if (!(m_Height > 0.0f))
        desc.height = m_Height;
    desc.climbingMode = physkit::kClimbConstrained;
    const Vector3f centre = WorldCentre();
    desc.position = {double(centre.x), double(centre.y), double(centre.z)};
    return desc;
}

void CharacterController::BuildShape(Rigidbody*)
{
    const physkit::CapsuleControllerDesc desc = MakeDescription();
    ReleasePhysicsShape();
    physkit::Scene* scene = GetPhysicsScene();
    if (gControllerManager == nullptr || scene == nullptr)
        return;
    m_Controller = static_cast<physkit::CapsuleController*>(gControllerManager->createController(*scene, desc));
    if (m_Controller == nullptr)
        return;
    physkit::Actor* actor = m_Controller->getActor();
    shape = actor->getNbShapes() > 0 ? actor->getShapes()[0] : nullptr;
    if (shape != nullptr)
    {
        shape->userData = this;
        ApplyLayerGroup();
        if (m_Material.GetInstanceID() != 0)
            shape->setMaterial(GetMaterialIndex());
    }
    m_Controller->setCollision(m_DetectCollisions);
}

void CharacterController::ReleasePhysicsShape()
{
    if (m_Controller == nullptr)
    {
        shape = nullptr;
        return;
    }
    if (gControllerManager != nullptr)
        gControllerManager->releaseController(*m_Controller);
    m_Controller = nullptr;
    shape = nullptr;
}

void CharacterController::RefreshShapeScale()
{
    PushScaledSize();
}

void CharacterController::PushScaledSize()
{
    if (m_Controller == nullptr)
        return;
    float radius = 0.0f;
    float height = 0.0f;
    GetScaledCapsule(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    PushScaledSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    PushScaledSize();
}

void CharacterController::HandleTransformChange(uint32_t changeMask)
{
    if (m_Controller == nullptr)
        return;
    if ((changeMask & kScaleChanged) != 0)
        PushScaledSize();
    if ((changeMask & kPositionChanged) != 0)
    {
        const Vector3f centre = WorldCentre();
        m_Controller->setPosition({double(centre.x), double(centre.y), double(centre.z)});
        m_VerticalSpeed = 0.0f;
    }
}

AABB CharacterController::GetWorldBounds()
{
    if (m_Controller == nullptr)
        return Super::GetWorldBounds();
    float radius = 0.0f;
    float height = 0.0f;
    GetScaledCapsule(radius, height);
    const Vector3f centre = WorldCentre();
    return AABB(centre, Vector3f(radius, height * 0.5f + radius, radius));
}

uint32_t CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    m_Controller->reportSceneChanged();
    uint32_t groups = 0;
    GameObject* gameObject = GetGameObjectPtr();
    if (const PhysicsManager* manager = GetPhysicsManager(); manager != nullptr && gameObject != nullptr)
    {
        const std::vector<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
        const size_t layer = static_cast<size_t>(gameObject->GetLayer());
        groups = layer < matrix.size() ? matrix[layer] : 0u;
    }
    const uint32_t flags = m_Controller->move(ToKitVector(motion), groups, m_MinMoveDistance, 1.0f);

    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    std::vector<ControllerHitRecord> records;
    records.swap(gControllerHitReport.records);
    for (const ControllerHitRecord& record : records)
    {
        ScriptingObjectPtr hit = MakeScriptHit(*this, record);
        // Pinned while the message runs, so a collection inside a receiver keeps it.
        const ScriptingGCHandle pin = hit != nullptr ? ScriptingGCHandleNew(hit) : 0;
        MessageData data;
        data.kind = kMessageParameterControllerHit;
        data.extra = hit;
        DispatchMessageToGameObject(kOnControllerColliderHitMessage, data);
        if (pin != 0)
            ScriptingGCHandleFree(pin);
        if (m_Controller == nullptr)
        {
            SetImmediateDestroyForbidden(wasForbidden);
            return flags;
        }
    }
    SetImmediateDestroyForbidden(wasForbidden);

    m_CollisionFlags = flags;
    if ((flags & kCollidedBelow) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;

    const physkit::ExtendedVec3& position = m_Controller->getPosition();
    if (Transform* transform = GetTransform())
    {
        MessageHandler& handlers = GetMessageHandlerTable();
        const int32_t message = kOnTransformChangedMessage.messageIndex;
        handlers.SetMessageCallback(ClassIDs::CharacterController, message, false);
        transform->SetWorldPositionOfLocalPoint(
            Vector3f(float(position.x), float(position.y), float(position.z)), m_Center);
        handlers.SetMessageCallback(ClassIDs::CharacterController, message, true);
    }
    return flags;
}

void CharacterController::ApplyRootMotion(RootMotionMessageData& motion)
{
    if (!m_Enabled)
        return;
    const float dt = GetPhysicsDeltaTime();
    const PhysicsManager* manager = GetPhysicsManager();
    const float gravityY = manager != nullptr ? manager->GetGravity().y : 0.0f;
    m_VerticalSpeed += dt * gravityY;
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f delta = motion.deltaPosition;
    delta.y = dt * m_VerticalSpeed * w + motion.deltaPosition.y * (1.0f - w);
    Move(delta);
    if (Transform* transform = GetTransform())
        transform->SetWorldRotation(motion.rotation);
    motion.handled = 1;
}

void CharacterController::CreateControllerManager()
{
    if (gControllerManager == nullptr)
        gControllerManager = new physkit::ControllerManager(gControllerAllocator);
}

void CharacterController::DestroyControllerManager()
{
    delete gControllerManager;
    gControllerManager = nullptr;
    gControllerHitReport.records.clear();
}

void CharacterController::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::CharacterController, sizeof(CharacterController),
                                     &ProduceObject<CharacterController>);
}

void CharacterController::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::CharacterController, kOnAnimatorMoveBuiltinMessage, &ControllerAnimatorMove,
                           kMessageParameterAnimatorMove);
}
