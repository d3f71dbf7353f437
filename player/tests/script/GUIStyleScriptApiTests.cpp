// TavixEngine.GUIStyle, RectOffset and the native GUI controls through their internal calls: states and offsets
// point into the style's record and indices outside their range answer null, offsets are assigned by index, the
// style's fields read and write the record, measuring answers fixed sizes, and the native button clicks once.
#include "player/tests/script/GUIFrameScriptFixture.h"

#include "core/GUIStyle.h"
#include "scripting/script/Color.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIStyleBindings.h"
#include "scripting/script/GUIWindowBindings.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/WrappedValues.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"
#include "text_gui/gui/GUIWindowState.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// These lists provide the internal calls as plain functions, such as GUIStyle_GetStyleStatePtr, so
// the tests below can pass native arguments and out-of-range values without a script method in
// between.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_CONTROL_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_STYLE_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_WINDOW_CALLS)

class GUIStyleScriptApiTest : public GUIFrameScriptTest
{
protected:
    void SetUp() override
    {
        GUIFrameScriptTest::SetUp();
        style = ravlex::New<TavixEngine::GUIStyle>();
        offset = ravlex::New<TavixEngine::RectOffset>();
    }

    void TearDown() override
    {
        // Both objects own native records, which are released here by hand while the base fixture
        // is still up.
        style->Finalize();
        offset->Finalize();
        GUIFrameScriptTest::TearDown();
    }

    ::GUIStyle& Native() { return *static_cast<::GUIStyle*>(style->m_Ptr); }

    // One script call with a button over the event; the pointer is inside the screen's root clip.
    bool Button(int32_t type, Vector2f pointer, TavixEngine::Rect rect)
    {
        GUIFrameState& state = *GetGUIFrameState();
        GUIEventRecord event;
        event.type = type;
        event.mousePosition = pointer;
        // The order counts: the event is stored first, the clip stack begins on that stored event,
        // and the GUI object opens last. After the call they close in reverse.
        state.SetEvent(event);
        state.GetClipState().Begin(state.GetCurrentEvent());
        // The same object is passed for each call, so a press and the release after it count as
        // the same GUI and the button keeps its identity between the two.
        state.BeginOnGUI(object);
        const bool clicked = GUI_INTERNAL_CALL_DoButton(&rect, content, style->m_Ptr);
        state.EndOnGUI();
        state.GetClipState().Clear();
        return clicked;
    }

    TavixEngine::GUIStyle* style = nullptr;
    TavixEngine::RectOffset* offset = nullptr;
    TavixEngine::GUIContent* content = ravlex::New<TavixEngine::GUIContent>();
    // Kept across calls to Button, because a click is spread over two events.
    GUIObjectState object;
};

TEST_F(GUIStyleScriptApiTest, StatesAndOffsetsPointIntoTheStyleAndOutOfRangeIndicesAnswerNull)
{
    // Addresses are compared and not contents: fresh states could hold equal values, so only the
    // address tells which one was returned.
    for (int32_t i = 0; i < ::GUIStyle::kStateCount; ++i)
        EXPECT_EQ(GUIStyle_GetStyleStatePtr(style, i), &Native().m_States[i]) << i;
    ::RectOffset* const offsets[] = {&Native().m_Border, &Native().m_Margin, &Native().m_Padding,
                                     &Native().m_Overflow};
    // The index order is border 0, margin 1, padding 2, overflow 3. The assignment test relies on
    // it as well.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GUIStyle_GetRectOffsetPtr(style, i), offsets[i]) << i;
    // 8 is the first index past the last state. The two integer extremes would catch a range check
    // whose arithmetic overflows.
    for (int32_t bad : {-1, 8, 9, INT_MIN, INT_MAX})
        EXPECT_EQ(GUIStyle_GetStyleStatePtr(style, bad), nullptr) << bad;
    for (int32_t bad : {-1, 4, INT_MIN, INT_MAX})
        EXPECT_EQ(GUIStyle_GetRectOffsetPtr(style, bad), nullptr) << bad;
}

