// Tests of the packed bit vectors: float quantisation and its bit-size adjustment, integers, quaternions, and the
// check that stored bytes hold their items.
#include "render/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Quaternion.h"

TEST(PackedBitVector, FloatsAreQuantisedByTruncationAndReadBackOnTheirSteps)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedFloatVector vector;
    PackedBitVector::PackFloats(vector, values, 1, sizeof(float), 3, 2, false);
    EXPECT_EQ(vector.m_NumItems, 3u);
    EXPECT_EQ(vector.m_Range, 1.0f);
    EXPECT_EQ(vector.m_Start, 0.0f);
    EXPECT_EQ(vector.m_BitSize, 2);
    // 0, 1 (0.5 x 3 = 1.5 truncated) and 3 in two bits each, lowest bits first.
    EXPECT_EQ(vector.m_Data, (std::vector<uint8_t>{0b110100}));
    float unpacked[3] = {};
    PackedBitVector::UnpackFloats(vector, unpacked, 1, sizeof(float), 0, -1);
    EXPECT_EQ(unpacked[0], 0.0f);
    EXPECT_FLOAT_EQ(unpacked[1], 1.0f / 3.0f);
    EXPECT_EQ(unpacked[2], 1.0f);

    // Chunks of two items out of strided records; reading can start at any item.
    const float records[] = {1, 2, 99, 3, 4, 99, 5, 6, 99};
    PackedBitVector::PackFloats(vector, records, 2, 3 * sizeof(float), 3, 16, false);
    EXPECT_EQ(vector.m_NumItems, 6u);
    EXPECT_EQ(vector.m_Data.size(), 12u);
    float tail[4] = {};
    PackedBitVector::UnpackFloats(vector, tail, 2, 2 * sizeof(float), 2, -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(tail[i], 3.0f + i, 5.0f / 65535);
}

TEST(PackedBitVector, AdjustedBitSizeFollowsTheRangeWithinZeroAndThirtyTwo)
{
    struct Case
    {
        float low, high;
        int32_t bits;
        int expectedBits;
    };
    const Case cases[] = {
        {0.0f, 4.0f, 16, 18},         // a uv channel spanning 0 to 4 at level 1
        {0.0f, 1.0f, 10, 10},         // log2(1) = 0
        {0.0f, 0.3f, 8, 7},           // ceil(log2(0.3)) = -1
        {0.0f, 1e-9f, 10, 0},         // would go below zero
        {0.0f, 3e9f, 16, 32},         // would go above 32
        {2.0f, 2.0f, 10, 10},         // no range: unchanged
    };
    for (const Case& c : cases)
    {
        const float values[] = {c.low, c.high};
        PackedFloatVector vector;
        PackedBitVector::PackFloats(vector, values, 1, sizeof(float), 2, c.bits, true);
        EXPECT_EQ(vector.m_BitSize, c.expectedBits) << c.low << ".." << c.high;
        EXPECT_EQ(vector.m_Data.size(), (c.expectedBits * 2 + 7) / 8u);
        float back[2] = {-1, -1};
        PackedBitVector::UnpackFloats(vector, back, 1, sizeof(float), 0, -1);
        EXPECT_EQ(back[0], c.low);
        EXPECT_FALSE(std::isnan(back[1]));
        if (c.expectedBits >= 16)
        {
            EXPECT_NEAR(back[1], c.high, (c.high - c.low) / 65535.0f);
        }
    }
}

