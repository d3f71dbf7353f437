// Component and Behaviour: the script-side methods over the Component and Behaviour bindings files, and the
// registration of both classes in the engine's managed library.
#include "scripting/script/Object.h"

#include "scripting/script/BehaviourBindings.h"
#include "scripting/script/ComponentBindings.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_COMPONENT_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_BEHAVIOUR_CALLS)

Component* AsComponent(ravlex::Object* object)
{
    return static_cast<Component*>(object);
}
} // namespace

Component* Component::GetTransform() { return AsComponent(Component_InternalGetTransform(this)); }
Object* Component::GetGameObject() { return static_cast<Object*>(Component_InternalGetGameObject(this)); }
Component* Component::get_rigidbody() { return AsComponent(Component_get_rigidbody(this)); }
Component* Component::get_camera() { return AsComponent(Component_get_camera(this)); }
Component* Component::get_light() { return AsComponent(Component_get_light(this)); }
Component* Component::get_animation() { return AsComponent(Component_get_animation(this)); }
Component* Component::get_renderer() { return AsComponent(Component_get_renderer(this)); }
Component* Component::get_audio() { return AsComponent(Component_get_audio(this)); }
Component* Component::get_guiText() { return AsComponent(Component_get_guiText(this)); }
Component* Component::get_guiTexture() { return AsComponent(Component_get_guiTexture(this)); }
Component* Component::get_collider() { return AsComponent(Component_get_collider(this)); }

Component* Component::GetComponent(ravlex::Object* type)
{
    return AsComponent(Component_GetComponent(this, type));
}

ravlex::Array* Component::GetComponents(ravlex::Object* type)
{
    return Component_GetComponents(this, type);
}

void Component::GetComponentsForListInternal(ravlex::Object* searchType, ravlex::Object* elementType, bool recursive,
                                             bool includeInactive, ravlex::Object* list)
{
    Component_GetComponentsForListInternal(this, searchType, elementType, recursive, includeInactive, list);
}

// The list's elements are components whatever the search type.
void Component::GetComponentsIntoList(ravlex::Object* type, ravlex::Object* list)
{
    ravlex::Object* elementType = ravlex::ClassGetTypeObject(ravlex::ClassOf<Component>());
    Component_GetComponentsForListInternal(this, type, elementType, false, true, list);
}

Component* Component::GetComponentInChildrenOfType(ravlex::Object* type)
{
    auto* gameObject = static_cast<GameObject*>(Component_InternalGetGameObject(this));
    return ravlex::NullCheck(gameObject)->GetComponentInChildrenOfType(type);
}

ravlex::Array* Component::GetComponentsInChildrenOfType(ravlex::Object* type)
{
    auto* gameObject = ravlex::NullCheck(static_cast<GameObject*>(Component_InternalGetGameObject(this)));
    // Game objects hold only components, so any other type is the caller's mistake, not an empty answer.
    if (type != nullptr)
    {
        auto* asked = static_cast<ravlex::SystemType*>(type);
        auto* component = static_cast<ravlex::SystemType*>(ravlex::ClassGetTypeObject(ravlex::ClassOf<Component>()));
        if (!asked->get_IsInterface() && !component->IsAssignableFrom(asked))
            ravlex::Raise<ravlex::ArgumentException>(
                "GetComponentsInChildren: the requested type derives from neither Component nor an interface.");
    }
    return gameObject->GetComponentsInternal(type, false, true, false, false);
}

ravlex::String* Component::get_tag() { return Component_get_tag(this); }
void Component::set_tag(ravlex::String* tag) { Component_set_tag(this, tag); }

bool Behaviour::get_enabled() { return Behaviour_get_enabled(this); }
void Behaviour::set_enabled(bool value) { Behaviour_set_enabled(this, value); }
bool Behaviour::get_isActiveAndEnabled() { return Behaviour_get_isActiveAndEnabled(this); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Component, "TavixEngine.dll", "TavixEngine", "Component")
{
    using TavixEngine::Component;
    b.Parent<TavixEngine::Object>();
    b.Method("GetTransform", &Component::GetTransform);
    b.Method("GetGameObject", &Component::GetGameObject);
    b.Method("get_rigidbody", &Component::get_rigidbody);
    b.Method("get_camera", &Component::get_camera);
    b.Method("get_light", &Component::get_light);
    b.Method("get_animation", &Component::get_animation);
    b.Method("get_renderer", &Component::get_renderer);
    b.Method("get_audio", &Component::get_audio);
    b.Method("get_guiText", &Component::get_guiText);
    b.Method("get_guiTexture", &Component::get_guiTexture);
    b.Method("get_collider", &Component::get_collider);
    b.Method("GetComponent", &Component::GetComponent);
    b.Method("GetComponents", &Component::GetComponents);
    b.Method("GetComponentsForListInternal", &Component::GetComponentsForListInternal);
    b.Method("GetComponentsIntoList", &Component::GetComponentsIntoList);
    b.Method("GetComponentInChildrenOfType", &Component::GetComponentInChildrenOfType);
    b.Method("GetComponentsInChildrenOfType", &Component::GetComponentsInChildrenOfType);
    b.Method("get_tag", &Component::get_tag);
    b.Method("set_tag", &Component::set_tag);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Behaviour, "TavixEngine.dll", "TavixEngine", "Behaviour")
{
    using TavixEngine::Behaviour;
    b.Parent<TavixEngine::Component>();
    b.Method("get_enabled", &Behaviour::get_enabled);
    b.Method("set_enabled", &Behaviour::set_enabled);
    b.Method("get_isActiveAndEnabled", &Behaviour::get_isActiveAndEnabled);
}
