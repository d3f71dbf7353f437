// Tests of TavixEngine.Time's calls over the time source the player plugs in: each reaches its own hook, the
// double clocks are narrowed to float, and a missing hook is reported and answers 0.
#include "scripting/TimeBindings.h"

#include "scripting/script/Time.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "core/RequiredHook.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TavixEngine::Time;

// The time source and the reporting switch are set through free functions and outlast a test, so
// TearDown puts both back before the base class tears down the rest.
class TimeBindingsTest : public ScriptManagerTest
{
protected:
    void TearDown() override
    {
        // An empty source leaves every hook unset. MissingHooksAreReportedOnceAndAnswerZero
        // installs no source of its own and counts on this.
        SetScriptTimeSource({});
        SetRequiredHookReporting(false);
        ScriptManagerTest::TearDown();
    }
};

// At namespace scope so that the setTimeScale hook can reach it without a capture.
std::vector<float> gScalesSet;

TEST_F(TimeBindingsTest, EachCallReadsItsOwnHookNarrowedToFloat)
{
    ScriptTimeSource source;
    // As a double this differs from 1.0, but floats just above 1 lie about 1.2e-7 apart, so
    // narrowing gives exactly 1.0f.
    source.getTime = [] { return 1.0 + 1e-12; };
    source.getDeltaTime = [] { return 0.02f; };
    source.getUnscaledTime = [] { return 3.25; };
    source.getUnscaledDeltaTime = [] { return 0.125; };
    source.getMaximumDeltaTime = [] { return 0.25f; };
    source.getTimeScale = [] { return 2.0f; };
    source.setTimeScale = [](float scale) { gScalesSet.push_back(scale); };
    source.getRealtimeSinceStartup = [] { return 16777217.0; };  // 2^24 + 1: rounds to 2^24 as a float
    SetScriptTimeSource(source);
    gScalesSet.clear();

    // The comparisons are exact, and each getter hook answers a different number, so a call wired
    // to the wrong hook fails here.
    EXPECT_EQ(Time::get_time(), 1.0f);
    EXPECT_EQ(Time::get_deltaTime(), 0.02f);
    EXPECT_EQ(Time::get_unscaledTime(), 3.25f);
    EXPECT_EQ(Time::get_unscaledDeltaTime(), 0.125f);
    EXPECT_EQ(Time::get_maximumDeltaTime(), 0.25f);
    EXPECT_EQ(Time::get_timeScale(), 2.0f);
    EXPECT_EQ(Time::get_realtimeSinceStartup(), 16777216.0f);
    Time::set_timeScale(0.5f);
    EXPECT_EQ(gScalesSet, std::vector<float>{0.5f});
}

TEST_F(TimeBindingsTest, MissingHooksAreReportedOnceAndAnswerZero)
{
    SetRequiredHookReporting(true);
    LogCapture log;
    // Asked twice on purpose: the count of 1 below shows that the report comes once per hook and
    // not once per call.
    EXPECT_EQ(Time::get_deltaTime(), 0.0f);
    EXPECT_EQ(Time::get_deltaTime(), 0.0f);
    EXPECT_EQ(Time::get_realtimeSinceStartup(), 0.0f);
    Time::set_timeScale(2.0f);
    EXPECT_EQ(log.Count("Required engine hook 'script time source: getDeltaTime' is not set; the call it serves does "
                        "nothing."),
              1);
    EXPECT_EQ(log.Count("Required engine hook 'script time source: getRealtimeSinceStartup' is not set"), 1);
    EXPECT_EQ(log.Count("Required engine hook 'script time source: setTimeScale' is not set"), 1);
}

} // namespace
