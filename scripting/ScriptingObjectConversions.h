// ScriptingObjectConversions: the engine object behind a script object that a binding receives, checked against
// the class the binding works on; plain values boxed as the runtime's own classes.
#pragma once

#include "scripting/ScriptingTypes.h"

class Object;
class GameObject;
class Component;
class Transform;
class Behaviour;
class MonoBehaviour;

// Null for a null reference, an unbound script object (instance ID 0), a destroyed object and an object of
// another class. A live object comes from the script object's cached pointer without a lookup; otherwise the
// instance ID is looked up, loading a persistent object that is not in memory.
Object* ScriptingObjectToObject(ScriptingObjectPtr object);
GameObject* ScriptingObjectToGameObject(ScriptingObjectPtr object);
Component* ScriptingObjectToComponent(ScriptingObjectPtr object);
Transform* ScriptingObjectToTransform(ScriptingObjectPtr object);
Behaviour* ScriptingObjectToBehaviour(ScriptingObjectPtr object);
// A light (class 108); its engine class sits above this layer, so it comes as the behaviour it derives from.
Behaviour* ScriptingObjectToLight(ScriptingObjectPtr object);
MonoBehaviour* ScriptingObjectToMonoBehaviour(ScriptingObjectPtr object);

// The same; where those give null they raise System.NullReferenceException with an empty message and never return.
Object& ScriptingObjectToObjectOrThrow(ScriptingObjectPtr object);
GameObject& ScriptingObjectToGameObjectOrThrow(ScriptingObjectPtr object);
Component& ScriptingObjectToComponentOrThrow(ScriptingObjectPtr object);
Transform& ScriptingObjectToTransformOrThrow(ScriptingObjectPtr object);
Behaviour& ScriptingObjectToBehaviourOrThrow(ScriptingObjectPtr object);
Behaviour& ScriptingObjectToLightOrThrow(ScriptingObjectPtr object);
MonoBehaviour& ScriptingObjectToMonoBehaviourOrThrow(ScriptingObjectPtr object);

// For the engine classes above this layer (cameras, renderers, materials): the object of the class ID or a class
// derived from it, else null, or System.NullReferenceException with an empty message for the throwing form.
Object* ScriptingObjectToClassID(ScriptingObjectPtr object, int32_t classID);
Object& ScriptingObjectToClassIDOrThrow(ScriptingObjectPtr object, int32_t classID);
template <class T>
T* ScriptingObjectToEngineClass(ScriptingObjectPtr object)
{
    return static_cast<T*>(ScriptingObjectToClassID(object, T::kClassID));
}
template <class T>
T& ScriptingObjectToEngineClassOrThrow(ScriptingObjectPtr object)
{
    return static_cast<T&>(ScriptingObjectToClassIDOrThrow(object, T::kClassID));
}

// New boxed objects of the class library's System.Int32 and System.Single.
ScriptingObjectPtr ScriptingBoxInt32(int32_t value);
ScriptingObjectPtr ScriptingBoxSingle(float value);
