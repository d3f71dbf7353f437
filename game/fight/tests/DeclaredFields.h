// DeclaredFields: reading a registered class's instance fields through the runtime's reflection, as a scene's
// stored data reaches them: their names in declaration order and one field's value by name and type.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fight_test {

// The class's own instance fields (statics left out), in registration order.
inline std::vector<std::string> InstanceFieldNames(const ravlex::Class* klass)
{
    std::vector<std::string> names;
    for (const ravlex::Field* field : klass->fields)
        if ((field->flags & ravlex::FieldAttributes::Static) == 0)
            names.push_back(field->name);
    return names;
}

// A behaviour made by its own constructor, its field initialisers applied, with no engine object behind it (the
// tests run without the engine, whose constructor call would bind one).
template <class T>
T* NewBehaviour()
{
    static const bool unbound = [] {
        ravlex::RegisterInternalCall<void(ravlex::Object*)>("TavixEngine.MonoBehaviour::.ctor()",
                                                            [](ravlex::Object*) {});
        return true;
    }();
    (void)unbound;
    return ravlex::New<T>();
}

// The value of the named instance field of object's class or a parent; a missing field or one of another type
// fails the test and answers V's default.
template <class V>
V FieldValue(const ravlex::Object* object, const char* name)
{
    for (const ravlex::Class* klass = object->runtimeClass; klass != nullptr; klass = klass->parent)
        for (const ravlex::Field* field : klass->fields) {
            if (field->name != name || (field->flags & ravlex::FieldAttributes::Static) != 0)
                continue;
            if (field->type != ravlex::detail::TypeOf<V>()) {
                ADD_FAILURE() << name << " is not stored as the type asked for";
                return V{};
            }
            return *reinterpret_cast<const V*>(reinterpret_cast<const unsigned char*>(object) + field->offset);
        }
    ADD_FAILURE() << "no field " << name;
    return V{};
}

} // namespace fight_test
