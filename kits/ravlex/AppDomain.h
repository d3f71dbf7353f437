// AppDomain: the application domain's unhandled-exception event, and running script code as the outermost
// frame of its thread, where an escaping exception has no catching caller.
#pragma once

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

// System.UnhandledExceptionEventArgs.
struct UnhandledExceptionEventArgs : Object {
    Object* m_exception = nullptr;
    bool m_isTerminating = false;

    Object* get_ExceptionObject() { return m_exception; }
    bool get_IsTerminating() { return m_isTerminating; }
};

// The event's handler type: (sender, event arguments).
using UnhandledExceptionEventHandler = DelegateOf<void(Object*, UnhandledExceptionEventArgs*)>;

// System.AppDomain: the one domain's script face. Its handlers live in a static field, where the collector
// sees them.
struct AppDomain : Object {
    static AppDomain* s_currentDomain;
    static MulticastDelegate* s_unhandledException;

    static AppDomain* get_CurrentDomain();
    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);
};

// Runs the domain's unhandled-exception handlers on the calling thread, in the order they were added, with
// the domain as sender. An exception a handler raises is reported through the runtime's message handler and
// dropped; the handlers after it still run.
void RaiseUnhandledExceptionEvent(Object* exception, bool isTerminating);

// Runs entry as the outermost script frame of the calling thread (a script thread's start, a call the host
// makes without a catching caller). A script exception that escapes it is unhandled: the event runs on this
// thread, then the exception is dropped and this returns false. True when entry returned normally.
template <class Entry>
bool RunAsThreadEntry(Entry&& entry)
{
    try {
        entry();
        return true;
    } catch (const ScriptException& escaped) {
        RaiseUnhandledExceptionEvent(escaped.Get(), true);
        return false;
    }
}

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::UnhandledExceptionEventArgs)
RAVLEX_DECLARE_CLASS(ravlex::AppDomain)
