// Tests of stopping, pausing, resuming and counting tweens over a scene of nested objects with several tweens
// each: one table per family, the kind and name matches, the subtree walk, what a pause keeps of a start delay and
// of a running tween, and registry-wide operations that must pass over tables whose target is gone.
#include "tests/tween/TweenFrameFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/List.h"

#include <map>
#include <set>

namespace {

using game::EaseKind;
using game::TweenEngine;
using TavixEngine::GameObject;
using TavixEngine::Transform;
using TavixEngine::Vector3;
using namespace game::TweenText;

Vector3 V3(float x, float y, float z)
{
    return Vector3{x, y, z};
}

class TweenControlTest : public TweenFrameTest
{
protected:
    // Root > Child > Grand, and Other apart, each with two tweens (Other one), labelled object.kind.method:
    //   root.move.to "a", root.scale.by (unnamed); child.move.by "A", child.rotate.to "a";
    //   grand.shake.position (unnamed), grand.punch.scale "b"; other.move.to (unnamed).
    // Every tween runs for 100 s, so none ends by itself.
    void BuildScene()
    {
        root = NewObject("Root");
        child = NewObject("Child");
        grand = NewObject("Grand");
        other = NewObject("Other");
        T(child)->SetParent(T(root), false);
        T(grand)->SetParent(T(child), false);
        Add(root, KindMove, MethodTo, "a", {{ArgPosition, Boxed(V3(9, 0, 0))}});
        Add(root, KindScale, MethodBy, nullptr, {{ArgAmount, Boxed(V3(2, 2, 2))}});
        Add(child, KindMove, MethodBy, "A", {{ArgAmount, Boxed(V3(0, 4, 0))}});
        Add(child, KindRotate, MethodTo, "a", {{ArgRotation, Boxed(V3(0, 45, 0))}});
        Add(grand, KindShake, MethodPosition, nullptr, {{ArgAmount, Boxed(V3(1, 0, 0))}});
        Add(grand, KindPunch, MethodScale, "b", {{ArgAmount, Boxed(V3(1, 1, 1))}});
        Add(other, KindMove, MethodTo, nullptr, {{ArgPosition, Boxed(V3(0, 9, 0))}});
        RunFrame(0.125);
    }

    TweenEngine* Add(GameObject* target, const char* kind, const char* method, const char* name,
                     std::initializer_list<std::pair<const char*, ravlex::Object*>> entries,
                     float duration = 100.0f)
    {
        Table* table = MakeTable(entries);
        table->set_Item(Text(ArgDuration), Single(duration));
        table->set_Item(Text(ArgEase), Boxed(EaseKind::Linear));
        if (name != nullptr)
            table->set_Item(Text(ArgTweenName), Text(name));
        TweenEngine* tween = LaunchKind(target, kind, method, table);
        labels[tween] = LabelOf(target, kind, method);
        return tween;
    }

    static std::string LabelOf(GameObject* target, const char* kind, const char* method)
    {
        std::string object = ravlex::StringToUtf8(target->get_name());
        object[0] = static_cast<char>(std::tolower(object[0]));
        return object + "." + kind + "." + method;
    }

    // The labels of the tweens still on the four objects, after the frame that carries out the stops.
    std::set<std::string> Remaining()
    {
        std::set<std::string> left;
        for (GameObject* object : {root, child, grand, other})
            for (TweenEngine* tween : TweensOn(object))
                left.insert(labels[tween]);
        return left;
    }

    std::set<std::string> Suspended()
    {
        std::set<std::string> paused;
        for (GameObject* object : {root, child, grand, other})
            for (TweenEngine* tween : TweensOn(object))
            {
                // A paused tween is marked and disabled; a resumed one neither.
                EXPECT_EQ(tween->IsSuspended, !tween->get_enabled()) << labels[tween];
                if (tween->IsSuspended)
                    paused.insert(labels[tween]);
            }
        return paused;
    }

    static std::set<std::string> AllBut(std::initializer_list<const char*> gone)
    {
        std::set<std::string> all = {"root.move.to",         "root.scale.by",    "child.move.by", "child.rotate.to",
                                     "grand.shake.position", "grand.punch.scale", "other.move.to"};
        for (const char* label : gone)
            all.erase(label);
        return all;
    }

