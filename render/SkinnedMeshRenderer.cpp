// SkinnedMeshRenderer: bones, skin matrices, bone-based bounds and the per-frame skinning list.
#include "render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/FormatString.h"
#include "core/IAnimation.h"
#include "core/IPhysics.h"
#include "core/JobScheduler.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/ModuleInterfaces.h"
#include "core/Quaternion.h"
#include "core/VertexKernels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GPUSkinningInfo.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "render/BlendshapePropertyBinding.h"
#include "render/ImmediateDrawing.h"
#include "render/SkinMesh.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kSkinnedMeshRendererStoredVersion = 2;
constexpr uint32_t kSkinnedMeshRendererSettingFlags = 0x800;
constexpr uint32_t kSkinnedMeshRendererEditableFlags = 1;
// Bone matrices of up to this many bytes (with alignment slack) live on the stack.
constexpr size_t kBoneScratchStackBytes = 1999;
// 15 bytes are set aside as slack. With a 64-byte matrix this gives (1999 - 15) / 64 = 31
// matrices, the same limit as the constructor's test in BoneScratch.
constexpr size_t kBoneScratchStackCount = (kBoneScratchStackBytes - 15) / sizeof(Matrix4x4f);
constexpr float kScaleTolerance = 1e-5f;

// Renderers visible, enabled and active, in the order they joined.
SkinnedMeshRendererListNode gActiveSkinnedMeshList;

SkinnedMeshRendererListNode& ActiveList()
{
    // The head is linked to itself on first use, whichever method asks for the list first. An
    // empty list is therefore a head pointing at itself, and walkers stop when they come back to
    // it.
    if (gActiveSkinnedMeshList.next == nullptr)
        InitListHead(gActiveSkinnedMeshList);
    return gActiveSkinnedMeshList;
}

// Bone matrices on the stack when few, else on the heap.
class BoneScratch
{
public:
    explicit BoneScratch(size_t count)
    {
        // With 64-byte matrices, 31 bones need 1999 bytes and stay on the stack, while 32 need
        // 2063 and go to the heap.
        if (count * sizeof(Matrix4x4f) + 15 > kBoneScratchStackBytes)
        {
            heap = std::make_unique<Matrix4x4f[]>(count);
            matrices = heap.get();
        }
    }
    Matrix4x4f* Get() { return matrices; }

private:
    Matrix4x4f onStack[kBoneScratchStackCount];
    std::unique_ptr<Matrix4x4f[]> heap;
    // Points into the object itself unless the heap is used, so a BoneScratch must stay where it
    // was built.
    Matrix4x4f* matrices = onStack;
};

// 0 unscaled, 1 uniform (factor in outScale), 2 otherwise; the axes' lengths within the tolerance count as equal.
int32_t ClassifyMatrixScale(const Matrix4x4f& matrix, float& outScale)
{
    const float lengths[3] = {Magnitude(matrix.GetAxisX()), Magnitude(matrix.GetAxisY()),
                              Magnitude(matrix.GetAxisZ())};
    outScale = 1.0f;
    // The bounds are inclusive: lengths from about 0.99999 to 1.00001 pass as 1.
    const auto near1 = [](float length) {
        return length >= 1.0f - kScaleTolerance && length <= 1.0f + kScaleTolerance;
    };
    if (near1(lengths[0]) && near1(lengths[1]) && near1(lengths[2]))
        return 0;
    const float smallest = std::min({lengths[0], lengths[1], lengths[2]});
    const float largest = std::max({lengths[0], lengths[1], lengths[2]});
    // The ratio is tested rather than the difference, so the tolerance grows with the scale.
    // Lengths 2, 2, 2 return 1 with a factor of 2, and 1, 1, 2 return 2. A zero length skips the
    // division and counts as non-uniform.
    if (smallest != 0.0f && largest / smallest < 1.0f + kScaleTolerance)
    {
        outScale = smallest;
        return 1;
    }
    return 2;
}

// A renderer's own quality wins; 0 means that the current quality level decides. Without quality
// settings one bone is used, the cheapest case.
int32_t CurrentBonesPerVertex(int32_t quality)
{
    if (quality != 0)
        return quality;
    const QualitySettings* settings = FindQualitySettings();
    return settings != nullptr ? settings->GetCurrent().blendWeights : 1;
}

// The cast holds because InitializeClass registers this handler for the SkinnedMeshRenderer class;
// the same goes for the other handlers.
void SkinnedBecameVisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible();
}

void SkinnedBecameInvisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible();
}
} // namespace

