// PhysicsManager: the global manager of 3D physics. It owns the physics kit for the whole process (the SDK, the
// main scene, the scene that parks inactive bodies and the cloth-scene slots), holds the project's physics settings
// and pushes them into the kit, and steps the main scene from the player's frame hooks: the fixed step with its
// pose write-back (parents first), the pre-step restore, the interpolation and the zero-time step.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "object/GameManager.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

namespace physkit
{
class Sdk;
class Scene;
} // namespace physkit

class PhysicMaterial;
class Rigidbody;
class SkinnedMeshRenderer;
class TriggerMessage;
class ContactMessage;
class BrokenJointMessage;
struct PhysicsMessageQueues;
struct RaycastHit;
struct Ray;
template <typename T>
class LabeledArray;

// References to physic materials name the class-ID table's number while the material class is only declared.
template <>
struct ReferencedClassID<PhysicMaterial>
{
    static constexpr int32_t value = ClassIDs::PhysicMaterial;
};

// One per rigid body whose interpolation mode is not 0 while its actor is in the main scene.
struct InterpolationNode
{
    InterpolationNode* next = nullptr;
    InterpolationNode* previous = nullptr;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);    // the actor's pose before the last fixed step
    Quaternionf rotation = Quaternionf::Identity();
    Rigidbody* body = nullptr;                          // the owner; it unlinks and frees the node before it goes
    int32_t skip = 1;                                   // 1: moved since the last fixed step, not interpolated
};

// Embedded in every rigid body: its link in the manager's depth lists.
struct RigidbodyOrderNode
{
    RigidbodyOrderNode* next = nullptr;
    RigidbodyOrderNode* previous = nullptr;
    Rigidbody* body = nullptr;
};

class PhysicsManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::PhysicsManager;
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kDepthListCount = 64;
    static constexpr int32_t kMinSolverIterations = 1;
    static constexpr int32_t kMaxSolverIterations = 100;

    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    // Frees its lists; the kit objects belong to the process and stay.
    ~PhysicsManager() override;

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::PhysicsManager; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    // The kit, its scenes, the module interface and the frame hooks, once at engine start.
    static void InitializeClass();
    static void CleanupClass();

    // [Settings]
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    // Read when a trigger's shape is made or turned into a trigger; shapes that exist keep what they had.
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    int32_t GetSolverIterationCount() const { return m_SolverIterationCount; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& rows);
    // For every layer i and every j >= i: shapes of groups i and j collide when bit j of row i is set.
    void ApplyLayerCollisionMatrix();
    // The default material's values into the kit's material 0.
    void ApplyDefaultMaterial();
    // The material every collider without one uses; 0 for the engine's default values.
    InstanceID GetDefaultMaterialID() const { return m_DefaultMaterial.GetInstanceID(); }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);

    // [Messages] The notification objects of the main scene, and the dispatch of what they queued in a step.
    void InstallContactNotifications();
    void RemoveContactNotifications();
    void ProcessQueuedMessages();
    PhysicsMessageQueues& GetMessageQueues() { return *messageQueues; }
    BrokenJointMessage* GetBrokenJointMessage() const { return brokenJointMessage; }

    // [Frame] Parts of the frame the hooks run; each returns at once without an SDK.
    void FixedUpdate();
    void RestoreBodyPoses();
    void Interpolate();
    void SimulateZeroTime();
    // The cloth hook: UpdateCloth, then WaitForCloth.
    void StepCloth()
    {
        UpdateCloth();
        WaitForCloth();
    }
    // After a level unload: rebuilds the main scene when nothing is left in it.
    static void RecreateSceneIfEmpty();

    // [Ray casts] Against every shape of the main scene whose layer is in the mask; main thread only. An infinite
    // maximum distance reaches as far as a float does.
    bool Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, float maxDistance);
    bool RaycastTest(const Ray& ray, uint32_t layerMask, float maxDistance);
    // Every hit, in the kit's order (not by distance); the list is reused and stays valid until the next call.
    const LabeledArray<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, float maxDistance);

    // [Bodies] The list is the depth, 63 for anything deeper (with an error).
    void SetRigidbodyDepth(int32_t depth, RigidbodyOrderNode& node);
    void AppendInterpolationNode(InterpolationNode& node);
    // While off, the colliders' and (during interpolation) the rigid bodies' transform handlers are switched off.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return transformMessageEnabled; }
    const InterpolationNode& GetInterpolationList() const { return interpolationList; }
    const RigidbodyOrderNode& GetDepthList(int32_t depth) const { return depthLists[depth]; }

    // [Cloth] The frame's cloth step, which the cloth hook runs as UpdateCloth then WaitForCloth: this frame's
    // skinning of the cloth renderers, one job per cloth scene on the scheduler's workers (inline when no job group
    // can be had), then the results into the renderers' vertex buffers. Main thread only.
    void UpdateCloth();
    void WaitForCloth();
    // The cloth scene a new kit cloth goes to: a fresh scene for an empty slot, a scene without cloth at once, else
    // the one whose cloths report the fewest elements (the first on ties); null without the kit.
    physkit::Scene* PickClothScene();
    float GetSmoothedClothFrameTime() const { return smoothedFrameTime; }

    // What one cloth job needs; read by its worker, written by the main thread only before the jobs start.
    struct ClothSceneJob
    {
        physkit::Scene* scene = nullptr;
        float frameTime = 0.0f;
        float factor = 1.0f;
        Vector3f gravity = Vector3f(0.0f, 0.0f, 0.0f);
    };

