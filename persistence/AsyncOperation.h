// AsyncOperation: the reference-counted base of the engine's asynchronous operations and their one-shot
// completion callback.
//
// Operations are shared between the main thread and the preload thread, so the count changes atomically. The
// creator holds the first reference; a script wrapper and a waiting coroutine may each hold one more.
#pragma once

#include <atomic>
#include <cstdint>

#include "object/ObjectDefs.h"

class Object;

class AsyncOperation
{
public:
    // The target is the object named when the callback was set; it is not called once that object is gone.
    using CompletionCallback = void (*)(Object* target, void* userData);
    // Releases the user data; runs whether or not the callback ran.
    using CleanupCallback = void (*)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;   // 0 to 1
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetActivationAllowed() { return true; }
    virtual void SetActivationAllowed(bool) {}

    void Retain();
    // The last release deletes the operation.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    // A set callback marks the operation as waited on (a coroutine refuses to wait on it then).
    void SetCompletionCallback(CompletionCallback callback, Object* target, void* userData, CleanupCallback cleanup);
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }
    // By the owner once the operation is done: the callback (with its target when one was named and still
    // exists; not at all when a named target is gone), then the cleanup. A second call does nothing.
    void InvokeCompletionCallback();
    // At shutdown, for operations that will never finish: the callback with no target, then the cleanup.
    void InvokeCompletionCallbackWithoutTarget();
    // The cleanup without the callback.
    void ClearCompletionCallback();

protected:
    // Only Release deletes.
    virtual ~AsyncOperation() = default;

private:
    // Empties the callback slot, calls the callback when asked, then the cleanup.
    void FinishCompletion(bool callCallback, Object* target);

    std::atomic<int32_t> m_ReferenceCount{1};
    CompletionCallback m_CompletionCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;   // may be null
    void* m_UserData = nullptr;
    InstanceID m_TargetInstanceID = 0;             // 0 for none
};
