// The touch UI's state widgets on real items: hover, up/down and up/down/hover objects, toggles alone and in a
// group, the multi-state button and the scale tween on the UI clock.
#include "tests/sprites/TouchUIFixture.h"

#include "game/sprites/UIClock.h"
#include "game/sprites/sp2dUIHoverItem.h"
#include "game/sprites/sp2dUIMultiStateToggleButton.h"
#include "game/sprites/sp2dUIScaleTweenItem.h"
#include "game/sprites/sp2dUIToggleButton.h"
#include "game/sprites/sp2dUIToggleButtonGroup.h"
#include "game/sprites/sp2dUIUpDownButton.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "object/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui_test;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Vector3;

// What the widgets announced, in order.
std::vector<std::string>& Announced()
{
    // A function-local static lets handlers that are plain functions, with no target object, reach
    // the list. It lasts from test to test, so SetUp clears it.
    static std::vector<std::string> announced;
    return announced;
}

// One template fits the handler type of every widget that announces a change. It notes that a
// change came, not which one, so the tests compare the number of entries.
template <class T>
void AnnounceAs(ravlex::Object*, T*)
{
    Announced().push_back("changed");
}

// Base for the widget tests: it builds widgets on items A and B and drives them with whole frames
// of the manager, so that events arrive as they would from real input.
class TouchUIStateWidgetTest : public TouchUITest
{
protected:
    void SetUp() override
    {
        TouchUITest::SetUp();
        Announced().clear();
        AddManagerWithTwoItems();
    }

    // The widget on an object of its own, its fields set by `setup` before the object wakes and enables it.
    template <class W, class Setup>
    W* NewWidget(game::sp2dUIItem* item, Setup setup)
    {
        ::GameObject* holder = MakeGameObject("widget", nullptr, false);
        auto* widget = static_cast<W*>(AddScript(holder, ravlex::ClassOf<W>())->GetInstance());
        // The object was made inactive, so nothing has woken yet. Item and fields must be in place
        // before Activate, since waking and enabling already use them.
        widget->item = item;
        setup(widget);
        holder->Activate();
        return widget;
    }

    // A shown object, active at first so that a widget hiding it is seen.
    TavixEngine::GameObject* NewStateObject(const char* name)
    {
        return Wrap<TavixEngine::GameObject>(MakeGameObject(name));
    }

    // Asks for the object's own active flag, which is what a widget switches, whatever its parents
    // are.
    static bool Shown(TavixEngine::GameObject* object) { return NativeObjectOf(object)->IsSelfActive(); }

    // The widgets hold script-side objects. The native one behind it is reached through the cached
    // pointer, so the object must still exist.
    static ::GameObject* NativeObjectOf(TavixEngine::GameObject* object)
    {
        return static_cast<::GameObject*>(object->m_CachedPtr);
    }

    void PressA() { Frame({Touch(0, Began, 300, 500)}); }
    void ReleaseA() { Frame({Touch(0, Ended, 300, 500)}); }
    // Two frames, because a press and release within one frame would end in a cancel and give no
    // click.
    void TapA()
    {
        PressA();
        ReleaseA();
    }
    // No button is down in this frame, so the pointer hovers instead of pressing.
    void HoverAt(float x, float y)
    {
        FrameInput input;
        input.mouseX = x;
        input.mouseY = y;
        Frame(input);
    }
};

