// Tests of the mesh's device buffer on the recording device: one upload per change, the channels it carries,
// dynamic meshes, and the upload that frees a loaded mesh's CPU copy.
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/tests/MeshTestSupport.h"

namespace
{
// Channel masks carry one bit per shader channel, so sets of channels are combined with | and
// tested with &.
constexpr uint32_t kPosition = 1u << kShaderChannelVertex;
constexpr uint32_t kColor = 1u << kShaderChannelColor;
constexpr uint32_t kUv = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUv2 = 1u << kShaderChannelTexCoord1;
} // namespace

// The device records its calls as text, so comparing the whole list shows both what was uploaded
// and that nothing else was. ClearCalls before a step limits the list to that step.
TEST_F(MeshTest, BufferIsFilledOncePerChangeAndOnlyWithWhatChanged)
{
    Mesh* mesh = NewQuad();
    device->ClearCalls();
    // The vertex call expected below reads as 4 vertices, channel mask 25 and 80 bytes: 25 is 1
    // for position, 8 for the uv and 16 for the second uv, and 80 is 4 vertices of 20 bytes.
    RecordingVBO* vbo = SharedBuffer(*mesh, kPosition);
    ASSERT_NE(vbo, nullptr);
    // Position and uv in one stream of 20-byte vertices; the second uv is described by the first one's record.
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"CreateVBO", "UpdateVertexData 4 25 80", "UpdateIndexData 6 1"}));
    EXPECT_EQ(vbo->indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    device->ClearCalls();
    // With nothing changed since the last request, the same buffer comes back and no call is
    // recorded.
    EXPECT_EQ(SharedBuffer(*mesh, kPosition), vbo);
    EXPECT_TRUE(device->Calls().empty());

    const Vector3f moved[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // Two changes before the next request cost one upload, because the setter leaves the upload to
    // the request. The indices did not change, so no index call may appear either.
    mesh->SetVertices(moved, 4);
    mesh->SetVertices(moved, 4);
    EXPECT_EQ(SharedBuffer(*mesh, kPosition), vbo);
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"UpdateVertexData 4 25 80"}));
    float x = 0;
    // Vertex 1 starts at byte 20, one stride in, and its x comes first. memcpy reads the float
    // without assuming that the byte array is aligned for it.
    memcpy(&x, vbo->vertexBytes.data() + 20, sizeof(x));
    EXPECT_EQ(x, 2.0f);

    device->ClearCalls();
    const int32_t one[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(one, 3, 0));
    SharedBuffer(*mesh, kPosition);
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"UpdateIndexData 3 1"}));
    // These counters belong to the buffer and ClearCalls does not reset them: the two vertex
    // uploads are the first fill and the move, the two index uploads the first fill and the
    // shorter list.
    EXPECT_EQ(vbo->vertexUploads, 2);
    EXPECT_EQ(vbo->indexUploads, 2);
}

// A request with mask 0 still brings position. A wider request adds to the set and uploads the
// vertices again, while a later narrower one neither shrinks the set nor uploads, so draws with
// different needs can take turns on one buffer without refilling it.
TEST_F(MeshTest, UploadedChannelsOnlyGrow)
{
    Mesh* mesh = NewQuad();
    SharedBuffer(*mesh, 0);
    EXPECT_EQ(mesh->GetUploadedChannels(), kPosition);
    RecordingVBO* vbo = SharedBuffer(*mesh, kUv);
    EXPECT_EQ(mesh->GetUploadedChannels(), kPosition | kUv);
    EXPECT_EQ(vbo->vertexUploads, 2);
    SharedBuffer(*mesh, kPosition);
    EXPECT_EQ(mesh->GetUploadedChannels(), kPosition | kUv);
    EXPECT_EQ(vbo->vertexUploads, 2);
}

// Unlike a missing second uv, missing colours are added to the mesh itself, so requesting a buffer
// can change GetChannelMask and the CPU vertex layout.
TEST_F(MeshTest, DrawNeedingColoursGivesTheMeshAWhiteColourChannel)
{
    Mesh* mesh = NewQuad();
    ASSERT_EQ(mesh->GetChannelMask() & kColor, 0u);
    RecordingVBO* vbo = SharedBuffer(*mesh, kPosition | kColor);
    EXPECT_EQ(mesh->GetChannelMask(), kPosition | kColor | kUv);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Element<uint32_t>(*mesh, kShaderChannelColor, v), 0xFFFFFFFFu);
    const VertexChannelDesc& color = vbo->lastVertexData.channels[kShaderChannelColor];
    EXPECT_EQ(color.format, kVertexFormatColor);
    // A colour is one packed 4-byte element, hence dimension 1 and the 4 bytes copied below.
    EXPECT_EQ(color.dimension, 1);
    uint32_t uploaded = 0;
    // Reads the last vertex, 3 strides in. Stride and offset come from the uploaded record because
    // the added channel changed the layout.
    memcpy(&uploaded, vbo->vertexBytes.data() + vbo->lastVertexData.streams[0].stride * 3 + color.offset, 4);
    EXPECT_EQ(uploaded, 0xFFFFFFFFu);
    // The positions survived the new layout.
    EXPECT_EQ(Positions(*mesh)[2], (Vector3f{1, 1, 0}));
}

