// Tests of sprite renderers on a recording device: merged runs through the batcher and lone draws through one
// dynamic chunk, the tint in linear space, the transform kind, the property block's texture entries, sprite
// changes, unresolved and geometry-less sprites, the stored form and the default material once graphics start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorSpace.h"
#include "core/DynamicVBO.h"
#include "core/TextureFormat.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RenderBatcher.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/DestroyObject.h"
#include "object/GlobalCallbacks.h"
#include "object/PersistentObjectLoader.h"
#include "object/Transform.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/tests/SpriteRendererTestSupport.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/Material.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"

namespace
{
// A recording device that also hands out an in-memory dynamic vertex buffer, so a test can check
// both streams: the text log of device calls and the vertices, indices and draw counts that
// reached the buffer.
class SpriteDevice : public RecordingGfxDevice
{
public:
    // Public so tests read its counters directly. ClearCalls is called on the recorder rather than
    // on this member, so the fixture relies on a new device per test to start these counts afresh.
    MemoryDynamicVBO dynamic;
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
};

// Shared switch behind LinearSettings. SetUp puts it back to gamma before each test, so a test
// that turns it on cannot leak linear space into the next one.
bool gLinear = false;
bool LinearSettings(ColorSpace& out)
{
    out = gLinear ? kLinearColorSpace : kGammaColorSpace;
    return true;
}
bool SupportsSRGB()
{
    return true;
}

// Repeats the triangle 0, 2, 1 until count indices are written; a count of 6 gives 0, 2, 1, 0, 2,
// 1. No index goes above 2, so the four-vertex quad stays valid geometry however large the count,
// and index totals can be tested without more vertices. Counts should be multiples of 3 to end on
// a whole triangle.
std::vector<uint16_t> TriangleIndices(uint32_t count)
{
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < count; ++i)
        indices.push_back(static_cast<uint16_t>((i % 3 == 0) ? 0 : (i % 3 == 1 ? 2 : 1)));
    return indices;
}

// Only the default sprite material loads from the built-in resource file, as a material named after it.
InstanceID gDefaultMaterialID = 0;
InstanceID InstanceIDOfLocalID(const std::string&, int32_t localID)
{
    return 2 * localID;
}
// Answers a request for one ID only and returns null for the rest. The material is created under
// the requested ID itself, which is what lets a reference holding that ID resolve to it.
Object* LoadBuiltin(InstanceID instanceID)
{
    if (instanceID != gDefaultMaterialID)
        return nullptr;
    auto* material = static_cast<Material*>(
        Object::CreateFromClassID(ClassIDs::Material, instanceID, kMemBaseObject, kCreateObjectDefault));
    material->SetName("Sprites-Default");
    return material;
}

