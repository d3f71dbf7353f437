// PhysicsManager: the process's physics kit, the stored settings, and the scenes they go into.
#include "physics/PhysicsManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/ModuleInterfaces.h"
#include "core/JobScheduler.h"
#include "core/PlatformTime.h"
#include "core/RequiredHook.h"
#include "kits/physics/Cloth.h"
#include "kits/physics/Material.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/ClassRegistry.h"
#include "object/GlobalCallbacks.h"
#include "object/BuiltinMessages.h"
#include "object/GameObject.h"
#include "physics/CharacterController.h"
#include "object/IntrusiveList.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "physics/ContactMessages.h"
#include "physics/KitAllocator.h"
#include "physics/PhysicMaterial.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsRaycast.h"
#include "physics/Rigidbody.h"
#include "physics/SkinnedCloth.h"
#include "render/SkinnedMeshRenderer.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

namespace
{
// Everything the kit gives the process: made once by InitializeClass, released by CleanupClass.
struct PhysicsKitState
{
    // Runs the physics kit for the process. InitializeClass creates the kit, its scenes and the
    // frame hooks, and CleanupClass takes them down; this state is separate from the manager
    // object, which supplies settings, body lists and message queues. A fixed step records old
    // poses, simulates, writes new poses into the transforms and then delivers queued messages.
    // Between steps, Interpolate places transforms for display, and RestoreBodyPoses puts the
    // bodies' own poses back. Cloths live in scenes of their own, stepped as jobs that start in
    // UpdateCloth and must be finished by WaitForCloth.
    KitAllocator allocator;
    ErrorStream errors;
    physkit::Sdk* sdk = nullptr;
    physkit::Scene* mainScene = nullptr;
    physkit::Scene* inactiveBodyScene = nullptr;
    std::vector<physkit::Scene*> clothScenes;
};

// Null before InitializeClass and after CleanupClass. The getters further down turn that into null
// or 0, so callers test their answer and not this pointer.
PhysicsKitState* gPhysicsKit = nullptr;
// Raised and lowered by SimulateClothScene on whichever thread runs it, hence atomic.
std::atomic<int32_t> gRunningClothJobs{0};
PhysicsModule* gPhysicsModule = nullptr;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Event-mask bit of a game object one of whose components wants "OnDidVelocityChange".
constexpr uint32_t kVelocityChangeEventMask = 0x20;
constexpr float kDefaultContactOffset = 0.01f;
constexpr int32_t kMaxClothScenes = 32;
// Log mode of the start-up failures: an error that is not written to the log file.
constexpr LogMode kPhysicsStartupFailureMode = static_cast<LogMode>(0x8011);

// Stored forms of the settings the kit keeps.
enum KitStoredForm : int32_t
{
    kStoredAsIs = 0,
    kStoredNegated = 1,
    kStoredSquareRoot = 2,
};

// A frame hook: the step of the manager in slot 9, when there is one.
template <void (PhysicsManager::*Step)()>
void PhysicsManagerHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        (manager->*Step)();
}

void InstallPhysicsFrameEntries(const PhysicsFrameEntries& entries)
{
    const PhysicsPlayerHooks& hooks = GetPhysicsPlayerHooks();
    if (hooks.installFrameEntries == nullptr)
    {
        ReportUnsetRequiredHook("physics: frame hooks");
        return;
    }
    hooks.installFrameEntries(entries);
}

// Main scene (always made anew) and, once per process, the inactive-body scene, with the engine's settings.
void CreatePhysicsScenes(PhysicsKitState& kit)
{
    const physkit::SceneDesc desc;
    // An existing scene is kept with whatever it holds, because RecreateSceneIfEmpty comes through
    // here again for a new main scene.
    if (kit.inactiveBodyScene == nullptr)
        kit.inactiveBodyScene = kit.sdk->createScene(desc);
    kit.mainScene = kit.sdk->createScene(desc);
    const int32_t cpuCount = QueryCpuCount();
    // Makes empty slots; PickClothScene fills them when a cloth needs one. One CPU gives 1 slot, 4
    // give 16, and from 8 on the limit of 32 applies. The old pointers are overwritten, so
    // ReleaseClothScenes has to run before a second call.
    kit.clothScenes.assign(cpuCount < 2 ? 1 : std::min(4 * cpuCount, kMaxClothScenes), nullptr);
    physkit::Scene* scene = kit.mainScene;
    if (scene == nullptr)
        return;
    scene->setGravity({0.0f, -9.81f, 0.0f});
    // Method 1: every simulate advances the scene by exactly the time it is given.
    scene->setTiming(1.0f, 8, physkit::kTimestepVariable);
    // Group 1 reports contact start and end, group 2 also continuing contact; group 0 with group 0 nothing.
    const uint32_t groupFlags[3] = {0u, 6u, 14u};
    // A pair gets the flags of both its groups: 0 with 1 gives 0 | 6 = 6, and 1 with 2 gives 6 |
    // 14 = 14. Both orders of a pair are written, with the same value.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            scene->setActorGroupPairFlags(i, j, groupFlags[i] | groupFlags[j]);
    scene->setGroupCollisionFlag(3, 3, false);
    // Two materials in a fixed order, the kit's default description and then the same one without
    // friction. They are made before any PhysicMaterial adds its own to the new scene.
    physkit::MaterialDesc material;
    scene->createMaterial(material);
    material.flags = physkit::kMaterialDisableFriction;
    scene->createMaterial(material);
}

