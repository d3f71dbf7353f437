// Tests of index joining and the device's two batch forms.
#include "gfx/DynamicBatching.h"

#include <cstring>
#include <vector>

#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "gfx/GfxDevice.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using Indices = std::vector<uint16_t>;

// Hands out its own in-memory dynamic buffer, so a test can read back the vertices, indices,
// released counts and draws of a transformed batch after it has ended. The buffer is a member, so
// the pointer is valid only while the device lives.
class BatchDevice : public RecordingGfxDevice
{
public:
    MemoryDynamicVBO dynamic;
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
};

// Indices drawn by the index batch, captured through a buffer that keeps them.
class CapturingVBO : public RecordingVBO
{
public:
    // The base class reports its calls as text to a sink; these tests look only at the captured
    // fields, so the sink drops the text.
    CapturingVBO() : RecordingVBO([](std::string) {}) {}
    // Copies the indices instead of keeping the pointer, so the test can compare them after the
    // batch has ended and its index buffer is filled again. Each draw overwrites the previous
    // capture, while the draw count adds up over the buffer's life.
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t* indices, uint32_t indexCount,
                           int32_t topology, uint32_t begin, uint32_t end, uint32_t vertexCount) override
    {
        drawn.assign(indices, indices + indexCount);
        drawnTopology = topology;
        rangeBegin = begin;
        rangeEnd = end;
        drawnVertices = vertexCount;
        ++draws;
    }
    Indices drawn;
    int32_t drawnTopology = -1;
    // The vertex range is half open: vertices 300-389 as the last mesh give an end of 390.
    uint32_t rangeBegin = 0, rangeEnd = 0, drawnVertices = 0;
    int32_t draws = 0;
};

// The tests pass these position-only bindings even when their channel mask also asks for normals,
// colours or texture coordinates. The written vertex layout follows the mask given to
// DynamicBatchBeginTransformed, not the bindings.
VertexChannelBindings PositionBindings()
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    return bindings;
}
} // namespace

// Strips are joined with degenerate triangles: the last index already in the buffer and the first
// index of the new strip are each written once more. A strip of odd length also repeats its own
// last index, so the next one starts at an even position and keeps its winding. Strips of 4 and 3
// thus take 4 + (2 + 3 + 1) = 10 indices. Triangle lists need none of this.
TEST(DynamicBatchIndices, JoiningTable)
{
    struct Case
    {
        const char* name;
        std::vector<Indices> meshes;
        bool strip;
        Indices expected;
    };
    const Case cases[] = {
        {"strips of 4 and 3", {{0, 1, 2, 3}, {4, 5, 6}}, true, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}},
        {"odd first strip repeats its last", {{0, 1, 2}, {3, 4, 5, 6}}, true, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}},
        {"triangles are copied unchanged", {{0, 1, 2}, {7, 8, 9}}, false, {0, 1, 2, 7, 8, 9}},
        {"a single strip is not joined", {{5, 6, 7, 8}}, true, {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The append call is given no buffer size, so room is the caller's concern; 64 entries are
        // ample for the longest case, which ends at 10.
        uint16_t buffer[64];
        uint32_t count = 0;
        for (const Indices& mesh : c.meshes)
        {
            const uint32_t before = count;
            // The need has to be asked before appending, because it depends on the count so far:
            // at 0 there is nothing to join to. For the second strip of the first case it is 2
            // joining + 3 + 1 padding = 6, and the count must then grow by just that much.
            const uint32_t needed = BatchIndicesNeeded(count, static_cast<uint32_t>(mesh.size()), c.strip);
            AppendBatchIndices(buffer, count, mesh.data(), static_cast<uint32_t>(mesh.size()), c.strip);
            EXPECT_EQ(count - before, needed);
        }
        EXPECT_EQ(Indices(buffer, buffer + count), c.expected);
    }
}

