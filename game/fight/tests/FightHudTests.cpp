// FightHud: its stored fields in declaration order with the values a new HUD holds, the power-button list made
// empty by the constructor; the power button stores nothing. The meter's width, the health bars' looks, the
// selected power, the stage sprite, the countdown's tick and the clock's texts, from their rules.
#include "game/fight/FightClockLabel.h"
#include "game/fight/FightCountdown.h"
#include "game/fight/FightHud.h"
#include "game/fight/PowerButton.h"
#include "game/fight/tests/FieldDefaults.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

namespace names = game::names;

// Checks the HUD's declared fields first, then the rules that decide what it draws. Most rules are
// free or static functions that take plain values, so tables of cases can drive them without a
// HUD, a scene or a running clock. The limits get the most rows: empty, negative, oversized and
// non-numeric input each has a stated answer. The two constants here feed the meter, the health
// bar and the clock with values that are not finite numbers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FightHud, StoresCountersBarsMeterAndPowerInOrder)
{
    // The pair for powerButtons shows that the list exists but not what it holds; the next test
    // looks inside it.
    fight_test::ExpectDeclared(
        fight_test::Declared<game::FightHud>(
            "TavixGame.FightHud",
            {{"scoreCounter", "null"}, {"tallyCounter", "null"}, {"chargesCounter", "null"},
             {"multiplierCounter", "null"}, {"stageCounter", "null"}, {"playerBar", "null"}, {"bossBar", "null"},
             {"alertAnimation", "null"}, {"powerButtons", "a List`1"}, {"flashAnimation", "null"},
             {"multiplierAnimation", "null"}, {"storedRecord", "0"}, {"gameFlow", "null"}, {"countdown", "null"},
             {"selectedPower", "0"}, {"stagePopup", "null"}, {"prefs", "null"}, {"meterCapacity", "0"},
             {"meterFill", "null"}, {"gameConfig", "null"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

TEST(FightHud, EachHudStartsWithAnEmptyButtonListOfItsOwn)
{
    game::FightHud* hud = fight_test::NewBehaviour<game::FightHud>();
    ASSERT_NE(hud->powerButtons, nullptr);
    EXPECT_EQ(hud->powerButtons->Count(), 0);
    // Two HUDs must not share a list, or buttons added to one would appear in the other.
    EXPECT_NE(fight_test::NewBehaviour<game::FightHud>()->powerButtons, hud->powerButtons);
}

TEST(FightHud, ThePowerButtonIsABehaviourWithoutFields)
{
    fight_test::ExpectDeclared(fight_test::Declared<game::PowerButton>("TavixGame.PowerButton", {}),
                                ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace

namespace {

// The width is charges divided by capacity, times 58. It has a floor of 0 but no ceiling: 2
// charges of a capacity of 1 give 116.
TEST(FightHud, TheMeterFillIsTheChargesShareOfFiftyEight)
{
    struct Case {
        const char* what;
        int32_t charges;
        float capacity;
        float width;
    };
    // NaN compares false with everything, so the check on the capacity has to be one that NaN
    // fails, such as capacity > 0. A test for capacity <= 0 would let it through to the division.
    const Case cases[] = {
        {"three of five", 3, 5, 3.0f / 5.0f * 58.0f},  // 34.8
        {"none", 0, 5, 0},
        {"the tutorial's ten of ten", 10, 10, 58},
        {"a recorded fight's capacity of one", 1, 1, 58},
        {"more than the capacity is not cut", 2, 1, 116},
        {"a fraction of a capacity", 1, 2.5f, 1.0f / 2.5f * 58.0f},
        {"negative charges draw nothing", -2, 5, 0},
        // A missing or zero entry: hidden instead of a division by zero.
        {"a capacity of 0", 3, 0, 0},
        {"a negative capacity", 3, -4, 0},
        {"a capacity that is no number", 3, kNaN, 0},
        {"no charges of no capacity", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float width = game::MeterFillWidth(c.charges, c.capacity);
        // Unguarded, 3 / 0 would give infinity and 0 / 0 NaN, neither of which is a usable width.
        EXPECT_TRUE(std::isfinite(width));
        EXPECT_FLOAT_EQ(width, c.width);
    }
    // Repeats the first row with the result worked out by hand, since the table's expected value
    // uses the same formula as the rule.
    EXPECT_FLOAT_EQ(game::MeterFillWidth(3, 5), 34.8f);
}

// The width is the ratio times 100, not cut above full (1.5 gives 150) and 0 for empty, negative
// or NaN. The blink flag stays set while the bar is hidden.
TEST(FightHud, AHealthBarBlinksAtAFifthAndBelowAndHidesAtNone)
{
    struct Case {
        float ratio;
        bool shown, blinks;
        float width;
    };
    // The row at 0.2f depends on comparing in float: widened to double it is slightly more than
    // 0.2, so a comparison with a double constant would not blink there.
    const Case cases[] = {
        {1.0f, true, false, 100},  {0.75f, true, false, 75},   {0.21f, true, false, 21},
        {0.2f, true, true, 20},    {0.05f, true, true, 5},     {0.0f, false, true, 0},
        {-0.5f, false, true, 0},   {kNaN, false, true, 0},     {1.5f, true, false, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratio));
        const game::HealthBarLook look = game::HealthBarLookOf(c.ratio);
        EXPECT_EQ(look.shown, c.shown);
        EXPECT_EQ(look.blinks, c.blinks);
        EXPECT_FLOAT_EQ(look.width, c.width);
    }
    EXPECT_FLOAT_EQ(game::kBarHeight, 8);
    EXPECT_FLOAT_EQ(game::kMeterHeight, 6);
}

// Three stored names select powers 0 to 2; an empty text, an unknown name and null all answer 3,
// as does a name that merely begins like a known one.
TEST(FightHud, TheSelectedPowerComesFromTheStoredItemName)
{
    struct Case {
        const char* stored;  // null: nothing stored
        int32_t power;
    };
    // About a million characters, to show that a very long name is simply another unknown one.
    const std::string large(1 << 20, 'g');
    const Case cases[] = {
        {names::kItemUpgradeC, 0}, {names::kItemUpgradeD, 1}, {names::kItemUpgradeE, 2}, {"", 3},
        {names::kItemCapacity, 3}, {"GEAR_FIRST", 3},         {nullptr, 3},             {large.c_str(), 3},
    };
    for (const Case& c : cases) {
        // Null is tested first because a std::string cannot be built from a null pointer; the cut
        // to 20 characters keeps the long name out of the trace.
        SCOPED_TRACE(c.stored == nullptr ? "null" : std::string(c.stored).substr(0, 20));
        EXPECT_EQ(game::SelectedPowerOf(c.stored == nullptr ? nullptr : ravlex::StringNew(c.stored)), c.power);
    }
    // The third upgrade followed by more text is another name.
    EXPECT_EQ(game::SelectedPowerOf(ravlex::StringNew((std::string(names::kItemUpgradeE) + " ").c_str())), 3);
}

TEST(FightHud, TheStagePopupShowsTheFinalTheSecondOrTheNextStage)
{
    EXPECT_STREQ(game::StageSpriteOf(3), names::kStageSpriteFinal);
    EXPECT_STREQ(game::StageSpriteOf(2), names::kStageSpriteTwo);
    // Stages outside the expected range, such as 0 and -3, get the same sprite as stage 1.
    for (int32_t stage : {0, 1, 4, -3})
        EXPECT_STREQ(game::StageSpriteOf(stage), names::kStageSpriteOther) << stage;
    // If two of the constants were equal, the checks above could not tell the sprites apart; a set
    // of three proves them distinct.
    EXPECT_EQ(std::set<std::string>({names::kStageSpriteFinal, names::kStageSpriteTwo, names::kStageSpriteOther})
                  .size(),
              3u);
}

// Without the flag, 14 down to 1 warns and 0 or less ends the time. With noTimeUp set, 0 and below
// keep warning, and the quiet range above 14 is unchanged.
TEST(FightCountdown, ATickWarnsFromFourteenAndEndsTheTimeAtZero)
{
    using game::CountdownStep;
    struct Case {
        int32_t count;
        bool noTimeUp;
        CountdownStep step;
    };
    const Case cases[] = {
        {59, false, CountdownStep::Quiet},  {15, false, CountdownStep::Quiet}, {14, false, CountdownStep::Warn},
        {1, false, CountdownStep::Warn},    {0, false, CountdownStep::TimeUp}, {-1, false, CountdownStep::TimeUp},
        {15, true, CountdownStep::Quiet},   {14, true, CountdownStep::Warn},   {0, true, CountdownStep::Warn},
        {-2, true, CountdownStep::Warn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.noTimeUp ? " without time-up" : ""));
        EXPECT_EQ(game::CountdownAfterTick(c.count, c.noTimeUp), c.step);
    }
    EXPECT_STREQ(names::kTickMethod, "Tick");
    EXPECT_STREQ(names::kExtraTickMethod, "ExtraTick");
}

// Seconds are cut to whole ones, not rounded: 59.9 reads as 0 minutes 59. 65 splits into 65 / 60 =
// 1 and a remainder of 5, each padded; 605 gives 10, which needs no pad, and 5.
TEST(FightClockLabel, WritesMinutesAndSecondsEachPaddedToTwoDigits)
{
    const std::string pad = names::kPadText;
    const std::string sep = names::kClockSeparator;
    struct Case {
        float seconds;
        std::string text;
    };
    // The row for -0.5 means the sign has to be checked before the fraction is cut, since the cut
    // would make it 0 and a valid clock. NaN and the infinities likewise have to be caught first,
    // because converting them to an integer is undefined in C++.
    const Case cases[] = {
        {65, pad + "1" + sep + pad + "5"},
        {605, "10" + sep + pad + "5"},
        {0, pad + "0" + sep + pad + "0"},
        {59.9f, pad + "0" + sep + "59"},
        {600, "10" + sep + pad + "0"},
        {70.5f, pad + "1" + sep + "10"},
        // The seconds' pad follows the separator, whatever the minutes' width.
        {6005, "100" + sep + pad + "5"},
        // 10^9 s: 16666666 minutes (999999960 s) and 40 s.
        {1e9f, "16666666" + sep + "40"},
        {-1, names::kClockNoTime},
        {-0.5f, names::kClockNoTime},
        {kNaN, names::kClockNoTime},
        {kInf, names::kClockNoTime},
        {-kInf, names::kClockNoTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds));
        EXPECT_EQ(ravlex::StringToUtf8(game::FightClockLabel::ClockText(c.seconds)), c.text);
    }
}

TEST(PowerButton, EachOfTheFiveStatesHasAChildOfItsOwn)
{
    std::set<std::string> children;
    for (int32_t state = 0; state < game::kPowerButtonStateCount; ++state) {
        // Stops the test on null, as the next line builds a std::string from the pointer.
        ASSERT_NE(game::PowerButton::StateChildName(state), nullptr) << state;
        children.insert(game::PowerButton::StateChildName(state));
    }
    // Names shared by two states would collapse in the set and leave fewer than five. The literal
    // also pins kPowerButtonStateCount, so a sixth state needs this number changed.
    EXPECT_EQ(children.size(), 5u);
    // One below the range, the first index past it and one far beyond: each must answer null
    // instead of reading outside the five names.
    for (int32_t state : {-1, 5, 100})
        EXPECT_EQ(game::PowerButton::StateChildName(state), nullptr) << state;
}

} // namespace
