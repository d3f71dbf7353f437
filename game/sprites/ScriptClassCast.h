// ScriptClassCast: a script object as one of the toolkit's or the engine's script classes, and a class's type
// object for the component lookups.
#pragma once

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"

namespace game {

// Null when the object is null or of another class.
template <class C>
C* AsClass(ravlex::Object* object)
{
    return static_cast<C*>(ravlex::IsInstance(object, ravlex::ClassOf<C>()));
}

template <class C>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<C>());
}

} // namespace game
