// CoroutineBindings: the engine's implementations of the coroutine internal calls of TavixEngine.MonoBehaviour
// and TavixEngine.Coroutine.
#include "scripting/ScriptBindings.h"

#include "scripting/Coroutine.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/CoroutineBindings.h"

#include "object/ClassRegistry.h"

#include <string>

namespace {

// Null when the object is no script component.
MonoBehaviour* CoroutineBindingsBehaviourOrNull(Object& object)
{
    // The class test also accepts derived script classes. It is what makes the cast below valid,
    // because static_cast checks nothing at run time.
    if (object.GetInstanceID() == 0 || !IsDerivedFrom(object.GetClassID(), ClassIDs::MonoBehaviour))
        return nullptr;
    return static_cast<MonoBehaviour*>(&object);
}

// The native behaviour, or ArgumentException with the text when the object is no script component.
MonoBehaviour& CoroutineBindingsBehaviour(Object& object, const char* refusal)
{
    MonoBehaviour* behaviour = CoroutineBindingsBehaviourOrNull(object);
    // The raise has to leave this function, since the next line dereferences the pointer. The text
    // goes through "%s" so that a percent sign in it would not be read as a format.
    if (behaviour == nullptr)
        RaiseArgumentException("%s", refusal);
    return *behaviour;
}

constexpr const char* kCoroutineBindingsStartRefusal = "Coroutines can only be started from a MonoBehaviour";
// Used when stopping by enumerator or by handle; stopping by name and stopping everything return
// quietly instead.
constexpr const char* kCoroutineBindingsStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

} // namespace

namespace CoroutineBindings {

ravlex::Object* MonoBehaviour_StartCoroutine_Auto(ravlex::Object* self, ravlex::Object* routine)
{
    Object& object = *MonoBehaviourBindingsSelf(self);
    // The null test comes before the component test, so a null routine on an object that is no
    // script component raises the null reference, not the ArgumentException.
    RaiseNullReferenceIfNull(routine);
    return CoroutineBindingsBehaviour(object, kCoroutineBindingsStartRefusal).StartCoroutineFromScript(routine);
}

ravlex::Object* MonoBehaviour_StartCoroutine(ravlex::Object* self, ravlex::String* methodName, ravlex::Object* value)
{
    Object& object = *MonoBehaviourBindingsSelf(self);
    RaiseNullReferenceIfNull(methodName);
    MonoBehaviour& behaviour = CoroutineBindingsBehaviour(object, kCoroutineBindingsStartRefusal);
    // Converted after the checks above, so a refused call builds no string. The value is passed on
    // untested, null included.
    const std::string name = ScriptingStringToUTF8(methodName);
    return behaviour.StartCoroutineByNameFromScript(name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(ravlex::Object* self, ravlex::String* methodName)
{
    // No exception here, unlike starting: with no script component there is nothing to stop.
    MonoBehaviour* behaviour = CoroutineBindingsBehaviourOrNull(*MonoBehaviourBindingsSelf(self));
    if (behaviour == nullptr)
        return;
    // A null name is the empty text.
    const std::string name = methodName != nullptr ? ScriptingStringToUTF8(methodName) : std::string();
    behaviour->StopCoroutineByName(name.c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ravlex::Object* self, ravlex::Object* routine)
{
    Object& object = *MonoBehaviourBindingsSelf(self);
    RaiseNullReferenceIfNull(routine);
    CoroutineBindingsBehaviour(object, kCoroutineBindingsStopRefusal).StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(ravlex::Object* self, ravlex::Object* routine)
{
    Object& object = *MonoBehaviourBindingsSelf(self);
    // A null routine gives a null record, so this one test covers it, and it runs before the
    // component test.
    CoroutineRecord* record = RaiseNullReferenceIfNull(CoroutineRecordOfHandle(routine));
    CoroutineBindingsBehaviour(object, kCoroutineBindingsStopRefusal).StopCoroutineByHandle(record);
}

void MonoBehaviour_StopAllCoroutines(ravlex::Object* self)
{
    if (MonoBehaviour* behaviour = CoroutineBindingsBehaviourOrNull(*MonoBehaviourBindingsSelf(self)))
        behaviour->StopAllCoroutines();
}

void Coroutine_ReleaseCoroutine(ravlex::Object* self)
{
    // Ends the hold by which the managed object kept its record allocated.
    FreeCoroutineFromScript(CoroutineRecordOfHandle(self));
}

} // namespace CoroutineBindings

// Each of these lines supplies the function named last in it, and RegisterCoroutineBindings calls
// both. There are two because the calls belong to two managed classes.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_MONOBEHAVIOUR_COROUTINE_CALLS, CoroutineBindings,
                                RegisterMonoBehaviourCoroutineCalls)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_COROUTINE_CALLS, CoroutineBindings, RegisterCoroutineCalls)

void RegisterCoroutineBindings()
{
    RegisterMonoBehaviourCoroutineCalls();
    RegisterCoroutineCalls();
}
