// ScriptBindings: one line per bindings file.
#include "scripting/ScriptBindings.h"

void RegisterAllInternalCalls()
{
    RegisterMonoBehaviourBindings();
    RegisterCoroutineBindings();
    RegisterObjectBindings();
    RegisterDebugBindings();
}
