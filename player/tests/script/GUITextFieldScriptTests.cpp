// Text fields on the on-screen keyboard through the real GUI dispatcher and native GUI state, with a stand-in for
// the shell's keyboard delegate: the editing state's operations and scroll tracking on a fixed-metric font, the
// keyboard script class over the bridge, the field's keyboard sequences, masking, limits and bad input.
#include "player/tests/script/GUIDispatcherScriptFixture.h"

#include "core/CopyBuffer.h"
#include "core/GUIStyle.h"
#include "core/RequiredHook.h"
#include "platform_ios/TouchScreenKeyboardIPhone.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/script/EditableTextState.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/TouchScreenKeyboard.h"
#include "scripting/script/WrappedValues.h"
#include "scripting/tests/RaisedText.h"
#include "tests/support/LogCapture.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "text_gui/text/UTF16String.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gui_text_field_test {

// The body of the panel's OnGUI. A test puts a lambda here and the dispatcher runs it for the
// events it delivers, so one scene sees layout, input and drawing and tells them apart by the
// current event type.
inline std::function<void()> gScene;

struct Panel : TavixEngine::MonoBehaviour {
    void OnGUI()
    {
        // The scene is empty between tests, and calling an empty std::function would throw.
        if (gScene)
            gScene();
    }
};

// The shell's keyboard as the bridge reaches it: every show with its options, and the states a test sets.
struct ShownKeyboard
{
    int32_t type;
    bool autocorrection, multiline, secure, alert;
    std::string text, placeholder;
};
// What the shell's keyboard would know. Tests play the user by writing text, done or canceled
// here; shown and hides record what the engine asked for.
struct StandInKeyboard
{
    std::vector<ShownKeyboard> shown;
    int hides = 0;
    std::string text;
    bool active = false, done = false, canceled = false, inputHidden = false;
};
inline StandInKeyboard gKeyboard;

// The lambdas capture nothing and work on gKeyboard, so resetting that one object gives a fresh
// keyboard without installing the calls again.
inline OnScreenKeyboardShellCalls StandInCalls()
{
    OnScreenKeyboardShellCalls calls;
    calls.show = [](int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                    const char* placeholder) {
        // The C strings are copied into std::string members, so the record stays valid after the
        // caller's buffers are gone.
        gKeyboard.shown.push_back({type, autocorrection, multiline, secure, alert, text, placeholder});
        gKeyboard.text = text;
        gKeyboard.active = true;
        // A new showing must not inherit the end of the previous one, or a field would take it as
        // finished at once.
        gKeyboard.done = gKeyboard.canceled = false;
    };
    calls.hide = [] {
        // Hiding ends the keyboard as done and not as canceled, and it leaves the text in place.
        ++gKeyboard.hides;
        gKeyboard.active = false;
        gKeyboard.done = true;
    };
    calls.setText = [](const char* text) { gKeyboard.text = text; };
    calls.getText = [] { return gKeyboard.text; };
    calls.isActive = [] { return gKeyboard.active; };
    calls.isDone = [] { return gKeyboard.done; };
    calls.wasCanceled = [] { return gKeyboard.canceled; };
    calls.setInputHidden = [](bool hidden) { gKeyboard.inputHidden = hidden; };
    return calls;
}

// Every style draw with a control ID: the rectangle and the content's text at that moment.
struct Drawn
{
    int32_t id;
    std::u16string text;
};
// Filled while drawing and emptied by the fixture's Draw, so after a Draw it describes that
// repaint alone.
inline std::vector<Drawn> gDrawn;

// Takes the place of the style's draw call. The parameters have to match the type tag that SetUp
// registers it with.
inline void RecordingDraw2(void* style, TavixEngine::Rect* rect, TavixEngine::GUIContent* content, int32_t id,
                           bool on)
{
    // The text is copied during the call because the content changes afterwards: a masked field
    // holds its mask just for the drawing, and the scratch content is reused.
    gDrawn.push_back({id, content != nullptr && content->text != nullptr ? std::u16string(content->text->View())
                                                                          : u"<null>"});
    // After recording, the call goes on to the native drawing, so the field still gets its normal
    // draw. Without a frame state it records and stops there.
    if (GUIFrameState* state = GetGUIFrameState())
        GUIStyleDrawWithControlID(*state, *static_cast<::GUIStyle*>(style),
                                  Rectf(rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height),
                                  GetNativeGUIContent(content), id, on);
}

} // namespace gui_text_field_test

RAVLEX_DECLARE_CLASS(gui_text_field_test::Panel)
RAVLEX_DEFINE_CLASS(gui_text_field_test::Panel, "Assembly-CSharp.dll", "Game", "GUITextFieldPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Registers the method under its name, which is how the dispatcher can find OnGUI on the
    // panel.
    RAVLEX_METHOD(OnGUI);
}

