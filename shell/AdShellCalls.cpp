// AdShellCalls: thin checks around the installed tables.
#include "shell/AdShellCalls.h"

#include "core/RequiredHook.h"

// Each function looks its hook up in the shared tables at the moment of the call, reports it by
// name and returns if it is unset, and otherwise calls through it.
void AdSetPlayerPaused(bool paused)
{
    if (GetEngineCalls().setPlayerPaused == nullptr)
        return ReportUnsetRequiredHook("EngineCalls.setPlayerPaused");
    GetEngineCalls().setPlayerPaused(paused);
}

void AdSignal(void (*EngineCalls::*signal)(), const char* hookName)
{
    void (*call)() = GetEngineCalls().*signal;
    if (call == nullptr)
        return ReportUnsetRequiredHook(hookName);
    call();
}

void AdUpdateOrientationFromRootController()
{
    const AppControllerFacts& facts = GetAppControllerFacts();
    if (facts.updateOrientationFromController == nullptr || facts.rootViewController == nullptr)
        return ReportUnsetRequiredHook("AppControllerFacts.updateOrientationFromController");
    // A null root controller is passed over silently; only unset hooks are reported.
    if (ioskit::ViewController* root = facts.rootViewController())
        facts.updateOrientationFromController(*root);
}
