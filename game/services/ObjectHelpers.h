// ObjectHelpers: finding every component of a type or interface, making a component's object from the resource of
// its type's name, one speed for every state of an animation; NameComparer: engine objects ordered by name.
#pragma once

#include "scripting/script/Object.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct Component;
struct GameObject;
struct Object;
}

namespace game {

// The engine object, or NullReferenceException when it is missing or destroyed.
template <class T>
T* RequireAlive(T* object)
{
    if (!TavixEngine::Alive(object))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    return object;
}

// Every state of the animation gets the speed, in enumeration order; the enumerator is disposed also when setting a
// speed raises.
void SetAnimationSpeed(TavixEngine::Animation* animation, float speed);

// A part of the owner's object by name: a direct child of its transform (found while inactive too), else any active
// object of that name; null for none.
TavixEngine::GameObject* FindOwnPart(TavixEngine::Component* owner, const char* name);

struct ObjectHelpers : ravlex::Object {
    // Every component of every live game object that is a `klass` (a class or an interface), in the engine's
    // order, as an array of that class; empty for none.
    static ravlex::Array* FindAllImplementingClass(ravlex::Class* klass);
    template <class T>
    static ravlex::Array* FindAllImplementing()
    {
        return FindAllImplementingClass(ravlex::ClassOf<T>());
    }
    // A new copy of the resource named as the type; a missing resource raises NullReferenceException, a copy that
    // is no game object InvalidCastException. The copy's component of the type, or null.
    static TavixEngine::Component* InstantiateFromResourcesOfType(ravlex::Object* type);
    template <class T>
    static T* InstantiateFromResources()
    {
        return static_cast<T*>(InstantiateFromResourcesOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<T>())));
    }
};

struct NameComparer : ravlex::Object {
    NameComparer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(NameComparer, ravlex::Object)

    // a's name against b's, culture-aware; a null name of b sorts first. A null a or a's null name raises
    // NullReferenceException.
    int32_t Compare(TavixEngine::Object* a, TavixEngine::Object* b);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ObjectHelpers)
RAVLEX_DECLARE_CLASS(game::NameComparer)
