// ScriptingObjectWrapper: the pairing of native engine objects with their script-side wrappers, the map from
// script classes back to native class IDs, and the destruction requests that scripts make.
#pragma once

#include "scripting/ScriptingTypes.h"

#include "core/Log.h"

class Object;

// The object's bound wrapper, made and bound on first request; null for null, for script components (their
// script instance is made by the component) and for classes without any wrapper class.
ScriptingObjectPtr GetOrCreateScriptingObject(Object* object);
// A new wrapper, without constructor, of the class registered for the ID or its nearest base that has one.
ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID);
// Binds the pair under the object-table lock; a wrapper another thread bound first wins and is answered.
ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr wrapper, Object* object);
// Constructor bindings call this before they make anything: a script object stands for one engine object for its
// whole life, so one that is or was bound raises InvalidOperationException, and a null one NullReferenceException.
void RaiseIfScriptingObjectConstructed(ScriptingObjectPtr wrapper);
// 0 gives null; an unloaded asset is loaded first.
ScriptingObjectPtr ScriptingObjectFromInstanceID(InstanceID instanceID);
// For native records that are not engine objects and keep their wrapper's GC handle in their first field;
// the wrapper's first declared field receives the record's address.
ScriptingObjectPtr GetOrCreateTrackedScriptingObject(ScriptingGCHandle* record, ScriptingClassPtr klass);
// The native class a script class stands for, walking up its bases; -1 outside the engine's Object classes.
int32_t ScriptingClassToClassID(ScriptingClassPtr klass);

// Destroy from script: behaviours (and, for a game object, those of it and its direct children) are
// disabled at once when the delay is not positive; the destruction itself is queued.
void ScriptingDestroyObject(InstanceID instanceID, float delaySeconds);
void ScriptingDestroyObjectImmediate(Object* object);
// The unload of one asset: out of the ID map and deleted at once, under the object-table lock.
void DeleteObjectLocked(Object* object);

// Gives the object system its link to the runtime: GC handles and the wrapper's two engine fields.
void InstallScriptingObjectHooks();
