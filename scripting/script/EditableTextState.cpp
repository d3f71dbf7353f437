// EditableTextState: focus, selection, insertion, copy and paste through the engine's copy buffer, and the scroll
// offset that keeps the cursor inside the field.
#include "scripting/script/EditableTextState.h"

#include "scripting/script/GUIContent.h"
#include "scripting/script/GUIUtility.h"
#include "scripting/script/TouchScreenKeyboard.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>

namespace TavixEngine {

namespace {
// Holds the editing state of one text field and applies edits to it. The cursor and select indexes
// are the two ends of the selection, in either order, and are equal when nothing is selected; both
// may equal the text length, the place behind the last character. Edits build a new string, store
// it in content and then collapse the selection. SyncFocusAndClamp matches the state to the
// control that has the keyboard, and RecomputeScroll derives the scroll offset from the style's
// measurements.
int32_t ClampIndex(int32_t index, int32_t length)
{
    return std::clamp(index, 0, length);
}
} // namespace

EditableTextState::EditableTextState()
    : content(ravlex::New<GUIContent>())
    , style(GUIStyle::get_none())
{
}

ravlex::String* EditableTextState::Text()
{
    // Raises for a missing content as well as for a null text, so the methods that go through here
    // need both set.
    return ravlex::NullCheck(ravlex::NullCheck(content)->text);
}

int32_t EditableTextState::TextLength()
{
    return Text()->Length();
}

void EditableTextState::SetText(ravlex::String* text)
{
    ravlex::NullCheck(content)->text = text;
}

void EditableTextState::ResetColumnMemory()
{
    hasColumnMemory = false;
    // -1 means no alternate cursor; SyncFocusAndClamp only lowers this index, so the mark survives
    // it.
    altCursorIndex = -1;
}

void EditableTextState::SelectWholeText()
{
    cursorIndex = 0;
    selectIndex = TextLength();
    ResetColumnMemory();
}

void EditableTextState::GainFocus()
{
    // A multiline field starts with the cursor at the top; a single-line one starts with
    // everything selected, so typing replaces it.
    if (multiline)
        cursorIndex = selectIndex = 0;
    else
        SelectWholeText();
    hasFocus = true;
}

void EditableTextState::LoseFocus()
{
    hasFocus = false;
    scrollOffset = Vector2{0, 0};
}

void EditableTextState::SyncFocusAndClamp()
{
    const int32_t keyboardControl = GUIUtility::get_keyboardControl();
    // At most one of the two changes happens per call, since the tests on controlID exclude each
    // other.
    if (hasFocus && controlID != keyboardControl)
        LoseFocus();
    if (!hasFocus && controlID == keyboardControl)
        GainFocus();
    // Measured after the focus change; the text may have been replaced by a shorter one since the
    // indexes were set.
    const int32_t length = TextLength();
    cursorIndex = ClampIndex(cursorIndex, length);
    selectIndex = ClampIndex(selectIndex, length);
    if (altCursorIndex > length)
        altCursorIndex = length;
}

bool EditableTextState::RemoveSelection()
{
    ravlex::String* text = Text();
    const int32_t length = text->Length();
    // Lowered before the comparison, so stale indexes behind the end count as no selection: with
    // length 3, 5 and 7 both become 3.
    cursorIndex = std::min(cursorIndex, length);
    selectIndex = std::min(selectIndex, length);
    if (cursorIndex == selectIndex)
        return false;
    const int32_t from = std::min(cursorIndex, selectIndex);
    const int32_t to = std::max(cursorIndex, selectIndex);
    // For "hello" with cursor 4 and select 1, from is 1 and to is 4: "h" and "o" remain, and both
    // indexes become 1.
    SetText(ravlex::StringConcat(ravlex::StringSubstring(text, 0, from), ravlex::StringSubstring(text, to)));
    cursorIndex = selectIndex = from;
    ResetColumnMemory();
    return true;
}

void EditableTextState::InsertAtSelection(ravlex::String* inserted)
{
    // The result doesn't matter: either way cursorIndex is now the insertion point and no greater
    // than the length. The text is read afterwards because a removal replaces the string.
    RemoveSelection();
    ravlex::String* text = Text();
    SetText(ravlex::StringConcat(
        {ravlex::StringSubstring(text, 0, cursorIndex), inserted, ravlex::StringSubstring(text, cursorIndex)}));
    // Puts the cursor behind the new text: inserting "xyz" at 2 gives 5. A null string counts as
    // length 0.
    cursorIndex = selectIndex = cursorIndex + (inserted != nullptr ? inserted->Length() : 0);
    ResetColumnMemory();
    RecomputeScroll();
    // Set after the recompute, so the next RecomputeScrollIfDirty measures once more.
    heightMayHaveChanged = true;
}

void EditableTextState::StoreBackup()
{
    backupText = ravlex::NullCheck(content)->text;
    backupCursor = cursorIndex;
    backupSelect = selectIndex;
}

void EditableTextState::CopySelection()
{
    // Either case leaves the copy buffer as it was.
    if (cursorIndex == selectIndex || copyBlocked)
        return;
    const int32_t from = std::min(cursorIndex, selectIndex);
    const int32_t to = std::max(cursorIndex, selectIndex);
    GUIUtility::set_systemCopyBuffer(ravlex::StringSubstring(Text(), from, to - from));
}

bool EditableTextState::PasteText()
{
    ravlex::String* pasted = GUIUtility::get_systemCopyBuffer();
    // Returns before InsertAtSelection, so an empty copy buffer doesn't delete the selection.
    if (ravlex::StringIsNullOrEmpty(pasted))
        return false;
    InsertAtSelection(pasted);
    return true;
}

void EditableTextState::RecomputeScrollIfDirty()
{
    if (!heightMayHaveChanged)
        return;
    RecomputeScroll();
    // Cleared last: if the recompute raises, the flag stays set for the next call.
    heightMayHaveChanged = false;
}

void EditableTextState::RecomputeScroll()
{
    GUIStyle* fieldStyle = ravlex::NullCheck(style);
    RectOffset* pad = fieldStyle->get_padding();
    const Rect inner = pad->Remove(position);
    const float padLeft = static_cast<float>(pad->get_left());
    const float padTop = static_cast<float>(pad->get_top());
    const float padBottom = static_cast<float>(pad->get_bottom());

    // Measured in a rectangle at 0,0, so the cursor position is relative to the field's corner,
    // not to the screen position.
    cursorPixelPos =
        fieldStyle->GetCursorPixelPosition(Rect{0, 0, position.m_Width, position.m_Height}, content, cursorIndex);
    const float width = fieldStyle->CalcSize(content).x;
    const float height = fieldStyle->CalcHeight(content, position.m_Width);

    if (width < position.m_Width)
    {
        scrollOffset.x = 0;
    }
    else
    {
        // With inner width 100, offset 0 and the cursor at 150, 151 exceeds 100 and the offset
        // becomes 50.
        if (cursorPixelPos.x + 1 > scrollOffset.x + inner.m_Width)
            scrollOffset.x = cursorPixelPos.x - inner.m_Width;
        // Scrolls back the other way: cursor 30, offset 50 and left padding 4 give 26.
        if (cursorPixelPos.x < scrollOffset.x + padLeft)
            scrollOffset.x = cursorPixelPos.x - padLeft;
    }

    if (height < inner.m_Height)
    {
        scrollOffset.y = 0;
        return;
    }
    const float lineHeight = fieldStyle->get_lineHeight();
    // Brings the bottom of the cursor's line into view: y 83, line height 15, inner height 60 and
    // top padding 3 give 98 > 63, so the offset becomes 35.
    if (cursorPixelPos.y + lineHeight > scrollOffset.y + inner.m_Height + padTop)
        scrollOffset.y = cursorPixelPos.y - inner.m_Height - padTop + lineHeight;
    if (cursorPixelPos.y < scrollOffset.y + padTop)
        scrollOffset.y = cursorPixelPos.y - padTop;
    // Pulls the offset back when the text ends above the bottom of the view, as after deleting
    // lines.
    if (scrollOffset.y > 0 && inner.m_Height > height - scrollOffset.y)
        scrollOffset.y = height - inner.m_Height - padTop - padBottom;
    // Must come last, since the steps above can go negative: height 62, inner height 60 and
    // paddings of 3 give -4.
    if (scrollOffset.y < 0)
        scrollOffset.y = 0;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::EditableTextState, "TavixEngine.dll", "TavixEngine", "EditableTextState")
{
    using TavixEngine::EditableTextState;
    RAVLEX_FIELDS(touchKeyboard, cursorIndex, selectIndex, controlID, content, style, position, multiline,
                  hasColumnMemory, copyBlocked, hasFocus, scrollOffset, heightMayHaveChanged, cursorPixelPos,
                  altCursorIndex, backupText, backupCursor, backupSelect);
    // Text, TextLength and SetText are not registered here; they serve the C++ side.
    RAVLEX_METHODS(ResetColumnMemory, GainFocus, LoseFocus, SelectWholeText, RemoveSelection, InsertAtSelection,
                   RecomputeScroll, RecomputeScrollIfDirty, StoreBackup, CopySelection, PasteText,
                   SyncFocusAndClamp);
}
