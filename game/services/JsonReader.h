// JsonReader: the backend dialect's reader, a one-pass token parser over the UTF-16 units of a text. Commas are
// skipped wherever they stand, the bare word decides where a number ends and whether it is an integer or a real,
// structural faults give null, and only a text that ends where a token is expected, a bad \u escape, a colon in
// place of an array element or nesting past kJsonMaxDepth raise a parse error (FormatException naming the
// position).
#pragma once

#include "game/services/JsonValue.h"

#include <cstdint>

namespace game {

enum class JsonToken : int32_t {
    None,
    ObjectOpen,
    ObjectClose,
    ArrayOpen,
    ArrayClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
};

struct JsonReader {
    // The first value of the text (what follows it is never looked at); null for a null text.
    static ravlex::Object* Deserialize(ravlex::String* text);
};

} // namespace game