TEST_F(GUIStyleScriptApiTest, AssignRectOffsetCopiesIntoTheNamedOffsetOnly)
{
    // A reference into the script offset's own record. Writes through it and through the
    // RectOffset setters further down reach the same memory.
    auto& source = *static_cast<::RectOffset*>(offset->m_Ptr);
    source = {1, 2, 3, 4};
    // Index 2 is the padding.
    GUIStyle_AssignRectOffset(style, 2, offset->m_Ptr);
    EXPECT_EQ(Native().m_Padding.m_Left, 1);
    EXPECT_EQ(Native().m_Padding.m_Bottom, 4);
    EXPECT_EQ(Native().m_Border.m_Left, 0);
    EXPECT_EQ(Native().m_Overflow.m_Left, 0);
    // The source changes after the assignment. Padding still reads right = 2 further down, so the
    // assignment copied the values, and the rejected indices wrote no nines anywhere.
    source = {9, 9, 9, 9};
    for (int32_t bad : {-1, 4, 100})
        GUIStyle_AssignRectOffset(style, bad, offset->m_Ptr);
    for (const ::RectOffset* o : {&Native().m_Border, &Native().m_Margin, &Native().m_Overflow})
        EXPECT_EQ(o->m_Left + o->m_Right + o->m_Top + o->m_Bottom, 0);
    EXPECT_EQ(Native().m_Padding.m_Right, 2);

    // RectOffset sides, sums and rectangles of the offset the script made.
    RectOffset_set_left(offset, 3);
    RectOffset_set_right(offset, 5);
    RectOffset_set_top(offset, 7);
    RectOffset_set_bottom(offset, 11);
    EXPECT_EQ(source.m_Left, 3);
    EXPECT_EQ(source.m_Right, 5);
    EXPECT_EQ(source.m_Top, 7);
    EXPECT_EQ(source.m_Bottom, 11);
    // Each side gets its own power of ten, so two swapped getters would change the sum: 3 + 50 +
    // 700 + 11000 = 11753.
    EXPECT_EQ(RectOffset_get_left(offset) + RectOffset_get_right(offset) * 10 + RectOffset_get_top(offset) * 100 +
                  RectOffset_get_bottom(offset) * 1000,
              3 + 50 + 700 + 11000);
    // Horizontal is 3 + 5 = 8, and vertical is 7 + 11 = 18.
    EXPECT_EQ(RectOffset_get_horizontal(offset), 8);
    EXPECT_EQ(RectOffset_get_vertical(offset), 18);
    TavixEngine::Rect r{100, 200, 50, 60};
    const TavixEngine::Rect added = RectOffset_INTERNAL_CALL_Add(offset, &r);
    // Add moves the corner out by left and top and grows the size by both sums: 100 - 3, 200 - 7,
    // 50 + 8, 60 + 18.
    EXPECT_EQ(added.m_XMin, 97.0f);
    EXPECT_EQ(added.m_YMin, 193.0f);
    EXPECT_EQ(added.m_Width, 58.0f);
    EXPECT_EQ(added.m_Height, 78.0f);
    const TavixEngine::Rect removed = RectOffset_INTERNAL_CALL_Remove(offset, &r);
    // Remove starts from the same r, so this also shows that Add left its argument alone: 100 + 3,
    // 200 + 7, 50 - 8, 60 - 18.
    EXPECT_EQ(removed.m_XMin, 103.0f);
    EXPECT_EQ(removed.m_YMin, 207.0f);
    EXPECT_EQ(removed.m_Width, 42.0f);
    EXPECT_EQ(removed.m_Height, 42.0f);
}

