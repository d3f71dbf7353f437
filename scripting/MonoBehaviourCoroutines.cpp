// MonoBehaviourCoroutines: starting and stopping a script component's coroutines, and its coroutine list.
#include "scripting/MonoBehaviour.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/Coroutine.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/DelayedCallManager.h"

#include <cstring>

namespace {

// A coroutine can start from an enumerator object, from a method name, or from what a called
// method returned, and each way ends in CreateCoroutineRecord. That function links a record into
// the behaviour's circular list and runs the first step before it returns. Stopping has two halves
// in a fixed order: the resumptions queued in the DelayedCallManager are cancelled first, then the
// record itself is stopped. The FromScript variants only wrap the resulting record for the script
// side.
constexpr const char* kMonoBehaviourCoroutinesLogFile = "Runtime/Mono/MonoBehaviour";

// The enumerator class's implementation of the interface method; null when the class has none.
ScriptingMethodPtr MonoBehaviourCoroutineImplementation(ScriptingObjectPtr enumerator,
                                                        const ScriptingMethod& interfaceMethod)
{
    if (interfaceMethod.IsEmpty())
        return nullptr;
    ScriptingMethodPtr implementation = ScriptingObjectGetVirtualMethod(enumerator, interfaceMethod.method);
    // Getting the interface's own method back from the lookup counts as no implementation, so
    // callers need to test for null only.
    return implementation != interfaceMethod.method ? implementation : nullptr;
}

// Cancels only calls queued for this behaviour's instance ID with ResumeCoroutineCallback,
// narrowed further by the match function. Without a manager there is no queue, so nothing needs
// cancelling.
void MonoBehaviourCancelResumptions(MonoBehaviour& behaviour, DelayedCallMatch match, void* matchData)
{
    DelayedCallManager* delayedCalls = DelayedCallManager::Instance();
    if (delayedCalls == nullptr)
        return;
    const InstanceID ownerID = behaviour.GetInstanceID();
    delayedCalls->CancelCalls(&ownerID, &ResumeCoroutineCallback, match, matchData);
}

// The first record of the list the predicate accepts; null when none does.
template <class Predicate>
CoroutineRecord* MonoBehaviourFindCoroutine(CoroutineListNode& head, Predicate accepts)
{
    // The list is circular through its head, so reaching the head again is the end; an empty list
    // stops before the first test.
    for (CoroutineListNode* node = head.next; node != &head; node = node->next)
        if (accepts(*CoroutineRecordOfNode(node)))
            return CoroutineRecordOfNode(node);
    return nullptr;
}

} // namespace

// Both enumerator methods are resolved before anything is allocated, so a refused start leaves no
// record behind. Null has two meanings for the caller: the start failed, or the coroutine already
// finished in its first step.
CoroutineRecord* MonoBehaviour::CreateCoroutineRecord(ScriptingObjectPtr enumerator, const ScriptingMethod& method)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    if (manager != nullptr && enumerator != nullptr)
    {
        moveNext = MonoBehaviourCoroutineImplementation(enumerator, manager->GetCommonClasses().iEnumerator_MoveNext);
        current = MonoBehaviourCoroutineImplementation(enumerator, manager->GetCommonClasses().iEnumerator_get_Current);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        // An empty method means the enumerator came straight from the script, so there is no name
        // to report.
        const std::string message =
            method.IsEmpty() ? std::string("Coroutine couldn't be started!")
                             : FormatString("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method.method));
        WriteLogEntry(message.c_str(), 0, kMonoBehaviourCoroutinesLogFile, 786, kLogModeLog, GetInstanceID(), 0);
        return nullptr;
    }

    auto* record = new CoroutineRecord;
    record->enumeratorHandle = ScriptingGCHandleNew(enumerator);
    record->enumerator = enumerator;
    record->method = method;
    record->moveNext = MakeScriptingMethod(moveNext);
    record->current = MakeScriptingMethod(current);
    record->owner = this;
    record->referenceCount = 1; // the creation's, until the first step returned
    // Linked before the first step, so script code running inside that step can already find this
    // coroutine and stop it.
    LinkCoroutineRecord(*this, *record);

    StepCoroutine(*record);
    // Read before the release, because the release may end the record. A count of 1 means only the
    // creation's reference is left, so the record ends and null is returned; with 2, something
    // else still holds it and the pointer stays valid.
    const int32_t countAfterFirstStep = record->referenceCount;
    ReleaseCoroutine(record);
    // Below 2 the release just ended the record: the coroutine finished in its first step.
    return countAfterFirstStep < 2 ? nullptr : record;
}