// Fixture owning the device, the colour space hooks and the vertex channels used by all the tests
// here. Renderers and sprites are made through its static helpers and drawn through
// DrawThroughBatcher, after which tests read the calls back from the device.
class SpriteRendererTest : public testing::Test
{
protected:
    // The classes are started before the device is installed. The colour space source is
    // registered after gLinear is reset, so its first answer in a test is gamma.
    void SetUp() override
    {
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        StartSpriteRendererClasses();
        device = std::make_unique<SpriteDevice>();
        SetMainGfxDevice(device.get());
        gLinear = false;
        SetColorSpaceSources({&LinearSettings, &SupportsSRGB});
        // Position, colour and the first uv set all come from stream 0. These three bindings are
        // the reason the batch calls report channel mask 0x0D (13), which is bits 0, 2 and 3.
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 0);
        channels.Bind(kShaderChannelTexCoord0, 0);
    }
    // Classes stop while the device is still installed, so objects released then can still reach
    // it. The main device pointer is cleared before the device is freed, otherwise it would
    // dangle. The loader and colour space hooks are emptied because they are global and point at
    // functions of this test.
    void TearDown() override
    {
        StopSpriteRendererClasses();
        SetPersistentObjectLoader({});
        SetColorSpaceSources({});
        SetMainGfxDevice(nullptr);
        device.reset();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
    }

    static Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->Reinitialize(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
    // A renderer drawing a sprite of indexCount indices (whole triangles over a quad) of the texture.
    static SpriteRenderer* RendererWithIndices(uint32_t indexCount, Texture2D* texture = nullptr)
    {
        // Everything not set here keeps the defaults of the description: a unit quad of four
        // vertices and a 100 by 100 rect. The texture travels as an instance ID inside the stored
        // bytes, with 0 for no texture.
        StoredSpriteDesc desc;
        desc.indices = TriangleIndices(indexCount);
        desc.texture = texture != nullptr ? texture->GetInstanceID() : 0;
        SpriteRenderer* renderer = NewSpriteRenderer("sprite");
        renderer->SetSprite(PPtr<Sprite>(ReadStoredSprite(desc)));
        return renderer;
    }
    // Walks the calls in the outer loop, so the result keeps the order in which the device
    // recorded them, not the order of the prefixes. A call matching two prefixes would be listed
    // twice, so the prefixes passed together must not overlap.
    std::vector<std::string> CallsStartingWith(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> found;
        for (const std::string& call : device->Calls())
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0)
                    found.push_back(call);
        return found;
    }
    // Feeds the renderers to a fresh batcher in the given order and flushes it, as one frame's run
    // of draws with the same channels. A run of one renderer takes the lone path, while a run of
    // several goes through the merged path even where the index limit leaves a single sprite in a
    // batch.
    void DrawThroughBatcher(const std::vector<SpriteRenderer*>& renderers)
    {
        RenderBatcher batcher;
        for (SpriteRenderer* renderer : renderers)
        {
            // The returned box is dropped; the call is made for its effect, bringing the
            // renderer's bounds up to date before its matrix and transform kind are read below.
            renderer->GetWorldAABB();
            // The mask with 3 passes on just the low two bits of the transform kind, the same part
            // the scale test compares.
            batcher.Add(static_cast<BaseRenderer*>(renderer), 0, &channels, renderer->GetWorldMatrix(),
                        renderer->GetTransformKind() & 3);
        }
        batcher.Flush();
    }
    // Looks up a one-row entry of the given width by name. The result points into the block's own
    // values, so it is good only until the block changes, and callers check it for null before
    // reading.
    static const float* BlockValues(const CustomPropertyBlock& block, const char* name, int32_t columns)
    {
        return block.FindValues(FastPropertyName(name), 1, columns);
    }

    std::unique_ptr<SpriteDevice> device;
    VertexChannelBindings channels;
};

// Checks how a run is cut into draws. Sprites are gathered while the index total fits: 1023 + 1023
// = 2046 stays together, but adding 3 more makes 2049 and starts a new draw. A sprite too large to
// share is still drawn, in a batch of its own.
TEST_F(SpriteRendererTest, MergedRunsStayWithinTheIndexLimitAndALargerSpriteIsDrawnAlone)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> indexCounts;   // -1: a renderer whose sprite does not resolve
        std::vector<uint32_t> batchIndices; // index totals of the merged draws, in order
        int32_t sprites;                    // sprites added to batches
    };
    // In the first case 1200 + 900 = 2100 does not fit, so 1200 is drawn alone and 900 + 300 =
    // 1200 follows. In the mixed case 300 + 3000 and 3000 + 300 both pass the limit, giving three
    // draws. Order is kept: the two small sprites around a large one are not brought together.
    const Case cases[] = {
        {"1200 + 900 pass the limit", {1200, 900, 300}, {1200, 1200}, 3},
        {"up to the limit", {1023, 1023}, {2046}, 2},
        {"one index past the limit", {1023, 1023, 3}, {2046, 3}, 3},
        {"sprites beyond the limit", {3000, 3000}, {3000, 3000}, 2},
        {"a large one between small ones", {300, 3000, 300}, {300, 3000, 300}, 3},
        {"a large one first", {3000, 300, 300}, {3000, 600}, 3},
        {"unresolved sprites are skipped", {300, -1, 300, -1}, {600}, 2},
        {"nothing resolves", {-1, -1}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SpriteRenderer*> renderers;
        for (int32_t count : c.indexCounts)
        {
            if (count < 0)
            {
                SpriteRenderer* renderer = NewSpriteRenderer("unresolved");
                // No object is created under this ID, so the reference stays unresolved and the
                // renderer should add neither indices nor a sprite call.
                renderer->SetSprite(PPtr<Sprite>(987654));
                renderers.push_back(renderer);
            }
            else
                renderers.push_back(RendererWithIndices(static_cast<uint32_t>(count)));
        }
        // Clearing after the renderers are built leaves only the calls made by the draw itself.
        device->ClearCalls();
        DrawThroughBatcher(renderers);

        std::vector<uint32_t> batchIndices;
        for (const std::string& call : CallsStartingWith({"DynamicBatchBeginTransformed"}))
        {
            // Topology starts at -1 so that the expected 0 has to come from the parsed text. All
            // four fields must parse, or the ASSERT stops the test with the call shown.
            uint32_t mask = 0, vertices = 0, indices = 0;
            int32_t topology = -1;
            ASSERT_EQ(sscanf(call.c_str(), "DynamicBatchBeginTransformed %u %u %u %d", &mask, &vertices, &indices,
                             &topology),
                      4)
                << call;
            EXPECT_EQ(mask, 0x0Du) << "position, colour and uv";
            EXPECT_EQ(topology, 0);
            batchIndices.push_back(indices);
        }
        EXPECT_EQ(batchIndices, c.batchIndices);
        // Counts the sprites that were added, which catches one dropped or added twice even when
        // the index totals happen to agree.
        EXPECT_EQ(static_cast<int32_t>(CallsStartingWith({"DynamicBatchAddTransformedSprite"}).size()), c.sprites);
        // Every draw ends with the identity matrix and transform kind 0, then a fence.
        const std::vector<std::string> ends = CallsStartingWith({"DynamicBatchEndTransformed"});
        EXPECT_EQ(ends.size(), c.batchIndices.size());
        for (const std::string& end : ends)
            EXPECT_EQ(end, "DynamicBatchEndTransformed 0");
        EXPECT_EQ(CallsStartingWith({"InsertCPUFence"}).size(), c.batchIndices.size());
        // Each case removes its game objects, and the renderers with them, before the next case
        // builds its own.
        for (SpriteRenderer* renderer : renderers)
            DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
    }
}