TEST_F(TouchUIStateWidgetTest, AHoverItemShowsItsObjectsOnHoverAndAnnouncesOnlyChanges)
{
    itemA->hoverEnabled = true;
    TavixEngine::GameObject* out = NewStateObject("out");
    TavixEngine::GameObject* over = NewStateObject("over");
    auto* hover = NewWidget<game::sp2dUIHoverItem>(itemA, [&](game::sp2dUIHoverItem* w) {
        w->outStateObject = out;
        w->overStateObject = over;
    });
    // Set before Start, and the first hover below still brings the count to just 1: showing the
    // initial state is not announced.
    hover->OverChangedHandlers = game::sp2dUIHoverItemHandler::Create(nullptr, &AnnounceAs<game::sp2dUIHoverItem>);
    hover->Start();
    EXPECT_TRUE(Shown(out));
    EXPECT_FALSE(Shown(over));

    HoverAt(300, 500);
    EXPECT_TRUE(hover->GetIsOver());
    EXPECT_FALSE(Shown(out));
    EXPECT_TRUE(Shown(over));
    hover->SetOver(true);  // already over
    EXPECT_EQ(Announced().size(), 1u);

    HoverAt(900, 100);
    EXPECT_FALSE(hover->GetIsOver());
    EXPECT_TRUE(Shown(out));
    EXPECT_FALSE(Shown(over));
    EXPECT_EQ(Announced().size(), 2u);

    // Disabled: the item's hover no longer reaches it; unassigned objects are skipped.
    hover->set_enabled(false);
    hover->overStateObject = nullptr;
    // A would be hovered here, but the disabled widget has stopped listening, so its state stays
    // at out.
    HoverAt(300, 500);
    EXPECT_FALSE(hover->GetIsOver());
    // A direct call still works while disabled. It hides the out object, passes over the missing
    // over object and announces a third change.
    hover->SetOver(true);
    EXPECT_FALSE(Shown(out));
    EXPECT_EQ(Announced().size(), 3u);
}

TEST_F(TouchUIStateWidgetTest, AnUpDownButtonFollowsUpOrReleaseAndStaysDownWhenDisabledWhileDown)
{
    // The two forms differ on a cancel. Following up, the button rises with it; following release,
    // it stays down until the release comes.
    struct Case {
        bool useReleaseForUp;
        bool downAfterCancel;  // a cancel fires up, not release
    };
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE(c.useReleaseForUp);
        TavixEngine::GameObject* up = NewStateObject("up");
        TavixEngine::GameObject* down = NewStateObject("down");
        auto* button = NewWidget<game::sp2dUIUpDownButton>(itemA, [&](game::sp2dUIUpDownButton* w) {
            w->upStateObject = up;
            w->downStateObject = down;
            w->useReleaseForUp = c.useReleaseForUp;
        });
        button->Start();
        EXPECT_TRUE(Shown(up));
        EXPECT_FALSE(Shown(down));

        // Called on the item itself, without a pointer, so the manager holds no press and the
        // cancel and release can be sent one at a time.
        itemA->Press({});
        EXPECT_TRUE(button->isDown);
        EXPECT_FALSE(Shown(up));
        EXPECT_TRUE(Shown(down));
        itemA->CancelPress();
        EXPECT_EQ(button->isDown, c.downAfterCancel);
        EXPECT_EQ(Shown(down), c.downAfterCancel);
        // For the first case the button is up already and this changes nothing; for the second it
        // is the event that raises it.
        itemA->Release();  // every release fires, pressed or not
        EXPECT_FALSE(button->isDown);
        EXPECT_TRUE(Shown(up));

        // Disabled while down: it stays down through the release it no longer hears.
        PressA();
        button->set_enabled(false);
        ReleaseA();
        EXPECT_TRUE(button->isDown);
        EXPECT_TRUE(Shown(down));
        button->set_enabled(true);
        // The press finds the button already down, and the release it hears again brings it up.
        TapA();
        EXPECT_FALSE(button->isDown);
        EXPECT_TRUE(Shown(up));
        EXPECT_FALSE(Shown(down));
        // Both rounds put their button on item A. Disabling this one keeps it from reacting to the
        // next round's events.
        button->set_enabled(false);
    }
}

