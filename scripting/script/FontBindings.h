// FontBindings: the internal calls of TavixEngine.Font, shared by the script-side wrappers and the engine's
// registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

#define TAVIX_FONT_CALLS(X)                                                                                         \
    X(Font_get_material, "TavixEngine.Font::get_material()", ravlex::Object*(ravlex::Object*))                      \
    X(Font_HasCharacter, "TavixEngine.Font::HasCharacter(System.Char)", bool(ravlex::Object*, char16_t))            \
    X(Font_get_dynamic, "TavixEngine.Font::get_dynamic()", bool(ravlex::Object*))                                   \
    X(Font_get_fontSize, "TavixEngine.Font::get_fontSize()", int32_t(ravlex::Object*))
