// Tests of the Animation component, its states and the legacy animation manager: stored form, state building and
// order, wrapping, fades, play/blend/queue/stop, events fired through states, the manager's lists, culling and
// activation.
#include "animation/legacy/Animation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "animation/legacy/AnimationState.h"
#include "animation/legacy/LegacyAnimationManager.h"
#include "animation/tests/AnimationEventTestClasses.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "animation/tests/ObjectBytes.h"
#include "animation/tests/StoredBytes.h"
#include "object/ObjectTypeTree.h"
#include "serialize/FieldRenames.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "serialize/TypeTree.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace animation_event_test;

namespace
{

// What Floaty.F records for event number n.
std::string Fired(int n)
{
    // std::to_string takes the float as a double and prints six decimals, so Fired(3) is
    // "Floaty.F(3.000000)". The text has to match the recorded call character for character,
    // because the tests compare whole strings.
    return "Floaty.F(" + std::to_string(static_cast<float>(n)) + ")";
}

// Shared base of the component tests. Each test starts with an empty gCalls log and a game object
// named Hero, and drives time by hand through Frame or AnimationTestClock::now. The handler
// onEvent lets a test act on a component in the middle of the manager's pass, while its events are
// being fired.
class AnimationComponentTest : public AnimationSceneTest
{
protected:
    void SetUp() override
    {
        AnimationSceneTest::SetUp();
        gCalls.clear();
        // The wanted record is the second to last entry, because Acting's own entry has already
        // gone behind Floaty's by the time this runs. gCalls must therefore hold at least two
        // entries here, or the unsigned index wraps round.
        Acting::s_Action = [](Acting*) {
            if (onEvent)
                onEvent(gCalls[gCalls.size() - 2]);
        };
        hero = MakeGameObject("Hero");
    }
    void TearDown() override
    {
        // onEvent and s_Action are static and outlive the fixture object. A handler left in place
        // would still hold the state and component pointers it captured from the finished test.
        onEvent = nullptr;
        Acting::s_Action = nullptr;
        AnimationSceneTest::TearDown();
    }

    // Game objects whose events reach the handlers: Floaty records each event, then Acting runs onEvent with
    // that record.
    void AddEventScripts(::GameObject* gameObject)
    {
        // The order matters: Floaty must handle an event before Acting does, or the entry that
        // SetUp's action picks out of gCalls would not be the record of the current event.
        AddScript(gameObject, ravlex::ClassOf<Floaty>());
        AddScript(gameObject, ravlex::ClassOf<Acting>());
    }

    // The events fired by the manager's pass at the time, as Floaty recorded them.
    static std::vector<std::string> FiredAt(double now, bool fixedStep = false)
    {
        // Clearing first limits the result to this one pass. Records made earlier, for instance by
        // a Play or an activation between two calls, do not leak into it.
        gCalls.clear();
        Frame(now, fixedStep);
        // Acting writes to the same log, so only entries starting with "Floaty." are kept. Each
        // fired event then shows up once in the result, in firing order.
        std::vector<std::string> fired;
        for (const std::string& call : gCalls)
            if (call.rfind("Floaty.", 0) == 0)
                fired.push_back(call);
        return fired;
    }

    // Static so that the captureless action installed in SetUp can reach it. It may be empty, in
    // which case events are recorded but nothing reacts to them.
    static inline std::function<void(const std::string&)> onEvent;

    static std::vector<std::string> StateNames(Animation& animation)
    {
        // Names come out in the component's own list order, which is what the sorting tests check.
        // Asking for the count also builds the states if that has not happened yet.
        std::vector<std::string> names;
        for (int32_t i = 0; i < animation.GetStateCount(); ++i)
            names.push_back(animation.GetStateAt(i)->GetName());
        return names;
    }

    static std::vector<Animation*> ListMembers(int32_t list)
    {
        std::vector<Animation*> members;
        // The list is a ring closed by its head, which stands for no component, so an empty list
        // gives no members. The head must be held by reference: the loop ends on its address, and
        // a copy would never compare equal to a node of the ring.
        AnimationManagerNode& head = GetLegacyAnimationManager()->GetListHead(list);
        for (AnimationManagerNode* node = head.next; node != &head; node = node->next)
            members.push_back(node->owner);
        return members;
    }

    ::GameObject* hero = nullptr;
};

// [Stored form]

// Behaviour part, then the component's fields: both clips, wrap mode 2, both flags set, culling type 1.
std::vector<uint8_t> HandWrittenAnimation(int32_t cullingType)
{
    // Built without the component's own writer, so a change to field order, width or padding shows
    // up as a mismatch. The two flags follow each other without padding and share the one
    // alignment after the second, whereas m_Enabled is aligned on its own.
    StoredBytes b;
    b.Ref(0, 0);                    // m_GameObject
    b.U8(1).Align();                // m_Enabled
    b.Ref(5);                       // m_Animation (file ID; no remapping here)
    b.U32(2).Ref(5).Ref(7);         // m_Animations
    b.I32(2);                       // m_WrapMode
    b.U8(1);                        // m_PlayAutomatically
    b.U8(1);                        // m_AnimatePhysics
    b.Align();
    b.I32(cullingType);             // m_CullingType
    return b.bytes;
}

// A looping or ping-pong state over a range with no end (a key or event at infinity) keeps its time as it is
// instead of wrapping it to NaN; a finite range still wraps.
TEST(WrapAnimationTime, AnEndlessRangeNeverWrapsAndAFiniteOneDoes)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Worked values for the finite range of 2 s: looping takes 7.5 - 3 * 2 = 1.5. Ping-pong
        // has a period of 4, so 7.5 becomes 3.5, which lies on the way back and gives 4 - 3.5 =
        // 0.5. All values are exact in binary, so plain equality works, and a NaN result fails
        // because it equals nothing.
        const char* what;
        float start, stop;
        int32_t wrapMode;
        double t;
        float expected;
    } cases[] = {
        {"loop, endless", 0.25f, inf, kWrapLoop, 7.5, 7.5f},
        {"ping-pong, endless", 0.25f, inf, kWrapPingPong, 7.5, 7.5f},
        {"loop, finite", 0.0f, 2.0f, kWrapLoop, 7.5, 1.5f},
        {"ping-pong, finite", 0.0f, 2.0f, kWrapPingPong, 7.5, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapAnimationTime(c.start, c.stop, c.wrapMode, c.t), c.expected) << c.what;
}

