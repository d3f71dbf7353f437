// GameObject: the script-side methods over the game object's internal calls.
#include "scripting/script/GameObject.h"

#include "scripting/script/GameObjectBindings.h"

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Turns the methods of a script-side game object into internal calls, passing the object itself as
// the first argument of instance calls and nothing extra for the static searches. Little is
// decided here: construction chooses the name and adds components, the component searches fix
// their option flags, and the child search picks the first live match. No results are cached, so
// each call asks the engine again. An object must go through one of the Construct methods before
// the other instance calls have an engine object to work on.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GAMEOBJECT_CALLS)

Component* AsComponent(ravlex::Object* object)
{
    // The cast is not checked at run time, so the native call must return a component or null.
    // Null stays null.
    return static_cast<Component*>(object);
}
} // namespace

void GameObject::ConstructNamed(ravlex::String* name)
{
    GameObject_Internal_CreateGameObject(this, name);
}

void GameObject::ConstructUnnamed()
{
    // Null tells the engine that no name was given, through the same call that takes a name.
    GameObject_Internal_CreateGameObject(this, nullptr);
}

void GameObject::ConstructWithComponents(ravlex::String* name, ravlex::ArrayOf<ravlex::Object*>* types)
{
    // Creation comes before the null check, so a null array raises when the game object already
    // exists and is bound.
    GameObject_Internal_CreateGameObject(this, name);
    ravlex::NullCheck(types);
    // An empty array adds nothing. A type listed twice is passed on twice, and if one add raises,
    // the components before it stay.
    for (int32_t index = 0; index < types->Length(); ++index)
        GameObject_Internal_AddComponentWithType(this, (*types)[index]);
}

GameObject* GameObject::New(ravlex::String* name)
{
    // This makes only the script object. The engine's game object comes with the Construct call
    // below.
    auto* gameObject = ravlex::New<GameObject>();
    // Only null counts as unnamed. An empty string goes to ConstructNamed and is passed on as it
    // is.
    if (name != nullptr)
        gameObject->ConstructNamed(name);
    else
        gameObject->ConstructUnnamed();
    return gameObject;
}

Component* GameObject::GetComponent(ravlex::Object* type)
{
    return AsComponent(GameObject_GetComponent(this, type));
}

ravlex::Array* GameObject::GetComponentsInternal(ravlex::Object* type, bool typedResult, bool recursive,
                                                 bool includeInactive, bool upward)
{
    return GameObject_GetComponentsInternal(this, type, typedResult, recursive, includeInactive, upward);
}

void GameObject::GetComponentsForListInternal(ravlex::Object* searchType, ravlex::Object* elementType,
                                              bool recursive, bool includeInactive, bool upward, ravlex::Object* list)
{
    GameObject_GetComponentsForListInternal(this, searchType, elementType, recursive, includeInactive, upward, list);
}

ravlex::Array* GameObject::GetComponentsOfType(ravlex::Object* type)
{
    // The flags read: untyped result, not recursive, inactive included, not upward. The untyped
    // result is why the array is one of components and not of the type asked for.
    return GameObject_GetComponentsInternal(this, type, false, false, true, false);
}

// Depth first, parent before children, each game object's own components first: the first element of the
// recursive search over active game objects is the component the walk down the transforms would return.
Component* GameObject::GetComponentInChildrenOfType(ravlex::Object* type)
{
    // Here the search is recursive and leaves inactive objects out. The untyped result lets one
    // array type serve whatever type is asked for.
    auto* found = static_cast<ravlex::ArrayOf<Object*>*>(
        GameObject_GetComponentsInternal(this, type, false, true, false, false));
    // A non-null reference may still stand for a destroyed object, so each entry is tested with
    // ExistsOperator. If entry 0 is destroyed and entry 1 is live, entry 1 is returned.
    for (int32_t index = 0; index < found->Length(); ++index)
        if (ExistsOperator((*found)[index]))
            return static_cast<Component*>((*found)[index]);
    // Reached when the array is empty or no entry in it passed the test.
    return nullptr;
}

Component* GameObject::AddComponent(ravlex::String* className)
{
    // Takes a class name, where AddComponentOfType takes a type object. They are separate native
    // calls.
    return AsComponent(GameObject_AddComponent(this, className));
}

Component* GameObject::AddComponentOfType(ravlex::Object* type)
{
    return AsComponent(GameObject_Internal_AddComponentWithType(this, type));
}

