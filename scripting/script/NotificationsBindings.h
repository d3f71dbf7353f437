// NotificationsBindings: the internal calls of the Notifications bindings file that exist so far (the unhandled
// exception report), shared by the script-side wrappers and the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

// On the main thread it ends the process; on any other thread it returns.
#define TAVIX_NOTIFICATIONS_CALLS(X)                                                   \
    X(UnhandledExceptionHandler_NativeUnhandledExceptionHandler,                       \
      "TavixEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()", void())
