// DeclaredFields: what the fight's declared classes store, read back through the runtime's reflection: a class's
// own fields in declaration order with the values a newly constructed instance holds, as the engine makes one.
#pragma once

#include "kits/ravlex/Object.h"

#include <string>
#include <utility>
#include <vector>

namespace fight_tests {

// A behaviour's constructor tells the engine, which this program does not have: after this, constructing one
// here runs its constructor and nothing more.
void AllowBehaviourConstruction();

// Each field the object's class declares (its bases' left out), in declaration order, with its value as text:
// true/false, decimal numbers, "(x, y)" for a vector, "(x, y, w, h)" for a rectangle, a quoted text, "null", or
// "a <class name>" for any other object.
using FieldDefaults = std::vector<std::pair<std::string, std::string>>;
FieldDefaults DeclaredFieldDefaults(ravlex::Object* object);

// The registered namespace and name of the class, as "TavixGame.PlayerFighter".
std::string FullName(const ravlex::Class* klass);

template <class T>
ravlex::Object* Construct()
{
    AllowBehaviourConstruction();
    return ravlex::New<T>();
}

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
    return {fullName, ravlex::ClassOf<T>(), &Construct<T>, std::move(fields)};
}

// Expects the class registered under its full name below the parent, and a new instance's own fields.
void ExpectDeclared(const DeclaredClass& declared, const ravlex::Class* parent);

} // namespace fight_tests
