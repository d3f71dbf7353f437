// EventBindings: the internal calls of TavixEngine.Event, shared by the script-side Event and the engine's
// registrar. The instance holds the address of its native event record.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

namespace ravlex {
// Lists the native calls behind the script-side Event once, as an X-macro, so that each includer
// can expand the same table into what it needs. An entry ties a C++ identifier to the managed
// signature it answers to and to its function type. The table itself defines no function and holds
// no state.
struct String;
} // namespace ravlex

namespace TavixEngine {
// Declared only, because the table passes Vector2 by pointer; code that reads or writes the
// components needs the full type.
struct Vector2;
} // namespace TavixEngine

// Change the signature string and the function type together. Instance calls take the object
// first: GetTypeForControl(System.Int32) becomes int32_t(Object*, int32_t).
// Internal_SetNativeEvent has no instance, and the Object* of PopEvent is its listed argument. A
// managed Vector2& arrives as a pointer to fill in.
#define TAVIX_EVENT_CALLS(X)                                                                                        \
    X(Event_Init, "TavixEngine.Event::Init()", void(ravlex::Object*))                                               \
    X(Event_Cleanup, "TavixEngine.Event::Cleanup()", void(ravlex::Object*))                                         \
    X(Event_get_rawType, "TavixEngine.Event::get_rawType()", int32_t(ravlex::Object*))                              \
    X(Event_get_type, "TavixEngine.Event::get_type()", int32_t(ravlex::Object*))                                    \
    X(Event_GetTypeForControl, "TavixEngine.Event::GetTypeForControl(System.Int32)",                                \
      int32_t(ravlex::Object*, int32_t))                                                                            \
    X(Event_Internal_GetMousePosition, "TavixEngine.Event::Internal_GetMousePosition(TavixEngine.Vector2&)",        \
      void(ravlex::Object*, TavixEngine::Vector2*))                                                                 \
    X(Event_Internal_GetMouseDelta, "TavixEngine.Event::Internal_GetMouseDelta(TavixEngine.Vector2&)",              \
      void(ravlex::Object*, TavixEngine::Vector2*))                                                                 \
    X(Event_get_modifiers, "TavixEngine.Event::get_modifiers()", int32_t(ravlex::Object*))                          \
    X(Event_get_character, "TavixEngine.Event::get_character()", char16_t(ravlex::Object*))                         \
    X(Event_get_commandName, "TavixEngine.Event::get_commandName()", ravlex::String*(ravlex::Object*))              \
    X(Event_get_keyCode, "TavixEngine.Event::get_keyCode()", int32_t(ravlex::Object*))                              \
    X(Event_Internal_SetNativeEvent, "TavixEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void(void*))      \
    X(Event_Use, "TavixEngine.Event::Use()", void(ravlex::Object*))                                                 \
    X(Event_PopEvent, "TavixEngine.Event::PopEvent(TavixEngine.Event)", bool(ravlex::Object*))
