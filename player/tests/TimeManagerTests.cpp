// Tests of the TimeManager: stored form, settings checks, the frame clock on a virtual clock, fixed steps.
#include "player/TimeManager.h"

#include <cmath>
#include <limits>

#include "object/DelayedCallManager.h"
#include "object/tests/StoredFormSupport.h"
#include "player/tests/TimeInputFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
// The literal is a float widened to double, because game time is kept in double but starts from a
// float step. A plain double 0.02 differs from it in the low bits and would fail the exact
// comparisons below.
constexpr double kNominalStep = static_cast<double>(0.02f);

class TimeManagerTest : public TimeInputTest
{
protected:
    // The base has to run first: it registers and initialises the classes that Create needs, and
    // sets the clock so that monotonic seconds read 0.
    void SetUp() override
    {
        TimeInputTest::SetUp();
        time = Create<TimeManager>(kTimeManagerSlot);
    }

    // Frame 1 after a reset keeps time 0, frame 2 takes the nominal step; each a second apart on the clock.
    void RunFirstTwoFrames()
    {
        Advance(1.0);
        time->AdvanceFrameTime();
        Advance(1.0);
        time->AdvanceFrameTime();
    }

    // Drains the fixed steps the current frame owes and returns how many were granted. While a
    // step runs, the active clock is the fixed clock. The call that returns false switches back to
    // the frame clock, so the loop must run to its end before a test reads frame values through
    // GetCurTime.
    int CountFixedSteps()
    {
        int steps = 0;
        while (time->StepFixedTime())
        {
            EXPECT_TRUE(time->IsInFixedStep());
            EXPECT_EQ(time->GetCurTime(), time->GetFixedTime());
            EXPECT_EQ(time->GetDeltaTime(), time->GetFixedDeltaTime());
            ++steps;
        }
        EXPECT_FALSE(time->IsInFixedStep());
        EXPECT_EQ(time->GetCurTime(), time->GetFrameClock().curTime);
        return steps;
    }

    // Borrowed: Create also lists the object in the fixture's created vector, and TearDown deletes
    // it from there.
    TimeManager* time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, StoresTheThreeSettingsAsFloatsInOrder)
{
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::TimeManager), ClassIDs::GlobalGameManager);
    // A fresh manager writes its defaults as three floats of 4 bytes with nothing around them,
    // which gives the 12 bytes in the type tree's root line.
    EXPECT_EQ(WriteStoredForm(*time), StoredBytes().Float(0.02f).Float(0.33333334f).Float(1.0f).bytes);
    EXPECT_EQ(DumpStoredTypeTree(*time), "Base TimeManager 12 0x0\n"
                                         "  Fixed Timestep float 4 0x800\n"
                                         "  Maximum Allowed Timestep float 4 0x800\n"
                                         "  m_TimeScale float 4 0x800\n");

    // Each value differs from its default, so a field that was skipped or read out of order shows
    // up.
    const std::vector<uint8_t> stored = StoredBytes().Float(0.05f).Float(0.25f).Float(0.5f).bytes;
    EXPECT_EQ(ReadStoredForm(*time, stored), 12u);
    // Completes the load. The values derived from the fixed step are checked after it: for a step
    // of 0.05 the inverse is 20, and the smoothed delta restarts at the step itself.
    time->OnAfterLoad(0);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(time->GetMaximumTimestep(), 0.25f);
    EXPECT_EQ(time->GetTimeScale(), 0.5f);
    EXPECT_EQ(time->GetFixedClock().invDeltaTime, 1.0f / 0.05f);
    EXPECT_EQ(time->GetFixedClock().smoothDeltaTime, 0.05f);
    EXPECT_EQ(WriteStoredForm(*time), stored);
}

TEST_F(TimeManagerTest, ADescriptionSetsTheSettingsByTheirStoredNames)
{
    // The maximum timestep is left out on purpose; a setting the description doesn't name has to
    // keep its present value.
    EXPECT_EQ(ReadDescription(*time, R"({"Fixed Timestep": 0.01, "m_TimeScale": 2})"), "");
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.01f);
    EXPECT_EQ(time->GetMaximumTimestep(), 0.33333334f);
    EXPECT_EQ(time->GetTimeScale(), 2.0f);
}