TEST_F(AnimationComponentTest, StoredFormMatchesHandWrittenBytes)
{
    // The component belongs to no game object, which is why the expected bytes start with an empty
    // reference. The clips are given as bare IDs 5 and 7, and no clip with these IDs is created
    // here.
    auto* animation = Create<Animation>(ClassIDs::Animation);
    animation->SetEnabledFromStorage(true);
    animation->SetDefaultClip(PPtr<AnimationClip>(5));
    animation->SetClips({PPtr<AnimationClip>(5), PPtr<AnimationClip>(7)});
    animation->SetWrapMode(2);
    animation->SetPlayAutomatically(true);
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(1);
    EXPECT_EQ(WriteObjectBytes(*animation), HandWrittenAnimation(1));

    // Culling types 2 and 3 of older data read as 1; the others as stored.
    for (const auto& [stored, read] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{0, 0}})
    {
        SCOPED_TRACE(stored);
        auto* loaded = Create<Animation>(ClassIDs::Animation);
        // The buffer differs from round to round in the culling type alone, so every other
        // expectation below stays the same for all four values.
        const std::vector<uint8_t> bytes = HandWrittenAnimation(stored);
        // The returned size must equal the buffer size: a reader that stopped early or skipped the
        // padding differently would be caught here even if the values it had read looked right.
        EXPECT_EQ(ReadObjectBytes(bytes, *loaded), bytes.size());
        EXPECT_EQ(loaded->GetCullingType(), read);
        EXPECT_EQ(loaded->GetDefaultClip().GetInstanceID(), 5);
        ASSERT_EQ(loaded->GetClips().size(), 2u);
        EXPECT_EQ(loaded->GetClips()[1].GetInstanceID(), 7);
        EXPECT_EQ(loaded->GetWrapMode(), 2);
        EXPECT_TRUE(loaded->GetPlayAutomatically());
        EXPECT_TRUE(loaded->GetAnimatePhysics());
        EXPECT_TRUE(loaded->GetEnabled());
    }
}

TEST_F(AnimationComponentTest, TypeTreeNamesTheFieldsWithTheirTypesAndMarks)
{
    auto* animation = Create<Animation>(ClassIDs::Animation);
    TypeTree tree;
    GenerateTypeTree(*animation, tree, 0);
    EXPECT_EQ(tree.m_Version, 3);
    struct FieldCase
    {
        // One expected child of the component's tree, in stored order. A byteSize of -1 marks the
        // vector, whose size depends on its contents. plainMark is the exact result of masking the
        // child's flags with kMetaPlainField, so 0 demands that the mark is absent.
        const char* name;
        const char* type;
        int32_t byteSize;
        uint32_t plainMark;
    };
    const std::vector<FieldCase> expected = {
        {"m_GameObject", "PPtr<GameObject>", 8, 0},  {"m_Enabled", "UInt8", 1, 0},
        {"m_Animation", "PPtr<AnimationClip>", 8, kMetaPlainField},
        {"m_Animations", "vector", -1, kMetaPlainField}, {"m_WrapMode", "int", 4, 0},
        {"m_PlayAutomatically", "bool", 1, kMetaPlainField}, {"m_AnimatePhysics", "bool", 1, 0},
        {"m_CullingType", "int", 4, 0}};
    // A fatal check, because the loop below walks both sequences in step and would read past the
    // end of expected if the tree had more children.
    ASSERT_EQ(tree.m_Children.size(), expected.size());
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        const FieldCase& c = expected[i++];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(child.m_Name.c_str(), c.name);
        EXPECT_STREQ(child.m_Type.c_str(), c.type);
        EXPECT_EQ(child.m_ByteSize, c.byteSize);
        EXPECT_EQ(child.m_MetaFlag & kMetaPlainField, c.plainMark);
    }
    // Child 3, counted from 0, is m_Animations. The vector node wraps an Array node, and the last
    // child of that node describes one element.
    const TypeTree& array = std::next(tree.m_Children.begin(), 3)->m_Children.front();
    EXPECT_STREQ(array.m_Name.c_str(), "Array");
    EXPECT_STREQ(array.m_Children.back().m_Name.c_str(), "data");
    EXPECT_STREQ(array.m_Children.back().m_Type.c_str(), "PPtr<AnimationClip>");
    // The alignment mark sits on the field before the culling type.
    EXPECT_NE(std::next(tree.m_Children.begin(), 6)->m_MetaFlag & kMetaAlignAfter, 0u);
}

TEST_F(AnimationComponentTest, OlderFieldNamesFillTheCurrentFields)
{
    // The lookup goes from a class and a current field name to the set of older names accepted for
    // it. A null result means that nothing is registered, so it is checked before the set is used.
    const auto* physics = GetFieldRenames("Animation", "m_AnimatePhysics");
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->count("m_PlayFixedFrameRate"), 1u);
    const auto* visible = GetFieldRenames("Animation", "m_AnimateOnlyIfVisible");
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->count("m_AnimateIfVisible"), 1u);

    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(R"({"m_PlayFixedFrameRate": true, "m_CullingType": 3})", fields, error)) << error;
    auto* animation = Create<Animation>(ClassIDs::Animation);
    JSONFieldReader reader(fields, nullptr);
    // Has to come before the read: the reader needs the class name to find the renames, and
    // without them m_PlayFixedFrameRate would not reach m_AnimatePhysics. The culling type 3 in
    // the same text shows that the JSON path converts old values to 1 just as the binary path
    // does.
    reader.SetRenamedFieldsClass("Animation");
    animation->SerializeReadJSON(reader);
    EXPECT_TRUE(reader.Ok()) << reader.GetError();
    EXPECT_TRUE(animation->GetAnimatePhysics());
    EXPECT_EQ(animation->GetCullingType(), 1);
}

