// sp2dUITextInput: a one-line text field on a UI item. Pressed, it shows its cursor, opens the on-screen keyboard
// and takes the characters typed on a hardware keyboard; it keeps at most maxLength characters, can mask them,
// shows a placeholder while empty, scrolls long text by dropping leading characters, and ends its editing when
// another item is pressed.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
struct TouchScreenKeyboard;
} // namespace TavixEngine

namespace game {

struct sp2dTextMesh;
struct sp2dUITextInput;
using sp2dUITextInputHandler = ravlex::ActionOf<sp2dUITextInput*>;

struct sp2dUITextInput : sp2dUIBaseItemControl {
    sp2dUITextInput();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUITextInput, sp2dUIBaseItemControl)

    sp2dTextMesh* textLabel = nullptr;
    sp2dTextMesh* placeholderLabel = nullptr;         // may be missing: its updates are skipped
    TavixEngine::GameObject* idleObject = nullptr;    // shown while not selected
    TavixEngine::GameObject* activeObject = nullptr;  // shown while selected
    TavixEngine::GameObject* cursorObject = nullptr;  // shown while selected; must be assigned
    float fieldWidth = 1;                             // widest shown text, world units
    int32_t maxLength = 30;                           // most UTF-16 units kept; below 0 keeps none
    ravlex::String* placeholderText = nullptr;
    bool isPassword = false;
    ravlex::String* maskText = nullptr;               // its first character masks; '*' when empty
    bool selected = false;
    bool started = false;
    bool anyPressSubscribed = false;
    TavixEngine::TouchScreenKeyboard* keyboard = nullptr;
    bool listening = false;                           // PollKeys is in the manager's frame input
    bool placeholderShown = false;
    sp2dUITextInputHandler* TextChangedHandlers = nullptr;  // text changed by typing
    ravlex::String* text = nullptr;

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();

    ravlex::String* GetText() { return text; }
    // Cuts to maxLength; fires nothing.
    void SetText(ravlex::String* value);
    bool GetSelected() { return selected; }
    void Focus();
    void Select();
    void Deselect();
    void HandleAnyPress();
    void PollKeys();

    void AddTextChangedHandlers(sp2dUITextInputHandler* handler);
    void RemoveTextChangedHandlers(sp2dUITextInputHandler* handler);

private:
    void ShowText();
    void ShowPlaceholder();
    void HidePlaceholder();
    void ShowSelectionState();
    void PositionCursor();
    ravlex::Iterator WatchKeyboard();
    // The keyboard's text into the field, the handlers told, and a text they changed written back.
    void TakeKeyboardText();
    // Fires TextChangedHandlers when it has entries; true when a handler changed the text.
    bool AnnounceTextChanged();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUITextInput)
