// Tests of the vertex transform: kernel and portable paths byte for byte, and the values themselves.
#include "core/VertexTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/Matrix4x4.h"

namespace
{
// Channels 1..5 by bit: normal, colour, uv0, uv1, tangent; sizes as they lie in one interleaved stream.
constexpr uint32_t kChannelBytes[6] = {12, 12, 4, 8, 8, 16};

// The sources point into the vector's memory. Moving the struct keeps them valid, because a moved
// vector hands over its buffer; a copy's sources would still point into the first one's bytes.
struct Interleaved
{
    std::vector<uint8_t> bytes;
    VertexTransformSources sources;
    uint32_t packedSize = 0;
};

// Lays the channels of the mask one behind the other in bit order and fills them with random
// floats. Mask 5 puts the position at 0 and the colour at 12, with a stride of 16. Channels
// outside the mask keep their default source. The generator is shared by reference, so successive
// streams differ.
Interleaved MakeStream(uint32_t mask, uint32_t vertexCount, std::mt19937& random)
{
    Interleaved stream;
    uint32_t stride = 0;
    uint32_t offsets[6] = {};
    for (int c = 0; c < 6; ++c)
        if (mask & (1u << c))
        {
            offsets[c] = stride;
            stride += kChannelBytes[c];
        }
    stream.packedSize = stride;
    stream.bytes.resize(static_cast<size_t>(stride) * vertexCount);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    // Colours get float bits as well, which does no harm as they are compared only as bytes.
    // Channel sizes are multiples of 4, so the last write ends with the buffer.
    for (size_t i = 0; i < stream.bytes.size(); i += 4)
    {
        const float v = value(random);
        memcpy(&stream.bytes[i], &v, 4);
    }
    // Must follow the bit order of the mask, like the size table.
    VertexChannelSource* fields[6] = {&stream.sources.position, &stream.sources.normal, &stream.sources.color,
                                      &stream.sources.uv0,      &stream.sources.uv1,    &stream.sources.tangent};
    for (int c = 0; c < 6; ++c)
        if (mask & (1u << c))
            *fields[c] = {stream.bytes.data() + offsets[c], stride};
    return stream;
}

Matrix4x4f ScaledMatrix(float scale)
{
    Matrix4x4f m;
    // Stored column by column. The first two columns are (0.8, 0.6) and (-0.6, 0.8), each of
    // length 1 before scaling, so the matrix is a rotation about z with one scale for all axes.
    // The translation (3, -2, 0.5) is not scaled.
    const float values[16] = {0.8f * scale, 0.6f * scale, 0.0f, 0.0f, -0.6f * scale, 0.8f * scale, 0.0f, 0.0f,
                              0.0f,         0.0f,         scale, 0.0f, 3.0f,        -2.0f,       0.5f,  1.0f};
    memcpy(m.m_Data, values, sizeof(values));
    return m;
}
} // namespace

TEST(VertexTransform, KernelAndPortablePathsGiveTheSameBytes)
{
    std::mt19937 random(7);
    // At 1e-7 the squared length of a column is about 1e-14, so taking the scale out of directions
    // is tried with a value close to zero too.
    for (float scale : {1.0f, 2.5f, 1e-7f})
        for (uint32_t mask = 1; mask < 64; mask += 2)  // the position is always there
        {
            SCOPED_TRACE(testing::Message() << "mask " << mask << " scale " << scale);
            const uint32_t count = 9;
            Interleaved stream = MakeStream(mask, count, random);
            const Matrix4x4f matrix = ScaledMatrix(scale);
            // Both buffers end in 16 marker bytes. The vectors are compared whole, so checking the
            // marker in one of them covers the other.
            std::vector<uint8_t> kernel(stream.packedSize * count + 16, 0xcd), portable(kernel.size(), 0xcd);
            TransformVertices(stream.sources, kernel.data(), matrix, count, false);
            TransformVerticesPortable(stream.sources, portable.data(), matrix, count);
            ASSERT_EQ(kernel, portable);
            // Nothing past the packed output.
            for (size_t b = stream.packedSize * count; b < kernel.size(); ++b)
                ASSERT_EQ(kernel[b], 0xcd);
        }
}

TEST(VertexTransform, TransformsPositionsAndScalesDirections)
{
    // Position (1, 2, 3), normal (1, 0, 0), colour, tangent (0, 1, 0, -1); matrix: rotation × 2 plus translation.
    std::vector<float> vertex = {1, 2, 3, 1, 0, 0, 0, 0, 1, 0, -1};
    const uint32_t color = 0x11223344;
    // The colour's bits go into the seventh float slot by copy, not by conversion to a number.
    memcpy(&vertex[6], &color, 4);
    VertexTransformSources sources;
    const auto* base = reinterpret_cast<const uint8_t*>(vertex.data());
    sources.position = {base, 44};
    sources.normal = {base + 12, 44};
    sources.color = {base + 24, 44};
    sources.tangent = {base + 28, 44};
    const Matrix4x4f matrix = ScaledMatrix(2.0f);
    // The last argument must make no difference to these values.
    for (bool outside : {false, true})
    {
        float out[11];
        TransformVertices(sources, reinterpret_cast<uint8_t*>(out), matrix, 1, outside);
        // The matrix columns times 2 are (1.6, 1.2), (-1.2, 1.6) and 2 for z, so position (1, 2,
        // 3) goes to (2.2, 2.4, 6.5).
        EXPECT_FLOAT_EQ(out[0], 1.6f - 2.4f + 3.0f);
        EXPECT_FLOAT_EQ(out[1], 1.2f + 3.2f - 2.0f);
        EXPECT_FLOAT_EQ(out[2], 6.0f + 0.5f);
        EXPECT_FLOAT_EQ(out[3], 0.8f);  // unit length again: the scale of 2 is taken out
        EXPECT_FLOAT_EQ(out[4], 0.6f);
        uint32_t copied;
        memcpy(&copied, &out[6], 4);
        EXPECT_EQ(copied, color);
        // Tangent (0, 1, 0) picks the second column, again at unit length; its fourth component is
        // passed through.
        EXPECT_FLOAT_EQ(out[7], -0.6f);
        EXPECT_FLOAT_EQ(out[8], 0.8f);
        EXPECT_EQ(out[10], -1.0f);
    }
    // The range form reads position, normal, tangent from one stream.
    std::vector<float> range = {1, 2, 3, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1};
    float out[20];
    const auto* begin = reinterpret_cast<const uint8_t*>(range.data());
    // Two vertices of ten floats, so the range ends 80 bytes on.
    TransformVerticesByNormalTangent(begin, begin + 80, 40, reinterpret_cast<uint8_t*>(out), matrix, true, true);
    // The second vertex lies at the origin and shows the translation alone.
    EXPECT_FLOAT_EQ(out[10], 3.0f);
    EXPECT_FLOAT_EQ(out[19], 1.0f);
    EXPECT_FLOAT_EQ(out[13], 0.8f);
}
