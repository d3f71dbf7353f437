// The UI manager's multi-touch pass: five samples at most, one press per item, each held item following its own
// finger, switching modes and input off, and the item a press began on this frame.
#include "tests/sprites/TouchUIFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ui_test;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Moved;
using TavixEngine::Stationary;

// Screen (300, 500) lies on A, (700, 300) on B, (100, 100) on C, (900, 100) on nothing.
class TouchUIMultiTouchTest : public TouchUITest
{
protected:
    void SetUp() override
    {
        TouchUITest::SetUp();
        AddManagerWithTwoItems();
        // C's centre is world (100 - 512, 100 - 384), which puts it under screen (100, 100).
        itemC = NewItem("C", {-412, -284, 14}, {100, 100, 0});
        uiManager->SetMultiTouchMode(true);
        TakeLog();
    }

    // Copies the manager's list in its own order, so a comparison checks the order of the presses
    // as well as the items.
    std::vector<game::sp2dUIItem*> Held()
    {
        std::vector<game::sp2dUIItem*> held;
        for (int32_t i = 0; i < uiManager->heldItems->Count(); ++i)
            held.push_back(uiManager->heldItems->get_Item(i));
        return held;
    }

    game::sp2dUIItem* itemC = nullptr;
};

TEST_F(TouchUIMultiTouchTest, SixSimultaneousTouchesGiveFiveSamples)
{
    // The sixth touch is the only one on A.
    Frame({Touch(7, Began, 900, 100), Touch(3, Began, 901, 100), Touch(9, Began, 700, 300),
           Touch(1, Began, 902, 100), Touch(4, Began, 100, 100), Touch(6, Began, 300, 500)});
    EXPECT_EQ(uiManager->touchSampleCount, 5);
    // Samples keep the order in which the touches came and are not sorted by finger. The hit items
    // use the same slots: finger 9 in slot 2 is on B, finger 4 in slot 4 is on C.
    const int32_t fingers[5] = {7, 3, 9, 1, 4};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ((*uiManager->touchSamples)[i].finger, fingers[i]) << i;
    EXPECT_EQ(Held(), (std::vector<game::sp2dUIItem*>{itemB, itemC}));
    EXPECT_FALSE(itemA->pressed);
    EXPECT_EQ((*uiManager->HitItems())[2], itemB);
    EXPECT_EQ((*uiManager->HitItems())[4], itemC);
}

TEST_F(TouchUIMultiTouchTest, TwoFingersOnOneItemPressItOnceAndOnlyTheFirstFingerEndsThePress)
{
    // Both points lie on A, which reaches 50 units to each side of (300, 500).
    Frame({Touch(5, Began, 300, 500), Touch(2, Began, 310, 510)});
    EXPECT_EQ(TakeLog(), Down("A"));
    EXPECT_EQ(Held(), std::vector<game::sp2dUIItem*>{itemA});
    EXPECT_EQ(itemA->lastSample.finger, 5) << "the refused press leaves the sample as it was";

    // Finger 2 ends over A, but A's sample carries finger 5, so the end of finger 2 doesn't
    // concern it.
    Frame({Touch(5, Stationary, 300, 500), Touch(2, Ended, 310, 510)});
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_TRUE(itemA->pressed);
    Frame({Touch(5, Ended, 300, 500)});
    EXPECT_EQ(TakeLog(), Join({Click("A"), Released("A")}));
    EXPECT_TRUE(Held().empty());
}

TEST_F(TouchUIMultiTouchTest, EachHeldItemFollowsItsOwnFinger)
{
    Frame({Touch(2, Began, 300, 500), Touch(5, Began, 700, 300)});
    TakeLog();
    // Finger 5 now comes first, though A was pressed from the first slot of the frame before.
    // Matching by slot would release A here; matching by finger releases B.
    Frame({Touch(5, Ended, 700, 300), Touch(2, Moved, 305, 495)});
    EXPECT_EQ(TakeLog(), Join({Click("B"), Released("B")}));
    EXPECT_EQ(Held(), std::vector<game::sp2dUIItem*>{itemA});
    EXPECT_EQ(itemA->lastSample.position.x, 305);

    Frame({Touch(2, Moved, 900, 100)});
    EXPECT_EQ(TakeLog(), Cancel("A")) << "off A: cancelled, still held";
    EXPECT_EQ(Held(), std::vector<game::sp2dUIItem*>{itemA});
    // The press was cancelled when the finger left A, so its end gives a release without a click.
    // A remains in the list until then, and has to, or this release would be lost.
    Frame({Touch(2, Ended, 900, 100)});
    EXPECT_EQ(TakeLog(), Released("A"));
    EXPECT_TRUE(Held().empty());

    // A held item whose finger is gone: cancelled and released.
    Frame({Touch(8, Began, 100, 100)});
    TakeLog();
    // Finger 8 is missing from this frame without ever having ended. C is not left pressed: it
    // gets the cancel and the release in one go, and no click.
    Frame({Touch(9, Began, 900, 100)});
    EXPECT_EQ(TakeLog(), Join({Cancel("C"), Released("C")}));
}