TEST_F(TimeManagerTest, LoadedSettingsAreMadeConsistent)
{
    struct ConsistencyCase
    {
        const char* name;
        float fixedStep, maximumStep, scale;
        float expectedFixedStep, expectedMaximumStep, expectedScale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The fixed step is brought into 0.0001 to 10 first, and then the maximum is raised to at
    // least that result. A step of 20 therefore becomes 10 and pulls a maximum of 0.333 up to 10
    // as well. The scale is held to 0 to 100, except that NaN gives 1.
    const ConsistencyCase cases[] = {
        {"zero fixed step", 0.0f, 0.33333334f, 1.0f, 0.0001f, 0.33333334f, 1.0f},
        {"negative fixed step", -1.0f, 0.33333334f, 1.0f, 0.0001f, 0.33333334f, 1.0f},
        {"fixed step above ten", 20.0f, 0.33333334f, 1.0f, 10.0f, 10.0f, 1.0f},
        {"maximum below fixed step", 0.02f, 0.01f, 1.0f, 0.02f, 0.02f, 1.0f},
        {"within range", 0.01f, 0.1f, 2.5f, 0.01f, 0.1f, 2.5f},
        // A NaN step would never let the fixed clock catch up: the fixed-update loop would not end.
        {"NaN fixed step", nan, 0.33333334f, 1.0f, 0.0001f, 0.33333334f, 1.0f},
        {"infinite fixed step", inf, 0.33333334f, 1.0f, 10.0f, 10.0f, 1.0f},
        {"NaN maximum step", 0.02f, nan, 1.0f, 0.02f, 0.02f, 1.0f},
        // A negative maximum would run game time backwards.
        {"negative maximum step", 0.02f, -1.0f, 1.0f, 0.02f, 0.02f, 1.0f},
        {"NaN time scale", 0.02f, 0.33333334f, nan, 0.02f, 0.33333334f, 1.0f},
        {"infinite time scale", 0.02f, 0.33333334f, inf, 0.02f, 0.33333334f, 100.0f},
        {"huge time scale", 0.02f, 0.33333334f, 1e30f, 0.02f, 0.33333334f, 100.0f},
        {"negative time scale", 0.02f, 0.33333334f, -inf, 0.02f, 0.33333334f, 0.0f},
        {"time scale at the top", 0.02f, 0.33333334f, 100.0f, 0.02f, 0.33333334f, 100.0f},
    };
    for (const ConsistencyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three settings are rewritten for each case, so no case depends on what the one
        // before left behind.
        ReadStoredForm(*time, StoredBytes().Float(c.fixedStep).Float(c.maximumStep).Float(c.scale).bytes);
        time->CheckConsistency();
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expectedFixedStep);
        EXPECT_EQ(time->GetMaximumTimestep(), c.expectedMaximumStep);
        EXPECT_EQ(time->GetTimeScale(), c.expectedScale);
        // The inverse has to follow the corrected step, not the loaded one: a stored 0 becomes
        // 0.0001 with an inverse of about 10000 instead of infinity.
        EXPECT_EQ(time->GetFixedClock().invDeltaTime, 1.0f / c.expectedFixedStep);
    }
}

