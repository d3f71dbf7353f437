// RecordMapper: backend records to and from JSON values, from each record class's registered fields in declaration
// order; a member's key is its field's name under the key rule (kJsonKeyPattern replaced by kJsonKeyReplacement,
// then lower case). Failures raise: a missing member KeyNotFoundException, a value of the wrong kind
// ArgumentException with the registry's message, a null value given directly NullReferenceException.
#pragma once

#include "game/services/JsonValue.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <type_traits>

namespace ravlex {
struct Field;
}

namespace game {

struct RecordMapper {
    static ravlex::String* KeyFromName(ravlex::String* name);
    static ravlex::String* KeyFromMember(const ravlex::Field* field);

    // A writable value: numbers, booleans, chars and texts as they are, lists and arrays as new arrays of
    // converted elements, maps as they are, a record as a new object of its fields.
    static ravlex::Object* ToJsonValue(ravlex::Object* value);

    // T a record pointer, ravlex::String*, int64_t or bool.
    template <class T>
    static T Convert(ravlex::Object* value)
    {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<T>(ConvertTo(value, ravlex::ClassOf<std::remove_pointer_t<T>>()));
        else
            return ravlex::UnboxValue<T>(ConvertTo(value, ravlex::ClassOf<T>()));
    }

    // Each element of a JSON array through Convert, in order; a null element is an error.
    template <class E>
    static ravlex::List<E>* ConvertList(ravlex::Object* value)
    {
        if constexpr (std::is_pointer_v<E>)
            return static_cast<ravlex::List<E>*>(ConvertListTo(value, ravlex::ClassOf<ravlex::List<E>>()));
        else
        {
            JsonArray* array = RequireArray(value);
            auto* list = ravlex::New<ravlex::List<E>>();
            for (int32_t i = 0; i < array->Count(); ++i)
                list->Add(Convert<E>(ravlex::NullCheck(array->get_Item(i))));
            return list;
        }
    }

    // Convert to the class: the result boxed for a value class.
    static ravlex::Object* ConvertTo(ravlex::Object* value, ravlex::Class* target);
    // ConvertList into a new instance of the given List`1 class of reference elements.
    static ravlex::Object* ConvertListTo(ravlex::Object* value, ravlex::Class* listClass);

    // The argument error of a value that does not convert.
    [[noreturn]] static void RaiseCannotConvert(ravlex::Object* value);

private:
    static JsonArray* RequireArray(ravlex::Object* value);
};

} // namespace game
