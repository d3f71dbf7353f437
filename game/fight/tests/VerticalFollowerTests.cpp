// The vertical follower: its two end rules over frames, the smooth and steady movements toward the player's height
// less 110, the clamp into the boss area, the follow element's reader with the inputs it refuses, and its stored
// fields in order.
#include "game/fight/VerticalFollower.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::FollowClocks;
using game::FollowConfig;

// Fills the four values the step functions are driven with. keepEnabled stays as FollowConfig
// declares it, so a test that cares about the flag has to get its config from ReadConfig.
FollowConfig Config(int32_t endRule, float duration, int32_t style, float speed)
{
    FollowConfig config;
    config.endRule = endRule;
    config.duration = duration;
    config.style = style;
    config.speed = speed;
    return config;
}

// Parses the text and hands back the document's first child. That is the root element only while
// the text starts with it, so keep comments and declarations out of the front of the strings
// passed here.
ravlex::XmlNode* FollowElement(const char* xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml));
    return document->FirstChild();
}

// Runs the action and gives the full name of the script exception's own class, so an expected base
// class name would not match a derived one. "nothing" means the action returned normally; a C++
// exception of another type passes through and fails the test.
template <class Action>
std::string FollowRaisedBy(Action&& action)
{
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

TEST(VerticalFollower, TheTimedRuleFiresOnceItsDurationIsPassed)
{
    // The distance of 500 lies far outside the near range of 20, so the firing below can come only
    // from elapsed time.
    const FollowConfig timed = Config(1, 0.25f, 0, 1);
    // The same clocks go through all three calls, because the step adds each frame's time to them
    // and keeps nothing elsewhere.
    FollowClocks clocks;
    EXPECT_FALSE(game::FollowEndStep(timed, 20, 500, 0.1f, clocks));  // 0.1
    EXPECT_FALSE(game::FollowEndStep(timed, 20, 500, 0.1f, clocks));  // 0.2
    EXPECT_TRUE(game::FollowEndStep(timed, 20, 500, 0.1f, clocks));   // 0.3 > 0.25
    // Compared with a float tolerance, since adding 0.1f three times need not give exactly 0.3f.
    EXPECT_FLOAT_EQ(clocks.elapsed, 0.3f);
    // A duration met exactly has not been passed.
    FollowClocks exact;
    // 0.5 is exact in binary, so the elapsed time equals the duration without rounding and the
    // comparison has to be strictly greater to stay false.
    EXPECT_FALSE(game::FollowEndStep(Config(1, 0.5f, 0, 1), 20, 0, 0.5f, exact));
}

TEST(VerticalFollower, TheNearRuleCountsWholeUnitsAndForgetsABreak)
{
    // With frames of 0.1 and a duration of 0.25, three near frames in a row are needed: 0.1, 0.2,
    // then 0.3 passes it.
    const FollowConfig near = Config(2, 0.25f, 0, 1);
    struct Frame {
        float dy;
        bool fires;
        float nearTime;
    };
    // 19.9 is near (19 whole units), 20 and -20 are not; a frame outside restarts the near time from zero.
    const Frame frames[] = {
        {19.9f, false, 0.1f}, {-19.9f, false, 0.2f}, {20.0f, false, 0.2f},
        {5.0f, false, 0.1f},  {-20.0f, false, 0.1f}, {0.0f, false, 0.1f},
        {3.0f, false, 0.2f},  {-1.0f, true, 0.3f},
    };
    // Shared by all frames on purpose: each row's expected near time depends on the rows before
    // it.
    FollowClocks clocks;
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // The frame outside the range does not clear the clock itself. At 20.0 nearTime still
        // reads 0.2, and only the next near frame, 5.0, starts again at 0.1. The last three rows
        // are near without a break and so reach 0.3 and fire.
        EXPECT_EQ(game::FollowEndStep(near, 20, frames[i].dy, 0.1f, clocks), frames[i].fires);
        EXPECT_FLOAT_EQ(clocks.nearTime, frames[i].nearTime);
    }
    // Other rules never fire and keep no clock.
    FollowClocks never;
    // Zero duration, zero distance and a ten second frame would satisfy either real rule at once,
    // so a false here shows that the rule number alone decides.
    EXPECT_FALSE(game::FollowEndStep(Config(0, 0, 0, 1), 20, 0, 10.0f, never));
    EXPECT_FALSE(game::FollowEndStep(Config(7, 0, 0, 1), 20, 0, 10.0f, never));
    EXPECT_EQ(never.elapsed, 0.0f);
    EXPECT_EQ(never.nearTime, 0.0f);
}