namespace {
using gui_text_field_test::gDrawn;
using gui_text_field_test::gKeyboard;
using gui_text_field_test::gScene;
using TavixEngine::EditableTextState;
using TavixEngine::GUI;
using TavixEngine::GUIContent;
using TavixEngine::GUIUtility;
using TavixEngine::TouchScreenKeyboard;
using ScriptRect = TavixEngine::Rect;
using ScriptStyle = TavixEngine::GUIStyle;

ravlex::String* S(const char16_t* text)
{
    return ravlex::StringNewUtf16(std::u16string_view(text));
}

// A null string becomes a visible marker, so a failed comparison tells null from empty.
std::u16string U(ravlex::String* text)
{
    return text != nullptr ? std::u16string(text->View()) : u"<null>";
}

class GUITextFieldTest : public GUIDispatcherScriptTest
{
protected:
    void SetUp() override
    {
        GUIDispatcherScriptTest::SetUp();
        RegisterTouchScreenKeyboardScriptBindings();
        // Registered after the base setup, so that this function is the one behind the draw call
        // scripts make. The pointer is passed untyped; the tag that follows carries the signature.
        ravlex::ScriptRuntimeAddInternalCall(
            "TavixEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,TavixEngine.Rect&,TavixEngine.GUIContent,"
            "System.Int32,System.Boolean)",
            reinterpret_cast<const void*>(&gui_text_field_test::RecordingDraw2),
            ravlex::InternalCallTypeTag<void(void*, TavixEngine::Rect*, TavixEngine::GUIContent*, int32_t, bool)>());
        SetOnScreenKeyboardShellCalls(gui_text_field_test::StandInCalls());
        gKeyboard = {};
        gDrawn.clear();
        gScene = nullptr;
        // -1 means that no field owns the keyboard. The value sits in shared GUI state and would
        // survive into the next test, so it is reset here and in TearDown.
        GUI::Get().touchTextFieldID = -1;
        SetCopyBuffer("");
        ::GameObject* gameObject = MakeGameObject("Panel");
        // The panel gives the dispatcher something to call; without it Draw and Input would never
        // reach the scene.
        AddScript(gameObject, ravlex::ClassOf<gui_text_field_test::Panel>());
        style = ravlex::New<ScriptStyle>();
    }

    void TearDown() override
    {
        // The scene captures a test's local variables by reference. Those are gone by now, so the
        // lambda must not run again.
        gScene = nullptr;
        GUI::Get().touchTextFieldID = -1;
        // An empty set of calls disconnects the shell's keyboard for whatever runs next.
        SetOnScreenKeyboardShellCalls({});
        GUIDispatcherScriptTest::TearDown();
    }

    static void Tap(float x, float y)
    {
        Input(kGUIEventPointerDown, x, y);
        Input(kGUIEventPointerUp, x, y);
    }
    static void Draw()
    {
        // Emptied first, so the list holds the draws of this repaint and no earlier ones.
        gDrawn.clear();
        Repaint();
    }
    static int32_t KeyboardControl()
    {
        // Without a frame state the answer is 0, the same as when no control has the keyboard.
        GUIFrameState* state = GetGUIFrameState();
        return state != nullptr ? state->m_KeyboardControl : 0;
    }
    static bool Changed()
    {
        GUIFrameState* state = GetGUIFrameState();
        return state != nullptr && state->m_Changed != 0;
    }

    // A skin whose text-field style is the test's style.
    TavixEngine::GUISkin* MakeSkin()
    {
        MonoBehaviour* component = AddScript(nullptr, ravlex::ClassOf<TavixEngine::GUISkin>());
        auto* skin = static_cast<TavixEngine::GUISkin*>(component->GetInstance());
        // Slot 5 is the text-field slot, so fields that take no explicit style draw with the one
        // the test can adjust.
        skin->SetSlot(5, style);
        return skin;
    }

    static ::GUIStyle& Native(ScriptStyle* s) { return *static_cast<::GUIStyle*>(s->m_Ptr); }

    // A state over the text, with cursor and selection set.
    static EditableTextState* State(const char16_t* text, int32_t cursor, int32_t select, bool multiline = false)
    {
        // Style and position are left unset. Tests that insert text or compute scrolling have to
        // fill them in first.
        auto* state = ravlex::New<EditableTextState>();
        state->content->text = S(text);
        state->cursorIndex = cursor;
        state->selectIndex = select;
        state->multiline = multiline;
        return state;
    }