// Uses two textures of different size so that the property values left on the device tell which
// renderer's block was applied.
TEST_F(SpriteRendererTest, AMergedDrawAppliesOnlyTheFirstBlockAndDrawsWithTheIdentityMatrixAndKindZero)
{
    Texture2D* first = NewTexture(2, 2);
    Texture2D* second = NewTexture(4, 8);
    SpriteRenderer* a = RendererWithIndices(6, first);
    SpriteRenderer* b = RendererWithIndices(6, second);
    // Only the first renderer is moved, so the two matrices in the recorded calls differ and show
    // that each sprite is added with its own.
    a->GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    device->ClearCalls();
    DrawThroughBatcher({a, b});

    const std::vector<std::string> sequence = CallsStartingWith(
        {"SetMaterialProperties", "DynamicBatch", "SetInverseScale", "SetWorldMatrixAndType", "InsertCPUFence"});
    // The begin call carries mask 13, 2 x 4 = 8 vertices, 2 x 6 = 12 indices and topology 0. Each
    // sprite call holds its matrix, with the x offset of 3 in the thirteenth element, then 4
    // vertices, 6 indices and the tint, where 4294967295 is 0xFFFFFFFF, opaque white. The vertices
    // are already in world space, which is why the draw itself needs the identity matrix; a
    // renderer's own matrix there would move them twice.
    const std::vector<std::string> expected = {
        "SetMaterialProperties",
        "DynamicBatchBeginTransformed 13 8 12 0",
        "DynamicBatchAddTransformedSprite [1 0 0 0 0 1 0 0 0 0 1 0 3 0 0 1] 4 6 4294967295",
        "DynamicBatchAddTransformedSprite [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1] 4 6 4294967295",
        "SetInverseScale 1",
        "DynamicBatchEndTransformed 0",
        "SetWorldMatrixAndType [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1] 0",
        "InsertCPUFence",
    };
    EXPECT_EQ(sequence, expected);
    // The device holds the first renderer's texture: the second's block never reached it.
    const LabeledArray<MaterialPropertyRecord>& records = device->GetMaterialPropertyNames();
    const LabeledArray<float>& values = device->GetMaterialPropertyValues();
    ASSERT_EQ(records.Size(), 2u);
    // The texture ID is kept as raw bits in a float slot. Copying the bytes gets it back, while a
    // conversion from float would give another number.
    uint32_t textureWord = 0;
    memcpy(&textureWord, &values[static_cast<uint64_t>(records[0].valueOffset)], 4);
    EXPECT_EQ(textureWord, first->GetPaddedTextureID().value);
    // The third component of the texel size is the texture width: 2 for the first texture, where
    // the second would give 4.
    EXPECT_EQ(values[static_cast<uint64_t>(records[1].valueOffset) + 2], 2.0f);
    // One merged draw of two sprites and four triangles.
    EXPECT_EQ(device->dynamic.chunks, 1);
    // The second sprite's indices are shifted by the four vertices before it, so its 0, 2, 1
    // becomes 4, 6, 5. Without the shift both sprites would draw the first one's vertices.
    EXPECT_EQ(device->dynamic.indices, (std::vector<uint16_t>{0, 2, 1, 0, 2, 1, 4, 6, 5, 4, 6, 5}));
}