TEST_F(TimeManagerTest, AFrameRunsAtMostTheCappedFixedStepsAndSaysSoOnce)
{
    // The smallest fixed step at the largest scale: one long frame would owe 330000 steps.
    ReadStoredForm(*time, StoredBytes().Float(0.0001f).Float(0.33333334f).Float(100.0f).bytes);
    // Both extremes lie on the edge of the allowed ranges, so the check leaves them as they are.
    time->CheckConsistency();
    RunFirstTwoFrames();
    // Opened before the first drain, because the two opening frames already owe more steps than
    // the cap and log the first message. It stays open to count messages over the whole test.
    LogCapture capture;
    CountFixedSteps();
    EXPECT_EQ(capture.Count("Fixed update ran 100 steps in one frame; skipping "), 1);

    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        // Two seconds exceed the maximum timestep, so the frame takes 1/3 s times 100, about 33.3
        // s of game time, which is far beyond 100 steps of 0.0001.
        Advance(2.0);
        time->AdvanceFrameTime();
        EXPECT_EQ(CountFixedSteps(), static_cast<int>(TimeManager::kMaxFixedStepsPerFrame));
        // The owed time is dropped, not carried: the fixed clock stands at the frame time.
        EXPECT_EQ(time->GetFixedTime(), time->GetFrameClock().curTime);
    }
    // Still the one message while every frame hits the cap.
    EXPECT_EQ(capture.Count("Fixed update ran 100 steps in one frame; skipping "), 1);

    // A short frame stays under the cap; the next frame that hits it is reported again.
    time->SetTimeScale(1.0f);
    // At scale 1 this is 0.001 s of game time, about ten steps. A frame under the cap is what arms
    // the message again.
    Advance(0.001);
    time->AdvanceFrameTime();
    EXPECT_LT(CountFixedSteps(), 100);
    time->SetTimeScale(100.0f);
    Advance(2.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(CountFixedSteps(), 100);
    EXPECT_EQ(capture.Count("Fixed update ran 100 steps in one frame; skipping "), 2);
    // No other line was logged: the two reports are the whole output.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(TimeManagerTest, AfterAResetFrameOneKeepsTimeZeroFrameTwoStepsNominallyThenTimeFollowsTheClock)
{
    EXPECT_EQ(TimeManager::Instance(), time);
    // The clock read 0 after SetUp, so this frame falls on monotonic second 1. That second is
    // ignored by game time, which stays at 0 while the delta already reports the nominal step.
    Advance(1.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetFrameCount(), 1u);
    EXPECT_EQ(time->GetRenderFrameCount(), 1u);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetActiveClock().invDeltaTime, 50.0f);

    Advance(1.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetCurTime(), kNominalStep);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetActiveClock().smoothDeltaTime, 0.02f);
    // A weight of zero means the nominal frames put nothing into the smoothing average, so the
    // first measured delta is later taken whole.
    EXPECT_EQ(time->GetActiveClock().smoothingWeight, 0.0f);
    EXPECT_EQ(time->GetUnscaledTime(), 0.0);   // not sampled by the first two frames

    Advance(0.25);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetFrameCount(), 3u);
    EXPECT_EQ(time->GetCurTime(), kNominalStep + 0.25);
    EXPECT_EQ(time->GetDeltaTime(), 0.25f);
    EXPECT_EQ(time->GetActiveClock().invDeltaTime, 4.0f);
    // The first measured frame after a reset: the smoothed delta is the delta itself.
    EXPECT_EQ(time->GetActiveClock().smoothDeltaTime, 0.25f);
    // The first sample of unscaled time covers everything since the reset: 1 + 1 + 0.25 s. The
    // time and its delta are therefore equal on this frame.
    EXPECT_EQ(time->GetUnscaledTime(), 2.25);
    EXPECT_EQ(time->GetUnscaledDeltaTime(), 2.25);

    Advance(0.125);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetDeltaTime(), 0.125f);
    EXPECT_EQ(time->GetUnscaledDeltaTime(), 0.125);
    // Weight 0.2 then 0.36: a = 0.2 / 0.36 blends the new delta in.
    const float weight = 0.2f * 0.8f + 0.2f;
    // The weight is 0.36 and the blend about 0.556, so the smoothed delta goes from 0.25 to about
    // 0.181. The expression repeats the float operations in this order because the result is
    // compared exactly.
    const float blend = 0.2f / weight;
    EXPECT_EQ(time->GetActiveClock().smoothDeltaTime, (1.0f - blend) * 0.25f + blend * 0.125f);
    EXPECT_EQ(time->GetRealtimeSinceStartup(), 2.375);
}

