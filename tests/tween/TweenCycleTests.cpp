// Tests of the tween run cycle in the player loop, on frames whose delta times the test sets (binary fractions, so
// the clocks add them exactly): the begin inside Start, the order of apply, callback and time advance, speeds,
// loops and their callbacks, real time, the physics step, restarts, conflicts and callback delivery.
#include "tests/tween/TweenFrameFixture.h"

#include "player/TimeManager.h"
#include "scripting/script/Time.h"

#include <algorithm>
#include <cmath>

namespace {

using game::EaseKind;
using game::LoopKind;
using game::TweenEngine;
using namespace game::TweenText;
using Order = std::vector<std::string>;

// The linear curve as the tween evaluates it: the value clamped into 0..1.
float Linear(float start, float end, float t)
{
    return start + (end - start) * std::clamp(t, 0.0f, 1.0f);
}

float QuadIn(float start, float end, float t)
{
    return (end - start) * t * t + start;
}

class TweenCycleTest : public TweenFrameTest
{
protected:
    // A float value tween on the object, launched between frames with the receiver's methods as callbacks.
    TweenEngine* LaunchFloat(TavixEngine::GameObject* target, float from, float to,
                             std::initializer_list<std::pair<const char*, ravlex::Object*>> extra)
    {
        Table* table = MakeTable({{ArgKind, Text(KindValue)},
                                  {ArgMethod, Text(MethodFloat)},
                                  {ArgFrom, Single(from)},
                                  {ArgTo, Single(to)},
                                  {ArgOnStart, Text("Began")},
                                  {ArgOnUpdate, Text("Changed")},
                                  {ArgOnComplete, Text("Ended")}});
        for (const auto& [key, value] : extra)
            table->set_Item(Text(key), value);
        TweenEngine::LaunchTween(target, table);
        return LastTweenOn(target);
    }
};

TEST_F(TweenCycleTest, EachStepAppliesThenReportsThenAdvancesAndTheLastReportIsTheEnd)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    LaunchFloat(target, 3.0f, -5.0f, {{ArgDuration, Single(1)}, {ArgEase, Boxed(EaseKind::QuadIn)}});
    // They add up to exactly 1 after five frames: the sixth sees progress 1 and finishes.
    const double deltas[] = {0.125, 0.25, 0.0625, 0.25, 0.3125, 0.125, 0.125};
    for (double delta : deltas)
        RunFrame(delta);

    // Frame k applies the progress its earlier frames added up to; the frame that sees 1 or more finishes.
    std::vector<float> expected;
    float elapsed = 0;
    int32_t stepFrames = 0;
    while (elapsed < 1.0f)
    {
        expected.push_back(QuadIn(3.0f, -5.0f, elapsed / 1.0f));
        elapsed += static_cast<float>(deltas[stepFrames++]);
    }
    expected.push_back(-5.0f);
    const std::vector<float> reported = FloatsOf("Changed");
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(reported[i], expected[i]) << i;
    EXPECT_EQ(reported.back(), -5.0f); // exactly the end, not the curve's value at the overshoot
    // Begun inside Start, before the first step of the first frame.
    const Order order = CallOrder();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "Began");
    EXPECT_EQ(CallsOf("Began")[0].frame, CallsOf("Changed")[0].frame);
    EXPECT_EQ(CallsOf("Changed")[0].frame, frame - static_cast<int32_t>(std::size(deltas)) + 1);
    EXPECT_EQ(order.back(), "Ended");
    EXPECT_EQ(CallsOf("Ended").size(), 1u);
    EXPECT_EQ(CallsOf("Ended")[0].frame, CallsOf("Changed").back().frame);
    EXPECT_TRUE(TweensOn(target).empty());
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(TweenCycleTest, ASpeedReplacesTheDuration)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    TweenEngine* tween = LaunchFloat(
        target, 0.0f, 10.0f, {{ArgDuration, Single(0.5f)}, {ArgSpeed, Single(4)}, {ArgEase, Boxed(EaseKind::Linear)}});
    RunFrames(12, 0.25);
    // 10 units at 4 per second: 2.5 s, ten quarter-second steps and the finish.
    EXPECT_EQ(tween->Duration, 2.5f);
    EXPECT_EQ(FloatsOf("Changed"), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(CallsOf("Ended").size(), 1u);
}