// A single renderer in the batcher is drawn by the renderer itself: one chunk is filled, released
// with the counts really used and drawn once.
TEST_F(SpriteRendererTest, ALoneSpriteDrawsThroughOneDynamicChunkWithItsTintAndBlock)
{
    Texture2D* texture = NewTexture(2, 2);
    SpriteRenderer* renderer = RendererWithIndices(6, texture);
    renderer->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    device->ClearCalls();
    DrawThroughBatcher({renderer});

    EXPECT_EQ(device->dynamic.chunks, 1);
    EXPECT_EQ(device->dynamic.draws, 1);
    EXPECT_EQ(device->dynamic.mode, static_cast<int32_t>(kDynamicTriangles));
    EXPECT_EQ(device->dynamic.releasedVertices, 4u);
    EXPECT_EQ(device->dynamic.releasedIndices, 6u);
    // The indices are those of the sprite, unshifted, as it is alone in its chunk.
    EXPECT_EQ(device->dynamic.indices, (std::vector<uint16_t>{0, 2, 1, 0, 2, 1}));
    // Red at full alpha packs to 0xFF0000FF, with red in the lowest byte and alpha in the highest.
    // All four vertices carry it, since the tint belongs to the renderer and not to the sprite's
    // vertices.
    for (uint32_t vertex = 0; vertex < 4; ++vertex)
        EXPECT_EQ(device->dynamic.ColorOfVertex(vertex), 0xFF0000FFu);
    // The batcher set the renderer's matrix; the block went to the device; no batch was made.
    EXPECT_EQ(CallsStartingWith({"SetMaterialProperties"}).size(), 1u);
    EXPECT_TRUE(CallsStartingWith({"DynamicBatch"}).empty());
}

TEST_F(SpriteRendererTest, TheTintIsTakenToLinearInLinearSpaceBeforePacking)
{
    struct Case
    {
        const char* name;
        bool linear;
        ColorRGBAf color;
        PackedColorRGBA packed;
    };
    // Packing scales by 255 and rounds: 0.5 gives 127.5 and so 128. In linear space 0.5 becomes
    // ((0.5 + 0.055) / 1.055)^2.4, about 0.214, which packs to 55, and 0.25 becomes about 0.051,
    // which packs to 13. The value 0.04 is below the curve's linear threshold, so 0.04 / 12.92 is
    // about 0.0031 and packs to 1. Values outside 0 to 1 are clamped only when packed, and alpha
    // is never converted.
    const Case cases[] = {
        {"gamma keeps the colour", false, {0.5f, 0.5f, 0.5f, 0.5f}, {128, 128, 128, 128}},
        {"linear: 0.5 becomes about 0.214, alpha kept", true, {0.5f, 0.5f, 0.5f, 0.5f}, {55, 55, 55, 128}},
        {"linear: small values divide by 12.92", true, {0.04f, 0.0f, 1.0f, 1.0f}, {1, 0, 255, 255}},
        {"linear: 2 becomes 2^2.4 and packs to 255", true, {2.0f, -1.0f, 0.25f, 0.0f}, {255, 0, 13, 0}},
    };
    SpriteRenderer* renderer = NewSpriteRenderer("tint");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the colour is stored and read, so both calls below see the colour space of
        // this case.
        gLinear = c.linear;
        renderer->SetColor(c.color);
        EXPECT_EQ(renderer->GetActiveColor().GetWord(), c.packed.GetWord());
    }
}

