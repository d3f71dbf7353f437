// ScriptableObjectCreation: native script components without a game object, made for scripts by type, by class
// name, or around a script object that was constructed with new.
#pragma once

#include "scripting/ScriptingTypes.h"

// The new instance of the type's class; null for a type without class.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);
// The new instance of the script asset's class; null after logging why none could be made.
ScriptingObjectPtr CreateScriptableObjectFromName(const char* className);
// Gives a script object made with new its native side, after the warning that names the right way.
void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr object);