// [States]

TEST_F(AnimationComponentTest, StatesAreBuiltOnFirstNeedAndClipsNotLegacyAreRefusedEveryTime)
{
    AnimationClip* walk = MakeClip("Walk", 2);
    // The fifth argument is the clip's type. 2 is not the legacy type, so this clip can be
    // assigned to the component but gets no state.
    AnimationClip* muscle = MakeClip("Muscle", 0, {}, 1.0f, 2);
    Animation* animation = MakeAnimation(hero, {walk, muscle});
    hero->SetName("Hero");
    const std::string warning =
        "The AnimationClip 'Muscle' used by the Animation component 'Hero' must be marked as Legacy.";
    {
        // The capture must start before the first call that needs states, since that call builds
        // them and gives the warning.
        LogCapture capture;
        EXPECT_EQ(animation->GetStateCount(), 1);
        EXPECT_EQ(capture.Count(warning), 1);
        EXPECT_EQ(animation->GetState("Muscle"), nullptr);
        // Built once: the second lookup warns no more.
        EXPECT_EQ(capture.Count(warning), 1);
    }
    AnimationState* state = animation->GetState("Walk");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetClip(), walk);
    EXPECT_EQ(state->GetWrapMode(), 2);

    // Only refused clips: no state, and every lookup builds and warns again.
    ::GameObject* other = MakeGameObject("Other");
    // A component of its own name keeps these warnings apart from those about Hero. GetState,
    // GetStateCount and Play each find no states and build again, hence the three messages counted
    // below.
    Animation* refused = MakeAnimation(other, {muscle});
    LogCapture capture;
    EXPECT_EQ(refused->GetState("Muscle"), nullptr);
    EXPECT_EQ(refused->GetStateCount(), 0);
    EXPECT_FALSE(refused->Play("Muscle", 0));
    EXPECT_EQ(capture.Count("The AnimationClip 'Muscle' used by the Animation component 'Other'"), 3);
}

TEST_F(AnimationComponentTest, ClipsOfOneNameGiveTwoStatesAndTheListStaysSorted)
{
    // The component's wrap mode fills in for clips of wrap mode 0.
    AnimationClip* firstA = MakeClip("a");
    AnimationClip* b = MakeClip("b", 1);
    AnimationClip* ab = MakeClip("ab");
    AnimationClip* secondA = MakeClip("a");
    Animation* animation = MakeAnimation(hero, {firstA, b, ab, secondA}, false,
                                         [](Animation& component) { component.SetWrapMode(2); });
    // Names sort in descending order, "b" before "ab" before "a", whatever the order of the clips.
    // Equal names keep the order of their clips, so firstA stands before secondA and a lookup by
    // name finds firstA.
    EXPECT_EQ(StateNames(*animation), (std::vector<std::string>{"b", "ab", "a", "a"}));
    EXPECT_EQ(animation->GetState("a")->GetClip(), firstA);
    EXPECT_EQ(animation->GetState("a")->GetWrapMode(), 2);
    EXPECT_EQ(animation->GetState("b")->GetWrapMode(), 1);
    // Searching by clip reaches the second "a", which a lookup by name does not return.
    EXPECT_EQ(animation->FindStateWithClip(secondA), animation->GetStateAt(3));

    // A clone joins in order; a higher layer goes first once the list changes again.
    animation->GetState("ab")->SetLayer(1);
    // Queueing adds a clone, and that change sorts the list again: "ab" leads because of its layer
    // 1, and within the other layer "a - Queued Clone" sorts before "a" by the same descending
    // order. The clone's longer name also keeps it from being found as "a".
    animation->Play("a", kPlayQueued);
    EXPECT_EQ(StateNames(*animation), (std::vector<std::string>{"ab", "b", "a - Queued Clone", "a", "a"}));
    EXPECT_EQ(animation->GetState("a")->GetClip(), firstA);
}

// [Wrapping]