    static ravlex::String* S(const char* text) { return ravlex::StringNew(text); }

public:
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grand = nullptr;
    GameObject* other = nullptr;
    std::map<TweenEngine*, std::string> labels;
};

TEST_F(TweenControlTest, AnEmptyRegistryMakesEveryRegistryOperationDoNothing)
{
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"StopAll", [] { TweenEngine::StopAll(); }},
        {"StopAllOfKind", [] { TweenEngine::StopAllOfKind(S("move")); }},
        {"StopAllNamed", [] { TweenEngine::StopAllNamed(nullptr); }},
        {"PauseAll", [] { TweenEngine::PauseAll(); }},
        {"PauseAllOfKind", [] { TweenEngine::PauseAllOfKind(S("")); }},
        {"ResumeAll", [] { TweenEngine::ResumeAll(); }},
        {"ResumeAllOfKind", [] { TweenEngine::ResumeAllOfKind(S("scale")); }},
    };
    for (const auto& [what, operation] : operations)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(RaisedBy(operation), "nothing");
        EXPECT_EQ(TweenEngine::CountAll(), 0);
        EXPECT_EQ(TweenEngine::CountAllOfKind(S("")), 0);
    }
}

TEST_F(TweenControlTest, StopsReachTheMatchingTweensOfTheObjectTheSubtreeOrTheRegistry)
{
    struct Case {
        const char* what;
        std::function<void(TweenControlTest&)> stop;
        std::set<std::string> left;
    };
    const Case cases[] = {
        {"the object only", [](TweenControlTest& t) { TweenEngine::Stop(t.root); },
         AllBut({"root.move.to", "root.scale.by"})},
        {"the object and its grandchildren",
         [](TweenControlTest& t) { TweenEngine::Stop(t.root, true); },
         {"other.move.to"}},
        {"a child without children", [](TweenControlTest& t) { TweenEngine::Stop(t.child, false); },
         AllBut({"child.move.by", "child.rotate.to"})},
        {"kind, any letter case, with children",
         [](TweenControlTest& t) { TweenEngine::StopOfKind(t.root, S("MOVE"), true); },
         AllBut({"root.move.to", "child.move.by"})},
        {"kind and the start of the method",
         [](TweenControlTest& t) { TweenEngine::StopOfKind(t.root, S("moveB"), true); }, AllBut({"child.move.by"})},
        // Longer than "moveby", the first tween of the child, which it passes; it still reaches "rotateto".
        {"a filter longer than one tween's text",
         [](TweenControlTest& t) { TweenEngine::StopOfKind(t.child, S("ROTATET")); }, AllBut({"child.rotate.to"})},
        {"a filter longer than every text",
         [](TweenControlTest& t) { TweenEngine::StopOfKind(t.root, S("shakepositions"), true); }, AllBut({})},
        {"an empty filter", [](TweenControlTest& t) { TweenEngine::StopOfKind(t.grand, S("")); },
         AllBut({"grand.shake.position", "grand.punch.scale"})},
        {"a name, exactly, with children",
         [](TweenControlTest& t) { TweenEngine::StopNamed(t.root, S("a"), true); },
         AllBut({"root.move.to", "child.rotate.to"})},
        {"a name in another case", [](TweenControlTest& t) { TweenEngine::StopNamed(t.root, S("B"), true); },
         AllBut({})},
        {"no name: the unnamed tweens", [](TweenControlTest& t) { TweenEngine::StopNamed(t.root, nullptr, true); },
         AllBut({"root.scale.by", "grand.shake.position"})},
        {"every tween of a kind", [](TweenControlTest&) { TweenEngine::StopAllOfKind(S("move")); },
         AllBut({"root.move.to", "child.move.by", "other.move.to"})},
        {"every tween of a name", [](TweenControlTest&) { TweenEngine::StopAllNamed(S("b")); },
         AllBut({"grand.punch.scale"})},
        {"every unnamed tween", [](TweenControlTest&) { TweenEngine::StopAllNamed(nullptr); },
         AllBut({"root.scale.by", "grand.shake.position", "other.move.to"})},
        {"all", [](TweenControlTest&) { TweenEngine::StopAll(); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildScene();
        ASSERT_EQ(Remaining(), AllBut({}));
        c.stop(*this);
        RunFrame(0.125);
        EXPECT_EQ(Remaining(), c.left);
        // Every stopped tween took its table along: one table per tween left.
        EXPECT_EQ(TweenEngine::CountAll(), static_cast<int32_t>(c.left.size()));
        TweenEngine::StopAll();
        RunFrame(0.125);
        ASSERT_EQ(RegistryCount(), 0);
    }
}

TEST_F(TweenControlTest, CountsLookAtTheRegistryOrTheObjectItselfAndAStopCountsUntilTheFrameEnds)
{
    BuildScene();
    struct Case {
        const char* what;
        std::function<int32_t(TweenControlTest&)> count;
        int32_t expected;
    };
    const Case cases[] = {
        {"all tables", [](TweenControlTest&) { return TweenEngine::CountAll(); }, 7},
        {"a kind", [](TweenControlTest&) { return TweenEngine::CountAllOfKind(S("Move")); }, 3},
        {"kind and method", [](TweenControlTest&) { return TweenEngine::CountAllOfKind(S("moveTO")); }, 2},
        {"every table for an empty filter", [](TweenControlTest&) { return TweenEngine::CountAllOfKind(S("")); }, 7},
        {"a whole kind and method", [](TweenControlTest&) { return TweenEngine::CountAllOfKind(S("punchscale")); },
         1},
        {"one longer than any", [](TweenControlTest&) { return TweenEngine::CountAllOfKind(S("punchscales")); }, 0},
        {"an object without its children", [](TweenControlTest& t) { return TweenEngine::Count(t.root); }, 2},
        {"an object's kind", [](TweenControlTest& t) { return TweenEngine::CountOfKind(t.child, S("rot")); }, 1},
        {"a kind the object lacks", [](TweenControlTest& t) { return TweenEngine::CountOfKind(t.other, S("s")); },
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.count(*this), c.expected);
    }
    TweenEngine::Stop(child);
    EXPECT_EQ(TweenEngine::Count(child), 2);
    EXPECT_EQ(TweenEngine::CountOfKind(child, S("move")), 1);
    EXPECT_EQ(TweenEngine::CountAll(), 5);
    EXPECT_EQ(TweenEngine::CountAllOfKind(S("move")), 2);
    RunFrame(0.125);
    EXPECT_EQ(TweenEngine::Count(child), 0);
}

TEST_F(TweenControlTest, PausesAndResumesReachTheMatchingTweensAndResumeOnlyEnables)
{
    struct Case {
        const char* what;
        std::function<void(TweenControlTest&)> act;
        std::set<std::string> suspended;
    };
    const Case cases[] = {
        {"an object", [](TweenControlTest& t) { TweenEngine::Pause(t.child); }, {"child.move.by", "child.rotate.to"}},
        {"a subtree",
         [](TweenControlTest& t) { TweenEngine::Pause(t.root, true); },
         AllBut({"other.move.to"})},
        {"a kind in a subtree", [](TweenControlTest& t) { TweenEngine::PauseOfKind(t.root, S("Scale"), true); },
         {"root.scale.by"}},
        {"a kind everywhere", [](TweenControlTest&) { TweenEngine::PauseAllOfKind(S("move")); },
         {"root.move.to", "child.move.by", "other.move.to"}},
        {"everything", [](TweenControlTest&) { TweenEngine::PauseAll(); }, AllBut({})},
        {"everything, then one kind back",
         [](TweenControlTest&) {
             TweenEngine::PauseAll();
             TweenEngine::ResumeAllOfKind(S("shake"));
         },
         AllBut({"grand.shake.position"})},
        {"a subtree, then a child's subtree back",
         [](TweenControlTest& t) {
             TweenEngine::Pause(t.root, true);
             TweenEngine::Resume(t.child, true);
         },
         {"root.move.to", "root.scale.by"}},
        {"a subtree, then a kind on an object back",
         [](TweenControlTest& t) {
             TweenEngine::Pause(t.root, true);
             TweenEngine::ResumeOfKind(t.grand, S("punch"));
         },
         AllBut({"other.move.to", "grand.punch.scale"})},
        {"everything, then all back",
         [](TweenControlTest&) {
             TweenEngine::PauseAll();
             TweenEngine::ResumeAll();
         },
         {}},
        {"a resume of what was never paused", [](TweenControlTest& t) { TweenEngine::Resume(t.root, true); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildScene();
        c.act(*this);
        EXPECT_EQ(Suspended(), c.suspended);
        for (TweenEngine* tween : TweensOn(grand))
            EXPECT_FALSE(tween->ResumeDelayPending) << labels[tween];
        // Pausing and resuming leave the registry as it is.
        EXPECT_EQ(TweenEngine::CountAll(), 7);
        TweenEngine::StopAll();
        RunFrame(0.125);
    }
}

TEST_F(TweenControlTest, APausedRunningTweenContinuesFromTheSameTimeAndValue)
{
    struct Case {
        const char* what;
        bool realTime;
    };
    // The real-time tween must not count the pause either: its first step after the resume is one frame long.
    const Case cases[] = {{"game time", false}, {"real time", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* target = NewObject("Mover");
        TweenEngine* tween = Add(target, KindMove, MethodTo, nullptr,
                                 {{ArgPosition, Boxed(V3(8, 0, 0))}, {ArgUseRealTime, Boxed(c.realTime)}}, 4.0f);
        // Steps at 0, 0.25, 0.5 and 0.75 of the 4 s: 8 * 0.75 / 4 = 1.5.
        RunFrames(4, 0.25);
        EXPECT_FLOAT_EQ(T(target)->GetPosition().x, 1.5f);
        TweenEngine::Pause(target);
        RunFrames(40, 0.25);
        EXPECT_FLOAT_EQ(T(target)->GetPosition().x, 1.5f);
        EXPECT_FLOAT_EQ(tween->ElapsedTime, 1.0f);
        TweenEngine::Resume(target);
        RunFrame(0.25);
        EXPECT_FLOAT_EQ(T(target)->GetPosition().x, 2.0f);
        RunFrame(0.25);
        EXPECT_FLOAT_EQ(T(target)->GetPosition().x, 2.5f);
        TweenEngine::Stop(target);
        RunFrame(0.25);
    }
}

TEST_F(TweenControlTest, APauseKeepsTheRestOfTheStartDelayOnceAndTheTweenBeginsThatLongAfterTheResume)
{
    GameObject* target = NewObject("Waiting");
    TweenEngine* first = Add(target, KindMove, MethodTo, nullptr,
                             {{ArgPosition, Boxed(V3(4, 0, 0))}, {ArgStartDelay, Single(2)}}, 1.0f);
    TweenEngine* second = Add(target, KindScale, MethodTo, nullptr,
                              {{ArgScale, Boxed(V3(3, 3, 3))}, {ArgStartDelay, Single(2)}}, 1.0f);
    RunFrame(0.25); // the delay waits begin
    RunFrames(2, 0.25);
    // 0.5 s of the 2 s waited. The target owns two tables, so the registry walk treats it twice; a second pause
    // of a paused tween takes nothing off again.
    TweenEngine::PauseAll();
    TweenEngine::Pause(target);
    EXPECT_FLOAT_EQ(first->Delay, 1.5f);
    EXPECT_FLOAT_EQ(second->Delay, 1.5f);
    RunFrames(12, 0.25);
    EXPECT_FALSE(first->IsStepping);
    EXPECT_EQ(T(target)->GetPosition().x, 0.0f);
    TweenEngine::ResumeAll();
    EXPECT_TRUE(first->ResumeDelayPending);
    // 1.5 s after the resume: not yet begun after 1.25 s, begun and moving by 1.75 s.
    RunFrames(5, 0.25);
    EXPECT_FALSE(first->IsStepping);
    EXPECT_FALSE(second->IsStepping);
    RunFrames(2, 0.25);
    EXPECT_TRUE(first->IsStepping);
    EXPECT_TRUE(second->IsStepping);
    RunFrames(6, 0.25);
    EXPECT_EQ(T(target)->GetPosition().x, 4.0f);
    EXPECT_EQ(T(target)->GetLocalScale().y, 3.0f);
    EXPECT_TRUE(TweensOn(target).empty());
}

// Only a delay wait under way has a waited part: a pause before it begins (the launch frame) or after it ended (a
// running tween, which keeps its delay for every loop) leaves the delay whole.
TEST_F(TweenControlTest, APauseOutsideTheDelayWaitLeavesTheDelayWhole)
{
    // 2 s of game time first, so a wait that never began would seem to have lasted longer than the delay.
    RunFrames(8, 0.25);
    GameObject* early = NewObject("Early");
    TweenEngine* waiting = Add(early, KindMove, MethodTo, nullptr, {{ArgPosition, Boxed(V3(4, 0, 0))},
                                                                     {ArgStartDelay, Single(1)}}, 1.0f);
    TweenEngine::Pause(early);
    EXPECT_FLOAT_EQ(waiting->Delay, 1.0f);
    RunFrames(8, 0.25);
    EXPECT_FALSE(waiting->IsStepping);
    EXPECT_EQ(T(early)->GetPosition().x, 0.0f);
    TweenEngine::Resume(early);
    // The whole second after the resume: not yet begun after 0.75 s, begun by 1.25 s.
    RunFrames(3, 0.25);
    EXPECT_FALSE(waiting->IsStepping);
    EXPECT_EQ(T(early)->GetPosition().x, 0.0f);
    RunFrames(2, 0.25);
    EXPECT_TRUE(waiting->IsStepping);
    TweenEngine::Stop(early);

    GameObject* looping = NewObject("Looping");
    TweenEngine* running = Add(looping, KindMove, MethodTo, nullptr,
                               {{ArgPosition, Boxed(V3(4, 0, 0))}, {ArgStartDelay, Single(0.5f)},
                                {ArgLoopKind, Boxed(game::LoopKind::Repeat)}}, 1.0f);
    // The wait begins in the first frame and ends 0.5 s later; by 1 s the run is half done.
    RunFrames(5, 0.25);
    ASSERT_TRUE(running->IsStepping);
    TweenEngine::Pause(looping);
    EXPECT_FLOAT_EQ(running->Delay, 0.5f);
    const float pausedAt = T(looping)->GetPosition().x;
    RunFrames(4, 0.25);
    TweenEngine::Resume(looping);
    EXPECT_FALSE(running->ResumeDelayPending);
    // It goes on at once, and every loop restart still waits its 0.5 s: two frames of 0.25 s without a step.
    RunFrame(0.25);
    EXPECT_TRUE(running->IsStepping);
    EXPECT_GT(T(looping)->GetPosition().x, pausedAt);
    int32_t idleFrames = 0;
    for (int32_t i = 0; i < 12; ++i)
    {
        RunFrame(0.25);
        idleFrames += running->IsStepping ? 0 : 1;
    }
    // Two loop restarts fall in those 3 s (the rest of a run, then runs of 1 s): each waits two frames.
    EXPECT_GE(idleFrames, 4);
    EXPECT_FLOAT_EQ(running->Delay, 0.5f);
    TweenEngine::Stop(looping);
    RunFrame(0.25);
}

TEST_F(TweenControlTest, RegistryOperationsPassOverTablesWhoseTargetIsGone)
{
    struct Case {
        const char* what;
        std::function<void()> operation;
        bool liveSuspended;
        int32_t liveLeft;
        int32_t tablesLeft; // the three stale ones stay but for the stop of all
    };
    const Case cases[] = {
        {"pause all", [] { TweenEngine::PauseAll(); }, true, 1, 4},
        {"resume all", [] { TweenEngine::ResumeAll(); }, false, 1, 4},
        {"pause a kind", [] { TweenEngine::PauseAllOfKind(S("move")); }, true, 1, 4},
        {"resume a kind", [] { TweenEngine::ResumeAllOfKind(S("")); }, false, 1, 4},
        {"stop a kind", [] { TweenEngine::StopAllOfKind(S("MOVE")); }, false, 0, 3},
        {"stop a name", [] { TweenEngine::StopAllNamed(nullptr); }, false, 0, 3},
        {"stop all", [] { TweenEngine::StopAll(); }, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* doomed = NewObject("Doomed");
        GameObject* live = NewObject("Live");
        Add(doomed, KindMove, MethodTo, nullptr, {{ArgPosition, Boxed(V3(1, 0, 0))}});
        Add(live, KindMove, MethodTo, nullptr, {{ArgPosition, Boxed(V3(0, 1, 0))}});
        Table* stale = RegistryAt(1);
        RunFrame(0.125);
        TavixEngine::Object::DestroyWithoutDelay(doomed);
        RunFrame(0.125);
        // Tables left behind with a destroyed target, with none and with a text for one (put there by a script),
        // ahead of the live one.
        TweenEngine::GetRegistry()->Insert(0, stale);
        TweenEngine::GetRegistry()->Insert(0, MakeTable({{ArgTarget, nullptr}, {ArgKind, Text(KindMove)}}));
        TweenEngine::GetRegistry()->Insert(0, MakeTable({{ArgTarget, Text("Live")}, {ArgKind, Text(KindMove)}}));
        ASSERT_EQ(RegistryCount(), 4);
        EXPECT_EQ(RaisedBy(c.operation), "nothing");
        EXPECT_EQ(TweenEngine::CountAll(), c.tablesLeft);
        RunFrame(0.125);
        ASSERT_EQ(static_cast<int32_t>(TweensOn(live).size()), c.liveLeft);
        if (c.liveLeft == 1)
        {
            EXPECT_EQ(TweensOn(live)[0]->IsSuspended, c.liveSuspended);
        }
        TweenEngine::GetRegistry()->Clear();
        TweenEngine::Stop(live);
        RunFrame(0.125);
    }
}

TEST_F(TweenControlTest, StopAllEmptiesTheRegistryEvenWithStaleTables)
{
    GameObject* a = NewObject("A");
    GameObject* b = NewObject("B");
    GameObject* c = NewObject("C");
    for (GameObject* target : {a, b, c})
        Add(target, KindMove, MethodBy, nullptr, {{ArgAmount, Boxed(V3(1, 1, 1))}});
    TweenEngine::GetRegistry()->Insert(1, MakeTable({{ArgTarget, nullptr}}));
    TweenEngine::StopAll();
    EXPECT_EQ(RegistryCount(), 0);
    RunFrame(0.125);
    for (GameObject* target : {a, b, c})
        EXPECT_TRUE(TweensOn(target).empty());
}

TEST_F(TweenControlTest, BadInputRaisesTheRuntimesErrorsAndLargeInputStillCompletes)
{
    BuildScene();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    GameObject* scene = root;
    const Case cases[] = {
        {"stop a null object", [] { TweenEngine::Stop(nullptr, true); }, "System.NullReferenceException"},
        {"pause a null object", [] { TweenEngine::Pause(nullptr); }, "System.NullReferenceException"},
        {"resume a null object", [] { TweenEngine::Resume(nullptr); }, "System.NullReferenceException"},
        {"count a null object", [] { TweenEngine::Count(nullptr); }, "System.NullReferenceException"},
        {"a null kind on an object", [scene] { TweenEngine::StopOfKind(scene, nullptr); },
         "System.NullReferenceException"},
        {"a null kind everywhere", [] { TweenEngine::PauseAllOfKind(nullptr); }, "System.NullReferenceException"},
        {"a null kind counted", [] { TweenEngine::CountAllOfKind(nullptr); }, "System.NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedBy(c.call), c.raised);
    }
    EXPECT_EQ(Suspended(), std::set<std::string>{});
    // A filter of a megabyte matches nothing and is never copied.
    ravlex::String* huge = ravlex::StringNewUtf16(std::u16string(1 << 20, u'm'));
    EXPECT_EQ(TweenEngine::CountAllOfKind(huge), 0);
    TweenEngine::StopAllOfKind(huge);
    TweenEngine::PauseOfKind(root, huge, true);
    RunFrame(0.125);
    EXPECT_EQ(Remaining(), AllBut({}));
    EXPECT_EQ(Suspended(), std::set<std::string>{});
}

TEST_F(TweenControlTest, TenThousandTweensOnOneObjectPauseAndResume)
{
    GameObject* crowded = NewObject("Crowded");
    constexpr int32_t kTweens = 10000;
    for (int32_t i = 0; i < kTweens; ++i)
        Add(crowded, KindMove, MethodBy, nullptr, {{ArgAmount, Boxed(V3(1, 0, 0))}, {ArgStartDelay, Single(50)}});
    RunFrame(0.25);
    RunFrame(0.25);
    // The object's own operations, then the registry's, which meet the object once per table (each once).
    const std::pair<void (*)(GameObject*), void (*)(GameObject*)> objectForms = {&TweenEngine::Pause,
                                                                               &TweenEngine::Resume};
    const std::pair<void (*)(), void (*)()> registryForms = {&TweenEngine::PauseAll, &TweenEngine::ResumeAll};
    for (int32_t round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "object" : "registry");
        if (round == 0)
            objectForms.first(crowded);
        else
            registryForms.first();
        int32_t suspended = 0;
        // 0.25 s of the 50 s waited before the first pause; the paused time does not count.
        for (TweenEngine* tween : TweensOn(crowded))
            suspended += tween->IsSuspended && !tween->get_enabled() && tween->Delay == 49.75f ? 1 : 0;
        EXPECT_EQ(suspended, kTweens);
        if (round == 0)
            objectForms.second(crowded);
        else
            registryForms.second();
        int32_t waiting = 0;
        for (TweenEngine* tween : TweensOn(crowded))
            waiting += !tween->IsSuspended && tween->get_enabled() && tween->ResumeDelayPending ? 1 : 0;
        EXPECT_EQ(waiting, kTweens);
    }
    EXPECT_EQ(TweenEngine::Count(crowded), kTweens);
    TweenEngine::StopAll();
    RunFrame(0.25);
    EXPECT_EQ(TweenEngine::Count(crowded), 0);
}

} // namespace