TEST_F(TweenCycleTest, RepeatJumpsBackAndRestartsWithoutANewPreparation)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    TweenEngine* tween = LaunchFloat(target, 0.0f, 8.0f,
                                     {{ArgDuration, Single(0.5f)}, {ArgLoopKind, Boxed(LoopKind::Repeat)},
                                      {ArgEase, Text("linear")}});
    RunFrame(0.25);
    // Changed after the begin: a new preparation would take it; the restarts keep the first run's values.
    tween->Args->set_Item(Text(ArgTo), Single(100));
    tween->Args->set_Item(Text(ArgFrom), Single(-100));
    RunFrames(5, 0.25);
    EXPECT_EQ(CallOrder(), (Order{"Began", "Changed", "Changed", "Changed", "Began", "Ended", "Changed", "Changed",
                                  "Changed", "Began", "Ended"}));
    EXPECT_EQ(FloatsOf("Changed"), (std::vector<float>{0, 4, 8, 0, 4, 8}));
    EXPECT_TRUE(tween->IsRestart);
    EXPECT_EQ(tween->FloatValues->Elements()[2], 0.0f); // back at the start after the jump
    EXPECT_EQ(TweensOn(target).size(), 1u);
}

TEST_F(TweenCycleTest, PingPongRunsBackWithTheStartOfEachRunBeforeTheCompleteOfTheLast)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    LaunchFloat(target, 0.0f, 8.0f,
                {{ArgDuration, Single(0.5f)},
                 {ArgLoopKind, Boxed(LoopKind::PingPong)},
                 {ArgEase, Boxed(EaseKind::Linear)}});
    RunFrames(9, 0.25);
    // Forward 0, 4, then the finish at 8; the return run starts at progress 1 (8), then 4, finishes at 0.
    EXPECT_EQ(CallOrder(), (Order{"Began", "Changed", "Changed", "Changed", "Began", "Ended", "Changed", "Changed",
                                  "Changed", "Began", "Ended", "Changed", "Changed", "Changed", "Began", "Ended"}));
    EXPECT_EQ(FloatsOf("Changed"), (std::vector<float>{0, 4, 8, 8, 4, 0, 0, 4, 8}));
}

TEST_F(TweenCycleTest, PingPongWithADelaySendsTheCompleteBeforeTheDelayedStart)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    LaunchFloat(target, 0.0f, 8.0f,
                {{ArgDuration, Single(0.5f)},
                 {ArgStartDelay, Single(0.5f)},
                 {ArgLoopKind, Boxed(LoopKind::PingPong)},
                 {ArgEase, Boxed(EaseKind::Linear)}});
    RunFrame(0.25);
    EXPECT_TRUE(CallOrder().empty()); // still waiting out the start delay
    RunFrames(14, 0.25);
    const Order order = CallOrder();
    ASSERT_GE(order.size(), 10u);
    EXPECT_EQ(Order(order.begin(), order.begin() + 10),
              (Order{"Began", "Changed", "Changed", "Changed", "Ended", "Began", "Changed", "Changed", "Changed",
                     "Ended"}));
    // The restart waits the delay: frames pass between the complete and the next start.
    const auto ended = CallsOf("Ended");
    const auto began = CallsOf("Began");
    ASSERT_GE(began.size(), 2u);
    EXPECT_GE(began[1].frame - ended[0].frame, 2);
    const std::vector<float> values = FloatsOf("Changed");
    EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + 6), (std::vector<float>{0, 4, 8, 8, 4, 0}));
}

TEST_F(TweenCycleTest, RealTimeAdvancesWhileTheTimeScaleIsZero)
{
    TavixEngine::GameObject* real = NewObject("Real", true);
    TavixEngine::GameObject* game = NewObject("Game", true);
    time->SetTimeScale(0.0f);
    const std::pair<const char*, ravlex::Object*> linear{ArgEase, Boxed(EaseKind::Linear)};
    LaunchFloat(real, 0.0f, 8.0f, {{ArgDuration, Single(0.5f)}, {ArgUseRealTime, Boxed(true)}, linear});
    LaunchFloat(game, 0.0f, 8.0f, {{ArgDuration, Single(0.5f)}, linear});
    RunFrames(4, 0.25);
    std::vector<float> realValues, gameValues;
    for (const tween_test::Received& call : CallsOf("Changed"))
        (call.receiver == "Real" ? realValues : gameValues).push_back(ravlex::UnboxValue<float>(call.argument));
    EXPECT_EQ(realValues, (std::vector<float>{0, 4, 8}));
    EXPECT_EQ(gameValues, (std::vector<float>{0, 0, 0, 0})); // no game time passes
    time->SetTimeScale(1.0f);
}