TEST_F(AnimationComponentTest, StatesWrapTheirTimeByWrapMode)
{
    struct WrapCase
    {
        // Each case plays a clip from startTime at the given speed and takes one step to elapsed.
        // Looping backward for 1.75 s gives -1.75, which wraps to 0.25. Ping-pong at 1.25 is on
        // its way back, at 2 - 1.25 = 0.75. Once backward from 0.5 reaches -0.5 and so passes its
        // start, which ends it and disables the state. The empty ranges check that a length of 0
        // gives 0 and not a NaN.
        const char* what;
        int32_t wrapMode;
        float speed;
        double startTime;
        double elapsed;
        float wrapped;
        bool enabledAfter;
        float length = 1.0f;   // a single key at 0 when 0
    };
    const std::vector<WrapCase> cases = {
        {"loop forward", 2, 1.0f, 0.0, 2.25, 0.25f, true},
        {"loop backward", 2, -1.0f, 0.0, 1.75, 0.25f, true},
        {"ping-pong forward, second pass", 4, 1.0f, 0.0, 1.25, 0.75f, true},
        {"ping-pong forward, third pass", 4, 1.0f, 0.0, 2.25, 0.25f, true},
        {"ping-pong backward", 4, -1.0f, 0.0, 1.25, 0.75f, true},
        {"clamp forever forward", 8, 1.0f, 0.0, 3.0, 1.0f, true},
        {"clamp forever backward", 8, -1.0f, 0.5, 3.0, 0.0f, true},
        {"once forward", 1, 1.0f, 0.0, 0.5, 0.5f, true},
        {"once backward", 1, -1.0f, 0.5, 1.0, 0.0f, false},
        {"loop over an empty range", 2, 1.0f, 0.0, 2.25, 0.0f, true, 0.0f},
        {"ping-pong over an empty range", 4, 1.0f, 0.0, 2.25, 0.0f, true, 0.0f},
    };
    for (const WrapCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The clock goes back to 0 before the state is played, so that elapsed is the whole time
        // played. Without it the state would start at the previous case's time.
        AnimationTestClock::now = 0.0;
        AnimationClip* clip = MakeClip("Clip", c.wrapMode, {}, c.length);
        Animation* animation = MakeAnimation(MakeGameObject("Wrapped"), {clip});
        AnimationState* state = animation->GetState("Clip");
        ASSERT_TRUE(animation->Play("Clip", 0));
        state->SetSpeed(c.speed);
        state->SetTime(c.startTime);
        Frame(c.elapsed);
        EXPECT_FLOAT_EQ(state->GetWrappedTime(), c.wrapped);
        EXPECT_EQ(state->IsEnabled(), c.enabledAfter);
    }
}

TEST_F(AnimationComponentTest, AnUnknownWrapModeIsReportedAtEveryMoveAndNeverEnds)
{
    // Mode 3 is none of the known modes. The clip is 1 s long, yet the state runs past that: its
    // time is left unwrapped at 2.5 and its stop time is infinite.
    AnimationClip* clip = MakeClip("Odd", 3);
    Animation* animation = MakeAnimation(hero, {clip});
    AnimationState* state = animation->GetState("Odd");
    animation->Play("Odd", 0);
    // Started after Play so that the count covers the steps alone. Four steps with one repeated
    // time make three moves and three reports.
    LogCapture capture;
    Frame(0.75);
    Frame(1.5);
    Frame(1.5);   // the time does not move
    Frame(2.5);
    EXPECT_EQ(capture.Count("Unknown wrapMode"), 3);
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 2.5f);
    EXPECT_TRUE(state->IsEnabled());
    EXPECT_EQ(state->GetStopTime(), std::numeric_limits<float>::infinity());
}

// [Fades]

TEST_F(AnimationComponentTest, RefadingToTheSameTargetKeepsTheFasterSpeed)
{
    // Speed is the distance to the target divided by the fade length. No step runs in this test,
    // so the weight stays 0 throughout: 1 / 0.5 = 2, then 1 / 2 = 0.5 is slower and ignored, 1 /
    // 0.25 = 4 is faster and taken, and the new target gives 0.5 / 2 = 0.25.
    Animation* animation = MakeAnimation(hero, {MakeClip("Fade")});
    AnimationState* state = animation->GetState("Fade");
    state->FadeTo(1.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(state->GetFadeSpeed(), 2.0f);
    state->FadeTo(1.0f, 2.0f, false);    // slower: kept
    EXPECT_FLOAT_EQ(state->GetFadeSpeed(), 2.0f);
    state->FadeTo(1.0f, 0.25f, false);   // faster: taken
    EXPECT_FLOAT_EQ(state->GetFadeSpeed(), 4.0f);
    state->FadeTo(0.5f, 2.0f, false);    // another target: its own speed
    EXPECT_FLOAT_EQ(state->GetFadeSpeed(), 0.25f);
}

TEST_F(AnimationComponentTest, AFadeOfLengthZeroCompletesWithinTheNextUpdate)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Blend", 2)});
    // Blend only starts the fade. Even with length 0 the state still counts as fading after the
    // call, and the weight reaches 0.75 in the next step, however short that step is.
    animation->Blend("Blend", 0.75f, 0.0f);
    AnimationState* state = animation->GetState("Blend");
    EXPECT_TRUE(state->IsFading());
    Frame(0.01);
    EXPECT_FALSE(state->IsFading());
    EXPECT_FLOAT_EQ(state->GetWeight(), 0.75f);
    EXPECT_TRUE(state->IsEnabled());
}

TEST_F(AnimationComponentTest, AOnceStateFadesOutOverItsFadeLengthBeforeItsEnd)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Once", 1, {}, 2.0f)});
    animation->Play("Once", 0);
    AnimationState* state = animation->GetState("Once");
    // With a clip of 2 s the end fade begins at 2 - 0.5 = 1.5. The step to exactly 1.5 must not
    // start it yet; the step to 1.75 covers half of the fade.
    state->SetFadeLength(0.5f);
    Frame(1.5);
    EXPECT_FALSE(state->IsFading());
    EXPECT_FLOAT_EQ(state->GetWeight(), 1.0f);
    // 0.25 s into the fade: the weight falls by 1 / 0.5 s.
    Frame(1.75);
    EXPECT_TRUE(state->IsFading());
    EXPECT_FLOAT_EQ(state->GetWeight(), 0.5f);
    EXPECT_TRUE(state->IsEnabled());
    // This step passes the end at 2.0, which finishes the fade, disables the state and rewinds its
    // time to 0 together.
    Frame(2.1);
    EXPECT_FALSE(state->IsEnabled());
    EXPECT_FLOAT_EQ(state->GetWeight(), 0.0f);
    EXPECT_EQ(state->GetTime(), 0.0);
}

