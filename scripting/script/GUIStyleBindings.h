// GUIStyleBindings: the internal calls of TavixEngine.GUIStyle (all but Init and Cleanup), TavixEngine.GUIStyleState,
// TavixEngine.RectOffset and the native controls of TavixEngine.GUI, shared by the script-side GUI classes and the
// engine's registrar. Style, state and offset pointers are the wrappers' m_Ptr values.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Rect.h"

#include <cstdint>

namespace ravlex {
struct Object;
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Color;
struct Font;
struct GUIContent;
struct Rect;
struct Texture2D;
struct Vector2;
} // namespace TavixEngine

#define TAVIX_GUI_CONTROL_CALLS(X)                                                                                  \
    X(GUI_INTERNAL_CALL_DoLabel,                                                                                    \
      "TavixEngine.GUI::INTERNAL_CALL_DoLabel(TavixEngine.Rect&,TavixEngine.GUIContent,System.IntPtr)",             \
      void(TavixEngine::Rect*, TavixEngine::GUIContent*, void*))                                                    \
    X(GUI_INTERNAL_CALL_DoButton,                                                                                   \
      "TavixEngine.GUI::INTERNAL_CALL_DoButton(TavixEngine.Rect&,TavixEngine.GUIContent,System.IntPtr)",            \
      bool(TavixEngine::Rect*, TavixEngine::GUIContent*, void*))

