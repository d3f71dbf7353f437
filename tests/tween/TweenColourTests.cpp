// Tests of the colour and audio tweens' operations where no renderer, light, GUI element or audio device is needed:
// the subtree rule and its child copies, the default easing, an object that shows no colour, and bad input. What
// the tweens write to lights and audio sources is shown end to end in the player.
#include "tests/tween/TweenFrameFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/List.h"

namespace {

using game::EaseKind;
using game::TweenEngine;
using TavixEngine::Color;
using TavixEngine::GameObject;
using TavixEngine::Vector3;
using namespace game::TweenText;

// Tests that need the tree call BuildTree themselves; until then the four object pointers are
// null. Each call makes four new objects and points the members at them, so a loop gets a fresh
// tree for every case.
class TweenColourTest : public TweenFrameTest
{
protected:
    // Parent > (First > Grand), Second.
    void BuildTree()
    {
        parent = NewObject("Parent");
        first = NewObject("First");
        grand = NewObject("Grand");
        second = NewObject("Second");
        // First is attached before Second, and the launch order expected below depends on that
        // order of the children.
        T(first)->SetParent(T(parent), false);
        T(grand)->SetParent(T(first), false);
        T(second)->SetParent(T(parent), false);
    }

    // Index 0 is the newest table. The index must lie inside the registry and the target must be a
    // game object, as neither is checked.
    static std::string TargetNameAt(int32_t index)
    {
        auto* target = static_cast<GameObject*>(RegistryAt(index)->get_Item(Text(ArgTarget)));
        return ravlex::StringToUtf8(target->get_name());
    }