TEST_F(AnimationComponentTest, AStatePlayedWithoutAFadeStopsInTheUpdateThatPassesItsEnd)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Once", 1)});
    animation->Play("Once", 0);
    AnimationState* state = animation->GetState("Once");
    Frame(0.9);
    EXPECT_TRUE(animation->IsPlaying("Once"));
    // The step runs 0.1 s past the end of the 1 s clip. Stopping also rewinds, so a later Play
    // would begin at 0 and not at 1.1.
    Frame(1.1);
    EXPECT_FALSE(animation->IsPlaying("Once"));
    EXPECT_EQ(state->GetTime(), 0.0);
    // An end fade of length 0 took the weight to 0 at once.
    EXPECT_FLOAT_EQ(state->GetWeight(), 0.0f);
    EXPECT_FALSE(state->IsFading());
}

TEST_F(AnimationComponentTest, AStateEnabledLateAdvancesFromTheMomentItWasEnabled)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Late", 2, {}, 10.0f)});
    AnimationState* state = animation->GetState("Late");
    // The clock moves on with no step in between, as when a state is enabled between two passes.
    // Time has to count from 5.0: counting from 0 would give 5.25 in place of 0.25.
    AnimationTestClock::now = 5.0;
    animation->Play("Late", 0);
    Frame(5.25);
    EXPECT_DOUBLE_EQ(state->GetTime(), 0.25);
}

// [Play, blend, queue, stop]

TEST_F(AnimationComponentTest, PlayStopsTheOtherStatesOfItsLayerOrOfAllLayers)
{
    struct PlayCase
    {
        const char* what;
        int32_t playMode;
        bool otherLayerStops;
    };
    for (const PlayCase& c : {PlayCase{"same layer", kPlayStopSameLayer, false}, PlayCase{"all layers", kPlayStopAll, true}})
    {
        SCOPED_TRACE(c.what);
        AnimationTestClock::now = 0.0;
        Animation* animation = MakeAnimation(MakeGameObject("Player"),
                                             {MakeClip("Run", 2),
                                              MakeClip("Idle", 2),
                                              MakeClip("Wave", 2)});
        AnimationState* idle = animation->GetState("Idle");
        AnimationState* wave = animation->GetState("Wave");
        // Wave gets a layer of its own, while Run and Idle keep sharing one. This is what makes
        // the two play modes differ.
        wave->SetLayer(1);
        animation->Play("Idle", 0);
        animation->Play("Wave", 0);
        // Gives Wave a time other than 0, so that a rewind can be seen: stopped it returns to 0,
        // left alone it keeps 0.5.
        Frame(0.5);
        // The other states are stopped and Run's weight is set inside this call. No step follows
        // before the checks.
        ASSERT_TRUE(animation->Play("Run", c.playMode));
        EXPECT_TRUE(animation->GetState("Run")->IsEnabled());
        EXPECT_FLOAT_EQ(animation->GetState("Run")->GetWeight(), 1.0f);
        EXPECT_FALSE(idle->IsEnabled());
        EXPECT_FLOAT_EQ(idle->GetWeight(), 0.0f);
        EXPECT_EQ(idle->GetTime(), 0.0);
        EXPECT_EQ(wave->IsEnabled(), !c.otherLayerStops);
        EXPECT_EQ(wave->GetTime(), c.otherLayerStops ? 0.0 : 0.5);
    }
}

TEST_F(AnimationComponentTest, BlendChangesOnlyItsOwnState)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Run", 2),
                                                MakeClip("Lean", 2)});
    animation->Play("Run", 0);
    // The weight moves from 0 towards 0.5 over 1 s, so after 0.5 s it is 0.25. Blend also enables
    // the state and leaves its fade length on it, while Run keeps its full weight.
    animation->Blend("Lean", 0.5f, 1.0f);
    Frame(0.5);
    AnimationState* run = animation->GetState("Run");
    AnimationState* lean = animation->GetState("Lean");
    EXPECT_TRUE(run->IsEnabled());
    EXPECT_FLOAT_EQ(run->GetWeight(), 1.0f);
    EXPECT_TRUE(lean->IsEnabled());
    EXPECT_FLOAT_EQ(lean->GetWeight(), 0.25f);
    EXPECT_FLOAT_EQ(lean->GetFadeLength(), 1.0f);
}

TEST_F(AnimationComponentTest, AQueuedCloneStartsOnceItsLayerHasNoTimeLeft)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Idle", 1),
                                                MakeClip("Walk", 2),
                                                MakeClip("Spin", 2)});
    animation->Play("Idle", 0);
    animation->Play("Walk", kPlayQueued);
    // The clone is listed at once, disabled, next to the three states of the clips. It remembers
    // the name it came from, which is how IsPlaying("Walk") can answer for it while the state Walk
    // itself is disabled.
    AnimationState* clone = animation->GetState("Walk - Queued Clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParentName(), "Walk");
    EXPECT_EQ(animation->GetStateCount(), 4);
    Frame(0.5);
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_FALSE(animation->IsPlaying("Walk"));
    // Idle passes its end in this step: the clone starts in the same step.
    Frame(1.1);
    EXPECT_FALSE(animation->GetState("Idle")->IsEnabled());
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_FALSE(animation->GetState("Walk")->IsEnabled());
    EXPECT_TRUE(animation->IsPlaying("Walk"));

    // A looping state keeps the queue waiting forever; Stop empties it, the clone stays, disabled.
    animation->Play("Spin", 0);
    animation->Play("Idle", kPlayQueued);
    AnimationState* idleClone = animation->GetState("Idle - Queued Clone");
    // Playing Spin stopped Walk's clone, and the steps taken here delete it. The pointer clone
    // must not be used from here on.
    for (double t = 2.0; t < 20.0; t += 1.0)
        Frame(t);
    EXPECT_FALSE(idleClone->IsEnabled());
    animation->Stop();
    // The four are the three clip states and Idle's clone; Walk's clone is gone. Idle's clone
    // never started, so unlike a clone stopped while playing it is still there after the next
    // step.
    EXPECT_EQ(animation->GetStateCount(), 4);
    EXPECT_FALSE(idleClone->IsEnabled());
    Frame(21.0);
    EXPECT_EQ(animation->GetStateCount(), 4);
    EXPECT_FALSE(animation->GetIsPlaying());
}