// A pause as the pause operation makes it: the delay still to wait kept in Delay, the delay wait stopped by its
// name, the suspended mark, the component disabled.
void PauseAsTheOperationDoes(TweenEngine* tween)
{
    tween->PauseTween();
}

TEST_F(TweenCycleTest, AResumeMidDelayWaitsOnlyTheRestOfTheDelayAndBeginsOnce)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    TweenEngine* tween = LaunchFloat(target, 0.0f, 8.0f,
                                     {{ArgDuration, Single(0.5f)}, {ArgStartDelay, Single(1)}, {ArgEase, Text("Linear")}});
    RunFrames(2, 0.25);
    const float waited = TavixEngine::Time::get_time() - tween->DelayStartedAt;
    PauseAsTheOperationDoes(tween);
    EXPECT_EQ(tween->Delay, 1.0f - waited);
    RunFrames(8, 0.25);
    EXPECT_TRUE(CallOrder().empty());
    const int32_t resumedAt = frame;
    tween->set_enabled(true);
    EXPECT_FALSE(tween->IsSuspended);
    EXPECT_TRUE(tween->ResumeDelayPending);
    RunFrames(8, 0.25);
    // The rest of the delay, not a whole new one, and a single begin: the stopped start never goes on.
    const auto began = CallsOf("Began");
    ASSERT_EQ(began.size(), 1u);
    const double restFrames = (1.0 - waited) / 0.25;
    EXPECT_GE(began[0].frame - resumedAt, static_cast<int32_t>(restFrames));
    EXPECT_LE(began[0].frame - resumedAt, static_cast<int32_t>(restFrames) + 1);
    EXPECT_FALSE(tween->ResumeDelayPending);
    EXPECT_EQ(FloatsOf("Changed"), (std::vector<float>{0, 4, 8}));
}

TEST_F(TweenCycleTest, ARealTimeTweenResumedAfterAPauseContinuesWithoutAJump)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    TweenEngine* tween = LaunchFloat(target, 0.0f, 8.0f,
                                     {{ArgDuration, Single(4)}, {ArgUseRealTime, Boxed(true)}, {ArgEase, Text("Linear")}});
    RunFrames(2, 0.25); // steps at 0 and 0.5 (the real time since the launch)
    PauseAsTheOperationDoes(tween);
    RunFrames(4, 0.25);
    tween->set_enabled(true);
    RunFrames(2, 0.25);
    // Each step reports the progress so far: the step after the pause still reports 1, and the one after it has
    // advanced by one frame only (1.5): the paused second does not count.
    EXPECT_EQ(FloatsOf("Changed"), (std::vector<float>{0, 0.5f, 1.0f, 1.5f}));
}

TEST_F(TweenCycleTest, ATweenOnARigidBodyStepsOnlyInTheFixedSteps)
{
    TavixEngine::GameObject* body = NewObject("Body", true);
    AddComponent(static_cast<::GameObject*>(body->m_CachedPtr), ClassIDs::Rigidbody);
    LaunchFloat(body, 0.0f, 10.0f, {{ArgDuration, Single(0.5f)}, {ArgEase, Boxed(EaseKind::Linear)}});
    const float fixedStep = time->GetFixedDeltaTime();
    std::vector<int32_t> stepsPerFrame;
    for (int32_t i = 0; i < 6; ++i)
    {
        const double fixedBefore = time->GetFixedTime();
        RunFrame(0.125);
        stepsPerFrame.push_back(static_cast<int32_t>(std::lround((time->GetFixedTime() - fixedBefore) / fixedStep)));
    }
    // Each callback came from a fixed step: as many per frame as the frame had fixed steps.
    std::vector<float> expected;
    float elapsed = 0;
    while (elapsed / 0.5f < 1.0f)
    {
        expected.push_back(Linear(0.0f, 10.0f, elapsed / 0.5f));
        elapsed += fixedStep;
    }
    expected.push_back(10.0f);
    const std::vector<float> reported = FloatsOf("Changed");
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(reported[i], expected[i]) << i;
    for (int32_t f = 0; f < 3; ++f)
    {
        int32_t inFrame = 0;
        for (const tween_test::Received& call : CallsOf("Changed"))
            inFrame += call.frame == frame - 5 + f;
        EXPECT_EQ(inFrame, stepsPerFrame[static_cast<size_t>(f)]) << f;
        EXPECT_GT(inFrame, 1) << f;
    }
}

