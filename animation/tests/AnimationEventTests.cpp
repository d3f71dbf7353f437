// Tests of animation event dispatch over probe script classes, and of a clip's event firing between two times.
#include "animation/clips/AnimationEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "animation/tests/AnimationEventTestClasses.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "object/DestroyObject.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace animation_event_test;

namespace
{
class AnimationEventTest : public AnimationSceneTest
{
protected:
    void SetUp() override
    {
        AnimationSceneTest::SetUp();
        // gCalls is a global that outlives each test, so leftovers from an earlier one would break
        // the exact comparisons.
        gCalls.clear();
        Typed::s_InsideOnEvent = nullptr;
        Acting::s_Action = nullptr;
        hero = MakeGameObject("Hero");
        animation = AddComponent(hero, ClassIDs::Animation);
    }
    void TearDown() override
    {
        // The hooks are static and may lead to a fixture that is about to go away, so they are
        // cleared before the base tears the scene down.
        Typed::s_InsideOnEvent = nullptr;
        Acting::s_Action = nullptr;
        AnimationSceneTest::TearDown();
    }

public:
    // Public because a hook lambda calls it through an AnimationEventTest pointer, which protected
    // access would not allow from the class TEST_F derives. A null gameObject means hero.
    template <class T>
    MonoBehaviour* Add(::GameObject* gameObject = nullptr)
    {
        return AddScript(gameObject != nullptr ? gameObject : hero, ravlex::ClassOf<T>());
    }

    // Fills the float, int and string together, so the handler's parameter type decides which one
    // arrives: F(float) gets 0.5, OnInt gets 3 and OnText gets L. The object reference stays
    // unset.
    static AnimationEvent Event(const char* functionName)
    {
        AnimationEvent event;
        event.functionName = functionName;
        event.floatParameter = 0.5f;
        event.intParameter = 3;
        event.data = "L";
        return event;
    }

protected:
    ::GameObject* hero = nullptr;
    Component* animation = nullptr;
};
} // namespace

TEST_F(AnimationEventTest, HandlersOfEveryParameterKindRunInComponentOrder)
{
    Add<Plain>();
    Add<Floaty>();
    MonoBehaviour* typed = Add<Typed>();
    ::GameObject* target = MakeGameObject("Target");

    struct ArgumentCase
    {
        const char* functionName;
        bool withObject;
        std::vector<std::string> calls;
    };
    // The expected order follows the Add calls above: F reaches Plain without an argument, then
    // Floaty with 0.5, which std::to_string prints as 0.500000. Typed has no F and is passed over.
    const std::vector<ArgumentCase> cases = {
        {"F", false, {"Plain.F()", "Floaty.F(0.500000)"}},
        {"OnInt", false, {"Floaty.OnInt(3)", "Typed.OnInt(3)"}},
        {"OnText", false, {"Typed.OnText(L)"}},
        {"OnEnum", false, {"Typed.OnEnum(3)"}},
        {"OnObject", true, {"Typed.OnObject(" + std::to_string(target->GetInstanceID()) + ")"}},
        {"OnObject", false, {"Typed.OnObject(null)"}},
        {"OnEvent", false, {"Typed.OnEvent(bound)"}},
        {"NoSuchMethod", false, {}},
    };
    for (const ArgumentCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.functionName) + (c.withObject ? " with an object" : ""));
        gCalls.clear();
        AnimationEvent event = Event(c.functionName);
        if (c.withObject)
            event.objectReferenceParameter = PPtr<Object>(target->GetInstanceID());
        LogCapture capture;
        // True is expected even for NoSuchMethod, so the result does not tell whether a handler
        // ran; gCalls does.
        EXPECT_TRUE(FireAnimationEvent(event, nullptr, *animation));
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_TRUE(capture.Texts().empty());
    }

    // The event object a handler kept is out of scope once the handler returned.
    auto* kept = reinterpret_cast<Typed*>(typed->GetInstance())->m_Kept;
    // Typed.OnEvent stored this pointer during the OnEvent case, and the last case leaves it
    // alone. The object can still be read, but its link to the record must be cut.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_Ptr, nullptr);
    EXPECT_EQ(GetCurrentAnimationEventWrapper(), nullptr);
}