private:
    void FinishLoading();
    template <class TransferFunction>
    void TransferKitParameter(TransferFunction& transfer, const char* name, int32_t parameter, int32_t storedForm,
                              float noSdkValue);
    // Collects the instance IDs of the bodies the step writes back, in depth order, into writeBackIDs, and the
    // bodies those IDs name now into writeBackBodies.
    void CollectWriteBackBodies();

    Vector3f m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    bool m_RaycastsHitTriggers = true;
    bool transformMessageEnabled = true;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int32_t m_SolverIterationCount = 6;             // given to every new rigid body; 1..100
    std::vector<int32_t> colliderClassIDs;          // every non-abstract collider class
    InterpolationNode interpolationList;            // list head
    RigidbodyOrderNode depthLists[kDepthListCount]; // list heads by number of ancestors
    std::vector<uint32_t> m_LayerCollisionMatrix;   // 32 rows; row i, bit j: layer i collides with layer j
    std::vector<InstanceID> writeBackIDs;           // reused by every step: no allocation per frame
    std::vector<Rigidbody*> writeBackBodies;        // beside writeBackIDs as collected; valid while nothing unregisters
    PhysicsMessageQueues* messageQueues = nullptr;  // owned; filled during a step, emptied after it
    TriggerMessage* triggerMessage = nullptr;       // owned while installed in the main scene
    ContactMessage* contactMessage = nullptr;
    BrokenJointMessage* brokenJointMessage = nullptr;
    float smoothedFrameTime = 0.0f;                  // the cloth step's smoothed frame delta time
    int32_t clothJobGroup = -1;                      // the group of this frame's cloth jobs; -1 when none
    std::vector<SkinnedMeshRenderer*> skinningScratch;  // the cloth renderers skinned this frame, until the wait
    std::vector<ClothSceneJob> clothJobs;            // sized before the jobs start, so they never move
};

// The manager in manager-context slot 9; null when there is none.
PhysicsManager* GetPhysicsManager();
// Null when the kit could not be created.
physkit::Sdk* GetPhysicsSDK();
physkit::Scene* GetPhysicsScene();
physkit::Scene* GetInactiveBodyScene();
// The number of cloth-scene slots (all empty until cloth fills them).
int32_t GetClothSceneSlotCount();
// The scene in a cloth-scene slot; null for an empty slot or one out of range.
physkit::Scene* GetClothScene(int32_t slot);
// Cloth jobs running now: 0 whenever the main thread is outside the cloth step.
int32_t GetRunningClothJobCount();
// The job of one cloth scene: steps it by the smoothed frame time and writes its cloths' results back.
void* SimulateClothScene(void* job);
