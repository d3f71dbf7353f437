// JsonValue: telling the reader's containers from other values, and walking any runtime list or map through its
// registered fields, whatever its element classes.
#include "game/services/JsonValue.h"

#include "game/names/ServiceNames.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Runtime.h"

namespace game {

namespace {

namespace names = game::names;

// Gives the JSON writer and mapper one way to count, index and classify runtime objects whose
// element types are known only at run time. The type tests come first: the count and element
// functions rely on IsJsonSequence having accepted the object, and the slot functions on
// IsJsonMap. Lists and maps are read through their backing arrays, found by field name, and every
// element then passes through ArrayElement, which boxes value types and returns references as they
// are.
ravlex::Object* ArrayElement(ravlex::Array* array, int32_t index)
{
    ravlex::Class* arrayClass = array->GetClass();
    ravlex::Class* element = arrayClass->elementClass;
    // The step is the class's element size: index 3 in an array of 4-byte integers lies 12 bytes
    // past the data's start.
    void* address = array->Data() + static_cast<size_t>(index) * static_cast<size_t>(arrayClass->elementSize);
    return element->valueType ? ravlex::Box(element, address) : *static_cast<ravlex::Object**>(address);
}

// The name must be a field of the object's class and T must have that field's exact type, since
// the bytes at its offset are simply read as T.
template <class T>
T FieldOf(ravlex::Object* object, const char* name)
{
    const ravlex::Field* field = ravlex::ClassGetFieldByName(object->GetClass(), name);
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(object) + field->offset);
}

bool IsArrayClass(const ravlex::Class* klass)
{
    return klass->rank == 1 && klass->elementClass != nullptr && !klass->enumType;
}

} // namespace

// Matches the map from text to object, whereas IsJsonMap takes a Dictionary`2 with any type
// arguments.
JsonObject* AsJsonObject(ravlex::Object* value)
{
    return static_cast<JsonObject*>(ravlex::IsInstance(value, ravlex::ClassOf<JsonObject>()));
}

JsonArray* AsJsonArray(ravlex::Object* value)
{
    return static_cast<JsonArray*>(ravlex::IsInstance(value, ravlex::ClassOf<JsonArray>()));
}

bool IsJsonSequence(ravlex::Object* value)
{
    return value != nullptr && (ravlex::IsCorlibGenericList(value->GetClass()) || IsArrayClass(value->GetClass()));
}

int32_t JsonSequenceCount(ravlex::Object* sequence)
{
    if (IsArrayClass(sequence->GetClass()))
        return static_cast<ravlex::Array*>(sequence)->Length();
    // The number of elements in use; the backing array can be longer.
    return FieldOf<int32_t>(sequence, "_size");
}

ravlex::Object* JsonSequenceElement(ravlex::Object* sequence, int32_t index)
{
    if (IsArrayClass(sequence->GetClass()))
        return ArrayElement(static_cast<ravlex::Array*>(sequence), index);
    // The index must lie below JsonSequenceCount, because the backing array's spare slots past it
    // are not elements.
    return ArrayElement(FieldOf<ravlex::Array*>(sequence, "_items"), index);
}

bool IsJsonMap(ravlex::Object* value)
{
    // The name alone matches whatever the type arguments are, and the image test keeps out a class
    // of the same name defined elsewhere.
    return value != nullptr && value->GetClass()->name == "Dictionary`2" &&
           value->GetClass()->image == ravlex::GetCorlibImage();
}

const char* JsonKindName(ravlex::Object* value)
{
    if (value == nullptr)
        return names::kJsonKindNull;
    ravlex::Class* klass = value->GetClass();
    // Has to come before the numeric switch, which has no case for a boolean and would let it end
    // up as other.
    if (klass == ravlex::ClassOf<bool>())
        return names::kJsonKindBoolean;
    // Enums are kept out, so an enum value is named other and not integer.
    if (klass->valueType && !klass->enumType)
    {
        switch (klass->byval.code)
        {
        case ravlex::TypeCode::R4: case ravlex::TypeCode::R8: return names::kJsonKindReal;
        case ravlex::TypeCode::I1: case ravlex::TypeCode::U1: case ravlex::TypeCode::I2: case ravlex::TypeCode::U2:
        case ravlex::TypeCode::I4: case ravlex::TypeCode::U4: case ravlex::TypeCode::I8: case ravlex::TypeCode::U8:
            return names::kJsonKindInteger;
        default: break;
        }
    }
    if (klass == ravlex::ClassOf<ravlex::String>())
        return names::kJsonKindText;
    if (IsJsonSequence(value))
        return names::kJsonKindArray;
    if (IsJsonMap(value))
        return names::kJsonKindObject;
    return names::kJsonKindOther;
}

namespace detail {

// Counts free slots as well, so it is the bound for a walk over the slots and not the number of
// entries.
int32_t JsonMapSlotCount(ravlex::Object* map)
{
    return FieldOf<int32_t>(map, "count");
}

bool JsonMapSlot(ravlex::Object* map, int32_t slot, ravlex::Object*& outKey, ravlex::Object*& outValue)
{
    // A negative hash marks a free slot; the two outputs are then left untouched.
    if (FieldOf<ravlex::ArrayOf<int32_t>*>(map, "hashes")->Elements()[slot] < 0)
        return false;
    outKey = ArrayElement(FieldOf<ravlex::Array*>(map, "keys"), slot);
    outValue = ArrayElement(FieldOf<ravlex::Array*>(map, "values"), slot);
    return true;
}

} // namespace detail

} // namespace game