// The components of the cloths still in a scene let go of them first: none keeps a cloth the scene takes along.
// Answers those components, for a caller that builds them again.
std::vector<InstanceID> ReleaseClothScenes(PhysicsKitState& kit)
{
    std::vector<InstanceID> owners;
    for (physkit::Scene*& scene : kit.clothScenes)
    {
        if (scene != nullptr)
        {
            // Works from the last cloth backwards and reads the count afresh each time, as every
            // release shortens the array.
            while (scene->getNbCloths() != 0)
            {
                physkit::Cloth* cloth = scene->getCloths()[scene->getNbCloths() - 1];
                if (auto* owner = static_cast<Tavix::Cloth*>(cloth->userData); owner != nullptr)
                {
                    // Noted before the release and kept as an ID, so the caller can look the
                    // component up later even if it has been destroyed by then.
                    owners.push_back(owner->GetInstanceID());
                    owner->Release();
                }
                // The owner's Release may already have taken the cloth out of the scene. It is
                // released here only if it still stands last, so it is neither released twice nor
                // left to keep the loop going.
                if (scene->getNbCloths() != 0 && scene->getCloths()[scene->getNbCloths() - 1] == cloth)
                    scene->releaseCloth(*cloth);
            }
            kit.sdk->releaseScene(*scene);
        }
        // The loop variable is a reference, so this empties the slot itself.
        scene = nullptr;
    }
    return owners;
}

Vector3f ToVector(physkit::Vec3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(physkit::Quat q)
{
    return Quaternionf{q.x, q.y, q.z, q.w};
}

Rigidbody* FindLoadedRigidbody(InstanceID instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    // An instance ID can name any kind of object, so the class is checked before the cast.
    return object != nullptr && object->GetClassID() == ClassIDs::Rigidbody ? static_cast<Rigidbody*>(object) : nullptr;
}

// Bodies the step and the interpolation move: awake, with a dynamic part.
bool IsAwakeBody(const physkit::Actor* actor)
{
    return actor != nullptr && actor->isDynamic() && !actor->isSleeping();
}

struct SavedPhysicMaterial
{
    // The material is remembered by ID, not by pointer: one that is gone by the time of the
    // rebuild is then simply not found.
    InstanceID instanceID = 0;
    physkit::MaterialDesc desc;
};

void SavePhysicMaterial(Object* object, void* userData)
{
    if (object->GetClassID() != ClassIDs::PhysicMaterial)
        return;
    SavedPhysicMaterial saved;
    saved.instanceID = object->GetInstanceID();
    // A material that has no kit material answers false and is left off the list, so the rebuild
    // does not create one for it.
    if (static_cast<PhysicMaterial*>(object)->SaveAndForgetKitMaterial(saved.desc))
        static_cast<std::vector<SavedPhysicMaterial>*>(userData)->push_back(saved);
}

// Every loaded material's kit description, each kit material released from the main scene.
std::vector<SavedPhysicMaterial> SavePhysicMaterials()
{
    std::vector<SavedPhysicMaterial> saved;
    ForEachLoadedObject(&SavePhysicMaterial, &saved);
    return saved;
}
} // namespace

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The list heads are set up before the early return below, because the destructor walks them
    // whether or not there was an SDK.
    InitListHead(interpolationList);
    for (RigidbodyOrderNode& head : depthLists)
        InitListHead(head);
    // One row per layer with every bit set: all layers collide until stored data or a caller says
    // otherwise.
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    // Made before InstallContactNotifications, whose report objects are built around these queues.
    messageQueues = TAVIX_NEW(PhysicsMessageQueues, kMemPhysics)();
    physkit::Sdk* sdk = GetPhysicsSDK();
    // Without the SDK the manager still exists, with its lists, matrix and queues, but sets
    // nothing in the kit.
    if (sdk == nullptr)
        return;
    sdk->setParameter(physkit::kParamContactOffset, kDefaultContactOffset);
    sdk->setParameter(physkit::kParamContinuousCollision, 1.0f);
    sdk->setParameter(physkit::kParamCcdMotionThreshold, 0.01f);
    ApplyDefaultMaterial();
    InstallContactNotifications();
    // SetTransformMessageEnabled goes through this list. If the Collider class is not registered
    // yet, the list stays empty and no collider message is switched.
    if (ClassRegistry::FindClass(ClassIDs::Collider) != nullptr)
        ClassRegistry::CollectDerivedClassIDs(ClassIDs::Collider, colliderClassIDs, true);
}

PhysicsManager::~PhysicsManager()
{
    // Bodies outlive the manager only at teardown; they must not reach into its lists afterwards.
    DetachAllListNodes(interpolationList);
    for (RigidbodyOrderNode& head : depthLists)
        DetachAllListNodes(head);
    // The report objects hold on to the queues, so they leave the scene and are deleted before the
    // queues are.
    RemoveContactNotifications();
    TAVIX_DELETE(messageQueues, kMemPhysics);
}

