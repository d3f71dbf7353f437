// VertexChannels: the default channel table and the stream helpers.
#include "core/VertexChannels.h"

#include <algorithm>
#include <cstring>

namespace
{
// One row per channel. sizeBytes must equal the format's component size times dimension, as in 4 *
// 3 = 12 for a position.
struct VertexChannelDefault
{
    int32_t sizeBytes;
    int32_t format;
    int32_t dimension;
};

// Indexed directly by channel number, so the row order must follow ShaderChannel.
constexpr VertexChannelDefault kVertexChannelDefaults[kShaderChannelCount] = {
    {12, kChannelFormatFloat, 3},  // position
    {12, kChannelFormatFloat, 3},  // normal
    {4, kChannelFormatColor, 1},   // colour
    {8, kChannelFormatFloat, 2},   // first uv
    {8, kChannelFormatFloat, 2},   // second uv
    {16, kChannelFormatFloat, 4},  // tangent
};
}

int32_t GetChannelFormatSize(int32_t format)
{
    // Indexed by format value. A colour counts as one 4-byte component, which is why its default
    // dimension is 1.
    static constexpr int32_t kFormatSizes[kChannelFormatCount] = {4, 2, 4, 1};
    return kFormatSizes[format];
}

int32_t VertexChannelDefaultSize(int32_t channel) { return kVertexChannelDefaults[channel].sizeBytes; }
int32_t VertexChannelDefaultFormat(int32_t channel) { return kVertexChannelDefaults[channel].format; }
int32_t VertexChannelDefaultDimension(int32_t channel) { return kVertexChannelDefaults[channel].dimension; }

uint32_t VertexChannelsDefaultStride(uint32_t channelMask)
{
    uint32_t stride = 0;
    // Mask bits from 6 upwards are ignored. Mask 13 (bits 0, 2 and 3) gives 12 + 4 + 8 = 24 bytes.
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += static_cast<uint32_t>(VertexChannelDefaultSize(channel));
    return stride;
}

bool HasStreamWithMode(const StreamInfo* streams, const uint8_t* streamModes, uint8_t mode)
{
    // The mode byte of a stream without channels is skipped, so a leftover value there cannot
    // match.
    for (int i = 0; i < kMaxVertexStreams; ++i)
        if (streams[i].channelMask != 0 && streamModes[i] == mode)
            return true;
    return false;
}

void CopyVertexStream(const VertexStreamsSource& vertexData, void* destination, int32_t streamIndex)
{
    if (vertexData.data == nullptr)
        return;
    const StreamInfo& stream = vertexData.streams[streamIndex];
    // Widening vertexCount first keeps the product from wrapping at 32 bits where size_t is wider.
    std::memcpy(destination, vertexData.data + stream.offset, size_t(vertexData.vertexCount) * stream.stride);
}

uint16_t* ConvertQuadsToTriangles(uint16_t* outIndices, uint32_t outCapacityBytes, const uint16_t* quadIndices,
                                  uint32_t quadCount)
{
    // Six 16-bit indices take 12 bytes, so 30 bytes hold two quads and the last 6 stay untouched.
    const uint32_t quads = std::min(outCapacityBytes / 12, quadCount);
    // Four indices are read for six written, so the output must not overlap the quads still to be
    // read.
    for (uint32_t q = 0; q < quads; ++q, quadIndices += 4)
    {
        const uint16_t a = quadIndices[0], b = quadIndices[1], c = quadIndices[2], d = quadIndices[3];
        const uint16_t triangles[6] = {a, b, c, a, c, d};
        std::memcpy(outIndices, triangles, sizeof(triangles));
        outIndices += 6;
    }
    return outIndices;
}
