// PlayerLookups: how the player's components and the touch zones reach the fight scene's objects: a missing object
// or component is the null reference where it is used, and a child is found by name even while it is inactive.
#pragma once

#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game::player_lookups {

// Raises NullReferenceException for a missing object or component.
template <class T>
T* Need(T* reference)
{
    return TavixEngine::Alive(reference) ? reference : ravlex::NullCheck<T>(nullptr);
}

// The component on the object, null when either is missing.
template <class T>
T* ComponentOn(TavixEngine::GameObject* object)
{
    return !TavixEngine::Alive(object) ? nullptr : AsClass<T>(object->GetComponent(TypeOf<T>()));
}

template <class T>
T* ComponentNamed(const char* objectName)
{
    return ComponentOn<T>(TavixEngine::GameObject::Find(ravlex::StringNew(objectName)));
}

inline TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
{
    return Need(AsClass<TavixEngine::GameObject>(Need(component)->GetGameObject()));
}

inline TavixEngine::Transform* TransformOf(TavixEngine::Component* component)
{
    return Need(AsClass<TavixEngine::Transform>(Need(component)->GetTransform()));
}

inline TavixEngine::Transform* TransformOfObject(TavixEngine::GameObject* object)
{
    return Need(AsClass<TavixEngine::Transform>(Need(object)->get_transform()));
}

// The component's child of that name, found also while it is inactive; else the active object of that name.
inline TavixEngine::GameObject* ChildOrNamed(TavixEngine::Component* self, const char* name)
{
    TavixEngine::Transform* child = TransformOf(self)->Find(ravlex::StringNew(name));
    if (TavixEngine::Alive(child))
        return AsClass<TavixEngine::GameObject>(child->GetGameObject());
    return TavixEngine::GameObject::Find(ravlex::StringNew(name));
}

inline TavixEngine::Renderer* RendererOf(TavixEngine::GameObject* object)
{
    return !TavixEngine::Alive(object) ? nullptr : AsClass<TavixEngine::Renderer>(object->get_renderer());
}

} // namespace game::player_lookups
