// ObjectBindings: the engine's implementations of TavixEngine.Object's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/ApplicationScriptHooks.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MathValueTypes.h"
#include "scripting/script/ObjectBindings.h"

#include "core/Quaternion.h"
#include "core/RequiredHook.h"
#include "core/Vector3.h"
#include "object/CloneObject.h"
#include "object/DestroyObject.h"
#include "object/GameObjectUtility.h"
#include "object/Object.h"
#include "object/PPtr.h"

namespace {

// The instance ID a destruction request names: 0 for a null reference, whatever the object's state.
InstanceID InstanceIDOfScriptObject(ravlex::Object* object)
{
    return object != nullptr ? ScriptingObjectGetInstanceID(object) : 0;
}

} // namespace

namespace ObjectBindings {

bool Object_CompareBaseObjectsInternal(ravlex::Object* a, ravlex::Object* b)
{
    return CompareBaseObjects(a, b);
}

ravlex::Object* Object_Internal_CloneSingle(ravlex::Object* source)
{
    // The source is converted before anything is cloned, so a reference that the conversion
    // rejects throws with no copy made. The clone then goes back to the script as its scripting
    // object.
    return GetOrCreateScriptingObject(CloneObject(ScriptingObjectToObjectOrThrow(source)));
}

ravlex::Object* Object_INTERNAL_CALL_Internal_InstantiateSingle(ravlex::Object* source, TavixEngine::Vector3* position,
                                                                TavixEngine::Quaternion* rotation)
{
    Object& object = ScriptingObjectToObjectOrThrow(source);
    // Both arguments arrive as pointers and are read without a check, so the caller must always
    // pass real values. They are copied field by field into the engine's own math types, and the
    // rotation is not normalized here.
    const Vector3f enginePosition(position->x, position->y, position->z);
    const Quaternionf engineRotation(rotation->x, rotation->y, rotation->z, rotation->w);
    return GetOrCreateScriptingObject(InstantiateObject(object, enginePosition, engineRotation));
}

void Object_Destroy(ravlex::Object* object, float delaySeconds)
{
    // The request carries an instance ID, not an engine pointer, so this path needs no live engine
    // object and a null reference goes on as ID 0 instead of throwing.
    ScriptingDestroyObject(InstanceIDOfScriptObject(object), delaySeconds);
}

// The flag for assets changes nothing: the checks of the destruction itself decide.
void Object_DestroyImmediate(ravlex::Object* object, bool)
{
    // Without an engine object behind the reference the call does nothing, whereas the name and
    // hide flag calls throw in that case.
    if (Object* engineObject = ScriptingObjectToObject(object))
        DestroyObjectWithChecks(engineObject, false);
}

ravlex::Array* Object_FindObjectsOfType(ravlex::Object* type)
{
    return FindAllObjectsOfType(type, 1);
}

ravlex::String* Object_get_name(ravlex::Object* self)
{
    return ScriptingStringNew(ScriptingObjectToObjectOrThrow(self).GetName());
}

void Object_set_name(ravlex::Object* self, ravlex::String* name)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    // The converted text is a temporary that dies with this statement, so SetName must copy what
    // it keeps. Passing it as a C string also ends the name at its first zero byte.
    object.SetName(ScriptingStringToUTF8(name).c_str());
}

void Object_DontDestroyOnLoad(ravlex::Object* target)
{
    Object* object = ScriptingObjectToObject(target);
    // This test comes before the hook lookup, so a call without an engine object returns quietly
    // and never reports an unset hook.
    if (object == nullptr)
        return;
    const ApplicationScriptHooks& hooks = GetApplicationScriptHooks();
    if (hooks.keepObjectOnLevelLoad == nullptr)
    {
        ReportUnsetRequiredHook("keepObjectOnLevelLoad");
        return;
    }
    hooks.keepObjectOnLevelLoad(object);
}

void Object_set_hideFlags(ravlex::Object* self, int32_t flags)
{
    ScriptingObjectToObjectOrThrow(self).SetHideFlags(flags);
}

void Object_DestroyObject(ravlex::Object* object, float delaySeconds)
{
    Object_Destroy(object, delaySeconds);
}

ravlex::String* Object_ToString(ravlex::Object* self)
{
    // The conversion that does not throw is used here, so GetObjectDescription has to accept a
    // null pointer.
    return ScriptingStringNew(GetObjectDescription(ScriptingObjectToObject(self)).c_str());
}

} // namespace ObjectBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_OBJECT_CALLS, ObjectBindings, RegisterObjectBindings)