// The mesh messages reach private state.
struct SkinnedMeshRendererMessages
{
    // Forgets the pointer before it dangles. With no cached mesh, Render and PrepareSkinInfo
    // return early, and the shape count that was read from the mesh goes back to 0 with it.
    static void MeshDeleted(Object* receiver, int32_t, MessageData&)
    {
        auto* self = static_cast<SkinnedMeshRenderer*>(receiver);
        // The mesh is going away and unlinks its receivers itself.
        self->cachedMesh = nullptr;
        self->blendShapeCount = 0;
    }
    static void MeshModified(Object* receiver, int32_t, MessageData&)
    {
        // Only the flag is raised here. The buffer and the GPU's source data are refreshed at the
        // next skinning; EnsureVertexBuffer clears the flag on the CPU path and PrepareSkinning on
        // the GPU path.
        static_cast<SkinnedMeshRenderer*>(receiver)->meshModified = true;
    }
};

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode)
{
    // The list links nodes, not renderers; GetActiveRenderers gets back to the renderer through
    // this pointer.
    activeNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The unchecked getter may return null, in which case there is no device left to delete the
    // two objects through.
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
    {
        if (gpuSkinning != nullptr)
            device->DeleteGPUSkinningInfo(gpuSkinning);
        if (vertexBuffer != nullptr)
            device->DeleteVBO(vertexBuffer);
    }
    gpuSkinning = nullptr;
    vertexBuffer = nullptr;
    meshLink.Unlink();
    // A node left in the list would have the next walk read this object after it is freed.
    UnlinkListNode(activeNode);
    // A bound animator would otherwise call back into freed memory.
    ReleaseSkeletonBinding();
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_AABB = AABB();
    // 0 leaves the number of bones per vertex to the quality settings.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

void SkinnedMeshRenderer::OnAfterLoad(int32_t mode)
{
    // Created once and kept for the renderer's life. Without a device it stays null, and
    // PrepareSkinInfo then chooses the CPU path.
    if (gpuSkinning == nullptr)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            gpuSkinning = device->CreateGPUSkinningInfo();
    Super::OnAfterLoad(mode);
    // Comes before the weights are resized at the end, because it sets blendShapeCount from the
    // loaded mesh.
    UpdateCachedMesh();
    GameObject* gameObject = GetGameObjectPtr();
    UpdateActiveListMembership(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    MarkTransformDirty();
    // One weight per shape of the mesh: a single stored weight on a mesh with three shapes is
    // followed by two zeros, and surplus weights are dropped.
    m_BlendShapeWeights.resize(blendShapeCount, 0.0f);
}

void SkinnedMeshRenderer::Deactivate(int32_t operation)
{
    // The ID is read before the base class sends its messages, because afterwards the object may
    // be gone. The test below compares pointers and does not touch a member.
    const InstanceID selfID = GetInstanceID();
    Super::Deactivate(operation);
    // "OnBecameInvisible" receivers may have destroyed this renderer.
    if (selfID != 0 && FindLoadedObject(selfID) != this)
        return;
    UpdateActiveListMembership(false);
    ReleaseSkeletonBinding();
}

// [SECTION] MESH AND SKELETON

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Resolve();
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Bounds, the world matrix and the skin matrices are all relative to this transform. Without a
// root bone the renderer's own transform stands in, which may be null, so callers test the result.
Transform* SkinnedMeshRenderer::GetRootTransform()
{
    if (Transform* root = m_RootBone.Resolve())
        return root;
    return GetRenderTransform();
}

void SkinnedMeshRenderer::SetBones(const BoneArray& bones)
{
    // A non-empty bone array also switches GetBoneWorldMatrices from the animator's skeleton to
    // these transforms.
    m_Bones.assign(bones.begin(), bones.end());
    // Stored bounds were computed from the old bones; the next UpdateTransformInfo computes them
    // afresh.
    m_DirtyAABB = true;
    MarkTransformDirty();
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> rootBone)
{
    m_RootBone = rootBone;
    // The stored bounds are in the root's space, so another root makes them meaningless even if no
    // bone has moved.
    m_DirtyAABB = true;
    MarkTransformDirty();
}

void SkinnedMeshRenderer::SetStoredAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Cleared so that UpdateTransformInfo keeps the given bounds instead of replacing them with
    // bounds computed from the bones.
    m_DirtyAABB = false;
    MarkBoundsDirty();
}

// Brings everything derived from the mesh in line with m_Mesh: the cached pointer, the message
// link, the shape count and the skeleton map. Changing m_Mesh without this call would leave
// skinning on the old mesh.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != cachedMesh)
    {
        meshModified = true;
        cachedMesh = mesh;
        MarkBoundsDirty();
        MarkTransformDirty();
        // The single link node can be in one mesh's receiver list at a time, so it leaves the old
        // mesh before joining the new one.
        meshLink.Unlink();
        if (mesh != nullptr)
        {
            // The mesh is given the instance ID; its delete and modify messages reach the handlers
            // registered in InitializeClass.
            meshLink.receiver = GetInstanceID();
            mesh->AddReceiver(meshLink);
        }
    }
    // Read even when the mesh is unchanged, as the same mesh may have gained or lost shapes.
    blendShapeCount = mesh != nullptr ? static_cast<uint32_t>(mesh->m_Shapes.channels.size()) : 0;
    // A skeleton map belongs to one mesh's bones.
    ReleaseSkeletonBinding();
}

void SkinnedMeshRenderer::ReleaseSkeletonBinding()
{
    if (boundAnimator == 0)
        return;
    // The animator is looked up by ID because it may have been destroyed since binding; then there
    // is no callback left to remove.
    if (Object* animator = FindLoadedObject(boundAnimator))
        animator->RemoveEventCallback(&SkinnedMeshRenderer::OnAnimatorEvent, this);
    // Swapping with an empty array gives the memory back as well. The empty array is also the sign
    // for callers that a new bind is needed.
    SkeletonIndexArray().swap(skeletonIndices);
    boundAnimator = 0;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int32_t eventKind)
{
    // The map leads into the animator's skeleton, so it is dropped as soon as the animator
    // releases that. Other events are ignored.
    if (eventKind == kObjectEventAnimatorReleased)
        static_cast<SkinnedMeshRenderer*>(userData)->ReleaseSkeletonBinding();
}

// Maps each bone of the mesh, by the hash of its name, to a node in the skeleton of the nearest
// animator found from this object upwards. The result is read from skeletonIndices: callers take
// an empty array as failure.
void SkinnedMeshRenderer::BindToAnimatorSkeleton()
{
    ReleaseSkeletonBinding();
    Mesh* mesh = cachedMesh;
    if (mesh == nullptr)
        return;
    // Hash i and bind pose i describe the same bone, so differing counts would pair bones with the
    // wrong poses.
    if (mesh->m_BoneNameHashes.size() != mesh->m_BindPose.size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Component* animator = gameObject != nullptr ? gameObject->FindComponentInAncestors(ClassIDs::Animator) : nullptr;
    if (animator == nullptr)
        return;
    boundAnimator = animator->GetInstanceID();
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr)
        return;
    const int32_t count = static_cast<int32_t>(mesh->m_BoneNameHashes.size());
    // One slot per bone in bind pose order, which lets the matrices later be combined with the
    // bind poses index by index.
    skeletonIndices.resize(static_cast<size_t>(count));
    if (!animation->BindSkeletonIndices(*animator, mesh->m_BoneNameHashes.data(), count, skeletonIndices.data()))
        SkeletonIndexArray().swap(skeletonIndices);   // the module said why
    // Tells this renderer when the skeleton is released. ReleaseSkeletonBinding removes the
    // callback with the same function and pointer pair.
    animator->AddEventCallback(&SkinnedMeshRenderer::OnAnimatorEvent, this);
}

