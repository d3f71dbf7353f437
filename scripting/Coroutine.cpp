// Coroutine: steps, yield rules, waits, stopping and the release of coroutine records.
#include "scripting/Coroutine.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Log.h"
#include "core/RequiredHook.h"
#include "object/DelayedCallManager.h"
#include "object/IntrusiveList.h"
#include "persistence/AsyncOperation.h"

#include <cstring>

namespace {

int32_t gLiveCoroutineRecords = 0; // main thread only, like the records
CoroutineWaitForWebRequestHook gWaitForWebRequest = nullptr;

constexpr const char* kCoroutineLogFile = "Runtime/Mono/Coroutine";

// Where the next step of each kind of yield runs (delayed-call mode bits).
constexpr int32_t kCoroutineNextFrameMask = kRunDynamicFrameRate | kWaitForNextFrame; // right after next Update
constexpr int32_t kCoroutineFixedStepMask = kRunFixedFrameRate;
constexpr int32_t kCoroutineEndOfFrameMask = kEndOfFrame;
// A negative delay makes the call due at once; the mode alone decides when it runs.
constexpr float kCoroutineDueNowSeconds = -1.0f;

// The runtime's object header is 16 bytes, so the first field of every script class sits right after it.
constexpr size_t kCoroutineFirstFieldOffset = 16;

template <class T>
T CoroutineReadFirstField(ScriptingObjectPtr object)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(object) + kCoroutineFirstFieldOffset, sizeof(value));
    return value;
}

void CoroutineWriteFirstField(ScriptingObjectPtr object, const void* value, size_t sizeBytes)
{
    std::memcpy(reinterpret_cast<unsigned char*>(object) + kCoroutineFirstFieldOffset, value, sizeBytes);
}

const CommonScriptingClasses* CoroutineCommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

bool CoroutineIsA(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return parent != nullptr && ScriptingClassIsSubclassOf(klass, parent);
}

InstanceID CoroutineOwnerID(const CoroutineRecord& record)
{
    return record.owner != nullptr ? record.owner->GetInstanceID() : 0;
}

void CoroutineReleaseRecord(CoroutineRecord& record)
{
    ReleaseCoroutine(&record);
}

// Takes one reference for the queued call; the call's cleanup gives it back.
void CoroutineQueueStep(CoroutineRecord& record, int32_t modeMask, float delaySeconds)
{
    DelayedCallManager* delayedCalls = DelayedCallManager::Instance();
    if (delayedCalls == nullptr || record.owner == nullptr)
        return;
    ++record.referenceCount;
    const InstanceID ownerID = record.owner->GetInstanceID();
    delayedCalls->QueueCall(&ResumeCoroutineCallback, &ownerID, &record, &ReleaseCoroutine, modeMask, delaySeconds,
                            0.0f);
}

// The operation will not call back; its retain and the record's link go.
void CoroutineDetachOperation(CoroutineRecord& record)
{
    AsyncOperation* operation = record.awaitedOperation;
    if (operation == nullptr)
        return;
    record.awaitedOperation = nullptr;
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    operation->Release();
}

// The operation's completion: from here on the record no longer waits for it, so stopping the coroutine during
// the step it resumes cannot give back the reference the operation's cleanup still holds.
void CoroutineOperationCompleted(Object* object, void* userData)
{
    auto& record = *static_cast<CoroutineRecord*>(userData);
    record.completedOperation = record.awaitedOperation;
    record.awaitedOperation = nullptr;
    ResumeCoroutineCallback(object, &record);
}

// Runs once after the completion (or instead of it when the owner is gone): the operation's retain and the
// wait's reference go. The operation touches nothing of its own after its cleanup, so releasing it here is safe.
void CoroutineOperationCleanup(void* userData)
{
    auto& record = *static_cast<CoroutineRecord*>(userData);
    AsyncOperation* operation = record.completedOperation;
    if (operation != nullptr)
        record.completedOperation = nullptr;
    else
    {
        operation = record.awaitedOperation;
        record.awaitedOperation = nullptr;
    }
    if (operation != nullptr)
        operation->Release();
    CoroutineReleaseRecord(record);
}

void CoroutineWaitForOperation(CoroutineRecord& record, AsyncOperation& operation)
{
    if (operation.IsDone())
    {
        CoroutineQueueStep(record, kCoroutineNextFrameMask, 0.0f);
        return;
    }
    if (operation.HasCompletionCallback())
    {
        WriteLogEntry("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                      "operation can only be yielded once.",
                      0, kCoroutineLogFile, 381, kLogModeError, 0, 0);
        CoroutineQueueStep(record, kCoroutineNextFrameMask, 0.0f);
        return;
    }
    ++record.referenceCount;
    operation.SetCompletionCallback(&CoroutineOperationCompleted, record.owner, &record, &CoroutineOperationCleanup);
    record.awaitedOperation = &operation;
    operation.Retain();
}

