// Tests of GUIFrameState: control IDs from the shared counter and from an object's list across passes, the used
// event, the keyboard-focus summary of a key-down pass, Tab and back-tab over the summaries, the event-type
// filters, the call bracket's resets, and a script-owned current event that goes away.
#include "text_gui/gui/GUIFrameState.h"

#include <gtest/gtest.h>

#include <vector>

#include "text_gui/gui/GUIEventRecord.h"

namespace
{
// Each test gets a fresh GUIFrameState, but the hot control and the ID counter live in
// GetGUISharedState(), outside the fixture. IDs therefore depend on which tests ran before, and
// the tests compare them with earlier results or with nextControlID, not with fixed numbers.
class GUIFrameStateTest : public testing::Test
{
protected:
    // The filter test leaves its last hot control, 5, in the shared state. Without this reset, a
    // later test would have its pointer events filtered as if another control held the pointer.
    void TearDown() override { GetGUISharedState().hotControl = 0; }

    // One script call over the event type, asking for the hints in order.
    std::vector<int32_t> Pass(GUIObjectState& object, int32_t type, const std::vector<int32_t>& hints,
                              int32_t focusType = kGUIFocusPassive)
    {
        GUIEventRecord event;
        event.type = type;
        // SetEvent writes the values into the state's current record, so the local event can go
        // out of scope. It comes before the requests because their answer depends on the event's
        // type: a used event gives -1.
        state.SetEvent(event);
        // This rewinds the object's cursor to 0, so each pass searches the recorded hints from the
        // start. Without the rewind a second pass would search behind the last entry and append
        // new IDs.
        state.BeginOnGUI(object);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(state.GetControlID(hint, focusType));
        // This pairs with BeginOnGUI. It leaves the state without a current object, so IDs asked
        // for between passes come from the shared counter.
        state.EndOnGUI();
        return ids;
    }

