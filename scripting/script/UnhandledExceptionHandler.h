// UnhandledExceptionHandler: reports a script exception that no script code caught, then lets the engine decide
// whether the process goes on.
#pragma once

#include "kits/ravlex/AppDomain.h"

namespace TavixEngine {

struct UnhandledExceptionHandler : ravlex::Object {
    // Adds ReportUnhandledException to the domain's unhandled-exception event; the script runtime's start-up
    // calls it once.
    static void RegisterUECatcher();
    // Logs the exception chain (when the object is an exception), then hands over to the engine.
    static void ReportUnhandledException(ravlex::Object* sender, ravlex::UnhandledExceptionEventArgs* arguments);
    // One error entry per exception of the chain: the title, then the exception's string conversion.
    static void LogExceptionChain(ravlex::String* title, ravlex::Exception* exception);
    // Ends the process on the main thread; returns on any other.
    static void NativeUnhandledExceptionHandler();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::UnhandledExceptionHandler)