TEST_F(AnimationEventTest, TheEventObjectPointsAtTheRecordWhileItsHandlerRuns)
{
    Add<Typed>();
    // Static because a lambda converts to the plain function pointer of the hook only if it
    // captures nothing. Both are reset below, as statics keep their values if the test is repeated
    // in one process.
    static AnimationEvent* seenRecord = nullptr;
    static bool wrapperWasCurrent = false;
    seenRecord = nullptr;
    wrapperWasCurrent = false;
    Typed::s_InsideOnEvent = [](TavixEngine::AnimationEvent* event) {
        seenRecord = static_cast<AnimationEvent*>(event->m_Ptr);
        wrapperWasCurrent = GetCurrentAnimationEventWrapper() == reinterpret_cast<ScriptingObjectPtr>(event);
    };
    AnimationEvent event = Event("OnEvent");
    FireAnimationEvent(event, nullptr, *animation);
    // Comparing addresses proves that the handler sees the caller's own record and not a copy.
    EXPECT_EQ(seenRecord, &event);
    EXPECT_TRUE(wrapperWasCurrent);
}

TEST_F(AnimationEventTest, UnsupportedParametersAreReportedOncePerBehaviourAndTheWalkGoesOn)
{
    Add<Typed>();
    Add<Typed>();
    // Plain comes after both Typed components, so its OnBool call shows that two refusals did not
    // end the walk.
    Add<Plain>();
    for (const char* functionName : {"OnBool", "OnTwo"})
    {
        SCOPED_TRACE(functionName);
        gCalls.clear();
        AnimationEvent event = Event(functionName);
        LogCapture capture;
        EXPECT_TRUE(FireAnimationEvent(event, nullptr, *animation));
        const std::string text = std::string("Failed to call AnimationEvent ") + functionName +
                                 " of class EventTyped.\nThe function must have either 0 or 1 parameters and the "
                                 "parameter can only be: string, float, int, enum, Object and AnimationEvent.";
        const std::vector<CapturedLine> lines = capture.Lines();
        // An assertion that stops the test, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(LogMessages({lines[0].text})[0], text);
        // One report for each of the two Typed components, with the same text.
        EXPECT_EQ(capture.Count(text), 2);
        // Only Plain has an OnBool without parameters; OnTwo exists on Typed alone, so nothing is
        // recorded for it.
        EXPECT_EQ(gCalls, std::string(functionName) == std::string("OnBool") ? std::vector<std::string>{"Plain.OnBool()"}
                                                                           : std::vector<std::string>{});
    }
}

