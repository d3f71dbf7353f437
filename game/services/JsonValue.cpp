// JsonValue: telling the reader's containers from other values.
#include "game/services/JsonValue.h"

#include "kits/ravlex/Boxing.h"

namespace game {

JsonObject* AsJsonObject(ravlex::Object* value)
{
    return static_cast<JsonObject*>(ravlex::IsInstance(value, ravlex::ClassOf<JsonObject>()));
}

JsonArray* AsJsonArray(ravlex::Object* value)
{
    return static_cast<JsonArray*>(ravlex::IsInstance(value, ravlex::ClassOf<JsonArray>()));
}

} // namespace game
