// GameObjectScriptHelpers: the script calls that add components to a game object by class name or script type.
#pragma once

#include "scripting/ScriptingTypes.h"

class GameObject;

// Backs "TavixEngine.GameObject::AddComponent": the new component's script object, or null after logging why.
ScriptingObjectPtr AddComponentByNameForScript(GameObject* gameObject, const char* className);
// Backs "TavixEngine.GameObject::Internal_AddComponentWithType": a script component for a script class, else the
// engine class of the type's name.
ScriptingObjectPtr AddComponentByScriptType(GameObject* gameObject, ScriptingObjectPtr typeObject);