// The declared return type decides, not the returned object: it must be exactly the common
// IEnumerator class. A method declared to return a plain object starts nothing, even if it hands
// back an enumerator.
CoroutineRecord* MonoBehaviour::StartCoroutineIfEnumerator(const ScriptingMethod& method, ScriptingObjectPtr returned)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || returned == nullptr || method.IsEmpty())
        return nullptr;
    ScriptingClassPtr returnClass = ScriptingClassFromType(ScriptingMethodGetReturnType(method.method));
    if (returnClass == nullptr || returnClass != manager->GetCommonClasses().iEnumerator)
        return nullptr;
    return CreateCoroutineRecord(returned, method);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromScript(ScriptingObjectPtr enumerator)
{
    if (!IsOwnerActiveInHierarchy())
    {
        const std::string message =
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        WriteLogEntry(message.c_str(), 0, kMonoBehaviourCoroutinesLogFile, 849, kLogModeError, GetInstanceID(), 0);
        return nullptr;
    }
    // The empty method leaves the record nameless, so the list search in StopCoroutineByName
    // passes over it.
    return WrapCoroutineForScript(CreateCoroutineRecord(enumerator, kEmptyScriptingMethod));
}

CoroutineRecord* MonoBehaviour::StartCoroutineByNameNative(const char* name, ScriptingObjectPtr argument)
{
    if (!IsOwnerActiveInHierarchy())
    {
        const std::string message = FormatString(
            "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName());
        WriteLogEntry(message.c_str(), 0, kMonoBehaviourCoroutinesLogFile, 989, kLogModeError, GetInstanceID(), 0);
        return nullptr;
    }
    const ScriptingMethod method = FindMethodByName(name);
    if (method.IsEmpty())
    {
        const std::string message = FormatString("Coroutine '%s' couldn't be started!", name);
        WriteLogEntry(message.c_str(), 0, kMonoBehaviourCoroutinesLogFile, 996, kLogModeError, GetInstanceID(), 0);
        return nullptr;
    }
    // The method is called here in any case; if it does not return an enumerator, it has still run
    // although the result is null.
    return InvokeEntry(method, argument);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByNameFromScript(const char* name, ScriptingObjectPtr argument)
{
    return WrapCoroutineForScript(StartCoroutineByNameNative(name, argument));
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    MonoBehaviourCancelResumptions(*this, &CoroutineCallHasMethodName, const_cast<char*>(name));
    // Only the first record with this name is stopped. Nameless records are skipped before their
    // method is asked for a name.
    CoroutineRecord* record = MonoBehaviourFindCoroutine(coroutines, [name](const CoroutineRecord& candidate) {
        return !candidate.method.IsEmpty() && std::strcmp(ScriptingMethodGetName(candidate.method.method), name) == 0;
    });
    if (record != nullptr)
        StopCoroutineRecord(*record);
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    MonoBehaviourCancelResumptions(*this, &CoroutineCallHasEnumerator, enumerator);
    // Compares object identity, so a second enumerator made by the same method does not match.
    CoroutineRecord* record = MonoBehaviourFindCoroutine(
        coroutines, [enumerator](const CoroutineRecord& candidate) { return candidate.enumerator == enumerator; });
    if (record != nullptr)
        StopCoroutineRecord(*record);
}

void MonoBehaviour::StopCoroutineByHandle(CoroutineRecord* record)
{
    if (record == nullptr)
        return;
    MonoBehaviourCancelResumptions(*this, &CoroutineCallIsRecord, record);
    StopCoroutineRecord(*record);
}

void MonoBehaviour::StopAllCoroutines()
{
    // A null next pointer is treated like an empty list.
    if (coroutines.next == &coroutines || coroutines.next == nullptr)
        return;
    if (DelayedCallManager* delayedCalls = DelayedCallManager::Instance())
    {
        const InstanceID ownerID = GetInstanceID();
        // There is no download wait here, so the resumptions are the only calls to cancel.
        delayedCalls->CancelCallsOfObject(&ownerID, &ResumeCoroutineCallback, &ResumeCoroutineCallback);
    }
    // Reads the head afresh each time instead of walking on from a stopped node. The loop ends
    // only because stopping a record takes it out of the list.
    while (coroutines.next != &coroutines)
        StopCoroutineRecord(*CoroutineRecordOfNode(coroutines.next));
}
