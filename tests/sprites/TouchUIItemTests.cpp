// UI items on their own: chains of child and parent items, a press while pressed, a disabled item, a full click,
// the order of the three outputs with the press hint, messages without a receiver or a target, and the
// manager-less start.
#include "tests/sprites/TouchUIFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/PressNotice.h"

#include "scripting/script/GameObject.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui_test::Log;

// Builds a sample that has just begun, with no movement and time 0. The finger is stored by hand
// because FromValues leaves that field alone, so a helper without that line would lose the id the
// tests compare.
game::PointerSample Sample(int32_t finger, float x, float y)
{
    game::PointerSample sample;
    sample.finger = finger;
    sample.FromValues(TavixEngine::Began, {x, y}, {}, 0);
    return sample;
}

class TouchUIItemTest : public TouchUITest
{
protected:
    // The base set-up runs first because the manager and items are built on its scene. C is made
    // under P, and the closing TakeLog drops whatever the building logged, so each test compares
    // only what it causes itself.
    void SetUp() override
    {
        TouchUITest::SetUp();
        uiManager = NewManager(NewPickCamera());
        parent = NewItem("P", {0, 0, 20}, {300, 300, 0});
        child = NewItem("C", {50, 20, 10}, {40, 40, 0}, parent);
        TakeLog();
    }

    game::sp2dUIItem* parent = nullptr;
    game::sp2dUIItem* child = nullptr;
};

// Each event gives its outputs in a fixed order: the plain callback, the callback with the item,
// the hint, then the message. The child goes through all of them before the parent begins, so the
// expected lists pin the order between items as well as within one.
TEST_F(TouchUIItemTest, AChildsPressPressesAnAcceptingParentAfterItAndOneReleaseClicksBothChildFirst)
{
    parent->acceptChildPresses = true;
    EXPECT_EQ(child->GetParentItem(), parent);
    EXPECT_TRUE(child->Press(Sample(3, 10, 20)));
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "hint C", "msg CDown", "P down", "P down item", "hint P",
                              "msg PDown"}));
    EXPECT_TRUE(parent->pressed);
    EXPECT_EQ(parent->lastSample.finger, 3);

    // Only the child is released here. It passes the release up the chain, and since P went down
    // with the press, P gets the full up, click and release too.
    child->Release();
    EXPECT_EQ(TakeLog(), (Log{"C up", "C up item", "hint C", "msg CUp", "C click", "C click item", "hint C",
                              "msg CClick", "C release", "C release item", "hint C", "msg CRelease",
                              "P up", "P up item", "hint P", "msg PUp", "P click", "P click item", "hint P",
                              "msg PClick", "P release", "P release item", "hint P", "msg PRelease"}));
    EXPECT_FALSE(parent->pressed);
}

// acceptChildPresses keeps its default here, which refuses. Being refused affects only the pressed
// state and the down event: the sample still goes up to P.
TEST_F(TouchUIItemTest, AParentThatRefusesChildPressesTakesTheSampleAndStillFiresItsRelease)
{
    EXPECT_TRUE(child->Press(Sample(6, 10, 20)));
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "hint C", "msg CDown"}));
    EXPECT_FALSE(parent->pressed);
    EXPECT_EQ(parent->lastSample.finger, 6);
    EXPECT_EQ(parent->lastSample.position.y, 20);

    game::PointerSample moved = Sample(6, 15, 25);
    moved.phase = TavixEngine::Moved;
    child->UpdateSample(moved);
    EXPECT_EQ(parent->lastSample.phase, TavixEngine::Moved) << "samples go up the chain";
    EXPECT_EQ(child->lastSample.position.x, 15);

    child->Release();
    // P was never pressed, so it has no up and no click, but its release fires all the same. A
    // handler on a parent's release must therefore not assume that a down came before it.
    EXPECT_EQ(TakeLog(), (Log{"C up", "C up item", "hint C", "msg CUp", "C click", "C click item", "hint C",
                              "msg CClick", "C release", "C release item", "hint C", "msg CRelease",
                              "P release", "P release item", "hint P", "msg PRelease"}));
}