TEST_F(TimeManagerTest, AFrameAdvancesAtMostTheMaximumTimestepTimesTheScale)
{
    for (float scale : {1.0f, 2.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        // Brings the frame clock back to its opening state, so every scale goes through the two
        // unmeasured frames again and unscaled time starts anew.
        time->ResetTime();
        time->SetTimeScale(scale);
        RunFirstTwoFrames();
        const double before = time->GetCurTime();
        // The cap applies to real elapsed time before scaling. At scale 2 the 2 s become 1/3 s and
        // then 2/3 s of game time; capping after scaling would give 1/3 s at scales 1 and 2 alike.
        Advance(2.0);
        time->AdvanceFrameTime();
        EXPECT_EQ(time->GetCurTime(), before + 0.33333334f * scale);
        EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.33333334f * scale);
        // Unscaled time is first sampled on the first measured frame: 1 + 1 + 2 s after the reset.
        EXPECT_EQ(time->GetUnscaledDeltaTime(), 4.0);
    }
}

TEST_F(TimeManagerTest, ScaledFramesAdvanceByTheScaledElapsedTime)
{
    time->SetTimeScale(2.0f);
    RunFirstTwoFrames();
    // The nominal step is scaled too, so frame 2 reaches 0.04 instead of 0.02.
    EXPECT_EQ(time->GetCurTime(), static_cast<double>(2.0f * 0.02f));
    Advance(0.016);
    time->AdvanceFrameTime();
    // 0.016 isn't an exact binary fraction, so the measured delta carries rounding and is compared
    // with a tolerance.
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.032f);

    // A frame shorter than 0.00001 s still advances by that much, scaled.
    const double before = time->GetCurTime();
    // The clock hasn't moved since the last frame. The elapsed 0 s is raised to 0.00001 s and
    // doubled by the scale, so game time still goes forward by 0.00002 s.
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetCurTime(), before + 2.0f * 0.00001f);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeButNotUnscaledTime)
{
    RunFirstTwoFrames();
    int steps = CountFixedSteps();
    EXPECT_EQ(steps, 2);   // the step after the reset, then one nominal step's worth
    // Set only after the owed steps are drained, so the zero counts below come from the stopped
    // time.
    time->SetTimeScale(0.0f);
    const double frozen = time->GetCurTime();
    for (int frame = 0; frame < 3; ++frame)
    {
        Advance(0.25);
        time->AdvanceFrameTime();
        EXPECT_EQ(time->GetCurTime(), frozen);
        EXPECT_EQ(time->GetDeltaTime(), 0.0f);
        // The delta is 0, and its inverse is reported as 1 so that no division by zero takes
        // place.
        EXPECT_EQ(time->GetActiveClock().invDeltaTime, 1.0f);
        EXPECT_EQ(CountFixedSteps(), 0);
    }
    // The two opening seconds and three frames of 0.25 s, none of them affected by the scale.
    EXPECT_EQ(time->GetUnscaledTime(), 2.75);
    Advance(0.25);
    // Read straight from the clock: it shows the last advance although no frame followed it,
    // whereas unscaled time moves only when a frame samples it.
    EXPECT_EQ(time->GetRealtimeSinceStartup(), 3.0);
}

TEST_F(TimeManagerTest, AtScaleOneGameTimeIsTheClockSinceTheAnchorWithoutAccumulatedRounding)
{
    RunFirstTwoFrames();
    // Frame 2 anchored game time 0.02 at monotonic second 2.
    const double anchor = 2.0 - kNominalStep;
    // A second total built from the per-frame float deltas, to be compared with the manager's own
    // time after 1000 frames.
    double summedDeltas = time->GetCurTime();
    for (int frame = 0; frame < 1000; ++frame)
    {
        Advance(0.016);
        time->AdvanceFrameTime();
        summedDeltas += time->GetDeltaTime();
    }
    // Game time is one subtraction from the anchor, so its error doesn't grow with the number of
    // frames and exact equality holds.
    EXPECT_EQ(time->GetCurTime(), GetMonotonicSeconds() - anchor);
    // The rounded deltas have drifted by now. If these were equal, game time could just as well be
    // a running sum, and the check above would prove nothing.
    EXPECT_NE(time->GetCurTime(), summedDeltas);
}