TEST_F(MeshTest, MissingUv2TakesTheUvRecord)
{
    Mesh* mesh = NewQuad();
    RecordingVBO* vbo = SharedBuffer(*mesh, kUv2);
    const VertexChannelDesc& uv = vbo->lastVertexData.channels[kShaderChannelTexCoord0];
    const VertexChannelDesc& uv2 = vbo->lastVertexData.channels[kShaderChannelTexCoord1];
    EXPECT_EQ(uv2.dimension, 2);
    EXPECT_EQ(uv2.offset, uv.offset);
    EXPECT_EQ(uv2.stream, uv.stream);
    // The stream's mask names the second uv as well, so that it agrees with the channel records:
    // both uvs are read from the same bytes.
    EXPECT_EQ(vbo->lastVertexData.streams[uv.stream].channelMask, kPosition | kUv | kUv2);
    // The mesh itself still has no second uv.
    EXPECT_EQ(mesh->GetChannelMask(), kPosition | kUv);

    // A real second uv keeps its own record.
    const Vector2f second[] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    mesh->SetUv(1, second, 4);
    // The request, not the setter, brings the buffer's description up to date, so the buffer is
    // fetched again before its records are compared.
    vbo = SharedBuffer(*mesh, kUv2);
    EXPECT_NE(vbo->lastVertexData.channels[kShaderChannelTexCoord1].offset,
              vbo->lastVertexData.channels[kShaderChannelTexCoord0].offset);
}

TEST_F(MeshTest, AfterClearTheBufferIsDeletedAndNoneIsReturned)
{
    Mesh* mesh = NewQuad();
    ASSERT_NE(SharedBuffer(*mesh, 0), nullptr);
    device->ClearCalls();
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
    ASSERT_EQ(device->Calls().size(), 1u);
    // rfind with position 0 tests for a prefix, so whatever the record says after the name is not
    // compared.
    EXPECT_EQ(device->Calls()[0].rfind("DeleteVBO", 0), 0u);
    // A repeated request still returns null and creates nothing.
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
    EXPECT_EQ(CallCount("CreateVBO"), 0);
}

TEST_F(MeshTest, ABufferMadeAgainAfterADeletionGetsTheVerticesToo)
{
    Mesh* mesh = NewQuad();
    ASSERT_NE(SharedBuffer(*mesh, 0), nullptr);
    // No indices left: the buffer goes; the vertices did not change.
    ASSERT_TRUE(mesh->SetTriangles(nullptr, 0, 0));
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
    const int32_t triangles[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 3, 0));
    RecordingVBO* vbo = SharedBuffer(*mesh, 0);
    ASSERT_NE(vbo, nullptr);
    // The vertices are unchanged since their last upload, but that upload went into the deleted
    // buffer. The count of 1 belongs to the new buffer: being new is enough to make the vertices
    // due.
    EXPECT_EQ(vbo->vertexUploads, 1);
    EXPECT_EQ(vbo->lastVertexData.vertexCount, 4);
    EXPECT_EQ(vbo->indices, (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(MeshTest, IndexDescriptionCarriesEveryTopologyUsed)
{
    Mesh* mesh = NewQuad();
    mesh->SetSubMeshCount(2, false);
    const uint32_t quad[] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 1, kMeshTopologyQuads, 0));
    RecordingVBO* vbo = SharedBuffer(*mesh, 0);
    EXPECT_EQ(vbo->lastTopologyMask, (1u << kMeshTopologyTriangles) | (1u << kMeshTopologyQuads));
    // The 6 triangle indices of sub-mesh 0 and the 4 quad indices of sub-mesh 1 share one index
    // buffer, which is why the mask above has a bit for both topologies.
    EXPECT_EQ(vbo->indices.size(), 10u);
}

