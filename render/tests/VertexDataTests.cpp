// Tests of VertexData: layouts, layout changes with conversion, and the stored form read and written.
#include "render/VertexData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "serialize/TypeTree.h"
#include "serialize/TypeTreeBuilder.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Channel masks have one bit per channel, at the position of the channel's number, so they can be
// joined with | and compared with the masks in the streams.
constexpr uint32_t kPosition = 1u << kShaderChannelVertex;
constexpr uint32_t kNormal = 1u << kShaderChannelNormal;
constexpr uint32_t kColor = 1u << kShaderChannelColor;
constexpr uint32_t kUV = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kTangent = 1u << kShaderChannelTangent;

// Steps by the stride from vertex to vertex and by 4 bytes from component to component, so it fits
// only channels of 4-byte components. The copy by memcpy avoids reading a float through a byte
// pointer.
float FloatAt(const StrideIterator& it, uint32_t vertex, uint32_t component)
{
    float value;
    memcpy(&value, it.pointer + vertex * it.stride + component * 4, sizeof(value));
    return value;
}
// Used where comparing floats would not do: a NaN is unequal to itself, and -0 equals 0, while
// their bits tell them apart.
uint32_t BitsAt(const StrideIterator& it, uint32_t vertex, uint32_t component)
{
    uint32_t value;
    memcpy(&value, it.pointer + vertex * it.stride + component * 4, sizeof(value));
    return value;
}
// Writes as many components as it is given and checks nothing. More values than the channel's
// dimension would run into the next channel or the next vertex.
void SetFloats(const StrideIterator& it, uint32_t vertex, std::initializer_list<float> values)
{
    uint32_t k = 0;
    for (float value : values)
        memcpy(it.pointer + vertex * it.stride + 4 * k++, &value, sizeof(value));
}

void Append(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> more)
{
    bytes.insert(bytes.end(), more);
}
// Writes the low byte first on any machine, so 0x01020304 becomes 04 03 02 01.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}
void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    AppendWord(bytes, word);
}

