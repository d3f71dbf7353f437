// The UI manager's single-pointer pass on per-frame touches and mouse states: taps, slides off and back, a press
// and release within one frame, a second finger taking over, a touch that vanishes, and the manager's events.
#include "tests/sprites/TouchUIFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ui_test;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Moved;
using TavixEngine::Stationary;

// Starts each test with the manager and its two items in place. The screen points used below
// follow from that layout: (300, 500) hits A, (700, 300) hits B and (900, 100) hits neither.
class TouchUISinglePointerTest : public TouchUITest
{
protected:
    void SetUp() override
    {
        TouchUITest::SetUp();
        AddManagerWithTwoItems();
    }
};

TEST_F(TouchUISinglePointerTest, ATapGivesDownThenUpClickAndReleaseEachAsCallbacksItemCallbacksAndMessage)
{
    // Taking the log also empties it, so each comparison below covers just the frames since the
    // last take.
    TakeLog();
    Frame({Touch(4, Began, 300, 500)});
    EXPECT_EQ(TakeLog(), Down("A"));
    EXPECT_TRUE(itemA->pressed);
    EXPECT_EQ(uiManager->PressedItem(), itemA);
    EXPECT_EQ(itemA->lastSample.finger, 4);

    Frame({Touch(4, Stationary, 301, 499)});
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(itemA->lastSample.phase, Stationary);
    EXPECT_EQ(itemA->lastSample.position.x, 301);

    // The pointer ends two pixels from where it began but still on A, so the press counts as a
    // click, and the click comes before the release.
    Frame({Touch(4, Ended, 302, 498)});
    EXPECT_EQ(TakeLog(), Join({Click("A"), Released("A")}));
    EXPECT_FALSE(itemA->pressed);
    EXPECT_EQ(uiManager->PressedItem(), nullptr);
    EXPECT_EQ(itemA->lastSample.phase, Ended);
}

TEST_F(TouchUISinglePointerTest, ASlideOffCancelsWhenThePointerLeavesAndSlidingBackGivesNoClick)
{
    TakeLog();
    Frame({Touch(0, Began, 300, 500)});
    Frame({Touch(0, Moved, 700, 300)});
    EXPECT_EQ(TakeLog(), Join({Down("A"), Cancel("A")})) << "onto B: A's press is cancelled, B is not pressed";
    EXPECT_EQ(uiManager->PressedItem(), itemA) << "still held until the pointer ends";
    // The release goes to A although the pointer ends over nothing: the item that took the press
    // keeps it until the pointer is gone, while the cancel has already ruled out a click.
    Frame({Touch(0, Ended, 900, 100)});
    EXPECT_EQ(TakeLog(), Released("A"));

    Frame({Touch(1, Began, 300, 500)});
    Frame({Touch(1, Moved, 900, 100)});
    Frame({Touch(1, Moved, 300, 500)});
    Frame({Touch(1, Ended, 300, 500)});
    EXPECT_EQ(TakeLog(), Join({Down("A"), Cancel("A"), Released("A")})) << "back on A: no second down, no click";
}

TEST_F(TouchUISinglePointerTest, AMousePressAndReleaseWithinOneFrameIsSeenThenCancelledAndReleasedNextFrame)
{
    TakeLog();
    ui_test::FrameInput both;
    both.mouseDown = true;
    both.mouseUp = true;
    both.mouseX = 300;
    both.mouseY = 500;
    Frame(both);
    EXPECT_EQ(TakeLog(), Down("A"));
    // This frame has the button neither held nor going up, so the press taken in the last frame
    // has lost its pointer. It closes with a cancel and a release, not with a click.
    Frame(ui_test::FrameInput{});
    EXPECT_EQ(TakeLog(), Join({Cancel("A"), Released("A")}));
    EXPECT_EQ(uiManager->PressedItem(), nullptr);
}