// The transform kind stays non-uniform even for scales of (1, 1, 1) and (3, 3, 3), and the inverse
// scale stays 1. The scale shows up in the matrix and the bounds instead.
TEST_F(SpriteRendererTest, SpritesKeepTheirScaleAndAlwaysCarryTheNonUniformBit)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        float boundsMaxX;
    };
    // The quad is 100 pixels at 100 pixels per unit, one unit wide, so its right edge is at 0.5
    // times the x scale: 0.5, 1.0 and 1.5.
    const Case cases[] = {
        {"no scale", {1, 1, 1}, 0.5f},
        {"non-uniform", {2, 1, 1}, 1.0f},
        {"uniform", {3, 3, 3}, 1.5f},
    };
    SpriteRenderer* renderer = RendererWithIndices(6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer->GetGameObjectPtr()->FindTransform()->SetLocalScale(c.scale);
        // The bounds are fetched before the kind and matrix are checked, in the same order as
        // DrawThroughBatcher uses.
        const AABB bounds = renderer->GetWorldAABB();
        EXPECT_EQ(renderer->GetTransformKind() & 3, kTransformKindNonUniformScale);
        EXPECT_EQ(renderer->GetInverseScale(), 1.0f);
        EXPECT_EQ(renderer->GetWorldMatrix()[0], c.scale.x);
        EXPECT_NEAR(bounds.GetMax().x, c.boundsMaxX, 1e-5f);
    }
}

TEST_F(SpriteRendererTest, TheBlockCarriesTheTexturesPaddedIDAndTexelSize)
{
    // Width and height differ so that swapped components would be noticed: the texel size must be
    // (1/4, 1/8, 4, 8).
    Texture2D* texture = NewTexture(4, 8);
    SpriteRenderer* renderer = RendererWithIndices(6, texture);
    const CustomPropertyBlock* block = renderer->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const FastPropertyName mainTex("_MainTex");
    // Records are matched by the index of the name, which is how the block identifies its entries.
    // The pointer stays null if no record has it.
    const CustomPropertyRecord* textureRecord = nullptr;
    for (uint64_t i = 0; i < block->GetRecords().Size(); ++i)
        if (block->GetRecords()[i].nameIndex == mainTex.index)
            textureRecord = &block->GetRecords()[i];
    ASSERT_NE(textureRecord, nullptr);
    EXPECT_EQ(textureRecord->textureDimension, 2);
    uint32_t textureWord = 0;
    memcpy(&textureWord, &block->GetValues()[static_cast<uint64_t>(textureRecord->valueOffset)], 4);
    EXPECT_EQ(textureWord, texture->GetPaddedTextureID().value);
    EXPECT_NE(textureWord, 0u);
    const float* texelSize = BlockValues(*block, "_MainTex_TexelSize", 4);
    ASSERT_NE(texelSize, nullptr);
    EXPECT_EQ(std::vector<float>(texelSize, texelSize + 4), (std::vector<float>{0.25f, 0.125f, 4.0f, 8.0f}));
    EXPECT_EQ(renderer->GetCustomPropertiesHash() != 0, true);

    // Without a texture: ID 0 and a zero vector, in the same two entries.
    CustomPropertyBlock empty;
    // Works on a block that belongs to no renderer. Both entries are written even without a
    // texture, so the layout of the block does not depend on there being one.
    SpriteRenderer::SetTextureProperties(empty, nullptr);
    EXPECT_EQ(empty.GetRecords().Size(), 2u);
    const float* zero = BlockValues(empty, "_MainTex_TexelSize", 4);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(std::vector<float>(zero, zero + 4), (std::vector<float>{0, 0, 0, 0}));
    // The first record is the texture entry. No memcpy is needed here, because an ID of 0 has all
    // bits clear and reads as 0.0 in a float slot.
    EXPECT_EQ(empty.GetValues()[static_cast<uint64_t>(empty.GetRecords()[0].valueOffset)], 0.0f);
}

