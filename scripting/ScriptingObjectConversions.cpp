// ScriptingObjectConversions: one class test per conversion, cached pointer or not.
#include "scripting/ScriptingObjectConversions.h"

#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingRuntime.h"

#include "object/Behaviour.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/PPtr.h"
#include "object/Transform.h"

#include "kits/ravlex/Boxing.h"

namespace {

// Turns the null result of a conversion into a script exception. The raise never returns, so the
// dereference below is reached only with a live object. The script object itself is used only for
// raising.
template <class T>
T& ScriptingObjectOrThrow(ScriptingObjectPtr object, T* native)
{
    if (native == nullptr)
        RaiseNullReferenceForMissingObject(object);
    return *native;
}

} // namespace

// The cached pointer is trusted for liveness, not for its class: script code may hand any engine object to any
// parameter typed with an engine class, and a transform read as a game object would be misread memory.
Object* ScriptingObjectToClassID(ScriptingObjectPtr object, int32_t classID)
{
    if (object == nullptr)
        return nullptr;
    // The null test above must come first, since the ID is read from the script object. An ID of 0
    // ends the conversion before the cached pointer is looked at.
    const InstanceID instanceID = ScriptingObjectGetInstanceID(object);
    if (instanceID == 0)
        return nullptr;
    auto* native = static_cast<Object*>(ScriptingObjectGetCachedPointer(object));
    // An empty cached pointer does not yet mean a dead object, so the instance ID gets a second
    // chance through the lookup, which may load the object.
    if (native == nullptr)
        native = ResolveObjectRef(instanceID);
    // Applies to cached and looked-up objects alike, and is what makes the static casts in the
    // typed conversions below valid. A transform passed where a game object is expected ends here
    // with null, while a request for Component accepts it.
    if (native == nullptr || !IsDerivedFrom(native->GetClassID(), classID))
        return nullptr;
    return native;
}

Object* ScriptingObjectToObject(ScriptingObjectPtr object)
{
    // Object is the root class, so the class test rejects nothing here; null comes only from a
    // missing, unbound or unresolved object.
    return ScriptingObjectToClassID(object, ClassIDs::Object);
}

GameObject* ScriptingObjectToGameObject(ScriptingObjectPtr object)
{
    return static_cast<GameObject*>(ScriptingObjectToClassID(object, ClassIDs::GameObject));
}

Component* ScriptingObjectToComponent(ScriptingObjectPtr object)
{
    return static_cast<Component*>(ScriptingObjectToClassID(object, ClassIDs::Component));
}

Transform* ScriptingObjectToTransform(ScriptingObjectPtr object)
{
    return static_cast<Transform*>(ScriptingObjectToClassID(object, ClassIDs::Transform));
}

Behaviour* ScriptingObjectToBehaviour(ScriptingObjectPtr object)
{
    return static_cast<Behaviour*>(ScriptingObjectToClassID(object, ClassIDs::Behaviour));
}

Behaviour* ScriptingObjectToLight(ScriptingObjectPtr object)
{
    // The class test asks for a light, but the cast stops at Behaviour, so other behaviours are
    // still refused.
    return static_cast<Behaviour*>(ScriptingObjectToClassID(object, ClassIDs::Light));
}

MonoBehaviour* ScriptingObjectToMonoBehaviour(ScriptingObjectPtr object)
{
    return static_cast<MonoBehaviour*>(ScriptingObjectToClassID(object, ClassIDs::MonoBehaviour));
}

Object& ScriptingObjectToObjectOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToObject(object));
}

GameObject& ScriptingObjectToGameObjectOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToGameObject(object));
}

Component& ScriptingObjectToComponentOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToComponent(object));
}

Transform& ScriptingObjectToTransformOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToTransform(object));
}

Behaviour& ScriptingObjectToBehaviourOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToBehaviour(object));
}

Behaviour& ScriptingObjectToLightOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToLight(object));
}

MonoBehaviour& ScriptingObjectToMonoBehaviourOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectOrThrow(object, ScriptingObjectToMonoBehaviour(object));
}

Object& ScriptingObjectToClassIDOrThrow(ScriptingObjectPtr object, int32_t classID)
{
    // The general form behind ScriptingObjectToEngineClassOrThrow, whose downcast relies on the
    // class ID having been checked here.
    return ScriptingObjectOrThrow(object, ScriptingObjectToClassID(object, classID));
}

ScriptingObjectPtr ScriptingBoxInt32(int32_t value)
{
    // The C++ type of the argument selects the boxed class, so int32_t and float must not be
    // converted on the way in.
    return ravlex::BoxValue(value);
}

ScriptingObjectPtr ScriptingBoxSingle(float value)
{
    return ravlex::BoxValue(value);
}
