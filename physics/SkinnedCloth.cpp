// SkinnedCloth: cloth over the skin of a skinned mesh renderer, stepped in the physics manager's cloth scenes.
#include "physics/SkinnedCloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/Quaternion.h"
#include "kits/physics/Cloth.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/BehaviourManager.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "render/SkinnedMeshRenderer.h"
#include "serialize/Transfer.h"

namespace Tavix
{
namespace
{
// Passed along with the list node in AddToManager; it sets where LateUpdate is queued among the
// late behaviours.
constexpr int32_t kSkinnedClothExecutionOrder = 0;

// Every live component: the renderer's cloth link is only ever taken for one of these. Main thread only.
std::vector<SkinnedCloth*>& LiveSkinnedCloths()
{
    static std::vector<SkinnedCloth*> live;
    return live;
}

// Copies bytes instead of casting, because the address comes from a raw buffer at an arbitrary
// stride and need not be aligned for Vector3f.
Vector3f ReadVector3(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

void WriteVector3(uint8_t* at, const Vector3f& v)
{
    std::memcpy(at, &v, sizeof(v));
}

// Compares the exact class ID before the static_cast, so null or an object of another class gives
// null and never a wrongly typed pointer.
SkinnedMeshRenderer* AsSkinnedRenderer(Object* object)
{
    return object != nullptr && object->GetClassID() == ClassIDs::SkinnedMeshRenderer
               ? static_cast<SkinnedMeshRenderer*>(object)
               : nullptr;
}
} // namespace

template <class TransferFunction>
void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(maxDistanceBias, "maxDistanceBias");
    transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}

// Joins the live list on construction, so FromLink can recognise this component before any cloth
// is built.
SkinnedCloth::SkinnedCloth(MemoryLabel label, ObjectCreationMode mode) : Cloth(label, mode), lateUpdateNode(this)
{
    LiveSkinnedCloths().push_back(this);
}

// Release runs first, while the component is still whole, so the renderer's link is cleared before
// this address leaves the live list. Unlinking the node keeps the late update list from holding a
// destroyed component.
SkinnedCloth::~SkinnedCloth()
{
    Release();
    lateUpdateNode.Unlink();
    std::vector<SkinnedCloth*>& live = LiveSkinnedCloths();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Only compares addresses and never dereferences link, so a stale pointer is simply not found. The
// cost is linear in the number of live components.
SkinnedCloth* SkinnedCloth::FromLink(void* link)
{
    const std::vector<SkinnedCloth*>& live = LiveSkinnedCloths();
    const auto found = std::find(live.begin(), live.end(), static_cast<SkinnedCloth*>(link));
    return link != nullptr && found != live.end() ? *found : nullptr;
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

template <class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

SkinnedMeshRenderer* SkinnedCloth::FindRenderer() const
{
    // A recorded link is final: if that renderer is gone the answer is null, even when the game
    // object has another one. The search on the game object serves only a component that is not
    // linked.
    if (linkedRenderer != 0)
        return AsSkinnedRenderer(FindLoadedObject(linkedRenderer));
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? AsSkinnedRenderer(gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer))
               : nullptr;
}

Transform* SkinnedCloth::FindRoot() const
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    return renderer != nullptr ? renderer->GetRootTransform() : nullptr;
}

// Sets both ends together: the renderer points at this component, and the component keeps an
// instance ID rather than a pointer, so a destroyed renderer is noticed on lookup.
void SkinnedCloth::Link(SkinnedMeshRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    renderer->SetCloth(this);
    linkedRenderer = renderer->GetInstanceID();
}

void SkinnedCloth::Unlink()
{
    // The renderer is cleared only if it still points here; another cloth may have taken the link
    // since, and that one must keep it.
    if (SkinnedMeshRenderer* renderer = AsSkinnedRenderer(FindLoadedObject(linkedRenderer)))
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    linkedRenderer = 0;
    // The kept pointers belong to the renderer's output, so they must not outlive the link. With
    // positionOutput null, WriteBackSkinnedBuffers does nothing.
    positionOutput = normalOutput = tangentOutput = nullptr;
    outputStride = 0;
}

void SkinnedCloth::AddToManager()
{
    if (LateBehaviourManager* manager = LateBehaviourManager::Instance())
        manager->InsertBehaviour(lateUpdateNode, kSkinnedClothExecutionOrder);
}

void SkinnedCloth::RemoveFromManager()
{
    if (LateBehaviourManager* manager = LateBehaviourManager::Instance())
        manager->RemoveBehaviour(lateUpdateNode);
}

// Rebuilds from nothing: the old cloth goes, the renderer is linked, mesh data is set up and a kit
// cloth is made in a scene the manager picks. Every failure after Link calls Unlink, so the
// renderer is not left pointing at a component whose build failed.
void SkinnedCloth::Create()
{
    Release();
    GameObject* gameObject = GetGameObjectPtr();
    SkinnedMeshRenderer* renderer =
        gameObject != nullptr
            ? AsSkinnedRenderer(gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer))
            : nullptr;
    if (renderer == nullptr)
    {
        ErrorStringObject("SkinnedCloth requires a SkinnedMeshRenderer on the same game object", GetInstanceID());
        return;
    }
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    // Seeds the motion history with the present position, so the first LateUpdate does not read
    // the distance from the world origin as one frame of speed.
    Transform* root = renderer->GetRootTransform();
    previousRootPosition = root != nullptr ? root->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    previousRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Link(renderer);
    m_Mesh = PPtr<Mesh>(mesh);
    // A mesh that gives no cloth leaves the renderer to the main skinning pass: it is not tried again every frame.
    if (!SetupMeshData(false, true, 1))
    {
        Unlink();
        return;
    }
    physkit::ClothDesc desc;
    FillClothDesc(desc, false);
    desc.flags |= physkit::kClothDisableCollision;
    // The cloth follows the skin: it never falls asleep on its own.
    desc.sleepLinearVelocity = 0.0f;
    if (desc.clothMesh == nullptr)
    {
        Unlink();
        return;
    }
    PhysicsManager* manager = GetPhysicsManager();
    physkit::Scene* scene = manager != nullptr ? manager->PickClothScene() : nullptr;
    physkit::Cloth* made = scene != nullptr ? scene->createCloth(desc) : nullptr;
    if (made == nullptr)
    {
        // No cloth was made to use the cooked mesh, so it is released here.
        if (physkit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
        Unlink();
        return;
    }
    kitCloth = made;
    kitScene = scene;
    // Makes the next SetUpSkinnedBuffers place the vertices right on the skin, so the new cloth
    // does not have to be pulled there.
    resetPositions = true;
    ApplyCoefficients();
    positionOutput = normalOutput = tangentOutput = nullptr;
    outputStride = 0;
    // A pause requested before the rebuild still counts, so the new kit cloth has to be paused as
    // well.
    if (pauseCount != 0)
        Pause();
}

// The base releases its part first, then the renderer link and the kept buffers go. Create starts
// with this call, which is why it links again afterwards.
void SkinnedCloth::Release()
{
    Super::Release();
    Unlink();
}

void SkinnedCloth::ApplyCoefficients()
{
    // Without a built cloth there is no vertex count to fit to: the stored coefficients stay as loaded.
    if (kitCloth == nullptr)
        return;
    m_Coefficients.resize(simulatedVertexCount);
    // The cast below hands the stored records to the kit as they are. This catches a size
    // mismatch, but not reordered fields, so both structs must keep the same order.
    static_assert(sizeof(ClothConstrainCoefficients) == sizeof(physkit::ConstrainCoefficients));
    if (coefficientWeight == 1.0f)
    {
        kitCloth->setConstrainCoefficients(reinterpret_cast<const physkit::ConstrainCoefficients*>(m_Coefficients.data()),
                                           simulatedVertexCount);
        return;
    }
    // Scales a copy, so the stored coefficients keep their full values while blending. With weight
    // 0.5 a maxDistance of 0.05 reaches the kit as 0.025; with weight 0 it becomes 0 and the
    // vertex is held to the skin. The bias and the collision sphere are not scaled.
    std::vector<physkit::ConstrainCoefficients> weighted(m_Coefficients.size());
    for (size_t i = 0; i < m_Coefficients.size(); ++i)
    {
        const ClothConstrainCoefficients& c = m_Coefficients[i];
        weighted[i] = {c.maxDistance * coefficientWeight, c.maxDistanceBias, c.collisionSphereRadius,
                       c.collisionSphereDistance};
    }
    kitCloth->setConstrainCoefficients(weighted.data(), simulatedVertexCount);
}

// Runs once per late update in three steps: root motion becomes an external acceleration, the
// coefficient weight moves towards its target, and a cloth that has fully faded out disables
// itself.
void SkinnedCloth::LateUpdate()
{
    if (kitCloth != nullptr)
    {
        // The renderer went between frames: its cloth goes with it.
        if (FindRenderer() == nullptr)
        {
            Release();
            return;
        }
        const Vector3f random = DrawRandomAcceleration();
        Transform* root = FindRoot();
        // Without a root the last position is reused, which makes the velocity zero.
        const Vector3f position = root != nullptr ? root->GetWorldPosition() : previousRootPosition;
        const float inverseDelta = GetPhysicsInverseDeltaTime();
        // Old minus new position, so this points against the root's motion, like the air felt by
        // the moving cloth.
        const Vector3f velocity = (previousRootPosition - position) * inverseDelta;
        const float speed = Magnitude(velocity);
        // Drag grows with the square of the speed, and inertia opposes the change in velocity. If
        // the root starts from rest and moves 0.1 along x with an inverse delta of 50, velocity is
        // -5, drag is -5 * 5 * 0.5 = -12.5 and inertia is -(0 + 5) * 50 = -250 with the default
        // scales, so x gets -262.5 plus the random part.
        const Vector3f acceleration = random + velocity * (speed * m_WorldVelocityScale) -
                                      (previousRootVelocity - velocity) * (inverseDelta * m_WorldAccelerationScale);
        previousRootPosition = position;
        previousRootVelocity = velocity;
        frameAcceleration = acceleration;
        kitCloth->setExternalAcceleration({acceleration.x, acceleration.y, acceleration.z});
    }
    // The blend also advances without a kit cloth; ApplyCoefficients then returns early, and a
    // cloth built later starts with the current weight.
    if (coefficientWeight != targetWeight)
    {
        // A zero blend time switches at once and avoids the division by zero below.
        if (blendTime == 0.0f)
        {
            coefficientWeight = targetWeight;
        }
        else
        {
            // The step is the share of the blend time that passed: a delta of 0.02 over 0.1
            // seconds moves the weight by 0.2, so a full blend takes about five updates. The min
            // and max stop it exactly on the target, which the inequality test above relies on.
            const float step = GetPhysicsDeltaTime() / blendTime;
            coefficientWeight = coefficientWeight < targetWeight ? std::min(coefficientWeight + step, targetWeight)
                                                                 : std::max(coefficientWeight - step, targetWeight);
        }
        ApplyCoefficients();
    }
    // Setting the target weight to 0 therefore fades the cloth back to the skin and then disables
    // the component. Just after enabling, the weight is also 0, but the target is 1, so this does
    // not fire.
    if (coefficientWeight == 0.0f && targetWeight == 0.0f)
        SetEnabled(false);
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    // A repeated enable must not restart the blend or reset the positions.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    if (!enabled)
    {
        Unlink();
        return;
    }
    // Enabling starts with weight 0, so the cloth begins on the skin and gains its freedom over
    // the blend time. The target and blend time are reset too, which drops values set before a
    // fade-out.
    coefficientWeight = 0.0f;
    targetWeight = 1.0f;
    blendTime = kDefaultBlendTime;
    resetPositions = true;
    SkinnedMeshRenderer* renderer = FindRenderer();
    Link(renderer);
    Transform* root = renderer != nullptr ? renderer->GetRootTransform() : nullptr;
    // Forgets motion made while disabled; otherwise the whole distance would count as one frame's
    // velocity.
    previousRootPosition = root != nullptr ? root->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    previousRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Sends the zero weight at once, so the kit does not keep the maximum distances of the earlier
    // weight until the next LateUpdate.
    ApplyCoefficients();
}

void SkinnedCloth::SetUpSkinnedBuffers(uint8_t* positions, uint8_t* normals, uint8_t* tangents, int32_t stride,
                                       uint32_t vertexCount)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr)
        return;
    // The remap has one entry per mesh vertex, so a different size, like a different mesh, means
    // the cloth was built for other data.
    Mesh* mesh = renderer->GetMesh();
    // A cloth let go of while it was away (its scene went with a level) is built again here too.
    if (mesh == nullptr || mesh->GetInstanceID() != m_Mesh.GetInstanceID() ||
        mesh->GetVertexCount() != vertexRemap.size() || kitCloth == nullptr)
        Create();
    // The buffers hold the vertices the renderer skinned: a rebuilt cloth with more of them waits for the next pass.
    if (kitCloth == nullptr || vertexRemap.size() > vertexCount)
        return;
    Quaternionf rotation = Quaternionf::Identity();
    if (Transform* root = renderer->GetRootTransform())
        rotation = root->GetWorldRotation();
    // For a unit quaternion the conjugate is the inverse. The matrix is stored so that the
    // write-back can use it without reading the transform from a worker.
    QuaternionToMatrix3x3(Conjugate(rotation), inverseRootRotation);
    const size_t d = static_cast<size_t>(stride);
    // Several mesh vertices can share one simulated vertex. With a remap of {0, 1, 0}, vertices 0
    // and 2 both write slot 0 and the later one stays.
    for (size_t i = 0; i < vertexRemap.size(); ++i)
    {
        simulatedPositions[vertexRemap[i]] = ReadVector3(positions + i * d);
        if (normals != nullptr)
            simulatedNormals[vertexRemap[i]] = ReadVector3(normals + i * d);
    }
    if (resetPositions)
    {
        resetPositions = false;
        kitCloth->setPositions(simulatedPositions.data(), simulatedVertexCount);
    }
    kitCloth->setConstrainPositions(simulatedPositions.data(), simulatedVertexCount);
    if (normals != nullptr)
        kitCloth->setConstrainNormals(simulatedNormals.data(), simulatedVertexCount);
    // Kept last, after every early return, so a non-null positionOutput means that this frame's
    // targets reached the kit.
    positionOutput = positions;
    normalOutput = normals;
    tangentOutput = tangents;
    outputStride = static_cast<uint32_t>(stride);
}