TEST_F(TimeManagerTest, TimeScaleOutsideZeroToHundredIsRefusedWithTheError)
{
    struct ScaleCase
    {
        float scale;
        float expectedScale;
        bool refused;
    };
    // The order of the rows matters, as they share one manager: the accepted 0.5 in the third row
    // is the value each refused row after it must leave in place.
    const ScaleCase cases[] = {
        {100.0f, 100.0f, false},
        {0.0f, 0.0f, false},
        {0.5f, 0.5f, false},
        {100.5f, 0.5f, true},
        {-0.1f, 0.5f, true},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, true},
        {std::numeric_limits<float>::infinity(), 0.5f, true},
    };
    for (const ScaleCase& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // A new capture for each case keeps an earlier case's message out of the comparison; an
        // accepted scale must log nothing.
        LogCapture capture;
        time->SetTimeScale(c.scale);
        EXPECT_EQ(time->GetTimeScale(), c.expectedScale);
        std::vector<std::string> expected;
        if (c.refused)
            expected.push_back("Time.timeScale is out of range. Needs to be between 0 and 100.\n \n"
                               "(Filename:  Line: 364)\n\n");
        EXPECT_EQ(capture.Texts(), expected);
    }
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameInWholeTimesteps)
{
    // The first call after a reset grants one step at fixed time 0 though the frame time is still 0.
    Advance(1.0);
    time->AdvanceFrameTime();
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    // The step granted after a reset comes once. The fixed clock then waits until the frame time
    // is a whole step ahead.
    EXPECT_FALSE(time->StepFixedTime());

    Advance(1.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(CountFixedSteps(), 1);
    EXPECT_EQ(time->GetFixedTime(), kNominalStep);

    // A long frame advances 1/3 s: 16 whole steps fit between 0.02 and 0.3533.
    Advance(2.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(CountFixedSteps(), 16);
    // The rule of the catch-up loop: fixed time never passes the frame time, and stops less than
    // one step behind it.
    EXPECT_LE(time->GetFixedTime(), time->GetFrameClock().curTime);
    EXPECT_GT(time->GetFixedTime() + time->GetFixedDeltaTime(), time->GetFrameClock().curTime);
    EXPECT_EQ(time->GetFixedClock().lastTime, time->GetFixedTime() - kNominalStep);

    // At time scale 3 the same frame holds three times the steps.
    time->SetTimeScale(3.0f);
    Advance(2.0);
    time->AdvanceFrameTime();
    // The frame adds 1/3 s times 3, one second, so frame time goes from about 0.3533 to 1.3533.
    // Fixed time starts at 0.34, and the 1.0133 s between them hold 50 whole steps; the rest
    // carries over.
    EXPECT_EQ(CountFixedSteps(), 50);
}

TEST_F(TimeManagerTest, ALevelLoadKeepsTheNextFrameStepsNominallyAndRestartsSmoothing)
{
    RunFirstTwoFrames();
    Advance(0.25);
    time->AdvanceFrameTime();
    const double loadedAt = time->GetCurTime();
    time->ResetForLevelLoad();
    // The offset turns running game time into time since the load: game time isn't set back, and
    // adding the negative offset gives 0 at this moment.
    EXPECT_EQ(time->GetLevelLoadOffset(), -loadedAt);

    // The long gaps stand for loading. Neither of the next two frames measures them, or each would
    // move game time by the 1/3 s maximum.
    Advance(3.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetCurTime(), loadedAt);
    Advance(3.0);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetCurTime(), loadedAt + kNominalStep);
    EXPECT_EQ(time->GetActiveClock().smoothingWeight, 0.0f);
    Advance(0.125);
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetDeltaTime(), 0.125f);
    EXPECT_EQ(time->GetActiveClock().smoothDeltaTime, 0.125f);
    // Since the load there has been one kept frame, one nominal step and one measured frame of
    // 0.125 s.
    EXPECT_EQ(time->GetCurTime() + time->GetLevelLoadOffset(), kNominalStep + 0.125);
}

