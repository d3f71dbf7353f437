// NameEntryGuiScreen: the name entry on an immediate-mode GUI text field, laid out for a 480 x 320 screen and
// stretched to the real one; the same rules and reply handling as the toolkit screen.
#pragma once

#include "scripting/script/Matrix4x4.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;

struct NameEntryGuiScreen : TavixEngine::MonoBehaviour {
    NameEntryGuiScreen() : nameText(ravlex::StringEmpty()) {}
    RAVLEX_STAMP_CONSTRUCTOR(NameEntryGuiScreen, TavixEngine::MonoBehaviour)

    // The layout's reference screen and the field's rectangle in it.
    static constexpr float kLayoutWidth = 480;
    static constexpr float kLayoutHeight = 320;
    static constexpr float kFieldX = 50;
    static constexpr float kFieldY = 80;
    static constexpr float kFieldWidth = 200;
    static constexpr float kFieldHeight = 20;

    TavixEngine::GameObject* submitButton = nullptr;
    TavixEngine::GameObject* shortNameHint = nullptr;
    ravlex::String* nameText = nullptr;  // the name typed so far

    // Translation 0, no rotation, the screen's size over the layout's as the scale.
    static TavixEngine::Matrix4x4 LayoutMatrix(int32_t screenWidth, int32_t screenHeight);
    static TavixEngine::Rect FieldRect();

    void Start() {}
    void Update();
    void OnGUI();
    void Submit();
    static void OnAccountCreated(ravlex::Object* target, int32_t status, BackendReply* reply);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::NameEntryGuiScreen)
