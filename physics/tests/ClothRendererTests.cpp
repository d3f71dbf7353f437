// ClothRendererTests: the cloth's vertex buffer on the recording device (channels, layout, colours, refills), its
// bounds, its pause while unseen and its stored form.
#include <cstring>
#include <memory>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "kits/physics/Cloth.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/tests/ClothTestSupport.h"

namespace
{
using Tavix::InteractiveCloth;

// Turns a mask into bindings: bit c binds shader channel c, with 0 as the second argument.
// Channels(1 | 2 | 8) binds channels 0, 1 and 3 and leaves the others unbound.
VertexChannelBindings Channels(uint32_t mask)
{
    VertexChannelBindings bindings;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        if ((mask & (1u << c)) != 0)
            bindings.Bind(c, 0);
    return bindings;
}

// Puts a recording device in place as the main device around each test. The member cloth and the
// inherited sheet describe the cloth made last, so a test that makes several must read them before
// the next one is made.
class ClothRendererTest : public ClothTest
{
protected:
    void SetUp() override
    {
        ClothTest::SetUp();
        RecordingGfxCapabilities capabilities;
        // Set before the device is built, because the device takes its capabilities through the
        // constructor. The tests below read the buffer it makes.
        capabilities.makesBuffers = true;
        device = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(device.get());
    }
    void TearDown() override
    {
        // The base tears down first, while the recording device is still the main one. The global
        // pointer is then cleared before the device is freed, so it never points at a destroyed
        // device.
        ClothTest::TearDown();
        SetMainGfxDevice(nullptr);
        device.reset();
    }

    // A cloth and its renderer on one game object at the position.
    ClothRenderer* Make(const ClothSheetOptions& options, const Vector3f& position = Vector3f(0.0f, 2.0f, 0.0f))
    {
        // The cloth joins the object before the renderer does, so a built cloth is already there
        // when the renderer is added.
        GameObject* gameObject = MakeGameObject("Cloth", position);
        cloth = AddCloth(gameObject, MakeSheet(options));
        auto* renderer = Create<ClothRenderer>(ClassIDs::ClothRenderer);
        renderer->Reset();
        gameObject->AddComponentInternal(renderer);
        return renderer;
    }

    // The cast holds because the main device here is the recording one. The pointer is
    // dereferenced unchecked, so the renderer must already have a buffer.
    RecordingVBO& Buffer(ClothRenderer& renderer) { return *static_cast<RecordingVBO*>(renderer.GetVertexBuffer()); }

    std::unique_ptr<RecordingGfxDevice> device;
    InteractiveCloth* cloth = nullptr;
};

TEST_F(ClothRendererTest, AvailableAndMissingChannelsWithAndWithoutUv)
{
    struct Case
    {
        const char* name;
        bool uv;
        bool tangents;
        uint32_t requested;
        uint32_t missing;
    };
    // The masks follow channel order: 1 position, 2 normal, 4 colour, 8 uv, 16 second uv, 32
    // tangent. Colours never count as missing, even though none of these meshes has any, because
    // white stands in for them.
    const Case cases[] = {
        {"uv asked and there", true, false, 1 | 2 | 8, 0},
        {"uv asked, none", false, false, 1 | 2 | 8, 8},
        {"uv2 and tangents asked, none", true, false, 1 | 16 | 32, 16 | 32},
        {"tangents there", true, true, 1 | 32, 0},
        {"colours always", false, false, 1 | 4, 0},
    };
    for (const Case& c : cases)
    {
        ClothSheetOptions options;
        options.uv = c.uv;
        options.tangents = c.tangents;
        // A new cloth and renderer for each case, so that no earlier fill can decide which
        // channels are found.
        ClothRenderer* renderer = Make(options);
        ASSERT_NE(renderer->GetVertexBuffer(), nullptr) << c.name;
        EXPECT_EQ(renderer->FillVertexBuffer(c.requested), c.missing) << c.name;
        EXPECT_EQ(renderer->GetMissingChannels(), c.missing) << c.name;
        // What was filled is the request without the missing bits: 1 | 16 | 32 is 49, and taking
        // away 48 leaves 1, the positions alone.
        EXPECT_EQ(renderer->GetFilledChannels(), c.requested & ~c.missing) << c.name;
    }
}

TEST_F(ClothRendererTest, TheBufferInterleavesTheChannelsInOrderWithWhiteForMissingColours)
{
    ClothSheetOptions options;
    // Two cells a side give 3 x 3 = 9 vertices and 2 * 2 * 6 = 24 indices. No row is duplicated,
    // so buffer vertex i is also mesh vertex i and can be compared with the sheet directly.
    options.cells = 2;
    ClothRenderer* renderer = Make(options);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    // Asked in any order, laid out in channel order: position 12, normal 12, colour 4, uv 8.
    renderer->FillVertexBuffer(8 | 1 | 4 | 2);
    RecordingVBO& vbo = Buffer(*renderer);
    const VertexBufferData& data = vbo.lastVertexData;
    const uint32_t stride = 36;
    EXPECT_EQ(data.streams[0].stride, stride);
    EXPECT_EQ(data.streams[0].channelMask, 15u);
    // Each offset is the sum of the sizes before it: 0, then 12, 12 + 12 = 24 and 24 + 4 = 28. The
    // last 8 bytes end at 36, which is the stride.
    const uint8_t offsets[] = {0, 12, 24, 28};
    const uint8_t formats[] = {kVertexFormatFloat, kVertexFormatFloat, kVertexFormatColor, kVertexFormatFloat};
    const uint8_t dimensions[] = {3, 3, 4, 2};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(data.channels[c].offset, offsets[c]) << c;
        EXPECT_EQ(data.channels[c].format, formats[c]) << c;
        EXPECT_EQ(data.channels[c].dimension, dimensions[c]) << c;
    }
    // Dimension 0 marks a channel that is not in the buffer; tangents were not asked for.
    EXPECT_EQ(data.channels[kShaderChannelTangent].dimension, 0);
    ASSERT_EQ(data.vertexCount, 9);
    ASSERT_EQ(vbo.vertexBytes.size(), size_t(9) * stride);
    // No colours in the mesh: white, one per current vertex.
    EXPECT_EQ(cloth->colors.size(), cloth->currentPositions->size());
    for (int i = 0; i < 9; ++i)
    {
        const uint8_t* at = vbo.vertexBytes.data() + size_t(i) * stride;
        float position[3], uv[2];
        uint32_t color = 0;
        // Copied out with memcpy because the buffer is plain bytes, and reading it through a float
        // pointer would break the aliasing rules.
        std::memcpy(position, at, 12);
        std::memcpy(&color, at + 24, 4);
        std::memcpy(uv, at + 28, 8);
        // Compared exactly: the buffer must hold the cloth's own floats, not values worked out
        // again.
        EXPECT_EQ(position[0], (*cloth->currentPositions)[i].x) << i;
        EXPECT_EQ(position[2], (*cloth->currentPositions)[i].z) << i;
        EXPECT_EQ(color, 0xFFFFFFFFu) << i;
        EXPECT_EQ(uv[0], sheet.uv[i].x) << i;
        EXPECT_EQ(uv[1], sheet.uv[i].y) << i;
    }
    EXPECT_EQ(vbo.indices.size(), sheet.indices.size());
    for (size_t i = 0; i < sheet.indices.size(); ++i)
        EXPECT_EQ(vbo.indices[i], sheet.indices[i]);
}