TEST_F(TimeManagerTest, APauseChangeMakesTheNextFrameANominalStep)
{
    RunFirstTwoFrames();
    Advance(0.25);
    time->AdvanceFrameTime();
    time->SetTimeScale(0.5f);
    // Affects the next frame only. Without it the 30 s would be measured, capped to 1/3 s and
    // halved, a jump of about 0.167 s instead of 0.01 s.
    time->RequestNominalStep();
    const double before = time->GetCurTime();
    Advance(30.0);   // the pause
    time->AdvanceFrameTime();
    EXPECT_EQ(time->GetCurTime(), before + 0.5f * 0.02f);
    EXPECT_EQ(time->GetDeltaTime(), 0.01f);
    // The clock was re-anchored: the next frame measures from the nominal step, not from before the pause.
    Advance(0.25);
    time->AdvanceFrameTime();
    // 0.25 s at scale 0.5.
    EXPECT_EQ(time->GetDeltaTime(), 0.125f);
}

TEST_F(TimeManagerTest, SafeInverseDeltaTimeAnswersOneForTinyDeltas)
{
    EXPECT_EQ(SafeInverseDeltaTime(0.5f), 2.0f);
    // The limit itself counts as tiny: the answer is 1, not 100000. Negative deltas are answered
    // the same way, so -0.5 gives 1 and not -2.
    EXPECT_EQ(SafeInverseDeltaTime(0.00001f), 1.0f);
    EXPECT_EQ(SafeInverseDeltaTime(0.0f), 1.0f);
    EXPECT_EQ(SafeInverseDeltaTime(-0.5f), 1.0f);
}

TEST_F(TimeManagerTest, DelayedCallsComeDueOnTheActiveClockAndTheFrameCount)
{
    Object* object = Object::CreateFromClassID(ClassIDs::DelayedCallManager, 0, kMemManager, kCreateObjectDefault);
    // Hands the object to the fixture, which deletes in reverse order, so this manager goes before
    // the time manager.
    created.push_back(object);
    GetManagerContext().SetManager(kDelayedCallManagerSlot, object);
    DelayedCallManager* calls = DelayedCallManager::Instance();
    RunFirstTwoFrames();

    // Static because the callback is a lambda without captures and can't reach a local variable;
    // cleared so that a repeated run in the same process starts empty.
    static std::vector<double> ranAt;
    ranAt.clear();
    const InstanceID target = time->GetInstanceID();
    const auto record = [](Object*, void*) { ranAt.push_back(TimeManager::Instance()->GetCurTime()); };
    calls->QueueCall(record, &target, nullptr, nullptr, kRunDynamicFrameRate, 0.25f, 0.0f);
    // Due at once, but not before the next frame.
    calls->QueueCall(record, &target, nullptr, nullptr, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.0f);
    // Still the frame in which both calls were queued: one waits for its 0.25 s, the other for the
    // frame count to change.
    calls->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_TRUE(ranAt.empty());

    Advance(0.125);
    time->AdvanceFrameTime();
    calls->RunDueCalls(kRunDynamicFrameRate);
    // Only the call without a delay has run. The other is due at 0.25 s after the queueing time
    // and just half of that has passed.
    EXPECT_EQ(ranAt, std::vector<double>{kNominalStep + 0.125});

    Advance(0.125);
    time->AdvanceFrameTime();
    calls->RunDueCalls(kRunDynamicFrameRate);
    // The delayed call runs in the frame that reaches its time exactly, and the first call isn't
    // repeated.
    EXPECT_EQ(ranAt, (std::vector<double>{kNominalStep + 0.125, kNominalStep + 0.25}));
}
