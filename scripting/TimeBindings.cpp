// TimeBindings: the engine's implementations of TavixEngine.Time's internal calls, over the player's clocks.
#include "scripting/TimeBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/script/TimeBindings.h"

#include "core/RequiredHook.h"

namespace {

// Starts with every hook null, so until SetScriptTimeSource runs each getter reports its hook and
// answers 0.
ScriptTimeSource gScriptTimeSource;

// The hook's answer narrowed to the float scripts see, or 0 with the unset-hook report.
template <class Value>
float ReadTimeHook(Value (*hook)(), const char* hookName)
{
    if (hook == nullptr)
    {
        ReportUnsetRequiredHook(hookName);
        return 0.0f;
    }
    // A float keeps 24 significant bits, so a double clock loses precision as it grows: from
    // 131072 seconds on, neighbouring values are 1/64 second apart. Subtracting two narrowed times
    // is therefore coarser than reading a delta hook.
    return static_cast<float>(hook());
}

} // namespace

void SetScriptTimeSource(const ScriptTimeSource& source)
{
    // Copies the struct, so the caller's may be a temporary. Nothing is merged: a hook left null
    // in the new source unplugs the earlier one.
    gScriptTimeSource = source;
}

namespace TimeBindings {

float Time_get_time()
{
    return ReadTimeHook(gScriptTimeSource.getTime, "script time source: getTime");
}

float Time_get_deltaTime()
{
    return ReadTimeHook(gScriptTimeSource.getDeltaTime, "script time source: getDeltaTime");
}

float Time_get_unscaledTime()
{
    return ReadTimeHook(gScriptTimeSource.getUnscaledTime, "script time source: getUnscaledTime");
}

float Time_get_unscaledDeltaTime()
{
    return ReadTimeHook(gScriptTimeSource.getUnscaledDeltaTime, "script time source: getUnscaledDeltaTime");
}

float Time_get_maximumDeltaTime()
{
    return ReadTimeHook(gScriptTimeSource.getMaximumDeltaTime, "script time source: getMaximumDeltaTime");
}

float Time_get_timeScale()
{
    return ReadTimeHook(gScriptTimeSource.getTimeScale, "script time source: getTimeScale");
}

void Time_set_timeScale(float value)
{
    // ReadTimeHook only fits hooks that return a value, so the setter makes its own check; with no
    // hook the new scale is dropped.
    if (gScriptTimeSource.setTimeScale == nullptr)
    {
        ReportUnsetRequiredHook("script time source: setTimeScale");
        return;
    }
    // Passed on unchecked; the range is the hook's to enforce.
    gScriptTimeSource.setTimeScale(value);
}

float Time_get_realtimeSinceStartup()
{
    return ReadTimeHook(gScriptTimeSource.getRealtimeSinceStartup, "script time source: getRealtimeSinceStartup");
}

} // namespace TimeBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TIME_CALLS, TimeBindings, RegisterTimeBindings)