TEST_F(ClothRendererTest, RefillsOnlyForNewResultsNewChannelsOrLostContents)
{
    ClothRenderer* renderer = Make({});
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    const VertexChannelBindings basic = Channels(1 | 2);
    renderer->Render(0, basic);
    EXPECT_EQ(renderer->GetRefillCount(), 1u) << "the first results";
    // Filling the buffer sets the reported count back to 0. With no step in between, the next
    // Render finds nothing new and draws from the buffer as it is.
    EXPECT_EQ(cloth->reportedVertexCount, 0u) << "consumed";
    renderer->Render(0, basic);
    EXPECT_EQ(renderer->GetRefillCount(), 1u) << "nothing new";
    FixedSteps(1);
    renderer->Render(0, basic);
    EXPECT_EQ(renderer->GetRefillCount(), 2u) << "a step's results";
    // No step has run since the last fill, so the uv bit alone forces this refill.
    renderer->Render(0, Channels(1 | 2 | 8));
    EXPECT_EQ(renderer->GetRefillCount(), 3u) << "a channel not in the buffer";
    // The buffer now holds 1 | 2 | 8, which covers 1 | 2, so the narrower request is served
    // without a refill.
    renderer->Render(0, basic);
    EXPECT_EQ(renderer->GetRefillCount(), 3u) << "fewer channels are there already";
    // Set by hand to play a device that has lost the buffer's contents; neither the results nor
    // the channels have changed.
    Buffer(*renderer).vertexBufferLost = true;
    renderer->Render(0, basic);
    EXPECT_EQ(renderer->GetRefillCount(), 4u) << "lost contents";
    // Every draw names the triangles and the render vertices.
    const std::string draw = "DrawVBO 0 " + std::to_string(sheet.indices.size()) + " 0 0 " +
                             std::to_string(sheet.weldedCount);
    // The default sheet has 4 x 4 cells, so the text is "DrawVBO 0 96 0 0 25". Render ran six
    // times and refilled four times: the two calls that skipped the refill must still have drawn.
    int draws = 0;
    for (const std::string& call : device->Calls())
        draws += call == draw;
    EXPECT_EQ(draws, 6);
}

