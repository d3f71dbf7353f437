// AppDomain: the unhandled-exception event.
#include "kits/ravlex/AppDomain.h"

#include "kits/ravlex/Runtime.h"

#include <string>

namespace ravlex {

// Keeps the handlers of the unhandled-exception event as one delegate chain in a static field and
// runs that chain when a script exception has reached the outermost frame. Adding and removing
// handlers store a new chain head in the field. Raising reads the field once and calls the
// handlers one by one. Both statics are shared, so the instance methods work on the same chain
// whatever object they are called on.
AppDomain* AppDomain::s_currentDomain = nullptr;
MulticastDelegate* AppDomain::s_unhandledException = nullptr;

AppDomain* AppDomain::get_CurrentDomain()
{
    // The domain object is created on the first request and kept in the static field, so later
    // requests return the same sender.
    if (!s_currentDomain)
        s_currentDomain = New<AppDomain>();
    return s_currentDomain;
}

void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    // The combined chain is the return value, so it has to be stored back or the new handler would
    // be lost.
    s_unhandledException = DelegateCombine(s_unhandledException, handler);
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    s_unhandledException = DelegateRemove(s_unhandledException, handler);
}

void RaiseUnhandledExceptionEvent(Object* exception, bool isTerminating)
{
    // The loop works on this local copy of the head, so a handler that stores another chain in the
    // field does not change which chain is being walked.
    MulticastDelegate* handlers = AppDomain::s_unhandledException;
    if (!handlers)
        return;
    // Created only when there is a handler to receive it; every handler gets the same arguments
    // object.
    auto* arguments = New<UnhandledExceptionEventArgs>();
    arguments->m_exception = exception;
    arguments->m_isTerminating = isTerminating;
    AppDomain* sender = AppDomain::get_CurrentDomain();
    const int32_t count = DelegateInvocationCount(handlers);
    for (int32_t i = 0; i < count; ++i) {
        auto* handler = static_cast<UnhandledExceptionEventHandler*>(DelegateInvocationAt(handlers, i));
        // The try sits inside the loop because one Invoke of the whole chain would stop at the
        // first handler that raises.
        try {
            handler->Invoke(sender, arguments);
        } catch (const ScriptException& failure) {
            const Class* klass = failure.Get()->GetClass();
            ReportMessage(("An unhandled-exception handler raised " + klass->name).c_str());
        }
    }
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::UnhandledExceptionEventArgs, kCorlibAssembly, "System", "UnhandledExceptionEventArgs")
{
    b.Field("_exception", &ravlex::UnhandledExceptionEventArgs::m_exception, ravlex::FieldAttributes::Private);
    b.Field("_isTerminating", &ravlex::UnhandledExceptionEventArgs::m_isTerminating, ravlex::FieldAttributes::Private);
    b.Method("get_ExceptionObject", &ravlex::UnhandledExceptionEventArgs::get_ExceptionObject);
    b.Method("get_IsTerminating", &ravlex::UnhandledExceptionEventArgs::get_IsTerminating);
}

RAVLEX_DEFINE_CLASS(ravlex::AppDomain, kCorlibAssembly, "System", "AppDomain")
{
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.StaticField("s_currentDomain", &ravlex::AppDomain::s_currentDomain, ravlex::FieldAttributes::Private);
    b.StaticField("s_unhandledException", &ravlex::AppDomain::s_unhandledException, ravlex::FieldAttributes::Private);
    b.Method("get_CurrentDomain", &ravlex::AppDomain::get_CurrentDomain);
    b.Method("add_UnhandledException", &ravlex::AppDomain::add_UnhandledException);
    b.Method("remove_UnhandledException", &ravlex::AppDomain::remove_UnhandledException);
}