TEST_F(TouchUIStateWidgetTest, AnUpDownHoverButtonAnnouncesOnlyWhenIsOverChanges)
{
    itemA->hoverEnabled = true;
    TavixEngine::GameObject* up = NewStateObject("up");
    TavixEngine::GameObject* lit = NewStateObject("lit");
    auto* button = NewWidget<game::sp2dUIUpDownHoverButton>(itemA, [&](game::sp2dUIUpDownHoverButton* w) {
        w->upStateObject = up;
        // With a shared object, lit must be shown while the button is down or hovered. Setting it
        // once for each state in turn would let the second undo the first.
        w->downStateObject = lit;  // one object for both
        w->hoverStateObject = lit;
    });
    button->OverChangedHandlers =
        game::sp2dUIUpDownHoverHandler::Create(nullptr, &AnnounceAs<game::sp2dUIUpDownHoverButton>);
    button->Start();
    EXPECT_TRUE(Shown(up));
    EXPECT_FALSE(Shown(lit));

    // The steps build on each other, so their order matters. Announced is the running total, which
    // moves only when the combined down-or-hover state flips: being pressed while hovered leaves
    // it at 1.
    struct Step {
        const char* what;
        void (game::sp2dUIUpDownHoverButton::*call)();
        bool lit;
        size_t announced;
    };
    const Step steps[] = {
        {"hover over", &game::sp2dUIUpDownHoverButton::OnHoverOver, true, 1},
        {"down while hovered", &game::sp2dUIUpDownHoverButton::OnDown, true, 1},
        {"hover out while down", &game::sp2dUIUpDownHoverButton::OnHoverOut, true, 1},
        {"up", &game::sp2dUIUpDownHoverButton::OnUp, false, 2},
        {"up again", &game::sp2dUIUpDownHoverButton::OnUp, false, 2},
        {"down", &game::sp2dUIUpDownHoverButton::OnDown, true, 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        (button->*step.call)();
        EXPECT_EQ(Shown(lit), step.lit);
        EXPECT_EQ(Shown(up), !step.lit);
        EXPECT_EQ(button->IsOver(), step.lit);
        EXPECT_EQ(Announced().size(), step.announced);
    }

    // From outside: false clears down as well; the same state again changes nothing; true announces each time.
    button->SetOver(false);
    // The last step left the button down. Clearing hover alone would have kept it lit.
    EXPECT_FALSE(button->isDown);
    EXPECT_FALSE(Shown(lit));
    EXPECT_EQ(Announced().size(), 4u);
    button->SetOver(false);
    EXPECT_EQ(Announced().size(), 4u);
    button->SetOver(true);
    button->SetOver(true);
    EXPECT_TRUE(button->isHover);
    EXPECT_TRUE(Shown(lit));
    // Two calls with true add two to the 4 above, although the second finds the state already set.
    EXPECT_EQ(Announced().size(), 6u);

    // The item's events reach it through the manager.
    button->SetOver(false);
    HoverAt(300, 500);
    EXPECT_TRUE(button->isHover);
    HoverAt(900, 100);
    EXPECT_FALSE(button->isHover);
}

TEST_F(TouchUIStateWidgetTest, AnUpDownHoverButtonWithTwoObjectsShowsDownAndHoverTogether)
{
    TavixEngine::GameObject* up = NewStateObject("up");
    TavixEngine::GameObject* down = NewStateObject("down");
    TavixEngine::GameObject* hovered = NewStateObject("hovered");
    auto* button = NewWidget<game::sp2dUIUpDownHoverButton>(itemA, [&](game::sp2dUIUpDownHoverButton* w) {
        w->upStateObject = up;
        w->downStateObject = down;
        w->hoverStateObject = hovered;
    });
    // The handlers are called directly, so item A needs neither hover nor a pointer here.
    button->OnDown();
    EXPECT_FALSE(Shown(up));
    EXPECT_TRUE(Shown(down));
    EXPECT_FALSE(Shown(hovered));
    button->OnHoverOver();
    EXPECT_TRUE(Shown(down));
    EXPECT_TRUE(Shown(hovered));
    button->OnUp();
    EXPECT_FALSE(Shown(down));
    EXPECT_TRUE(Shown(hovered));
    // The up object returns only when the button is neither down nor hovered, and here the hover
    // remains.
    EXPECT_FALSE(Shown(up));
}

TEST_F(TouchUIStateWidgetTest, AToggleFlipsOnClickOrOnPressAndAnnouncesEachChange)
{
    // Both forms end a tap in the same state and differ in when they flip: on the press, or on the
    // click that comes with the release.
    for (bool onPress : {false, true})
    {
        SCOPED_TRACE(onPress);
        Announced().clear();
        TavixEngine::GameObject* off = NewStateObject("off");
        TavixEngine::GameObject* on = NewStateObject("on");
        auto* toggle = NewWidget<game::sp2dUIToggleButton>(itemA, [&](game::sp2dUIToggleButton* w) {
            w->offStateObject = off;
            w->onStateObject = on;
            w->toggleOnPress = onPress;
        });
        toggle->ToggleHandlers = game::sp2dUIToggleHandler::Create(nullptr, &AnnounceAs<game::sp2dUIToggleButton>);
        toggle->Start();
        EXPECT_TRUE(toggle->GetIsOn()) << "on by default";
        EXPECT_FALSE(Shown(off));

        PressA();
        EXPECT_EQ(toggle->GetIsOn(), !onPress) << "a press flips only the press form";
        ReleaseA();
        EXPECT_FALSE(toggle->GetIsOn());
        EXPECT_TRUE(Shown(off));
        EXPECT_FALSE(Shown(on));
        TapA();
        EXPECT_TRUE(toggle->GetIsOn());
        toggle->SetOn(true);
        // The two taps made one change each. Setting on again while already on adds none.
        EXPECT_EQ(Announced().size(), 2u);
        // The next round uses item A too, and this toggle would otherwise flip and announce along
        // with the new one.
        toggle->set_enabled(false);
    }

    // The control is the same switch.
    auto* control = NewWidget<game::sp2dUIToggleControl>(itemB, [](game::sp2dUIToggleControl*) {});
    Frame({Touch(0, Began, 700, 300)});
    Frame({Touch(0, Ended, 700, 300)});
    EXPECT_FALSE(control->GetIsOn());
}

// Adds a group to the widget tests. Member numbers and array positions differ: members 0, 1 and 2
// stand at positions 0, 2 and 3, and the group's index is a position.
class TouchUIToggleGroupTest : public TouchUIStateWidgetTest
{
protected:
    // Three toggles on items of their own, 150 pixels apart on the screen's row y = 600, starting at x = 200;
    // the second slot of the member array is left unassigned, so member i sits at position i + (i > 0).
    void MakeGroup(int32_t selectedIndex)
    {
        auto* members = ravlex::NewArray<game::sp2dUIToggleButton*>(4);
        for (int32_t i = 0; i < 3; ++i)
        {
            const std::string name = "T" + std::to_string(i);
            // Subtracting (512, 384) turns the screen point into an item position: member 0 at
            // (200, 600) goes to (-312, 216). The items are 100 wide and 150 apart, so a tap hits
            // just one.
            game::sp2dUIItem* item = NewItem(name.c_str(), {200.0f + 150.0f * i - 512, 600 - 384, 10}, {100, 100, 0});
            off[i] = NewStateObject(("off" + name).c_str());
            on[i] = NewStateObject(("on" + name).c_str());
            toggles[i] = NewWidget<game::sp2dUIToggleButton>(item, [&](game::sp2dUIToggleButton* w) {
                w->offStateObject = off[i];
                w->onStateObject = on[i];
            });
            (*members)[i == 0 ? 0 : i + 1] = toggles[i];
        }
        group = NewWidget<game::sp2dUIToggleButtonGroup>(nullptr, [&](game::sp2dUIToggleButtonGroup* g) {
            g->buttons = members;
            // Set while the group is still inactive, so that its setup starts from this position.
            g->selectedIndex = selectedIndex;
        });
        // Attached after the group has woken, so selecting the first member is not recorded.
        group->ChangedHandlers = game::sp2dUIToggleGroupHandler::Create(nullptr, &GroupChanged);
        Announced().clear();
    }

    // This name hides the base class's template, so other widgets are passed on to it explicitly.
    // The group follows its members rather than an item, and the item argument is ignored for it.
    template <class W, class Setup>
    W* NewWidget(game::sp2dUIItem* item, Setup setup)
    {
        if constexpr (std::is_same_v<W, game::sp2dUIToggleButtonGroup>)
        {
            ::GameObject* holder = MakeGameObject("group", nullptr, false);
            auto* made = static_cast<W*>(AddScript(holder, ravlex::ClassOf<W>())->GetInstance());
            setup(made);
            holder->Activate();
            return made;
        }
        else
        {
            return TouchUIStateWidgetTest::NewWidget<W>(item, setup);
        }
    }

    static void GroupChanged(ravlex::Object*, game::sp2dUIToggleButtonGroup* changed)
    {
        // The index is read during the event, so the text shows that the group had already stored
        // the new selection when it announced it.
        Announced().push_back("group " + std::to_string(changed->GetSelectedIndex()));
    }

    void Tap(int32_t member)
    {
        const float x = 200.0f + 150.0f * member;
        Frame({Touch(0, Began, x, 600)});
        Frame({Touch(0, Ended, x, 600)});
    }

    // Which members are on, and the objects showing it.
    std::vector<bool> OnStates()
    {
        // Besides returning the states, this checks that each member's objects agree with them, so
        // every call also tests what is shown.
        std::vector<bool> states;
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Shown(on[i]), toggles[i]->GetIsOn()) << i;
            EXPECT_EQ(Shown(off[i]), !toggles[i]->GetIsOn()) << i;
            states.push_back(toggles[i]->GetIsOn());
        }
        return states;
    }

    game::sp2dUIToggleButton* toggles[3] = {};
    TavixEngine::GameObject* off[3] = {};
    TavixEngine::GameObject* on[3] = {};
    game::sp2dUIToggleButtonGroup* group = nullptr;
};

