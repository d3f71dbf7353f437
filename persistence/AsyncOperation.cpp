// AsyncOperation: the reference count and the one-shot completion callback.
#include "persistence/AsyncOperation.h"

#include "object/Object.h"
#include "object/PPtr.h"

// Counts references atomically and runs a completion callback at most once each time one is set.
// The invoking and clearing methods differ only in what they hand to FinishCompletion, which
// empties the callback slot, then runs the callback if asked, then the cleanup.
void AsyncOperation::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the subtraction: 1 gives 0 here, so exactly one caller
    // deletes.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1 == 0)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* target, void* userData,
                                           CleanupCallback cleanup)
{
    // Kept as an ID, so a target destroyed meanwhile is looked up again instead of being reached
    // through a dead pointer.
    m_TargetInstanceID = target != nullptr ? target->GetInstanceID() : 0;
    m_CompletionCallback = callback;
    m_CleanupCallback = cleanup;
    m_UserData = userData;
}

void AsyncOperation::InvokeCompletionCallback()
{
    // The callback slot alone marks work as pending: with a null callback the cleanup does not run
    // either.
    if (m_CompletionCallback == nullptr)
        return;
    Object* target = m_TargetInstanceID != 0 ? ResolveObjectRef(m_TargetInstanceID) : nullptr;
    // A named target that is gone gets no call.
    FinishCompletion(m_TargetInstanceID == 0 || target != nullptr, target);
}

void AsyncOperation::InvokeCompletionCallbackWithoutTarget()
{
    if (m_CompletionCallback != nullptr)
        FinishCompletion(true, nullptr);
}

void AsyncOperation::ClearCompletionCallback()
{
    if (m_CompletionCallback != nullptr)
        FinishCompletion(false, nullptr);
}

void AsyncOperation::FinishCompletion(bool callCallback, Object* target)
{
    // Cleared first, so a callback that re-enters cannot run twice.
    const CompletionCallback callback = m_CompletionCallback;
    m_CompletionCallback = nullptr;
    if (callCallback)
        callback(target, m_UserData);
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
}