// Covers the copy that also moves indices to another vertex base, both joined to earlier indices
// and at the very start of a buffer.
TEST(DynamicBatchIndices, CopyWithOffsetMovesAndJoins)
{
    const uint16_t source[] = {99, 2, 3, 4};
    // The 7 stands right before the destination at buffer + 3, where the joining reads the index
    // to repeat. The result is 7, 10 as the join, then 10, 11, 12, then 12 again because three is
    // odd.
    uint16_t buffer[16] = {0, 1, 7};
    // Starting at byte 2 (index 1), source vertex 2 moves to destination vertex 10 (offset +8), joined to 7.
    const uint32_t written = CopyIndicesWithOffset(buffer + 3, source, 2, 3, 2, 10, true);
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(Indices(buffer + 3, buffer + 3 + written), (Indices{7, 10, 10, 11, 12, 12}));
    // No joining at the start of the destination; 16-bit arithmetic wraps.
    const uint16_t wrap[] = {5, 6};
    // Moving from vertex 6 to vertex 0 subtracts 6: index 5 becomes -1, stored as 0xFFFF, and
    // index 6 becomes 0. Two indices are an even count, so no padding follows either.
    EXPECT_EQ(CopyIndicesWithOffset(buffer, wrap, 0, 2, 6, 0, true), 2u);
    EXPECT_EQ(buffer[0], 0xFFFF);
    EXPECT_EQ(buffer[1], 0);
}

// The index batch passes index values through as they are: the buffer holds 0-299 although the
// announced vertices are 10-389. The vertex ranges only feed the draw's range and the statistics.
TEST(DynamicBatchIndexBatch, ThreeMeshesAreOneDrawWithBatchStatistics)
{
    BatchDevice device;
    CapturingVBO vbo;
    // The three meshes tile this buffer without gaps, so the joined triangle lists must equal it
    // again, and a lost or doubled range would show at once.
    std::vector<uint16_t> shared(300);
    for (size_t i = 0; i < shared.size(); ++i)
        shared[i] = static_cast<uint16_t>(i);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 3) = 5.0f;
    device.DynamicBatchBegin(PositionBindings(), kPrimitiveTriangles);
    // Three ranges of one buffer: 90, 120 and 90 indices over vertices 10-99, 100-219 and 300-389.
    EXPECT_TRUE(device.DynamicBatchAddMesh(10, 90, shared.data(), 0, 90));
    // The start is given in bytes and an index takes two, so index 90 is byte 180. The third mesh
    // starts at index 90 + 120 = 210, byte 420.
    EXPECT_TRUE(device.DynamicBatchAddMesh(100, 120, shared.data(), 90 * 2, 120));
    EXPECT_TRUE(device.DynamicBatchAddMesh(300, 90, shared.data(), 210 * 2, 90));
    device.DynamicBatchEnd(vbo, matrix, 0);

    EXPECT_EQ(vbo.draws, 1);
    EXPECT_EQ(vbo.drawn, shared);
    EXPECT_EQ(vbo.rangeBegin, 10u);
    // The range spans from the lowest first vertex to the highest end, 300 + 90 = 390, including
    // the unused gaps between the meshes.
    EXPECT_EQ(vbo.rangeEnd, 390u);
    // The vertex count is the sum 90 + 120 + 90 and leaves the gaps out, so it differs from the
    // width of the range, 380.
    EXPECT_EQ(vbo.drawnVertices, 300u);
    // The index batch leaves vertices untransformed, so the matrix given at the end has to become
    // the device's world matrix.
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 5.0f);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedDrawCalls, 3);
    // 300 indices make 100 triangles.
    EXPECT_EQ(stats.batchedTriangles, 100);
    EXPECT_EQ(stats.batchedVertices, 300);
}

