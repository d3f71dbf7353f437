// Tests of the instance-ID remapper: the order IDs are handed out in, the way back, and preallocated ranges.
#include <gtest/gtest.h>

#include "serialize/InstanceIDRemapper.h"

namespace
{
void ExpectPair(const InstanceIDRemapper& remapper, InstanceID instanceID, bool found, int32_t fileIndex,
                int32_t localID)
{
    SCOPED_TRACE(instanceID);
    FileAndLocalID pair{7, 7};
    EXPECT_EQ(remapper.InstanceIDToFileAndLocal(instanceID, pair), found);
    EXPECT_EQ(pair.fileIndex, fileIndex);
    EXPECT_EQ(pair.localID, localID);
}
} // namespace

TEST(InstanceIDRemapper, PairsGetEvenIDsInOrderOfFirstRequestAndKeepThem)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(0, 1), 2);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(3, 1), 4);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(0, 1), 2);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(-1, 1), 0);
    EXPECT_EQ(remapper.GetHighestID(), 4);
    ExpectPair(remapper, 4, true, 3, 1);
    ExpectPair(remapper, 6, false, -1, 0);

    remapper.RaiseFloor(10000);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(0, 2), 10002);
    remapper.RaiseFloor(10000);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(0, 3), 10004);

    remapper.Remove(2);
    ExpectPair(remapper, 2, false, -1, 0);
    // The pair forgot its ID too, so it gets a fresh one.
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(0, 1), 10006);
    remapper.Remove(12345);
    EXPECT_EQ(remapper.GetHighestID(), 10006);
}

TEST(InstanceIDRemapper, RangeMapsItsFileWithoutEntriesUntilItCloses)
{
    InstanceIDRemapper remapper;
    remapper.RaiseFloor(10008);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(2, 9), 10010);
    remapper.RaiseFloor(10008);
    EXPECT_EQ(remapper.OpenRange(5, 4), 10012);
    EXPECT_EQ(remapper.GetRangeLast(), 10020);
    EXPECT_EQ(remapper.GetHighestID(), 10020);
    EXPECT_EQ(remapper.GetRangeFile(), 5);

    EXPECT_EQ(remapper.FileAndLocalToInstanceID(5, 3), 10018);
    ExpectPair(remapper, 10018, true, 5, 3);
    ExpectPair(remapper, 10012, true, 5, 0);
    ExpectPair(remapper, 10022, false, -1, 0);
    // Other files keep using the maps, above the range.
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(2, 9), 10010);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(2, 10), 10022);
    EXPECT_TRUE(remapper.IsInRange(10020));
    EXPECT_FALSE(remapper.IsInRange(10022));

    remapper.CloseRange();
    EXPECT_EQ(remapper.GetRangeFile(), -1);
    EXPECT_EQ(remapper.GetRangeFirst(), 0);
    ExpectPair(remapper, 10018, false, -1, 0);
    EXPECT_FALSE(remapper.IsInRange(10018));
    // Without the range the file's pairs go through the maps.
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(5, 3), 10024);
}

// A local ID outside the open range (negative, past the highest, or one whose doubled value leaves 32 bits) names no
// object the range holds: it is mapped as any other pair, above the range, and keeps that ID.
TEST(InstanceIDRemapper, LocalIDsOutsideTheOpenRangeAreMappedAboveIt)
{
    InstanceIDRemapper remapper;
    remapper.RaiseFloor(100);
    ASSERT_EQ(remapper.OpenRange(5, 4), 102);
    ASSERT_EQ(remapper.GetRangeLast(), 110);
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(5, 4), 110);
    const struct
    {
        int32_t localID;
        InstanceID expected;
    } cases[] = {{5, 112}, {-1, 114}, {INT32_MIN, 116}, {INT32_MAX, 118}, {1 << 30, 120}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.localID);
        EXPECT_EQ(remapper.FileAndLocalToInstanceID(5, c.localID), c.expected);
        ExpectPair(remapper, c.expected, true, 5, c.localID);
        EXPECT_FALSE(remapper.IsInRange(c.expected));
    }
    EXPECT_EQ(remapper.FileAndLocalToInstanceID(5, INT32_MIN), 116);
}
