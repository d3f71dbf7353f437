// SpriteRenderer: one sprite drawn through the per-frame buffer, alone or merged with its neighbours.
#include "render/SpriteRenderer.h"

#include <algorithm>
#include <vector>

#include "core/ColorSpace.h"
#include "core/DynamicVBO.h"
#include "core/FloatImageConversion.h"
#include "core/Vector4.h"
#include "gfx/DynamicBatching.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "gfx/VBO.h"
#include "object/AnimationBinding.h"
#include "object/ClassRegistry.h"
#include "object/GlobalCallbacks.h"
#include "object/Transform.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/RendererBatchHooks.h"
#include "serialize/Transfer.h"
#include "shaders/ColorConversion.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/Material.h"
#include "textures/Sprite.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

namespace
{
// Turns a sprite reference and a tint into draws by copying the sprite's vertices and indices into
// the device's dynamic buffer. Render handles a single renderer; RenderMultiple, installed as a
// batcher hook by InitializeClass, splits a group into runs and passes each to DrawBatch. Both
// paths read the sprite through GetDrawGeometry, which relies on the reference cached by
// ResolveSprite. A changed or freshly loaded sprite has to dirty the bounds and refresh the
// property block, since the texture reaches the shader through that block. The names, the default
// material ID and the animation binding are file-wide state set up at class initialisation or
// graphics start.
constexpr int32_t kSpriteBindingType = 23;
// Geometry hands vertices around as untyped pointers, so the size is pinned here and checked
// against SpriteVertex in GetDrawGeometry.
constexpr uint32_t kSpriteVertexBytes = 20;
constexpr int32_t kTextureDimension2D = 2;

// The built-in material every reset sprite renderer starts with; 0 until graphics start.
InstanceID gDefaultSpriteMaterial = 0;
// Interned at class initialisation.
FastPropertyName gMainTexName;
FastPropertyName gMainTexTexelSizeName;

// Animation curves that swap a sprite renderer's sprite ("m_Sprite" on a reference curve).
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    // GenerateBinding turns down float curves, so the float accessors have nothing to read or
    // write.
    float GetFloatValue(const BoundProperty&) const override { return 0.0f; }
    void SetFloatValue(const BoundProperty&, float) const override {}
    void SetObjectReferenceValue(const BoundProperty& bound, InstanceID value) const override
    {
        // Going through SetSprite keeps bounds and property block in step with the animated
        // sprite, and a key that repeats the current sprite costs just a comparison.
        static_cast<SpriteRenderer*>(bound.target)->SetSprite(PPtr<Sprite>(value));
    }
    InstanceID GetObjectReferenceValue(const BoundProperty& bound) const override
    {
        return static_cast<SpriteRenderer*>(bound.target)->GetSprite().GetInstanceID();
    }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        if (!isPPtrCurve || attribute != "m_Sprite")
            return false;
        // One attribute is supported, so a constant is enough and the accessors do not look at it.
        outBinding.attribute = 0;
        return true;
    }
    int32_t BindValue(Object&, const GenericBinding&, BoundProperty&) const override { return ClassIDs::Sprite; }
};

// Owned by this class: created in InitializeClass and deleted in CleanupClass.
SpriteRendererAnimationBinding* gSpriteBinding = nullptr;

// The casts check nothing: an entry must hold a SpriteRenderer, as the groups handed to
// RenderMultiple do.
SpriteRenderer* SpriteRendererOf(const RenderBatchEntry& entry)
{
    return static_cast<SpriteRenderer*>(static_cast<BaseRenderer*>(entry.renderer));
}
} // namespace

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererSprite, label, mode)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

SpriteRenderer::~SpriteRenderer() = default;

// Loading writes m_Sprite directly and bypasses SetSprite, so the work SetSprite does for a new
// sprite is done here.
void SpriteRenderer::OnAfterLoad(int32_t mode)
{
    Renderer::OnAfterLoad(mode);
    MarkBoundsDirty();
    UpdatePropertyBlock();
}

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    // The slot has to exist before a material can be stored in it.
    SetMaterialCount(1);
    StoreMaterialSlot(PPtr<Material>(gDefaultSpriteMaterial), 0);
}

