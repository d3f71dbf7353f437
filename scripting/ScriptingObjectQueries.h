// ScriptingObjectQueries: the object and component searches that build script results, and sending a named
// call to every script component of a game object.
#pragma once

#include "scripting/ScriptingTypes.h"

class GameObject;

// Mode 1 (the script API's): live scene objects only, never assets loaded from files; mode 2 also keeps
// do-not-save objects. A managed array of the type, in ascending instance-ID order; null on a bad type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode);

// The first match on this game object only, inactive or not; a null type raises ArgumentException.
ScriptingObjectPtr GetComponentByScriptingType(GameObject& gameObject, ScriptingObjectPtr systemType);
ScriptingObjectPtr GetComponentByScriptingClass(GameObject& gameObject, ScriptingClassPtr klass);

// The matches of the game object, then (recursive) of its children depth first or of its parents up to the
// root. The array's element class is the searched class, or Component unless useTypeForArray is set.
ScriptingArrayPtr GetComponentsIntoArray(GameObject& gameObject, ScriptingClassPtr klass, bool useTypeForArray,
                                         bool recursive, bool includeInactive, bool searchParents);
// The same into a List`1, reusing its item array when it is long enough; a null list raises ArgumentException.
void GetComponentsIntoList(GameObject& gameObject, ScriptingClassPtr searchClass, ScriptingClassPtr elementClass,
                           bool recursive, bool includeInactive, bool searchParents, ScriptingObjectPtr list);

// Calls the instance method of that name on every script component that has one, with the argument when the
// method takes it. Stops as soon as a call destroyed the game object. True when anything was called.
bool CallMethodOnScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