// Indices outside 0 to 7 (states) and 0 to 3 (offsets) answer null or do nothing.
#define TAVIX_GUI_STYLE_CALLS(X)                                                                                    \
    X(GUIStyle_GetStyleStatePtr, "TavixEngine.GUIStyle::GetStyleStatePtr(System.Int32)",                            \
      void*(ravlex::Object*, int32_t))                                                                              \
    X(GUIStyle_GetRectOffsetPtr, "TavixEngine.GUIStyle::GetRectOffsetPtr(System.Int32)",                            \
      void*(ravlex::Object*, int32_t))                                                                              \
    X(GUIStyle_AssignRectOffset, "TavixEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)",              \
      void(ravlex::Object*, int32_t, void*))                                                                        \
    X(GUIStyle_get_name, "TavixEngine.GUIStyle::get_name()", ravlex::String*(ravlex::Object*))                      \
    X(GUIStyle_set_name, "TavixEngine.GUIStyle::set_name(System.String)", void(ravlex::Object*, ravlex::String*))   \
    X(GUIStyle_get_imagePosition, "TavixEngine.GUIStyle::get_imagePosition()", int32_t(ravlex::Object*))            \
    X(GUIStyle_set_alignment, "TavixEngine.GUIStyle::set_alignment(TavixEngine.TextAnchor)",                        \
      void(ravlex::Object*, int32_t))                                                                               \
    X(GUIStyle_get_wordWrap, "TavixEngine.GUIStyle::get_wordWrap()", bool(ravlex::Object*))                         \
    X(GUIStyle_set_wordWrap, "TavixEngine.GUIStyle::set_wordWrap(System.Boolean)", void(ravlex::Object*, bool))     \
    X(GUIStyle_INTERNAL_set_contentOffset, "TavixEngine.GUIStyle::INTERNAL_set_contentOffset(TavixEngine.Vector2&)", \
      void(ravlex::Object*, TavixEngine::Vector2*))                                                                 \
    X(GUIStyle_get_fixedWidth, "TavixEngine.GUIStyle::get_fixedWidth()", float(ravlex::Object*))                    \
    X(GUIStyle_get_fixedHeight, "TavixEngine.GUIStyle::get_fixedHeight()", float(ravlex::Object*))                  \
    X(GUIStyle_set_fixedHeight, "TavixEngine.GUIStyle::set_fixedHeight(System.Single)",                             \
      void(ravlex::Object*, float))                                                                                 \
    X(GUIStyle_get_stretchWidth, "TavixEngine.GUIStyle::get_stretchWidth()", bool(ravlex::Object*))                 \
    X(GUIStyle_set_stretchWidth, "TavixEngine.GUIStyle::set_stretchWidth(System.Boolean)",                          \
      void(ravlex::Object*, bool))                                                                                  \
    X(GUIStyle_get_stretchHeight, "TavixEngine.GUIStyle::get_stretchHeight()", bool(ravlex::Object*))               \
    X(GUIStyle_set_stretchHeight, "TavixEngine.GUIStyle::set_stretchHeight(System.Boolean)",                        \
      void(ravlex::Object*, bool))                                                                                  \
    X(GUIStyle_Internal_GetLineHeight, "TavixEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)",               \
      float(void*))                                                                                                 \
    X(GUIStyle_set_fontStyle, "TavixEngine.GUIStyle::set_fontStyle(TavixEngine.FontStyle)",                         \
      void(ravlex::Object*, int32_t))                                                                               \
    X(GUIStyle_SetDefaultFont, "TavixEngine.GUIStyle::SetDefaultFont(TavixEngine.Font)", void(ravlex::Object*))     \
    X(GUIStyle_Internal_CalcSize,                                                                                   \
      "TavixEngine.GUIStyle::Internal_CalcSize(System.IntPtr,TavixEngine.GUIContent,TavixEngine.Vector2&)",         \
      void(void*, TavixEngine::GUIContent*, TavixEngine::Vector2*))                                                 \
    X(GUIStyle_Internal_CalcHeight,                                                                                 \
      "TavixEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,TavixEngine.GUIContent,System.Single)",              \
      float(void*, TavixEngine::GUIContent*, float))                                                                \
    X(GUIStyle_Internal_CalcMinMaxWidth,                                                                            \
      "TavixEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,TavixEngine.GUIContent,System.Single&,"         \
      "System.Single&)",                                                                                            \
      void(void*, TavixEngine::GUIContent*, float*, float*))                                                        \
    X(GUIStyle_INTERNAL_CALL_Internal_Draw2,                                                                        \
      "TavixEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,TavixEngine.Rect&,TavixEngine.GUIContent,"  \
      "System.Int32,System.Boolean)",                                                                               \
      void(void*, TavixEngine::Rect*, TavixEngine::GUIContent*, int32_t, bool))                                     \
    X(GUIStyle_SetFontInternal, "TavixEngine.GUIStyle::SetFontInternal(TavixEngine.Font)",                          \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(GUIStyle_GetFontInternal, "TavixEngine.GUIStyle::GetFontInternal()", ravlex::Object*(ravlex::Object*))        \
    X(GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition,                                                       \
      "TavixEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,TavixEngine.Rect&,"        \
      "TavixEngine.GUIContent,System.Int32,TavixEngine.Vector2&)",                                                  \
      void(void*, TavixEngine::Rect*, TavixEngine::GUIContent*, int32_t, TavixEngine::Vector2*))                    \
    X(GUIStyleState_SetBackgroundInternal, "TavixEngine.GUIStyleState::SetBackgroundInternal(TavixEngine.Texture2D)", \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(GUIStyleState_GetBackgroundInternal, "TavixEngine.GUIStyleState::GetBackgroundInternal()",                    \
      ravlex::Object*(ravlex::Object*))                                                                             \
    X(GUIStyleState_INTERNAL_set_textColor, "TavixEngine.GUIStyleState::INTERNAL_set_textColor(TavixEngine.Color&)", \
      void(ravlex::Object*, TavixEngine::Color*))                                                                   \
    X(RectOffset_get_left, "TavixEngine.RectOffset::get_left()", int32_t(ravlex::Object*))                          \
    X(RectOffset_set_left, "TavixEngine.RectOffset::set_left(System.Int32)", void(ravlex::Object*, int32_t))        \
    X(RectOffset_get_right, "TavixEngine.RectOffset::get_right()", int32_t(ravlex::Object*))                        \
    X(RectOffset_set_right, "TavixEngine.RectOffset::set_right(System.Int32)", void(ravlex::Object*, int32_t))      \
    X(RectOffset_get_top, "TavixEngine.RectOffset::get_top()", int32_t(ravlex::Object*))                            \
    X(RectOffset_set_top, "TavixEngine.RectOffset::set_top(System.Int32)", void(ravlex::Object*, int32_t))          \
    X(RectOffset_get_bottom, "TavixEngine.RectOffset::get_bottom()", int32_t(ravlex::Object*))                      \
    X(RectOffset_set_bottom, "TavixEngine.RectOffset::set_bottom(System.Int32)", void(ravlex::Object*, int32_t))    \
    X(RectOffset_get_horizontal, "TavixEngine.RectOffset::get_horizontal()", int32_t(ravlex::Object*))              \
    X(RectOffset_get_vertical, "TavixEngine.RectOffset::get_vertical()", int32_t(ravlex::Object*))                  \
    X(RectOffset_INTERNAL_CALL_Add, "TavixEngine.RectOffset::INTERNAL_CALL_Add(TavixEngine.RectOffset,TavixEngine.Rect&)", \
      TavixEngine::Rect(ravlex::Object*, TavixEngine::Rect*))                                                       \
    X(RectOffset_INTERNAL_CALL_Remove,                                                                              \
      "TavixEngine.RectOffset::INTERNAL_CALL_Remove(TavixEngine.RectOffset,TavixEngine.Rect&)",                     \
      TavixEngine::Rect(ravlex::Object*, TavixEngine::Rect*))