// Moves one kit parameter through a transfer under its stored name; the manager keeps no copy of
// its own. Writing turns the kit's value into the stored form and reading turns it back: with
// kStoredNegated a stored 2 is -2 in the kit, and with kStoredSquareRoot a stored 0.15 is 0.0225.
template <class TransferFunction>
void PhysicsManager::TransferKitParameter(TransferFunction& transfer, const char* name, int32_t parameter,
                                          int32_t storedForm, float noSdkValue)
{
    physkit::Sdk* sdk = GetPhysicsSDK();
    // Written out when there is no SDK to ask. A value read without an SDK is dropped below.
    float stored = noSdkValue;
    if (sdk != nullptr)
    {
        const float kitValue = sdk->getParameter(parameter);
        // Also sets the starting value for reading: if the transfer leaves it alone, the kit gets
        // back the value it already has.
        stored = storedForm == kStoredNegated ? -kitValue : storedForm == kStoredSquareRoot ? std::sqrt(kitValue) : kitValue;
    }
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::kIsReading)
    {
        if (sdk == nullptr)
            return;
        const float kitValue = storedForm == kStoredNegated ? -stored : storedForm == kStoredSquareRoot ? stored * stored : stored;
        // A refused value is reported by the kit, and its previous value stays.
        sdk->setParameter(parameter, kitValue);
    }
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaPlainField | kMetaMathValueType);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaPlainField);
    TransferKitParameter(transfer, "m_BounceThreshold", physkit::kParamBounceThreshold, kStoredNegated, 2.0f);
    TransferKitParameter(transfer, "m_SleepVelocity", physkit::kParamSleepLinearVelocitySq, kStoredSquareRoot, 0.15f);
    TransferKitParameter(transfer, "m_SleepAngularVelocity", physkit::kParamSleepAngularVelocitySq, kStoredSquareRoot,
                         0.14f);
    TransferKitParameter(transfer, "m_MaxAngularVelocity", physkit::kParamMaxAngularVelocity, kStoredAsIs, 7.0f);
    TransferKitParameter(transfer, "m_MinPenetrationForPenalty", physkit::kParamContactOffset, kStoredAsIs, 1.0f);
    // Goes through a local, so the member changes only on reading, with a kit present, and then to
    // a value inside the limits.
    int32_t solverIterations = m_SolverIterationCount;
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    if constexpr (TransferFunction::kIsReading)
    {
        if (GetPhysicsSDK() != nullptr)
            m_SolverIterationCount = std::clamp(solverIterations, kMinSolverIterations, kMaxSolverIterations);
    }
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMetaHideInEditor);
    if constexpr (TransferFunction::kIsReading)
    {
        // A shorter stored matrix reads as its rows followed by rows that collide with everything.
        m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void PhysicsManager::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    FinishLoading();
}

