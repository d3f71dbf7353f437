// Tests of the channel defaults, stream helpers, quad conversion and the dynamic geometry base.
#include "core/DynamicVBO.h"
#include "core/VertexChannels.h"

#include <gtest/gtest.h>

#include <vector>

// Pins down by fixed numbers the per-channel defaults, the stream lookup by mode, the copy of one
// stream, the quad to triangle conversion and the state a dynamic buffer keeps between taking and
// releasing a chunk. Buffers that a helper writes into are prefilled with a marker value, so a
// write too many shows up as a changed marker. The buffer test goes through a small subclass that
// backs chunks with vectors and takes its stride from the same channel defaults the first test
// checks.
TEST(VertexChannels, DefaultsAndChunkStride)
{
    // Indexed by channel number. All six add up to 60, the stride expected below for mask 63.
    const int32_t sizes[6] = {12, 12, 4, 8, 8, 16};
    const int32_t dimensions[6] = {3, 3, 1, 2, 2, 4};
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        EXPECT_EQ(VertexChannelDefaultSize(channel), sizes[channel]);
        EXPECT_EQ(VertexChannelDefaultDimension(channel), dimensions[channel]);
        EXPECT_EQ(VertexChannelDefaultFormat(channel), channel == kShaderChannelColor ? 2 : 0);
    }
    // Bits 0, 2 and 3 give 12 + 4 + 8 = 24.
    EXPECT_EQ(VertexChannelsDefaultStride(1 | 4 | 8), 24u);  // position, colour, first uv
    EXPECT_EQ(VertexChannelsDefaultStride(63), 60u);
    EXPECT_EQ(VertexChannelsDefaultStride(0), 0u);
}

TEST(VertexChannels, HasStreamWithModeIgnoresEmptyStreams)
{
    StreamInfo streams[kMaxVertexStreams];
    uint8_t modes[kMaxVertexStreams] = {0, 2, 0, 0};
    EXPECT_FALSE(HasStreamWithMode(streams, modes, 2));  // mode matches, mask is empty
    streams[1].channelMask = 1;
    EXPECT_TRUE(HasStreamWithMode(streams, modes, 2));
    EXPECT_FALSE(HasStreamWithMode(streams, modes, 1));
}

TEST(VertexChannels, CopyVertexStream)
{
    const uint8_t memory[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    StreamInfo streams[kMaxVertexStreams];
    // The mask only has to be non-zero here; offset and stride decide what is copied: 2 vertices
    // of 3 bytes from byte 8 on, so bytes 8 to 13.
    streams[1].channelMask = 4;
    streams[1].offset = 8;
    streams[1].stride = 3;
    VertexStreamsSource source{streams, memory, 2};
    uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    CopyVertexStream(source, out, 1);
    const uint8_t expected[8] = {8, 9, 10, 11, 12, 13, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(expected, expected + 8));

    // Without source data the copy must leave the output alone. The marker is put back first,
    // since the copy above wrote an 8 there.
    source.data = nullptr;
    out[0] = 0xEE;
    CopyVertexStream(source, out, 1);
    EXPECT_EQ(out[0], 0xEE);
}

TEST(VertexChannels, ConvertQuadsToTrianglesStopsAtCapacity)
{
    std::vector<uint16_t> quads;
    for (uint16_t i = 0; i < 40; ++i)
        quads.push_back(i);
    // Room for all ten quads (10 * 6 indices), so a conversion that ignored the capacity would
    // still write inside the vector and be caught by the marker at index 48.
    std::vector<uint16_t> out(60, 0xFFFF);
    // The capacity of 100 counts bytes: a quad becomes six 16-bit indices, 12 bytes, and a quad
    // that does not fit whole is left out.
    uint16_t* end = ConvertQuadsToTriangles(out.data(), 100, quads.data(), 10);
    EXPECT_EQ(end - out.data(), 48);  // 100 / 12 = 8 quads
    EXPECT_EQ((std::vector<uint16_t>(out.begin(), out.begin() + 6)), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ((std::vector<uint16_t>(out.begin() + 42, out.begin() + 48)),
              (std::vector<uint16_t>{28, 29, 30, 28, 30, 31}));
    EXPECT_EQ(out[48], 0xFFFF);

    EXPECT_EQ(ConvertQuadsToTriangles(out.data(), 100, quads.data(), 0), out.data());
}

namespace
{
// A device's dynamic buffer in miniature: memory for the chunk, sized by the channels' default stride.
class TestDynamicVBO : public DynamicVBO
{
public:
    // Succeeds for any request and records it in the inherited chunk fields. The pointers handed
    // out lead into the vectors, so they hold only until a later call resizes these.
    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override
    {
        chunkInUse = true;
        chunkChannelMask = channelMask;
        chunkStride = VertexChannelsDefaultStride(channelMask);
        chunkVertexCount = vertexCount;
        chunkIndexCount = indexCount;
        chunkPrimitiveType = primitiveType;
        vertices.resize(size_t(vertexCount) * chunkStride);
        indices.resize(indexCount);
        *outVertices = vertices.data();
        // A caller without indices may pass null here.
        if (outIndices)
            *outIndices = indices.data();
        return true;
    }
    // Replaces the requested counts by those really written; the vectors keep their size.
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) override
    {
        chunkInUse = false;
        chunkVertexCount = vertexCountWritten;
        chunkIndexCount = indexCountWritten;
    }
    void DrawChunk(const VertexChannelBindings&) override {}

    uint32_t Stride() const { return chunkStride; }
    bool InUse() const { return chunkInUse; }
    uint32_t Vertices() const { return chunkVertexCount; }
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};
}

TEST(DynamicVBO, BaseStartsClearedAndChunksUseTheDefaultStride)
{
    TestDynamicVBO vbo;
    EXPECT_EQ(vbo.Stride(), 0u);
    EXPECT_FALSE(vbo.InUse());
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(1 | 4 | 8, 100, 150, 0, &vertices, &indices));
    EXPECT_TRUE(vbo.InUse());
    EXPECT_EQ(vbo.Stride(), 24u);
    EXPECT_EQ(vbo.vertices.size(), 2400u);
    vbo.ReleaseChunk(40, 60);
    EXPECT_FALSE(vbo.InUse());
    EXPECT_EQ(vbo.Vertices(), 40u);
    // Must simply return when no chunk is out; nothing is checked after it.
    vbo.Recreate();
}
