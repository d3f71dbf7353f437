// SocialJsonText: a value's JSON text, indented for reading in logs.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct SocialJsonText : ravlex::Object {
    // The writer's text passed through the pretty-printer; the empty text when either step fails.
    static ravlex::String* Format(ravlex::Object* value);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialJsonText)
