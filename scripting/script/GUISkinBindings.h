// GUISkinBindings: the internal calls behind stand-alone style states, the default skin, the end of a GUI pass
// and the GUI's platform flags, shared by the script-side GUI classes and the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

// GUIStyleState::Init stores a new record (no background, text colour (0, 0, 0, 1)); Cleanup frees it once.
// Internal_GetDefaultSkin answers the default skin's script object whatever the mode.
#define TAVIX_GUI_SKIN_CALLS(X)                                                                                     \
    X(GUIStyleState_Init, "TavixEngine.GUIStyleState::Init()", void(ravlex::Object*))                               \
    X(GUIStyleState_Cleanup, "TavixEngine.GUIStyleState::Cleanup()", void(ravlex::Object*))                         \
    X(GUIUtility_Internal_GetDefaultSkin, "TavixEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)",          \
      ravlex::Object*(int32_t))                                                                                     \
    X(GUIUtility_Internal_ExitGUI, "TavixEngine.GUIUtility::Internal_ExitGUI()", void())                            \
    X(GUI_get_usePageScrollbars, "TavixEngine.GUI::get_usePageScrollbars()", bool())                                \
    X(GUI_InternalRepaintEditorWindow, "TavixEngine.GUI::InternalRepaintEditorWindow()", void())
