// Coroutine: the native record of one running script coroutine, its steps, the rules that turn a yielded
// object into the next resumption, waiting on another coroutine or an asynchronous operation, and its release.
#pragma once

#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingTypes.h"

class AsyncOperation;
class Object;

// Linked into its owner's coroutine list through the base's links. Main thread only, so the count is plain.
struct CoroutineRecord : CoroutineListNode
{
    ScriptingObjectPtr enumerator = nullptr;          // kept alive by enumeratorHandle
    ScriptingGCHandle enumeratorHandle = 0;           // freed when the count reaches zero
    ScriptingMethod method = kEmptyScriptingMethod;   // the coroutine method; empty when started from an enumerator
    ScriptingMethod moveNext = kEmptyScriptingMethod; // the enumerator class's MoveNext
    ScriptingMethod current = kEmptyScriptingMethod;  // the enumerator class's get_Current
    MonoBehaviour* owner = nullptr;                   // null once stopped
    int32_t referenceCount = 0;                       // one per pending way of resuming, per running step
    int32_t wrapped = 0;                              // nonzero while a managed Coroutine object refers here
    uint8_t finished = 0;                             // set when the count reached zero
    CoroutineRecord* waiter = nullptr;                // the one coroutine waiting for this one
    CoroutineRecord* awaitedCoroutine = nullptr;
    AsyncOperation* awaitedOperation = nullptr;       // retained while set
    AsyncOperation* completedOperation = nullptr;     // retained; the one whose completion runs, until its cleanup

    CoroutineRecord();
    ~CoroutineRecord();
    CoroutineRecord(const CoroutineRecord&) = delete;
    CoroutineRecord& operator=(const CoroutineRecord&) = delete;

    bool IsInList() const { return next != nullptr; }
};

// Records allocated and not yet freed, whether running, ended or kept for a script handle.
int32_t GetLiveCoroutineRecordCount();

// The record of a list node of an owner's coroutine list.
inline CoroutineRecord* CoroutineRecordOfNode(CoroutineListNode* node)
{
    return static_cast<CoroutineRecord*>(node);
}

// Appends the record at the tail of the owner's list.
void LinkCoroutineRecord(MonoBehaviour& owner, CoroutineRecord& record);
void UnlinkCoroutineRecord(CoroutineRecord& record);

// One step: MoveNext, then what its Current asks for.
void StepCoroutine(CoroutineRecord& record);
// True when MoveNext returned true without raising; the invocation logs what it raised.
bool CoroutineMoveNext(CoroutineRecord& record, bool* outRaised = nullptr);
void CoroutineFetchCurrent(CoroutineRecord& record);
void CoroutineHandleYield(CoroutineRecord& record, ScriptingObjectPtr yielded);

// Makes the record wait for the web request a yielded script WWW holds, taking a reference of the record for the
// wait; false when the object holds none. The request lives in the networking layer, which installs the hook.
using CoroutineWaitForWebRequestHook = bool (*)(CoroutineRecord& record, ScriptingObjectPtr yielded);
void SetCoroutineWaitForWebRequestHook(CoroutineWaitForWebRequestHook hook);

// The delayed-call callback of every scheduled step (user data: the record) and its cleanup.
void ResumeCoroutineCallback(Object* object, void* record);
void ReleaseCoroutine(void* record);

// Unlinks the record, clears its owner and drops the wait it holds on a coroutine or an operation.
void StopCoroutineRecord(CoroutineRecord& record);

// A managed Coroutine over the record (null for null); the record stays allocated until the object is finalized.
ScriptingObjectPtr WrapCoroutineForScript(CoroutineRecord* record);
// The managed Coroutine's finalizer.
void FreeCoroutineFromScript(CoroutineRecord* record);
// The record a managed Coroutine object refers to; null for null.
CoroutineRecord* CoroutineRecordOfHandle(ScriptingObjectPtr handle);

// Matches queued resumptions by record, by the record's method name or by its enumerator.
bool CoroutineCallIsRecord(void* callUserData, void* record);
bool CoroutineCallHasMethodName(void* callUserData, void* name);
bool CoroutineCallHasEnumerator(void* callUserData, void* enumerator);
