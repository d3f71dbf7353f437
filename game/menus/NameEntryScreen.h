// NameEntryScreen: the player types a name on the toolkit's text input and the game creates the account with it.
// The input refuses the characters of the name filter and keeps at most 12; the submit button shows from 3
// characters on and the short-name hint below that.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct sp2dUITextInput;

struct NameEntryScreen : TavixEngine::MonoBehaviour {
    NameEntryScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(NameEntryScreen, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* nameInput = nullptr;      // carries the text input holding the name
    TavixEngine::GameObject* submitButton = nullptr;   // shown while the name has more than 2 characters
    TavixEngine::GameObject* shortNameHint = nullptr;  // shown while the name has fewer than 3 characters

    void Start();
    void Update();
    // The input's change handler: every refused character goes, and a 13th.
    void OnNameChanged(sp2dUITextInput* input);
    // Sends the typed name when it is acceptable; nothing otherwise.
    void Submit();
    static void OnAccountCreated(ravlex::Object* target, int32_t status, BackendReply* reply);

    sp2dUITextInput* Input();
};

// The reply to a typed name's creation, the same on both name entry screens: the account kept and the menu; the
// taken-name message on the online manager's popup, the typed name kept; the connection-error overlay otherwise.
void HandleTypedNameCreated(int32_t status, BackendReply* reply);
// Sends the creation of an acceptable typed name; false with nothing sent otherwise.
bool SubmitTypedName(ravlex::String* name, ravlex::Object* screen,
                     void (*done)(ravlex::Object*, int32_t, BackendReply*));
// Shows the submit button from 3 characters on and the hint below that.
void ShowNameLengthState(int32_t length, TavixEngine::GameObject* submitButton, TavixEngine::GameObject* hint);

} // namespace game

RAVLEX_DECLARE_CLASS(game::NameEntryScreen)
