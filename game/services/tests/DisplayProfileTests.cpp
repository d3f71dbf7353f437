// The display profile's start-up table: each row, both sides of every bound, and the screens past the table.
#include "game/services/DisplayProfile.h"

#include "game/names/ServiceNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One call of ChooseDisplay and what it must return. In a row where keepsScale is true only
// frameRate and the flag are compared, so platform, scale, divisor and screenClass are fillers
// there.
struct ScreenCase {
    int32_t width, height, generation;
    int32_t frameRate;
    const char* platform;  // null: unchanged
    float scale, divisor;
    int32_t screenClass;
    bool keepsScale;
};

TEST(DisplayProfile, ChoosesTheFirstMatchingRowOfTheTable)
{
    using game::names::kAssetPlatformHigh;
    using game::names::kAssetPlatformLow;
    // Neighbouring rows often differ by one pixel or one generation. 960 x 640 gets the low
    // platform with divisor 2 at generation 9 but the high one with divisor 1 at generation 8, and
    // 961 x 640 at generation 9 moves on to 60 frames.
    const ScreenCase cases[] = {
        {480, 320, 0, 30, kAssetPlatformLow, 1, 1, 1, false},
        {320, 480, 0, 30, kAssetPlatformHigh, 2, 1, 2, false},  // portrait: taller than 320
        {481, 320, 0, 30, kAssetPlatformHigh, 2, 1, 2, false},
        {480, 321, 9, 30, kAssetPlatformLow, 2, 2, 1, false},
        {960, 640, 9, 30, kAssetPlatformLow, 2, 2, 1, false},
        {960, 640, 8, 30, kAssetPlatformHigh, 2, 1, 2, false},
        {961, 640, 9, 60, kAssetPlatformHigh, 2, 1, 4, false},
        {960, 641, 0, 60, kAssetPlatformHigh, 2, 1, 4, false},
        {1024, 768, 0, 60, kAssetPlatformHigh, 2, 1, 4, false},
        // 1136 x 640 is only reached above 1024 wide; a screen 1136 wide of another height is the last row.
        {1136, 640, 0, 60, kAssetPlatformHigh, 2, 1, 3, false},
        {1136, 641, 0, 60, kAssetPlatformHigh, 4, 2, 4, false},
        {1025, 768, 0, 60, kAssetPlatformHigh, 4, 2, 4, false},
        {1024, 769, 0, 60, kAssetPlatformHigh, 4, 2, 4, false},
        {750, 1334, 0, 60, kAssetPlatformHigh, 4, 2, 4, false},  // the player's default screen
        {2048, 1536, 0, 60, kAssetPlatformHigh, 4, 2, 4, false},
        {2049, 1536, 0, 60, nullptr, 1, 1, 0, true},
        {2048, 1537, 0, 60, nullptr, 1, 1, 0, true},
        {2208, 1242, 0, 60, nullptr, 1, 1, 0, true},
    };
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " generation " +
                     std::to_string(c.generation));
        const game::DisplayChoice choice = game::ChooseDisplay(c.width, c.height, c.generation);
        EXPECT_EQ(choice.frameRate, c.frameRate);
        EXPECT_EQ(choice.keepsScale, c.keepsScale);
        // The remaining fields carry no expectation when the scale is kept.
        if (c.keepsScale)
            continue;
        // Compares the characters, so two separate copies of the same name are equal.
        EXPECT_STREQ(choice.assetPlatform, c.platform);
        EXPECT_FLOAT_EQ(choice.contentScale, c.scale);
        EXPECT_FLOAT_EQ(choice.uiSizeDivisor, c.divisor);
        EXPECT_EQ(choice.screenClass, c.screenClass);
    }
}

// Ties the two names used in the table to the first and second platform names, so changing the
// spelling on one side alone fails here.
TEST(DisplayProfile, PlatformNamesAreTheToolkitsFirstTwo)
{
    EXPECT_STREQ(game::names::kAssetPlatformLow, game::names::FirstPlatformName);
    EXPECT_STREQ(game::names::kAssetPlatformHigh, game::names::SecondPlatformName);
}

} // namespace