void CoroutineWaitForCoroutine(CoroutineRecord& record, CoroutineRecord& other)
{
    if (other.finished != 0)
    {
        ResumeCoroutineCallback(record.owner, &record);
        return;
    }
    if (other.waiter != nullptr)
    {
        WriteLogEntry("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                      "wait for another coroutine!",
                      0, kCoroutineLogFile, 341, kLogModeLog, CoroutineOwnerID(record), 0);
        return;
    }
    ++record.referenceCount;
    other.waiter = &record;
    record.awaitedCoroutine = &other;
}

} // namespace

void LinkCoroutineRecord(MonoBehaviour& owner, CoroutineRecord& record)
{
    CoroutineListNode& head = owner.GetCoroutineList();
    UnlinkCoroutineRecord(record);
    record.previous = head.previous;
    record.next = &head;
    head.previous->next = &record;
    head.previous = &record;
}

void UnlinkCoroutineRecord(CoroutineRecord& record)
{
    UnlinkListNode<CoroutineListNode>(record);
}

void StepCoroutine(CoroutineRecord& record)
{
    ++record.referenceCount;
    bool raised = false;
    const bool more = CoroutineMoveNext(record, &raised);
    const int32_t countAfterMoveNext = record.referenceCount;
    CoroutineReleaseRecord(record);
    // With a count of 1 the release above ended the record: every other reference went while MoveNext ran.
    if (countAfterMoveNext == 1 || raised)
        return;
    if (!more)
    {
        if (CoroutineRecord* waiter = record.waiter)
        {
            record.waiter = nullptr;
            waiter->awaitedCoroutine = nullptr;
            if (waiter->owner != nullptr)
                StepCoroutine(*waiter);
            CoroutineReleaseRecord(*waiter);
        }
        return;
    }
    if (record.owner != nullptr)
        CoroutineFetchCurrent(record);
}

bool CoroutineMoveNext(CoroutineRecord& record, bool* outRaised)
{
    ScriptingInvocation invocation(record.moveNext);
    invocation.target = record.enumerator;
    invocation.contextInstanceID = CoroutineOwnerID(record);
    ScriptingExceptionPtr exception = nullptr;
    const bool more = invocation.InvokeReturningBool(&exception);
    if (outRaised != nullptr)
        *outRaised = exception != nullptr;
    return more && exception == nullptr;
}

void CoroutineFetchCurrent(CoroutineRecord& record)
{
    ScriptingInvocation invocation(record.current);
    invocation.target = record.enumerator;
    invocation.contextInstanceID = CoroutineOwnerID(record);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr yielded = invocation.InvokeReportingException(&exception);
    if (exception != nullptr)
        return;
    if (yielded == nullptr)
    {
        CoroutineQueueStep(record, kCoroutineNextFrameMask, 0.0f);
        return;
    }
    CoroutineHandleYield(record, yielded);
}

void CoroutineHandleYield(CoroutineRecord& record, ScriptingObjectPtr yielded)
{
    const CommonScriptingClasses* classes = CoroutineCommonClasses();
    if (classes == nullptr)
    {
        CoroutineQueueStep(record, kCoroutineNextFrameMask, 0.0f);
        return;
    }
    ScriptingClassPtr klass = ScriptingObjectGetClass(yielded);
    if (CoroutineIsA(klass, classes->waitForSeconds))
    {
        CoroutineQueueStep(record, kCoroutineNextFrameMask, CoroutineReadFirstField<float>(yielded));
        return;
    }
    if (CoroutineIsA(klass, classes->waitForFixedUpdate))
    {
        CoroutineQueueStep(record, kCoroutineFixedStepMask, 0.0f);
        return;
    }
    if (CoroutineIsA(klass, classes->waitForEndOfFrame))
    {
        CoroutineQueueStep(record, kCoroutineEndOfFrameMask, kCoroutineDueNowSeconds);
        return;
    }
    if (CoroutineIsA(klass, classes->coroutine))
    {
        // A handle script code made itself refers to no record; it is waited on like any other object.
        if (CoroutineRecord* other = CoroutineRecordOfHandle(yielded))
        {
            CoroutineWaitForCoroutine(record, *other);
            return;
        }
    }
    if (CoroutineIsA(klass, classes->www))
    {
        if (gWaitForWebRequest == nullptr)
            ReportUnsetRequiredHook("CoroutineWaitForWebRequest");
        else if (gWaitForWebRequest(record, yielded))
            return;
    }
    if (CoroutineIsA(klass, classes->asyncOperation))
    {
        if (auto* operation = CoroutineReadFirstField<AsyncOperation*>(yielded))
        {
            CoroutineWaitForOperation(record, *operation);
            return;
        }
    }
    CoroutineQueueStep(record, kCoroutineNextFrameMask, 0.0f);
}

