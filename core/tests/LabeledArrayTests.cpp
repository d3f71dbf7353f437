// Tests of the labelled array's growth, external storage and range insertion.
#include "core/LabeledArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> Contents(const LabeledArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

TEST(LabeledArray, AppendDoublesCapacityFromOne)
{
    LabeledArray<int> array;
    EXPECT_EQ(array.GetLabel(), 58);
    std::vector<uint64_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        *array.AppendSlot() = i;
        capacities.push_back(array.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint64_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    array.FreeStorage();
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST(LabeledArray, ExternalMemoryIsCopiedOnGrowthAndNeverFreed)
{
    int external[3] = {7, 8, 9};
    LabeledArray<int> array(13);
    array.AssignExternal(external, 3);
    EXPECT_FALSE(array.OwnsStorage());
    EXPECT_EQ(array.Capacity(), 3u);
    EXPECT_EQ(array.Data(), external);
    array.PushBack(10);
    EXPECT_TRUE(array.OwnsStorage());
    EXPECT_NE(array.Data(), external);
    EXPECT_EQ(array.Capacity(), 6u);
    EXPECT_EQ(Contents(array), (std::vector<int>{7, 8, 9, 10}));
    array[0] = 70;
    EXPECT_EQ(external[0], 7);

    // Wrapping again frees the owned copy; freeing the wrapper leaves the external memory alone.
    array.AssignExternal(external, 2);
    array.FreeStorage();
    EXPECT_EQ(external[1], 8);
    array.AssignExternal(external, 3);
    array.Reserve(2);  // already room: stays external
    EXPECT_EQ(array.Data(), external);
}

// Slots appended in a run: within the capacity the storage stays; past it the array grows to fit the run exactly,
// copying external memory into its own first.
TEST(LabeledArray, AppendSlotsAddsARunToFill)
{
    int external[2] = {1, 2};
    LabeledArray<int> array;
    array.AssignExternal(external, 2);
    int* run = array.AppendSlots(3);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(array.OwnsStorage());
    EXPECT_EQ(array.Capacity(), 5u);
    for (int i = 0; i < 3; ++i)
        run[i] = 3 + i;
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(external[0], 1);

    array.Reserve(8);
    const int* storage = array.Data();
    run = array.AppendSlots(3);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(array.Data(), storage);
    EXPECT_EQ(run, array.Data() + 5);
    EXPECT_EQ(array.Size(), 8u);
    EXPECT_NE(array.AppendSlots(0), nullptr);
    EXPECT_EQ(array.Size(), 8u);
    EXPECT_EQ(array.Capacity(), 8u);
}

TEST(LabeledArray, InsertRangeTakesAtLeastWhatItNeeds)
{
    LabeledArray<int> array;
    const int first[] = {1, 2, 3, 4, 5};
    array.InsertRange(0, first, first + 5);
    EXPECT_EQ(array.Capacity(), 5u);  // max(2 x 0, 5)
    const int middle[] = {20, 21};
    array.InsertRange(2, middle, middle + 2);
    EXPECT_EQ(array.Capacity(), 10u);  // max(2 x 5, 7)
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 20, 21, 3, 4, 5}));
    const int tail[] = {99};
    array.InsertRange(array.Size(), tail, tail + 1);
    array.InsertRange(0, tail, tail);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 20, 21, 3, 4, 5, 99}));
}
}
