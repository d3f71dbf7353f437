// EngineCalls: the engine functions and app-controller facts the shell's units use, installed at start-up.
#include "shell/EngineCalls.h"

#include "core/Log.h"
#include "kits/ios/View.h"

namespace
{
// Stores two tables of function pointers and hands them out by reference; the helpers below call
// through them and supply a fallback for an empty entry.
EngineCalls s_EngineCalls;
AppControllerFacts s_AppControllerFacts;
}

void SetEngineCalls(const EngineCalls& calls)
{
    // Replaces the whole table, so an entry left null here removes one installed earlier.
    // References from GetEngineCalls() see the new entries.
    s_EngineCalls = calls;
}

const EngineCalls& GetEngineCalls()
{
    return s_EngineCalls;
}

void SetAppControllerFacts(const AppControllerFacts& facts)
{
    s_AppControllerFacts = facts;
}

const AppControllerFacts& GetAppControllerFacts()
{
    return s_AppControllerFacts;
}

std::shared_ptr<ioskit::View> GetShellRootView()
{
    return s_AppControllerFacts.rootView != nullptr ? s_AppControllerFacts.rootView() : nullptr;
}

int32_t GetContentOrientation()
{
    return s_AppControllerFacts.contentOrientation != nullptr ? s_AppControllerFacts.contentOrientation() : 1;
}

void SetEnginePausedForService(bool paused, const char* service)
{
    if (s_EngineCalls.setPlayerPaused == nullptr)
    {
        ConsolePrintf("%s: the engine's pause call is not installed\n", service);
        return;
    }
    s_EngineCalls.setPlayerPaused(paused);
}