// Follows one renderer through three changes: the same sprite again, a reference that does not
// resolve, then the first sprite once more.
TEST_F(SpriteRendererTest, SpriteChangesMarkBoundsOnlyWhenTheSpriteDiffersAndUnresolvedOnesKeepTheTexture)
{
    Texture2D* texture = NewTexture(2, 2);
    SpriteRenderer* renderer = RendererWithIndices(6, texture);
    const PPtr<Sprite> sprite = renderer->GetSprite();
    // Computing the world box clears the dirty flag, which gives the checks below a known start.
    // The hash taken next serves as the baseline for the property block.
    renderer->GetWorldAABB();
    ASSERT_FALSE(renderer->IsBoundsDirty());
    const uint32_t hash = renderer->GetCustomPropertiesHash();

    renderer->SetSprite(sprite);
    EXPECT_FALSE(renderer->IsBoundsDirty());
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), hash);

    // An unresolved sprite: dirty bounds that come out as a zero box, and the block keeps the last texture.
    renderer->SetSprite(PPtr<Sprite>(424242));
    EXPECT_TRUE(renderer->IsBoundsDirty());
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), hash);
    // Width 2 is still that of the last resolved texture, so the unchanged hash is confirmed by
    // the values themselves.
    const float* texelSize = BlockValues(*renderer->GetCustomProperties(), "_MainTex_TexelSize", 4);
    ASSERT_NE(texelSize, nullptr);
    EXPECT_EQ(texelSize[2], 2.0f);
    renderer->GetWorldAABB();
    EXPECT_EQ(renderer->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
    // Both counts start at 1, so a getter that returned early without writing them would fail the
    // check. Being unsigned and small, they add up to 0 only when both are 0.
    uint32_t indexCount = 1, vertexCount = 1;
    renderer->GetGeometrySize(indexCount, vertexCount);
    EXPECT_EQ(indexCount + vertexCount, 0u);

    // Back to the sprite: its bounds (a 100-pixel rect at 100 pixels per unit) return.
    renderer->SetSprite(sprite);
    renderer->GetWorldAABB();
    EXPECT_NEAR(renderer->GetLocalAABB().m_Extent.x, 0.5f, 1e-6f);
}

// A sprite can resolve and still have nothing to draw. The test covers the direct Render call and
// the merged path, where neither may open a chunk or begin a batch.
TEST_F(SpriteRendererTest, ASpriteLoadedWithoutGeometryDrawsNothingByEitherPath)
{
    StoredSpriteDesc desc;
    desc.indices = {0, 1, 7};  // reaches past the four vertices: the loader keeps no geometry
    Sprite* sprite = nullptr;
    {
        // The capture lasts just for the load, so the one expected message is counted here and
        // later messages are not swallowed.
        LogCapture log;
        sprite = ReadStoredSprite(desc);
        EXPECT_EQ(log.Count("keeps no geometry"), 1) << log.All();
    }
    SpriteRenderer* a = NewSpriteRenderer("a");
    SpriteRenderer* b = NewSpriteRenderer("b");
    a->SetSprite(PPtr<Sprite>(sprite));
    b->SetSprite(PPtr<Sprite>(sprite));
    // Starts at a non-null address on purpose: the null seen afterwards proves that GetGeometry
    // wrote it.
    const void* vertices = this;
    const uint16_t* indices = nullptr;
    a->GetGeometry(vertices, indices);
    EXPECT_EQ(vertices, nullptr);

    device->ClearCalls();
    a->Render(0, channels);
    // Two renderers are needed here, since a run of one would only repeat the direct Render path
    // above.
    DrawThroughBatcher({a, b});
    EXPECT_EQ(device->dynamic.chunks, 0);
    EXPECT_TRUE(CallsStartingWith({"DynamicBatch"}).empty());
}

TEST_F(SpriteRendererTest, StoredFormFollowsTheRendererPartAndReadsBack)
{
    Texture2D* texture = NewTexture(2, 2);
    SpriteRenderer* renderer = RendererWithIndices(6, texture);
    renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    std::vector<uint8_t> rendererBytes;
    {
        // A renderer of the same class with no sprite set. Its stored size must equal that of the
        // full one, which shows that the sprite and tint change values but not the length.
        SpriteRenderer* bare = NewSpriteRenderer("bare");
        rendererBytes = WriteObjectToBytes(*bare, 0);
    }
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*renderer, 0);
    // The sprite reference (two words) and four colour floats follow the renderer part.
    ASSERT_EQ(bytes.size(), rendererBytes.size());
    // 2 x 4 bytes of reference and 4 x 4 bytes of colour make 24. Blue is the third colour float,
    // at 8 + 2 x 4 = 16 bytes into this tail.
    const size_t tail = bytes.size() - 24;
    uint32_t spriteID = 0;
    float blue = 0;
    memcpy(&spriteID, bytes.data() + tail, 4);
    memcpy(&blue, bytes.data() + tail + 16, 4);
    EXPECT_EQ(static_cast<InstanceID>(spriteID), renderer->GetSprite().GetInstanceID());
    EXPECT_EQ(blue, 0.75f);

    SpriteRenderer* copy = NewSpriteRenderer("copy");
    // The read must consume every byte written. OnAfterLoad then finishes the load, after which
    // the copy must have the texture entries in its own block.
    ASSERT_EQ(ReadObjectFromBytes(bytes, *copy, 64, 0), bytes.size());
    copy->OnAfterLoad(0);
    EXPECT_EQ(copy->GetSprite(), renderer->GetSprite());
    EXPECT_EQ(copy->GetColor(), renderer->GetColor());
    EXPECT_FALSE(copy->GetCastShadows());
    ASSERT_NE(copy->GetCustomProperties(), nullptr);
    EXPECT_NE(BlockValues(*copy->GetCustomProperties(), "_MainTex_TexelSize", 4), nullptr);
}

