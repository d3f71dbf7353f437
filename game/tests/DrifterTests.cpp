// The drifter's step: inside its box it moves by its velocity; at a wall it bounces back by what it overshot.
#include "game/Drifter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DriftCase {
    const char* name;
    float position, velocity, extent;
    float expectedPosition, expectedVelocity;
};

TEST(Drifter, StepsInsideItsBoxAndBouncesOffItsWalls)
{
    const DriftCase cases[] = {
        // Inside: plain addition.
        {"inside, forwards", 1.0f, 0.25f, 3.0f, 1.0f + 0.25f, 0.25f},
        {"inside, backwards", -1.0f, -0.5f, 3.0f, -1.0f - 0.5f, -0.5f},
        // Past the upper wall by 0.5: ends 0.5 inside it, heading down.
        {"upper wall", 2.75f, 0.75f, 3.0f, 3.0f - (2.75f + 0.75f - 3.0f), -0.75f},
        // Past the lower wall by 0.25: ends 0.25 inside it, heading up.
        {"lower wall", -2.5f, -0.75f, 3.0f, -3.0f + ((2.5f + 0.75f) - 3.0f), 0.75f},
        // Exactly on the wall: no bounce yet.
        {"onto the wall", 2.0f, 1.0f, 3.0f, 3.0f, 1.0f},
        // Longer than the box: two bounces, heading the way it came in.
        {"two bounces", 0.0f, 7.0f, 2.0f, -2.0f * 2.0f - (2.0f * 2.0f - (0.0f + 7.0f)), 7.0f},
        // A fixed axis stays put.
        {"no box", 1.5f, 2.0f, 0.0f, 1.5f, 2.0f},
    };
    for (const DriftCase& c : cases)
    {
        const game::DriftAxis stepped = game::DriftStep({c.position, c.velocity}, c.extent);
        EXPECT_FLOAT_EQ(stepped.position, c.expectedPosition) << c.name;
        EXPECT_FLOAT_EQ(stepped.velocity, c.expectedVelocity) << c.name;
    }
}

TEST(Drifter, StaysInsideItsBoxOverManySteps)
{
    // An asymmetric start and speed, stepped long enough to hit both walls many times.
    game::DriftAxis axis{-0.3f, 0.37f};
    const float extent = 1.25f;
    int turns = 0;
    for (int i = 0; i < 500; ++i)
    {
        const float before = axis.velocity;
        axis = game::DriftStep(axis, extent);
        turns += before != axis.velocity ? 1 : 0;
        ASSERT_LE(axis.position, extent);
        ASSERT_GE(axis.position, -extent);
        ASSERT_EQ(std::abs(axis.velocity), 0.37f);
    }
    // 500 steps of 0.37 cover 185 units; each crossing of the 2.5-unit box is one turn.
    EXPECT_NEAR(turns, 500 * 0.37f / (2 * extent), 1.0f);
}

} // namespace