// The parts of a stored stream that the tests vary; the remaining bytes of its record are written
// as zero.
struct StoredStream
{
    uint32_t mask, offset;
    uint8_t stride;
};
// The stored form from its parts: counts, six channel records, four streams (the given ones, zeros after), data.
std::vector<uint8_t> StoredVertexData(uint32_t currentChannels, uint32_t vertexCount,
                                      const std::vector<ChannelInfo>& channels,
                                      const std::vector<StoredStream>& streams, const std::vector<uint8_t>& data,
                                      uint32_t streamCount = 4)
{
    std::vector<uint8_t> bytes;
    AppendWord(bytes, currentChannels);
    AppendWord(bytes, vertexCount);
    AppendWord(bytes, static_cast<uint32_t>(channels.size()));
    for (const ChannelInfo& channel : channels)
        Append(bytes, {channel.stream, channel.offset, channel.format, channel.dimension});
    AppendWord(bytes, streamCount);
    for (uint32_t s = 0; s < streamCount; ++s)
    {
        // Streams beyond the given ones are written as zeros, so an empty list gives the all-zero
        // streams that make the reader fall back to its own layout.
        const StoredStream stream = s < streams.size() ? streams[s] : StoredStream{0, 0, 0};
        AppendWord(bytes, stream.mask);
        AppendWord(bytes, stream.offset);
        // One byte of stride, one of dividerOp and two of frequency bring the record to 4 + 4 + 4
        // = 12 bytes.
        Append(bytes, {stream.stride, 0, 0, 0});  // stride, dividerOp, frequency
    }
    // The size is that of the data alone, without the padding after it. All that comes before is a
    // multiple of 4, so 119 bytes of data are followed by one zero.
    AppendWord(bytes, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Channels that are not named keep the default record, and the list has the full channel count, as
// the stored form does.
std::vector<ChannelInfo> SixChannels(std::initializer_list<std::pair<int, ChannelInfo>> present)
{
    std::vector<ChannelInfo> channels(kShaderChannelCount);
    for (const auto& [index, channel] : present)
        channels[index] = channel;
    return channels;
}
} // namespace

TEST(VertexData, LayoutsPlaceChannelsInStreams)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        uint32_t vertexCount;
        VertexStreamLayout layout;
        uint32_t dataSize;
        StreamInfo streams[2];                  // streams 2 and 3 always empty
        ChannelInfo channels[kShaderChannelCount];
    };
    // Stream starts are rounded up to 16. In the split case the positions take 3 * 12 = 36 bytes,
    // the second stream starts at 48, and its 3 * 12 bytes end at 84. The end itself is not
    // rounded. In the last case the channels add up to 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes a
    // vertex.
    const Case cases[] = {
        {"empty mask", 0, 10, kStreamLayoutSplit, 0, {}, {}},
        {"position and normal split", kPosition | kNormal, 10, kStreamLayoutSplit, 240,
         {{kPosition | kNormal, 0, 0, 24, 0}, {}},
         {{0, 0, 0, 3}, {0, 12, 0, 3}}},
        {"position, colour and uv split", kPosition | kColor | kUV, 3, kStreamLayoutSplit, 84,
         {{kPosition, 0, 0, 12, 0}, {kColor | kUV, 48, 0, 12, 0}},
         {{0, 0, 0, 3}, {}, {1, 0, kChannelFormatColor, 1}, {1, 4, 0, 2}}},
        {"all channels single", kVertexChannelMaskAll, 2, kStreamLayoutSingle, 2 * 60,
         {{kVertexChannelMaskAll, 0, 0, 60, 0}, {}},
         {{0, 0, 0, 3}, {0, 12, 0, 3}, {0, 24, 2, 1}, {0, 28, 0, 2}, {0, 36, 0, 2}, {0, 44, 0, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.ComputeLayout(c.mask, c.vertexCount, c.layout, kChannelFormatsFloat);
        EXPECT_EQ(data.GetChannelMask(), c.mask);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        // ComputeLayout works out masks, offsets and sizes but allocates nothing; Resize is what
        // gives the data a block.
        EXPECT_EQ(data.GetDataPointer(), nullptr);
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo expected = s < 2 ? c.streams[s] : StreamInfo();
            // Comparing raw bytes also covers the fields the cases leave at zero. It works because
            // the members fill the 12 bytes of a stream and the 4 bytes of a channel without gaps.
            EXPECT_EQ(memcmp(&data.GetStream(s), &expected, sizeof(StreamInfo)), 0) << "stream " << s;
            EXPECT_EQ(data.GetStream(s).offset % 16, 0u);
        }
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
            EXPECT_EQ(memcmp(&data.GetChannelInfo(ch), &c.channels[ch], sizeof(ChannelInfo)), 0) << "channel " << ch;
    }
}

TEST(VertexData, GrowingKeepsVerticesAndZeroesNewOnes)
{
    // With split streams, growing also moves the second stream: the first takes 4 * 24 = 96 bytes
    // before and 8 * 24 = 192 after. Copying the old block as one piece would leave the uv values
    // in the wrong place.
    for (const VertexStreamLayout* layout : {&kStreamLayoutSingle, &kStreamLayoutSplit})
    {
        SCOPED_TRACE(layout == &kStreamLayoutSingle ? "single stream" : "split streams");
        VertexData data;
        data.Resize(4, kPosition | kNormal | kUV, *layout, kChannelFormatsFloat);
        for (uint32_t i = 0; i < 4; ++i)
        {
            SetFloats(data.GetChannel(kShaderChannelVertex), i, {1.0f + i, 2.0f + i, 3.0f + i});
            SetFloats(data.GetChannel(kShaderChannelNormal), i, {-1.0f * i, 0.5f, 0.25f});
            SetFloats(data.GetChannel(kShaderChannelTexCoord0), i, {10.0f + i, 20.0f + i});
        }
        data.Resize(8, kPosition | kNormal | kUV, *layout, kChannelFormatsFloat);
        ASSERT_EQ(data.GetVertexCount(), 8u);
        // Fetched again after Resize, because iterators taken before it point into the old block.
        const StrideIterator position = data.GetChannel(kShaderChannelVertex);
        const StrideIterator normal = data.GetChannel(kShaderChannelNormal);
        const StrideIterator uv = data.GetChannel(kShaderChannelTexCoord0);
        for (uint32_t i = 0; i < 8; ++i)
        {
            const bool kept = i < 4;
            EXPECT_EQ(FloatAt(position, i, 0), kept ? 1.0f + i : 0.0f) << i;
            EXPECT_EQ(FloatAt(position, i, 2), kept ? 3.0f + i : 0.0f) << i;
            EXPECT_EQ(FloatAt(normal, i, 0), kept ? -1.0f * i : 0.0f) << i;
            EXPECT_EQ(FloatAt(normal, i, 2), kept ? 0.25f : 0.0f) << i;
            EXPECT_EQ(FloatAt(uv, i, 1), kept ? 20.0f + i : 0.0f) << i;
        }
        // Shrinking keeps the leading vertices.
        data.Resize(2, kPosition | kNormal | kUV, *layout, kChannelFormatsFloat);
        // Vertex 1 was given u = 10 + 1 = 11, and after shrinking to 2 vertices it is the last one
        // kept.
        EXPECT_EQ(FloatAt(data.GetChannel(kShaderChannelTexCoord0), 1, 0), 11.0f);
    }
}

TEST(VertexData, HalfAndByteChannelsConvertToFloat)
{
    // Half normals of dimension 4 become float normals of dimension 3; the fourth component is dropped.
    struct HalfRow
    {
        uint16_t half[4];
        uint32_t bits[3];
    };
    // Results are compared as bits to cover NaNs. For 0xfd01 the payload 0x101 moves up 13 bits to
    // 0x202000, which with sign and exponent gives 0xffa02000. A conversion that turned it into a
    // quiet NaN would also set 0x400000 and fail.
    const HalfRow rows[] = {
        {{0x3c00, 0xbc00, 0x0000, 0x1234}, {0x3f800000, 0xbf800000, 0x00000000}},   // 1, -1, 0
        {{0x0001, 0x03ff, 0x8001, 0x1234}, {0x33800000, 0x387fc000, 0xb3800000}},   // subnormals
        {{0x7c00, 0xfc00, 0x7bff, 0x1234}, {0x7f800000, 0xff800000, 0x477fe000}},   // infinities, largest
        {{0x7e00, 0xfd01, 0x8000, 0x1234}, {0x7fc00000, 0xffa02000, 0x80000000}},   // NaNs keep payload, -0
        {{0x0400, 0x3555, 0xc000, 0x1234}, {0x38800000, 0x3eaaa000, 0xc0000000}},   // smallest normal, 1/3, -2
    };
    const uint32_t count = sizeof(rows) / sizeof(rows[0]);
    VertexData data;
    // The half formats keep positions as floats, which is why they are filled with SetFloats below
    // while the normals are copied in as raw halves.
    data.Resize(count, kPosition | kNormal | kTangent, kStreamLayoutSingle, kChannelFormatsHalf);
    const StrideIterator halfNormal = data.GetChannel(kShaderChannelNormal);
    for (uint32_t i = 0; i < count; ++i)
    {
        SetFloats(data.GetChannel(kShaderChannelVertex), i, {float(i), 7.0f, 8.0f});
        memcpy(halfNormal.pointer + i * halfNormal.stride, rows[i].half, 8);
    }
    // Vertex count, channels and streams stay the same and only the formats differ, so the change
    // of format alone has to start the conversion.
    data.Resize(count, kPosition | kNormal | kTangent, kStreamLayoutSingle, kChannelFormatsFloat);
    const StrideIterator normal = data.GetChannel(kShaderChannelNormal);
    ASSERT_EQ(data.GetChannelInfo(kShaderChannelNormal).dimension, 3);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(BitsAt(normal, i, k), rows[i].bits[k]) << "row " << i << " component " << k;
    EXPECT_EQ(FloatAt(data.GetChannel(kShaderChannelVertex), 3, 0), 3.0f);

    // Signed bytes map to [-1, 1].
    VertexData bytes;
    bytes.Resize(1, kPosition | kNormal, kStreamLayoutSingle, kChannelFormatsByte);
    // Bytes are divided by 127 and limited at the low end: -127 gives -1, and -128 would give
    // about -1.008 but also becomes -1.
    const int8_t stored[4] = {127, -127, -128, 0};
    memcpy(bytes.GetChannel(kShaderChannelNormal).pointer, stored, 4);
    bytes.Resize(1, kPosition | kNormal, kStreamLayoutSingle, kChannelFormatsFloat);
    const StrideIterator byteNormal = bytes.GetChannel(kShaderChannelNormal);
    EXPECT_EQ(FloatAt(byteNormal, 0, 0), 1.0f);
    EXPECT_EQ(FloatAt(byteNormal, 0, 1), -1.0f);
    EXPECT_EQ(FloatAt(byteNormal, 0, 2), -1.0f);
}

TEST(VertexData, FloatToHalfIsRefusedPerChannelAndLeftZero)
{
    VertexData data;
    data.Resize(3, kPosition | kNormal | kUV, kStreamLayoutSingle, kChannelFormatsFloat);
    for (uint32_t i = 0; i < 3; ++i)
    {
        SetFloats(data.GetChannel(kShaderChannelVertex), i, {1.0f, 2.0f, 3.0f});
        SetFloats(data.GetChannel(kShaderChannelNormal), i, {0.0f, 1.0f, 0.0f});
        SetFloats(data.GetChannel(kShaderChannelTexCoord0), i, {0.5f, 0.5f});
    }
    LogCapture capture;
    data.Resize(3, kPosition | kNormal | kUV, kStreamLayoutSingle, kChannelFormatsHalf);
    // The message comes once for each refused channel, not once for each of the 3 vertices.
    EXPECT_EQ(capture.Count("Unsupported conversion of vertex formats"), 2);  // normal and uv, once each
    // A refused conversion does not stop the resize. The channel takes its new format, and its
    // bytes are zero instead of leftovers from the float values.
    EXPECT_EQ(data.GetChannelInfo(kShaderChannelNormal).format, kChannelFormatFloat16);
    for (int channel : {kShaderChannelNormal, kShaderChannelTexCoord0})
    {
        const StrideIterator it = data.GetChannel(channel);
        // Counts the bytes of the new format, 2 * 4 = 8 for a normal, so the check stays inside
        // the channel and does not reach its neighbours.
        const uint32_t bytes = GetChannelFormatSize(kChannelFormatFloat16) * data.GetChannelInfo(channel).dimension;
        for (uint32_t i = 0; i < 3; ++i)
            for (uint32_t b = 0; b < bytes; ++b)
                EXPECT_EQ(it.pointer[i * it.stride + b], 0) << "channel " << channel;
    }
    // Positions are float in both sets of formats, so they are copied even though the other two
    // channels are refused.
    EXPECT_EQ(FloatAt(data.GetChannel(kShaderChannelVertex), 2, 1), 2.0f);
}

TEST(VertexData, SameFormatCopyMovesOnlyWhatTheDestinationHolds)
{
    // Float normals of dimension 4 into float normals of dimension 3, the normal followed by the next vertex.
    VertexChannelFormats wide = kChannelFormatsFloat;
    // The stride goes from 12 + 16 = 28 down to 12 + 12 = 24. Copying all 16 bytes of a normal
    // would put its 99 at byte 24, the x of the next vertex's position.
    wide.channels[kShaderChannelNormal] = {kChannelFormatFloat, 4};
    VertexData data;
    data.Resize(4, kPosition | kNormal, kStreamLayoutSingle, wide);
    for (uint32_t i = 0; i < 4; ++i)
    {
        SetFloats(data.GetChannel(kShaderChannelVertex), i, {100.0f + i, 0.0f, 0.0f});
        SetFloats(data.GetChannel(kShaderChannelNormal), i, {1.0f, 2.0f, 3.0f, 99.0f});
    }
    data.Resize(4, kPosition | kNormal, kStreamLayoutSingle, kChannelFormatsFloat);
    ASSERT_EQ(data.GetStream(0).stride, 24);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(FloatAt(data.GetChannel(kShaderChannelVertex), i, 0), 100.0f + i) << i;
        EXPECT_EQ(FloatAt(data.GetChannel(kShaderChannelNormal), i, 2), 3.0f) << i;
    }
    // The spare bytes after the data stay zero.
    const uint8_t* end = data.GetDataPointer() + data.GetDataSize();
    // The last vertex has no successor to damage, so its surplus 4 bytes would land here. Reading
    // past GetDataSize relies on the block having at least 16 spare bytes.
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ(end[b], 0) << b;
}

