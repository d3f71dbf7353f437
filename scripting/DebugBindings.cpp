// DebugBindings: the engine's implementations of TavixEngine.Debug's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/script/DebugBindings.h"

#include "core/Log.h"

#include <string>

namespace DebugBindings {

void Debug_Log(ravlex::String* message)
{
    const std::string text = ravlex::StringToUtf8(message);
    WriteLogEntry(text.c_str(), 0, "", 0, kLogModeScriptLog, 0, 0);
}

} // namespace DebugBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_DEBUG_CALLS, DebugBindings, RegisterDebugCalls)

void RegisterDebugBindings()
{
    RegisterDebugCalls();
}