TEST_F(TouchUIItemTest, ASecondPressWhilePressedChangesNothingNotEvenTheSample)
{
    parent->acceptChildPresses = true;
    ASSERT_TRUE(child->Press(Sample(1, 10, 20)));
    TakeLog();
    // The second press uses another finger and position, so a sample overwritten by mistake would
    // show as finger 2 in either item.
    EXPECT_FALSE(child->Press(Sample(2, 30, 40)));
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(child->lastSample.finger, 1);
    EXPECT_EQ(parent->lastSample.finger, 1) << "the parent is not told either";
}

TEST_F(TouchUIItemTest, ADisabledItemRecordsTheSampleAndReachesItsParentButFiresNothing)
{
    parent->acceptChildPresses = true;
    child->set_enabled(false);
    // Press returns true although the child itself stays unpressed, so the result can't be read as
    // the child's own state. The press that took effect is the parent's, as the log below shows.
    EXPECT_TRUE(child->Press(Sample(4, 10, 20)));
    EXPECT_FALSE(child->pressed);
    EXPECT_EQ(child->lastSample.finger, 4);
    EXPECT_EQ(TakeLog(), (Log{"P down", "P down item", "hint P", "msg PDown"}));
}

TEST_F(TouchUIItemTest, AFullClickFiresAllFourWithoutHintOrStateAndLeavesAPressedItemPressed)
{
    parent->acceptChildPresses = true;
    ASSERT_TRUE(child->Press(Sample(0, 10, 20)));
    TakeLog();
    child->FireFullClick();
    // There are twelve entries, three for each of the four events, with no hint among them.
    // Nothing comes from P either, although it accepts child presses: a full click does not go up
    // the chain.
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "msg CDown", "C up", "C up item", "msg CUp", "C click",
                              "C click item", "msg CClick", "C release", "C release item", "msg CRelease"}));
    EXPECT_TRUE(child->pressed);
    EXPECT_TRUE(parent->pressed);
}

TEST_F(TouchUIItemTest, CancellingAChildsPressesStopsAtTheContainerThatHoldsThePointer)
{
    parent->acceptChildPresses = true;
    ASSERT_TRUE(child->Press(Sample(0, 10, 20)));
    TakeLog();
    // The pointer has left C but is over P, so C is cancelled with an up alone: no click, no
    // release and no hint. P keeps its press because the walk up the chain ends at the item under
    // the pointer.
    child->TrackPointerOver(parent);
    EXPECT_EQ(TakeLog(), (Log{"C up", "C up item", "msg CUp"})) << "the pointer is still inside P";
    EXPECT_TRUE(parent->pressed);

    // Pressed again while the parent still holds its press: only the child goes down.
    ASSERT_TRUE(child->Press(Sample(0, 10, 20)));
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "hint C", "msg CDown"}));
    // The presses in this test go straight to the item instead of through a frame, so the
    // manager's pressed item is set by hand before it is asked to cancel below P.
    uiManager->pressedItem = child;
    uiManager->CancelChildPresses(parent);
    EXPECT_EQ(TakeLog(), (Log{"C up", "C up item", "msg CUp"}));
    EXPECT_EQ(uiManager->PressedItem(), child) << "still the manager's pressed item";
    EXPECT_TRUE(parent->IsAncestorOf(child));
    EXPECT_FALSE(child->IsAncestorOf(parent));
    EXPECT_FALSE(parent->IsAncestorOf(nullptr));
}

TEST_F(TouchUIItemTest, TheHintIsHeardOnlyWhenAMessageGoesOut)
{
    // An empty message name and a missing target send nothing and notify nothing; the callbacks still run.
    child->downMessage = Text("");
    // The two names cover both ways of having no message: empty for down, null for up. The target
    // is cleared only after the press, so click and release, whose names are still set, test the
    // missing target.
    child->upMessage = nullptr;
    ASSERT_TRUE(child->Press(Sample(0, 10, 20)));
    child->messageTarget = nullptr;
    child->Release();
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "C up", "C up item", "C click", "C click item", "C release",
                              "C release item", "P release", "P release item", "hint P", "msg PRelease"}));

    // Without a receiver set, the message still goes.
    game::SetPressNoticeReceiver(nullptr);
    // P refused the child's press earlier and is still up, so this direct press is accepted.
    // Compared with the other logs only the hint entry is gone.
    ASSERT_TRUE(parent->Press(Sample(0, 10, 20)));
    EXPECT_EQ(TakeLog(), (Log{"P down", "P down item", "msg PDown"}));
}

