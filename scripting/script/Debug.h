// Debug: script code's messages to the engine's log.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

struct Debug : ravlex::Object {
    // One entry in the engine's log, as a script log message (with the script's stack trace).
    static void Log(ravlex::String* message);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Debug)