    ScriptStyle* style = nullptr;
};

// --- Editing state -----------------------------------------------------------------------------------------

TEST_F(GUITextFieldTest, EditingOperationsOnTextCursorAndSelection)
{
    enum class Op { GainFocus, RemoveSelection, InsertXY, PasteEmpty, Sync };
    struct Case
    {
        const char* what;
        const char16_t* text;
        int32_t cursor, select;
        bool multiline;
        Op op;
        const char16_t* expectText;
        int32_t expectCursor, expectSelect;
        // Operations that return nothing leave the answer at its initial false, so their rows
        // expect false.
        bool expectAnswer;  // of the operations that answer
    };
    // The selection is the span between the two indices, in either order. Removing 1..4 from
    // "abcdef" leaves "aef" with both indices at 1. In "abc" an index of 9 is first lowered to 3,
    // so 1..3 goes and "a" remains. Inserting over 5..1 leaves "af", and the two new units put the
    // cursor at 1 + 2 = 3.
    const Case cases[] = {
        {"single-line focus selects all", u"hello", 3, 3, false, Op::GainFocus, u"hello", 0, 5, false},
        {"multi-line focus puts the cursor at 0", u"hello", 3, 4, true, Op::GainFocus, u"hello", 0, 0, false},
        {"cursor after selection end", u"abcdef", 4, 1, false, Op::RemoveSelection, u"aef", 1, 1, true},
        {"cursor before selection end", u"abcdef", 1, 4, false, Op::RemoveSelection, u"aef", 1, 1, true},
        {"nothing selected", u"abcdef", 2, 2, false, Op::RemoveSelection, u"abcdef", 2, 2, false},
        {"indices above the text are lowered first", u"abc", 9, 1, false, Op::RemoveSelection, u"a", 1, 1, true},
        {"insert at a bare cursor", u"abcd", 2, 2, false, Op::InsertXY, u"abXYcd", 4, 4, false},
        {"insert replaces the selection", u"abcdef", 5, 1, false, Op::InsertXY, u"aXYf", 3, 3, false},
        {"insert at the end", u"ab", 2, 2, false, Op::InsertXY, u"abXY", 4, 4, false},
        {"an empty copy buffer pastes nothing", u"abcd", 1, 3, false, Op::PasteEmpty, u"abcd", 1, 3, false},
        {"sync clamps both indices", u"abc", 7, -2, false, Op::Sync, u"abc", 3, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EditableTextState* state = State(c.text, c.cursor, c.select, c.multiline);
        // With the keyboard control, a sync could take the focus and select the whole text, which
        // would hide the clamping under test.
        state->controlID = 999;  // never the keyboard control here
        bool answer = false;
        switch (c.op)
        {
        case Op::GainFocus:
            state->GainFocus();
            EXPECT_TRUE(state->hasFocus);
            break;
        case Op::RemoveSelection:
            answer = state->RemoveSelection();
            break;
        case Op::InsertXY:
            // Insertion is the one operation in this table that is given a style.
            state->style = style;
            state->InsertAtSelection(S(u"XY"));
            EXPECT_TRUE(state->heightMayHaveChanged);
            break;
        case Op::PasteEmpty:
            SetCopyBuffer("");
            // The answer is false and the selection 1..3 survives: a paste with nothing to insert
            // must not delete what is selected.
            answer = state->PasteText();
            break;
        case Op::Sync:
            state->SyncFocusAndClamp();
            break;
        }
        EXPECT_EQ(U(state->content->text), c.expectText);
        EXPECT_EQ(state->cursorIndex, c.expectCursor);
        EXPECT_EQ(state->selectIndex, c.expectSelect);
        EXPECT_EQ(answer, c.expectAnswer);
    }
}

TEST_F(GUITextFieldTest, CopyAndPasteGoThroughTheCopyBufferUnlessTheSelectionIsBlocked)
{
    // A known text in the buffer makes a blocked copy visible as no change.
    SetCopyBuffer("kept");
    EditableTextState* masked = State(u"secret", 5, 1);
    masked->copyBlocked = true;
    masked->CopySelection();
    EXPECT_EQ(GetCopyBuffer(), "kept");

    // The same selection unblocked copies the units between the two ends, whichever comes first.
    EditableTextState* plain = State(u"secret", 5, 1);
    plain->CopySelection();
    // The selection runs from 1 up to 5 in "secret", which is "ecre". The cursor is the higher end
    // here, so the order of the two ends did not matter.
    EXPECT_EQ(GetCopyBuffer(), "ecre");

    EditableTextState* target = State(u"ab", 1, 1);
    target->style = style;
    EXPECT_TRUE(target->PasteText());
    // Four units go in after the "a", and the cursor ends behind them: 1 + 4 = 5.
    EXPECT_EQ(U(target->content->text), u"aecreb");
    EXPECT_EQ(target->cursorIndex, 5);
}

TEST_F(GUITextFieldTest, FocusFollowsTheKeyboardControlAndAShortenedTextClampsAtTheNextSync)
{
    int32_t id = 0;
    EditableTextState* state = nullptr;
    gScene = [&] {
        // The ID is asked for again on each event, because a control gets its ID from the calls
        // made during that event.
        id = GUIUtility::GetControlIDFocus(1);
        // Made once and kept, so the test can follow focus, indices and scroll offset over several
        // repaints.
        if (state == nullptr)
            state = State(u"abcdef", 0, 0);
        state->controlID = id;
        if (CurrentType() == kGUIEventDraw)
        {
            state->SyncFocusAndClamp();
        }
    };
    Draw();
    ASSERT_NE(state, nullptr);
    // No control has asked for the keyboard yet, so a sync alone does not give focus.
    EXPECT_FALSE(state->hasFocus);
    // Taking the keyboard control selects the whole single-line text at the next sync.
    GetGUIFrameState();
    // The earlier scene is captured by value. Reached through gScene it would be this very lambda,
    // calling itself without end.
    gScene = [&, inner = gScene] {
        inner();
        // The control is taken during layout, so it is in place when the same repaint reaches its
        // draw event and syncs.
        if (CurrentType() == kGUIEventLayoutPass)
            GUIUtility::set_keyboardControl(id);
    };
    Draw();
    Draw();
    EXPECT_TRUE(state->hasFocus);
    EXPECT_EQ(state->cursorIndex, 0);
    // The anchor is at 0 and the other end at 6, the length of "abcdef".
    EXPECT_EQ(state->selectIndex, 6);

    // The text shrinks under the indices: both come down to the new length, and so does the alternative cursor.
    state->cursorIndex = 6;
    state->altCursorIndex = 5;
    // The content is replaced behind the state's back. The indices stay out of range until the
    // next sync, so code that uses them in between has to clamp first.
    state->content->text = S(u"ab");
    Draw();
    EXPECT_EQ(state->cursorIndex, 2);
    EXPECT_EQ(state->selectIndex, 2);
    EXPECT_EQ(state->altCursorIndex, 2);

    // Losing the keyboard control drops the focus and the scroll offset.
    state->scrollOffset = TavixEngine::Vector2{4, 5};
    // This scene replaces both earlier ones, so nothing takes the keyboard back after layout sets
    // it to 0.
    gScene = [&] {
        id = GUIUtility::GetControlIDFocus(1);
        state->controlID = id;
        if (CurrentType() == kGUIEventLayoutPass)
            GUIUtility::set_keyboardControl(0);
        if (CurrentType() == kGUIEventDraw)
            state->SyncFocusAndClamp();
    };
    Draw();
    EXPECT_FALSE(state->hasFocus);
    // The text shows from its start again once the field is left.
    EXPECT_EQ(state->scrollOffset.x, 0.0f);
    EXPECT_EQ(state->scrollOffset.y, 0.0f);
}

TEST_F(GUITextFieldTest, TheScrollOffsetKeepsTheCursorInsideTheField)
{
    // Padding left 3, right 5, top 2, bottom 4 on a 50 x 30 field: the inner rectangle is 42 x 24. Letters advance
    // 7, so the cursor of index i sits at x = 3 + 7 i on the first line, y = 2.
    Native(style).m_Padding = ::RectOffset{3, 5, 2, 4};
    EditableTextState* state = State(u"abcdefghij", 10, 10);  // 70 wide + 8 of padding: wider than the field
    state->style = style;
    state->position = ScriptRect{20, 40, 50, 30};

    struct Step
    {
        int32_t cursor;
        float expectX;
    };
    // The steps share one state, and the offset carries over: 31, 0, 17, 17. The last step depends
    // on this, because the offset moves only when the cursor leaves the visible part.
    const Step steps[] = {
        {10, 73.0f - 42.0f},  // 3 + 70 + 1 passes 0 + 42: the cursor's x less the inner width
        {0, 0.0f},            // 3 is left of 31 + 3: the cursor's x less the left padding
        {8, 59.0f - 42.0f},   // 59 + 1 passes 0 + 42
        {7, 59.0f - 42.0f},   // 52 is inside 17 .. 17 + 42: unchanged
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.cursor);
        // Both indices move together, so there is no selection and the scroll follows a bare
        // cursor.
        state->cursorIndex = state->selectIndex = step.cursor;
        state->RecomputeScroll();
        EXPECT_FLOAT_EQ(state->cursorPixelPos.x, 3.0f + 7.0f * step.cursor);
        EXPECT_FLOAT_EQ(state->scrollOffset.x, step.expectX);
        // One line of 12 plus 6 of padding is lower than the inner 24: no vertical scroll.
        EXPECT_EQ(state->scrollOffset.y, 0.0f);
    }

    // A text narrower than the field never scrolls sideways, wherever the cursor is.
    EditableTextState* narrow = State(u"abc", 3, 3);
    narrow->style = style;
    narrow->position = ScriptRect{0, 0, 50, 30};
    // A leftover offset of 9 is planted, so the test shows that it is cleared. The text needs 3 *
    // 7 + 8 = 29 of the 50 available.
    narrow->scrollOffset = TavixEngine::Vector2{9, 0};
    for (int32_t cursor : {0, 2, 3})
    {
        narrow->cursorIndex = cursor;
        narrow->RecomputeScroll();
        EXPECT_EQ(narrow->scrollOffset.x, 0.0f) << cursor;
    }

    // Three lines (36 + 6) in an inner height of 20 - 6 = 14, the cursor at the start of the third line (y = 2 +
    // 24): the line's bottom 26 + 12 passes 0 + 14 + 2, so y = 26 - 14 - 2 + 12 = 22; 14 > 42 - 22 is false.
    EditableTextState* lines = State(u"a\nb\nc", 4, 4, true);
    lines->style = style;
    lines->position = ScriptRect{0, 0, 50, 20};
    lines->RecomputeScroll();
    // Index 4 is the "c" after two line breaks, so the cursor sits two lines of 12 below the top
    // padding: 2 + 24 = 26.
    EXPECT_FLOAT_EQ(lines->cursorPixelPos.y, 26.0f);
    EXPECT_FLOAT_EQ(lines->scrollOffset.y, 22.0f);
    // Back at the first line the offset follows the cursor up to the top padding: 2 - 2 = 0.
    lines->cursorIndex = 0;
    lines->RecomputeScroll();
    EXPECT_FLOAT_EQ(lines->scrollOffset.y, 0.0f);
}

// --- Keyboard ----------------------------------------------------------------------------------------------

TEST_F(GUITextFieldTest, EachOpeningFormReachesTheShellWithItsOptions)
{
    struct Case
    {
        const char* what;
        // The opening is deferred to the loop, so each keyboard is shown after the list of
        // showings has been cleared.
        std::function<TouchScreenKeyboard*()> open;
        gui_text_field_test::ShownKeyboard expect;
    };
    // The short forms fill in what they leave out: no placeholder, no alert, and for the last one
    // not secure either. The first two rows use opposite flags in each position, so a swapped pair
    // would show. The accented letter arrives as two UTF-8 bytes.
    const Case cases[] = {
        {"full", [] { return TouchScreenKeyboard::OpenFull(S(u"t\u00E9"), 3, true, false, true, false, S(u"name")); },
         {3, true, false, true, false, "t\xC3\xA9", "name"}},
        {"alert flag", [] { return TouchScreenKeyboard::OpenWithAlertFlag(S(u"a"), 5, false, true, false, true); },
         {5, false, true, false, true, "a", ""}},
        {"defaults", [] { return TouchScreenKeyboard::OpenWithDefaults(S(u"b"), 1, true, true, true); },
         {1, true, true, true, false, "b", ""}},
        {"not secure", [] { return TouchScreenKeyboard::OpenNotSecure(S(u"c"), 7, false, false); },
         {7, false, false, false, false, "c", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gKeyboard.shown.clear();
        TouchScreenKeyboard* keyboard = c.open();
        // Exactly one showing is required before the first entry is read.
        ASSERT_EQ(gKeyboard.shown.size(), 1u);
        const gui_text_field_test::ShownKeyboard& shown = gKeyboard.shown[0];
        EXPECT_EQ(shown.type, c.expect.type);
        EXPECT_EQ(shown.autocorrection, c.expect.autocorrection);
        EXPECT_EQ(shown.multiline, c.expect.multiline);
        EXPECT_EQ(shown.secure, c.expect.secure);
        EXPECT_EQ(shown.alert, c.expect.alert);
        EXPECT_EQ(shown.text, c.expect.text);
        EXPECT_EQ(shown.placeholder, c.expect.placeholder);
        // Frees the keyboard's record before the next form is opened.
        keyboard->Destroy();
    }
}

TEST_F(GUITextFieldTest, AKeyboardReadsTheShellAndAfterDestroyAnswersNothing)
{
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::OpenFull(S(u"start"), 4, false, true, false, true, S(u"hint"));
    // Writing the shell's text plays the user typing. The three UTF-8 bytes at the end become one
    // UTF-16 unit in the script string.
    gKeyboard.text = "typed \xE2\x82\xAC";
    EXPECT_EQ(U(keyboard->get_text()), u"typed \u20AC");
    keyboard->set_text(S(u"set"));
    EXPECT_EQ(gKeyboard.text, "set");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    // The flags are changed behind the script object's back; seeing them at once shows that it
    // asks the shell and keeps no copy.
    gKeyboard.done = true;
    gKeyboard.canceled = true;
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_TRUE(keyboard->get_wasCanceled());
    // A static setting: it goes to the shell and belongs to no single keyboard object.
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(gKeyboard.inputHidden);

    // Closing, then showing again: the options of the opening and an empty text.
    keyboard->set_active(false);
    EXPECT_EQ(gKeyboard.hides, 1);
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_active(true);
    ASSERT_EQ(gKeyboard.shown.size(), 2u);
    // The options come from the record made at opening, since set_active carries none of them. The
    // text typed or set before the close is not restored.
    const gui_text_field_test::ShownKeyboard& again = gKeyboard.shown[1];
    EXPECT_EQ(again.type, 4);
    EXPECT_FALSE(again.autocorrection);
    EXPECT_TRUE(again.multiline);
    EXPECT_FALSE(again.secure);
    EXPECT_TRUE(again.alert);
    EXPECT_EQ(again.text, "");
    EXPECT_EQ(again.placeholder, "hint");

    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    keyboard->Destroy();  // the record is gone already: nothing is freed twice
    // The shell now answers true to all three questions, so the false answers below can come only
    // from the missing record.
    gKeyboard.active = gKeyboard.done = gKeyboard.canceled = true;
    EXPECT_EQ(U(keyboard->get_text()), u"");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    // The count is taken first, so the test can show that a destroyed keyboard does not bring the
    // shell's keyboard back.
    const size_t shows = gKeyboard.shown.size();
    keyboard->set_active(true);
    keyboard->set_text(S(u"ignored"));
    EXPECT_EQ(gKeyboard.shown.size(), shows);
    // The showing again above emptied the shell's text; the destroyed keyboard did not write it.
    EXPECT_EQ(gKeyboard.text, "");
}

TEST_F(GUITextFieldTest, WithoutTheShellsKeyboardTheCallsAreReportedAndAnswerNothing)
{
    // With no calls installed, each operation meets a missing hook.
    SetOnScreenKeyboardShellCalls({});
    // Reporting has to be on before the keyboard is opened, because opening is what makes the
    // message that is counted.
    SetRequiredHookReporting(true);
    LogCapture capture;
    TouchScreenKeyboard* keyboard = TouchScreenKeyboard::OpenNotSecure(S(u"x"), 0, true, false);
    // The script object gets its record even when nothing can be shown, so the later calls raise
    // nothing and answer empty values.
    EXPECT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(U(keyboard->get_text()), u"");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_EQ(capture.Count("Required engine hook 'onScreenKeyboard.show' is not set; the call it serves does nothing."),
              1);
    // The switch is not tied to this test, so it is turned off again for those that follow.
    SetRequiredHookReporting(false);
    keyboard->Destroy();
}

// --- Text field --------------------------------------------------------------------------------------------

TEST_F(GUITextFieldTest, ALimitCutsTheShownAndReturnedTextAndDoneSetsChanged)
{
    TavixEngine::GUISkin* skin = MakeSkin();
    const ScriptRect rect{10, 20, 100, 20};
    std::vector<std::u16string> results;  // of the draws
    std::vector<bool> changedAfter;
    gScene = [&] {
        GUI::SetSkin(skin);
        // Cleared before the field on each event, so that Changed() afterwards speaks for this
        // field alone.
        GUI::set_changed(false);
        // The scene passes the same long text each time and never stores the answer. What the user
        // typed therefore has to come from the keyboard while the field holds it.
        ravlex::String* result = GUI::TextFieldLimited(rect, S(u"hello world"), 5);
        if (CurrentType() == kGUIEventDraw)
        {
            results.push_back(U(result));
            changedAfter.push_back(Changed());
        }
    };
    Draw();
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].text, u"hello");
    // (11, 21) is one unit inside the field's corner. The press opens the keyboard with the text
    // already cut to the limit.
    Input(kGUIEventPointerDown, 11, 21);
    ASSERT_EQ(gKeyboard.shown.size(), 1u);
    EXPECT_EQ(gKeyboard.shown[0].text, "hello");
    EXPECT_EQ(gKeyboard.shown[0].type, 0);
    EXPECT_TRUE(gKeyboard.shown[0].autocorrection);
    EXPECT_FALSE(gKeyboard.shown[0].secure);
    // Pressing gives the field both the GUI's keyboard control and the on-screen keyboard; the two
    // IDs have to agree.
    EXPECT_EQ(KeyboardControl(), GUI::Get().touchTextFieldID);

    // Eight units are typed. The keyboard does not enforce the limit, so the field cuts them to
    // five when it reads them.
    gKeyboard.text = "abcdefgh";
    Draw();
    EXPECT_EQ(gDrawn[0].text, u"abcde");
    // On the next draw the field takes the final text and lets the keyboard go.
    gKeyboard.done = true;
    Draw();
    // Without the keyboard the field shows the caller's text again.
    Draw();
    EXPECT_EQ(results, (std::vector<std::u16string>{u"hello", u"abcde", u"abcde", u"hello"}));
    // The second draw already answers the typed text but leaves changed false. The flag is set
    // once, on the draw that sees the keyboard done, so a caller that waits for it reacts to the
    // finished text.
    EXPECT_EQ(changedAfter, (std::vector<bool>{false, false, true, false}));
}

TEST_F(GUITextFieldTest, TheScratchContentsTextChangedByTheFieldIsTheResult)
{
    TavixEngine::GUISkin* skin = MakeSkin();
    const ScriptRect rect{0, 0, 80, 20};
    std::u16string result;
    gScene = [&] {
        GUI::SetSkin(skin);
        ravlex::String* text = GUI::TextFieldText(rect, S(u"old"));
        if (CurrentType() == kGUIEventDraw)
        {
            result = U(text);
            // The field worked on the scratch content: its text is what the call answered.
            EXPECT_EQ(U(GUIContent::scratchText()->text), result);
        }
    };
    // The press opens the keyboard with "old" and makes the field its owner. Typing has to come
    // after it, because the showing overwrites the shell's text.
    Input(kGUIEventPointerDown, 5, 5);
    gKeyboard.text = "new text";
    Draw();
    EXPECT_EQ(result, u"new text");
}

TEST_F(GUITextFieldTest, AMaskedFieldDrawsMaskCharactersAndKeepsTheClearText)
{
    const ScriptRect rect{0, 0, 80, 20};
    // Two units of a surrogate pair and two letters: four mask characters.
    const char16_t* clear = u"a\U0001F600b";
    // Collected on each event and not just on draws, so a mask left behind after input would show
    // as well.
    std::vector<std::u16string> afterCall;
    std::vector<std::pair<int32_t, std::u16string>> masked;  // the mask text by event type
    int32_t id = 0;
    gScene = [&] {
        // A new content with the clear text for each event, so one event cannot hide damage done
        // by another.
        GUIContent* content = ravlex::New<GUIContent>(S(clear));
        id = GUIUtility::GetControlIDFocusInRect(1, rect);
        // -1 sets no length limit. The string is the text the keyboard shows, and the last
        // argument is the mask character.
        GUI::EditTextField(rect, id, content, false, -1, style, S(u"pw"), u'*');
        afterCall.push_back(U(content->text));
        // Another mask character than the field's, so the helper's result cannot be mistaken for
        // the field's own mask.
        masked.emplace_back(CurrentType(), U(GUI::MaskedFieldText(S(clear), u'#')));
    };
    Draw();
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].text, u"****");
    Input(kGUIEventPointerDown, 3, 3);
    ASSERT_EQ(gKeyboard.shown.size(), 1u);
    // The keyboard shows the mask text, secure.
    EXPECT_EQ(gKeyboard.shown[0].text, "pw");
    EXPECT_TRUE(gKeyboard.shown[0].secure);
    // The draw showed stars, yet the content holds the clear text again after the call: the mask
    // is there just for the drawing.
    for (const std::u16string& text : afterCall)
        EXPECT_EQ(text, clear);
    // The loop would pass with an empty list. The flags record which kinds of event were really
    // seen.
    bool sawDraw = false, sawPress = false, sawLayout = false;
    for (const auto& [type, text] : masked)
    {
        // The helper masks for drawing and for a press. Other events get the clear text back.
        if (type == kGUIEventDraw || type == kGUIEventPointerDown)
        {
            EXPECT_EQ(text, u"####") << type;
            sawDraw = sawDraw || type == kGUIEventDraw;
            sawPress = sawPress || type == kGUIEventPointerDown;
        }
        else
        {
            EXPECT_EQ(text, clear) << type;
            sawLayout = sawLayout || type == kGUIEventLayoutPass;
        }
    }
    EXPECT_TRUE(sawDraw);
    EXPECT_TRUE(sawPress || sawLayout);
}

