// MonoBehaviourBindings: the engine's implementations of TavixEngine.MonoBehaviour's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/DelayedInvoke.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MonoBehaviourBindings.h"

#include "object/Object.h"

Object* MonoBehaviourBindingsSelf(ravlex::Object* self)
{
    Object* behaviour = static_cast<Object*>(ScriptingObjectGetCachedPointer(self));
    if (behaviour == nullptr)
        RaiseNullReferenceForMissingObject(self);
    return behaviour;
}

namespace MonoBehaviourBindings {

void MonoBehaviour_Invoke(ravlex::Object* self, ravlex::String* methodName, float time)
{
    InvokeDelayed(MonoBehaviourBindingsSelf(self), methodName, time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ravlex::Object* self, ravlex::String* methodName, float time, float repeatRate)
{
    InvokeDelayed(MonoBehaviourBindingsSelf(self), methodName, time, repeatRate);
}

void MonoBehaviour_CancelInvoke(ravlex::Object* self, ravlex::String* methodName)
{
    CancelInvoke(MonoBehaviourBindingsSelf(self), methodName);
}

bool MonoBehaviour_IsInvoking(ravlex::Object* self, ravlex::String* methodName)
{
    return IsInvoking(MonoBehaviourBindingsSelf(self), methodName);
}

} // namespace MonoBehaviourBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_MONOBEHAVIOUR_CALLS, MonoBehaviourBindings, RegisterMonoBehaviourCalls)

void RegisterMonoBehaviourBindings()
{
    RegisterMonoBehaviourCalls();
}