// A refused mesh must leave the batch as it was, so that a smaller one can still be added after
// it. Both batches run on one device, which also shows that the message isn't repeated.
TEST(DynamicBatchIndexBatch, MeshPastTheBufferIsLeftOutAndLoggedOnce)
{
    BatchDevice device;
    CapturingVBO vbo;
    LogCapture log;
    // One index more than the buffer holds. Only the counts matter here, so all values are the
    // same.
    std::vector<uint16_t> big(kDynamicBatchMaxIndices + 1, 1);
    std::vector<uint16_t> small(3, 2);
    Matrix4x4f identity;
    identity.SetIdentity();

    device.DynamicBatchBegin(PositionBindings(), kPrimitiveTriangles);
    EXPECT_TRUE(device.DynamicBatchAddMesh(0, 3, small.data(), 0, 3));
    // 49,153 indices never fit; neither does a mesh that would end one index past the buffer.
    EXPECT_FALSE(device.DynamicBatchAddMesh(0, 4, big.data(), 0, kDynamicBatchMaxIndices + 1));
    // Three indices are taken already, so max - 2 more would need max + 1, while max - 3 on the
    // next line fills the buffer to its last entry.
    EXPECT_FALSE(device.DynamicBatchAddMesh(0, 4, big.data(), 0, kDynamicBatchMaxIndices - 2));
    EXPECT_TRUE(device.DynamicBatchAddMesh(0, 4, big.data(), 0, kDynamicBatchMaxIndices - 3));
    device.DynamicBatchEnd(vbo, identity, 0);
    EXPECT_EQ(vbo.drawn.size(), kDynamicBatchMaxIndices);
    // Only the two accepted meshes count as batched draw calls; the two refused ones leave no
    // trace in the statistics.
    EXPECT_EQ(device.GetFrameStats().batchedDrawCalls, 2);
    EXPECT_EQ(log.Count("Dynamic batch index buffer is full"), 1);

    // A strip's joining indices count against the buffer too.
    device.DynamicBatchBegin(PositionBindings(), kPrimitiveTriangleStrip);
    // An even count, so no padding is added and exactly four entries stay free.
    EXPECT_TRUE(device.DynamicBatchAddMesh(0, 4, big.data(), 0, kDynamicBatchMaxIndices - 4));
    EXPECT_FALSE(device.DynamicBatchAddMesh(0, 4, big.data(), 0, 3)); // 2 joining + 3 + 1 = 6 > 4 left
    EXPECT_TRUE(device.DynamicBatchAddMesh(0, 4, big.data(), 0, 2));  // 2 joining + 2 = 4
    device.DynamicBatchEnd(vbo, identity, 0);
    EXPECT_EQ(vbo.drawn.size(), kDynamicBatchMaxIndices);
    EXPECT_EQ(log.Count("Dynamic batch index buffer is full"), 1);
}