TEST_F(TouchUIToggleGroupTest, TheGroupKeepsOneMemberOnAndAnnouncesOnlyASelectionChange)
{
    MakeGroup(2);  // the second member, after the unassigned slot
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(group->GetSelected(), toggles[1]);
    EXPECT_TRUE(toggles[0]->GetInGroup());

    Tap(1);  // on already: it stays on, and the group is quiet
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Announced(), std::vector<std::string>{});

    // Member 2 is at position 3, hence the announced 3.
    Tap(2);
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group->GetSelected(), toggles[2]);
    EXPECT_EQ(Announced(), std::vector<std::string>{"group 3"});

    group->SetSelectedIndex(0);
    EXPECT_EQ(OnStates(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Announced(), (std::vector<std::string>{"group 3", "group 0"}));

    // A member switched off from outside makes no group event, and the selection stays.
    toggles[0]->SetOn(false);
    // The group still names member 0 as selected although no member is on now.
    EXPECT_EQ(group->GetSelected(), toggles[0]);
    EXPECT_EQ(Announced().size(), 2u);

    // Beyond the members: every member off, none selected.
    toggles[1]->SetOn(true);
    Announced().clear();
    // Position 7 is past the array of 4, so the stored index becomes -1.
    group->SetSelectedIndex(7);
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(group->GetSelected(), nullptr);
    EXPECT_EQ(group->GetSelectedIndex(), -1);
    EXPECT_EQ(Announced(), std::vector<std::string>{"group -1"});

    // The unassigned slot selects nothing and raises nothing.
    Announced().clear();
    // Unlike 7, position 1 lies within the array, so the index is kept as 1 although there is no
    // member to switch on.
    group->SetSelectedIndex(1);
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(group->GetSelectedIndex(), 1);
    EXPECT_EQ(group->GetSelected(), nullptr);
    EXPECT_EQ(Announced(), std::vector<std::string>{});
}