// The m_Resolved fields are left out because they are a cache that the first ResolveSprite call
// fills again.
template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    TRANSFER(m_Sprite);
    TRANSFER(m_Color);
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(SpriteRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void SpriteRenderer::UpdateTransformInfo()
{
    // Without a transform the previous matrix and world bounds stay as they are.
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return;
    if (transformDirty)
    {
        // Sprites keep non-uniform scale in the matrix; the device renormalises their normals.
        const uint32_t returnedKind = transform->ComputeLocalToWorldMatrix(worldMatrix);
        // The low two bits of the returned kind are cleared before the non-uniform bit is set, so
        // no other scale kind remains beside it; the higher bits pass through.
        transformKind = static_cast<int32_t>((returnedKind & ~3u) | kTransformKindNonUniformScale);
        inverseScale = 1.0f;
    }
    if (boundsDirty)
        UpdateLocalAABB();
    // Needs both the matrix and the local box, so it follows the two refreshes, and it runs even
    // when neither was dirty.
    worldBounds = TransformAABBByCorners(localBounds, worldMatrix);
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = ResolveSprite();
    localBounds = sprite != nullptr ? sprite->GetBounds(0.0f, 0.0f) : AABB();
}

// The subset index is ignored, as a sprite has one piece of geometry. Nothing is drawn when the
// sprite does not resolve, has no indices, or the device refuses the chunk.
void SpriteRenderer::Render(int32_t, const VertexChannelBindings& channels)
{
    const Geometry geometry = GetDrawGeometry();
    if (geometry.indexCount == 0)
        return;
    const uint32_t indexCount = geometry.indexCount, vertexCount = geometry.vertexCount;
    const void* vertices = geometry.vertices;
    const uint16_t* indices = geometry.indices;

    GfxDevice& device = GetMainGfxDevice();
    const uint32_t mask = Sprite::GetChannelMask(channels.GetChannelMask());
    DynamicVBO* dynamic = device.GetDynamicVBO();
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    if (dynamic == nullptr ||
        !dynamic->GetChunk(mask, vertexCount, indexCount, kDynamicTriangles, &chunkVertices, &chunkIndices))
        return;
    // The device already holds this renderer's world matrix, so the vertices are copied
    // untransformed; applying the matrix here as well would move the sprite twice. DrawBatch does
    // the opposite and transforms each sprite on the way in.
    Matrix4x4f identity;
    identity.SetIdentity();
    TransformSpriteVertices(static_cast<uint8_t*>(chunkVertices), static_cast<uint16_t*>(chunkIndices), mask, identity,
                            vertices, vertexCount, indices, indexCount, GetActiveColor().GetWord(), 0);
    // The chunk is filled and released before it is drawn, and the property block is set before
    // the draw so that the sprite's own texture is bound.
    dynamic->ReleaseChunk(vertexCount, indexCount);
    if (const CustomPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(block->GetView());
    dynamic->DrawChunk(channels);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    // The reference is stored first because UpdatePropertyBlock resolves m_Sprite. If the new
    // sprite does not resolve, the block keeps the old texture, but GetDrawGeometry then reports
    // no indices and nothing is drawn with it.
    m_Sprite = sprite;
    MarkBoundsDirty();
    UpdatePropertyBlock();
}

PackedColorRGBA SpriteRenderer::GetActiveColor() const
{
    ColorRGBAf color = m_Color;
    if (CurrentColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    return {FloatToByte(color.r), FloatToByte(color.g), FloatToByte(color.b), FloatToByte(color.a)};
}

// There are two empty results: no sprite at all, or a sprite with null pointers and zero counts
// when it has no indices. The pointers lead into the sprite's own arrays, so they hold only while
// the sprite lives and its render data is unchanged; take them anew for each draw.
SpriteRenderer::Geometry SpriteRenderer::GetDrawGeometry() const
{
    Geometry geometry;
    geometry.sprite = ResolveSprite();
    if (geometry.sprite == nullptr)
        return geometry;
    const SpriteRenderData& data = geometry.sprite->GetRenderData();
    if (data.indices.empty())
        return geometry;
    static_assert(sizeof(SpriteVertex) == kSpriteVertexBytes);
    geometry.vertices = data.vertices.data();
    geometry.indices = data.indices.data();
    geometry.indexCount = static_cast<uint32_t>(data.indices.size());
    geometry.vertexCount = static_cast<uint32_t>(data.vertices.size());
    return geometry;
}

void SpriteRenderer::GetGeometrySize(uint32_t& outIndexCount, uint32_t& outVertexCount) const
{
    const Geometry geometry = GetDrawGeometry();
    outIndexCount = geometry.indexCount;
    outVertexCount = geometry.vertexCount;
}

void SpriteRenderer::GetGeometry(const void*& outVertices, const uint16_t*& outIndices) const
{
    const Geometry geometry = GetDrawGeometry();
    outVertices = geometry.vertices;
    outIndices = geometry.indices;
}

void SpriteRenderer::UpdatePropertyBlock()
{
    const Sprite* sprite = ResolveSprite();
    if (sprite == nullptr)
        return;
    // The hash is refreshed after the block is written; in the other order it would describe the
    // previous texture.
    SetTextureProperties(GetOrCreatePropertyBlock(), sprite->GetRenderData().texture.Resolve());
    UpdateCustomPropertiesHash();
}

// Both properties are written on either path, so no value of an earlier texture is left in the
// block. A 256 by 128 texture gives the vector (1/256, 1/128, 256, 128).
void SpriteRenderer::SetTextureProperties(CustomPropertyBlock& block, const Texture* texture)
{
    if (texture == nullptr)
    {
        block.SetTexture(gMainTexName, kTextureDimension2D, GpuTextureId());
        block.SetVector(gMainTexTexelSizeName, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    block.SetTexture(gMainTexName, kTextureDimension2D, texture->GetPaddedTextureID());
    block.SetVector(gMainTexTexelSizeName,
                    Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                             static_cast<float>(texture->GetPixelWidth()),
                             static_cast<float>(texture->GetPixelHeight())));
}

// Gathers consecutive entries until the next sprite would take the run past
// kSpriteBatchMaxIndices. Sprites of 900, 900 and 600 indices give two draws: 1800 fits, 2400 does
// not, so the third starts a new run. A total of exactly 2048 still fits. Entry order is kept
// throughout.
void SpriteRenderer::RenderMultiple(const RenderBatchEntry* entries, int32_t count,
                                    const VertexChannelBindings& channels)
{
    // Each renderer's sprite is resolved once for the group: the runs are measured and drawn from these. Nothing
    // between here and the draws runs script code, so no sprite can go in the meantime. Kept between groups, so
    // that a frame's groups allocate nothing once the largest has been seen.
    thread_local std::vector<Geometry> geometry;
    // A negative count is treated as an empty group: the vector becomes empty and the loops do not
    // run.
    geometry.resize(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        geometry[i] = SpriteRendererOf(entries[i])->GetDrawGeometry();

    int32_t runStart = 0;
    int32_t runCount = 0;
    uint32_t runIndices = 0, runVertices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (geometry[i].sprite == nullptr)
            continue;
        const uint32_t indexCount = geometry[i].indexCount, vertexCount = geometry[i].vertexCount;
        if (runIndices + indexCount > kSpriteBatchMaxIndices)
        {
            if (runCount == 0)
            {
                // Too large for any run: alone, and the next run starts after it.
                DrawBatch(entries + i, geometry.data() + i, 1, indexCount, vertexCount, channels);
                runStart = i + 1;
                continue;
            }
            // The sprite that did not fit is not drawn here; it falls through and opens the next
            // run, even if it is too large itself. Sizes 600, 3000 and 300 therefore give three
            // draws, because the 3000 already exceeds the limit when the 300 arrives.
            DrawBatch(entries + runStart, geometry.data() + runStart, runCount, runIndices, runVertices, channels);
            runStart = i;
            runCount = 0;
            runIndices = 0;
            runVertices = 0;
        }
        // runCount is a span of entries, not a number of sprites: with sprites at 2 and 4 and none
        // at 3, runStart is 2 and runCount is 3.
        if (runCount == 0)
            runStart = i;
        // Unresolved sprites between run members are skipped again when the run is drawn.
        runCount = i - runStart + 1;
        runIndices += indexCount;
        runVertices += vertexCount;
    }
    // Draws the last open run. A run made up only of sprites without indices has a total of 0 and
    // is left out.
    if (runIndices != 0)
        DrawBatch(entries + runStart, geometry.data() + runStart, runCount, runIndices, runVertices, channels);
}

// The totals must equal the sums over the entries, since they size the chunk the sprites are added
// to. As only the first entry's property block is applied, the entries have to agree on texture
// and other properties; tints may differ, because each is passed along with its own sprite.
void SpriteRenderer::DrawBatch(const RenderBatchEntry* entries, const Geometry* geometry, int32_t count,
                               uint32_t indexTotal, uint32_t vertexTotal, const VertexChannelBindings& channels)
{
    GfxDevice& device = GetMainGfxDevice();
    if (count > 0)
        if (const CustomPropertyBlock* block = SpriteRendererOf(entries[0])->GetCustomProperties())
            device.SetMaterialProperties(block->GetView());
    const uint32_t mask = Sprite::GetChannelMask(channels.GetChannelMask());
    // Read before the sprites are added so that each drawn sprite can be stamped with it; the
    // InsertCPUFence at the end then places that fence after the draw. Another fence inserted in
    // between would break the match.
    const uint32_t fence = device.GetNextCPUFence();
    // A refused chunk leaves the adds and the end without effect: the run is not drawn this frame.
    device.DynamicBatchBeginTransformed(channels, mask, vertexTotal, indexTotal, kPrimitiveTriangles);
    for (int32_t i = 0; i < count; ++i)
    {
        const Geometry& drawn = geometry[i];
        if (drawn.indexCount == 0)
            continue;
        drawn.sprite->SetDrawFence(fence);
        device.DynamicBatchAddTransformedSprite(entries[i].matrix, drawn.vertices, drawn.vertexCount, drawn.indices,
                                                drawn.indexCount, SpriteRendererOf(entries[i])->GetActiveColor().GetWord());
    }
    // The vertices were already transformed by each entry's matrix, so no scale of a single
    // renderer may carry over into the merged draw.
    device.SetInverseScale(1.0f);
    device.DynamicBatchEndTransformed(0);
    device.InsertCPUFence();
}

void SpriteRenderer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SpriteRenderer, sizeof(SpriteRenderer), &ProduceObject<SpriteRenderer>);
}

// The property names are set up before a renderer can write its block. The default material is not
// looked up here but in a callback once graphics have started, so a Reset before then stores an
// empty material reference.
void SpriteRenderer::InitializeClass()
{
    gMainTexName.Init("_MainTex");
    gMainTexTexelSizeName.Init("_MainTex_TexelSize");
    GetGlobalCallbackLists()[kGraphicsStartupFinishedCallbacks].Register(&SpriteRenderer::LoadDefaultMaterial);
    gSpriteBinding = new SpriteRendererAnimationBinding();
    GetAnimationBindingCache().RegisterBinding(ClassIDs::SpriteRenderer, kSpriteBindingType, gSpriteBinding);
    InstallRendererBatchHooks();
    // The hooks are read, changed in one member and written back, after InstallRendererBatchHooks,
    // so the other hooks are kept.
    RenderBatcherHooks hooks = GetRenderBatcherHooks();
    hooks.batchSprites = &SpriteRenderer::RenderMultiple;
    SetRenderBatcherHooks(hooks);
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbackLists()[kGraphicsStartupFinishedCallbacks].Unregister(&SpriteRenderer::LoadDefaultMaterial);
    // The cache is given null for this binding type before the object is deleted.
    GetAnimationBindingCache().RegisterBinding(0, kSpriteBindingType, nullptr);
    delete gSpriteBinding;
    gSpriteBinding = nullptr;
    RenderBatcherHooks hooks = GetRenderBatcherHooks();
    hooks.batchSprites = nullptr;
    SetRenderBatcherHooks(hooks);
    // From here on GetDefaultMaterial resolves an empty reference.
    gDefaultSpriteMaterial = 0;
}

void SpriteRenderer::LoadDefaultMaterial()
{
    const BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    Object* material = registry != nullptr ? registry->Find(ClassIDs::Material, "Sprites-Default.mat") : nullptr;
    // The instance ID is kept instead of the pointer, so GetDefaultMaterial resolves it anew on
    // each call; a missing registry or asset leaves 0.
    gDefaultSpriteMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

Material* SpriteRenderer::GetDefaultMaterial()
{
    return PPtr<Material>(gDefaultSpriteMaterial).Resolve();
}

// The cached pointer is reused only if it is not null, m_Sprite still has the same ID and no
// object has been unregistered since, which is what keeps it from dangling. A failed resolve is
// not reused, so a sprite that becomes available later is found. Though const, the method writes
// the cache fields, so calls on one renderer must not overlap between threads.
Sprite* SpriteRenderer::ResolveSprite() const
{
    const InstanceID spriteID = m_Sprite.GetInstanceID();
    const uint64_t unregisterCount = GetObjectUnregisterCount();
    if (m_ResolvedSprite != nullptr && m_ResolvedSpriteID == spriteID && m_ResolvedAtUnregisterCount == unregisterCount)
        return m_ResolvedSprite;
    Sprite* sprite = m_Sprite.Resolve();
    // A resolve can load, and a load can unregister: the stamp is the count after it.
    m_ResolvedSprite = sprite;
    // The ID read at the top is stored with the pointer, so a later change of m_Sprite, even one
    // made by loading, misses the cache.
    m_ResolvedSpriteID = spriteID;
    m_ResolvedAtUnregisterCount = GetObjectUnregisterCount();
    return sprite;
}
