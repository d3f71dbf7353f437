// MeshRenderer: draws the mesh its game object's MeshFilter names with the renderer's materials. Non-uniform scale
// is baked into a private scaled copy of the mesh; runs of small meshes sharing one pass are merged into one draw,
// and statically batched renderers draw index ranges of their combined mesh in one call.
#pragma once

#include <cstdint>

#include "render/Mesh.h"
#include "render/Renderer.h"

struct RenderBatchEntry;

class MeshRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = ClassIDs::MeshRenderer;

    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    // Drops the scaled copy and leaves the mesh's receivers.
    ~MeshRenderer() override;

    int32_t GetClassID() const override { return ClassIDs::MeshRenderer; }
    void OnAfterLoad(int32_t mode) override;
    void Deactivate(int32_t operation) override;

    void UpdateLocalAABB() override;
    void SetSubsetIndex(int32_t slot, int32_t subMesh) override;
    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;
    InstanceID GetStaticBatchMeshID() const override;
    uint32_t GetMeshSortID() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return sharedMesh; }
    Mesh* GetCachedMesh() const { return cachedMesh; }
    // The scaled copy while the transform has non-uniform scale, else the shared mesh; null without a mesh.
    Mesh* GetMeshForRendering();
    // The scaled copy's instance ID, 0 without one.
    InstanceID GetScaledMeshID() const;
    // Resolves the shared mesh and follows it when it changed.
    void UpdateCachedMesh();

    // Message handlers' work.
    void OnTransformChanged(int32_t changeMask);
    void OnMeshBoundsModified();
    void OnMeshDeleted() { cachedMesh = nullptr; }
    void OnMeshModified();

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    struct ScaledMesh
    {
        Matrix4x4f scale;
        InstanceID mesh = 0;
    };
    void DropScaledMesh();

    MeshReceiverNode receiverNode;
    Mesh* cachedMesh = nullptr;         // cleared by the mesh's delete message
    PPtr<Mesh> sharedMesh;              // pushed in by the filter; not stored by the renderer
    ScaledMesh* scaledMesh = nullptr;
    bool scaledMeshDirty = true;
    bool meshChanged = false;
};

// A new mesh of its own instance ID made for engine code (scaled copies, text meshes): reset, finished as made from
// code, hidden and never saved. Null when meshes cannot be made.
Mesh* CreateHiddenMesh();
// Whether a mesh joins a merged draw: plain float vertices, indices, at most 300 vertices and 900 channel elements.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
// The mesh kind's batch routine: a run of entries that share one pass, drawn in as few calls as the limits allow.
void RenderMeshRendererBatch(const RenderBatchEntry* entries, int32_t count, const VertexChannelBindings& channels);
// Installs the renderer hooks of RenderBatcher (kind, draw one, the mesh kind's routine), keeping the routines of
// other kinds that are already there.
void InstallMeshRendererBatchHooks();
void RemoveMeshRendererBatchHooks();