void SkinnedCloth::WriteBackSkinnedBuffers()
{
    if (positionOutput == nullptr)
        return;
    // Turns each simulated vertex once, in place, before the copy; doing it in the loop below
    // would turn shared vertices several times. The next SetUpSkinnedBuffers fills the arrays
    // again in world orientation.
    for (uint32_t v = 0; v < simulatedVertexCount; ++v)
    {
        simulatedPositions[v] = inverseRootRotation.MultiplyVector3(simulatedPositions[v]);
        simulatedNormals[v] = inverseRootRotation.MultiplyVector3(simulatedNormals[v]);
    }
    const size_t d = outputStride;
    // The remap is read the other way here: vertices that share a simulated one get the same
    // position and normal, so seams stay closed.
    for (size_t i = 0; i < vertexRemap.size(); ++i)
    {
        WriteVector3(positionOutput + i * d, simulatedPositions[vertexRemap[i]]);
        if (normalOutput != nullptr)
            WriteVector3(normalOutput + i * d, simulatedNormals[vertexRemap[i]]);
        // The tangent's w (its handedness) stays.
        if (tangentOutput != nullptr)
            WriteVector3(tangentOutput + i * d, inverseRootRotation.MultiplyVector3(ReadVector3(tangentOutput + i * d)));
    }
    positionOutput = normalOutput = tangentOutput = nullptr;
    outputStride = 0;
}

void SkinnedCloth::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SkinnedCloth, sizeof(SkinnedCloth), &ProduceObject<SkinnedCloth>);
}
} // namespace Tavix