TEST_F(GUITextFieldTest, PressingASecondFieldMovesTheKeyboardToIt)
{
    const ScriptRect first{0, 0, 80, 20};
    const ScriptRect second{0, 40, 80, 20};
    int32_t firstID = 0, secondID = 0;
    EditableTextState* firstState = nullptr;
    EditableTextState* secondState = nullptr;
    gScene = [&] {
        GUIContent* a = ravlex::New<GUIContent>(S(u"one"));
        firstID = GUIUtility::GetControlIDFocusInRect(1, first);
        // No mask text and a mask character of 0 make this an ordinary field.
        GUI::EditTextField(first, firstID, a, false, -1, style, nullptr, 0);
        GUIContent* b = ravlex::New<GUIContent>(S(u"two"));
        secondID = GUIUtility::GetControlIDFocusInRect(1, second);
        GUI::EditTextField(second, secondID, b, false, -1, style, nullptr, 0);
        // This finds the state the field itself uses, because type and ID match. Another type for
        // the same ID would replace that state and lose the field's keyboard.
        firstState = static_cast<EditableTextState*>(GUIUtility::StateForControl(
            ravlex::ClassGetSystemType(ravlex::ClassOf<EditableTextState>()), firstID));
        secondState = static_cast<EditableTextState*>(GUIUtility::StateForControl(
            ravlex::ClassGetSystemType(ravlex::ClassOf<EditableTextState>()), secondID));
    };
    Input(kGUIEventPointerDown, 5, 5);
    ASSERT_NE(firstState, nullptr);
    // Kept aside because the state drops its pointer when the keyboard moves on, and the test
    // still wants to look at the old object.
    TouchScreenKeyboard* firstKeyboard = firstState->touchKeyboard;
    ASSERT_NE(firstKeyboard, nullptr);
    EXPECT_EQ(GUI::Get().touchTextFieldID, firstID);
    EXPECT_EQ(KeyboardControl(), firstID);
    EXPECT_EQ(secondState->touchKeyboard, nullptr);

    // y = 45 lies in the second field, which covers 40 up to 60.
    Input(kGUIEventPointerDown, 5, 45);
    // The first field has to let go: with two states holding a keyboard, both would read the same
    // shell text.
    EXPECT_EQ(firstState->touchKeyboard, nullptr);
    ASSERT_NE(secondState->touchKeyboard, nullptr);
    EXPECT_NE(secondState->touchKeyboard, firstKeyboard);
    EXPECT_EQ(GUI::Get().touchTextFieldID, secondID);
    EXPECT_EQ(KeyboardControl(), secondID);
    ASSERT_EQ(gKeyboard.shown.size(), 2u);
    EXPECT_EQ(gKeyboard.shown[1].text, "two");
    // The first field's keyboard was only let go of, not closed.
    EXPECT_EQ(gKeyboard.hides, 0);
    // The old keyboard object still has its record, so a script that kept it could go on using it.
    EXPECT_NE(firstKeyboard->m_Ptr, nullptr);

    // Typing now reaches the second field only.
    gKeyboard.text = "typed";
    std::vector<std::u16string> drawnTexts;
    Draw();
    for (const gui_text_field_test::Drawn& d : gDrawn)
        drawnTexts.push_back(d.text);
    // The draws are listed in the order of the calls in the scene. The first field has no keyboard
    // any more and shows the caller's text.
    EXPECT_EQ(drawnTexts, (std::vector<std::u16string>{u"one", u"typed"}));
}