TEST_F(TouchUIToggleGroupTest, ReplacedMembersLeaveTheGroupSwitchedOff)
{
    // Position 3 is member 2, which is on before the replacement.
    MakeGroup(3);
    // The new order puts member 2 at position 0 and member 0 at position 1, and leaves member 1
    // out.
    auto* kept = ravlex::NewArray<game::sp2dUIToggleButton*>(2);
    (*kept)[0] = toggles[2];
    (*kept)[1] = toggles[0];
    Announced().clear();
    group->ReplaceButtons(kept);
    // Setup switches every member off and selects position 3, beyond the two: none.
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(toggles[1]->GetInGroup());
    EXPECT_EQ(group->GetSelectedIndex(), -1);
    EXPECT_EQ(Announced(), std::vector<std::string>{"group -1"});

    // The one left out is a plain toggle again and the group no longer hears it.
    Announced().clear();
    // Two taps tell the difference: within a group the second would leave the member on, while a
    // plain toggle goes off again.
    Tap(1);
    EXPECT_TRUE(toggles[1]->GetIsOn());
    Tap(1);
    EXPECT_FALSE(toggles[1]->GetIsOn());
    EXPECT_EQ(Announced(), std::vector<std::string>{});
    // Member 0 now reports position 1, so the group listens to its new members by their new
    // places.
    Tap(0);
    EXPECT_EQ(OnStates(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(group->GetSelectedIndex(), 1);
    EXPECT_EQ(Announced(), std::vector<std::string>{"group 1"});
}

TEST_F(TouchUIStateWidgetTest, AMultiStateButtonClampsItsIndexShowsOneStateAndWraps)
{
    TavixEngine::GameObject* states[3] = {NewStateObject("s0"), NewStateObject("s1"), NewStateObject("s2")};
    // Four slots with a gap at 2, so index 2 is a valid state that shows nothing and the third
    // object belongs to index 3.
    auto* objects = ravlex::NewArray<TavixEngine::GameObject*>(4);
    (*objects)[0] = states[0];
    (*objects)[1] = states[1];
    (*objects)[2] = nullptr;  // skipped
    (*objects)[3] = states[2];
    auto* button = NewWidget<game::sp2dUIMultiStateToggleButton>(itemA, [&](game::sp2dUIMultiStateToggleButton* w) {
        w->stateObjects = objects;
        w->index = 1;
    });
    button->StateChangedHandlers =
        game::sp2dUIMultiStateHandler::Create(nullptr, &AnnounceAs<game::sp2dUIMultiStateToggleButton>);
    button->Start();
    const auto shown = [&] {
        return std::vector<bool>{Shown(states[0]), Shown(states[1]), Shown(states[2])};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));

    // Each step starts from the index the previous one left. The initial 1 goes to 2, 3, then 4 as
    // 9 is clamped to the count, 0 by wrapping, 0 again as -5 is clamped, and 3. The clamp from -5
    // changes nothing, so the total stays at 4.
    struct Step {
        const char* what;
        // The marker must differ from the real indexes passed, including the negative one.
        int32_t set;  // -100: advance by a tap
        int32_t index;
        std::vector<bool> shown;
        size_t announced;
    };
    const Step steps[] = {
        {"tap", -100, 2, {false, false, false}, 1},
        {"tap", -100, 3, {false, false, true}, 2},
        {"the count: none shown", 9, 4, {false, false, false}, 3},
        {"tap wraps", -100, 0, {true, false, false}, 4},
        {"below 0", -5, 0, {true, false, false}, 4},
        {"set", 3, 3, {false, false, true}, 5},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.set == -100)
            TapA();
        else
            button->SetIndex(step.set);
        EXPECT_EQ(button->GetIndex(), step.index);
        EXPECT_EQ(shown(), step.shown);
        EXPECT_EQ(Announced().size(), step.announced);
    }
}