// Quads are turned into triangles while being copied, and corners a, b, c, d become a, b, c and a,
// c, d. Eight quad indices are two quads and so twelve triangle indices.
TEST(DynamicBatchTransformed, QuadBatchOfEightBecomesTwelveTriangleIndices)
{
    BatchDevice device;
    const float positions[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                   {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 0, 0}};
    // Each channel is described by stream, byte offset, format and component count. Here that is
    // stream 0, offset 0 and three floats, which gives the stride of 12 bytes.
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = 1;
    streams[0].stride = 12;
    // The source holds only pointers to the three local arrays, so they must stay alive while
    // meshes are added from it.
    const BatchVertexSource source{reinterpret_cast<const uint8_t*>(positions), channels, streams};
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(1, 3) = 10.0f;

    ASSERT_TRUE(device.DynamicBatchBeginTransformed(PositionBindings(), 1, 8, 8, kPrimitiveQuads));
    // The room is reserved for the converted count, 8 / 4 * 6 = 12, and not for the eight quad
    // indices passed in.
    EXPECT_EQ(device.dynamic.indices.size(), 12u);
    EXPECT_EQ(device.dynamic.mode, kDynamicTriangles);
    ASSERT_TRUE(device.DynamicBatchAddTransformedMesh(matrix, source, 0, 8, quads, 0, 8));
    device.DynamicBatchEndTransformed(0);

    EXPECT_EQ(device.dynamic.releasedIndices, 12u);
    EXPECT_EQ(device.dynamic.releasedVertices, 8u);
    EXPECT_EQ(device.dynamic.indices, (Indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    float written[8][3];
    memcpy(written, device.dynamic.vertices.data(), sizeof(written));
    // Source vertex 5 is (2, 1, 0); moved up by 10 it must be stored as (2, 11, 0).
    EXPECT_EQ(written[5][0], 2.0f);
    EXPECT_EQ(written[5][1], 11.0f);
    EXPECT_EQ(device.dynamic.draws, 1);
    const Matrix4x4f& world = device.GetWorldMatrix();
    // The positions were already transformed when written, so the world matrix must be left
    // without the translation, or it would be applied twice.
    EXPECT_EQ(world.Get(1, 3), 0.0f);
    EXPECT_EQ(device.GetFrameStats().batchedTriangles, 4);
    EXPECT_EQ(device.GetFrameStats().batchedDrawCalls, 1);
}

// Mesh indices count from the start of the source, not from the mesh's first vertex. The batch
// subtracts that first vertex and adds the number of vertices already in the chunk.
TEST(DynamicBatchTransformed, SecondMeshIndicesAreMovedPastTheFirst)
{
    BatchDevice device;
    // Five floats per vertex, position and then texture coordinate, 20 bytes in all, which is why
    // the texture coordinate channel starts at byte 12.
    const float data[6][5] = {{0, 0, 0, 0.5f, 0.25f}, {1, 0, 0, 1, 1}, {0, 1, 0, 0, 0},
                              {9, 9, 9, 9, 9},        {0, 0, 1, 2, 3}, {1, 0, 1, 4, 5}};
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    streams[0].stride = 20;
    const BatchVertexSource source{reinterpret_cast<const uint8_t*>(data), channels, streams};
    const uint16_t indices[] = {0, 1, 2, 4, 5, 3};
    Matrix4x4f identity;
    identity.SetIdentity();
    const uint32_t mask = streams[0].channelMask;

    ASSERT_TRUE(device.DynamicBatchBeginTransformed(PositionBindings(), mask, 6, 6, kPrimitiveTriangles));
    ASSERT_TRUE(device.DynamicBatchAddTransformedMesh(identity, source, 0, 3, indices, 0, 3));
    // The second mesh's vertices 3-5 land at 3-5 of the chunk.
    ASSERT_TRUE(device.DynamicBatchAddTransformedMesh(identity, source, 3, 3, indices, 6, 3));
    // Nothing is reserved for a third.
    LogCapture log;
    // Begin reserved six vertices and six indices and the two meshes used them up. The add must
    // fail without writing, and the six indices checked below are still those of the first two
    // meshes.
    EXPECT_FALSE(device.DynamicBatchAddTransformedMesh(identity, source, 0, 3, indices, 0, 3));
    EXPECT_EQ(log.Count("Dynamic batch chunk is full"), 1);
    device.DynamicBatchEndTransformed(0);
    // The second mesh starts at source vertex 3 and also lands at 3, so its offset is 0 and 4, 5,
    // 3 come out unchanged.
    EXPECT_EQ(device.dynamic.indices, (Indices{0, 1, 2, 4, 5, 3}));
    float fourth[5];
    // Reads destination vertex 4, at byte 80. It must equal source row 4, with z 1 and texture
    // coordinate (2, 3).
    memcpy(fourth, device.dynamic.vertices.data() + 4 * 20, sizeof(fourth));
    EXPECT_EQ(fourth[2], 1.0f);
    EXPECT_EQ(fourth[3], 2.0f);
    EXPECT_EQ(fourth[4], 3.0f);
}

// Positions alone and positions with normals, read from an interleaved stream from its second vertex on: each
// written position is the matrix's point product and each normal its vector product, to the bit.
TEST(DynamicBatchTransformed, WrittenVerticesAreTheMatrixProductsToTheBit)
{
    // Position, normal, uv per vertex: 32 bytes.
    const float data[5][8] = {{9, 9, 9, 9, 9, 9, 9, 9},
                              {0.1f, -2.7f, 3.3f, 0, 0, 1, 0.5f, 0.5f},
                              {-1.9f, 0.35f, 7.0f, 0.6f, 0.8f, 0, 1, 0},
                              {1e-3f, 123.456f, -0.2f, 0, -1, 0, 0, 1},
                              {5.5f, -6.25f, 0.75f, 0.28f, 0.96f, 0, 1, 1}};
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    StreamInfo streams[kMaxVertexStreams] = {};
    // The stream also carries texture coordinates, which neither mask below asks for. They must be
    // skipped when reading and must not appear in the output.
    streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    streams[0].stride = 32;
    const BatchVertexSource source{reinterpret_cast<const uint8_t*>(data), channels, streams};
    Matrix4x4f matrix;
    // Uneven fractions make the products round, so a writer that combined its terms in another
    // order could differ in the last bit.
    const float values[16] = {0.8f, 0.1f, -0.6f, 0, -0.3f, 0.9f, 0.2f, 0, 0.55f, 0.35f, 0.75f, 0, 3.3f, -2.25f, 0.125f, 1};
    matrix.FromFloats(values);
    const uint16_t indices[] = {0, 1, 2, 1, 3, 2};

    const uint32_t positions = 1u << kShaderChannelVertex;
    for (const uint32_t mask : {positions, positions | (1u << kShaderChannelNormal)})
    {
        SCOPED_TRACE(mask);
        BatchDevice device;
        ASSERT_TRUE(device.DynamicBatchBeginTransformed(PositionBindings(), mask, 4, 6, kPrimitiveTriangles));
        ASSERT_TRUE(device.DynamicBatchAddTransformedMesh(matrix, source, 1, 4, indices, 0, 6));
        device.DynamicBatchEndTransformed(0);
        // The output is packed to the requested channels: 12 bytes for a position and 24 with a
        // normal, while the source stride stays 32.
        const size_t stride = mask == positions ? 12 : 24;
        ASSERT_EQ(device.dynamic.vertices.size(), 4 * stride);
        for (uint32_t v = 0; v < 4; ++v)
        {
            // The mesh starts at source vertex 1, so output vertex v comes from row v + 1. The
            // nines of row 0 would show up if the start were ignored.
            const float* in = data[v + 1];
            const Vector3f position = matrix.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
            // Compares bytes, since a float comparison would accept 0 and -0 as equal.
            EXPECT_EQ(memcmp(device.dynamic.vertices.data() + v * stride, &position, 12), 0) << v;
            if (stride == 24)
            {
                const Vector3f normal = matrix.MultiplyVector3(Vector3f(in[3], in[4], in[5]));
                EXPECT_EQ(memcmp(device.dynamic.vertices.data() + v * stride + 12, &normal, 12), 0) << v;
            }
        }
    }
}

// A caller may call the end even when the begin failed; that must neither draw nor count a batch.
TEST(DynamicBatchTransformed, RefusedChunkIsReportedAndEndDrawsNothing)
{
    BatchDevice device;
    device.dynamic.refuse = true;
    EXPECT_FALSE(device.DynamicBatchBeginTransformed(PositionBindings(), 1, 4, 6, kPrimitiveTriangles));
    device.DynamicBatchEndTransformed(0);
    EXPECT_EQ(device.dynamic.draws, 0);
    EXPECT_EQ(device.GetFrameStats().batches, 0);
}

// A sprite brings positions and texture coordinates, and a single colour is written to all its
// vertices. The second sprite's indices move up by the four vertices of the first, so 0, 1, 2, 2,
// 3, 0 become 4, 5, 6, 6, 7, 4.
TEST(DynamicBatchTransformed, SpritesGetColourAndMovedIndices)
{
    BatchDevice device;
    const float sprite[4][5] = {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0}};
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    ASSERT_TRUE(device.DynamicBatchBeginTransformed(PositionBindings(), mask, 8, 12, kPrimitiveTriangles));
    ASSERT_TRUE(device.DynamicBatchAddTransformedSprite(matrix, sprite, 4, indices, 6, 0xFF0000FFu));
    ASSERT_TRUE(device.DynamicBatchAddTransformedSprite(matrix, sprite, 4, indices, 6, 0xFF00FF00u));
    device.DynamicBatchEndTransformed(0);
    EXPECT_EQ(device.dynamic.indices, (Indices{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    uint32_t color = 0;
    // A written vertex is position 12 + colour 4 + texture coordinate 8 = 24 bytes. Vertex 5 is
    // the second sprite's vertex 1, and its colour lies 12 bytes in.
    memcpy(&color, device.dynamic.vertices.data() + 5 * 24 + 12, 4);
    EXPECT_EQ(color, 0xFF00FF00u);
    EXPECT_EQ(device.GetFrameStats().batchedDrawCalls, 2);
    EXPECT_EQ(device.GetFrameStats().batchedTriangles, 4);
}
