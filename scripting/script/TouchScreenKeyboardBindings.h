// TouchScreenKeyboardBindings: the TouchScreenKeyboard rows of the TouchScreenKeyboard bindings file, shared by the
// script-side class and the iOS layer's registrar. A keyboard's handle is its first field.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
// Passed by address to the constructor helper; the four flags are 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments {
    // Carries the keyboard options from the script constructor to the engine in one block, and
    // lists the calls both sides share. The constructor fills the five integers and passes their
    // address with the text and placeholder strings. Field order is part of the contract: with
    // 4-byte integers the offsets are 0, 4, 8, 12 and 16, 20 bytes in total, so both sides must be
    // built with the same layout.
    int32_t keyboardType = 0;
    int32_t autocorrection = 0;
    int32_t multiline = 0;
    int32_t secure = 0;
    int32_t alert = 0;
};
} // namespace TavixEngine

// A row gives the wrapper's name, the signature text the call is known by, and the C++ function
// type. Instance calls take the keyboard object as an extra first parameter that the signature
// text leaves out; set_hideInput is static and takes just the bool. The helper's signature is
// split over two literals that the language joins, so no space or comma may slip in at the seam.
#define TAVIX_TOUCH_SCREEN_KEYBOARD_CALLS(X)                                                                        \
    X(TouchScreenKeyboard_Destroy, "TavixEngine.TouchScreenKeyboard::Destroy()", void(ravlex::Object*))             \
    X(TouchScreenKeyboard_InternalConstructorHelper,                                                                \
      "TavixEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("                             \
      "TavixEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",           \
      void(ravlex::Object*, TavixEngine::TouchScreenKeyboard_InternalConstructorHelperArguments*, ravlex::String*,  \
           ravlex::String*))                                                                                        \
    X(TouchScreenKeyboard_get_text, "TavixEngine.TouchScreenKeyboard::get_text()", ravlex::String*(ravlex::Object*)) \
    X(TouchScreenKeyboard_set_text, "TavixEngine.TouchScreenKeyboard::set_text(System.String)",                     \
      void(ravlex::Object*, ravlex::String*))                                                                       \
    X(TouchScreenKeyboard_set_hideInput, "TavixEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)",          \
      void(bool))                                                                                                   \
    X(TouchScreenKeyboard_get_active, "TavixEngine.TouchScreenKeyboard::get_active()", bool(ravlex::Object*))       \
    X(TouchScreenKeyboard_set_active, "TavixEngine.TouchScreenKeyboard::set_active(System.Boolean)",                \
      void(ravlex::Object*, bool))                                                                                  \
    X(TouchScreenKeyboard_get_done, "TavixEngine.TouchScreenKeyboard::get_done()", bool(ravlex::Object*))           \
    X(TouchScreenKeyboard_get_wasCanceled, "TavixEngine.TouchScreenKeyboard::get_wasCanceled()",                    \
      bool(ravlex::Object*))
