// FieldDefaults: a declared class's own fields with the values a new instance holds, read through the runtime's
// reflection and written as text, so one table of (name, value) pins the declaration order and the defaults.
#pragma once

#include "game/fight/tests/DeclaredFields.h"

#include <string>
#include <utility>
#include <vector>

namespace fight_test {

// Each field the object's class declares (its bases' left out), in declaration order, with its value as text:
// true/false, decimal numbers, "(x, y)" for a vector, "(x, y, w, h)" for a rectangle, a quoted text, "null", or
// "a <class name>" for any other object.
using FieldDefaults = std::vector<std::pair<std::string, std::string>>;
FieldDefaults DeclaredFieldDefaults(ravlex::Object* object);

// The registered namespace and name of the class, as "TavixGame.PlayerFighter".
std::string FullName(const ravlex::Class* klass);

// One declared class: its registered full name, and its own fields with a new instance's values.
struct DeclaredClass {
    const char* fullName;
    const ravlex::Class* klass;
    ravlex::Object* (*construct)();
    FieldDefaults fields;
};

template <class T>
DeclaredClass Declared(const char* fullName, FieldDefaults fields)
{
    return {fullName, ravlex::ClassOf<T>(), [] { return static_cast<ravlex::Object*>(NewBehaviour<T>()); },
            std::move(fields)};
}

// Expects the class registered under its full name below the parent, and a new instance's own fields.
void ExpectDeclared(const DeclaredClass& declared, const ravlex::Class* parent);

} // namespace fight_test