TEST_F(AnimationComponentTest, AClonePlayingWhenStoppedIsDeletedAtTheNextStep)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Walk", 2)});
    animation->Play("Walk", kPlayQueued);
    // Nothing else plays, so there is no time left to wait for and the clone starts in the first
    // step.
    Frame(0.25);
    ASSERT_TRUE(animation->IsPlaying("Walk"));
    EXPECT_EQ(animation->GetStateCount(), 2);
    animation->Stop();
    // Stop disables the clone but leaves it in the list, and the following step removes it. A
    // pointer to a clone therefore stays good until the next step after a stop, not longer.
    EXPECT_EQ(animation->GetStateCount(), 2);
    Frame(0.5);
    EXPECT_EQ(StateNames(*animation), std::vector<std::string>{"Walk"});
}

TEST_F(AnimationComponentTest, PlayOfAMissingNameReportsItAndFails)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Walk")});
    for (int32_t mode : {kPlayStopSameLayer, kPlayQueued})
    {
        SCOPED_TRACE(mode);
        LogCapture capture;
        // The name holds a printf conversion on purpose: it must come out in the message as
        // written, twice, and not be taken as part of a format. Both play modes give the same
        // message, and a failed queued play leaves no clone behind.
        EXPECT_FALSE(animation->Play("Ru%sn", mode));
        const std::vector<std::string> messages = LogMessages(capture.Texts());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
                  "The animation state Ru%sn could not be played because it couldn't be found!\nPlease attach an "
                  "animation clip with the name 'Ru%sn' or call this function only for existing animations.");
    }
    EXPECT_EQ(animation->GetStateCount(), 1);
}

// [Events]

class AnimationStateEventTest : public AnimationComponentTest
{
protected:
    void SetUp() override
    {
        // The base must run first, since it creates the hero that the scripts are attached to.
        AnimationComponentTest::SetUp();
        AddEventScripts(hero);
    }
};

TEST_F(AnimationStateEventTest, ALoopCrossingItsEndFiresToTheEndThenFromTheStart)
{
    // Events are numbered from 1 in the order of their times. The one at 0 fires in the first
    // step. The step from 0.75 to 1.25 fires event 3 at the end, then event 1 at the start of the
    // new pass. The last step moves from 0.25 to 0.4 within the pass and crosses nothing.
    Animation* animation = MakeAnimation(hero, {MakeClip("Loop", 2, {0.0f, 0.5f, 1.0f})});
    animation->Play("Loop", 0);
    EXPECT_EQ(FiredAt(0.75), (std::vector<std::string>{Fired(1), Fired(2)}));
    EXPECT_EQ(FiredAt(1.25), (std::vector<std::string>{Fired(3), Fired(1)}));
    EXPECT_EQ(FiredAt(1.4), std::vector<std::string>{});
}

TEST_F(AnimationStateEventTest, APingPongStateFiresAnEventAtItsEndOncePerBounce)
{
    Animation* animation =
        MakeAnimation(hero, {MakeClip("Swing", 4, {0.5f, 1.0f})});
    // The wrapped times reached are 0.75, then 0.75 on the way back, 0.25 on the way back, 0.25
    // forward and 0.75 on the way back again. The event at 1.0 lies on the turning point, so both
    // directions touch it, but it must fire once per turn.
    animation->Play("Swing", 0);
    EXPECT_EQ(FiredAt(0.75), std::vector<std::string>{Fired(1)});
    EXPECT_EQ(FiredAt(1.25), std::vector<std::string>{Fired(2)});
    EXPECT_EQ(FiredAt(1.75), std::vector<std::string>{Fired(1)});
    EXPECT_EQ(FiredAt(2.25), std::vector<std::string>{});
    EXPECT_EQ(FiredAt(3.25), (std::vector<std::string>{Fired(1), Fired(2)}));
}

TEST_F(AnimationStateEventTest, AHandlerThatSetsTheTimeStopsThatUpdatesEvents)
{
    Animation* animation =
        MakeAnimation(hero, {MakeClip("Jump", 2, {0.2f, 0.4f, 0.6f})});
    animation->Play("Jump", 0);
    AnimationState* state = animation->GetState("Jump");
    // Without the handler the step to 0.7 would fire all three events. Setting the time during
    // event 1 ends the firing for this step and the new time stands: the state is at 0.5, not at
    // 0.7.
    onEvent = [state](const std::string& fired) {
        if (fired == Fired(1))
            state->SetTime(0.5);
    };
    EXPECT_EQ(FiredAt(0.7), std::vector<std::string>{Fired(1)});
    EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.5f);
    // The cursor is found again from 0.5.
    EXPECT_EQ(FiredAt(0.8), std::vector<std::string>{Fired(3)});
}

