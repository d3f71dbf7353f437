// AsyncResult: running a delegate on a thread of its own and waiting for its result.
#include "kits/ravlex/AsyncResult.h"

#include "kits/ravlex/AppDomain.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Interlocked.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"

#include <atomic>
#include <thread>

namespace ravlex {

namespace {

// Runs each delegate call on a detached thread of its own and hands the outcome back through an
// AsyncResult. DelegateBeginInvoke fills in the operation and passes it to the thread as a GC
// handle. RunAsyncCall invokes the delegate, publishes the result or exception under the
// operation's monitor, then runs the callback. DelegateEndInvoke waits on that monitor and returns
// the value or raises the exception. This counter goes up before a thread starts and comes down as
// that thread's last step.
std::atomic<int32_t> s_asyncCallsRunning{0};

// The body of the operation's thread. The operation is held by a GC handle until the thread is done with
// it; while it runs, the attached thread's stack holds it too.
void RunAsyncCall(uint32_t operationHandle)
{
    // The thread attaches to the runtime before it touches any script object.
    Thread* thread = ThreadAttach(GetDomain());
    AsyncResult* operation = static_cast<AsyncResult*>(GCHandleGetTarget(operationHandle));
    PackedInvoker invoker = reinterpret_cast<PackedInvoker>(operation->m_invoker);
    Object* result = nullptr;
    Exception* exception = nullptr;
    try {
        result = invoker(operation->m_asyncDelegate, operation->m_arguments);
    } catch (const ScriptException& raised) {
        // The exception is kept for EndInvoke; one that left a std::thread function would end the
        // process through std::terminate.
        exception = raised.Get();
    } catch (...) {
        exception = NewException<ExecutionEngineException>("A native error escaped an asynchronous call.");
    }
    {
        // The outcome is written before the flag, and the flag is stored with release order,
        // because get_IsCompleted reads it without the lock. Setting it and pulsing under the lock
        // means a waiter cannot check the flag and then miss the pulse.
        MonitorLock lock(operation);
        operation->m_result = result;
        operation->m_exception = exception;
        // The arguments are no longer needed, and a caller may keep the operation for long, so it
        // stops holding them.
        operation->m_arguments = nullptr;
        __atomic_store_n(&operation->m_completed, 1, __ATOMIC_RELEASE);
        MonitorPulseAll(operation);
    }
    // Runs after the flag is set and the lock released, so a callback that calls EndInvoke finds
    // the operation complete and does not wait.
    if (MulticastDelegate* callback = operation->m_callback) {
        // Nothing on this thread catches what the callback raises: it is unhandled, and the thread ends.
        RunAsThreadEntry([&] { static_cast<AsyncCallback*>(callback)->Invoke(operation); });
    }
    // The local reference and the handle are given up while the thread is still attached. The
    // count drops last, so a thread stays counted until it has detached.
    operation = nullptr;
    GCHandleFree(operationHandle);
    ThreadDetach(thread);
    s_asyncCallsRunning.fetch_sub(1);
}

} // namespace

bool AsyncResult::get_IsCompleted()
{
    // The acquire load pairs with the release store in RunAsyncCall: a reader that sees 1 also
    // sees the result and exception written before it.
    return __atomic_load_n(&m_completed, __ATOMIC_ACQUIRE) != 0;
}

IAsyncResult* DelegateBeginInvoke(MulticastDelegate* delegate, ArrayOf<Object*>* arguments, PackedInvoker invoker,
                                  MulticastDelegate* callback, Object* state)
{
    NullCheck(delegate);
    AsyncResult* operation = New<AsyncResult>();
    operation->m_asyncDelegate = delegate;
    operation->m_arguments = arguments;
    operation->m_callback = callback;
    operation->m_asyncState = state;
    operation->m_invoker = reinterpret_cast<void*>(invoker);
    // The thread receives only this number, so the handle must exist before the start to keep the
    // operation alive until the thread picks it up.
    const uint32_t handle = GCHandleNew(operation, GCHandleType::Normal);
    // Counted before the start, since a fast thread could otherwise finish first and take the
    // count to -1.
    s_asyncCallsRunning.fetch_add(1);
    try {
        std::thread(&RunAsyncCall, handle).detach();
    } catch (const std::system_error&) {
        s_asyncCallsRunning.fetch_sub(1);
        GCHandleFree(handle);
        Raise<OutOfMemoryException>("Unable to start a thread for the asynchronous call.");
    }
    return operation;
}

Object* DelegateEndInvoke(MulticastDelegate* delegate, IAsyncResult* result)
{
    if (!result)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: result");
    // The cast yields null for another implementation of IAsyncResult, which is then refused like
    // an operation of a different delegate.
    AsyncResult* operation = dynamic_cast<AsyncResult*>(result);
    if (!operation || operation->m_asyncDelegate != delegate)
        Raise<InvalidOperationException>("The IAsyncResult object provided does not match this delegate.");
    Object* value = nullptr;
    Exception* exception = nullptr;
    {
        MonitorLock lock(operation);
        // Tested and set under the lock, so only one of two competing callers gets through. It is
        // set before the wait, so a second call raises even while the first is still waiting.
        if (operation->m_endInvokeCalled)
            Raise<InvalidOperationException>("EndInvoke can only be called once for each asynchronous operation.");
        operation->m_endInvokeCalled = true;
        // A loop, since a wake-up alone does not prove completion; if the call has already
        // finished, there is no wait at all.
        while (!operation->get_IsCompleted())
            MonitorWait(operation);
        value = operation->m_result;
        exception = operation->m_exception;
    }
    // Raised after the block above has released the monitor.
    if (exception)
        Raise(exception);
    return value;
}

int32_t DelegateAsyncCallsRunning()
{
    // Includes threads still in their callback or cleanup, so it can be above zero just after
    // EndInvoke has returned.
    return s_asyncCallsRunning.load();
}

Class* ClassDecl<AsyncCallback>::Get()
{
    return BuildClass<AsyncCallback>(kCorlibAssembly, "System", "AsyncCallback", &AsyncCallback::Describe);
}

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ClassAutoRegister kAsyncCallbackRegistration(&ClassDecl<AsyncCallback>::Get);
} // namespace

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::IAsyncResult, kCorlibAssembly, "System", "IAsyncResult")
{
    constexpr uint16_t kAbstract =
        ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract;
    b.Method("get_IsCompleted", &ravlex::IAsyncResult::get_IsCompleted, kAbstract);
    b.Method("get_AsyncState", &ravlex::IAsyncResult::get_AsyncState, kAbstract);
    b.Method("get_CompletedSynchronously", &ravlex::IAsyncResult::get_CompletedSynchronously, kAbstract);
}

RAVLEX_DEFINE_CLASS(ravlex::AsyncResult, kCorlibAssembly, "System.Runtime.Remoting.Messaging", "AsyncResult")
{
    using Operation = ravlex::AsyncResult;
    b.Interface<ravlex::IAsyncResult>();
    RAVLEX_FIELD(m_asyncDelegate, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_arguments, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_callback, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_asyncState, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_result, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_exception, ravlex::FieldAttributes::Private);
    // m_invoker holds a function pointer rather than a script object, so it is registered apart
    // from the object fields.
    RAVLEX_NATIVE_POINTER_FIELD(m_invoker);
    RAVLEX_FIELD(m_completed, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_endInvokeCalled, ravlex::FieldAttributes::Private);
    b.VirtualMethod("get_IsCompleted", &Operation::get_IsCompleted);
    b.VirtualMethod("get_AsyncState", &Operation::get_AsyncState);
    b.VirtualMethod("get_CompletedSynchronously", &Operation::get_CompletedSynchronously);
    b.Method("get_AsyncDelegate", &Operation::get_AsyncDelegate);
}
