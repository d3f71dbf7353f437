// MonoBehaviour: each call forwards to the engine through the bindings table.
#include "scripting/script/MonoBehaviour.h"

#include "scripting/script/Coroutine.h"
#include "scripting/script/Debug.h"
#include "scripting/script/MonoBehaviourBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
// Gives script components their timed calls and coroutines by passing each request, with the
// component itself as first argument, to a wrapper expanded from the bindings table. The component
// keeps no state of its own here: what is pending or running is known only behind those calls.
// Enumerators are first turned into plain script objects, and returned objects are cast back to
// Coroutine. The members with longer names, such as StartCoroutineByName, go through the shorter
// ones, and the registration at the end makes both sets known to the runtime by name.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MONOBEHAVIOUR_CALLS)

// Enumerators cross to the engine as their full objects.
ravlex::Object* MonoBehaviourEnumeratorObject(ravlex::IEnumerator* routine)
{
    // dynamic_cast finds the Object part of the complete enumerator, which may lie at another
    // address than the interface pointer. A routine without such a part gives null, just as a null
    // routine does.
    return routine != nullptr ? dynamic_cast<ravlex::Object*>(routine) : nullptr;
}
} // namespace

// Runs before the constructor body of any derived script class, so the engine gets a pointer to an
// object whose derived fields are not yet initialised.
MonoBehaviour::MonoBehaviour()
{
    MonoBehaviour_ctor(this);
}

void MonoBehaviour::Invoke(ravlex::String* methodName, float time)
{
    MonoBehaviour_Invoke(this, methodName, time);
}

void MonoBehaviour::InvokeRepeating(ravlex::String* methodName, float time, float repeatRate)
{
    MonoBehaviour_InvokeRepeating(this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke(ravlex::String* methodName)
{
    MonoBehaviour_CancelInvoke(this, methodName);
}

bool MonoBehaviour::IsInvoking(ravlex::String* methodName)
{
    return MonoBehaviour_IsInvoking(this, methodName);
}

Coroutine* MonoBehaviour::StartCoroutine_Auto(ravlex::IEnumerator* routine)
{
    // The cast back is unchecked, so the table's call must return a Coroutine or null; null passes
    // through as null.
    return static_cast<Coroutine*>(MonoBehaviour_StartCoroutine_Auto(this, MonoBehaviourEnumeratorObject(routine)));
}

Coroutine* MonoBehaviour::StartCoroutine(ravlex::String* methodName, ravlex::Object* value)
{
    return static_cast<Coroutine*>(MonoBehaviour_StartCoroutine(this, methodName, value));
}

void MonoBehaviour::StopCoroutine(ravlex::String* methodName)
{
    MonoBehaviour_StopCoroutine(this, methodName);
}

void MonoBehaviour::StopCoroutineViaEnumerator_Auto(ravlex::IEnumerator* routine)
{
    // Uses the same conversion as StartCoroutine_Auto, so one enumerator reaches the engine as the
    // same object address when it is started and when it is stopped.
    MonoBehaviour_StopCoroutineViaEnumerator_Auto(this, MonoBehaviourEnumeratorObject(routine));
}

void MonoBehaviour::StopCoroutine_Auto(Coroutine* routine)
{
    // The handle converts to Object* implicitly, which needs the full Coroutine type and so the
    // include of its header.
    MonoBehaviour_StopCoroutine_Auto(this, routine);
}

void MonoBehaviour::StopAllCoroutines()
{
    MonoBehaviour_StopAllCoroutines(this);
}

void MonoBehaviour::PrintMessage(ravlex::Object* message)
{
    // Static, so it needs no component and bypasses the bindings table.
    Debug::LogInfo(message);
}

Coroutine* MonoBehaviour::StartCoroutineFromEnumerator(ravlex::IEnumerator* routine)
{
    return StartCoroutine_Auto(routine);
}

Coroutine* MonoBehaviour::StartCoroutineByName(ravlex::String* methodName)
{
    // The null stands for "no value"; a method that needs an argument has to be started through
    // StartCoroutine.
    return StartCoroutine(methodName, nullptr);
}

void MonoBehaviour::StopCoroutineByEnumerator(ravlex::IEnumerator* routine)
{
    StopCoroutineViaEnumerator_Auto(routine);
}

void MonoBehaviour::StopCoroutineByHandle(Coroutine* routine)
{
    StopCoroutine_Auto(routine);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::MonoBehaviour, "TavixEngine.dll", "TavixEngine", "MonoBehaviour")
{
    b.Parent<TavixEngine::Behaviour>();
    // The strings are the names the runtime knows the methods by, so renaming a C++ member must
    // leave them alone. Each member here has a single overload; a second one would make its plain
    // address ambiguous.
    b.Method("Invoke", &TavixEngine::MonoBehaviour::Invoke);
    b.Method("InvokeRepeating", &TavixEngine::MonoBehaviour::InvokeRepeating);
    b.Method("CancelInvoke", &TavixEngine::MonoBehaviour::CancelInvoke);
    b.Method("IsInvoking", &TavixEngine::MonoBehaviour::IsInvoking);
    b.Method("StartCoroutine_Auto", &TavixEngine::MonoBehaviour::StartCoroutine_Auto);
    b.Method("StartCoroutine", &TavixEngine::MonoBehaviour::StartCoroutine);
    b.Method("StopCoroutine", &TavixEngine::MonoBehaviour::StopCoroutine);
    b.Method("StopCoroutineViaEnumerator_Auto", &TavixEngine::MonoBehaviour::StopCoroutineViaEnumerator_Auto);
    b.Method("StopCoroutine_Auto", &TavixEngine::MonoBehaviour::StopCoroutine_Auto);
    b.Method("StopAllCoroutines", &TavixEngine::MonoBehaviour::StopAllCoroutines);
    b.Method("PrintMessage", &TavixEngine::MonoBehaviour::PrintMessage);
    b.Method("StartCoroutineFromEnumerator", &TavixEngine::MonoBehaviour::StartCoroutineFromEnumerator);
    b.Method("StartCoroutineByName", &TavixEngine::MonoBehaviour::StartCoroutineByName);
    b.Method("StopCoroutineByEnumerator", &TavixEngine::MonoBehaviour::StopCoroutineByEnumerator);
    b.Method("StopCoroutineByHandle", &TavixEngine::MonoBehaviour::StopCoroutineByHandle);
}