// The default material is available only after the graphics startup callbacks ran, so one renderer
// is made before them and one after.
TEST_F(SpriteRendererTest, AResetRendererHoldsTheDefaultMaterialOnceGraphicsStarted)
{
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    ASSERT_NE(registry, nullptr);
    // Instance IDs of the registry's entries come from InstanceIDOfLocalID, so the ID the loader
    // must answer has to be searched for after this call.
    registry->Initialize(&InstanceIDOfLocalID);
    gDefaultMaterialID = 0;
    // Name and class must both match. The entry's name has the .mat ending, while the material
    // that LoadBuiltin makes is named without it.
    for (const BuiltinAssetEntry& entry : registry->GetEntries())
        if (strcmp(entry.name, "Sprites-Default.mat") == 0 && entry.classID == ClassIDs::Material)
            gDefaultMaterialID = entry.instanceID;
    ASSERT_NE(gDefaultMaterialID, 0);
    PersistentObjectLoader loader;
    loader.loadObject = &LoadBuiltin;
    SetPersistentObjectLoader(loader);

    // Before graphics start the slot is empty; shadows are off either way.
    SpriteRenderer* early = NewSpriteRenderer("early");
    ASSERT_EQ(early->GetMaterialCount(), 1);
    EXPECT_TRUE(early->GetMaterial(0).IsNull());
    EXPECT_FALSE(early->GetCastShadows());
    EXPECT_FALSE(early->GetReceiveShadows());

    // Runs the registered startup callbacks by hand. The loader has to be in place by now, or the
    // material could not be found.
    GetGlobalCallbackLists()[kGraphicsStartupFinishedCallbacks].Invoke();
    SpriteRenderer* late = NewSpriteRenderer("late");
    ASSERT_EQ(late->GetMaterialCount(), 1);
    Material* material = late->GetMaterial(0).Resolve();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Sprites-Default");
    // Pointer equality shows that the renderer shares the one default material and has not made a
    // copy of it.
    EXPECT_EQ(SpriteRenderer::GetDefaultMaterial(), material);
}
} // namespace

// A draw takes everything it reads of a renderer's sprite from one resolution of the reference: the sprite, its
// vertices and indices and their counts, all from the sprite's own render data; an unresolved sprite gives nothing,
// a sprite without geometry gives itself and no geometry.
TEST_F(SpriteRendererTest, DrawGeometryIsTakenFromOneResolutionOfTheSpriteAndMatchesItsRenderData)
{
    // Three renderers cover the three outcomes: a sprite with geometry, a reference to no object,
    // and a sprite whose geometry was refused because index 9 lies past its four vertices.
    SpriteRenderer* small = NewSpriteRenderer("small");
    StoredSpriteDesc smallDesc;
    smallDesc.indices = {0, 1, 2, 2, 1, 3};
    Sprite* smallSprite = ReadStoredSprite(smallDesc);
    small->SetSprite(PPtr<Sprite>(smallSprite));
    SpriteRenderer* unresolved = NewSpriteRenderer("unresolved");
    unresolved->SetSprite(PPtr<Sprite>(135791));
    StoredSpriteDesc brokenDesc;
    brokenDesc.indices = {0, 1, 9};
    Sprite* broken = nullptr;
    {
        LogCapture log;
        broken = ReadStoredSprite(brokenDesc);
    }
    SpriteRenderer* empty = NewSpriteRenderer("empty");
    empty->SetSprite(PPtr<Sprite>(broken));

    // The pointers are compared with the data of the sprite's own vectors, so the geometry is a
    // view and not a copy. It must not be kept past the sprite's destruction or a change to its
    // render data.
    const SpriteRenderer::Geometry smallGeometry = small->GetDrawGeometry();
    const SpriteRenderData& data = smallSprite->GetRenderData();
    EXPECT_EQ(smallGeometry.sprite, smallSprite);
    EXPECT_EQ(smallGeometry.vertices, static_cast<const void*>(data.vertices.data()));
    EXPECT_EQ(smallGeometry.indices, data.indices.data());
    EXPECT_EQ(smallGeometry.indexCount, smallDesc.indices.size());
    EXPECT_EQ(smallGeometry.vertexCount, data.vertices.size());
    // Without this, the comparison of counts above would also pass for a sprite that had lost its
    // geometry.
    ASSERT_NE(smallGeometry.vertexCount, 0u);

    const SpriteRenderer::Geometry none = unresolved->GetDrawGeometry();
    EXPECT_EQ(none.sprite, nullptr);
    EXPECT_EQ(none.vertices, nullptr);
    EXPECT_EQ(none.indices, nullptr);
    EXPECT_EQ(none.indexCount + none.vertexCount, 0u);

    // Here the sprite is set while the pointers are null, so a caller must check the geometry as
    // well as the sprite before drawing.
    const SpriteRenderer::Geometry bare = empty->GetDrawGeometry();
    EXPECT_EQ(bare.sprite, broken);
    EXPECT_EQ(bare.vertices, nullptr);
    EXPECT_EQ(bare.indices, nullptr);
    EXPECT_EQ(bare.indexCount + bare.vertexCount, 0u);

    // The older per-part getters read the same.
    uint32_t indexCount = 0, vertexCount = 0;
    small->GetGeometrySize(indexCount, vertexCount);
    EXPECT_EQ(indexCount, smallGeometry.indexCount);
    EXPECT_EQ(vertexCount, smallGeometry.vertexCount);
    for (SpriteRenderer* renderer : {small, unresolved, empty})
        DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
}

