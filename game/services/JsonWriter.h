// JsonWriter: the backend dialect's writer, compact, into one growing buffer. Texts escape the quote, the
// backslash and the five control letters with their two-character forms and every unit outside 32-126 as \u
// with four hexadecimal digits; reals use kJsonRealFormat, which always writes a point.
#pragma once

#include "kits/ravlex/String.h"

namespace game {

struct JsonWriter {
    // Null, texts, booleans, any List or array, any Dictionary (keys by their text form), a char, integers of
    // every width, singles and doubles; anything else is written as a string of its text form. Nesting past
    // kJsonMaxDepth raises ArgumentException.
    static ravlex::String* Serialize(ravlex::Object* value);
};

} // namespace game
