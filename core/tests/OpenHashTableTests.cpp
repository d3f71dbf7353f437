// Tests of the open hash table: sizing, probing, deleted markers, growth and shrinking.
#include "core/OpenHashTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct IntegerKeyHash
{
    uint64_t operator()(int32_t key) const { return JenkinsIntegerHash(static_cast<uint32_t>(key)); }
};

struct CollidingHash
{
    uint64_t operator()(int32_t) const { return 0; }
};

using IntTable = OpenHashTable<int32_t, int32_t, IntegerKeyHash>;

void PrepareMarkers(IntTable& table)
{
    ASSERT_TRUE(table.SetEmptyKey(-1));
    table.SetDeletedKey(-2);
}

TEST(OpenHashTable, JenkinsIntegerHashValues)
{
    EXPECT_EQ(JenkinsIntegerHash(0), 0x6b4ed927u);
    EXPECT_EQ(JenkinsIntegerHash(1), 0xb48681b6u);
    EXPECT_EQ(JenkinsIntegerHash(0xffffffffu), 0xfe64c182u);
}

TEST(OpenHashTable, SizingFromTheExpectedCount)
{
    EXPECT_EQ(IntTable(0).BucketCount(), 32u);
    EXPECT_EQ(IntTable(33).BucketCount(), 64u);
    IntTable big(131072);
    EXPECT_EQ(big.BucketCount(), 131072u);
    EXPECT_EQ(big.EnlargeThreshold(), 65536u);
    EXPECT_EQ(big.ShrinkThreshold(), 26214u);
    PrepareMarkers(big);
    for (int32_t key = 0; key < 65536; ++key)
        big.Insert(key, key * 3);
    EXPECT_EQ(big.BucketCount(), 131072u);
    big.Insert(65536, 0);
    EXPECT_EQ(big.BucketCount(), 262144u);
    EXPECT_EQ(big.LiveCount(), 65537u);
    for (int32_t key = 0; key < 65536; key += 4099)
        EXPECT_EQ(big.Find(key)->value, key * 3);
}

TEST(OpenHashTable, CollidingKeysProbeTriangularly)
{
    OpenHashTable<int32_t, int32_t, CollidingHash> table;
    table.SetEmptyKey(-1);
    for (int32_t key = 10; key < 15; ++key)
        table.InsertNoResize(key, key);
    const auto* base = &*table.Find(10);
    std::vector<long> offsets;
    for (int32_t key = 10; key < 15; ++key)
        offsets.push_back(&*table.Find(key) - base);
    EXPECT_EQ(offsets, (std::vector<long>{0, 1, 3, 6, 10}));
    const auto again = table.InsertNoResize(12, 99);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->value, 12);
}

TEST(OpenHashTable, InsertAfterEraseReusesTheDeletedBucket)
{
    IntTable table;
    PrepareMarkers(table);
    table.Insert(5, 50);
    table.Insert(6, 60);
    const auto* bucket = &*table.Find(5);
    EXPECT_TRUE(table.Erase(5));
    EXPECT_FALSE(table.Erase(5));
    EXPECT_EQ(table.DeletedCount(), 1u);
    EXPECT_EQ(table.Find(5), table.End());
    EXPECT_EQ(table.InsertNoResize(5, 51).first->value, 51);
    EXPECT_EQ(&*table.Find(5), bucket);
    EXPECT_EQ(table.DeletedCount(), 0u);
    EXPECT_EQ(table.ElementCount(), 2u);
}

TEST(OpenHashTable, AnAbsentKeyTakesTheFirstFreeBucketOfItsProbes)
{
    // All keys collide: probes go 0, 1, 3, 6, 10 from the shared first bucket.
    OpenHashTable<int32_t, int32_t, CollidingHash> table;
    ASSERT_TRUE(table.SetEmptyKey(-1));
    table.SetDeletedKey(-2);
    for (int32_t key = 10; key < 14; ++key)
        table.InsertNoResize(key, key);
    const auto* base = &*table.Find(10);
    // A deleted bucket early in the sequence is taken, though the sequence goes on past it.
    EXPECT_TRUE(table.Erase(11));
    EXPECT_EQ(&*table.InsertAbsentNoResize(20, 200) - base, 1);
    EXPECT_EQ(table.DeletedCount(), 0u);
    EXPECT_EQ(table.ElementCount(), 4u);
    // Without one, the first empty bucket.
    EXPECT_EQ(&*table.InsertAbsentNoResize(21, 210) - base, 10);
    EXPECT_EQ(table.ElementCount(), 5u);
    for (auto [key, value] : {std::pair{10, 10}, {12, 12}, {13, 13}, {20, 200}, {21, 210}})
        EXPECT_EQ(table.Find(key)->value, value) << key;
    EXPECT_EQ(table.Find(11), table.End());
}