// Fills one world matrix per bone from one of two sources: the bound animator's skeleton when the
// renderer has no bones of its own, or else the bone transforms. On false the output may be
// untouched and must not be used.
bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* outMatrices, int32_t count)
{
    if (m_Bones.empty() && cachedMesh != nullptr && !cachedMesh->m_BindPose.empty())
    {
        // An animator destroyed while bound takes its callbacks along: the map is stale, bind afresh.
        if (boundAnimator != 0 && FindLoadedObject(boundAnimator) == nullptr)
            ReleaseSkeletonBinding();
        // Binding happens on first need and the map is kept for later calls. A mesh whose bones
        // cannot be bound is tried again at each call.
        if (skeletonIndices.empty())
        {
            BindToAnimatorSkeleton();
            if (skeletonIndices.empty())
                return false;
        }
        Object* animator = FindLoadedObject(boundAnimator);
        IAnimation* animation = GetAnimationInterface();
        // The map has one node per bone of the mesh; more matrices than that cannot be answered.
        if (animator == nullptr || animation == nullptr || count < 0 ||
            static_cast<size_t>(count) > skeletonIndices.size())
            return false;
        return animation->GetSkeletonWorldMatrices(*animator, skeletonIndices.data(), count, outMatrices);
    }
    // Fewer transforms than the mesh has bones is a failure, and so is a count of zero.
    if (count < 1 || static_cast<size_t>(count) > m_Bones.size())
        return false;
    // A missing bone becomes the identity and does not fail the call: of three bones with the
    // second missing, the result is still true. Only when none resolves is there nothing to skin
    // with.
    bool anyResolved = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (Transform* bone = m_Bones[static_cast<size_t>(i)].Resolve())
        {
            outMatrices[i] = bone->GetLocalToWorldMatrix();
            anyResolved = true;
        }
        else
            outMatrices[i].SetIdentity();
    }
    return anyResolved;
}

// Yields for each bone the matrix that takes a vertex from the mesh's bind space into the frame
// given by root.
bool SkinnedMeshRenderer::ComputeSkinMatrices(const Matrix4x4f& root, Matrix4x4f* outMatrices, int32_t count)
{
    if (!GetBoneWorldMatrices(outMatrices, count))
        return false;
    // Bones beyond the mesh's bind poses have nothing to be composed with.
    if (cachedMesh == nullptr || cachedMesh->m_BindPose.size() < static_cast<size_t>(count))
        return false;
    // Root, bone and bind pose are combined per index, and the result overwrites the bone matrix
    // in the same array.
    ComposeMatrixArrays(root, outMatrices, cachedMesh->m_BindPose.data(), outMatrices, count);
    return true;
}

bool SkinnedMeshRenderer::GetBoneMatricesRelativeTo(const Matrix4x4f& matrix, Matrix4x4f* outMatrices, int32_t count)
{
    if (!GetBoneWorldMatrices(outMatrices, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        // The bone is copied first because the product is written over its own operand.
        const Matrix4x4f bone = outMatrices[i];
        MultiplyMatrix4x4(matrix, bone, outMatrices[i]);
    }
    return true;
}

// Encloses the box that each bone's vertices occupy, moved by that bone's matrix. This is far
// cheaper than skinning the vertices, and the result is in whatever frame the matrices lead to.
bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* boneMatrices, int32_t count, MinMaxAABB& outBounds)
{
    // The mesh's highest bone index has to lie inside the matrices given, otherwise some vertices
    // would be left out of the bounds.
    if (cachedMesh == nullptr || count < 0 || cachedMesh->GetMaxBoneIndex() >= count)
        return false;
    const std::vector<MinMaxAABB>& boneBounds = cachedMesh->GetCachedBoneBounds();
    if (boneBounds.size() < static_cast<size_t>(count))
        return false;
    MinMaxAABB bounds;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boneBounds[static_cast<size_t>(i)];
        // A box still at its starting infinities holds no vertices. Transforming it would multiply
        // infinity by zero and put NaN into the bounds, so such bones are skipped.
        const bool emptyMin = box.m_Min.x == kInfinity && box.m_Min.y == kInfinity && box.m_Min.z == kInfinity;
        const bool emptyMax = box.m_Max.x == -kInfinity && box.m_Max.y == -kInfinity && box.m_Max.z == -kInfinity;
        if (emptyMin || emptyMax)
            continue;
        const AABB moved = TransformAABB(box.ToAABB(), boneMatrices[i]);
        bounds.Encapsulate(moved.GetMin());
        bounds.Encapsulate(moved.GetMax());
    }
    // If all the boxes were empty this is a freshly constructed box, and the result is still true.
    outBounds = bounds;
    return true;
}

// Bounds in the frame of the given matrix, or in world space when it is null. Without a mesh the
// count is 0, GetBoneWorldMatrices answers false and outBounds is left alone.
bool SkinnedMeshRenderer::BoneBoundsUnder(const Matrix4x4f* worldToFrame, MinMaxAABB& outBounds)
{
    const int32_t count = cachedMesh != nullptr ? static_cast<int32_t>(cachedMesh->m_BindPose.size()) : 0;
    BoneScratch scratch(static_cast<size_t>(count));
    const bool matrices = worldToFrame != nullptr ? GetBoneMatricesRelativeTo(*worldToFrame, scratch.Get(), count)
                                                  : GetBoneWorldMatrices(scratch.Get(), count);
    return matrices && CalculateBoneBounds(scratch.Get(), count, outBounds);
}