void SetCoroutineWaitForWebRequestHook(CoroutineWaitForWebRequestHook hook)
{
    gWaitForWebRequest = hook;
}

CoroutineRecord::CoroutineRecord()
{
    ++gLiveCoroutineRecords;
}

CoroutineRecord::~CoroutineRecord()
{
    --gLiveCoroutineRecords;
}

int32_t GetLiveCoroutineRecordCount()
{
    return gLiveCoroutineRecords;
}

void ResumeCoroutineCallback(Object* object, void* userData)
{
    auto& record = *static_cast<CoroutineRecord*>(userData);
    if (record.owner == nullptr || static_cast<Object*>(record.owner) != object)
    {
        WriteLogEntry("Coroutine continue failure", 0, kCoroutineLogFile, 65, kLogModeError, 0, 0);
        return;
    }
    StepCoroutine(record);
}

void ReleaseCoroutine(void* userData)
{
    auto& record = *static_cast<CoroutineRecord*>(userData);
    if (--record.referenceCount > 0)
        return;
    record.finished = 1;
    // A coroutine that waited for this one without being resumed loses its wait reference.
    if (CoroutineRecord* waiter = record.waiter)
    {
        record.waiter = nullptr;
        waiter->awaitedCoroutine = nullptr;
        CoroutineReleaseRecord(*waiter);
    }
    if (CoroutineRecord* awaited = record.awaitedCoroutine)
    {
        awaited->waiter = nullptr;
        record.awaitedCoroutine = nullptr;
    }
    UnlinkCoroutineRecord(record);
    CoroutineDetachOperation(record);
    // Nothing steps this coroutine again: a body stopped or abandoned while suspended frees its locals now,
    // not whenever (if ever) the collector takes its enumerator.
    ScriptingEnumeratorAbandon(record.enumerator);
    ScriptingGCHandleFree(record.enumeratorHandle);
    record.enumeratorHandle = 0;
    record.enumerator = nullptr;
    if (record.wrapped == 0)
        delete &record;
}

void StopCoroutineRecord(CoroutineRecord& record)
{
    UnlinkCoroutineRecord(record);
    record.owner = nullptr;
    if (CoroutineRecord* awaited = record.awaitedCoroutine)
    {
        awaited->waiter = nullptr;
        record.awaitedCoroutine = nullptr;
        CoroutineReleaseRecord(record);
    }
    else if (record.awaitedOperation != nullptr)
    {
        CoroutineDetachOperation(record);
        CoroutineReleaseRecord(record);
    }
}

ScriptingObjectPtr WrapCoroutineForScript(CoroutineRecord* record)
{
    if (record == nullptr)
        return nullptr;
    const CommonScriptingClasses* classes = CoroutineCommonClasses();
    ScriptingObjectPtr handle = classes != nullptr ? ScriptingObjectNew(classes->coroutine) : nullptr;
    if (handle == nullptr)
        return nullptr;
    record->wrapped = 1;
    CoroutineWriteFirstField(handle, &record, sizeof(record));
    ScriptingNoteBlockOwnedByScriptObject(record);
    return handle;
}

void FreeCoroutineFromScript(CoroutineRecord* record)
{
    if (record == nullptr || record->wrapped == 0)
        return;
    if (record->referenceCount != 0)
    {
        record->wrapped = 0;
        return;
    }
    if (record->IsInList())
    {
        WriteLogEntry("coroutine->IsInList()", 0, kCoroutineLogFile, 151, kLogModeError, 0, 0);
        UnlinkCoroutineRecord(*record);
    }
    delete record;
}

CoroutineRecord* CoroutineRecordOfHandle(ScriptingObjectPtr handle)
{
    return handle != nullptr ? CoroutineReadFirstField<CoroutineRecord*>(handle) : nullptr;
}

bool CoroutineCallIsRecord(void* callUserData, void* record)
{
    return callUserData == record;
}

bool CoroutineCallHasMethodName(void* callUserData, void* name)
{
    const auto* record = static_cast<const CoroutineRecord*>(callUserData);
    if (record->method.IsEmpty())
        return false;
    return std::strcmp(ScriptingMethodGetName(record->method.method), static_cast<const char*>(name)) == 0;
}

bool CoroutineCallHasEnumerator(void* callUserData, void* enumerator)
{
    return static_cast<const CoroutineRecord*>(callUserData)->enumerator == enumerator;
}
