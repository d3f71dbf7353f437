// DebugBindings: the internal calls of TavixEngine.Debug, shared by the script-side wrappers and the engine's
// registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// Internal_Log: level 0 log, 1 warning, anything else error; the context object may be null.
// Internal_LogException: one exception entry with the exception's text and stack trace.
#define TAVIX_DEBUG_CALLS(X)                                                                                      \
    X(Debug_Internal_Log, "TavixEngine.Debug::Internal_Log(System.Int32,System.String,TavixEngine.Object)",      \
      void(int32_t, ravlex::String*, ravlex::Object*))                                                            \
    X(Debug_Internal_LogException, "TavixEngine.Debug::Internal_LogException(System.Exception,TavixEngine.Object)", \
      void(ravlex::Object*, ravlex::Object*))
