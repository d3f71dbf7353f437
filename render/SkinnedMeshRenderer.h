// SkinnedMeshRenderer: the renderer of a mesh whose vertices follow bones (transforms, or an animator's skeleton)
// and blend between blend shapes: its bones and skin matrices, its bone-based bounds, and its membership in the
// list of renderers skinned each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "core/AABB.h"
#include "core/LabelledAllocator.h"
#include "render/Mesh.h"
#include "render/Renderer.h"

class VBO;
struct GPUSkinningInfo;
struct MinMaxAABB;
struct SkinMeshInfo;
struct SkinPoseJob;

class SkinnedMeshRenderer;

// Membership in the list of renderers to skin each frame; unlinked while next is null.
struct SkinnedMeshRendererListNode
{
    SkinnedMeshRendererListNode* previous = nullptr;
    SkinnedMeshRendererListNode* next = nullptr;
    SkinnedMeshRenderer* owner = nullptr;   // null in the list head
};

class SkinnedMeshRenderer : public Renderer
{
    using Super = Renderer;

public:
    static constexpr int32_t kClassID = ClassIDs::SkinnedMeshRenderer;
    using BoneArray = std::vector<PPtr<Transform>, LabelledAllocator<PPtr<Transform>, kMemDynamicArray>>;
    using SkeletonIndexArray = std::vector<uint16_t, LabelledAllocator<uint16_t, kMemDynamicArray>>;
    using WeightArray = std::vector<float, LabelledAllocator<float, kMemRenderer>>;
    using ByteArray = std::vector<uint8_t, LabelledAllocator<uint8_t, kMemDynamicArray>>;

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    // [Object and component]
    int32_t GetClassID() const override { return ClassIDs::SkinnedMeshRenderer; }
    void Reset() override;
    // Device skinning record, the renderer's own part, the cached mesh, the list, the weights sized to the mesh.
    void OnAfterLoad(int32_t mode) override;
    // Leaves the scene and the skinning list and drops the skeleton binding.
    void Deactivate(int32_t operation) override;
    // m_Quality, m_UpdateWhenOffscreen, m_Mesh, m_Bones, m_BlendShapeWeights, m_RootBone, m_AABB, m_DirtyAABB.
    DECLARE_OBJECT_SERIALIZE()

    // [Render-side forms]
    void UpdateTransformInfo() override;
    void SyncSceneRegistration() override;
    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;
    // Handlers of "OnBecameVisible" and "OnBecameInvisible".
    void BecameVisible();
    void BecameInvisible();