TEST_F(GUIStyleScriptApiTest, FieldsReadAndWriteTheRecord)
{
    // The accented letter is one UTF-16 unit in the script string and two UTF-8 bytes in the
    // record, so the round trip checks the conversion both ways.
    GUIStyle_set_name(style, ravlex::StringNew("box \xC3\xA9"));
    EXPECT_EQ(Native().m_Name, "box \xC3\xA9");
    EXPECT_EQ(ravlex::StringToUtf8(GUIStyle_get_name(style)), "box \xC3\xA9");
    GUIStyle_set_alignment(style, 7);
    GUIStyle_set_wordWrap(style, true);
    GUIStyle_set_fixedHeight(style, 21.5f);
    GUIStyle_set_stretchWidth(style, false);
    GUIStyle_set_stretchHeight(style, true);
    GUIStyle_set_fontStyle(style, 2);
    TavixEngine::Vector2 contentOffset{3.0f, -4.0f};
    GUIStyle_INTERNAL_set_contentOffset(style, &contentOffset);
    // These two fields are written into the record directly, so their getters are checked without
    // relying on the setters.
    Native().m_ImagePosition = 3;
    Native().m_FixedWidth = 40.0f;
    EXPECT_EQ(Native().m_Alignment, 7);
    EXPECT_TRUE(GUIStyle_get_wordWrap(style));
    EXPECT_EQ(GUIStyle_get_fixedHeight(style), 21.5f);
    EXPECT_EQ(GUIStyle_get_fixedWidth(style), 40.0f);
    EXPECT_FALSE(GUIStyle_get_stretchWidth(style));
    EXPECT_TRUE(GUIStyle_get_stretchHeight(style));
    EXPECT_EQ(Native().m_FontStyle, 2);
    EXPECT_EQ(Native().m_ContentOffset.x, 3.0f);
    EXPECT_EQ(Native().m_ContentOffset.y, -4.0f);
    EXPECT_EQ(GUIStyle_get_imagePosition(style), 3);

    // A state read through its pointer takes a text colour; a null font or texture clears the reference.
    auto* state = ravlex::New<TavixEngine::GUIStyleState>();
    // The wrapper is pointed at state 5 of the style, so the calls below write into the style's
    // record.
    state->m_Ptr = GUIStyle_GetStyleStatePtr(style, 5);
    TavixEngine::Color color{0.25f, 0.5f, 0.75f, 1.0f};
    GUIStyleState_INTERNAL_set_textColor(state, &color);
    EXPECT_EQ(Native().m_States[5].m_TextColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // The neighbouring state keeps its opaque black, so the write went to one state alone.
    EXPECT_EQ(Native().m_States[4].m_TextColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // A nonzero reference is planted first; otherwise clearing it to 0 could not be observed.
    Native().m_States[5].m_Background = 12345;
    GUIStyleState_SetBackgroundInternal(state, nullptr);
    EXPECT_EQ(Native().m_States[5].m_Background, 0);
    EXPECT_EQ(GUIStyleState_GetBackgroundInternal(state), nullptr);
    Native().m_Font = 54321;
    // A reference that leads to no font answers null, and the getter does not fail on it.
    EXPECT_EQ(GUIStyle_GetFontInternal(style), nullptr);
    GUIStyle_SetFontInternal(style, nullptr);
    EXPECT_EQ(Native().m_Font, 0);

    // Both fixed sizes set: measuring answers them.
    TavixEngine::Vector2 size{};
    // The width of 40 and the height of 21.5 were set above. With both fixed, the content does not
    // influence the result.
    GUIStyle_Internal_CalcSize(style->m_Ptr, content, &size);
    EXPECT_EQ(size.x, 40.0f);
    EXPECT_EQ(size.y, 21.5f);
    // Neither result can be -1, so an output the call forgot to write would show.
    float minWidth = -1.0f;
    float maxWidth = -1.0f;
    GUIStyle_Internal_CalcMinMaxWidth(style->m_Ptr, content, &minWidth, &maxWidth);
    EXPECT_EQ(minWidth, 40.0f);
    EXPECT_EQ(maxWidth, 40.0f);
    // The offered width of 300 does not matter when the height is fixed.
    EXPECT_EQ(GUIStyle_Internal_CalcHeight(style->m_Ptr, content, 300.0f), 21.5f);
}

TEST_F(GUIStyleScriptApiTest, TheNativeButtonClicksOnceThroughItsInternalCall)
{
    // The button covers x from 30 up to 80 and y from 40 up to 60.
    const TavixEngine::Rect rect{30, 40, 50, 20};
    EXPECT_FALSE(Button(kGUIEventPointerDown, Vector2f(31, 41), rect));
    // The press makes the button the hot control. The release uses that to know that the press
    // began on it.
    EXPECT_NE(GetGUISharedState().hotControl, 0);
    // (79, 59) lies just inside the far corner. A click is answered on release, not on press.
    EXPECT_TRUE(Button(kGUIEventPointerUp, Vector2f(79, 59), rect));
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    EXPECT_FALSE(Button(kGUIEventPointerDown, Vector2f(35, 45), rect));
    // x = 80 is 30 + 50, the first position outside, so the right edge does not belong to the
    // button.
    EXPECT_FALSE(Button(kGUIEventPointerUp, Vector2f(80, 45), rect));  // released just past the right edge
    // The hot control is given up even when the release misses; otherwise the button would go on
    // holding the pointer.
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    // Without a style record the call does nothing.
    TavixEngine::Rect copy = rect;
    EXPECT_FALSE(GUI_INTERNAL_CALL_DoButton(&copy, content, nullptr));
    GUI_INTERNAL_CALL_DoLabel(&copy, content, nullptr);
}

TEST_F(GUIStyleScriptApiTest, WindowsRegisterMoveAndAnswerTheirRectsThroughTheirInternalCalls)
{
    GUIFrameState& state = *GetGUIFrameState();
    auto* title = ravlex::New<TavixEngine::GUIContent>(ravlex::StringNew("Inventory"));
    TavixEngine::Rect rect{12, 34, 150, 90};
    // Asked for before any window is registered, an ID answers an all-zero rectangle and raises
    // nothing.
    const TavixEngine::Rect none = GUILayoutUtility_Internal_GetWindowRect(8);
    EXPECT_EQ(none.m_XMin + none.m_YMin + none.m_Width + none.m_Height, 0.0f);
    const TavixEngine::Rect placed = GUI_INTERNAL_CALL_DoWindow(8, &rect, style, title, style, nullptr, true);
    EXPECT_EQ(placed.m_XMin, 12.0f);
    EXPECT_EQ(placed.m_Height, 90.0f);
    // An assertion, because the next line reaches through the pointer.
    ASSERT_NE(state.m_WindowState, nullptr);
    // The reference is used until the end of the test: later calls with ID 8 update this same
    // window and do not add another.
    const GUIWindow& window = *state.m_WindowState->GetWindows()[0];
    EXPECT_EQ(window.id, 8);
    // "Inventory" has nine characters.
    EXPECT_EQ(window.title.text.length, 9);
    EXPECT_EQ(window.forceRect, 1);
    EXPECT_NE(window.style, 0u);
    // No skin was passed, so its handle is 0, while the style's handle above is set.
    EXPECT_EQ(window.skin, 0u);

    TavixEngine::Rect moved{40, 50, 60, 70};
    GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(8, &moved);
    const TavixEngine::Rect read = GUILayoutUtility_Internal_GetWindowRect(8);
    EXPECT_EQ(read.m_XMin, 40.0f);
    EXPECT_EQ(read.m_YMin, 50.0f);
    EXPECT_EQ(read.m_Width, 60.0f);
    EXPECT_EQ(read.m_Height, 70.0f);
    // The moved rectangle wins over the caller's for one call. The next call takes the caller's x
    // of 12 again, so a script that keeps passing its old rectangle would undo the move.
    EXPECT_EQ(GUI_INTERNAL_CALL_DoWindow(8, &rect, style, title, style, nullptr, false).m_XMin, 40.0f);
    EXPECT_EQ(GUI_INTERNAL_CALL_DoWindow(8, &rect, style, title, style, nullptr, false).m_XMin, 12.0f);
    // A null title is the empty content.
    GUI_INTERNAL_CALL_DoWindow(8, &rect, style, nullptr, style, nullptr, false);
    EXPECT_EQ(window.title.text.length, 0);
    // The flag-driven draw without a record draws nothing.
    GUIStyle_Internal_Draw(content, nullptr);
    // Arguments that exist but name no style have to be harmless as well, not just a null pointer.
    TavixEngine::Internal_DrawArguments empty;
    GUIStyle_Internal_Draw(content, &empty);

    // The window holds handles to its style, so they are released before the state is deleted. The
    // pointer is then cleared so that nothing reaches the deleted state during teardown.
    state.m_WindowState->ReleaseHandles();
    GUIWindowState::Delete(state.m_WindowState);
    state.m_WindowState = nullptr;
}

} // namespace
