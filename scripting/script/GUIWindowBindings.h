// GUIWindowBindings: the internal calls of GUI windows (TavixEngine.GUI and TavixEngine.GUILayoutUtility) and the
// flag-driven style draw of TavixEngine.GUIStyle, shared by the script-side GUI classes and the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Rect.h"

#include <cstdint>

namespace ravlex {
struct Object;
} // namespace ravlex

namespace TavixEngine {
struct GUIContent;

// The by-reference record of GUIStyle.Internal_Draw; each flag is 0 or 1 (read as flag != 0).
struct Internal_DrawArguments {
    void* target = nullptr;  // the native style record
    Rect position;
    int32_t isHover = 0;
    int32_t isActive = 0;
    int32_t on = 0;
    int32_t hasKeyboardFocus = 0;
};
} // namespace TavixEngine

#define TAVIX_GUI_WINDOW_CALLS(X)                                                                                   \
    X(GUI_INTERNAL_CALL_DoWindow,                                                                                   \
      "TavixEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,TavixEngine.Rect&,TavixEngine.GUI/WindowFunction,"      \
      "TavixEngine.GUIContent,TavixEngine.GUIStyle,TavixEngine.GUISkin,System.Boolean)",                            \
      TavixEngine::Rect(int32_t, TavixEngine::Rect*, ravlex::Object*, TavixEngine::GUIContent*, ravlex::Object*,    \
                        ravlex::Object*, bool))                                                                     \
    X(GUILayoutUtility_Internal_GetWindowRect, "TavixEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)", \
      TavixEngine::Rect(int32_t))                                                                                   \
    X(GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow,                                                           \
      "TavixEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,TavixEngine.Rect&)",            \
      void(int32_t, TavixEngine::Rect*))                                                                            \
    X(GUIStyle_Internal_Draw,                                                                                       \
      "TavixEngine.GUIStyle::Internal_Draw(TavixEngine.GUIContent,TavixEngine.Internal_DrawArguments&)",            \
      void(TavixEngine::GUIContent*, TavixEngine::Internal_DrawArguments*))
