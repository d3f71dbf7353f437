// AsyncResult: the operation a delegate's BeginInvoke answers (System.Runtime.Remoting.Messaging.AsyncResult).
#pragma once

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

// Written by the thread that runs the call, read by EndInvoke and IsCompleted; m_completed is the flag both
// sides synchronise on (under the object's monitor, which EndInvoke waits on).
struct AsyncResult : Object, IAsyncResult {
    MulticastDelegate* m_asyncDelegate = nullptr;
    ArrayOf<Object*>* m_arguments = nullptr; // the packed arguments, kept until the call has run
    MulticastDelegate* m_callback = nullptr; // an AsyncCallback, or null
    Object* m_asyncState = nullptr;
    Object* m_result = nullptr;              // boxed for values; null for void
    Exception* m_exception = nullptr;        // what the call raised, raised again by EndInvoke
    void* m_invoker = nullptr;               // the PackedInvoker of the delegate's type
    int32_t m_completed = 0;
    bool m_endInvokeCalled = false;

    bool get_IsCompleted() override;
    Object* get_AsyncState() override { return m_asyncState; }
    bool get_CompletedSynchronously() override { return false; }
    Object* get_AsyncDelegate() { return m_asyncDelegate; }
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::AsyncResult)
