// Tests of GfxDeviceStats: defaults, screen memory estimate, which fields a reset and a copy touch.
#include "gfx/GfxDeviceStats.h"

#include <gtest/gtest.h>

TEST(GfxDeviceStats, FreshStatsEstimateSixtyFourSquareScreen)
{
    const GfxDeviceStats stats;
    // 64 * 64 pixels at 12 bytes each.
    EXPECT_EQ(stats.screenBytes, 49152);
    EXPECT_EQ(stats.screenWidth, 64);
    EXPECT_EQ(stats.screenHeight, 64);
}

// A negative size keeps the value already stored, here the default of 4 bytes. The first call
// gives 100 * 50 * 34 = 170,000 bytes.
TEST(GfxDeviceStats, ScreenParamsKeepValuesGivenAsNegative)
{
    GfxDeviceStats stats;
    stats.SetScreenParams(100, 50, -1, 2, -1, 4);
    // front 2 + 4 samples x (back 4 + depth 4)
    EXPECT_EQ(stats.screenBytes, 100 * 50 * (2 + 4 * 8));
    stats.SetScreenParams(10, 10, 4, 4, 4, 0);
    // zero samples count as one
    EXPECT_EQ(stats.screenBytes, 10 * 10 * (4 + 1 * 8));
}

// A reset clears the per-frame counts and ticks but leaves the frame time and the screen
// description.
TEST(GfxDeviceStats, ResetClearsCountersButKeepsScreenAndTimer)
{
    GfxDeviceStats stats;
    stats.drawCalls = 3;
    stats.renderingTicks = 9;
    stats.AddBatch(10, 20, 2);
    stats.frameTime = 0.5f;
    stats.SetScreenParams(8, 8, 4, 4, 4, 0);
    stats.ResetCounters();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.batches, 0);
    EXPECT_EQ(stats.renderingTicks, 0u);
    EXPECT_EQ(stats.frameTime, 0.5f);
    EXPECT_EQ(stats.screenWidth, 8);

    GfxDeviceStats copy;
    stats.drawCalls = 7;
    copy.CopyCounters(stats);
    EXPECT_EQ(copy.drawCalls, 7);
    // A copy does take the frame time along, though a reset leaves it, but not the screen: the
    // width stays 64 and doesn't become 8.
    EXPECT_EQ(copy.frameTime, 0.5f);
    EXPECT_EQ(copy.screenWidth, 64);
}

// Each call counts as one batch whatever its mesh count, so 3 and 1 meshes make two batches of
// four draw calls.
TEST(GfxDeviceStats, BatchAddsOneBatchOfItsMeshes)
{
    GfxDeviceStats stats;
    stats.AddBatch(12, 30, 3);
    stats.AddBatch(2, 4, 1);
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.batchedDrawCalls, 4);
    EXPECT_EQ(stats.batchedTriangles, 14);
    EXPECT_EQ(stats.batchedVertices, 34);
}