TEST_F(TweenCycleTest, CallbacksGoToTheNamedReceiverWithTheirParameter)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    TavixEngine::GameObject* listener = NewObject("Listener", true);
    const std::string onUpdateTarget = std::string(ArgOnUpdate) + ArgTarget;
    const std::string onCompleteParams = std::string(ArgOnComplete) + ArgParamsSuffix;
    const std::string onStartParams = std::string(ArgOnStart) + ArgParamsSuffix;
    LaunchFloat(target, 1.0f, 2.0f,
                {{ArgDuration, Single(0.25f)},
                 {ArgEase, Boxed(EaseKind::Linear)},
                 {onUpdateTarget.c_str(), listener},
                 {ArgOnComplete, Text("Tagged")},
                 {onCompleteParams.c_str(), Text("done")},
                 {ArgOnStart, Text("NoSuchMethod")},
                 {onStartParams.c_str(), Single(4)}});
    LogCapture log;
    RunFrames(3, 0.25);
    EXPECT_TRUE(CallsOf("Began").empty());
    const auto changed = CallsOf("Changed");
    ASSERT_EQ(changed.size(), 2u);
    for (const tween_test::Received& call : changed)
        EXPECT_EQ(call.receiver, "Listener");
    const auto tagged = CallsOf("Tagged");
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0].receiver, "Target");
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(tagged[0].argument)), "done");
    EXPECT_EQ(log.Count("NoSuchMethod"), 0); // a receiver without the method is no error

    // A copy made for a child sends nothing at all.
    tween_test::ReceivedCalls().clear();
    LaunchFloat(target, 1.0f, 2.0f, {{ArgDuration, Single(0.25f)}, {ArgIsChildCopy, Boxed(false)}});
    RunFrames(3, 0.25);
    EXPECT_TRUE(tween_test::ReceivedCalls().empty());
    EXPECT_TRUE(TweensOn(target).empty());
}

TEST_F(TweenCycleTest, ACallbackThatIsNoTextLogsAndDestroysTheTweenWithItsTable)
{
    TavixEngine::GameObject* target = NewObject("Target", true);
    TweenEngine::LaunchTween(target, MakeTable({{ArgKind, Text(KindValue)},
                                                {ArgMethod, Text(MethodFloat)},
                                                {ArgFrom, Single(0)},
                                                {ArgTo, Single(1)},
                                                {ArgOnStart, Single(7)},
                                                {ArgOnUpdate, Text("Changed")}}));
    TweenEngine* tween = LastTweenOn(target);
    LogCapture log;
    RunFrame(0.25);
    EXPECT_EQ(log.Count(MsgCallbackNotText), 1);
    // The begin went on, but the destroyed component takes no more steps; its table went with it.
    EXPECT_TRUE(tween->IsStepping);
    EXPECT_TRUE(TweensOn(target).empty());
    EXPECT_EQ(RegistryCount(), 0);
    RunFrame(0.25);
    EXPECT_TRUE(FloatsOf("Changed").empty());
}

