// SpriteRenderer: draws one sprite with a tint, copying the sprite's ready-made geometry into the device's
// per-frame buffer either alone or merged with neighbours of the same material; the sprite's texture travels in
// the renderer's property block, so every sprite renderer can share one material.
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "object/PPtr.h"
#include "render/Renderer.h"

class Sprite;
class Texture;
struct RenderBatchEntry;

// A merged draw never holds more indices than this; a single sprite beyond it is drawn in a batch of its own.
constexpr uint32_t kSpriteBatchMaxIndices = 2048;

class SpriteRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = ClassIDs::SpriteRenderer;

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    // [Object]
    // Bounds follow the sprite; the property block gets its texture.
    void OnAfterLoad(int32_t mode) override;
    // One material slot holding the default sprite material (empty before graphics start).
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::SpriteRenderer; }

    // The renderer part, then m_Sprite and m_Color.
    DECLARE_OBJECT_SERIALIZE()

    // [Render-side forms]
    // Keeps the full matrix, non-uniform scale included, and always marks the non-uniform bit.
    void UpdateTransformInfo() override;
    // The sprite's bounds, or a zero box while the sprite does not resolve.
    void UpdateLocalAABB() override;
    // One sprite through one dynamic chunk; the world matrix is already set.
    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;

    // [Sprite and colour]
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    // Marks the bounds dirty and refreshes the property block only when the sprite changes.
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    // The tint as drawn: red, green and blue taken to linear in linear colour space, then packed.
    PackedColorRGBA GetActiveColor() const;

    // [Geometry]
    // What a draw reads of the renderer's sprite, taken in one resolution of its reference: the sprite (null while
    // it does not resolve), its 20-byte vertices and 16-bit indices and their counts (null and 0 while it does not
    // resolve or has no indices).
    struct Geometry
    {
        Sprite* sprite = nullptr;
        const void* vertices = nullptr;
        const uint16_t* indices = nullptr;
        uint32_t indexCount = 0;
        uint32_t vertexCount = 0;
    };
    Geometry GetDrawGeometry() const;
    // Index and vertex counts of the sprite; both 0 while it does not resolve or has no indices.
    void GetGeometrySize(uint32_t& outIndexCount, uint32_t& outVertexCount) const;
    // The sprite's 20-byte vertices and 16-bit indices; both null while it does not resolve or has no indices.
    void GetGeometry(const void*& outVertices, const uint16_t*& outIndices) const;

    // [Property block]
    // The block's "_MainTex" and "_MainTex_TexelSize" follow the sprite's texture; an unresolved sprite leaves
    // the block as it was.
    void UpdatePropertyBlock();
    // With a texture: its padded ID and (1/w, 1/h, w, h); without: ID 0 and a zero vector.
    static void SetTextureProperties(CustomPropertyBlock& block, const Texture* texture);

    // [Batching]
    // Draws a group of sprite renderers sharing one pass in runs of at most kSpriteBatchMaxIndices indices.
    static void RenderMultiple(const RenderBatchEntry* entries, int32_t count, const VertexChannelBindings& channels);
    // One merged draw of count entries, each with its geometry as GetDrawGeometry gave it in this draw; only the
    // first entry's property block is applied.
    static void DrawBatch(const RenderBatchEntry* entries, const Geometry* geometry, int32_t count, uint32_t indexTotal,
                          uint32_t vertexTotal, const VertexChannelBindings& channels);

    // [Class]
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    // Looks up the built-in "Sprites-Default.mat"; runs once graphics have started.
    static void LoadDefaultMaterial();
    // Null before graphics start and after class cleanup.
    static Material* GetDefaultMaterial();

private:
    Sprite* ResolveSprite() const;

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    // The sprite as last resolved, good while no object has been unregistered since and m_Sprite still names it:
    // a moved sprite is measured and drawn without looking it up again.
    mutable Sprite* m_ResolvedSprite = nullptr;
    mutable InstanceID m_ResolvedSpriteID = 0;
    mutable uint64_t m_ResolvedAtUnregisterCount = 0;
};
