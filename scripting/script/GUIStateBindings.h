// GUIStateBindings: the internal calls of TavixEngine.GUIClip, TavixEngine.GUIUtility and TavixEngine.GUI over
// the native GUI state of the running GUI call, shared by the script-side GUI classes and the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Matrix4x4.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Color;
struct Rect;
struct Vector2;
} // namespace TavixEngine

#define TAVIX_GUI_CLIP_CALLS(X)                                                                                     \
    X(GUIClip_INTERNAL_CALL_Push,                                                                                   \
      "TavixEngine.GUIClip::INTERNAL_CALL_Push(TavixEngine.Rect&,TavixEngine.Vector2&,TavixEngine.Vector2&,"        \
      "System.Boolean)",                                                                                            \
      void(TavixEngine::Rect*, TavixEngine::Vector2*, TavixEngine::Vector2*, bool))                                 \
    X(GUIClip_Pop, "TavixEngine.GUIClip::Pop()", void())                                                            \
    X(GUIClip_INTERNAL_CALL_Unclip_Vector2, "TavixEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(TavixEngine.Vector2&)", \
      void(TavixEngine::Vector2*))                                                                                  \
    X(GUIClip_GetMatrix, "TavixEngine.GUIClip::GetMatrix()", TavixEngine::Matrix4x4())                              \
    X(GUIClip_INTERNAL_CALL_SetMatrix, "TavixEngine.GUIClip::INTERNAL_CALL_SetMatrix(TavixEngine.Matrix4x4&)",      \
      void(TavixEngine::Matrix4x4*))

#define TAVIX_GUI_UTILITY_CALLS(X)                                                                                  \
    X(GUIUtility_GetControlID, "TavixEngine.GUIUtility::GetControlID(System.Int32,TavixEngine.FocusType)",          \
      int32_t(int32_t, int32_t))                                                                                    \
    X(GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2,                                                          \
      "TavixEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,TavixEngine.FocusType,"        \
      "TavixEngine.Rect&)",                                                                                         \
      int32_t(int32_t, int32_t, TavixEngine::Rect*))                                                                \
    X(GUIUtility_Internal_GetHotControl, "TavixEngine.GUIUtility::Internal_GetHotControl()", int32_t())             \
    X(GUIUtility_Internal_SetHotControl, "TavixEngine.GUIUtility::Internal_SetHotControl(System.Int32)",            \
      void(int32_t))                                                                                                \
    X(GUIUtility_get_keyboardControl, "TavixEngine.GUIUtility::get_keyboardControl()", int32_t())                   \
    X(GUIUtility_set_keyboardControl, "TavixEngine.GUIUtility::set_keyboardControl(System.Int32)", void(int32_t))   \
    X(GUIUtility_get_systemCopyBuffer, "TavixEngine.GUIUtility::get_systemCopyBuffer()", ravlex::String*())         \
    X(GUIUtility_set_systemCopyBuffer, "TavixEngine.GUIUtility::set_systemCopyBuffer(System.String)",               \
      void(ravlex::String*))                                                                                        \
    X(GUIUtility_Internal_GetGUIDepth, "TavixEngine.GUIUtility::Internal_GetGUIDepth()", int32_t())                 \
    X(GUIUtility_get_mouseUsed, "TavixEngine.GUIUtility::get_mouseUsed()", bool())                                  \
    X(GUIUtility_set_mouseUsed, "TavixEngine.GUIUtility::set_mouseUsed(System.Boolean)", void(bool))

#define TAVIX_GUI_STATE_CALLS(X)                                                                                    \
    X(GUI_INTERNAL_set_backgroundColor, "TavixEngine.GUI::INTERNAL_set_backgroundColor(TavixEngine.Color&)",        \
      void(TavixEngine::Color*))                                                                                    \
    X(GUI_INTERNAL_set_contentColor, "TavixEngine.GUI::INTERNAL_set_contentColor(TavixEngine.Color&)",              \
      void(TavixEngine::Color*))                                                                                    \
    X(GUI_set_changed, "TavixEngine.GUI::set_changed(System.Boolean)", void(bool))                                  \
    X(GUI_get_enabled, "TavixEngine.GUI::get_enabled()", bool())                                                    \
    X(GUI_Internal_SetTooltip, "TavixEngine.GUI::Internal_SetTooltip(System.String)", void(ravlex::String*))