    // [Mesh and bones]
    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh);
    Mesh* GetCachedMesh() const { return cachedMesh; }
    // The root bone when it resolves, else the render transform.
    Transform* GetRootTransform();
    const BoneArray& GetBones() const { return m_Bones; }
    void SetBones(const BoneArray& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> rootBone);
    void UpdateCachedMesh();
    void ReleaseSkeletonBinding();
    void BindToAnimatorSkeleton();
    const SkeletonIndexArray& GetSkeletonIndices() const { return skeletonIndices; }
    // The animator the skeleton map belongs to; 0 when unbound.
    InstanceID GetBoundAnimator() const { return boundAnimator; }
    bool GetBoneWorldMatrices(Matrix4x4f* outMatrices, int32_t count);
    // out[i] = root x bone[i] x bind pose[i].
    bool ComputeSkinMatrices(const Matrix4x4f& root, Matrix4x4f* outMatrices, int32_t count);
    bool GetBoneMatricesRelativeTo(const Matrix4x4f& matrix, Matrix4x4f* outMatrices, int32_t count);
    // The union of the per-bone boxes under the matrices; bones whose box is empty add nothing.
    bool CalculateBoneBounds(const Matrix4x4f* boneMatrices, int32_t count, MinMaxAABB& outBounds);
    bool CalculateRootLocalBounds(MinMaxAABB& outBounds);

    // [Settings]
    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    const AABB& GetStoredAABB() const { return m_AABB; }
    // Stored bounds relative to the root bone; set by hand they stay until the bones are asked again.
    void SetStoredAABB(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    bool IsVisibleForSkinning() const { return visibleForSkinning; }
    bool NeedsUpdate() const { return needsUpdate; }
    bool IsMeshModified() const { return meshModified; }

    // [Blend shapes]
    uint32_t GetBlendShapeCount() const { return blendShapeCount; }
    const WeightArray& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);

    // [Skinning list]
    void UpdateActiveListMembership(bool active);
    bool IsInActiveList() const { return activeNode.next != nullptr; }
    // The renderers to skin this frame, in the order they joined.
    static std::vector<SkinnedMeshRenderer*> GetActiveRenderers();

    // [Skinning]
    enum SkinFlags : uint32_t
    {
        kSkinNoBufferCreation = 1,   // never create the vertex buffer
        kSkinToCPUOutput = 2,        // CPU results go to the CPU output buffer, not the vertex buffer
        kSkinRootRelative = 4,       // root matrix = translation by minus the root's position
        kSkinAllowGPU = 8,
    };
    // The frame's pass over the skinning list: the main pass (before rendering) takes renderers without cloth,
    // the cloth pass those with cloth and hands them back in outRenderers.
    static void UpdateAllSkinning(bool mainPass, std::vector<SkinnedMeshRenderer*>* outRenderers);
    // Skins this renderer now, on the draw path; false when it cannot be skinned.
    bool SkinImmediately(uint32_t channels);
    // Fills one job; on failure the job owns nothing. job (may be null) receives an animator's skin-pose work.
    bool PrepareSkinning(uint32_t channels, uint32_t flags, SkinMeshInfo& info, SkinPoseJob* job);
    bool PrepareSkinInfo(uint32_t channels, uint32_t flags, SkinMeshInfo& info, SkinPoseJob* job);
    bool EnsureVertexBuffer(bool skin, bool blend, bool gpu, uint32_t flags);
    void SubmitSkinning(SkinMeshInfo& info, bool lastGPUJob, uint32_t fence, uint32_t flags);
    // Hands the cloth the vertices the cloth pass wrote into the CPU output buffer.
    void UploadToCloth(const SkinMeshInfo& info);
    static void CopyClothOutputToVertexBuffers(const std::vector<SkinnedMeshRenderer*>& renderers);
    VBO* GetVertexBuffer() const { return vertexBuffer; }
    const ByteArray& GetCPUOutput() const { return cpuOutput; }
    void* GetCloth() const { return cloth; }
    void SetCloth(void* attachedCloth) { cloth = attachedCloth; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    friend struct SkinnedMeshRendererMessages;
    static void OnAnimatorEvent(void* userData, Object* sender, int32_t eventKind);
    // The bone matrices of the mesh's bind poses, with their scratch, into outBounds through the bone boxes.
    bool BoneBoundsUnder(const Matrix4x4f* worldToFrame, MinMaxAABB& outBounds);

    PPtr<Mesh> m_Mesh;
    Mesh* cachedMesh = nullptr;
    BoneArray m_Bones;
    PPtr<Transform> m_RootBone;
    SkeletonIndexArray skeletonIndices;
    InstanceID boundAnimator = 0;         // its event callbacks hold this renderer while bound
    uint32_t blendShapeCount = 0;
    WeightArray m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality = 0;                // bones per vertex; 0 takes the quality level's
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool visibleForSkinning = false;      // between "OnBecameVisible" and "OnBecameInvisible"
    VBO* vertexBuffer = nullptr;          // owned; deleted through the device
    ByteArray cpuOutput;
    uint32_t channelMask = 0;
    bool meshModified = false;
    bool needsUpdate = false;
    void* cloth = nullptr;                // set by a cloth component
    GPUSkinningInfo* gpuSkinning = nullptr;   // owned; deleted through the device
    MeshReceiverNode meshLink;
    SkinnedMeshRendererListNode activeNode;
};
