// RecordMapper: the key rule, the record walk over registered fields and the conversions.
#include "game/services/RecordMapper.h"

#include "game/names/ServiceNames.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/Regex.h"

#include <cstring>
#include <string>

namespace game {

namespace {

namespace names = game::names;

// Converts between script records and JSON values by walking the fields registered for a class.
// ToJsonValue turns a record into a JSON object, and ConvertTo builds an instance of a target
// class from one; both recurse into members and take their keys from the same name rule, so what
// one writes the other can find. Static and literal fields are left out in both directions because
// they hold no state of an instance. Field access goes through raw offsets, so the registered type
// of a field has to match its real layout.
bool IsInstanceField(const ravlex::Field* field)
{
    return (field->flags & (ravlex::FieldAttributes::Static | ravlex::FieldAttributes::Literal)) == 0;
}

void* FieldAddress(ravlex::Object* record, const ravlex::Field* field)
{
    // The offset counts bytes from the start of the object itself, hence the cast to a byte
    // pointer before adding.
    return reinterpret_cast<unsigned char*>(record) + field->offset;
}

ravlex::Object* FieldValue(ravlex::Object* record, const ravlex::Field* field)
{
    ravlex::Class* type = field->type->klass;
    void* address = FieldAddress(record, field);
    // A value field is boxed so that it can travel as an object; a reference field already holds
    // an object pointer, which is read as it is.
    return type->valueType ? ravlex::Box(type, address) : *static_cast<ravlex::Object**>(address);
}

// Stores a converted value (boxed for a value field), or the field's empty value for null.
void StoreField(ravlex::Object* record, const ravlex::Field* field, ravlex::Object* value)
{
    ravlex::Class* type = field->type->klass;
    void* address = FieldAddress(record, field);
    // A reference field takes the pointer itself. A value field takes valueSize bytes copied out
    // of the box, so the box has to be of exactly the field's type; ConvertTo ensures this by
    // demanding an equal class.
    if (!type->valueType)
        *static_cast<ravlex::Object**>(address) = value;
    else if (value == nullptr)
        std::memset(address, 0, static_cast<size_t>(type->valueSize));
    else
        std::memcpy(address, ravlex::UnboxUnchecked(value), static_cast<size_t>(type->valueSize));
}

void AddToList(ravlex::Object* list, ravlex::Object* element)
{
    // The list's element type is known only at run time, so Add is found by name and argument
    // count on the list's actual class and called through its invoker.
    const ravlex::Method* add =
        ravlex::ClassFindMethod(list->GetClass(), "Add", 1, ravlex::MethodFilter::RejectStatic);
    void* arguments[] = {element};
    add->invoker(*add, list, arguments);
}

} // namespace

ravlex::String* RecordMapper::KeyFromName(ravlex::String* name)
{
    // The pattern runs on the name as written and lower-casing comes last, so the pattern can
    // still tell capitals from small letters.
    ravlex::String* replaced = ravlex::Regex::Replace(name, ravlex::StringNew(names::kJsonKeyPattern),
                                                      ravlex::StringNew(names::kJsonKeyReplacement));
    return ravlex::StringToLowerInvariant(replaced);
}

ravlex::String* RecordMapper::KeyFromMember(const ravlex::Field* field)
{
    return KeyFromName(ravlex::StringNew(field->name.c_str()));
}

ravlex::Object* RecordMapper::ToJsonValue(ravlex::Object* value)
{
    if (value == nullptr)
        return nullptr;
    ravlex::Class* klass = value->GetClass();
    // Boxed values and texts are already JSON values. They leave here before the record walk,
    // which would otherwise take them apart by their fields.
    if (klass->valueType || klass == ravlex::ClassOf<ravlex::String>())
        return value;
    // Sequences are tested before records, so a list becomes an array of its converted elements
    // instead of an object made of the list's internal fields.
    if (IsJsonSequence(value))
    {
        auto* array = ravlex::New<JsonArray>();
        const int32_t count = JsonSequenceCount(value);
        for (int32_t i = 0; i < count; ++i)
            array->Add(ToJsonValue(JsonSequenceElement(value, i)));
        return array;
    }
    // A map is returned as the same object, and its values are not converted.
    if (IsJsonMap(value))
        return value;
    // A record: Add refuses a second field whose name gives the same key.
    auto* object = ravlex::New<JsonObject>();
    for (const ravlex::Field* field : klass->fields)
        if (IsInstanceField(field))
            object->Add(KeyFromMember(field), ToJsonValue(FieldValue(value, field)));
    return object;
}

ravlex::Object* RecordMapper::ConvertTo(ravlex::Object* value, ravlex::Class* target)
{
    // A value target needs the exact class, while a reference target also accepts a derived one. A
    // boxed 32-bit 5 is therefore not widened for a 64-bit target: it passes this test by and ends
    // in RaiseCannotConvert.
    if (value != nullptr && (target->valueType ? value->GetClass() == target : ravlex::IsInstance(value, target) != nullptr))
        return value;
    // A text has no constructor without arguments, so a text field given anything but a text fails here.
    ravlex::Object* made = ravlex::Activator::CreateInstance(ravlex::ClassGetSystemType(target));
    if (JsonObject* object = AsJsonObject(value))
    {
        if (target->valueType)
            return made; // a long or a boolean has no fields: 0 or false
        for (const ravlex::Field* field : target->fields)
        {
            if (!IsInstanceField(field))
                continue;
            ravlex::Object* member = object->get_Item(KeyFromMember(field)); // a missing member raises
            ravlex::Class* type = field->type->klass;
            // A null member is handled here because ConvertTo raises on null: the field gets null,
            // or zero bytes for a value type.
            if (member == nullptr)
                StoreField(made, field, nullptr);
            else if (ravlex::IsCorlibGenericList(type))
                StoreField(made, field, ConvertListTo(member, type));
            else
                StoreField(made, field, ConvertTo(member, type));
        }
        return made;
    }
    if (value != nullptr)
        RaiseCannotConvert(value);
    // Only null gets this far, so the check raises and nothing is returned.
    return ravlex::NullCheck(value);
}

ravlex::Object* RecordMapper::ConvertListTo(ravlex::Object* value, ravlex::Class* listClass)
{
    JsonArray* array = RequireArray(value);
    // The list's single generic argument names the class that each element is converted to; the
    // list itself is created empty and filled in array order.
    ravlex::Class* element = listClass->genericArguments.at(0);
    ravlex::Object* list = ravlex::Activator::CreateInstance(ravlex::ClassGetSystemType(listClass));
    for (int32_t i = 0; i < array->Count(); ++i)
        AddToList(list, ConvertTo(ravlex::NullCheck(array->get_Item(i)), element));
    return list;
}

void RecordMapper::RaiseCannotConvert(ravlex::Object* value)
{
    const std::string message = std::string(names::kMsgCannotConvertPrefix) + JsonKindName(value) +
                                names::kMsgCannotConvertSuffix + "\nParameter name: " + names::kValueArgName;
    ravlex::Raise<ravlex::ArgumentException>(message.c_str());
}

JsonArray* RecordMapper::RequireArray(ravlex::Object* value)
{
    // Null raises in the check, and any other value that is no array raises the conversion error,
    // so callers can use the result without testing it.
    if (JsonArray* array = AsJsonArray(ravlex::NullCheck(value)))
        return array;
    RaiseCannotConvert(value);
}

} // namespace game