    GameObject* parent = nullptr;
    GameObject* first = nullptr;
    GameObject* grand = nullptr;
    GameObject* second = nullptr;
};

// Children launch before their parent: Grand, First, Second, Parent. The registry puts the newest
// in front, so it reads Parent, Second, First, Grand.
TEST_F(TweenColourTest, AColourOperationLaunchesOneTweenPerObjectChildrenFirst)
{
    struct Case {
        const char* what;
        // The operations share one signature, so a plain function pointer lets every case run
        // through the same body.
        void (*operation)(GameObject*, Table*);
        bool includeChildren;
        std::vector<std::string> newestFirst;
    };
    const Case cases[] = {
        {"to, the subtree", &TweenEngine::TweenColorTo, true, {"Parent", "Second", "First", "Grand"}},
        {"alpha to, children left out", &TweenEngine::TweenAlphaTo, false, {"Parent"}},
        {"from, the subtree", &TweenEngine::TweenColorFrom, true, {"Parent", "Second", "First", "Grand"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildTree();
        Table* table = MakeTable({{"Color", Boxed(Color{1, 0.5f, 0.25f, 1})}, {"Duration", Single(1)}});
        if (!c.includeChildren)
            table->set_Item(Text("IncludeChildren"), Boxed(false));
        c.operation(parent, table);
        // Has to stop the test on a mismatch: the loop below runs over the registry and indexes
        // the expected names with the same number, so a longer registry would read past their end.
        ASSERT_EQ(RegistryCount(), static_cast<int32_t>(c.newestFirst.size()));
        for (int32_t i = 0; i < RegistryCount(); ++i)
        {
            EXPECT_EQ(TargetNameAt(i), c.newestFirst[static_cast<size_t>(i)]) << i;
            // Only the copies for the children carry the mark; every table has the default easing.
            EXPECT_EQ(RegistryAt(i)->ContainsKey(Text(ArgIsChildCopy)), i > 0) << i;
            EXPECT_EQ(ravlex::UnboxValue<EaseKind>(RegistryAt(i)->get_Item(Text(ArgEase))), EaseKind::Linear);
        }
        // The next case counts from an empty registry; the frame after the stop lets the stopped
        // tweens leave their objects.
        TweenEngine::StopAll();
        RunFrame(1.0 / 16);
    }
}

TEST_F(TweenColourTest, AnObjectShowingNoColourRunsFromZeroAndACallersEasingStays)
{
    GameObject* plain = NewObject("Plain");
    TweenEngine::TweenColorTo(plain, MakeTable({{ArgColorG, Single(0.75f)},
                                                {ArgAlpha, Single(0.5f)},
                                                {ArgAmount, Single(0.25f)},
                                                {ArgEase, Boxed(EaseKind::QuadIn)}}));
    // Read before any frame runs, so this is the easing as launched.
    EXPECT_EQ(ravlex::UnboxValue<EaseKind>(RegistryAt(0)->get_Item(Text(ArgEase))), EaseKind::QuadIn);
    // The colour values are read from the tween after this frame, once it has been prepared and is
    // stepping.
    RunFrame(1.0 / 16);
    TweenEngine* tween = LastTweenOn(plain);
    ASSERT_NE(tween, nullptr);
    EXPECT_TRUE(tween->IsStepping);
    // The first row holds this colour's run: its start in column 0 and its end in column 1.
    const Color start = (*(*tween->ColorValues)[0])[0], end = (*(*tween->ColorValues)[0])[1];
    EXPECT_EQ(start.r + start.g + start.b + start.a, 0.0f);
    // The channel key sets green; ArgAmount beats ArgAlpha for the alpha.
    EXPECT_EQ(end.g, 0.75f);
    // A channel without a key keeps its start value, here 0.
    EXPECT_EQ(end.r, 0.0f);
    EXPECT_EQ(end.a, 0.25f);
    TweenEngine::Stop(plain);
    RunFrame(1.0 / 16);
}

TEST_F(TweenColourTest, BadColoursRaiseWhereTheyAreReadAndTweensAlreadyLaunchedStay)
{
    BuildTree();
    // The to-operation reads no colour: every tween of the subtree launches and raises in its own preparation.
    LogCapture log;
    // A vector where the alpha's number belongs, so the cast fails when a tween reads it.
    TweenEngine::TweenColorTo(parent, MakeTable({{ArgAmount, Boxed(Vector3{1, 0, 0})}}));
    EXPECT_EQ(RegistryCount(), 4);
    RunFrame(1.0 / 16);
    // One error for each of the four tweens: a failure in one does not keep the others from being
    // prepared.
    EXPECT_EQ(log.Count("InvalidCastException"), 4);
    for (GameObject* object : {parent, first, grand, second})
    {
        // A tween that failed stays on its object without stepping, until it is stopped.
        ASSERT_EQ(TweensOn(object).size(), 1u);
        EXPECT_FALSE(TweensOn(object)[0]->IsStepping);
    }
    TweenEngine::StopAll();
    RunFrame(1.0 / 16);
    // The from-operation reads first: the deepest first child raises before anything launches or changes.
    EXPECT_EQ(RaisedBy([&] { TweenEngine::TweenColorFrom(parent, MakeTable({{ArgAmount, Boxed(Vector3{})}})); }),
              "System.InvalidCastException");
    // A key that is present with a null value raises a null reference, while a value of the wrong
    // type raises an invalid cast.
    EXPECT_EQ(RaisedBy([&] { TweenEngine::TweenColorFrom(second, MakeTable({{ArgColor, nullptr}})); }),
              "System.NullReferenceException");
    // The flag must be a boxed bool; a float of 1 is not taken as true.
    EXPECT_EQ(RaisedBy([&] {
                  TweenEngine::TweenColorTo(parent, MakeTable({{ArgIncludeChildren, Single(1)}}));
              }),
              "System.InvalidCastException");
    // None of the three calls that raised left a table behind.
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(TweenColourTest, SoundTweensWithoutASourceLogAndLaunchNothingOrGo)
{
    GameObject* silent = NewObject("Silent");
    LogCapture log;
    // The from-operation needs its source during the call itself, so the log and the empty
    // registry are checked without running a frame.
    TweenEngine::TweenSoundFrom(silent, 0.5f, 2.0f, 1.0f);
    EXPECT_EQ(log.Count(MsgSoundFromNoSource), 1);
    EXPECT_EQ(RegistryCount(), 0);
    EXPECT_EQ(RaisedBy([&] { TweenEngine::TweenSoundFrom(silent, MakeTable({{ArgAudioSource, Text("x")}})); }),
              "System.InvalidCastException");
    EXPECT_EQ(RaisedBy([&] { TweenEngine::TweenSoundFrom(silent, MakeTable({{ArgAudioSource, nullptr}})); }),
              "System.NullReferenceException");
    // The to-operation finds its source when the tween begins: none, so it logs and goes.
    TweenEngine::TweenSoundTo(silent, 0.5f, 2.0f, 1.0f);
    // Unlike the from-operation, this one launches first, so its table is there until the frame
    // below.
    EXPECT_EQ(RegistryCount(), 1);
    RunFrame(1.0 / 16);
    EXPECT_EQ(log.Count(MsgNoAudioSource), 1);
    EXPECT_EQ(RegistryCount(), 0);
    // The table left in the frame that logged; the tween itself is looked for on the object one
    // frame later.
    RunFrame(1.0 / 16);
    EXPECT_TRUE(TweensOn(silent).empty());
}

TEST_F(TweenColourTest, AClipShotWithABadSourceOrNoClipRaisesInItsPreparationAndStaysIdle)
{
    struct Case {
        const char* what;
        const char* key;
        ravlex::Object* value;
        const char* raised;
    };
    // Made before the cases because its pointer is one of their values.
    GameObject* other = NewObject("Other");
    const Case cases[] = {
        {"a source that is a game object", ArgAudioSource, other, "InvalidCastException"},
        {"a source that is a text", ArgAudioSource, Text("speaker"), "InvalidCastException"},
        {"a source with no value", ArgAudioSource, nullptr, "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* target = NewObject("Shot");
        LogCapture log;
        TweenEngine::PlayClipShot(target, MakeTable({{c.key, c.value}, {"StartDelay", Single(0.125f)}}));
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(RegistryAt(0)->get_Item(Text(ArgKind)))),
                  KindClipShot);
        // A clip shot is known by its kind alone, so its table has no method entry.
        EXPECT_FALSE(RegistryAt(0)->ContainsKey(Text(ArgMethod)));
        // Four frames are 0.25 s, past the start delay of 0.125 s, so the error has come up
        // whether the source is read before or after the wait.
        RunFrames(4, 1.0 / 16);
        EXPECT_GE(log.Count(c.raised), 1);
        ASSERT_EQ(TweensOn(target).size(), 1u);
        EXPECT_FALSE(TweensOn(target)[0]->IsStepping);
        // The failed tween is still on its object, so it has to be stopped here before the next
        // case.
        TweenEngine::Stop(target);
        RunFrame(1.0 / 16);
    }
}

} // namespace