TEST_F(TouchUIItemTest, AMessageTheTargetCannotReceiveLeavesTheItemGoingOn)
{
    ::GameObject* deaf = MakeGameObject("deaf");
    // The new target has no script that could answer. The hints still appear in the log below
    // while the msg entries for C do not, so a hint tells that a message was sent, not that it was
    // received.
    child->messageTarget = Wrap<TavixEngine::GameObject>(deaf);
    LogCapture capture;
    ASSERT_TRUE(child->Press(Sample(0, 10, 20)));
    child->Release();
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "hint C", "C up", "C up item", "hint C", "C click",
                              "C click item", "hint C", "C release", "C release item", "hint C", "P release",
                              "P release item", "hint P", "msg PRelease"}));
    EXPECT_FALSE(child->pressed);
}

TEST_F(TouchUIItemTest, AMessageNameOfAMegabyteGoesOutWithoutHarm)
{
    // The name is 1 << 20 = 1048576 characters long. No method on the target answers to it, so the
    // log ends with the hint and has no msg entry.
    child->downMessage = Text(std::string(1 << 20, 'x').c_str());
    ASSERT_TRUE(child->Press(Sample(0, 10, 20)));
    EXPECT_EQ(TakeLog(), (Log{"C down", "C down item", "hint C"}));
}

TEST_F(TouchUIItemTest, AnItemStartingWithoutAManagerLogsTheErrorAndAChildFindsItsParent)
{
    LogCapture capture;
    child->Start();
    EXPECT_EQ(capture.Count(game::names::MissingManagerError), 0);

    TavixEngine::Object::DestroyImmediate(uiManager, false);
    game::sp2dUIItem* orphan = ItemOf(NewBox("orphan", {0, 0, 5}, {1, 1, 0}, NativeObjectOf(child)));
    // Start looks for the parent only on request of this flag, so it is set before the call; until
    // then parentItem stays null.
    orphan->isChildItem = true;
    EXPECT_EQ(orphan->parentItem, nullptr);
    orphan->Start();
    EXPECT_EQ(capture.Count(game::names::MissingManagerError), 1);
    // Both C and P lie above the orphan, and the search stops at C, the first one it meets.
    EXPECT_EQ(orphan->parentItem, child) << "the nearest item above";
}

TEST_F(TouchUIItemTest, APointerSampleReadsAsText)
{
    game::PointerSample sample = Sample(12, 3.5f, -2);
    sample.FromValues(TavixEngine::Stationary, {3.5f, -2}, {0.25f, 1}, 0.125f);
    EXPECT_EQ(sample.finger, 12) << "FromValues keeps the finger";
    // The text gives phase, finger, position, delta and time. Vectors are rounded to one decimal,
    // so 0.25 reads as 0.3, while the time keeps its digits.
    EXPECT_EQ(ravlex::StringToUtf8(sample.ToText()), "Stationary, 12, (3.5, -2.0), (0.3, 1.0), 0.125");

    TavixEngine::TouchPoint touch = ui_test::Touch(9, TavixEngine::Canceled, 7, 8);
    // The touch carries a delta of (5, 5) and the sample still holds (0.25, 1) and time 0.125 from
    // before. The zeros in the text show that FromTouch takes over neither: it resets both.
    touch.m_PositionDelta = {5, 5};
    sample.FromTouch(touch);
    EXPECT_EQ(ravlex::StringToUtf8(sample.ToText()), "Canceled, 9, (7.0, 8.0), (0.0, 0.0), 0");
}

} // namespace
