// MonoBehaviourBindings: the engine's implementations of TavixEngine.MonoBehaviour's internal calls: calls of
// methods by name later, and coroutines.
#include "scripting/ScriptBindings.h"

#include "scripting/Coroutine.h"
#include "scripting/DelayedInvoke.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MonoBehaviourBindings.h"

#include "object/ClassRegistry.h"

#include <string>

namespace {

// Null when the object is no script component.
MonoBehaviour* MonoBehaviourBindingsBehaviourOrNull(Object& object)
{
    if (object.GetInstanceID() == 0 || !IsDerivedFrom(object.GetClassID(), ClassIDs::MonoBehaviour))
        return nullptr;
    return static_cast<MonoBehaviour*>(&object);
}

// The native behaviour, or ArgumentException with the text when the object is no script component.
MonoBehaviour& MonoBehaviourBindingsBehaviour(Object& object, const char* refusal)
{
    MonoBehaviour* behaviour = MonoBehaviourBindingsBehaviourOrNull(object);
    if (behaviour == nullptr)
        RaiseArgumentException("%s", refusal);
    return *behaviour;
}

constexpr const char* kCoroutineStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kCoroutineStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

} // namespace

namespace MonoBehaviourBindings {

// The engine makes the native behaviour and binds the script instance to it before the script's constructor
// runs; the constructor has nothing left to do, and a destroyed behaviour is no error here.
void MonoBehaviour_ctor(ravlex::Object*)
{
}

void MonoBehaviour_Invoke(ravlex::Object* self, ravlex::String* methodName, float time)
{
    InvokeDelayed(&ScriptingObjectToObjectOrThrow(self), methodName, time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ravlex::Object* self, ravlex::String* methodName, float time, float repeatRate)
{
    InvokeDelayed(&ScriptingObjectToObjectOrThrow(self), methodName, time, repeatRate);
}

void MonoBehaviour_CancelInvoke(ravlex::Object* self, ravlex::String* methodName)
{
    CancelInvoke(&ScriptingObjectToObjectOrThrow(self), methodName);
}

bool MonoBehaviour_IsInvoking(ravlex::Object* self, ravlex::String* methodName)
{
    return IsInvoking(&ScriptingObjectToObjectOrThrow(self), methodName);
}

ravlex::Object* MonoBehaviour_StartCoroutine_Auto(ravlex::Object* self, ravlex::Object* routine)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    RaiseIfNullArgument(routine);
    return MonoBehaviourBindingsBehaviour(object, kCoroutineStartRefusal).StartCoroutineFromScript(routine);
}

ravlex::Object* MonoBehaviour_StartCoroutine(ravlex::Object* self, ravlex::String* methodName, ravlex::Object* value)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    RaiseIfNullArgument(methodName);
    MonoBehaviour& behaviour = MonoBehaviourBindingsBehaviour(object, kCoroutineStartRefusal);
    const std::string name = ScriptStringToStdStringA(methodName);
    return behaviour.StartCoroutineByNameFromScript(name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(ravlex::Object* self, ravlex::String* methodName)
{
    MonoBehaviour* behaviour = MonoBehaviourBindingsBehaviourOrNull(ScriptingObjectToObjectOrThrow(self));
    if (behaviour == nullptr)
        return;
    // A null name is the empty text.
    const std::string name = ScriptStringToStdStringA(methodName);
    behaviour->StopCoroutineByName(name.c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ravlex::Object* self, ravlex::Object* routine)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    RaiseIfNullArgument(routine);
    MonoBehaviourBindingsBehaviour(object, kCoroutineStopRefusal).StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(ravlex::Object* self, ravlex::Object* routine)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    CoroutineRecord* record = RaiseIfNullArgument(CoroutineRecordOfHandle(routine));
    MonoBehaviourBindingsBehaviour(object, kCoroutineStopRefusal).StopCoroutineByHandle(record);
}

void MonoBehaviour_StopAllCoroutines(ravlex::Object* self)
{
    if (MonoBehaviour* behaviour = MonoBehaviourBindingsBehaviourOrNull(ScriptingObjectToObjectOrThrow(self)))
        behaviour->StopAllCoroutines();
}

} // namespace MonoBehaviourBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_MONOBEHAVIOUR_CALLS, MonoBehaviourBindings, RegisterMonoBehaviourBindings)