// Puts gravity, layer matrix and default material into the main scene. It runs after loading,
// after SetGravity and after a scene rebuild, so it must stay repeatable.
void PhysicsManager::FinishLoading()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // The kit refuses a gravity that is not finite, with its own line, and keeps the one it has.
    scene->setGravity({m_Gravity.x, m_Gravity.y, m_Gravity.z});
    ApplyLayerCollisionMatrix();
    // While the manager's slot is empty, material 0 is left as it is.
    if (GetManagerContext().HasManager(kPhysicsManagerSlot))
        ApplyDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    physkit::Sdk* sdk = GetPhysicsSDK();
    // Without the SDK none of the values below are reset, gravity and iteration count included.
    if (sdk == nullptr)
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    m_SolverIterationCount = 6;
    sdk->setParameter(physkit::kParamContactOffset, kDefaultContactOffset);
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    // Takes the full path, so a change of gravity also writes the layer matrix and the default
    // material again.
    FinishLoading();
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& rows)
{
    m_LayerCollisionMatrix = rows;
    // Missing rows are added with every bit set and surplus rows are dropped.
    // ApplyLayerCollisionMatrix relies on this length, as it indexes kLayerCount rows without a
    // check.
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    ApplyLayerCollisionMatrix();
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // Reads each pair once, from the row of the lower layer. Layers 2 and 5 are decided by bit 5
    // of row 2; bit 2 of row 5 is not looked at, so a caller has to set the bit in the lower
    // layer's row.
    for (int32_t i = 0; i < kLayerCount; ++i)
        for (int32_t j = i; j < kLayerCount; ++j)
            scene->setGroupCollisionFlag(static_cast<uint16_t>(i), static_cast<uint16_t>(j),
                                         ((m_LayerCollisionMatrix[size_t(i)] >> j) & 1u) != 0);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    if (PhysicMaterial* material = m_DefaultMaterial.Resolve())
    {
        // Does nothing while the chosen material has no kit material.
        // PhysicMaterial::FinishLoading makes the copy itself once it has one.
        material->CopyToDefaultMaterial();
        return;
    }
    // With no default chosen, material 0 gets both frictions at 0.6 and the rest from the kit's
    // default description.
    physkit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    if (physkit::Material* material = scene->getMaterialFromIndex(0))
        material->loadFromDesc(desc);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

void PhysicsManager::InstallContactNotifications()
{
    // Removing first lets a repeated install replace the three report objects instead of leaking
    // them.
    RemoveContactNotifications();
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // The manager owns these objects and the scene is given plain pointers to them. They must be
    // taken off again before either the scene or the manager goes.
    triggerMessage = TAVIX_NEW(TriggerMessage, kMemPhysics)(*messageQueues);
    contactMessage = TAVIX_NEW(ContactMessage, kMemPhysics)(*messageQueues);
    brokenJointMessage = TAVIX_NEW(BrokenJointMessage, kMemPhysics)(*messageQueues);
    scene->setUserTriggerReport(triggerMessage);
    scene->setUserContactReport(contactMessage);
    scene->setUserNotify(brokenJointMessage);
}

void PhysicsManager::RemoveContactNotifications()
{
    // A report is taken off only if the scene still holds this manager's own, so one set by
    // someone else stays in place. The objects are deleted after that, which leaves the scene
    // without a pointer to a deleted one.
    physkit::Scene* scene = GetPhysicsScene();
    if (scene != nullptr && triggerMessage != nullptr && scene->getUserTriggerReport() == triggerMessage)
        scene->setUserTriggerReport(nullptr);
    if (scene != nullptr && contactMessage != nullptr && scene->getUserContactReport() == contactMessage)
        scene->setUserContactReport(nullptr);
    if (scene != nullptr && brokenJointMessage != nullptr && scene->getUserNotify() == brokenJointMessage)
        scene->setUserNotify(nullptr);
    TAVIX_DELETE(triggerMessage, kMemPhysics);
    TAVIX_DELETE(contactMessage, kMemPhysics);
    TAVIX_DELETE(brokenJointMessage, kMemPhysics);
    triggerMessage = nullptr;
    contactMessage = nullptr;
    brokenJointMessage = nullptr;
}

void PhysicsManager::ProcessQueuedMessages()
{
    ::ProcessQueuedMessages(*messageQueues);
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    PhysicsKitState* kit = gPhysicsKit;
    if (kit == nullptr || kit->sdk == nullptr || kit->mainScene == nullptr)
        return;
    physkit::Scene& scene = *kit->mainScene;
    // Releasing the scene would take its contents along, so a single actor, joint or cloth is
    // enough to keep the old scene and change nothing.
    if (scene.getNbActors() != 0 || scene.getNbJoints() != 0 || scene.getNbCloths() != 0)
        return;
    // The order matters from here on. Kit materials, reports and cloths are let go while the old
    // scene still exists, since a kit material is released through its scene; then the new scenes
    // are made, and everything is put back.
    const std::vector<SavedPhysicMaterial> materials = SavePhysicMaterials();
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr)
        manager->RemoveContactNotifications();
    const std::vector<InstanceID> clothOwners = ReleaseClothScenes(*kit);
    kit->sdk->releaseScene(scene);
    kit->mainScene = nullptr;
    CreatePhysicsScenes(*kit);
    // Skinned cloth that outlived the level is built again in the new cloth scenes.
    for (InstanceID id : clothOwners)
    {
        Object* object = FindLoadedObject(id);
        // The ID may name nothing by now. Owners of another class than SkinnedCloth are not built
        // again here.
        if (object == nullptr || object->GetClassID() != ClassIDs::SkinnedCloth)
            continue;
        auto* cloth = static_cast<Tavix::SkinnedCloth*>(object);
        if (cloth->GetGameObjectPtr() != nullptr && cloth->GetGameObjectPtr()->IsActiveInHierarchy() &&
            cloth->GetEnabled())
            cloth->Create();
    }
    if (manager != nullptr)
        manager->InstallContactNotifications();
    // Each material takes a new kit index from the new scene. The old main scene had no actors, so
    // no shape in it can still be using an old index.
    for (const SavedPhysicMaterial& saved : materials)
    {
        Object* object = FindLoadedObject(saved.instanceID);
        if (object != nullptr && object->GetClassID() == ClassIDs::PhysicMaterial)
            static_cast<PhysicMaterial*>(object)->RecreateKitMaterial(saved.desc);
    }
    // Comes last: the new scene starts with built-in gravity and material values, and the default
    // material can be copied only after it has a kit material again.
    if (manager != nullptr)
        manager->FinishLoading();
}