// The bounds in the form m_AABB stores them: relative to the root including its scale, so they can
// follow the root without looking at the bones again.
bool SkinnedMeshRenderer::CalculateRootLocalBounds(MinMaxAABB& outBounds)
{
    Transform* root = GetRootTransform();
    if (root == nullptr)
        return false;
    const Matrix4x4f worldToRoot = root->GetWorldToLocalMatrix();
    return BoneBoundsUnder(&worldToRoot, outBounds);
}

// [SECTION] TRANSFORM AND BOUNDS

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    // Without a root the previous matrix and bounds stay in place.
    Transform* root = GetRootTransform();
    if (root == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    int32_t kind = static_cast<int32_t>(root->GetWorldPositionRotationAndKind(position, rotation));
    // A mesh with blend shapes and no bone weights is not skinned by bones.
    const bool skinned = cachedMesh == nullptr || !cachedMesh->m_Skin.empty();
    inverseScale = 1.0f;
    if (skinned || kind == 0)
    {
        // The root's scale goes into the skin matrices.
        worldMatrix.SetTR(position, rotation);
        // Only the mirroring bit is kept for a skinned mesh; its scale is already in the vertices
        // and must not be applied a second time by the world matrix.
        transformKind = skinned ? (kind & kTransformKindOddMirroring) : 0;
    }
    else
    {
        worldMatrix = root->GetLocalToWorldMatrix();
        float scale = 1.0f;
        // The transform's own kind is replaced by one measured from the matrix lengths. It also
        // decides below whether the bounds need the full matrix.
        kind = ClassifyMatrixScale(worldMatrix, scale);
        transformKind = kind;
        // A uniform scale of 2 gives 0.5 here. For a non-uniform scale the factor stays 1, and so
        // does its inverse.
        inverseScale = 1.0f / scale;
    }
    // Blending several bones shortens normals: the device renormalises them.
    if (CurrentBonesPerVertex(m_Quality) != 1)
        transformKind |= kTransformKindNonUniformScale;

    // Bounds that follow the bones are computed in world space each time and returned without
    // touching m_AABB. If the bones give no matrices, the stored bounds below are used instead.
    if (m_UpdateWhenOffscreen && skinned)
    {
        MinMaxAABB bounds;
        if (BoneBoundsUnder(nullptr, bounds))
        {
            worldBounds = bounds.ToAABB();
            // The local bounds belong to the frame of worldMatrix, which for a skinned mesh is the
            // root's position and rotation without scale.
            localBounds = InverseTransformAABBByPositionRotation(worldBounds, position, rotation);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        if (skinned)
        {
            MinMaxAABB bounds;
            // On failure the dirty flag stays set, so empty bounds serve for now and the next
            // update tries again.
            if (CalculateRootLocalBounds(bounds))
            {
                m_AABB = bounds.ToAABB();
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB();
        }
        else
        {
            // The mesh exists here: skinned is true whenever there is none.
            m_AABB = cachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
    }
    if (kind != 0)
    {
        const Matrix4x4f rootMatrix = root->GetLocalToWorldMatrix();
        worldBounds = TransformAABB(m_AABB, rootMatrix);
        Matrix4x4f toFrame;
        Matrix4x4f frameToWorldInverse;
        frameToWorldInverse.SetTRInverse(position, rotation);
        // Multiplying by the inverse of position and rotation leaves the root's scale. With the
        // root at x = 5, unrotated and scaled by 2, a box centred on x = 1 lies at 7 in the world
        // and at 2 in the frame.
        MultiplyMatrix4x4(frameToWorldInverse, rootMatrix, toFrame);
        localBounds = TransformAABB(m_AABB, toFrame);
    }
    else
    {
        // An unscaled root makes its own space and the frame identical, so the box is used as it
        // is.
        localBounds = m_AABB;
        worldBounds = TransformAABBByPositionRotation(m_AABB, position, rotation);
    }
}

void SkinnedMeshRenderer::SyncSceneRegistration()
{
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Bounds that follow the bones are refreshed every frame, seen or not.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Asks for another registration pass next time, which repeats this method and so keeps the
        // transform marked dirty from frame to frame.
        SetPendingSceneRegistration(true);
        MarkTransformDirty();
    }
    // Membership depends on the enabled and active state, so it is settled here even when the
    // bounds need no refresh.
    UpdateActiveListMembership(active);
    Super::SyncSceneRegistration();
}

void SkinnedMeshRenderer::BecameVisible()
{
    visibleForSkinning = true;
    // Where bounds follow bones or a separate root, that transform may have moved while the
    // renderer was out of sight.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        transformDirty = true;
    GameObject* gameObject = GetGameObjectPtr();
    UpdateActiveListMembership(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // The frame's skinning pass may have gone by already. The flag makes Render skin at once in
    // that case, and PrepareSkinInfo clears it when a pass does reach this renderer.
    needsUpdate = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    // The flag is cleared first, because UpdateActiveListMembership reads it to decide that the
    // renderer leaves the list.
    visibleForSkinning = false;
    GameObject* gameObject = GetGameObjectPtr();
    UpdateActiveListMembership(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void SkinnedMeshRenderer::Render(int32_t subsetIndex, const VertexChannelBindings& channels)
{
    if (cachedMesh == nullptr || !IsGfxDevicePresent())
        return;
    // A mesh with neither bone weights nor shapes has nothing for this class to deform, and
    // EnsureVertexBuffer would refuse to fill a buffer for it.
    if (cachedMesh->m_Skin.empty() && blendShapeCount == 0)
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    // Became visible this frame, mesh changed, or buffer contents lost: the frame's pass did not fill it.
    if (needsUpdate || meshModified || vertexBuffer == nullptr || vertexBuffer->IsVertexBufferLost())
    {
        // When skinning fails, nothing is drawn, rather than a buffer holding stale or undefined
        // vertices.
        if (!SkinImmediately(channels.GetChannelMask()))
            return;
    }
    if (vertexBuffer == nullptr)
        return;
    DrawMeshSubMeshRange(*vertexBuffer, *cachedMesh, channels, subsetIndex);
}

// [SECTION] SKINNING

namespace
{
constexpr uint32_t kSkinStreamChannels = 0x23;   // positions, normals, tangents
// The same threshold that ApplyBlendShapes uses, so the weights trimmed from the end by
// PrepareSkinInfo are ones it would have skipped anyway.
constexpr float kSkinBlendWeightEpsilon = 0.0001f;

// The matrices and weights both lie inside the one owned block, so their pointers are cleared as
// soon as it is released.
void FreeSkinBlock(SkinMeshInfo& info)
{
    ReleaseSkinMeshBuffers(info);
    info.boneMatrices = nullptr;
    info.blendWeights = nullptr;
}
} // namespace

// Gathers all that one skinning request needs: source stream, bone matrices, influences, shape
// weights and output layout. With a job given, matrices taken from an animator may be left for
// that job to compute. Returns false when there is nothing to skin; the failures after the block
// is allocated release it first.
bool SkinnedMeshRenderer::PrepareSkinInfo(uint32_t channels, uint32_t flags, SkinMeshInfo& info, SkinPoseJob* job)
{
    (void)channels;
    needsUpdate = false;
    if (cachedMesh == nullptr || cachedMesh->GetSubMeshCount() == 0)
        return false;
    Mesh& mesh = *cachedMesh;
    const int32_t boneCount = static_cast<int32_t>(mesh.m_BindPose.size());
    // The weight array can be longer or shorter than the mesh's shape list after a mesh change;
    // indices past either end are not used.
    const int32_t weightLimit =
        static_cast<int32_t>(std::min<size_t>(blendShapeCount, m_BlendShapeWeights.size()));
    // Trailing zero weights are trimmed by searching from the end: for 0.5, 0, 30, 0 the count is
    // 3. Zeros in between stay, since weights are matched to channels by index.
    int32_t blendCount = 0;
    for (int32_t i = weightLimit - 1; i >= 0; --i)
        if (m_BlendShapeWeights[static_cast<size_t>(i)] > kSkinBlendWeightEpsilon)
        {
            blendCount = i + 1;
            break;
        }
    bool skin = false;
    // Without bones, a mesh with shapes counts as blended even at zero weights: the unchanged
    // vertices still have to reach the buffer. With bones, blending is worth its cost only if a
    // weight is in effect.
    bool blend = blendShapeCount != 0;
    if (boneCount > 0)
    {
        // Later steps index the matrices by bone without checking, so an influence beyond the bind
        // poses would read past the array.
        if (mesh.GetMaxBoneIndex() >= boneCount)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        if (!mesh.m_Skin.empty())
        {
            skin = true;
            blend = blendCount > 0;
        }
    }
    const VertexData& vertexData = mesh.GetVertexData();
    const StreamInfo& stream = vertexData.GetStream(0);
    // The mask is tested for any bit outside 0x23: 0x2B leaves 0x08 and is not packed, while 0x03
    // leaves nothing and is.
    const bool packedStream = (stream.channelMask & ~kSkinStreamChannels) == 0;
    bool gpu = false;
    // Cloth takes its vertices from CPU memory, so a renderer with cloth is kept off the GPU path.
    if (cloth == nullptr && gpuSkinning != nullptr)
    {
        const PlayerSettings* settings = FindPlayerSettings();
        // The device's source data is packed position, normal, tangent: other channels stay on the CPU path.
        gpu = settings != nullptr && settings->gpuSkinning && (flags & kSkinAllowGPU) != 0 && skin && !blend &&
              packedStream;
    }
    // Set before EnsureVertexBuffer, which copies the mesh into the buffer with this mask.
    channelMask = mesh.GetChannelMask();
    if (!EnsureVertexBuffer(skin, blend, gpu, flags))
        return false;

    info.boneCount = skin ? boneCount : 0;
    info.blendWeightCount = blend ? blendCount : 0;
    info.vertexCount = static_cast<int32_t>(mesh.GetVertexCount());
    // One block holds both arrays, matrices first. Two bones and three weights with 64-byte
    // matrices take 2 x 64 + 3 x 4 = 140 bytes, with the weights starting at byte 128.
    const size_t blockSize = static_cast<size_t>(info.boneCount) * sizeof(Matrix4x4f) +
                             static_cast<size_t>(info.blendWeightCount) * sizeof(float);
    if (blockSize != 0)
    {
        info.ownedMemory = TAVIX_MALLOC_ALIGNED(kMemDynamicArray, blockSize, 64);
        if (info.ownedMemory == nullptr)
            return false;
        auto* block = static_cast<uint8_t*>(info.ownedMemory);
        if (info.boneCount != 0)
            info.boneMatrices = reinterpret_cast<Matrix4x4f*>(block);
        if (info.blendWeightCount != 0)
            info.blendWeights =
                reinterpret_cast<float*>(block + static_cast<size_t>(info.boneCount) * sizeof(Matrix4x4f));
    }
    if (skin)
    {
        info.bonesPerVertex = CurrentBonesPerVertex(m_Quality);
        // The influences are requested for the same bone count that is stored in the info; their
        // record layout depends on it.
        info.influences = mesh.GetSkinInfluences(info.bonesPerVertex);
        Transform* root = GetRootTransform();
        Matrix4x4f rootMatrix;
        if (root != nullptr)
        {
            Vector3f position;
            Quaternionf rotation;
            root->GetWorldPositionAndRotation(position, rotation);
            // The root-relative form removes only the root's position and keeps the result in
            // world orientation. The usual form removes the rotation as well, which the world
            // matrix adds back when drawing.
            if ((flags & kSkinRootRelative) != 0)
                rootMatrix.SetTranslate(Vector3f{-position.x, -position.y, -position.z});
            else
                rootMatrix.SetTRInverse(position, rotation);
        }
        // The info shows the matrices as const to its readers; here they are still being filled in
        // the block allocated above.
        auto* matrices = const_cast<Matrix4x4f*>(info.boneMatrices);
        bool filledJob = false;
        // Only bones driven by an animator's skeleton can be deferred to a job; bone transforms
        // are resolved here on the calling thread.
        if (job != nullptr && m_Bones.empty() && !mesh.m_BindPose.empty())
        {
            if (skeletonIndices.empty())
                BindToAnimatorSkeleton();
            if (skeletonIndices.empty())
            {
                FreeSkinBlock(info);
                return false;
            }
            Object* animator = FindLoadedObject(boundAnimator);
            IAnimation* animation = GetAnimationInterface();
            const void* pose =
                animator != nullptr && animation != nullptr ? animation->GetAnimatorPose(*animator) : nullptr;
            if (pose != nullptr)
            {
                // The job receives pointers into the animator, this renderer, the mesh and the
                // info's block, so all four must stay unchanged until the pose jobs have finished.
                job->avatarPose = pose;
                job->skeletonIndices = skeletonIndices.data();
                std::copy(rootMatrix.m_Data, rootMatrix.m_Data + 16, job->rootMatrix);
                job->boneCount = boneCount;
                job->bindPoses = mesh.m_BindPose.data();
                job->output = matrices;
                filledJob = true;
            }
        }
        // Reached with no job, with bone transforms, or when the animator offers no pose: the
        // matrices are then computed at once.
        if (!filledJob && !ComputeSkinMatrices(rootMatrix, matrices, boneCount))
        {
            FreeSkinBlock(info);
            return false;
        }
    }
    if (blend)
    {
        // Copied so that weights changed after this point do not reach a request that is already
        // under way.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + info.blendWeightCount,
                  const_cast<float*>(info.blendWeights));
        info.blendShapes = &mesh.m_Shapes;
    }
    info.sourceBegin = vertexData.GetDataPointer() + stream.offset;
    info.sourceStride = info.outputStride = stream.stride;
    info.sourceEnd = info.sourceBegin + static_cast<size_t>(stream.stride) * info.vertexCount;
    if (!packedStream)
        ErrorStringObject(FormatString("Skinned mesh stream should contain only positions, normals and tangents. "
                                       "channelMask was %x",
                                       stream.channelMask)
                              .c_str(),
                          GetInstanceID());
    info.deform = &SkinMeshJob;
    // The GPU path leaves here, as the offsets and the output memory below serve the CPU loops.
    if (gpu)
    {
        info.gpu = true;
        return true;
    }
    const ChannelInfo& normal = vertexData.GetChannelInfo(kShaderChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannelInfo(kShaderChannelTangent);
    // Only stream 0 is skinned, so a normal or tangent stored in another stream is left out.
    info.skinNormals = normal.dimension != 0 && normal.stream == 0;
    info.normalOffset = normal.offset;
    info.skinTangents = tangent.dimension != 0 && tangent.stream == 0;
    info.tangentOffset = tangent.offset;
    if ((flags & kSkinToCPUOutput) != 0)
    {
        const size_t bytes = static_cast<size_t>(info.outputStride) * info.vertexCount;
        // The array grows but does not shrink, so it is reused from frame to frame. Its address is
        // taken after the resize, which may move it.
        if (cpuOutput.size() < bytes)
            cpuOutput.resize(bytes);
        info.outVertices = cpuOutput.data();
    }
    return true;
}

// Completes PrepareSkinInfo for the GPU path by handing the undeformed vertices and influences to
// the device.
bool SkinnedMeshRenderer::PrepareSkinning(uint32_t channels, uint32_t flags, SkinMeshInfo& info, SkinPoseJob* job)
{
    if (!PrepareSkinInfo(channels, flags, info, job))
        return false;
    if (!info.gpu)
        return true;
    GfxDevice& device = GetMainGfxDevice();
    // The source data stays on the device, so it is sent again only on first use, after a mesh
    // change or when the destination buffer is a different one. In other frames just the bone
    // matrices are uploaded.
    if (gpuSkinning->GetVertexCount() == 0 || meshModified || gpuSkinning->GetDestVBO() != vertexBuffer)
    {
        gpuSkinning->SetVertexCount(info.vertexCount);
        gpuSkinning->SetStride(info.sourceStride);
        gpuSkinning->SetChannelMask(static_cast<int32_t>(channelMask & kSkinStreamChannels));
        gpuSkinning->SetDestVBO(vertexBuffer);
        gpuSkinning->SetBonesPerVertex(info.bonesPerVertex);
        device.UpdateSkinSourceData(gpuSkinning, info.sourceBegin, info.influences, meshModified);
    }
    // Cleared after the upload, which needs the flag both as a condition and as an argument.
    meshModified = false;
    return true;
}

// Makes sure there is a buffer of the right kind holding the mesh's data: stream output for the
// GPU path, dynamic for the CPU path. True can also mean that there is no buffer, when the flags
// forbid creating one.
bool SkinnedMeshRenderer::EnsureVertexBuffer(bool skin, bool blend, bool gpu, uint32_t flags)
{
    if (!skin && !blend)
        return false;
    GfxDevice& device = GetMainGfxDevice();
    const bool mayCreate = (flags & kSkinNoBufferCreation) == 0;
    bool created = false;
    if (!blend && vertexBuffer != nullptr)
    {
        const bool cpuBuffer = vertexBuffer->GetStreamMode(0) != kStreamModeStatic;
        // Equal values mean a mismatch: a CPU buffer while the GPU path is wanted, or the reverse.
        // The stream mode is fixed by how the buffer was set up, so it is deleted and built anew
        // below.
        if (cpuBuffer == gpu)
        {
            device.DeleteVBO(vertexBuffer);
            vertexBuffer = nullptr;
            // The skinning info must not keep a pointer to the deleted buffer.
            if (gpuSkinning != nullptr)
                gpuSkinning->SetDestVBO(nullptr);
        }
    }
    if (vertexBuffer == nullptr && mayCreate)
    {
        vertexBuffer = device.CreateVBO();
        if (vertexBuffer == nullptr)
            return false;
        created = true;
        if (gpu && !blend)
            vertexBuffer->UseAsStreamOutput();
        else
            vertexBuffer->SetVertexStreamMode(0, kStreamModeDynamic);
    }
    if (vertexBuffer == nullptr)
        return true;
    const bool gpuBuffer = vertexBuffer->GetStreamMode(0) == kStreamModeStatic;
    if (gpuBuffer)
    {
        // The modified flag is left set on this path, because PrepareSkinning still has to see it
        // to send the source data again.
        if (created || meshModified)
            cachedMesh->CopyToVBO(channelMask, *vertexBuffer);
        return true;
    }
    // A lost dynamic buffer has to be filled again from the mesh as well, even if nothing about
    // the mesh has changed.
    if (created || meshModified || vertexBuffer->IsVertexBufferLost())
    {
        cachedMesh->CopyToVBO(channelMask, *vertexBuffer);
        meshModified = false;
    }
    return true;
}

// Hands one prepared request to the device, or releases its block when there is nowhere to write
// the result.
void SkinnedMeshRenderer::SubmitSkinning(SkinMeshInfo& info, bool lastGPUJob, uint32_t fence, uint32_t flags)
{
    GfxDevice& device = GetMainGfxDevice();
    if (info.gpu)
    {
        // The matrices are passed on before the block that holds them is released.
        device.UpdateSkinBonePoses(gpuSkinning, info.boneCount, info.boneMatrices);
        FreeSkinBlock(info);
        device.SkinOnGPU(gpuSkinning, lastGPUJob);
        return;
    }
    // The request reads its source vertices from the mesh's own data, so the mesh records the
    // fence that covers this use.
    if (cachedMesh != nullptr)
        cachedMesh->SetLastUseFence(fence);
    // A request for CPU output goes without a buffer; the device then has the info's outVertices
    // as the place to write.
    VBO* destination = (flags & kSkinToCPUOutput) != 0 ? nullptr : vertexBuffer;
    if (destination == nullptr && info.outVertices == nullptr)
    {
        FreeSkinBlock(info);
        return;
    }
    // The buffer holds the mesh's stream 0 as the mesh wrote it; another layout would be written past.
    if (destination != nullptr && destination->GetStream(0).stride != static_cast<uint32_t>(info.outputStride))
    {
        FreeSkinBlock(info);
        return;
    }
    // Unlike in the early returns above, the block is not released here: it travels on inside the
    // info.
    device.SkinMesh(info, destination);
}

// Skins this one renderer in the middle of drawing. The flags are 0, which rules out the GPU path,
// and no job is given, so the bone matrices are complete when PrepareSkinning returns.
bool SkinnedMeshRenderer::SkinImmediately(uint32_t channels)
{
    GfxDevice& device = GetMainGfxDevice();
    // The number of the fence is taken first, and the fence itself is inserted after the work it
    // covers.
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo info;
    const bool prepared = PrepareSkinning(channels, 0, info, nullptr);
    if (prepared)
        SubmitSkinning(info, false, fence, 0);
    // Ends the section opened above even when preparing failed, so the begin and end calls stay
    // paired.
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

// Skins the listed renderers in three steps: prepare each request, compute the animators' bone
// matrices in parallel, then submit everything under one fence. The main pass takes renderers
// without active cloth; the other pass takes those with cloth and feeds the result to physics.
void SkinnedMeshRenderer::UpdateAllSkinning(bool mainPass, std::vector<SkinnedMeshRenderer*>* outRenderers)
{
    if (!IsGfxDevicePresent())
        return;
    const uint32_t flags = mainPass ? kSkinAllowGPU : (IsPlayModeActive() ? kSkinToCPUOutput | kSkinRootRelative
                                                                          : kSkinToCPUOutput);
    // A copy of the list, so a renderer that joins or leaves meanwhile does not upset the loop.
    const std::vector<SkinnedMeshRenderer*> listed = GetActiveRenderers();
    std::vector<SkinnedMeshRenderer*> kept;
    // Both arrays get their full size up front. The jobs are passed by address and point into the
    // infos' blocks, so the elements must not move.
    std::vector<SkinMeshInfo> infos(listed.size());
    std::vector<SkinPoseJob> jobs(listed.size());
    kept.reserve(listed.size());
    size_t jobCount = 0;
    int64_t lastGPU = -1;
    for (SkinnedMeshRenderer* renderer : listed)
    {
        const bool clothed = renderer->cloth != nullptr && IsPlayModeActive();
        // Equal means the renderer belongs to the other pass: clothed in the main pass, or
        // unclothed in the cloth pass.
        if (clothed == mainPass)
            continue;
        // The slot is taken for good only when the renderer is kept. If B fails among A, B and C,
        // then C resets and reuses slot 1, and infos and kept stay in step.
        SkinMeshInfo& info = infos[kept.size()];
        info = SkinMeshInfo();
        jobs[jobCount] = SkinPoseJob();
        if (!renderer->PrepareSkinning(renderer->channelMask, flags, info, &jobs[jobCount]))
            continue;
        // Remembers the position of the last GPU request, so the device can be told when the
        // series ends; -1 means there is none.
        if (info.gpu)
            lastGPU = static_cast<int64_t>(kept.size());
        kept.push_back(renderer);
        // The job slot advances only if it was filled, so jobs is packed and may hold fewer
        // entries than kept.
        if (jobs[jobCount].avatarPose != nullptr)
            ++jobCount;
    }
    IAnimation* animation = GetAnimationInterface();
    JobFunction poseJob = animation != nullptr ? animation->GetSkinPoseJobFunction() : nullptr;
    if (jobCount > 0 && poseJob != nullptr)
    {
        JobScheduler* scheduler = GetJobScheduler();
        const int32_t group = scheduler != nullptr ? scheduler->BeginGroup(static_cast<int32_t>(jobCount)) : -1;
        // A job that cannot be queued is run on the spot, so each set of matrices is computed with
        // or without a scheduler.
        for (size_t i = 0; i < jobCount; ++i)
            if (scheduler == nullptr || !scheduler->SubmitJob(group, poseJob, &jobs[i], nullptr))
                poseJob(&jobs[i]);
        // The submissions below read the matrices these jobs write, so all of them must be
        // finished first.
        if (scheduler != nullptr)
            scheduler->WaitForGroup(group);
    }
    if (!kept.empty())
    {
        GfxDevice& device = GetMainGfxDevice();
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(static_cast<int32_t>(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i]->SubmitSkinning(infos[i], static_cast<int64_t>(i) == lastGPU, fence, flags);
        device.EndSkinning();
        device.InsertCPUFence();
    }
    // Only the cloth pass wrote to CPU memory; there infos[i] still describes the layout of
    // renderer i's vertices.
    if (!mainPass)
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i]->UploadToCloth(infos[i]);
    if (outRenderers != nullptr)
        *outRenderers = kept;
}

void SkinnedMeshRenderer::UploadToCloth(const SkinMeshInfo& info)
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr || cloth == nullptr || info.outVertices == nullptr)
        return;
    auto* vertices = static_cast<uint8_t*>(info.outVertices);
    // Physics gets pointers into the interleaved output along with the stride. A channel that was
    // not skinned is passed as null.
    physics->SetUpSkinnedCloth(cloth, vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                               info.skinTangents ? vertices + info.tangentOffset : nullptr, info.outputStride);
}

// The way back from physics: writes each renderer's CPU vertices into stream 0 of its buffer.
// Renderers without output or buffer are passed over, as are buffers that cannot be mapped.
void SkinnedMeshRenderer::CopyClothOutputToVertexBuffers(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->cpuOutput.empty() || renderer->vertexBuffer == nullptr)
            continue;
        VertexStreamMapping mapping;
        if (!renderer->vertexBuffer->MapVertexStream(mapping, 0))
            continue;
        // The smaller of the two sizes is copied. cpuOutput keeps its largest size, so after a
        // change to a smaller mesh it can exceed the stream.
        const size_t bytes = std::min<size_t>(renderer->cpuOutput.size(),
                                              static_cast<size_t>(mapping.stride) * mapping.vertexCount);
        std::memcpy(mapping.pointer, renderer->cpuOutput.data(), bytes);
        renderer->vertexBuffer->UnmapVertexStream(0);
    }
}

// [SECTION] SKINNING LIST

void SkinnedMeshRenderer::UpdateActiveListMembership(bool active)
{
    // Visible, active and enabled must all hold. Any change to one of the three has to be followed
    // by this call, and repeated calls with the same outcome do nothing.
    const bool should = visibleForSkinning && active && GetEnabled();
    if (should == IsInActiveList())
        return;
    if (!should)
    {
        UnlinkListNode(activeNode);
        return;
    }
    SkinnedMeshRendererListNode& head = ActiveList();
    // Inserts before the head, which is the end of a circular list and keeps the joining order.
    // The old last node is reached through head.previous, so that link is changed last.
    activeNode.previous = head.previous;
    activeNode.next = &head;
    head.previous->next = &activeNode;
    head.previous = &activeNode;
}

std::vector<SkinnedMeshRenderer*> SkinnedMeshRenderer::GetActiveRenderers()
{
    // Collected into an array of its own, so callers can go through it while the list itself
    // changes.
    std::vector<SkinnedMeshRenderer*> renderers;
    SkinnedMeshRendererListNode& head = ActiveList();
    for (SkinnedMeshRendererListNode* node = head.next; node != &head; node = node->next)
        renderers.push_back(node->owner);
    return renderers;
}

// [SECTION] STORED FORM AND REGISTRATION

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first. The order of the calls and the alignment after the small
    // fields make up the stored layout, so moving one changes how existing data is read.
    Super::Transfer(transfer);
    transfer.SetVersion(kSkinnedMeshRendererStoredVersion);
    transfer.Transfer(m_Quality, "m_Quality", kSkinnedMeshRendererSettingFlags);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSkinnedMeshRendererSettingFlags);
    transfer.Align();
    TRANSFER(m_Mesh);
    transfer.Transfer(m_Bones, "m_Bones", kSkinnedMeshRendererEditableFlags);
    transfer.Align();
    TRANSFER(m_BlendShapeWeights);
    TRANSFER(m_RootBone);
    TRANSFER(m_AABB);
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kSkinnedMeshRendererEditableFlags);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SkinnedMeshRenderer, sizeof(SkinnedMeshRenderer),
                                     &ProduceObject<SkinnedMeshRenderer>);
}

void SkinnedMeshRenderer::InitializeClass()
{
    constexpr int32_t kClass = ClassIDs::SkinnedMeshRenderer;
    RegisterMessageHandler(kClass, kOnBecameVisibleMessage, &SkinnedBecameVisible, 0);
    RegisterMessageHandler(kClass, kOnBecameInvisibleMessage, &SkinnedBecameInvisible, 0);
    RegisterMessageHandler(kClass, kOnDidModifyMeshDeleteMessage, &SkinnedMeshRendererMessages::MeshDeleted, 0);
    RegisterMessageHandler(kClass, kOnDidModifyMeshMessage, &SkinnedMeshRendererMessages::MeshModified, 0);
    // Data stored under the field name m_LodMesh is loaded into m_Mesh.
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    // Paired with the destroy call in CleanupClass.
    CreateBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::CleanupClass()
{
    DestroyBlendshapePropertyBinding();
    // Renderers that outlive the class are forgotten by the list.
    DetachAllListNodes(ActiveList());
}