TEST_F(AnimationStateEventTest, AHandlerThatStopsTheSpeedParksTheCursorOnItsEvent)
{
    struct ResumeCase
    {
        // speed is set after the pause, and the step then runs from clock 1.0 to resumeUntil.
        // Forward, 0.4 + 0.25 = 0.65 passes event 3 at 0.6. Backward, 0.4 - 0.3 = 0.1 passes event
        // 1 at 0.2. Neither way fires event 2 again, although the state stands on it.
        float speed;
        double resumeUntil;
        std::vector<std::string> fired;
    };
    for (const ResumeCase& c : {ResumeCase{1.0f, 1.25, {Fired(3)}}, ResumeCase{-1.0f, 1.3, {Fired(1)}}})
    {
        SCOPED_TRACE(c.speed);
        AnimationTestClock::now = 0.0;
        ::GameObject* gameObject = MakeGameObject("Parked");
        AddEventScripts(gameObject);
        Animation* animation = MakeAnimation(
            gameObject, {MakeClip("Walk", 2, {0.2f, 0.4f, 0.6f}, 2.0f)});
        animation->Play("Walk", 0);
        AnimationState* state = animation->GetState("Walk");
        onEvent = [state](const std::string& fired) {
            if (fired == Fired(2))
                state->SetSpeed(0.0f);
        };
        EXPECT_EQ(FiredAt(0.5), (std::vector<std::string>{Fired(1), Fired(2)}));
        // Speed 0 holds the state at the time of the event being fired, not at the 0.5 the step
        // was heading for. The parked cursor records that this event is already done, so resuming
        // in either direction starts with its neighbour.
        EXPECT_EQ(state->GetCursor(), kCursorParked);
        EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.4f);
        // The time is taken from the event, which stores a float. The expected value is therefore
        // 0.4f widened to double, which differs from the double 0.4.
        EXPECT_DOUBLE_EQ(state->GetTime(), 0.4f);
        EXPECT_EQ(FiredAt(1.0), std::vector<std::string>{});
        onEvent = nullptr;
        state->SetSpeed(c.speed);
        EXPECT_EQ(FiredAt(c.resumeUntil), c.fired);
        // The component stays in the manager after its round and shares gCalls with the next one.
        // If it kept playing, its events would mix into the next round's results.
        animation->Stop();
    }
}

// [Manager]

class AnimationManagerTest : public AnimationComponentTest
{
protected:
    // A component on its own game object, playing a looping clip of 1 s whose one event, number n, lies at 0.5.
    Animation* Member(int n, bool enabled = true, bool animatePhysics = false)
    {
        ::GameObject* gameObject = MakeGameObject(("Member" + std::to_string(n)).c_str());
        AddEventScripts(gameObject);
        // The event's number is that of the component, so a list of fired records shows which
        // components stepped and in what order. With the event at 0.5 of a looping second, a step
        // of 1 s from a whole second fires it once.
        AnimationClip* clip = MakeClip("Tick", 2, {0.5f}, 1.0f, AnimationClip::kLegacyType, n);
        // The clip plays automatically. The callback decides the rest: animatePhysics selects the
        // manager list the component belongs to, and a component that is not enabled joins no list
        // until SetEnabled.
        return MakeAnimation(gameObject, {clip}, true, [enabled, animatePhysics](Animation& a) {
            a.SetEnabledFromStorage(enabled);
            a.SetAnimatePhysics(animatePhysics);
        });
    }
};

TEST_F(AnimationManagerTest, ComponentsStepInJoinOrderAndLeaveOrJoinAsThePassGoes)
{
    Animation* first = Member(1);
    Animation* second = Member(2);
    Animation* third = Member(3);
    Animation* late = Member(4, false);
    EXPECT_EQ(ListMembers(LegacyAnimationManager::kFrameList), (std::vector<Animation*>{first, second, third}));
    EXPECT_EQ(FiredAt(1.0), (std::vector<std::string>{Fired(1), Fired(2), Fired(3)}));

    // The first disables itself, the second enables the late one: that one joins the list at once, behind the
    // second, whose node is back in the list, and ahead of the third, still pending; it waits for the next pass.
    onEvent = [first, late](const std::string& fired) {
        if (fired == Fired(1))
            first->SetEnabled(false);
        else if (fired == Fired(2))
            late->SetEnabled(true);
    };
    // The first component's event still appears because it fires before the handler disables the
    // component. The late one is missing: it has just started at 2.0 and has not been stepped.
    EXPECT_EQ(FiredAt(2.0), (std::vector<std::string>{Fired(1), Fired(2), Fired(3)}));
    onEvent = nullptr;
    EXPECT_EQ(ListMembers(LegacyAnimationManager::kFrameList), (std::vector<Animation*>{second, late, third}));
    // Counted from 2.0, the late component has now played 1 s and passed its event at 0.5. The
    // records follow the list order, so it fires between the second and the third.
    EXPECT_EQ(FiredAt(3.0), (std::vector<std::string>{Fired(2), Fired(4), Fired(3)}));
}