void PhysicsManager::SetRigidbodyDepth(int32_t depth, RigidbodyOrderNode& node)
{
    if (depth >= kDepthListCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    // A negative depth goes into the first list.
    depth = std::max(depth, 0);
    // Unlinked first, so a body whose depth changes moves instead of standing in two lists. It is
    // added at the tail, and CollectWriteBackBodies walks the lists from depth 0 upwards, so outer
    // bodies are written before the ones nested in them.
    UnlinkListNode(node);
    RigidbodyOrderNode& head = depthLists[depth];
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

void PhysicsManager::AppendInterpolationNode(InterpolationNode& node)
{
    // A node that is already in the list moves to its end.
    UnlinkListNode(node);
    node.previous = interpolationList.previous;
    node.next = &interpolationList;
    interpolationList.previous->next = &node;
    interpolationList.previous = &node;
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    MessageHandler& handlers = GetMessageHandlerTable();
    // Switches the message by class, so it affects every collider and not just those of the body
    // being moved. Each switch to off needs its switch back to on, or colliders would stop
    // following their transforms.
    for (int32_t classID : colliderClassIDs)
        handlers.SetMessageCallback(classID, kOnTransformChangedMessage.messageIndex, enabled);
    transformMessageEnabled = enabled;
}

void PhysicsManager::CollectWriteBackBodies()
{
    // The two vectors are filled together, so index i means the same body in both.
    writeBackIDs.clear();
    writeBackBodies.clear();
    for (RigidbodyOrderNode& head : depthLists)
    {
        for (RigidbodyOrderNode* node = head.next; node != &head; node = node->next)
        {
            Rigidbody& body = *node->body;
            if (IsAwakeBody(body.GetActor()) && !body.HasKinematicPose())
            {
                writeBackIDs.push_back(body.GetInstanceID());
                // A body on the lists but no longer registered (on its way out) is found as none, as by its ID.
                writeBackBodies.push_back(FindLoadedRigidbody(body.GetInstanceID()) == &body ? &body : nullptr);
            }
        }
    }
}

void PhysicsManager::FixedUpdate()
{
    PhysicsKitState* kit = gPhysicsKit;
    if (kit == nullptr || kit->sdk == nullptr || kit->mainScene == nullptr)
        return;
    // Runs before the simulation: the present pose becomes the older end that Interpolate blends
    // from, and every skip mark is lifted. Extrapolated bodies do not need an older pose, so none
    // is recorded for them.
    for (InterpolationNode* node = interpolationList.next; node != &interpolationList; node = node->next)
    {
        node->skip = 0;
        const physkit::Actor* actor = node->body->GetActor();
        if (node->body->GetInterpolation() == Rigidbody::kInterpolate && actor != nullptr)
        {
            node->position = ToVector(actor->getGlobalPosition());
            node->rotation = ToQuaternion(actor->getGlobalOrientationQuat());
        }
    }
    if (kit->inactiveBodyScene != nullptr)
        kit->inactiveBodyScene->flushCaches();
    physkit::Scene& scene = *kit->mainScene;
    // The results have to be fetched before any pose is read or any message is delivered below.
    scene.simulate(GetPhysicsFixedDeltaTime());
    scene.flushStream();
    scene.fetchResults(true);

    // Writing a pose runs the transform's handlers, which may destroy any body: each is found again by its ID.
    CollectWriteBackBodies();
    // The poses written below come from the kit, so the colliders do not have to carry them back
    // into it.
    SetTransformMessageEnabled(false);
    // Until some object is unregistered, every collected body is still the one its ID names.
    const uint64_t unregisteredAtCollection = GetObjectUnregisterCount();
    // Reads the unregister count on every call, because a handler can raise it in the middle of
    // the loop. As long as it is unchanged the stored pointer is used; after the first
    // unregistration each body is looked up by ID.
    const auto findBody = [&](size_t i) {
        return GetObjectUnregisterCount() == unregisteredAtCollection ? writeBackBodies[i]
                                                                      : FindLoadedRigidbody(writeBackIDs[i]);
    };
    for (size_t i = 0; i < writeBackIDs.size(); ++i)
    {
        Rigidbody* body = findBody(i);
        // Checked again although the collection did so: handlers run for an earlier body may have
        // destroyed this one, put it to sleep or made it kinematic.
        if (body == nullptr || !IsAwakeBody(body->GetActor()) || body->HasKinematicPose())
            continue;
        GameObject* gameObject = body->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
        if (transform == nullptr)
            continue;
        transform->SetWorldPositionAndRotation(body->GetPosition(), body->GetRotation());
        // The pose write has just run handlers, so body and game object are fetched again instead
        // of using the pointers from before it.
        body = findBody(i);
        gameObject = body != nullptr ? body->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || (gameObject->GetEventMask() & kVelocityChangeEventMask) == 0)
            continue;
        // The message points at this local, so a receiver may read the velocity during the
        // dispatch but must not keep the pointer.
        Vector3f velocity = body->GetVelocity();
        MessageData data;
        data.kind = kMessageParameterVelocityChange;
        data.pointerValue = &velocity;
        gameObject->DispatchMessageToComponents(kOnDidVelocityChangeMessage, data);
    }
    SetTransformMessageEnabled(true);
    // Delivered last, with the transform messages back on, so receivers see the transforms of the
    // finished step and may move objects normally.
    ProcessQueuedMessages();
}

void PhysicsManager::RestoreBodyPoses()
{
    if (GetPhysicsScene() == nullptr)
        return;
    // The silent setter calls nothing, so the list may be walked directly.
    for (InterpolationNode* node = interpolationList.next; node != &interpolationList; node = node->next)
    {
        Rigidbody& body = *node->body;
        // The same awake test as in Interpolate, which is what moved these transforms away from
        // the bodies' poses.
        if (!IsAwakeBody(body.GetActor()))
            continue;
        GameObject* gameObject = body.GetGameObjectPtr();
        if (Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr)
            transform->SetWorldPositionAndRotationSilently(body.GetPosition(), body.GetRotation());
    }
}

void PhysicsManager::Interpolate()
{
    if (GetPhysicsScene() == nullptr)
        return;
    // The IDs are collected first because the pose writes below run handlers, which may unlink
    // nodes or destroy bodies during the walk. A node with a skip mark stays out until the next
    // FixedUpdate clears it.
    writeBackIDs.clear();
    for (InterpolationNode* node = interpolationList.next; node != &interpolationList; node = node->next)
        if (node->skip == 0 && IsAwakeBody(node->body->GetActor()))
            writeBackIDs.push_back(node->body->GetInstanceID());
    if (writeBackIDs.empty())
        return;

    SetTransformMessageEnabled(false);
    MessageHandler& handlers = GetMessageHandlerTable();
    // The bodies' own message is off as well, because a display pose must not come back to the
    // body as a move of its transform.
    handlers.SetMessageCallback(ClassIDs::Rigidbody, kOnTransformChangedMessage.messageIndex, false);
    // Both times are taken as float before the subtraction, as the step's own clock does.
    const float elapsed = static_cast<float>(GetPhysicsCurTime()) - static_cast<float>(GetPhysicsFixedTime());
    const float fixedDeltaTime = GetPhysicsFixedDeltaTime();
    // The part of the step that has passed: 0.005 seconds into a step of 0.02 gives 0.25. It is
    // held between 0 and 1, and a step length of 0 gives 1, the newest pose.
    const float t = fixedDeltaTime > 0.0f ? std::clamp(elapsed / fixedDeltaTime, 0.0f, 1.0f) : 1.0f;
    for (InstanceID id : writeBackIDs)
    {
        Rigidbody* body = FindLoadedRigidbody(id);
        const InterpolationNode* node = body != nullptr ? body->GetInterpolationNode() : nullptr;
        // Checked again, since handlers of an earlier body may have changed this one.
        if (node == nullptr || node->skip != 0 || !IsAwakeBody(body->GetActor()))
            continue;
        const Vector3f actorPosition = body->GetPosition();
        const Quaternionf actorRotation = body->GetRotation();
        Vector3f position;
        Quaternionf rotation;
        if (body->GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Goes on from the newest pose with the unclamped time: at a speed of 2 and 0.01
            // seconds elapsed, the body is shown 0.02 further along.
            position = actorPosition + body->GetVelocity() * elapsed;
            const Vector3f w = body->GetAngularVelocity();
            const float speed = Magnitude(w);
            rotation = actorRotation;
            // Below this speed the rotation stays as it is, which also avoids dividing by a speed
            // near 0 when the axis is made.
            if (speed > 1e-5f)
            {
                // A quaternion takes half the turned angle: a speed of 2 over 0.01 seconds turns
                // by 0.02, so half is 0.01. The division by speed in the next line makes the axis
                // a unit vector before the sine scales it.
                const float half = elapsed * speed * 0.5f;
                const Vector3f axis = w * (std::sin(half) / speed);
                Quaternionf turn{axis.x, axis.y, axis.z, std::cos(half)};
                const float length = Magnitude(turn);
                // Brought back to unit length against rounding, with no turn at all if the length
                // is too small to divide by.
                turn = length < 1e-5f ? Quaternionf::Identity() : turn / length;
                rotation = turn * actorRotation;
            }
        }
        else
        {
            // With t at 0.25, this takes a quarter of the newest position and three quarters of
            // the one recorded before the step.
            position = actorPosition * t + node->position * (1.0f - t);
            rotation = QuaternionSlerp(node->rotation, actorRotation, t);
        }
        GameObject* gameObject = body->GetGameObjectPtr();
        if (Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr)
            transform->SetWorldPositionAndRotation(position, rotation);
    }
    // Both switches go back on before leaving, or colliders and bodies would miss later moves made
    // by the game.
    SetTransformMessageEnabled(true);
    handlers.SetMessageCallback(ClassIDs::Rigidbody, kOnTransformChangedMessage.messageIndex, true);
}

void PhysicsManager::SimulateZeroTime()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // A step of zero seconds lets the kit take in changes and report contacts while the game's
    // time stands still. No poses are written back, and the queued messages are delivered at the
    // end.
    scene->simulate(0.0f);
    scene->flushCaches();
    scene->flushStream();
    scene->fetchResults(true);
    ProcessQueuedMessages();
}

void PhysicsManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::PhysicsManager, sizeof(PhysicsManager), &ProduceObject<PhysicsManager>);
}

void PhysicsManager::InitializeClass()
{
    // Lets data that carries the name "m_BounceTreshold" load into the setting that Transfer calls
    // "m_BounceThreshold".
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    if (gPhysicsModule == nullptr)
        gPhysicsModule = TAVIX_NEW(PhysicsModule, kMemPhysics)();
    SetPhysicsInterface(gPhysicsModule);
    InstallSceneRaycast();
    if (gPhysicsKit == nullptr)
        gPhysicsKit = TAVIX_NEW(PhysicsKitState, kMemPhysics)();
    PhysicsKitState& kit = *gPhysicsKit;
    // The SDK is given the allocator and the error stream that live in the kit state, so that
    // object has to outlive the SDK.
    kit.sdk = physkit::createSdk(physkit::kSdkVersion, kit.allocator, kit.errors);
    // Start-up goes on after this failure: the SDK pointer stays null, the scene getters answer
    // null, and the methods above return early on that.
    if (kit.sdk == nullptr)
    {
        WriteLogEntry("Couldn't load physics", 0, __FILE__, __LINE__, kPhysicsStartupFailureMode, 0, 0);
    }
    else
    {
        kit.sdk->setParameter(physkit::kParamJointSpringSolver, 0.0f);
        CreatePhysicsScenes(kit);
    }
    CharacterController::CreateControllerManager();
    PhysicsFrameEntries entries;
    entries.simulate = &PhysicsManagerHook<&PhysicsManager::FixedUpdate>;
    entries.preStep = &PhysicsManagerHook<&PhysicsManager::RestoreBodyPoses>;
    entries.interpolate = &PhysicsManagerHook<&PhysicsManager::Interpolate>;
    entries.timeStopped = &PhysicsManagerHook<&PhysicsManager::SimulateZeroTime>;
    entries.cloth = &PhysicsManagerHook<&PhysicsManager::StepCloth>;
    InstallPhysicsFrameEntries(entries);
    // Paired with the Unregister call in CleanupClass.
    GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Register(&PhysicsManager::RecreateSceneIfEmpty);
}