TEST(VerticalFollower, MovesTowardThePlayersHeightLessOneHundredTen)
{
    struct Case {
        const char* what;
        int32_t style;
        float speed, frameSeconds, moverY, targetY, expectedY;
    };
    // The height is targetY - 110.
    const Case cases[] = {
        {"smooth moves by the rate's share", 0, 2.0f, 0.25f, 0.0f, 150.0f, 0.0f + (40.0f - 0.0f) * 0.5f},
        {"smooth at a full share jumps to the height", 0, 5.0f, 0.25f, -30.0f, 150.0f, 40.0f},
        {"smooth downwards", 0, 1.0f, 0.25f, 100.0f, 110.0f, 100.0f + (0.0f - 100.0f) * 0.25f},
        {"steady inside the dead zone stays", 1, 100.0f, 0.1f, 42.5f, 150.0f, 42.5f},
        {"steady at the dead zone's edge stays", 1, 100.0f, 0.1f, 43.0f, 150.0f, 43.0f},
        {"steady lands on the height from above", 1, 100.0f, 0.1f, 45.0f, 150.0f, 40.0f},
        {"steady lands on the height from below", 1, 100.0f, 0.1f, 35.0f, 150.0f, 40.0f},
        {"steady moves by its speed from far above", 1, 30.0f, 0.5f, 100.0f, 150.0f, 100.0f - 15.0f},
        {"steady moves by its speed from far below", 1, 30.0f, 0.5f, -20.0f, 150.0f, -20.0f + 15.0f},
        {"another style does not move", 2, 30.0f, 0.5f, -20.0f, 150.0f, -20.0f},
    };
    // Every row but one aims at 150 - 110 = 40. Smooth covers speed times frame time of the gap,
    // at most all of it: 5 * 0.25 = 1.25 is cut to 1, so -30 lands on 40 and not on 57.5. Steady
    // holds still up to 3 units away, so 43 stays; from 45 a step of 100 * 0.1 = 10 would
    // overshoot the gap of 5, so it stops on 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(game::FollowMoveStep(Config(0, 0, c.style, c.speed), c.moverY, c.targetY, c.frameSeconds),
                        c.expectedY);
    }
}

TEST(VerticalFollower, ClampsIntoTheAreasVerticalExtent)
{
    // An area centred at 30, 100 high: from -20 to 80.
    EXPECT_EQ(game::FollowClampIntoArea(95.0f, 30.0f, 100.0f), 80.0f);
    // One unit under the lower edge, 30 - 100 / 2 = -20, comes back as the edge; values inside or
    // on the edge return unchanged.
    EXPECT_EQ(game::FollowClampIntoArea(-21.0f, 30.0f, 100.0f), -20.0f);
    EXPECT_EQ(game::FollowClampIntoArea(79.5f, 30.0f, 100.0f), 79.5f);
    EXPECT_EQ(game::FollowClampIntoArea(-20.0f, 30.0f, 100.0f), -20.0f);
}

TEST(VerticalFollower, ReadsAFollowElementByPosition)
{
    // The element's name picks the rule, and its attributes in order give duration, style, speed
    // and flag.
    const FollowConfig timed =
        game::VerticalFollower::ReadConfig(FollowElement("<timed a='2.5' b='Steady' c='40' d='False'/>"));
    EXPECT_EQ(timed.endRule, 1);
    EXPECT_EQ(timed.duration, 2.5f);
    EXPECT_EQ(timed.style, 1);
    EXPECT_EQ(timed.speed, 40.0f);
    EXPECT_FALSE(timed.keepEnabled);
    // Names are free and the order is what counts; letter case and blanks around the flag do not matter.
    const FollowConfig near =
        game::VerticalFollower::ReadConfig(FollowElement("<p:NEAR z='0.75' y='smooth' x='-3' w=' TRUE '/>"));
    // The namespace prefix is ignored along with letter case, so p:NEAR selects rule 2.
    EXPECT_EQ(near.endRule, 2);
    EXPECT_EQ(near.duration, 0.75f);
    EXPECT_EQ(near.style, 0);
    // A negative speed is kept as written; the reader does not limit its range.
    EXPECT_EQ(near.speed, -3.0f);
    EXPECT_TRUE(near.keepEnabled);
}

TEST(VerticalFollower, RefusesWhatNamesNoRuleOrStyleOrDoesNotParse)
{
    // Each row spoils one thing in an otherwise valid element, so the exception can be traced to
    // that one input. An empty speed counts as a format error, not as zero.
    const struct {
        const char* what;
        const char* xml;
        const char* raised;
    } cases[] = {
        {"an unknown rule", "<Sometimes a='1' b='Smooth' c='1' d='true'/>", "System.ArgumentException"},
        {"an unknown style", "<Timed a='1' b='Jumpy' c='1' d='true'/>", "System.ArgumentException"},
        {"a duration that is no number", "<Timed a='soon' b='Smooth' c='1' d='true'/>", "System.FormatException"},
        {"a speed that is no number", "<Timed a='1' b='Smooth' c='' d='true'/>", "System.FormatException"},
        {"a flag that is no boolean", "<Timed a='1' b='Smooth' c='1' d='yes'/>", "System.FormatException"},
        {"three attributes", "<Timed a='1' b='Smooth' c='1'/>", "System.IndexOutOfRangeException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsing happens inside the action too, so a text the XML parser refused would show up
        // here under the parser's exception.
        EXPECT_EQ(FollowRaisedBy([&] { game::VerticalFollower::ReadConfig(FollowElement(c.xml)); }), c.raised);
    }
}

TEST(VerticalFollower, StoresItsFieldsInDeclarationOrder)
{
    std::vector<std::string> names;
    for (const ravlex::Field* field : ravlex::ClassOf<game::VerticalFollower>()->fields)
        names.push_back(field->name);
    // Comparing whole vectors checks names, order and count together: adding, renaming or moving a
    // field fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"endRule", "duration", "style", "speed", "keepEnabled", "elapsed",
                                               "mover", "moveArea", "target", "nearRange", "wasNear", "nearTime",
                                               "active"}));
}

} // namespace
