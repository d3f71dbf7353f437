// JsonValueParser: the lenient one-pass reader of JSON texts into value trees, under the name the game's scripts
// call it by.
#pragma once

#include "game/services/JsonValueNode.h"

namespace game {

struct JsonValueParser : ravlex::Object {
    // JsonValueNode::Parse: the root container, or null when the text opens none.
    static JsonValueNode* Parse(ravlex::String* text);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::JsonValueParser)
