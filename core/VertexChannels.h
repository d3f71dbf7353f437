// VertexChannels: defaults of the six fixed vertex channels, stream records and the stream helpers of the
// graphics back ends.
#pragma once

#include <cstddef>
#include <cstdint>

// Channels 0..5: position, normal, colour, first uv, second uv, tangent. A channel mask has bit i for channel i.
enum ShaderChannel : int32_t
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6,
};

// Channel formats: 0 float, 1 half float, 2 a 32-bit colour (bytes r, g, b, a), 3 signed byte.
enum VertexChannelFormat : int32_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatCount = 4,
};

// Bytes of one component: 4, 2, 4, 1; the format must be below kChannelFormatCount.
int32_t GetChannelFormatSize(int32_t format);

constexpr int kMaxVertexStreams = 4;

// Defaults for channels 0..5 only.
int32_t VertexChannelDefaultSize(int32_t channel);
int32_t VertexChannelDefaultFormat(int32_t channel);
int32_t VertexChannelDefaultDimension(int32_t channel);
// Sum of the default sizes of the mask's channels: the vertex stride of a dynamic chunk.
uint32_t VertexChannelsDefaultStride(uint32_t channelMask);

// Where one channel lives (4 bytes); dimension 0 means the channel is absent.
struct ChannelInfo
{
    uint8_t stream = 0;     // stream index 0..3
    uint8_t offset = 0;     // bytes from the start of one vertex of its stream
    uint8_t format = 0;     // VertexChannelFormat
    uint8_t dimension = 0;  // component count
};
static_assert(sizeof(ChannelInfo) == 4);

// One vertex stream of a buffer (12 bytes).
struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;     // bytes from the start of the vertex data
    uint16_t frequency = 0;  // carried through serialization only
    uint8_t stride = 0;      // bytes per vertex
    uint8_t dividerOp = 0;   // carried through serialization only
};
static_assert(sizeof(StreamInfo) == 12);
static_assert(offsetof(StreamInfo, offset) == 4 && offsetof(StreamInfo, frequency) == 8 &&
              offsetof(StreamInfo, stride) == 10 && offsetof(StreamInfo, dividerOp) == 11);

// What the stream helpers read of a buffer's vertex data: its four streams, the memory and the vertex count.
struct VertexStreamsSource
{
    const StreamInfo* streams = nullptr;  // kMaxVertexStreams records
    const uint8_t* data = nullptr;        // null when the vertex data has no memory
    uint32_t vertexCount = 0;
};

// True when a stream with a non-empty channel mask has the given mode (one mode byte per stream). The
// buffers' VBO::HasStreamWithMode answers through this.
bool HasStreamWithMode(const StreamInfo* streams, const uint8_t* streamModes, uint8_t mode);
// Copies vertexCount * stride bytes of one stream; nothing when the vertex data has no memory.
void CopyVertexStream(const VertexStreamsSource& vertexData, void* destination, int32_t streamIndex);
// Each quad a, b, c, d becomes a, b, c, a, c, d; converts min(capacity / 12, quadCount) quads and returns
// the end of what was written.
uint16_t* ConvertQuadsToTriangles(uint16_t* outIndices, uint32_t outCapacityBytes, const uint16_t* quadIndices,
                                  uint32_t quadCount);