TEST_F(TweenCycleTest, AKindOrMethodNoSelectorNamesEndsTheTweenWhenItBegins)
{
    struct Case {
        const char* what;
        const char* kind; // null: absent
        const char* method;
    };
    const Case cases[] = {
        {"no kind", nullptr, MethodFloat},
        {"an unknown kind", "wobble", MethodFloat},
        {"a value without a method", KindValue, nullptr},
        {"a value with another kind's method", KindValue, MethodTo},
        {"a selector in other letters", "Value", MethodFloat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tween_test::ReceivedCalls().clear();
        TavixEngine::GameObject* target = NewObject("Unknown", true);
        Table* table = MakeTable({{ArgFrom, Single(0)}, {ArgTo, Single(1)}, {ArgOnStart, Text("Began")},
                                  {ArgOnUpdate, Text("Changed")}});
        if (c.kind != nullptr)
            table->Add(Text(ArgKind), Text(c.kind));
        if (c.method != nullptr)
            table->Add(Text(ArgMethod), Text(c.method));
        TweenEngine::LaunchTween(target, table);
        TweenEngine* tween = LastTweenOn(target);
        RunFrames(2, 0.25);
        // The start callback went out; nothing was prepared, nothing stepped, and the tween is gone.
        EXPECT_EQ(CallOrder(), (Order{"Began"}));
        EXPECT_EQ(tween->ApplyFunction, nullptr);
        EXPECT_EQ(tween->FloatValues, nullptr);
        EXPECT_FALSE(tween->IsStepping);
        EXPECT_TRUE(TweensOn(target).empty());
        EXPECT_EQ(RegistryCount(), 0);
    }
}

// Conflicts are settled between tweens of one kind and method that are not value tweens. No such kind runs yet, so
// the running tween is one whose begin is simulated: launched, then marked as stepping.
class TweenConflictTest : public TweenFrameTest
{
public:
    Table* MoveTable(float amount, const char* method = MethodTo, const char* kind = KindMove)
    {
        return MakeTable({{ArgKind, Text(kind)}, {ArgMethod, Text(method)}, {ArgPosition, Single(amount)},
                          {ArgDuration, Single(1)}});
    }

protected:
    TweenEngine* Running(TavixEngine::GameObject* target, Table* table)
    {
        TweenEngine::LaunchTween(target, table);
        TweenEngine* tween = LastTweenOn(target);
        tween->IsStepping = true;
        return tween;
    }
};

TEST_F(TweenConflictTest, TheRunningTweenStaysAgainstARepeatAndGoesForAChangedArgument)
{
    struct Case {
        const char* what;
        std::function<Table*(TweenConflictTest&)> newcomer;
        bool runningStays;
        bool newcomerStays;
    };
    const Case cases[] = {
        {"the same arguments, another id", [](TweenConflictTest& t) { return t.MoveTable(1); }, true, false},
        {"one argument changed", [](TweenConflictTest& t) { return t.MoveTable(2); }, false, true},
        {"an argument more",
         [](TweenConflictTest& t) {
             Table* table = t.MoveTable(1);
             table->Add(Text(ArgSpeed), Single(3));
             return table;
         },
         false, true},
        {"the same kind, another method", [](TweenConflictTest& t) { return t.MoveTable(1, MethodBy); }, true, true},
        {"another kind", [](TweenConflictTest& t) { return t.MoveTable(1, MethodTo, KindRotate); }, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Target");
        Table* runningTable = MoveTable(1);
        TweenEngine* running = Running(target, runningTable);
        Table* newcomerTable = c.newcomer(*this);
        TweenEngine::LaunchTween(target, newcomerTable);
        TweenEngine* newcomer = LastTweenOn(target);
        ASSERT_NE(newcomer, running);
        newcomer->ResolveConflicts();
        EXPECT_EQ(RegistryHolds(runningTable), c.runningStays);
        EXPECT_EQ(RegistryHolds(newcomerTable), c.newcomerStays);
        // Removed tweens are destroyed at the end of the frame: both are still there now.
        EXPECT_EQ(TweensOn(target).size(), 2u);
        running->IsStepping = false;
        TavixEngine::Object::DestroyWithoutDelay(target);
        RunFrame(0.02);
    }
}

TEST_F(TweenConflictTest, AValueTweenAheadInComponentOrderEndsTheCheck)
{
    TavixEngine::GameObject* target = NewObject("Target");
    TweenEngine::LaunchTween(target, MakeTable({{ArgKind, Text(KindValue)}}));
    Table* runningTable = MoveTable(1);
    Running(target, runningTable);
    Table* changedTable = MoveTable(5);
    TweenEngine::LaunchTween(target, changedTable);
    LastTweenOn(target)->ResolveConflicts();
    EXPECT_TRUE(RegistryHolds(runningTable));
    EXPECT_TRUE(RegistryHolds(changedTable));
    EXPECT_EQ(RegistryCount(), 3);
}

} // namespace
