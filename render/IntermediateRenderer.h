// IntermediateRenderer: a renderer without a component behind it that draws one mesh with one material for one
// frame (or one camera's render); its memory comes from block pools and goes back when its list is cleared.
#pragma once

#include <cstdint>

#include "object/ObjectUserList.h"
#include "render/BaseRenderer.h"
#include "shaders/CustomPropertyBlock.h"

class BlockPool;
class IntermediateRendererList;
class Mesh;

class IntermediateRenderer : public BaseRenderer, public ObjectUser
{
public:
    IntermediateRenderer();
    // Leaves the asset's user list.
    ~IntermediateRenderer() override;

    // The matrix is fixed: nothing to update.
    void UpdateTransformInfo() override {}
    int32_t GetLayer() const override { return layer; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return material; }
    uint32_t GetLayerMask() const { return 1u << layer; }
    void OnAssetDeleted() override {}
    void OnAssetChanged() override {}

    // Stores everything, takes the world bounds from the local ones and starts visible with both dirty flags
    // clear. A layer above 31 becomes 0.
    void Initialize(const Matrix4x4f& matrix, const AABB& localAABB, PPtr<Material> drawnMaterial,
                    int32_t drawnLayer, bool castShadows, bool receiveShadows);
    // Per-draw overrides: the block the renderer draws with from now on. Call UpdateCustomPropertiesHash after
    // filling it.
    CustomPropertyBlock& EditProperties();

protected:
    ObjectUserNode assetUserNode;
    PPtr<Material> material;
    CustomPropertyBlock properties;
    int32_t layer = 0;
};

// What a mesh intermediate renderer draws, and where it goes.
struct MeshIntermediateRendererDesc
{
    Matrix4x4f matrix;
    Mesh* mesh = nullptr;
    // Taken from the mesh unless given; a zero box without a mesh.
    bool useMeshBounds = true;
    AABB localBounds{};
    PPtr<Material> material;
    int32_t layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    int32_t subMeshIndex = 0;                    // 0 when outside the mesh's sub-meshes
    IntermediateRendererList* list = nullptr;    // a camera's list; null: the scene-wide list
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;

    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;
    int32_t GetSubsetIndex(int32_t) const override { return subMeshIndex; }
    // The mesh is going away: the renderer stays and draws nothing.
    void OnAssetDeleted() override { mesh = nullptr; }

    void Initialize(const MeshIntermediateRendererDesc& desc);
    Mesh* GetMesh() const { return mesh; }

    // A renderer from the pool, initialised and added to its list (which destroys it). Null when the pools are
    // not there or out of memory.
    static MeshIntermediateRenderer* Create(const MeshIntermediateRendererDesc& desc);

    // Blocks go back to the pool they came from.
    static void operator delete(void* block);

protected:
    Mesh* mesh = nullptr;   // null once the mesh is destroyed
    int32_t subMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    MeshIntermediateRendererWithDistanceSortingOrder() = default;

    int16_t GetDistanceSortOrder() const override { return sortingOrder; }

    static MeshIntermediateRendererWithDistanceSortingOrder* Create(const MeshIntermediateRendererDesc& desc,
                                                                    int16_t sortingOrder);
    static void operator delete(void* block);

private:
    int16_t sortingOrder = 0;
};

// The pools of the renderers' blocks (64 KiB bubbles); made and destroyed with the renderer class.
void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
// Null outside the pools' lifetime.
BlockPool* GetMeshIntermediateRendererPool();
BlockPool* GetMeshIntermediateRendererWithDistanceSortingOrderPool();
