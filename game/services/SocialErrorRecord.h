// SocialErrorRecord: a failure the social network or its native side reported, made from the callback's text: a
// JSON object gives its message, type, code and details, other JSON a fixed message, any other text itself.
#pragma once

#include "game/services/JsonValue.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct SocialErrorRecord : ravlex::Object {
    ravlex::String* message = nullptr;
    ravlex::String* type = nullptr;      // the object's second text; null when absent or no text
    int64_t code = -1;                   // -1 when absent or no integer
    JsonObject* details = nullptr;       // null when absent or no object
    bool isPlainText = false;            // the callback's text was no JSON at all

    static SocialErrorRecord* FromText(ravlex::String* text);
    // The message, then the type and the code where there are.
    ravlex::String* ToString();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialErrorRecord)