    GUIFrameState state;
};

// BeginOnGUI is not called here, so there is no object list to match against. Hint 1 is asked for
// twice and still gets two different IDs.
TEST_F(GUIFrameStateTest, OutsideAnyCallIDsComeFromTheSharedCounter)
{
    const int32_t first = state.GetControlID(1, kGUIFocusPassive);
    EXPECT_EQ(state.GetControlIDWithRect(1, kGUIFocusKeyboard, Rectf(0, 0, 5, 5)), first + 1);
    EXPECT_EQ(state.GetControlID(7, kGUIFocusPassive), first + 2);
    // nextControlID is the ID that will be handed out next, so three requests move it by exactly
    // three and reading it uses nothing up.
    EXPECT_EQ(GetGUISharedState().nextControlID, first + 3);
}

TEST_F(GUIFrameStateTest, TheSameHintsInTheSameOrderGetTheSameIDsInEveryPass)
{
    GUIObjectState object;
    // Hint 10 occurs twice on purpose: a repeated hint gets an entry of its own instead of sharing
    // the first one's ID.
    const std::vector<int32_t> hints = {10, 20, 10};
    const std::vector<int32_t> layout = Pass(object, kGUIEventLayoutPass, hints);
    EXPECT_EQ(layout[1], layout[0] + 1);
    EXPECT_EQ(layout[2], layout[0] + 2);
    for (int32_t type : {kGUIEventDraw, kGUIEventPointerDown, kGUIEventLayoutPass, kGUIEventDraw})
        EXPECT_EQ(Pass(object, type, hints), layout) << type;
    // Five passes made fifteen requests, yet the list holds only the three entries of the first
    // pass. Matching requests reuse entries, and a second layout pass does not start the list
    // again.
    EXPECT_EQ(object.controls.Size(), 3u);
}

TEST_F(GUIFrameStateTest, AMissingControlIsSkippedAndOneHintTakesTheRecordedIDsInOrder)
{
    GUIObjectState object;
    const std::vector<int32_t> distinct = Pass(object, kGUIEventLayoutPass, {10, 20, 30});
    // Hint 10 matches entry 0, then the search for 30 runs on from there, passes over the entry of
    // 20 and takes entry 2. The control after the missing one keeps its ID.
    EXPECT_EQ(Pass(object, kGUIEventDraw, {10, 30}), (std::vector<int32_t>{distinct[0], distinct[2]}));

    GUIObjectState buttons;
    const std::vector<int32_t> three = Pass(buttons, kGUIEventLayoutPass, {7, 7, 7});
    EXPECT_EQ(Pass(buttons, kGUIEventDraw, {7, 7}), (std::vector<int32_t>{three[0], three[1]}));
    // A new order appends: 8 is new, then 7 is looked up after it.
    const int32_t next = GetGUISharedState().nextControlID;
    // The search for 8 finds nothing, so 8 is appended and the cursor moves behind it. The three
    // recorded 7s now lie before the cursor and cannot be reused, so 7 is appended as well.
    EXPECT_EQ(Pass(buttons, kGUIEventDraw, {8, 7}), (std::vector<int32_t>{next, next + 1}));
    EXPECT_EQ(buttons.controls.Size(), 5u);
}

TEST_F(GUIFrameStateTest, AUsedEventAnswersMinusOneAndRecordsNothing)
{
    GUIObjectState object;
    const int32_t next = GetGUISharedState().nextControlID;
    EXPECT_EQ(Pass(object, kGUIEventConsumed, {10, 20}), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(object.controls.Size(), 0u);
    // The counter stands still too, so a pass over a used event does not shift the IDs that later
    // new controls receive.
    EXPECT_EQ(GetGUISharedState().nextControlID, next);
}

TEST_F(GUIFrameStateTest, AKeyDownPassSummarisesTheFocusableControlsAroundTheFocusedOne)
{
    GUIObjectState object;
    // Focus types in call order: keyboard, passive, keyboard, platform, 5 (focusable), keyboard.
    const std::vector<int32_t> focusTypes = {kGUIFocusKeyboard, kGUIFocusPassive, kGUIFocusKeyboard,
                                             kGUIFocusPlatform, 5, kGUIFocusKeyboard};
    // Pass() cannot serve here: it gives one focus type to all its controls and has no place to
    // change m_Enabled inside the call bracket.
    auto run = [&](int32_t type, int32_t enabled) {
        GUIEventRecord event;
        event.type = type;
        state.SetEvent(event);
        state.BeginOnGUI(object);
        // This has to follow BeginOnGUI, which sets m_Enabled back to 1.
        state.m_Enabled = enabled;
        std::vector<int32_t> ids;
        for (size_t i = 0; i < focusTypes.size(); ++i)
            ids.push_back(state.GetControlID(static_cast<int32_t>(100 + i), focusTypes[i]));
        state.EndOnGUI();
        return ids;
    };
    const std::vector<int32_t> ids = run(kGUIEventLayoutPass, 1);
    // A layout pass records the IDs but builds no focus summary, so first still holds -1, the
    // value for no control.
    EXPECT_EQ(object.first, -1);

    // With ids[2] focused, the focusable controls are 0, 2, 4 and 5. The passive ids[1] and the
    // platform-type ids[3] are passed over, which makes ids[0] the previous and ids[4] the next
    // control.
    state.m_KeyboardControl = ids[2];
    run(kGUIEventKeyPress, 1);
    EXPECT_EQ(object.first, ids[0]);
    EXPECT_EQ(object.previous, ids[0]);
    EXPECT_EQ(object.next, ids[4]);
    EXPECT_EQ(object.last, ids[5]);
    EXPECT_EQ(object.hasFocus, 1);
    // The scan ran on past the next control: ids[5] came after ids[4] and could only move last.
    EXPECT_EQ(object.scanState, GUIObjectState::kAfterNext);

    // Focus elsewhere: every focusable control is before it.
    state.m_KeyboardControl = 9999;
    run(kGUIEventKeyPress, 1);
    EXPECT_EQ(object.first, ids[0]);
    EXPECT_EQ(object.previous, ids[5]);
    // previous moves along with each focusable control until the focused one turns up. Here it
    // never does, so previous ends on ids[5] and next is never filled.
    EXPECT_EQ(object.next, -1);
    EXPECT_EQ(object.hasFocus, 0);

    // A disabled GUI and other events leave the summary empty.
    run(kGUIEventKeyPress, 0);
    // The run before left ids[0] here, so -1 also shows that a new pass clears the old summary
    // before anything is gathered.
    EXPECT_EQ(object.first, -1);
    EXPECT_EQ(object.last, -1);
}

// The function finds the object that has the focus and answers its next or previous control. If
// there is none, it moves on to the neighbouring objects' first or last control, wrapping at the
// ends of the list. The answer 0 means that no control can take the focus.
TEST(FindNextKeyboardControl, ForwardAndBackwardWrapOverTheLists)
{
    struct List
    {
        // A value of -1 means no such control. {1, 3, -1, 2, true} is a list from 1 to 3 with the
        // focus on 1: nothing before it, and 2 after it.
        int32_t first, last, previous, next;
        bool focus;
    };
    struct Case
    {
        const char* name;
        std::vector<List> lists;
        bool forward;
        int32_t expect;
    };
    const List plain0{1, 3, -1, -1, false};
    const List plain1{5, 7, -1, -1, false};
    const List none{-1, -1, -1, -1, false};
    // In the row with the empty list, list 0 has the focus but no next control, list 1 has first
    // -1 and is skipped, and list 2 answers its first, 8. In the first row the search comes back
    // round to the only list and answers 11.
    const Case cases[] = {
        {"only list, focus on its last: wraps to its first", {{11, 13, 12, -1, true}}, true, 11},
        {"next in the focused list", {{1, 3, -1, 2, true}, plain1}, true, 2},
        {"end of the first list: first of the second", {{1, 3, 2, -1, true}, plain1}, true, 5},
        {"end of the last list: first of the first", {plain0, {5, 7, 6, -1, true}}, true, 1},
        {"a list without focusable controls is passed over", {{1, 3, 2, -1, true}, none, {8, 9, -1, -1, false}},
         true, 8},
        {"no focus forward: first of list 0", {plain0, plain1}, true, 1},
        {"previous in the focused list", {plain0, {5, 7, 6, -1, true}}, false, 6},
        {"start of the first list: last of the last", {{1, 3, -1, 2, true}, plain1}, false, 7},
        {"start of the second list: last of the first", {plain0, {5, 7, -1, 6, true}}, false, 3},
        {"no focus backward: last of the last list", {plain0, plain1}, false, 7},
        {"nothing focusable forward", {none, none}, true, 0},
        {"nothing focusable backward", {none, none}, false, 0},
        {"no lists", {}, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The vector gets its full size before any address is taken. Growing it inside the loop
        // could move the objects and leave the collected pointers dangling.
        std::vector<GUIObjectState> objects(c.lists.size());
        std::vector<GUIObjectState*> pointers;
        for (size_t i = 0; i < c.lists.size(); ++i)
        {
            objects[i].first = c.lists[i].first;
            objects[i].last = c.lists[i].last;
            objects[i].previous = c.lists[i].previous;
            objects[i].next = c.lists[i].next;
            objects[i].hasFocus = c.lists[i].focus ? 1 : 0;
            pointers.push_back(&objects[i]);
        }
        EXPECT_EQ(FindNextKeyboardControl(pointers, c.forward), c.expect);
    }
}

TEST_F(GUIFrameStateTest, TheEventTypeFiltersFollowEnabledHotControlPointerAndFocus)
{
    struct Case
    {
        int32_t enabled;
        int32_t hot;
        bool inside;
        int32_t id;
        int32_t keyboard;
        int32_t type;
        int32_t expect;
    };
    const int32_t I = kGUIEventIgnored;
    const Case cases[] = {
        // No hot control: as the plain type.
        {1, 0, true, 6, 0, kGUIEventPointerDown, kGUIEventPointerDown},
        {1, 0, false, 6, 0, kGUIEventPointerDown, I},
        {1, 0, false, 6, 0, kGUIEventPointerUp, I},
        {1, 0, false, 6, 0, kGUIEventPointerPositioned9, I},
        {1, 0, false, 6, 0, kGUIEventPointerPositioned10, I},
        {1, 0, false, 6, 0, kGUIEventPointerDrag, kGUIEventPointerDrag},
        {1, 0, false, 6, 0, kGUIEventKeyPress, kGUIEventKeyPress},
        {0, 0, true, 6, 0, kGUIEventPointerDown, I},
        {0, 0, true, 6, 0, kGUIEventKeyPress, I},
        {0, 0, true, 6, 0, kGUIEventDraw, kGUIEventDraw},
        {0, 0, true, 6, 0, kGUIEventLayoutPass, kGUIEventLayoutPass},
        {0, 0, true, 6, 0, kGUIEventConsumed, kGUIEventConsumed},
        // Control 5 hot: pointer events reach it, or anyone while the pointer is inside.
        {1, 5, false, 5, 0, kGUIEventPointerDrag, kGUIEventPointerDrag},
        {1, 5, false, 6, 0, kGUIEventPointerDrag, I},
        {1, 5, true, 6, 0, kGUIEventPointerDrag, kGUIEventPointerDrag},
        {1, 5, false, 6, 6, kGUIEventPointerDown, I},
        {0, 5, true, 5, 0, kGUIEventPointerDrag, I},
        // Key and scroll events also reach the keyboard control.
        {1, 5, false, 6, 6, kGUIEventKeyPress, kGUIEventKeyPress},
        {1, 5, false, 6, 7, kGUIEventKeyPress, I},
        {1, 5, false, 5, 0, kGUIEventKeyRelease, kGUIEventKeyRelease},
        {1, 5, false, 6, 6, kGUIEventWheelScroll, kGUIEventWheelScroll},
        {0, 5, true, 5, 5, kGUIEventKeyPress, I},
        // Drawing and later types always pass while a control is hot.
        {0, 5, false, 6, 0, kGUIEventDraw, kGUIEventDraw},
        {0, 5, false, 6, 0, kGUIEventPointerPositioned9, kGUIEventPointerPositioned9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " hot " << c.hot << " inside " << c.inside
                                        << " id " << c.id << " keyboard " << c.keyboard << " type " << c.type);
        GUIEventRecord event;
        event.type = c.type;
        // The pointer stays at (5, 5) in all cases. Being outside is produced by pushing a clip
        // rectangle from (100, 100) to (110, 110), because the filters ask the clip state whether
        // the pointer is inside.
        event.mousePosition = Vector2f(5, 5);
        GUIClipState& clip = state.GetClipState();
        clip.Begin(event);
        if (!c.inside)
            clip.Push(event, Rectf(100, 100, 10, 10), {}, {}, false);
        // This checks the setup itself: if the clip state disagreed with the case, the expected
        // event type below would prove nothing.
        ASSERT_EQ(clip.IsMouseInside(), c.inside);
        // The fields are set directly, with no BeginOnGUI, since that call would put m_Enabled
        // back to 1.
        state.m_Enabled = c.enabled;
        state.m_KeyboardControl = c.keyboard;
        GetGUISharedState().hotControl = c.hot;
        EXPECT_EQ(state.GetEventTypeForControl(event, c.id), c.expect);
        // GetEventType takes no control ID, so it is compared only where no control is hot and the
        // ID plays no part.
        if (c.hot == 0)
        {
            EXPECT_EQ(state.GetEventType(event), c.expect);
        }
        // This drops the pushed rectangle so that the next case starts from an empty clip stack.
        clip.Clear();
    }
}

TEST_F(GUIFrameStateTest, EveryCallStartsFromTheDefaultsAndCountsTheNesting)
{
    GUIObjectState outer;
    GUIObjectState inner;
    // These fields get values that differ from the defaults, so the checks after BeginOnGUI can
    // tell a reset from a value that was left alone.
    state.m_Enabled = 0;
    state.m_Changed = 1;
    state.m_ContentColor = ColorRGBAf(0.5f, 0, 0, 1);
    state.m_Depth = 9;
    outer.cursor = 3;
    state.BeginOnGUI(outer);
    EXPECT_EQ(state.m_Enabled, 1);
    EXPECT_EQ(state.m_Changed, 0);
    EXPECT_EQ(state.m_ContentColor, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(state.m_Depth, 1);
    EXPECT_EQ(outer.cursor, 0);
    EXPECT_EQ(state.GetCurrentObjectState(), &outer);
    EXPECT_EQ(state.m_GUIDepth, 1);
    state.BeginOnGUI(inner);
    EXPECT_EQ(state.m_GUIDepth, 2);
    state.EndOnGUI();
    // Each BeginOnGUI needs its own EndOnGUI. Only when the outer call ends does the depth reach 0
    // and the current object become null.
    state.EndOnGUI();
    EXPECT_EQ(state.m_GUIDepth, 0);
    EXPECT_EQ(state.GetCurrentObjectState(), nullptr);
}

TEST_F(GUIFrameStateTest, AForgottenScriptRecordGivesWayToTheStatesOwn)
{
    // The tests below compare addresses, because the question is which record is current and not
    // what it contains.
    GUIEventRecord* own = &state.GetCurrentEvent();
    GUIEventRecord* script = NewGUIEventRecord();
    state.SetCurrentEvent(script);
    EXPECT_EQ(&state.GetCurrentEvent(), script);
    GUIEventRecord press;
    press.type = kGUIEventPointerDown;
    press.SetCommandName("Copy");
    // SetEvent fills whichever record is current and does not replace it, so the script's record
    // receives both the type and the command name.
    state.SetEvent(press);
    EXPECT_EQ(script->Type(), kGUIEventPointerDown);
    EXPECT_STREQ(script->commandName, "Copy");
    // Another record going away changes nothing; the current one going away restores the state's own.
    GUIEventRecord other;
    state.ForgetEvent(&other);
    EXPECT_EQ(&state.GetCurrentEvent(), script);
    // The state must forget the record before it is deleted, or it would go on pointing at freed
    // memory.
    state.ForgetEvent(script);
    DeleteGUIEventRecord(script);
    EXPECT_EQ(&state.GetCurrentEvent(), own);
    state.SetEvent(press);
    EXPECT_EQ(own->Type(), kGUIEventPointerDown);
}
}
