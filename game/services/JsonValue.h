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

// What the writer and the mapper take as a sequence: any List`1 or one-dimensional array, whatever its elements;
// an element of a value class comes boxed.
bool IsJsonSequence(ravlex::Object* value);
int32_t JsonSequenceCount(ravlex::Object* sequence);
ravlex::Object* JsonSequenceElement(ravlex::Object* sequence, int32_t index);
// What they take as a map: any Dictionary`2. Visits the used entries in entry order (the insertion order while
// nothing was removed), keys and values boxed for value classes.
bool IsJsonMap(ravlex::Object* value);
template <class Visit>
void ForEachJsonMapEntry(ravlex::Object* map, Visit visit);

// The name of a value's kind in messages: null, boolean, integer, real, text, array, object, or other.
const char* JsonKindName(ravlex::Object* value);

namespace detail {
int32_t JsonMapSlotCount(ravlex::Object* map);
// False for a free slot.
bool JsonMapSlot(ravlex::Object* map, int32_t slot, ravlex::Object*& outKey, ravlex::Object*& outValue);
} // namespace detail

template <class Visit>
void ForEachJsonMapEntry(ravlex::Object* map, Visit visit)
{
    const int32_t slots = detail::JsonMapSlotCount(map);
    for (int32_t i = 0; i < slots; ++i)
    {
        ravlex::Object* key = nullptr;
        ravlex::Object* value = nullptr;
        if (detail::JsonMapSlot(map, i, key, value))
            visit(key, value);
    }
}

} // namespace game