// The renderer keeps the sprite it resolved between frames; what it hands out must still follow a destroyed sprite,
// a new reference and an ID whose object appears only later.
TEST_F(SpriteRendererTest, TheKeptSpriteFollowsItsDestructionANewReferenceAndALaterLoad)
{
    // The two sprites have 3 and 6 indices, so the counts as well as the pointers show which one
    // is being handed out.
    StoredSpriteDesc firstDesc;
    firstDesc.indices = {0, 1, 2};
    Sprite* first = ReadStoredSprite(firstDesc);
    StoredSpriteDesc secondDesc;
    secondDesc.indices = {0, 1, 2, 2, 1, 3};
    Sprite* second = ReadStoredSprite(secondDesc);
    SpriteRenderer* renderer = NewSpriteRenderer("kept");
    renderer->SetSprite(PPtr<Sprite>(first));
    EXPECT_EQ(renderer->GetDrawGeometry().sprite, first);
    EXPECT_EQ(renderer->GetDrawGeometry().indexCount, 3u);

    // Another object going away does not change what the reference names.
    DestroyObjectWithChecks(NewTexture(1, 1), true);
    EXPECT_EQ(renderer->GetDrawGeometry().sprite, first);

    renderer->SetSprite(PPtr<Sprite>(second));
    EXPECT_EQ(renderer->GetDrawGeometry().sprite, second);
    EXPECT_EQ(renderer->GetDrawGeometry().indexCount, 6u);

    // The sprite is destroyed while the renderer still refers to it. The reference must read as
    // null at once, with no SetSprite call in between, or a draw would use freed memory.
    DestroyObjectWithChecks(second, true);
    EXPECT_EQ(renderer->GetDrawGeometry().sprite, nullptr);
    uint32_t indexCount = 1, vertexCount = 1;
    renderer->GetGeometrySize(indexCount, vertexCount);
    EXPECT_EQ(indexCount + vertexCount, 0u);

    // An ID of no object reads null until an object takes it; nothing stale is kept for it.
    const InstanceID laterID = 975310;
    renderer->SetSprite(PPtr<Sprite>(laterID));
    // Asking before the object exists matters: if this miss were remembered, the check after the
    // creation below would still see null.
    EXPECT_EQ(renderer->GetDrawGeometry().sprite, nullptr);
    auto* later = static_cast<Sprite*>(
        Object::CreateFromClassID(ClassIDs::Sprite, laterID, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(renderer->GetDrawGeometry().sprite, later);

    // The second sprite was already destroyed above, so only the first and the late one are left
    // to remove, along with the renderer's game object.
    DestroyObjectWithChecks(first, true);
    DestroyObjectWithChecks(later, true);
    DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
}