TEST(VertexData, StoredFormIsByteExact)
{
    VertexData data;
    // The positions take 2 * 12 = 24 bytes, the colours start at 32 and take 8, so the data is 40
    // bytes with a gap of 8 that is stored as well.
    data.Resize(2, kPosition | kColor, kStreamLayoutSplit, kChannelFormatsFloat);
    SetFloats(data.GetChannel(kShaderChannelVertex), 0, {1.0f, 2.0f, 3.0f});
    SetFloats(data.GetChannel(kShaderChannelVertex), 1, {4.0f, 5.0f, 6.0f});
    const uint8_t colors[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    memcpy(data.GetChannel(kShaderChannelColor).pointer, colors, 8);

    std::vector<uint8_t> block;
    for (float value : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        AppendFloat(block, value);
    block.resize(32, 0);  // stream 1 starts at the next multiple of 16
    block.insert(block.end(), colors, colors + 8);
    const std::vector<uint8_t> expected =
        StoredVertexData(kPosition | kColor, 2,
                         SixChannels({{kShaderChannelVertex, {0, 0, 0, 3}}, {kShaderChannelColor, {1, 0, 2, 1}}}),
                         {{kPosition, 0, 12}, {kColor, 32, 4}}, block);
    const std::vector<uint8_t> written = WriteValueToBytes(data);
    EXPECT_EQ(written, expected);

    VertexData read;
    // The returned count has to match the whole input, so the reader stops exactly where the next
    // value would start.
    EXPECT_EQ(ReadValueFromBytes(expected, read, 16), expected.size());
    EXPECT_EQ(read.GetChannelMask(), kPosition | kColor);
    EXPECT_EQ(read.GetVertexCount(), 2u);
    ASSERT_EQ(read.GetDataSize(), 40u);
    EXPECT_EQ(memcmp(read.GetDataPointer(), block.data(), block.size()), 0);
    EXPECT_EQ(read.GetStream(1).offset, 32u);
    // Writing the value that was read has to give the same bytes, so reading loses nothing that
    // the stored form holds.
    EXPECT_EQ(WriteValueToBytes(read), expected);
}

TEST(VertexData, ReadingRecomputesOffsetsAndStrides)
{
    // Two vertices of 12 + 8 = 20 bytes need 40 bytes. The 16 extra ones make the stored size of
    // 56 differ from the computed size, so the check below can tell which of them is kept.
    std::vector<uint8_t> block(2 * 20 + 16, 0x11);
    // Stored offsets and strides that would point outside the block.
    const std::vector<uint8_t> stored = StoredVertexData(
        kPosition | kUV, 2,
        SixChannels({{kShaderChannelVertex, {0, 200, 0, 3}}, {kShaderChannelTexCoord0, {3, 250, 0, 2}}}),
        {{kPosition | kUV, 99999, 255}}, block);
    VertexData read;
    ReadValueFromBytes(stored, read);
    EXPECT_EQ(read.GetStream(0).offset, 0u);
    EXPECT_EQ(read.GetStream(0).stride, 20);
    EXPECT_EQ(read.GetChannelInfo(kShaderChannelTexCoord0).offset, 12);
    // The record names stream 3, but the mask of stream 0 contains the uv channel, and the mask
    // decides.
    EXPECT_EQ(read.GetChannelInfo(kShaderChannelTexCoord0).stream, 0);
    EXPECT_EQ(read.GetDataSize(), block.size());  // the stored size replaces the computed one

    // All-zero streams lay out the current channels in stream 0 as floats, whatever the records say.
    const std::vector<uint8_t> zeroStreams = StoredVertexData(
        kPosition | kNormal | kUV, 1, SixChannels({{kShaderChannelNormal, {2, 7, kChannelFormatByte, 4}}}), {},
        std::vector<uint8_t>(32, 0));
    VertexData fallback;
    ReadValueFromBytes(zeroStreams, fallback);
    EXPECT_EQ(fallback.GetStream(0).channelMask, kPosition | kNormal | kUV);
    // The three channels as floats take 12 + 12 + 8 = 32 bytes. The byte format, stream 2 and
    // offset 7 in the normal's record have no effect.
    EXPECT_EQ(fallback.GetStream(0).stride, 32);
    const ChannelInfo normal = fallback.GetChannelInfo(kShaderChannelNormal);
    EXPECT_EQ(normal.stream, 0);
    EXPECT_EQ(normal.offset, 12);
    EXPECT_EQ(normal.format, kChannelFormatFloat);
    EXPECT_EQ(normal.dimension, 3);
    EXPECT_EQ(fallback.GetChannelInfo(kShaderChannelTexCoord0).offset, 24);

    // A stream vector of another length is ignored like all-zero streams.
    VertexData shortStreams;
    // Only three streams are stored. The position is still laid out in stream 0, at 12 bytes for
    // the one vertex.
    ReadValueFromBytes(StoredVertexData(kPosition, 1, SixChannels({}), {{kPosition, 0, 12}},
                                        std::vector<uint8_t>(12, 0), 3),
                       shortStreams);
    EXPECT_EQ(shortStreams.GetStream(0).channelMask, kPosition);
    EXPECT_EQ(shortStreams.GetDataSize(), 12u);
}

TEST(VertexData, ReadingRefusesWhatTheLayoutCannotHold)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Each case breaks one rule. The third is a single byte short of 10 * 12 = 120. The last needs
    // 60 * 4294967295 bytes, which does not fit in 32 bits, so the size has to be worked out in 64
    // bits for the message to show it.
    const Case cases[] = {
        {"format above 3",
         StoredVertexData(kPosition, 1, SixChannels({{kShaderChannelVertex, {0, 0, 4, 3}}}), {{kPosition, 0, 12}},
                          std::vector<uint8_t>(64, 0)),
         "Vertex data channel 0 has format 4, above 3 (m_Channels)"},
        {"dimension above 4",
         StoredVertexData(kPosition | kNormal, 1,
                          SixChannels({{kShaderChannelVertex, {0, 0, 0, 3}}, {kShaderChannelNormal, {0, 0, 0, 200}}}),
                          {{kPosition | kNormal, 0, 12}}, std::vector<uint8_t>(4096, 0)),
         "Vertex data channel 1 has dimension 200, above 4 (m_Channels)"},
        {"data size below the layout",
         StoredVertexData(kPosition, 10, SixChannels({{kShaderChannelVertex, {0, 0, 0, 3}}}), {{kPosition, 0, 12}},
                          std::vector<uint8_t>(119, 0)),
         "Vertex data holds 119 bytes, less than the 120 its 10 vertices need (m_DataSize)"},
        {"vertex count beyond 32 bits of data",
         StoredVertexData(kVertexChannelMaskAll, 0xffffffffu, SixChannels({}), {}, std::vector<uint8_t>(8, 0)),
         "Vertex data holds 8 bytes, less than the 257698037700 its 4294967295 vertices need (m_DataSize)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData read;
        // Starts with three vertices already in place, so the checks below prove that a refused
        // read clears the old contents rather than leaving them.
        read.Resize(3, kPosition, kStreamLayoutSingle, kChannelFormatsFloat);
        LogCapture capture;
        // The data after the refused fields is still consumed, so the reader stays on the stored form.
        EXPECT_EQ(ReadValueFromBytes(c.bytes, read), c.bytes.size());
        // Exactly one message is expected, so the reader must not go on to report further faults
        // that follow from the first.
        EXPECT_EQ(LogMessages(capture.Texts()), std::vector<std::string>{c.message});
        EXPECT_EQ(read.GetDataPointer(), nullptr);
        EXPECT_EQ(read.GetVertexCount(), 0u);
        EXPECT_EQ(read.GetChannelMask(), 0u);
        EXPECT_EQ(read.GetDataSize(), 0u);
        EXPECT_EQ(read.GetStream(0).stride, 0);
        // Asking for a channel after a refused read gives a null pointer, which callers have to
        // check before they step through vertices.
        EXPECT_EQ(read.GetChannel(kShaderChannelVertex).pointer, nullptr);
    }
}

TEST(VertexData, QueriesSwapAndDeallocate)
{
    VertexData data;
    data.Resize(2, kPosition | kNormal | kUV, kStreamLayoutSplit, kChannelFormatsHalf);
    // The uv channel lies in the second stream here, so the same data fits the split layout but
    // not the single one.
    EXPECT_TRUE(data.StreamsCompatible(kStreamLayoutSplit));
    EXPECT_TRUE(data.StreamsCompatible(kStreamLayoutSingle) == false);
    EXPECT_TRUE(data.FormatsEqual(kChannelFormatsHalf));
    EXPECT_FALSE(data.FormatsEqual(kChannelFormatsFloat));
    // Absent channels (colour, tangent) do not count.
    VertexChannelFormats other = kChannelFormatsHalf;
    other.channels[kShaderChannelTangent] = {kChannelFormatFloat, 1};
    EXPECT_TRUE(data.FormatsEqual(other));
    EXPECT_EQ(data.GetChannelFormats().channels[kShaderChannelNormal].format, kChannelFormatFloat16);

    VertexData empty;
    // Kept to show that Swap hands over the block itself: the same address turns up on the other
    // side and no vertex is copied. The data it came from takes over the empty state.
    uint8_t* block = data.GetDataPointer();
    empty.Swap(data);
    EXPECT_EQ(empty.GetDataPointer(), block);
    EXPECT_EQ(empty.GetVertexCount(), 2u);
    EXPECT_EQ(data.GetDataPointer(), nullptr);
    EXPECT_EQ(data.GetChannelMask(), 0u);
    // Frees the block but keeps the vertex count, so a count above zero does not mean that there
    // is data. GetChannel then answers null instead of an offset from null.
    empty.Deallocate();
    EXPECT_EQ(empty.GetDataPointer(), nullptr);
    EXPECT_EQ(empty.GetVertexCount(), 2u);
    EXPECT_EQ(empty.GetChannel(kShaderChannelVertex).pointer, nullptr);
}

TEST(VertexData, TypeTreeNamesTheStoredFields)
{
    // An unfilled value is enough, because the tree describes types: an array shows its element
    // once, whatever the number of elements.
    VertexData data;
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0, nullptr, 0);
    builder.Transfer(data, "m_VertexData");
    // The numbers after # run in the order in which the fields are visited, so adding or moving a
    // field changes all the lines after it. A size of -1 marks entries of varying length, while
    // the 12 of StreamInfo is 4 + 4 + 1 + 1 + 2.
    EXPECT_EQ(DumpTypeTree(tree), "m_VertexData VertexData -1 #0 0x8000 @-1\n"
                                  "  m_CurrentChannels unsigned int 4 #1 0x0 @-1\n"
                                  "  m_VertexCount unsigned int 4 #2 0x0 @-1\n"
                                  "  m_Channels vector -1 #3 0x0 @-1\n"
                                  "    Array Array -1 #4 0x0 @-1 array\n"
                                  "      size int 4 #5 0x0 @-1\n"
                                  "      data ChannelInfo 4 #6 0x0 @-1\n"
                                  "        stream UInt8 1 #7 0x0 @-1\n"
                                  "        offset UInt8 1 #8 0x0 @-1\n"
                                  "        format UInt8 1 #9 0x0 @-1\n"
                                  "        dimension UInt8 1 #10 0x0 @-1\n"
                                  "  m_Streams vector -1 #11 0x0 @-1\n"
                                  "    Array Array -1 #12 0x0 @-1 array\n"
                                  "      size int 4 #13 0x0 @-1\n"
                                  "      data StreamInfo 12 #14 0x0 @-1\n"
                                  "        channelMask unsigned int 4 #15 0x0 @-1\n"
                                  "        offset unsigned int 4 #16 0x0 @-1\n"
                                  "        stride UInt8 1 #17 0x0 @-1\n"
                                  "        dividerOp UInt8 1 #18 0x0 @-1\n"
                                  "        frequency UInt16 2 #19 0x0 @-1\n"
                                  "  m_DataSize TypelessData -1 #20 0x4000 @-1 array\n"
                                  "    size int 4 #21 0x0 @-1\n"
                                  "    data UInt8 1 #22 0x0 @-1\n");
}
