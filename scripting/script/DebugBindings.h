// DebugBindings: the internal calls of TavixEngine.Debug, shared by the script-side wrappers and the engine's
// registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#define TAVIX_DEBUG_CALLS(X) X(Debug_Log, "TavixEngine.Debug::Log(System.String)", void(ravlex::String*))
