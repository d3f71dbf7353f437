// InputBindings: the internal calls of TavixEngine.Input, shared by the script-side wrappers and the engine's
// registrar. All are static; names cross as UTF-8 (a null name is the empty name), vectors by address.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
// Names each input call once for both sides of the script boundary, as a list macro applied to a
// macro of the user's choice. The value types are declared without their definitions, which is
// enough to write the function types below. TouchPoint differs from the vectors in that it is
// returned by value, so code that calls or defines Input_GetTouch needs its complete definition.
struct TouchPoint;
// Used by the composition cursor entry alone, where the caller supplies the position.
struct Vector2;
// Used by the mouse position and scroll entries, where the engine writes the result through the
// pointer.
struct Vector3;
} // namespace TavixEngine

// Each entry holds the function name, the script signature and the C++ type, and the last two must
// agree. They are not always spelled alike: the composition mode is an enum in the signature and
// an int32_t in C++, and set_multiTouchEnabled has System.Boolean against int32_t, so its caller
// converts the bool. The INTERNAL entries return void and work through their pointer argument, as
// the ampersand in the signature shows.
#define TAVIX_INPUT_CALLS(X)                                                                                        \
    X(Input_GetAxis, "TavixEngine.Input::GetAxis(System.String)", float(ravlex::String*))                          \
    X(Input_GetAxisRaw, "TavixEngine.Input::GetAxisRaw(System.String)", float(ravlex::String*))                    \
    X(Input_GetButton, "TavixEngine.Input::GetButton(System.String)", bool(ravlex::String*))                       \
    X(Input_GetButtonDown, "TavixEngine.Input::GetButtonDown(System.String)", bool(ravlex::String*))               \
    X(Input_GetMouseButton, "TavixEngine.Input::GetMouseButton(System.Int32)", bool(int32_t))                      \
    X(Input_GetMouseButtonDown, "TavixEngine.Input::GetMouseButtonDown(System.Int32)", bool(int32_t))              \
    X(Input_GetMouseButtonUp, "TavixEngine.Input::GetMouseButtonUp(System.Int32)", bool(int32_t))                  \
    X(Input_INTERNAL_get_mousePosition, "TavixEngine.Input::INTERNAL_get_mousePosition(TavixEngine.Vector3&)",    \
      void(TavixEngine::Vector3*))                                                                                  \
    X(Input_INTERNAL_get_mouseScrollDelta,                                                                          \
      "TavixEngine.Input::INTERNAL_get_mouseScrollDelta(TavixEngine.Vector3&)", void(TavixEngine::Vector3*))       \
    X(Input_get_inputString, "TavixEngine.Input::get_inputString()", ravlex::String*())                            \
    X(Input_get_touchCount, "TavixEngine.Input::get_touchCount()", int32_t())                                      \
    X(Input_GetTouch, "TavixEngine.Input::GetTouch(System.Int32)", TavixEngine::TouchPoint(int32_t))              \
    X(Input_get_multiTouchEnabled, "TavixEngine.Input::get_multiTouchEnabled()", bool())                           \
    X(Input_set_multiTouchEnabled, "TavixEngine.Input::set_multiTouchEnabled(System.Boolean)", void(int32_t))      \
    X(Input_set_imeCompositionMode, "TavixEngine.Input::set_imeCompositionMode(TavixEngine.IMECompositionMode)",   \
      void(int32_t))                                                                                                \
    X(Input_get_compositionString, "TavixEngine.Input::get_compositionString()", ravlex::String*())                \
    X(Input_INTERNAL_set_compositionCursorPos,                                                                      \
      "TavixEngine.Input::INTERNAL_set_compositionCursorPos(TavixEngine.Vector2&)", void(TavixEngine::Vector2*))