void PhysicsManager::CleanupClass()
{
    GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    // An empty set of entries clears the frame's slots, so no later frame calls into the manager.
    if (GetPhysicsPlayerHooks().installFrameEntries != nullptr)
        GetPhysicsPlayerHooks().installFrameEntries(PhysicsFrameEntries{});
    // If another interface has been set since, it stays in place.
    if (GetPhysicsInterface() == gPhysicsModule)
        SetPhysicsInterface(nullptr);
    TAVIX_DELETE(gPhysicsModule, kMemPhysics);
    gPhysicsModule = nullptr;
    RemoveSceneRaycast();
    // The controllers' actors live in the main scene: they go before it.
    CharacterController::DestroyControllerManager();
    PhysicsKitState* kit = gPhysicsKit;
    if (kit == nullptr)
        return;
    if (kit->sdk != nullptr)
    {
        // Called for its side effect; the saved descriptions are dropped. Every loaded material
        // releases its kit material while the main scene it belongs to is still there.
        SavePhysicMaterials();
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->RemoveContactNotifications();
        ReleaseClothScenes(*kit);
        // The slots are null by now, and emptying the list also brings GetClothSceneSlotCount to
        // 0.
        kit->clothScenes.clear();
        if (kit->mainScene != nullptr)
            kit->sdk->releaseScene(*kit->mainScene);
        if (kit->inactiveBodyScene != nullptr)
            kit->sdk->releaseScene(*kit->inactiveBodyScene);
        physkit::releaseSdk(*kit->sdk);
    }
    // Comes after the release of the SDK, which works with the allocator and error stream inside
    // this object.
    TAVIX_DELETE(kit, kMemPhysics);
    gPhysicsKit = nullptr;
}

PhysicsManager* GetPhysicsManager()
{
    Object* manager = GetManagerContext().GetManager(kPhysicsManagerSlot);
    // The class is checked before the cast, so a different kind of manager in the slot reads as
    // none.
    return manager != nullptr && manager->GetClassID() == ClassIDs::PhysicsManager ? static_cast<PhysicsManager*>(manager)
                                                                                    : nullptr;
}

physkit::Sdk* GetPhysicsSDK()
{
    return gPhysicsKit != nullptr ? gPhysicsKit->sdk : nullptr;
}

physkit::Scene* GetPhysicsScene()
{
    return gPhysicsKit != nullptr && gPhysicsKit->sdk != nullptr ? gPhysicsKit->mainScene : nullptr;
}

physkit::Scene* GetInactiveBodyScene()
{
    return gPhysicsKit != nullptr && gPhysicsKit->sdk != nullptr ? gPhysicsKit->inactiveBodyScene : nullptr;
}

int32_t GetClothSceneSlotCount()
{
    // Counts the slots, filled or not, so GetClothScene can answer null for a slot inside the
    // range.
    return gPhysicsKit != nullptr ? static_cast<int32_t>(gPhysicsKit->clothScenes.size()) : 0;
}

physkit::Scene* GetClothScene(int32_t slot)
{
    if (gPhysicsKit == nullptr || slot < 0 || slot >= GetClothSceneSlotCount())
        return nullptr;
    return gPhysicsKit->clothScenes[static_cast<size_t>(slot)];
}

int32_t GetRunningClothJobCount()
{
    // Pairs with the updates in SimulateClothScene: a reader that sees a job's decrement also sees
    // what the job wrote before it.
    return gRunningClothJobs.load(std::memory_order_acquire);
}

// [SECTION] CLOTH STEP