TEST_F(TouchUIMultiTouchTest, SwitchingModesWhileAcceptingReleasesEverythingUnderTheOldModeFirst)
{
    Frame({Touch(2, Began, 300, 500), Touch(5, Began, 700, 300)});
    TakeLog();
    // The two modes keep their pressed items in different places, the held list and the single
    // pressed item. What is held must be let go before the switch, or the new mode would never
    // release it.
    uiManager->SetMultiTouchMode(false);
    EXPECT_EQ(TakeLog(), Join({Cancel("A"), Released("A"), Cancel("B"), Released("B")}));
    EXPECT_FALSE(uiManager->GetMultiTouchMode());
    EXPECT_TRUE(uiManager->GetAcceptInput());

    Frame({Touch(0, Began, 100, 100)});
    TakeLog();
    // The other direction: C was pressed in single-touch mode, so it is let go as the pressed
    // item.
    uiManager->SetMultiTouchMode(true);
    EXPECT_EQ(TakeLog(), Join({Cancel("C"), Released("C")}));
    EXPECT_EQ(uiManager->PressedItem(), nullptr);

    // With input off the mode is only stored.
    uiManager->SetAcceptInput(false);
    uiManager->SetMultiTouchMode(false);
    EXPECT_FALSE(uiManager->GetMultiTouchMode());
    EXPECT_FALSE(uiManager->GetAcceptInput());
}

TEST_F(TouchUIMultiTouchTest, SwitchingInputOffReleasesAndCancelsEveryHeldItemAtOnce)
{
    Frame({Touch(2, Began, 300, 500), Touch(5, Began, 700, 300)});
    TakeLog();
    // The items are let go inside the call itself, without waiting for another frame, which may
    // bring no input at all.
    uiManager->SetAcceptInput(false);
    EXPECT_EQ(TakeLog(), Join({Cancel("A"), Released("A"), Cancel("B"), Released("B")}));
    EXPECT_TRUE(Held().empty());
    uiManager->SetAcceptInput(false);
    EXPECT_EQ(TakeLog(), Log{}) << "already off: nothing runs";
}

TEST_F(TouchUIMultiTouchTest, ThePressedItemIsTheOneTheLastSampleThatBeganThisFrameHit)
{
    // Five samples, the fifth on B; the next frame's only began sample is on A.
    Frame({Touch(0, Began, 900, 100), Touch(1, Began, 100, 100), Touch(2, Began, 901, 100), Touch(3, Began, 902, 100),
           Touch(4, Began, 700, 300)});
    EXPECT_EQ(uiManager->PressedItem(), itemB);
    // Only three slots are filled now, and slot 4 still holds B from the frame before. The search
    // for the last sample that began must stay within this frame's count to arrive at A.
    Frame({Touch(0, Moved, 900, 100), Touch(5, Began, 300, 500), Touch(1, Stationary, 100, 100)});
    EXPECT_EQ(uiManager->PressedItem(), itemA) << "not the fifth slot left from the frame before";
    Frame({Touch(5, Moved, 300, 500)});
    EXPECT_EQ(uiManager->PressedItem(), nullptr) << "no sample began";
    // Finger 6 presses A in this frame, yet the last sample to begin is finger 7 over nothing, and
    // that one decides. A null pressed item thus doesn't mean that nothing is held.
    Frame({Touch(6, Began, 300, 500), Touch(7, Began, 900, 100)});
    EXPECT_EQ(uiManager->PressedItem(), nullptr) << "the last began sample hit nothing";
    EXPECT_EQ((*uiManager->HitItems())[4], itemB) << "slots past this frame's samples keep what they held";
}

TEST_F(TouchUIMultiTouchTest, TheMouseGivesOneSampleWithItsOffsetFromThePress)
{
    ui_test::FrameInput input;
    input.mouseDown = true;
    input.mouseX = 700;
    input.mouseY = 300;
    Frame(input);
    EXPECT_EQ(Held(), std::vector<game::sp2dUIItem*>{itemB});
    // Clearing the whole input drops mouseDown, so this frame is a held mouse and not a second
    // press.
    input = {};
    input.mouseHeld = true;
    input.mouseX = 690;
    input.mouseY = 320;
    Frame(input);
    EXPECT_EQ(uiManager->touchSampleCount, 1);
    EXPECT_EQ(itemB->lastSample.phase, Moved);
    // The offset is the press position minus the current one: 700 - 690 = 10 and 300 - 320 = -20.
    // Its sign is the opposite of the mouse's movement.
    EXPECT_EQ(itemB->lastSample.delta.x, 700 - 690);
    EXPECT_EQ(itemB->lastSample.delta.y, 300 - 320);
    input.mouseHeld = false;
    input.mouseUp = true;
    TakeLog();
    Frame(input);
    EXPECT_EQ(TakeLog(), Join({Click("B"), Released("B")}));
    EXPECT_TRUE(Held().empty());
}

TEST_F(TouchUIMultiTouchTest, ManyFingersAndDestroyedHeldItemsAreTakenInStride)
{
    std::vector<TavixEngine::TouchPoint> many;
    // Fingers 0 to 126 are on B and only 127 is on A. The five samples taken are thus all on B and
    // press it once, and A is never reached.
    for (int32_t finger = 0; finger < 128; ++finger)
        many.push_back(Touch(finger, Began, finger == 127 ? 300 : 700, finger == 127 ? 500 : 300));
    Frame(many);
    EXPECT_EQ(uiManager->touchSampleCount, 5);
    EXPECT_EQ(Held(), std::vector<game::sp2dUIItem*>{itemB});
    TavixEngine::Object::DestroyImmediate(itemB, false);
    TakeLog();
    // The finger that held B ends after B is gone. The manager must drop the entry without firing
    // any event on the destroyed item.
    Frame({Touch(0, Ended, 700, 300)});
    EXPECT_TRUE(Held().empty()) << "a destroyed item counts as none and is dropped";
    EXPECT_EQ(TakeLog(), Log{});
}

} // namespace