TEST_F(AnimationManagerTest, AComponentAnimatingPhysicsStepsOncePerFixedStepAndNeverInTheFrame)
{
    Animation* physics = Member(2, true, true);
    EXPECT_EQ(ListMembers(LegacyAnimationManager::kFixedStepList), std::vector<Animation*>{physics});
    EXPECT_TRUE(ListMembers(LegacyAnimationManager::kFrameList).empty());
    AnimationState* state = physics->GetState("Tick");
    // A frame of three fixed steps, then its frame pass.
    for (double t : {1.0, 2.0, 3.0})
        EXPECT_EQ(FiredAt(t, true), std::vector<std::string>{Fired(2)});
    EXPECT_DOUBLE_EQ(state->GetTime(), 3.0);
    // A frame pass that stepped this component would cross the event at 3.5 here. No event fires
    // and the time stays at 3.0, so only fixed steps move it.
    EXPECT_EQ(FiredAt(3.75), std::vector<std::string>{});
    // A frame without fixed steps.
    EXPECT_EQ(FiredAt(4.5), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(state->GetTime(), 3.0);
}

TEST_F(AnimationManagerTest, TheManagerFillsBothFrameSlotsWithItsUpdate)
{
    // The installed update is compared by address, which makes sure that the clock of the tests
    // holds the manager's own function.
    EXPECT_EQ(AnimationTestClock::installed, &LegacyAnimationManager::Update);
    EXPECT_NE(GetLegacyAnimationManager(), nullptr);
}

// [Culling and activation]

TEST_F(AnimationComponentTest, VisibilityCullingStepsOnlyWhileARendererBelowIsVisible)
{
    // Culling type 1 without a renderer: never in a list, never stepped.
    Animation* unseen = MakeAnimation(hero, {MakeClip("Idle", 2)}, true,
                                      [](Animation& a) { a.SetCullingType(1); });
    Frame(0.5);
    // The state was enabled by the automatic play, but with the component outside the lists its
    // time stands still at 0. An enabled state alone does not mean that time advances.
    EXPECT_FALSE(unseen->IsInManagerList());
    EXPECT_EQ(unseen->GetState("Idle")->GetTime(), 0.0);
    EXPECT_TRUE(unseen->GetState("Idle")->IsEnabled());

    // A renderer on a child: becoming visible steps the component in that call.
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* child = MakeGameObject("Body", root->FindTransform());
    auto* renderer = static_cast<Renderer*>(AddComponent(child, ClassIDs::MeshRenderer));
    // Walk starts at 1.0, so the expected times below are the clock minus 1.
    AnimationTestClock::now = 1.0;
    Animation* culled = MakeAnimation(root, {MakeClip("Walk", 2)}, true,
                                      [](Animation& a) { a.SetCullingType(1); });
    AnimationState* walk = culled->GetState("Walk");
    Frame(1.5);
    EXPECT_EQ(walk->GetTime(), 0.0);
    AnimationTestClock::now = 1.75;
    // The step made in this call covers the time since Walk started, hidden time included: 1.75 -
    // 1.0 = 0.75. A component coming into view thus shows the pose of the current time without
    // waiting for the next pass.
    renderer->NotifyBecameVisible();
    EXPECT_TRUE(culled->IsVisible());
    EXPECT_TRUE(culled->IsInManagerList());
    EXPECT_DOUBLE_EQ(walk->GetTime(), 0.75);
    Frame(2.0);
    EXPECT_DOUBLE_EQ(walk->GetTime(), 1.0);
    renderer->NotifyBecameInvisible();
    EXPECT_FALSE(culled->IsInManagerList());
    Frame(3.0);
    EXPECT_DOUBLE_EQ(walk->GetTime(), 1.0);

    // Culling type 0 ignores visibility.
    AnimationTestClock::now = 3.0;
    Animation* always = MakeAnimation(MakeGameObject("Always"), {MakeClip("Run", 2)}, true);
    // No renderer lies below this object, so it counts as not visible, and yet it is stepped from
    // 3.0 to 3.5.
    EXPECT_FALSE(always->IsVisible());
    Frame(3.5);
    EXPECT_DOUBLE_EQ(always->GetState("Run")->GetTime(), 0.5);
}

TEST_F(AnimationComponentTest, DeactivationStopsEveryStateAndReactivationPlaysTheDefaultClipAgain)
{
    Animation* animation = MakeAnimation(hero, {MakeClip("Idle", 2),
                                                MakeClip("Wave", 2)},
                                         true);
    // Puts a second enabled state beside the default one, so that the checks can tell stopping
    // every state from stopping the default clip alone.
    animation->Blend("Wave", 1.0f, 0.0f);
    Frame(0.5);
    // A placeholder curve gives the deactivation something to clear; with a list that might
    // already be empty, the later check would prove little.
    animation->GetBoundCurves().PushBack(LegacyBoundCurve{});
    hero->SetSelfActive(false);
    for (const char* name : {"Idle", "Wave"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(animation->GetState(name)->IsEnabled());
        EXPECT_EQ(animation->GetState(name)->GetTime(), 0.0);
    }
    EXPECT_TRUE(animation->GetBoundCurves().Empty());
    // With the bound curves gone the component has to be marked for rebinding, or later steps
    // would have no curves to write through.
    EXPECT_NE(animation->GetDirtyFlags() & Animation::kDirtyRebind, 0);

    // The clock is moved while the object is inactive. Idle must restart at 2.0 and reach 0.25 at
    // 2.25, without picking up its earlier 0.5 s or the pause. Wave is not the default clip and
    // stays stopped.
    AnimationTestClock::now = 2.0;
    hero->SetSelfActive(true);
    EXPECT_TRUE(animation->GetState("Idle")->IsEnabled());
    EXPECT_FALSE(animation->GetState("Wave")->IsEnabled());
    Frame(2.25);
    EXPECT_DOUBLE_EQ(animation->GetState("Idle")->GetTime(), 0.25);
}

TEST_F(AnimationComponentTest, PlayAutomaticallyWaitsForLoadOrActivationAndNeedsADefaultClipInTheList)
{
    AnimationClip* idle = MakeClip("Idle", 2);
    Animation* animation = MakeAnimation(hero, {idle}, true);
    EXPECT_TRUE(animation->IsPlaying("Idle"));
    struct ModeCase
    {
        int32_t mode;
        bool plays;
    };
    for (const ModeCase& c : {ModeCase{0, false}, ModeCase{1, true}, ModeCase{4, true}, ModeCase{2, false}})
    {
        SCOPED_TRACE(c.mode);
        // Stops what the previous round started. Without it the last case, which expects no
        // playback, would still see Idle playing from the case before.
        animation->Stop();
        animation->OnAfterLoad(c.mode);
        EXPECT_EQ(animation->IsPlaying("Idle"), c.plays);
    }

    Animation* missing = MakeAnimation(MakeGameObject("Missing"), {idle}, false);
    // The default clip is set without being added to the component's clips, so no state exists for
    // it. PlayDefaultAnimation then reports this once and returns false.
    missing->SetDefaultClip(MakeClip("Elsewhere"));
    LogCapture capture;
    EXPECT_FALSE(missing->PlayDefaultAnimation(kPlayStopAll));
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{"Default clip could not be found in attached animations list."});
}
} // namespace
