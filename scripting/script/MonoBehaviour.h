// MonoBehaviour: the base class of the game's script components; here its calls of methods by name later and
// its coroutines.
#pragma once

#include "scripting/script/Object.h"

#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

struct Coroutine;

struct MonoBehaviour : Behaviour {
    // Every game script class's constructor runs it: it tells the engine (which has nothing to do then).
    MonoBehaviour();
    RAVLEX_STAMP_CONSTRUCTOR(MonoBehaviour, Behaviour)

    // Calls the parameterless method of that name after the delay (scaled game time).
    void Invoke(ravlex::String* methodName, float time);
    // The same, then again every repeatRate seconds; a rate not above 0.00001 raises TavixException.
    void InvokeRepeating(ravlex::String* methodName, float time, float repeatRate);
    void CancelInvoke(ravlex::String* methodName);
    bool IsInvoking(ravlex::String* methodName);

    // Runs the routine up to its first yield before returning; null when it ended there.
    Coroutine* StartCoroutine_Auto(ravlex::IEnumerator* routine);
    // Calls the method of that name with the value; when it returns an enumerator, that runs as a coroutine.
    Coroutine* StartCoroutine(ravlex::String* methodName, ravlex::Object* value);
    void StopCoroutine(ravlex::String* methodName);
    void StopCoroutineViaEnumerator_Auto(ravlex::IEnumerator* routine);
    void StopCoroutine_Auto(Coroutine* routine);
    void StopAllCoroutines();

    // Logs the message as information, like Debug.Log.
    static void PrintMessage(ravlex::Object* message);
    Coroutine* StartCoroutineFromEnumerator(ravlex::IEnumerator* routine);
    Coroutine* StartCoroutineByName(ravlex::String* methodName);
    void StopCoroutineByEnumerator(ravlex::IEnumerator* routine);
    void StopCoroutineByHandle(Coroutine* routine);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::MonoBehaviour)

// Message methods a class below MonoBehaviour declares register by themselves.
#include "scripting/script/MessageMethods.h"