void* SimulateClothScene(void* data)
{
    gRunningClothJobs.fetch_add(1, std::memory_order_acq_rel);
    // The job is an element of clothJobs, so that vector must not change until WaitForCloth has
    // waited for the group.
    const auto& job = *static_cast<const PhysicsManager::ClothSceneJob*>(data);
    physkit::Scene& scene = *job.scene;
    // The factor is the fixed step divided by the smoothed frame time, so one cloth step gains as
    // much speed as one fixed step. With a fixed step of 0.02 and a frame of 0.01 it is 2, and
    // 9.81 * 2 * 0.01 equals 9.81 * 0.02.
    const Vector3f g = job.gravity * job.factor;
    scene.setGravity({g.x, g.y, g.z});
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
        if (auto* owner = static_cast<Tavix::Cloth*>(scene.getCloths()[i]->userData); owner != nullptr)
        {
            // The owner's acceleration is scaled in the same way as gravity. A cloth without an
            // owner keeps whatever acceleration it had.
            const Vector3f a = owner->GetFrameAcceleration() * job.factor;
            scene.getCloths()[i]->setExternalAcceleration({a.x, a.y, a.z});
        }
    scene.simulate(job.frameTime);
    scene.flushStream();
    scene.fetchResults(true);
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
    {
        auto* owner = static_cast<Tavix::Cloth*>(scene.getCloths()[i]->userData);
        // Runs inside the job, once the results are fetched. WaitForCloth does its copy into the
        // vertex buffers after the group is done.
        if (owner != nullptr && owner->GetClassID() == ClassIDs::SkinnedCloth)
            static_cast<Tavix::SkinnedCloth*>(owner)->WriteBackSkinnedBuffers();
    }
    gRunningClothJobs.fetch_sub(1, std::memory_order_acq_rel);
    return nullptr;
}

void PhysicsManager::UpdateCloth()
{
    PhysicsKitState* kit = gPhysicsKit;
    if (kit == nullptr || kit->sdk == nullptr)
        return;
    const float delta = GetPhysicsDeltaTime();
    // A slow average, started with the first delta: 0.02 followed by a frame of 0.04 gives 0.0202,
    // so a single long frame barely changes the cloth's step.
    smoothedFrameTime = smoothedFrameTime == 0.0f ? delta : 0.99f * smoothedFrameTime + 0.01f * delta;
    // Fills the scratch data that WaitForCloth hands to the vertex buffer copy and then clears.
    SkinnedMeshRenderer::UpdateAllSkinning(false, &skinningScratch);

    const int32_t slots = static_cast<int32_t>(kit->clothScenes.size());
    JobScheduler* scheduler = GetJobScheduler();
    // -1 stands for no group, which sends the scenes through the direct call at the end and makes
    // WaitForCloth skip its wait.
    clothJobGroup = scheduler != nullptr ? scheduler->BeginGroup(slots) : -1;
    // No time has passed yet on the first frames: the cloth is stepped by 0 and its forces stay as set.
    const float factor = smoothedFrameTime > 0.0f ? GetPhysicsFixedDeltaTime() / smoothedFrameTime : 1.0f;
    // The list is filled completely before the first job is submitted. Jobs are handed out by
    // address, and an element added later could move them.
    clothJobs.clear();
    clothJobs.reserve(static_cast<size_t>(slots));
    for (physkit::Scene*& scene : kit->clothScenes)
    {
        if (scene == nullptr)
            continue;
        // A scene whose cloths are gone is released instead of stepped. The slot becomes null, and
        // PickClothScene creates a scene in it when one is needed again.
        if (scene->getNbCloths() == 0)
        {
            kit->sdk->releaseScene(*scene);
            scene = nullptr;
            continue;
        }
        clothJobs.push_back({scene, smoothedFrameTime, factor, m_Gravity});
    }
    // Without a group the scenes are stepped here, one after the other.
    for (ClothSceneJob& job : clothJobs)
        if (clothJobGroup < 0 || !scheduler->SubmitJob(clothJobGroup, &SimulateClothScene, &job, nullptr))
            SimulateClothScene(&job);
}

void PhysicsManager::WaitForCloth()
{
    // Has to come before the list is cleared, because running jobs still read their entries in it.
    if (clothJobGroup >= 0)
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(clothJobGroup);
    clothJobGroup = -1;
    clothJobs.clear();
    SkinnedMeshRenderer::CopyClothOutputToVertexBuffers(skinningScratch);
    skinningScratch.clear();
}

physkit::Scene* PhysicsManager::PickClothScene()
{
    PhysicsKitState* kit = gPhysicsKit;
    if (kit == nullptr || kit->sdk == nullptr)
        return nullptr;
    // Takes the first scene that has no load, creating one if its slot is null, so scenes appear
    // one by one as cloths are added. Once every usable slot is loaded, the one with the fewest
    // cloth elements is chosen: loads of 300, 120 and 200 give the second.
    physkit::Scene* least = nullptr;
    uint64_t leastLoad = 0;
    for (physkit::Scene*& scene : kit->clothScenes)
    {
        if (scene == nullptr)
        {
            scene = kit->sdk->createScene(physkit::SceneDesc());
            // A scene that cannot be created is passed over, and its slot is tried again at the
            // next call.
            if (scene == nullptr)
                continue;
            // A starting value; SimulateClothScene sets the gravity again before each step.
            scene->setGravity({0.0f, -9.81f, 0.0f});
            scene->setTiming(1.0f, 8, physkit::kTimestepVariable);
        }
        if (scene->getNbCloths() == 0)
            return scene;
        uint64_t load = 0;
        for (uint32_t i = 0; i < scene->getNbCloths(); ++i)
            load += scene->getCloths()[i]->getNbElements();
        if (load == 0)
            return scene;
        // On equal loads the earlier slot stays chosen.
        if (least == nullptr || load < leastLoad)
        {
            least = scene;
            leastLoad = load;
        }
    }
    // Null when no scene could be created in any slot.
    return least;
}
