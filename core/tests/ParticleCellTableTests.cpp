// Tests of the particle cell table: cell and direction keys, insert, overwrite and growth.
#include "core/ParticleCellTable.h"

#include "core/MurmurHash.h"

#include <gtest/gtest.h>

namespace
{
// Builds the expected key base without MakeKey: the three cell indices are hashed as 12 raw bytes
// in x, y, z order under a fixed seed. Another order, width or seed would change each key.
uint64_t DigestOf(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, 12, 0xDEADBEEF186726FEull);
}

TEST(ParticleCellTable, KeyIsTheCellDigestXorTheDominantDirection)
{
    struct DirectionCase
    {
        float direction[3];
        uint64_t code;
    };
    // Codes run +x 0, -x 1, +y 2, -y 3, +z 4, -z 5. On a tie the earlier axis wins: {-1, 1, 0}
    // gives 1 and {0, -1, 1} gives 3. The zero vector ties on x and, not being positive, gets 1.
    const DirectionCase cases[] = {
        {{1, 0.5f, -0.5f}, 0}, {{-1, 1, 0}, 1},   {{0.2f, 1, 0.5f}, 2}, {{0, -1, 1}, 3},
        {{0, 0.5f, 1}, 4},     {{0, 0, -1}, 5},   {{0, 0, 0}, 1},
    };
    // 7.9 / 4 floors to 1, and -0.5 floors to -1 where truncation would give 0.
    const float position[3] = {2.5f, 7.9f, -0.5f};  // cell (2, 1, -1) with size 1: the vertical cell is 4 tall
    for (const DirectionCase& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ParticleCellTable::MakeKey(position, c.direction, 1.0f), DigestOf(2, 1, -1) ^ c.code);
    }
    // With size 2 the cell is 8 tall: 5 / 2 gives 2, -0.1 / 8 gives -1 and 9.99 / 2 gives 4.
    const float scaled[3] = {5.0f, -0.1f, 9.99f};
    const float up[3] = {0, 1, 0};
    EXPECT_EQ(ParticleCellTable::MakeKey(scaled, up, 2.0f), DigestOf(2, -1, 4) ^ 2);
}

TEST(ParticleCellTable, InsertFindsAndOverwritesPerCellAndDirection)
{
    ParticleCellTable table;
    const float position[3] = {0.5f, 3.9f, 0.5f};
    const float sameCell[3] = {0.1f, 0.0f, 0.9f};
    const float right[3] = {1, 0, 0};
    const float left[3] = {-1, 0, 0};
    const float payload[4] = {1, 2, 3, 4};
    EXPECT_TRUE(table.Insert(position, right, payload, 7, 8, 1.0f));

    float outPayload[4] = {};
    int32_t value1 = 0;
    int32_t value2 = 0;
    ASSERT_TRUE(table.Find(sameCell, right, outPayload, value1, value2, 1.0f));
    EXPECT_EQ(outPayload[3], 4.0f);
    EXPECT_EQ(value1, 7);
    EXPECT_EQ(value2, 8);
    // The same cell with the opposite direction has another key, so it misses.
    EXPECT_FALSE(table.Find(sameCell, left, outPayload, value1, value2, 1.0f));

    const float replaced[4] = {9, 9, 9, 9};
    // Overwriting also returns true, so only Size tells it from a new entry.
    EXPECT_TRUE(table.Insert(sameCell, right, replaced, -1, -2, 1.0f));
    EXPECT_EQ(table.Size(), 1u);
    ASSERT_TRUE(table.Find(position, right, outPayload, value1, value2, 1.0f));
    EXPECT_EQ(outPayload[0], 9.0f);
    EXPECT_EQ(value1, -1);
    EXPECT_EQ(value2, -2);
}

TEST(ParticleCellTable, GrowsAndKeepsEveryCell)
{
    ParticleCellTable table;
    const float up[3] = {0, 1, 0};
    for (int i = 0; i < 500; ++i)
    {
        const float position[3] = {static_cast<float>(i), 0.0f, static_cast<float>(-i)};
        const float payload[4] = {static_cast<float>(i), 0, 0, 0};
        ASSERT_TRUE(table.Insert(position, up, payload, i, -i, 1.0f));
    }
    EXPECT_EQ(table.Size(), 500u);
    for (int i = 0; i < 500; i += 37)
    {
        SCOPED_TRACE(i);
        // The lookup uses another point of the same cell: i + 0.5 floors to i, 1.0 / 4 to 0 and -i
        // + 0.5 to -i.
        const float position[3] = {i + 0.5f, 1.0f, -i + 0.5f};
        float payload[4];
        int32_t value1 = 0;
        int32_t value2 = 0;
        ASSERT_TRUE(table.Find(position, up, payload, value1, value2, 1.0f));
        EXPECT_EQ(value1, i);
        EXPECT_EQ(payload[0], static_cast<float>(i));
    }
}
}
