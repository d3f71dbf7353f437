// Tests of the gamma and linear conversion of one colour channel, on both sides of each branch.
#include "shaders/ColorConversion.h"

#include <gtest/gtest.h>

// Checks GammaToLinear and LinearToGamma against fixed values on each branch, then against each
// other from 0 to 3, with a small tolerance each time.
TEST(ColorConversion, GammaToLinearFollowsTheCurveAndThePowerAboveOne)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // Negative input stays on the straight segment, so -0.5 gives about -0.0387. Above one it is a
    // plain power: 2 gives 2^2.4 = 5.278, where the offset curve would give about 4.95.
    const Case cases[] = {
        {-0.5f, -0.5f / 12.92f}, {0.0f, 0.0f},       {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.21404f},
        {0.999f, 0.99772f},      {1.0f, 1.0f},        {2.0f, 5.27803f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gamma);
        EXPECT_NEAR(GammaToLinear(c.gamma), c.linear, 1e-4f);
    }
}

TEST(ColorConversion, LinearToGammaFollowsTheCurveAndThePowerAboveOne)
{
    struct Case
    {
        float linear;
        float gamma;
    };
    // Unlike the other direction, a negative value becomes 0 here, so negative values do not
    // survive a round trip.
    const Case cases[] = {
        {-1.0f, 0.0f},  {0.0f, 0.0f}, {0.0031308f, 0.0031308f * 12.92f}, {0.21404f, 0.5f},
        {1.0f, 1.0f},   {5.27803f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.linear);
        EXPECT_NEAR(LinearToGamma(c.linear), c.gamma, 2e-4f);
    }
}

TEST(ColorConversion, ValuesInRangeComeBackWhereTheyStarted)
{
    for (int step = 0; step <= 40; ++step)
    {
        const float value = static_cast<float>(step) / 40.0f * 3.0f;
        // The tolerance grows with the value above one: 0.0005 up to 1, but 0.0015 at 3.
        EXPECT_NEAR(LinearToGamma(GammaToLinear(value)), value, 5e-4f * (value > 1.0f ? value : 1.0f)) << value;
    }
}
