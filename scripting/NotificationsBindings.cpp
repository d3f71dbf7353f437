// NotificationsBindings: the engine's implementations of the Notifications file's internal calls built so far.
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/ScriptBindings.h"

#include "scripting/script/NotificationsBindings.h"

#include "core/RequiredHook.h"
#include "core/ThreadID.h"

namespace NotificationsBindings {

void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    // Elsewhere the script runtime goes on with the exception as it would without a handler.
    if (!IsMainThread())
        return;
    const ApplicationScriptHooks& hooks = GetApplicationScriptHooks();
    if (hooks.stopOnUnhandledScriptException == nullptr)
    {
        ReportUnsetRequiredHook("stopOnUnhandledScriptException");
        return;
    }
    hooks.stopOnUnhandledScriptException();
}

} // namespace NotificationsBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_NOTIFICATIONS_CALLS, NotificationsBindings, RegisterNotificationsBindings)