TEST_F(MeshTest, DynamicMeshStreamsItsBufferAndRefillsALostOne)
{
    Mesh* mesh = NewQuad();
    mesh->MarkDynamic();
    device->ClearCalls();
    // The stream mode is set before the vertex data and the dynamic flag before the index data, so
    // each upload already meets a buffer set up for streaming.
    RecordingVBO* vbo = SharedBuffer(*mesh, 0);
    EXPECT_EQ(device->Calls(),
              (std::vector<std::string>{"CreateVBO", "SetVertexStreamMode 0 2", "UpdateVertexData 4 25 80",
                                        "SetIndicesDynamic 1", "UpdateIndexData 6 1"}));
    device->ClearCalls();
    // A lost vertex buffer makes the vertices due again although the mesh did not change. The
    // stream mode is sent again with them; the indices are not.
    vbo->vertexBufferLost = true;
    SharedBuffer(*mesh, 0);
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"SetVertexStreamMode 0 2", "UpdateVertexData 4 25 80"}));
}

TEST_F(MeshTest, CopyToVBOFillsTheCallersBufferAndRefusesAMeshWithoutIndices)
{
    Mesh* mesh = NewQuad();
    // The caller owns this buffer, and the empty function discards the text of its recorded calls.
    RecordingVBO own([](std::string) {});
    EXPECT_TRUE(mesh->CopyToVBO(kPosition, own));
    EXPECT_EQ(own.vertexUploads, 1);
    EXPECT_EQ(own.indices.size(), 6u);
    mesh->Clear(true);
    RecordingVBO other([](std::string) {});
    EXPECT_FALSE(mesh->CopyToVBO(kPosition, other));
    EXPECT_EQ(other.vertexUploads, 0);
}

TEST_F(MeshTest, UnreadableLoadedMeshFreesItsCpuVerticesUnlessTheBufferReadsThem)
{
    // Each row after the first sets one condition that alone keeps the CPU vertices; the first
    // sets none and is the one case that frees them.
    const struct
    {
        const char* name;
        bool keepVertices;
        bool bufferReadsSource;
        bool skinned;
        bool expectFreed;
    } cases[] = {
        {"plain", false, false, false, true},
        {"keeps its vertices", true, false, false, false},
        {"buffer draws from the CPU copy", false, true, false, false},
        {"skinned", false, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = NewQuad();
        mesh->m_KeepVertices = c.keepVertices;
        if (c.skinned)
            mesh->m_Skin.resize(4);
        // The flag sits on the buffer, so this case needs a buffer before UploadMeshData runs.
        if (c.bufferReadsSource)
            SharedBuffer(*mesh, 0)->usingSourceVertices = true;
        device->ClearCalls();
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->GetIsReadable());
        EXPECT_EQ(mesh->GetVertexData().GetDataPointer() == nullptr, c.expectFreed);
        EXPECT_EQ(CallCount("UnloadSourceVertices"), c.expectFreed ? 1 : 0);
        // Count and channels are still reported; without keeping its vertices the buffer also got colours.
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
        // The conditional binds more weakly than || and |, so keeping the vertices or being
        // skinned selects position and uv, and the other cases add colour. The third case
        // therefore gains colours although its CPU vertices stay.
        const uint32_t expectedChannels = c.keepVertices || c.skinned ? kPosition | kUv : kPosition | kColor | kUv;
        EXPECT_EQ(mesh->GetChannelMask(), expectedChannels);
        // The CPU indices go in every case but the skinned one, even where the vertices are kept.
        EXPECT_EQ(mesh->GetIndexCount(), c.skinned ? 6u : 0u);
        if (c.expectFreed)
        {
            // The buffer is never refreshed again; what was uploaded stays.
            RecordingVBO* vbo = SharedBuffer(*mesh, kPosition | kUv2);
            ASSERT_NE(vbo, nullptr);
            EXPECT_EQ(vbo->lastVertexData.vertexCount, 4);
            // The device still holds the 6 indices while the mesh itself reports 0 and
            // GetTriangles returns an empty list.
            EXPECT_EQ(vbo->indices.size(), 6u);
            std::vector<uint32_t> triangles;
            mesh->GetTriangles(triangles, 0);
            EXPECT_TRUE(triangles.empty());
        }
    }
}

TEST_F(MeshTest, NoDeviceMeansNoBufferAndTheCpuCopyStays)
{
    SetMainGfxDevice(nullptr);
    Mesh* mesh = NewQuad();
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
    mesh->UploadMeshData(true);
    // With no buffer to hold the geometry, the CPU arrays are its sole copy, so UploadMeshData has
    // to leave vertices and indices in place.
    EXPECT_NE(mesh->GetVertexData().GetDataPointer(), nullptr);
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
    // The fixture still owns the device, so it is made the main one again for whatever runs after
    // the test body.
    SetMainGfxDevice(device.get());
}