// Runs the tween without waiting on real time: the frames supply the clock reading, and the
// delayed calls are run by hand after each one.
class TouchUIScaleTweenTest : public TouchUIStateWidgetTest
{
protected:
    void SetUp() override
    {
        TouchUIStateWidgetTest::SetUp();
        // The counter is static so that the clock function below can read it without a captured
        // object, and therefore has to be reset for each test.
        s_frame = 0;
        DelayedCallClock clock;
        clock.getActiveTime = [] { return gScriptTestTime; };
        clock.getFrameCount = [] { return s_frame; };
        SetDelayedCallClock(clock);
    }

    // On its own object, scaled (2, 3, 1) before the tween item wakes.
    game::sp2dUIScaleTweenItem* NewTween(float duration, bool holdable)
    {
        return NewWidget<game::sp2dUIScaleTweenItem>(itemA, [&](game::sp2dUIScaleTweenItem* w) {
            // Done before waking because the tween takes its up scale from the transform then;
            // nothing here sets upScale itself.
            static_cast<TavixEngine::Transform*>(w->GetTransform())->SetLocalScale(Vector3{2, 3, 1});
            w->downScale = Vector3{1, 2.5f, 1};
            w->duration = duration;
            w->holdable = holdable;
        });
    }

    static TavixEngine::Vector3 ScaleOf(game::sp2dUIScaleTweenItem* tween)
    {
        return static_cast<TavixEngine::Transform*>(tween->GetTransform())->GetLocalScale();
    }

    // A frame of the manager paused (time scale 0) with 1/32 s of real time, then the coroutines' pass.
    void PausedFrame(std::vector<TavixEngine::TouchPoint> touches = {})
    {
        FrameInput input;
        input.touches = std::move(touches);
        // The count goes up before the manager's pass, so that the input and the coroutine step
        // after it belong to the same new frame.
        ++s_frame;
        // 1/32 has an exact binary form, so repeated steps add up without rounding and a duration
        // of 0.125 ends on exactly the fourth step.
        realTime += 0.03125;
        input.realTime = realTime;
        input.deltaTime = 0;
        input.timeScale = 0;
        Frame(input);
        // Runs after the input, so a press in this frame can start or turn the tween before the
        // coroutines advance.
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    }

