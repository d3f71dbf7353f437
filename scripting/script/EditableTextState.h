// EditableTextState: what a text field keeps between GUI events, found again by its control ID: the edited text,
// cursor and selection, focus, the scroll offset that keeps the cursor visible, the on-screen keyboard opened for
// the field, and a backup of text, cursor and selection. Indices count UTF-16 units of the content's text.
#pragma once

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct GUIContent;
struct GUIStyle;
struct TouchScreenKeyboard;

struct EditableTextState : ravlex::Object {
    TouchScreenKeyboard* touchKeyboard = nullptr;
    int32_t cursorIndex = 0;
    int32_t selectIndex = 0;  // no selection when equal to the cursor
    int32_t controlID = 0;
    GUIContent* content = nullptr;
    GUIStyle* style = nullptr;
    Rect position{0, 0, 0, 0};
    bool multiline = false;
    bool hasColumnMemory = false;
    bool copyBlocked = false;  // masked fields never hand their text to the copy buffer
    bool hasFocus = false;
    Vector2 scrollOffset{0, 0};
    bool heightMayHaveChanged = false;
    Vector2 cursorPixelPos{0, 0};
    int32_t altCursorIndex = -1;
    ravlex::String* backupText = nullptr;
    int32_t backupCursor = 0;
    int32_t backupSelect = 0;

    // A new empty content and the empty style.
    EditableTextState();
    RAVLEX_STAMP_CONSTRUCTOR(EditableTextState, ravlex::Object)

    void ResetColumnMemory();
    // Single-line: the whole text selected; multi-line: cursor and selection at 0.
    void GainFocus();
    void LoseFocus();
    void SelectWholeText();
    // False when nothing was selected; the indices are first lowered to the text's length.
    bool RemoveSelection();
    void InsertAtSelection(ravlex::String* text);
    void RecomputeScroll();
    void RecomputeScrollIfDirty();
    void StoreBackup();
    void CopySelection();
    // False, and nothing changed, when the copy buffer is empty.
    bool PasteText();
    // Focus follows the keyboard control; the indices are clamped to the text.
    void SyncFocusAndClamp();

private:
    // The content's text; a null content or text raises NullReferenceException.
    ravlex::String* Text();
    int32_t TextLength();
    void SetText(ravlex::String* text);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::EditableTextState)