// Each of these getters asks the engine at every call, so a component added or removed between two
// calls shows up in the second. Code that reads one in a loop pays for the call each time.
Component* GameObject::get_transform() { return AsComponent(GameObject_get_transform(this)); }
Component* GameObject::get_rigidbody() { return AsComponent(GameObject_get_rigidbody(this)); }
Component* GameObject::get_light() { return AsComponent(GameObject_get_light(this)); }
Component* GameObject::get_animation() { return AsComponent(GameObject_get_animation(this)); }
Component* GameObject::get_renderer() { return AsComponent(GameObject_get_renderer(this)); }
Component* GameObject::get_audio() { return AsComponent(GameObject_get_audio(this)); }
Component* GameObject::get_guiText() { return AsComponent(GameObject_get_guiText(this)); }
Component* GameObject::get_guiTexture() { return AsComponent(GameObject_get_guiTexture(this)); }
Component* GameObject::get_collider() { return AsComponent(GameObject_get_collider(this)); }
void GameObject::set_isStatic(bool value) { GameObject_set_isStatic(this, value); }

int32_t GameObject::get_layer() { return GameObject_get_layer(this); }
void GameObject::set_layer(int32_t layer) { GameObject_set_layer(this, layer); }

// SetActive and set_active go to different native calls, so one cannot simply be replaced by the
// other.
void GameObject::SetActive(bool value) { GameObject_SetActive(this, value); }
void GameObject::set_active(bool value) { GameObject_set_active(this, value); }
bool GameObject::get_activeSelf() { return GameObject_get_activeSelf(this); }
bool GameObject::get_activeInHierarchy() { return GameObject_get_activeInHierarchy(this); }
void GameObject::SetActiveRecursively(bool state) { GameObject_SetActiveRecursively(this, state); }

GameObject* GameObject::Find(ravlex::String* name)
{
    return static_cast<GameObject*>(GameObject_Find(name));
}

GameObject* GameObject::FindGameObjectWithTag(ravlex::String* tag)
{
    return static_cast<GameObject*>(GameObject_FindGameObjectWithTag(tag));
}

GameObject* GameObject::FindWithTag(ravlex::String* tag)
{
    // The same native call as in FindGameObjectWithTag, so the two names give the same result for
    // the same tag.
    return static_cast<GameObject*>(GameObject_FindGameObjectWithTag(tag));
}

ravlex::Array* GameObject::FindGameObjectsWithTag(ravlex::String* tag)
{
    return GameObject_FindGameObjectsWithTag(tag);
}

void GameObject::SendMessage(ravlex::String* methodName, ravlex::Object* value, int32_t options)
{
    GameObject_SendMessage(this, methodName, value, options);
}

void GameObject::SendMessageByName(ravlex::String* methodName)
{
    // Passes no argument and options 0, which is SendMessageOptions::RequireReceiver.
    GameObject_SendMessage(this, methodName, nullptr, 0);
}

void GameObject::SendMessageWithOptions(ravlex::String* methodName, int32_t options)
{
    // The options are a plain integer, so a caller with a SendMessageOptions value must cast it.
    // The message argument is null here too.
    GameObject_SendMessage(this, methodName, nullptr, options);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::GameObject, "TavixEngine.dll", "TavixEngine", "GameObject")
{
    using TavixEngine::GameObject;
    // The parent matches the C++ base class, so the class also counts as an Object on the script
    // side.
    b.Parent<TavixEngine::Object>();
    // Each name is a string tied by hand to a method pointer, so renaming a method in C++ leaves
    // the registered name as it was. Only part of the methods is listed: ConstructWithComponents,
    // set_active and the component getters other than get_transform, for example, are not added
    // here.
    b.Method("ConstructNamed", &GameObject::ConstructNamed);
    b.Method("ConstructUnnamed", &GameObject::ConstructUnnamed);
    b.Method("GetComponent", &GameObject::GetComponent);
    b.Method("GetComponentsOfType", &GameObject::GetComponentsOfType);
    b.Method("GetComponentInChildrenOfType", &GameObject::GetComponentInChildrenOfType);
    b.Method("AddComponent", &GameObject::AddComponent);
    b.Method("AddComponentOfType", &GameObject::AddComponentOfType);
    b.Method("get_transform", &GameObject::get_transform);
    b.Method("get_layer", &GameObject::get_layer);
    b.Method("set_layer", &GameObject::set_layer);
    b.Method("SetActive", &GameObject::SetActive);
    b.Method("get_activeSelf", &GameObject::get_activeSelf);
    b.Method("get_activeInHierarchy", &GameObject::get_activeInHierarchy);
    b.Method("SetActiveRecursively", &GameObject::SetActiveRecursively);
    b.Method("Find", &GameObject::Find);
    b.Method("FindGameObjectWithTag", &GameObject::FindGameObjectWithTag);
    b.Method("FindWithTag", &GameObject::FindWithTag);
    b.Method("FindGameObjectsWithTag", &GameObject::FindGameObjectsWithTag);
    b.Method("SendMessage", &GameObject::SendMessage);
    b.Method("SendMessageByName", &GameObject::SendMessageByName);
    b.Method("SendMessageWithOptions", &GameObject::SendMessageWithOptions);
    b.Method("GetSelf", &GameObject::GetSelf);
}
