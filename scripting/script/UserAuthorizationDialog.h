// UserAuthorizationDialog: the window that asks the player to deny, allow or always allow a pending request for a
// device; the engine adds it, on a hidden game object, while a request is pending and removes it afterwards.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

struct GUISkin;
struct Texture2D;

struct UserAuthorizationDialog : MonoBehaviour {
    // The smallest screen the window fits on is one unit wider and taller than these.
    static constexpr int32_t kRefusedWidth = 384;
    static constexpr int32_t kRefusedHeight = 154;
    static constexpr float kWidth = 385;
    static constexpr float kHeight = 155;

    Rect dialogRect{0, 0, 0, 0};
    Texture2D* noticeIcon = nullptr;

    UserAuthorizationDialog() = default;
    RAVLEX_STAMP_CONSTRUCTOR(UserAuthorizationDialog, MonoBehaviour)

    void Start();
    void OnGUI();
    void DrawRequestWindow(int32_t windowID);

    // The window's rectangle on a screen of that size: centred, the halves in integer division.
    static Rect CenteredRect(int32_t screenWidth, int32_t screenHeight);
    // The skin every GUI event of the dialog draws with, made anew from the built-in skin images.
    static GUISkin* MakeDialogSkin();
    // The texts of the window.
    static const char16_t* TitleText();
    // Null for a mode that names nothing to ask.
    static const char16_t* RequestText(int32_t mode);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::UserAuthorizationDialog)
