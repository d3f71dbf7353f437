// BaseRenderer: what the culling scene and the render loops know of any renderer: transform and bounds, lightmap
// and shadow settings, per-renderer property overrides and the sort key.
#pragma once

#include <cstdint>

#include "core/AABB.h"
#include "core/Matrix4x4.h"
#include "core/Vector4.h"
#include "object/PPtr.h"
#include "serialize/InstanceID.h"

class CustomPropertyBlock;
class Material;
class VertexChannelBindings;
namespace Shadekiln
{
class IntShader;
}

enum RendererKind : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

// Lightmap index stored for "no lightmap".
constexpr uint8_t kNoLightmapIndex = 255;
// Counts as having an index but draws without a lightmap.
constexpr uint8_t kLightmapIndexNotLightmapped = 254;
// Seed of the property-block hash.
constexpr uint32_t kPropertyBlockHashSeed = 0x9747b28c;

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererKind kind);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws the sub-mesh of the material slot's subset index with the pass already set.
    virtual void Render(int32_t subsetIndex, const VertexChannelBindings& channels) = 0;
    // Brings the world matrix, the bounds, the inverse scale and the transform kind up to date.
    virtual void UpdateTransformInfo() = 0;
    virtual void NotifyBecameVisible() { visible = true; }
    virtual void NotifyBecameInvisible() { visible = false; }
    virtual int32_t GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int32_t GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int32_t slot) const = 0;
    virtual int32_t GetSubsetIndex(int32_t slot) const { return slot; }
    virtual InstanceID GetStaticBatchMeshID() const { return 0; }
    virtual uint32_t GetMeshSortID() const { return 0; }
    virtual int16_t GetDistanceSortOrder() const { return 0; }

    // Updates the transform info first when either dirty flag is set, and clears both.
    void GetWorldAABB(AABB& outBounds);
    AABB GetWorldAABB()
    {
        AABB bounds;
        GetWorldAABB(bounds);
        return bounds;
    }

    // -1 for "no lightmap".
    int32_t GetLightmapIndexInt() const { return m_LightmapIndex == kNoLightmapIndex ? -1 : m_LightmapIndex; }
    // -1 stores "no lightmap"; 256 and above store it too, with an error.
    void SetLightmapIndexInt(int32_t index);
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < kLightmapIndexNotLightmapped; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmapIndex; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    // MurmurHash2A of the block's values; 0 without a block. Whoever changes the block calls this afterwards.
    void UpdateCustomPropertiesHash();
    uint32_t GetCustomPropertiesHash() const { return propertyBlockHash; }
    const CustomPropertyBlock* GetCustomProperties() const { return propertyBlock; }
    // Copies the block's values the pass reads into the material: colours, floats and matrices by their shape.
    void ApplyPropertiesToMaterial(Material& material, const Shadekiln::IntShader& shader, int32_t passIndex) const;

    RendererKind GetRendererKind() const { return kind; }
    bool IsVisibleInScene() const { return visible; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    bool IsTransformDirty() const { return transformDirty; }
    bool IsBoundsDirty() const { return boundsDirty; }
    bool NeedsForwardOnly() const { return forwardOnly; }
    void SetForwardOnly(bool value) { forwardOnly = value; }

    const Matrix4x4f& GetWorldMatrix() const { return worldMatrix; }
    const AABB& GetCachedWorldAABB() const { return worldBounds; }
    const AABB& GetLocalAABB() const { return localBounds; }
    float GetInverseScale() const { return inverseScale; }
    int32_t GetTransformKind() const { return transformKind; }
    uint32_t GetSortKey() const { return sortKey; }
    // Asks for the line holding the kind and the lightmap index; only a hint.
    [[gnu::always_inline]] void PrefetchKind() const { __builtin_prefetch(&kind); }
    // Asks for the lines holding the dirty flags through the transform kind, ahead of reading them; only a hint.
    [[gnu::always_inline]] void PrefetchTransformInfo() const
    {
        const char* first = reinterpret_cast<const char*>(&transformDirty);
        const char* last = reinterpret_cast<const char*>(&transformKind);
        for (const char* line = first; line < last; line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(last);
    }

protected:
    Vector4f m_LightmapTilingOffset{1, 1, 0, 0};   // scale x, scale y, offset x, offset y
    RendererKind kind;
    uint8_t m_LightmapIndex = kNoLightmapIndex;    // 0-253 lightmapped, 254 index without lightmap, 255 none
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool visible = false;                          // some camera saw it in its last cull
    bool transformDirty = true;
    bool boundsDirty = true;
    bool forwardOnly = false;
    Matrix4x4f worldMatrix;                        // drawing matrix: non-uniform scale taken out
    AABB worldBounds{};
    AABB localBounds{};
    float inverseScale = 1.0f;                     // 1 / uniform scale
    int32_t transformKind = 0;                     // TransformKind bits
    CustomPropertyBlock* propertyBlock = nullptr;  // owned by the deriving object
    uint32_t propertyBlockHash = 0;
    uint32_t sortKey = 0;                          // sorting order (upper 16 bits), sorting layer value (lower 16)
};