TEST_F(TouchUISinglePointerTest, AMouseDragCarriesTheOffsetFromThePressAndTheUIClockStep)
{
    ui_test::FrameInput input;
    input.mouseDown = true;
    input.mouseX = 300;
    input.mouseY = 500;
    Frame(input);
    EXPECT_EQ(itemA->lastSample.elapsed, 0) << "the press itself";
    input = {};
    input.mouseHeld = true;
    input.mouseX = 290;
    input.mouseY = 530;
    input.deltaTime = 0.04f;
    input.timeScale = 0.5f;
    Frame(input);
    EXPECT_EQ(itemA->lastSample.phase, Moved);
    // 0.04 / 0.5 gives a step of 0.08.
    EXPECT_FLOAT_EQ(itemA->lastSample.elapsed, 0.04f / 0.5f) << "the UI clock's step: frame time over time scale";
    // The offset is the press position minus the current one, so moving 10 left and 30 up in y
    // gives (10, -30).
    EXPECT_EQ(itemA->lastSample.delta.x, 300 - 290);
    EXPECT_EQ(itemA->lastSample.delta.y, 500 - 530);
    // The pointer did move since the last frame, yet the phase expected is Stationary: it is
    // judged against the press position, not the previous frame's.
    input.mouseX = 300;
    input.mouseY = 500;
    Frame(input);
    EXPECT_EQ(itemA->lastSample.phase, Stationary) << "back where the press began";
    input.mouseHeld = false;
    input.mouseUp = true;
    // Drops the down that the first frame logged. The drag never left A, so the release still
    // clicks.
    TakeLog();
    Frame(input);
    EXPECT_EQ(itemA->lastSample.phase, Ended);
    EXPECT_EQ(TakeLog(), Join({Click("A"), Released("A")}));
}

TEST_F(TouchUISinglePointerTest, ASecondFingerTakesOverAndReleasesTheOldItemWhenItHitsAnother)
{
    Frame({Touch(0, Began, 300, 500)});
    TakeLog();
    // Both fingers are in the frame. A's press is closed completely before B's opens, so two items
    // are never held together.
    Frame({Touch(0, Stationary, 300, 500), Touch(1, Began, 700, 300)});
    EXPECT_EQ(TakeLog(), Join({Cancel("A"), Released("A"), Down("B")}));
    EXPECT_EQ(uiManager->PressedItem(), itemB);
    EXPECT_EQ(uiManager->pressSample.finger, 1);

    // The old finger no longer drives the press: its end releases nothing.
    Frame({Touch(0, Ended, 300, 500), Touch(1, Stationary, 700, 300)});
    EXPECT_EQ(TakeLog(), Log{});
    Frame({Touch(1, Ended, 700, 300)});
    EXPECT_EQ(TakeLog(), Join({Click("B"), Released("B")}));
}

TEST_F(TouchUISinglePointerTest, ATouchThatVanishesWithoutEndingCancelsAndReleasesOnTheFirstFrameWithoutIt)
{
    Frame({Touch(2, Began, 300, 500)});
    TakeLog();
    // Finger 7 is over B but has not just begun, so it cannot take the press over. The frame
    // merely lacks finger 2, which is what ends A's press.
    Frame({Touch(7, Moved, 700, 300)});
    EXPECT_EQ(TakeLog(), Join({Cancel("A"), Released("A")}));
    EXPECT_EQ(uiManager->PressedItem(), nullptr);
}