TEST_F(GUITextFieldTest, BadInputNeitherCrashesNorLosesText)
{
    const ScriptRect rect{0, 0, 80, 20};
    // A 10 MB text (five million units), a text with lone surrogates, and the extreme limits.
    const std::u16string big(5u * 1024u * 1024u, u'x');
    // The literal is split so that the "b" is not read as another hex digit of the escape before
    // it. The four units are a, a lone high surrogate, b and a lone low one.
    const std::u16string lone = u"a\xD800" u"b\xDC00";
    struct Case
    {
        const char* what;
        // A pointer, so that the table does not hold more copies of the big text.
        const std::u16string* text;
        int32_t limit;
        size_t expectLength;
    };
    // A negative limit means no limit, for -5 as for -1, and a limit above the length cuts
    // nothing. In the last row the cut after two units keeps "a" and the lone high surrogate: the
    // limit counts UTF-16 units and not characters.
    const Case cases[] = {
        {"big, unlimited", &big, -1, big.size()},
        {"big, limit 3", &big, 3, 3},
        {"lone surrogates, limit -5", &lone, -5, lone.size()},
        {"lone surrogates, limit 2^31 - 1", &lone, 2147483647, lone.size()},
        {"lone surrogates cut between them", &lone, 2, 2},
    };
    TavixEngine::GUISkin* skin = MakeSkin();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        size_t length = 0;
        gScene = [&] {
            GUI::SetSkin(skin);
            ravlex::String* result = GUI::TextFieldLimited(rect, ravlex::StringNewUtf16(*c.text), c.limit);
            length = static_cast<size_t>(result->Length());
            // Compared on each event the scene sees, so a text lost during layout would be noticed
            // too.
            EXPECT_EQ(std::u16string(result->View()), c.text->substr(0, c.expectLength));
        };
        Draw();
        // The length starts at 0 for each case, so this also proves that the scene ran.
        EXPECT_EQ(length, c.expectLength);
    }

    // Typing while no field owns the keyboard changes no field.
    GUI::Get().touchTextFieldID = -1;
    // The shell reports text and a finished entry while no field owns the keyboard. A field that
    // read the keyboard without checking its ownership would answer "stray".
    gKeyboard.text = "stray";
    gKeyboard.done = true;
    std::u16string shown;
    gScene = [&] {
        GUI::SetSkin(skin);
        shown = U(GUI::TextFieldText(rect, S(u"mine")));
    };
    Draw();
    EXPECT_EQ(shown, u"mine");
}

} // namespace