TEST_F(AnimationEventTest, NamesWithFormatDirectivesReachTheReportAsText)
{
    Add<OddName>();
    AnimationEvent event = Event("OnBool");
    LogCapture capture;
    FireAnimationEvent(event, nullptr, *animation);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // The directives must come out unchanged, which fails if the class name is ever used as part
    // of a format string.
    EXPECT_EQ(capture.Count("Failed to call AnimationEvent OnBool of class Odd%s%n%dName.\nThe function must"), 1);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(AnimationEventTest, DisabledScriptsReceiveAndInactiveObjectsGetNothing)
{
    MonoBehaviour* plain = Add<Plain>();
    // Disabling the script does not keep events from it; only the inactive game object below makes
    // the dispatch return false.
    plain->SetEnabled(false);
    AnimationEvent event = Event("F");
    EXPECT_TRUE(FireAnimationEvent(event, nullptr, *animation));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Plain.F()"}));

    gCalls.clear();
    hero->SetSelfActive(false);
    EXPECT_FALSE(FireAnimationEvent(event, nullptr, *animation));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(AnimationEventTest, AComponentAddedByAHandlerReceivesTheSameEvent)
{
    Add<Acting>();
    static AnimationEventTest* test = nullptr;
    test = this;
    Acting::s_Action = [](Acting*) {
        // Cleared first, so the action adds a single Plain however often Acting.F runs.
        Acting::s_Action = nullptr;
        test->Add<Plain>();
    };
    AnimationEvent event = Event("F");
    FireAnimationEvent(event, nullptr, *animation);
    // Plain joins the object while the walk is under way, so the walk must not rely on a component
    // count taken at its start.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Acting.F()", "Plain.F()"}));
}

TEST_F(AnimationEventTest, AReturnedEnumeratorRunsAsACoroutineAndARaisingHandlerIsLogged)
{
    // Raising goes first, so a recorded Looping step proves that the walk outlived the exception.
    Add<Raising>();
    Add<Looping>();
    AnimationEvent event = Event("F");
    LogCapture capture;
    EXPECT_TRUE(FireAnimationEvent(event, nullptr, *animation));
    // The coroutine's first step runs as it starts; the raising handler before it did not stop the walk.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Raising.F()", "Looping.F step 1"}));
    EXPECT_EQ(capture.Count("handler failed"), 1);
}

TEST_F(AnimationEventTest, ImmediateDestroyIsRefusedWhileAHandlerRuns)
{
    Add<Acting>();
    // Kept as an ID rather than a pointer, so the check after the dispatch can look the object up
    // without touching freed memory if it was destroyed.
    static InstanceID victim = 0;
    static bool forbiddenInside = false;
    victim = MakeGameObject("Victim")->GetInstanceID();
    Acting::s_Action = [](Acting*) {
        forbiddenInside = IsImmediateDestroyForbidden();
        DestroyObjectWithChecks(ResolveObjectRef(victim), false);
    };
    AnimationEvent event = Event("F");
    LogCapture capture;
    FireAnimationEvent(event, nullptr, *animation);
    EXPECT_TRUE(forbiddenInside);
    EXPECT_NE(ResolveObjectRef(victim), nullptr);
    EXPECT_TRUE(capture.Contains("Destroying GameObjects immediately is not permitted"));
    // The ban must end with the dispatch, or later immediate destroys would be refused too.
    EXPECT_FALSE(IsImmediateDestroyForbidden());
}

TEST_F(AnimationEventTest, ClipFiresTheEventsThePassageCrosses)
{
    Add<Floaty>();
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->OnAfterLoad(0);
    EXPECT_FALSE(clip->HasEvents());
    // Each value is its event's time times 100, so a recorded call names the event that fired. The
    // events are added in ascending time.
    for (const auto& [time, value] : {std::pair<float, int32_t>{0.0f, 0}, {0.5f, 50}, {1.0f, 100}})
    {
        AnimationEvent event = Event("OnInt");
        event.time = time;
        event.intParameter = value;
        clip->GetEvents().push_back(event);
    }
    EXPECT_TRUE(clip->HasEvents());
    struct PassageCase
    {
        float from;
        float to;
        std::vector<std::string> calls;
    };
    // A passage whose end lies before its start wraps around: 0.8 to 0.2 fires 100 and then 0. An
    // event at the end fires, as 50 does for 0 to 0.5, but one at a start of 0.5 does not. Time 0
    // differs: its event fires when a passage starts there, and not when a wrapped one ends there,
    // so 0.5 to 0 gives only 100. Equal times fire nothing.
    const PassageCase cases[] = {
        {0.0f, 0.5f, {"Floaty.OnInt(0)", "Floaty.OnInt(50)"}},
        {0.8f, 0.2f, {"Floaty.OnInt(100)", "Floaty.OnInt(0)"}},
        {0.5f, 0.5f, {}},
        {0.25f, 1.0f, {"Floaty.OnInt(50)", "Floaty.OnInt(100)"}},
        {0.5f, 0.0f, {"Floaty.OnInt(100)"}},
    };
    for (const PassageCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        gCalls.clear();
        clip->FireEvents(*animation, c.from, c.to);
        EXPECT_EQ(gCalls, c.calls);
    }
}
