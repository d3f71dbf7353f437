// TavixEngine.Time under the real time manager and frame loop: inside a fixed step scripts read the fixed step's
// time and timestep, in Update the frame's; the time scale's limits; the other clocks; and the Default smoothing
// step on the frame's delta time.
#include "player/TimeManager.h"

#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Time.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "core/PlatformTime.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/ClassBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace time_api_test {

// What a script saw next to what the manager held at that moment.
struct ClockSample
{
    bool fixedStep = false;
    float scriptTime = 0.0f;
    float scriptDeltaTime = 0.0f;
    double managerTime = 0.0;       // the clock the script should see
    float managerDeltaTime = 0.0f;
    float frameDeltaTime = 0.0f;    // the frame clock's step, whichever clock is active
    float smoothed = 0.0f;          // SpringDampDefault(0, 10, 0, 1)
    float smoothedExplicitly = 0.0f;  // SpringDamp(0, 10, 0, 1, +inf, the manager's delta time)
};

inline std::vector<ClockSample> gSamples;

struct TimeProbe : TavixEngine::MonoBehaviour {
    void Sample(bool fixedStep)
    {
        const TimeManager* time = TimeManager::Instance();
        ClockSample sample;
        sample.fixedStep = fixedStep;
        sample.scriptTime = TavixEngine::Time::get_time();
        sample.scriptDeltaTime = TavixEngine::Time::get_deltaTime();
        const TimeHolder& clock = fixedStep ? time->GetFixedClock() : time->GetFrameClock();
        sample.managerTime = clock.curTime;
        sample.managerDeltaTime = clock.deltaTime;
        sample.frameDeltaTime = time->GetFrameClock().deltaTime;
        float velocity = 0.0f;
        sample.smoothed = TavixEngine::Mathf::SpringDampDefault(0.0f, 10.0f, velocity, 1.0f);
        velocity = 0.0f;
        sample.smoothedExplicitly = TavixEngine::Mathf::SpringDamp(0.0f, 10.0f, velocity, 1.0f,
                                                                   std::numeric_limits<float>::infinity(),
                                                                   time->GetDeltaTime());
        gSamples.push_back(sample);
    }
    void FixedUpdate() { Sample(true); }
    void Update() { Sample(false); }
};

} // namespace time_api_test

RAVLEX_DECLARE_CLASS(time_api_test::TimeProbe)
RAVLEX_DEFINE_CLASS(time_api_test::TimeProbe, "Assembly-CSharp.dll", "Game", "TimeProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("FixedUpdate", &time_api_test::TimeProbe::FixedUpdate);
    b.Method("Update", &time_api_test::TimeProbe::Update);
}

namespace {

using time_api_test::gSamples;
using TavixEngine::Time;

double gClockSeconds = 0.0;
double TimeApiTestClock()
{
    return gClockSeconds;
}

constexpr const char* kScaleError = "Time.timeScale is out of range. Needs to be between 0 and 100.";

class TimeScriptApiTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        gSamples.clear();
        gClockSeconds = 500.0;
        SetMonotonicClockSource(&TimeApiTestClock);
        time = static_cast<TimeManager*>(
            ProduceObject<TimeManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
        GetManagerContext().SetManager(kTimeManagerSlot, time);
        // The class start-up plugs the manager's clocks into the script API, as the player's does.
        TimeManager::InitializeClass();
        time->ResetTime();
        SetPlayerModuleCalls(PlayerModuleCalls{});
    }

    void TearDown() override
    {
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        TimeManager::CleanupClass();
        ScriptSceneTest::TearDown();
        SetMonotonicClockSource(nullptr);
    }

    void RunFrames(int count, double frameSeconds)
    {
        for (int i = 0; i < count; ++i)
        {
            gClockSeconds += frameSeconds;
            PlayerLoop();
        }
    }

    TimeManager* time = nullptr;
};