TEST_F(ClothRendererTest, BoundsComeFromThePositionsAndLocalBoundsThroughTheInversePose)
{
    // Turned a quarter about y (local x along world -z), at (3, 2, 1): the sheet spans x 3..4, z -1..0 in world.
    GameObject* gameObject = MakeGameObject("Cloth", Vector3f(3.0f, 2.0f, 1.0f));
    const float half = std::sqrt(0.5f);
    // This pose takes the local point (x, 0, z) to (3 + z, 2, 1 - x). The corner (1, 0, 1) lands
    // at (4, 2, 0), so the box has its centre at (3.5, 2, 0.5) and no height.
    gameObject->FindTransform()->SetWorldRotation(Quaternionf(0.0f, half, 0.0f, half));
    cloth = AddCloth(gameObject, MakeSheet({}));
    auto* renderer = Create<ClothRenderer>(ClassIDs::ClothRenderer);
    renderer->Reset();
    gameObject->AddComponentInternal(renderer);
    // Nothing is rendered in this test, so the transform update is run by hand before the cached
    // box is read.
    renderer->UpdateTransformInfo();
    const AABB& world = renderer->GetCachedWorldAABB();
    EXPECT_NEAR(world.m_Center.x, 3.5f, 1e-5f);
    EXPECT_NEAR(world.m_Center.y, 2.0f, 1e-5f);
    EXPECT_NEAR(world.m_Center.z, 0.5f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.x, 0.5f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.y, 0.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.z, 0.5f, 1e-5f);
    // Back in the object's frame: the sheet's own square from (0, 0, 0) to (1, 0, 1).
    const AABB& local = renderer->GetLocalAABB();
    EXPECT_NEAR(local.m_Center.x, 0.5f, 1e-5f);
    EXPECT_NEAR(local.m_Center.z, 0.5f, 1e-5f);
    EXPECT_NEAR(local.m_Extent.x, 0.5f, 1e-5f);
    EXPECT_NEAR(local.m_Extent.z, 0.5f, 1e-5f);
    // The cloth's positions are already in world space. With the object's own matrix the pose
    // would be applied twice.
    EXPECT_TRUE(renderer->GetWorldMatrix().IsIdentity(1e-6f));
}

TEST_F(ClothRendererTest, InvisibilityPausesTheClothAndVisibilityLeavesTheCountWhereItWas)
{
    ClothRenderer* renderer = Make({});
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    cloth->AddPauseRequest(true);  // another pause in force
    cloth->AddPauseRequest(false);
    // The checks below are relative to this count, so they do not depend on how many other pauses
    // there are.
    const int32_t before = cloth->GetPauseCount();
    renderer->NotifyBecameInvisible();
    EXPECT_TRUE(renderer->IsPausedByVisibility());
    EXPECT_EQ(cloth->GetPauseCount(), before + 1);
    EXPECT_TRUE(cloth->GetKitCloth()->isSleeping());
    // The renderer remembers that it has asked. A second request would not be matched, as becoming
    // visible takes back just one, and the cloth would stay asleep.
    renderer->NotifyBecameInvisible();  // no second request
    EXPECT_EQ(cloth->GetPauseCount(), before + 1);
    renderer->NotifyBecameVisible();
    EXPECT_FALSE(renderer->IsPausedByVisibility());
    EXPECT_EQ(cloth->GetPauseCount(), before);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());

    // With the option off, the same notification must leave both the count and the cloth alone.
    renderer->m_PauseWhenNotVisible = false;
    renderer->NotifyBecameInvisible();
    EXPECT_EQ(cloth->GetPauseCount(), before);
    EXPECT_FALSE(cloth->GetKitCloth()->isSleeping());
}

TEST_F(ClothRendererTest, StoredFormIsTheRendererPartAndOneByte)
{
    auto* renderer = Create<ClothRenderer>(ClassIDs::ClothRenderer);
    renderer->m_PauseWhenNotVisible = false;
    StoredBytes expected;
    // The bytes are written out field by field in stored order, so a field that is moved, widened
    // or padded differently fails the comparison.
    expected.Int(0).Int(0);                       // m_GameObject
    expected.Byte(1).Byte(1).Byte(1).Byte(0xFF);  // enabled, cast, receive, no lightmap
    expected.Float(1).Float(1).Float(0).Float(0); // m_LightmapTilingOffset
    expected.Int(0).Int(0);                       // no materials, no subset indices
    expected.Int(0).Int(0);                       // m_StaticBatchRoot
    expected.Byte(0).Align();                     // m_UseLightProbes
    expected.Int(0).Int(0);                       // m_LightProbeAnchor
    expected.Int(0);                              // m_SortingLayerID
    expected.Byte(0).Byte(0).Align();             // m_SortingOrder
    expected.Byte(0);                             // m_PauseWhenNotVisible, no alignment after it
    EXPECT_EQ(WriteStoredForm(*renderer), expected.bytes);
    auto* read = Create<ClothRenderer>(ClassIDs::ClothRenderer);
    // No padding follows the flag, so the last byte is the flag itself. Turning it to 1 shows that
    // reading takes the value from the bytes.
    expected.bytes.back() = 1;
    // ReadStoredForm returns how many bytes were consumed; anything but the full size means that
    // the read and written layouts differ.
    ASSERT_EQ(ReadStoredForm(*read, expected.bytes), expected.bytes.size());
    EXPECT_TRUE(read->m_PauseWhenNotVisible);
    EXPECT_EQ(WriteStoredForm(*read), expected.bytes);
}
} // namespace