TEST(OpenHashTable, ErasingEverythingEmptiesAndShrinksToNoLessThan32)
{
    IntTable table;
    PrepareMarkers(table);
    for (int32_t key = 0; key < 1000; ++key)
        table.Insert(key, key);
    EXPECT_EQ(table.BucketCount(), 2048u);
    for (int32_t key = 0; key < 1000; ++key)
        table.Erase(key);
    EXPECT_EQ(table.Find(17), table.End());
    EXPECT_EQ(table.Begin(), table.End());
    table.Insert(4242, 1);
    EXPECT_EQ(table.BucketCount(), 32u);
    EXPECT_EQ(table.DeletedCount(), 0u);
    EXPECT_EQ(table.Find(4242)->value, 1);
}

TEST(OpenHashTable, ShrinkStopsWhereLiveElementsReachAFifth)
{
    IntTable table;
    PrepareMarkers(table);
    for (int32_t key = 0; key < 1000; ++key)
        table.Insert(key, key);
    for (int32_t key = 0; key < 900; ++key)
        table.Erase(key);
    table.Insert(5000, 0);  // 100 live: halved from 2048 until 100 >= 0.2 x size
    EXPECT_EQ(table.BucketCount(), 256u);
    EXPECT_EQ(table.LiveCount(), 101u);
    std::set<int32_t> keys;
    for (const auto& bucket : table)
        keys.insert(bucket.key);
    EXPECT_EQ(keys.size(), 101u);
    EXPECT_EQ(*keys.begin(), 900);
    EXPECT_EQ(*keys.rbegin(), 5000);
}

// A floor keeps a table that empties and fills again by turns at its room: neither the shrink after erasing nor
// the rebuild that clears the markers goes below it, and every element stays findable.
TEST(OpenHashTable, ShrinkFloorHoldsTheRoomThroughEmptyingAndRefilling)
{
    IntTable table;
    PrepareMarkers(table);
    table.SetShrinkFloor(1000);  // rounded up to 1024
    for (int round = 0; round < 6; ++round)
    {
        const int32_t first = round * 400;
        for (int32_t key = first; key < first + 400; ++key)
            table.Insert(key, key + 1);
        EXPECT_EQ(table.BucketCount(), 1024u) << round;
        for (int32_t key = first; key < first + 400; ++key)
            ASSERT_EQ(table.Find(key)->value, key + 1) << round << " " << key;
        for (int32_t key = first; key < first + 400; ++key)
            table.Erase(key);
    }
    table.Insert(-7, 3);  // after 2400 erases: the markers went in rebuilds at the floor's size
    EXPECT_EQ(table.BucketCount(), 1024u);
    EXPECT_EQ(table.LiveCount(), 1u);
    EXPECT_EQ(table.Find(-7)->value, 3);
    EXPECT_EQ(table.Find(5), table.End());

    // Elements beyond the floor's room still grow the table, and erasing them shrinks it back to the floor only.
    for (int32_t key = 0; key < 3000; ++key)
        table.Insert(key, key);
    EXPECT_EQ(table.BucketCount(), 8192u);
    for (int32_t key = 0; key < 3000; ++key)
        table.Erase(key);
    table.Insert(9999, 1);
    EXPECT_EQ(table.BucketCount(), 1024u);
    EXPECT_EQ(table.LiveCount(), 2u);
}

TEST(OpenHashTable, SettingTheDeletedKeySqueezesOutDeletedBuckets)
{
    IntTable table;
    PrepareMarkers(table);
    for (int32_t key = 0; key < 10; ++key)
        table.Insert(key, key);
    table.Erase(3);
    table.Erase(4);
    table.SetDeletedKey(-2);
    EXPECT_EQ(table.DeletedCount(), 0u);
    EXPECT_EQ(table.ElementCount(), 8u);
    EXPECT_EQ(table.Find(9)->value, 9);
}
}
