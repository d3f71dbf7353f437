// AddComponent: the checked ways of adding components to a game object, requirements first, and the check that
// decides whether a component may be removed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/LabeledArray.h"
#include "object/ScriptComponentHooks.h"

class Component;
class GameObject;
class Object;

// One class to add: an engine class, or class 114 with its script class.
struct ComponentToAdd
{
    int32_t classID = 0;
    ScriptingClassPtr scriptClass = nullptr;
};

// Every operation that can refuse writes its message to the error text when one is given (replacing what was
// there) and refuses silently otherwise.

// The new component (the requested one; its missing requirements are added before it), or null.
Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass, std::string* error);
// By engine class name (a leading "TavixEngine." is skipped) or by script class name.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error);
// Each name in turn, up to the first null; every failure is logged as an error.
void AddComponentsByName(GameObject& gameObject, std::initializer_list<const char*> names);
// A new, active game object with the named components; callers name "Transform" first.
GameObject* CreateGameObjectWithComponents(const std::string& name, std::initializer_list<const char*> names);
// What scripts create with "new GameObject(name)": a game object with a Transform; "New Game Object" for null.
GameObject* CreateGameObjectWithTransform(const char* name);
GameObject* CreateGameObjectWithComponentsAndFlags(const std::string& name, bool activate, int32_t hideFlags,
                                                   std::initializer_list<const char*> names);

// All checks of one request; fills the to-add list (requirements first, the class last) and the pending list.
bool CanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                     LabeledArray<ComponentToAdd>& toAdd, LabeledArray<ComponentToAdd>& pending, std::string* error);
// Creates and attaches one component without requirement checks; null on failure.
Component* ProduceComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                            std::string* error);

// False when the component is not attached, is the Transform, or another component needs it.
bool CanRemoveComponent(Component& component, std::string* error);
bool IsComponentOfScriptClass(Component* component, ScriptingClassPtr klass);
// The class name; for a script component its script class name and " (Script)".
std::string GetComponentDisplayName(Object& object);