TEST(PackedBitVector, IntegersTakeTheBitsOfTheLargestValue)
{
    PackedIntVector vector;
    const uint32_t small[] = {1, 2, 3};
    PackedBitVector::PackInts(vector, small, 3);
    EXPECT_EQ(vector.m_BitSize, 2);
    EXPECT_EQ(vector.m_Data, (std::vector<uint8_t>{0b111001}));

    const uint32_t wide[] = {0xFFFFFFFFu, 0, 0x80000001u};
    PackedBitVector::PackInts(vector, wide, 3);
    EXPECT_EQ(vector.m_BitSize, 32);
    uint32_t back[3] = {};
    PackedBitVector::UnpackInts(vector, back);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 3), std::vector<uint32_t>(wide, wide + 3));

    const uint32_t zeros[] = {0, 0};
    PackedBitVector::PackInts(vector, zeros, 2);
    EXPECT_EQ(vector.m_BitSize, 0);
    EXPECT_TRUE(vector.m_Data.empty());
    PackedBitVector::PackInts(vector, nullptr, 0);
    EXPECT_EQ(vector.m_NumItems, 0u);

    const uint16_t shorts[] = {5, 1000, 65535, 7};
    PackedBitVector::PackShorts(vector, shorts, 4);
    EXPECT_EQ(vector.m_BitSize, 16);
    uint16_t shortsBack[4] = {};
    PackedBitVector::UnpackShorts(vector, shortsBack);
    EXPECT_EQ(std::vector<uint16_t>(shortsBack, shortsBack + 4), std::vector<uint16_t>(shorts, shorts + 4));

    // Stored items are masked to the bit size: a 3-bit vector over bytes of all ones reads sevens.
    PackedIntVector stored;
    stored.m_NumItems = 5;
    stored.m_BitSize = 3;
    stored.m_Data = {0xFF, 0xFF};
    uint32_t sevens[5] = {};
    PackedBitVector::UnpackInts(stored, sevens);
    EXPECT_EQ(std::vector<uint32_t>(sevens, sevens + 5), std::vector<uint32_t>(5, 7));
}

TEST(PackedBitVector, QuaternionsTakeFourBytesAndKeepTheLargestComponentsSign)
{
    const Quaternionf rotations[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, -1.0f},
        {0.5f, -0.5f, 0.5f, -0.5f},     // a tie: the lowest index is the largest
        {-0.8f, 0.36f, 0.48f, 0.0f},
        {0.1f, 0.2f, -0.9591663f, 0.1732051f},
    };
    PackedIntVector vector;
    PackedBitVector::PackQuaternions(vector, rotations, 5);
    EXPECT_EQ(vector.m_NumItems, 5u);
    EXPECT_EQ(vector.m_Data.size(), 20u);
    Quaternionf back[5];
    PackedBitVector::UnpackQuaternions(vector, back);
    // A 9-bit component moves by at most 2 / 511, a 10-bit one by 2 / 1023; the largest follows from the others.
    for (int q = 0; q < 5; ++q)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(back[q][c], rotations[q][c], 0.02f) << "quaternion " << q << " component " << c;
    EXPECT_LT(back[1].w, 0.0f);
    EXPECT_GT(back[2].x, 0.0f);
    EXPECT_LT(back[3].x, 0.0f);
    EXPECT_LT(back[4].z, 0.0f);
    // The first one is stored as index 3 with no sign, then components 0 (9 bits), 1 and 2 (10 bits) at the middle.
    EXPECT_EQ(vector.m_Data[0] & 7, 3);

    // Stored components that no unit quaternion has give a zero largest component, not NaN.
    PackedIntVector stored;
    stored.m_NumItems = 1;
    stored.m_Data = {0xFF, 0xFF, 0xFF, 0xFF};
    Quaternionf odd;
    PackedBitVector::UnpackQuaternions(stored, &odd);
    EXPECT_EQ(odd.w, -0.0f);
    EXPECT_FALSE(std::isnan(odd.w));
}

TEST(PackedBitVector, StoredBytesMustHoldEveryItem)
{
    PackedIntVector ints;
    ints.m_NumItems = 5;
    ints.m_BitSize = 3;
    ints.m_Data.resize(2);              // 15 bits need 2 bytes
    EXPECT_TRUE(PackedBitVector::HoldsItems(ints));
    ints.m_NumItems = 6;                // 18 bits need 3
    EXPECT_FALSE(PackedBitVector::HoldsItems(ints));
    ints.m_NumItems = 1;
    ints.m_BitSize = 33;
    ints.m_Data.resize(8);
    EXPECT_FALSE(PackedBitVector::HoldsItems(ints));
    EXPECT_FALSE(PackedBitVector::HoldsQuaternions(PackedIntVector{3, std::vector<uint8_t>(11), 0}));
    EXPECT_TRUE(PackedBitVector::HoldsQuaternions(PackedIntVector{3, std::vector<uint8_t>(12), 0}));

    PackedFloatVector floats;
    floats.m_NumItems = 0xFFFFFFFFu;
    floats.m_BitSize = 32;
    floats.m_Data.resize(16);
    EXPECT_FALSE(PackedBitVector::HoldsItems(floats));
}