    double realTime = 0;
    static inline int32_t s_frame = 0;  // the coroutines' frame count
};

// Compares by component within a few units of float rounding, so a failure names the axis that is
// off.
void ExpectScale(TavixEngine::Vector3 actual, TavixEngine::Vector3 expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST_F(TouchUIScaleTweenTest, ATweenWithoutDurationJumpsBetweenItsScales)
{
    game::sp2dUIScaleTweenItem* tween = NewTween(0, true);
    ExpectScale(tween->upScale, {2, 3, 1});
    // No coroutine pass runs in this test, so the scale has to change within the press and release
    // events themselves.
    PressA();
    ExpectScale(ScaleOf(tween), {1, 2.5f, 1});
    ReleaseA();
    ExpectScale(ScaleOf(tween), {2, 3, 1});
}

TEST_F(TouchUIScaleTweenTest, AHeldTweenRunsOnTheUIClockWhilePausedAndARetargetKeepsItsTime)
{
    // 0.125 s: four paused frames of 1/32 s.
    game::sp2dUIScaleTweenItem* tween = NewTween(0.125f, true);
    realTime = 1;
    PausedFrame({Touch(0, Began, 300, 500)});
    EXPECT_TRUE(tween->tweening);
    // Up (2, 3, 1) to down (1, 2.5, 1): x falls by 1 and y by 0.5 over the duration.
    const auto at = [](float t) { return Vector3{2 - t, 3 - 0.5f * t, 1}; };
    ExpectScale(ScaleOf(tween), {2, 3, 1});  // its first step stands at the start
    PausedFrame({Touch(0, TavixEngine::Stationary, 300, 500)});
    EXPECT_FLOAT_EQ(tween->elapsed, 0.03125f);
    // 0.03125 / 0.125 is a quarter of the way, so the scale is (1.75, 2.875, 1).
    ExpectScale(ScaleOf(tween), at(0.25f));

    // Released halfway: the same coroutine takes the up target from where it stands, keeping its elapsed time.
    PausedFrame({Touch(0, Ended, 300, 500)});
    const Vector3 from = tween->startScale;
    ExpectScale(from, at(0.25f));
    EXPECT_FLOAT_EQ(tween->elapsed, 0.0625f);
    // The elapsed time is kept, so the new way starts at t = 0.5, not 0. From (1.75, 2.875, 1)
    // towards (2, 3, 1) that gives (1.875, 2.9375, 1) in this same frame.
    const float t = 0.0625f / 0.125f;
    ExpectScale(ScaleOf(tween), {from.x + (2 - from.x) * t, from.y + (3 - from.y) * t, 1});
    PausedFrame();
    // Elapsed goes from 0.0625 to 0.09375 and then 0.125, so the way back takes only what was left
    // of the duration.
    PausedFrame();
    EXPECT_FALSE(tween->tweening);
    ExpectScale(ScaleOf(tween), {2, 3, 1});
}

TEST_F(TouchUIScaleTweenTest, ATweenThatIsNotHoldableGoesDownAndBackUpOnATap)
{
    game::sp2dUIScaleTweenItem* tween = NewTween(0.0625f, false);
    realTime = 1;
    PausedFrame({Touch(0, Began, 300, 500)});
    PausedFrame({Touch(0, Ended, 300, 500)});  // the release does not turn it
    // One step of two towards the down scale: x is 2 - 0.5. With a holdable tween the release
    // would have turned it back here.
    EXPECT_FLOAT_EQ(ScaleOf(tween).x, 1.5f);
    PausedFrame();
    // Down reached at 0.0625 s; the way back starts at once from there.
    EXPECT_TRUE(tween->tweening);
    ExpectScale(tween->targetScale, {2, 3, 1});
    ExpectScale(ScaleOf(tween), {1, 2.5f, 1});
    PausedFrame();
    // Half of the way back, one step of two: x is 1 + 0.5 and y is 2.5 + 0.25.
    ExpectScale(ScaleOf(tween), {1.5f, 2.75f, 1});
    PausedFrame();
    EXPECT_FALSE(tween->tweening);
    ExpectScale(ScaleOf(tween), {2, 3, 1});
    // One more frame after the end, to see that reaching the up scale does not start another way
    // down.
    PausedFrame();
    EXPECT_FALSE(tween->tweening) << "one cycle a tap";
}

} // namespace
