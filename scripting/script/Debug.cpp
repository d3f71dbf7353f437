// Debug: each call forwards to the engine through the bindings table.
#include "scripting/script/Debug.h"

#include "scripting/script/DebugBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_DEBUG_CALLS)
} // namespace

void Debug::Log(ravlex::String* message)
{
    Debug_Internal_Log(0, message, nullptr);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Debug, "TavixEngine.dll", "TavixEngine", "Debug")
{
    b.Method("Log", &TavixEngine::Debug::Log);
}