TEST_F(TouchUISinglePointerTest, TheManagersEventsFireAfterABeganFrameEveryFrameAndForAWheelNotAtRest)
{
    // Statics can be used by handlers that capture nothing. They outlive a single run of the test,
    // hence the reset below.
    static int anyPress, frameInput;
    static std::vector<float> wheel;
    anyPress = frameInput = 0;
    wheel.clear();
    uiManager->AddAnyPressHandlers(ravlex::Action::Bind([] { ++anyPress; }));
    uiManager->AddFrameInputHandlers(ravlex::Action::Bind([] { ++frameInput; }));
    // Kept in a variable because removal further down needs the same handler again.
    auto* wheelHandler = ravlex::ActionOf<float>::Bind([](float value) { wheel.push_back(value); });
    uiManager->AddWheelHandlers(wheelHandler);

    Frame({Touch(0, Began, 900, 100)});
    EXPECT_EQ(anyPress, 1) << "a began pointer that hit nothing still counts";
    EXPECT_EQ(frameInput, 1);
    Frame({Touch(0, Moved, 900, 100)});
    EXPECT_EQ(anyPress, 1);
    EXPECT_EQ(frameInput, 2);

    ui_test::FrameInput turned;
    turned.wheel = -0.25f;
    Frame(turned);
    Frame(ui_test::FrameInput{});
    EXPECT_EQ(wheel, std::vector<float>{-0.25f}) << "a wheel at rest fires nothing";
    // The two wheel frames raise the count from 2 to 4, even though neither has a touch.
    EXPECT_EQ(frameInput, 4);

    uiManager->RemoveWheelHandlers(wheelHandler);
    Frame(turned);
    EXPECT_EQ(wheel.size(), 1u);

    uiManager->SetAcceptInput(false);
    Frame({Touch(0, Began, 300, 500)});
    EXPECT_EQ(frameInput, 5) << "input off: no pass, no event";
    EXPECT_EQ(anyPress, 1);
    EXPECT_FALSE(itemA->pressed);
}

TEST_F(TouchUISinglePointerTest, SwitchingInputOffCancelsAndReleasesAtOnce)
{
    itemA->hoverEnabled = true;
    ui_test::FrameInput over;
    over.mouseX = 300;
    over.mouseY = 500;
    Frame(over);
    EXPECT_EQ(TakeLog(), (Log{"A over", "A over item"}));
    ui_test::FrameInput press = over;
    // The copy keeps the pointer on A, so the hover-out that follows comes from the button alone
    // and not from a move.
    press.mouseDown = true;
    Frame(press);
    EXPECT_EQ(TakeLog(), Join({Down("A"), {"A out", "A out item"}})) << "a held button hovers nothing";
    uiManager->SetAcceptInput(false);
    // No frame runs between the switch and this check: the setter itself closes the press.
    EXPECT_EQ(TakeLog(), Join({Cancel("A"), Released("A")}));
    EXPECT_EQ(uiManager->PressedItem(), nullptr);
    EXPECT_FALSE(uiManager->GetAcceptInput());
}

TEST_F(TouchUISinglePointerTest, HoverMovingFromAChildToItsParentKeepsTheParentHovered)
{
    game::sp2dUIItem* parent = NewItem("P", {300, 200, 20}, {200, 200, 0});
    game::sp2dUIItem* child = NewItem("C", {330, 200, 15}, {40, 40, 0}, parent);
    parent->hoverEnabled = true;
    child->hoverEnabled = true;
    TakeLog();
    ui_test::FrameInput input;
    // Screen position is item position plus (512, 384), so this is (842, 584), the centre of the
    // child and also inside the parent.
    input.mouseX = 512 + 330;
    input.mouseY = 384 + 200;
    Frame(input);
    EXPECT_EQ(TakeLog(), (Log{"C over", "C over item", "P over", "P over item"}));
    // Now 50 left of the parent's centre but 80 left of the child's, so the pointer is still on
    // the parent and off the child.
    input.mouseX = 512 + 250;
    Frame(input);
    EXPECT_EQ(TakeLog(), (Log{"C out", "C out item"}));
    EXPECT_TRUE(parent->hovered);
    input.mouseX = 900;
    input.mouseY = 100;
    Frame(input);
    EXPECT_EQ(TakeLog(), (Log{"P out", "P out item"}));
    Frame(input);
    EXPECT_EQ(TakeLog(), Log{}) << "hover-out once";
}

} // namespace
