// JsonValue: the runtime values the backend's JSON dialect reads and writes: null, a boxed bool, a boxed 64-bit
// integer or double, a text, a list of values and an insertion-ordered map from text to values.
#pragma once

#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

namespace game {

using JsonArray = ravlex::List<ravlex::Object*>;
using JsonObject = ravlex::Dictionary<ravlex::String*, ravlex::Object*>;

// The value when it is a JSON object or array the reader makes; null otherwise.
JsonObject* AsJsonObject(ravlex::Object* value);
JsonArray* AsJsonArray(ravlex::Object* value);

} // namespace game