TEST_F(TimeScriptApiTest, FixedStepsShowTheFixedClockAndUpdateTheFrameClock)
{
    AddScript(MakeGameObject("Probe"), ravlex::ClassOf<time_api_test::TimeProbe>());
    // 50 ms frames over 20 ms fixed steps: two or three fixed steps a frame, each with its own time.
    RunFrames(6, 0.05);
    int fixedSamples = 0;
    int frameSamples = 0;
    int fixedSamplesInLongFrames = 0;
    for (const time_api_test::ClockSample& sample : gSamples)
    {
        SCOPED_TRACE(::testing::Message() << (sample.fixedStep ? "fixed step at " : "frame at ") << sample.managerTime);
        (sample.fixedStep ? fixedSamples : frameSamples) += 1;
        EXPECT_EQ(sample.scriptTime, static_cast<float>(sample.managerTime));
        EXPECT_EQ(sample.scriptDeltaTime, sample.managerDeltaTime);
        EXPECT_EQ(sample.smoothed, sample.smoothedExplicitly);
        if (sample.fixedStep)
        {
            EXPECT_EQ(sample.scriptDeltaTime, 0.02f);
        }
        // The first frames advance by the nominal 20 ms; the later ones by 50 ms, which a fixed step hides.
        if (sample.fixedStep && sample.frameDeltaTime == 0.05f)
            ++fixedSamplesInLongFrames;
    }
    EXPECT_EQ(frameSamples, 6);
    EXPECT_GE(fixedSamples, 12);
    EXPECT_GE(fixedSamplesInLongFrames, 8);
    // Fixed steps of one frame each have their own time, 20 ms apart.
    for (size_t i = 1; i < gSamples.size(); ++i)
    {
        if (gSamples[i].fixedStep && gSamples[i - 1].fixedStep)
        {
            EXPECT_NEAR(gSamples[i].scriptTime - gSamples[i - 1].scriptTime, 0.02f, 1e-6f);
        }
    }
}

TEST_F(TimeScriptApiTest, TimeScaleTakesZeroToHundredAndRefusesTheRest)
{
    struct ScaleCase
    {
        float requested;
        float expected;  // the scale afterwards, from 1
        bool refused;
    };
    const ScaleCase cases[] = {
        {100.0f, 100.0f, false},
        {0.0f, 0.0f, false},
        {0.5f, 0.5f, false},
        {100.5f, 1.0f, true},
        {-0.1f, 1.0f, true},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, true},
        {std::numeric_limits<float>::infinity(), 1.0f, true},
        {-0.0f, 0.0f, false},
    };
    for (const ScaleCase& c : cases)
    {
        SCOPED_TRACE(c.requested);
        time->SetTimeScale(1.0f);
        LogCapture log;
        Time::set_timeScale(c.requested);
        EXPECT_EQ(Time::get_timeScale(), c.expected);
        EXPECT_EQ(time->GetTimeScale(), c.expected);
        EXPECT_EQ(log.Count(kScaleError), c.refused ? 1 : 0);
        EXPECT_EQ(log.Lines().size(), c.refused ? 1u : 0u);
    }
}

TEST_F(TimeScriptApiTest, OtherClocksReadTheManager)
{
    RunFrames(3, 0.25);
    time->SetTimeScale(2.0f);
    RunFrames(1, 0.125);
    EXPECT_EQ(Time::get_unscaledTime(), static_cast<float>(time->GetUnscaledTime()));
    EXPECT_EQ(Time::get_unscaledDeltaTime(), static_cast<float>(time->GetUnscaledDeltaTime()));
    EXPECT_EQ(Time::get_unscaledDeltaTime(), 0.125f);
    EXPECT_EQ(Time::get_maximumDeltaTime(), time->GetMaximumTimestep());
    EXPECT_EQ(Time::get_deltaTime(), time->GetDeltaTime());
    EXPECT_EQ(Time::get_time(), static_cast<float>(time->GetCurTime()));
    // Read from the clock at the call, not at the frame's start.
    const float atFrame = Time::get_realtimeSinceStartup();
    gClockSeconds += 1.5;
    EXPECT_EQ(Time::get_realtimeSinceStartup(), static_cast<float>(time->GetRealtimeSinceStartup()));
    EXPECT_EQ(Time::get_realtimeSinceStartup() - atFrame, 1.5f);
    EXPECT_EQ(Time::get_unscaledTime(), static_cast<float>(time->GetUnscaledTime()));
}

} // namespace
