// SiblingLookup: a component of a script class on the same game object, raising NullReferenceException when the
// object has none (or it is destroyed), as the small components' required siblings do.
#pragma once

#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/Exception.h"

namespace game {

template <class T>
T* RequireSibling(TavixEngine::Component* self)
{
    T* sibling = AsClass<T>(ravlex::NullCheck(self)->GetComponent(TypeOf<T>()));
    if (!TavixEngine::Alive(sibling))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    return sibling;
}

// The same for a sibling cached earlier: raises when it was never found or is destroyed since.
template <class T>
T* RequireCached(T* cached)
{
    if (!TavixEngine::Alive(cached))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    return cached;
}

} // namespace game
