// ShellMain: the program's entry on the device.
#include "shell/ShellMain.h"

#include "kits/ios/Device.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/UncaughtException.h"
#include "player/Sensors.h"
#include "shell/EngineCalls.h"
#include "shell/TavixAppController.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Brings the process up in a fixed order and then hands control to the application's run.
// TavixMain first calls EarlyProcessSetup, so the exception handler and version flags are in place
// before the engine reads its command line. Signal handling and the controller's state follow, and
// ApplicationMain comes last. The two statics hold the version flags and the exception handler
// that was installed earlier.
OSVersionFlags s_OSVersionFlags;
ioskit::UncaughtExceptionHandler s_PreviousUncaughtExceptionHandler = nullptr;

void ShellUncaughtExceptionHandler(const ioskit::Exception& exception)
{
    std::string symbols;
    for (const std::string& symbol : exception.callStackSymbols)
    {
        // The separator goes before each symbol but the first, so the joined text has no trailing
        // line break.
        if (!symbols.empty())
            symbols += "\n";
        symbols += symbol;
    }
    ioskit::PlatformLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(), symbols.c_str());
    if (s_PreviousUncaughtExceptionHandler != nullptr)
        s_PreviousUncaughtExceptionHandler(exception);
}

// The engine's modules are linked in; the hook stays for integrations that register more.
void RegisterMonoModules()
{
}
}

const OSVersionFlags& GetOSVersionFlags()
{
    return s_OSVersionFlags;
}

void ComputeOSVersionFlags()
{
    // These three are set without asking for the system version; the ones below depend on it.
    s_OSVersionFlags.legacy1 = true;
    s_OSVersionFlags.legacy2 = true;
    s_OSVersionFlags.legacy3 = true;
    s_OSVersionFlags.ios60 = ioskit::SystemVersionAtLeast("6.0");
    s_OSVersionFlags.ios70 = ioskit::SystemVersionAtLeast("7.0");
    s_OSVersionFlags.ios80 = ioskit::SystemVersionAtLeast("8.0");
    s_OSVersionFlags.ios81 = ioskit::SystemVersionAtLeast("8.1");
    s_OSVersionFlags.ios82 = ioskit::SystemVersionAtLeast("8.2");
}

void InstallUncaughtExceptionHandler()
{
    const ioskit::UncaughtExceptionHandler current = ioskit::GetUncaughtExceptionHandler();
    // A second call must stop here. Otherwise the handler would be saved as its own predecessor
    // and call itself without end.
    if (current == &ShellUncaughtExceptionHandler)
        return;
    s_PreviousUncaughtExceptionHandler = current;
    ioskit::SetUncaughtExceptionHandler(&ShellUncaughtExceptionHandler);
    ioskit::RouteTerminateToUncaughtExceptionHandler();
}

void EndProcessNow()
{
    // std::abort need not flush stdio buffers, so pending output is written first.
    std::fflush(stdout);
    std::abort();
}

void EarlyProcessSetup()
{
    InstallUncaughtExceptionHandler();
    ComputeOSVersionFlags();
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (GetEngineCalls().routeConsoleToPlatformLogIfNeeded != nullptr)
        GetEngineCalls().routeConsoleToPlatformLogIfNeeded();
    const std::string config = ioskit::HomeFolder() + "/Documents";
    // The last argument replaces a value already present in the environment.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    LoadGameControllerFramework();
}

int TavixMain(int argc, char** argv, const ioskit::ApplicationRunOptions& options)
{
    EarlyProcessSetup();
    const EngineCalls& calls = GetEngineCalls();
    // A missing engine call counts as acceptance. A rejection returns before any application state
    // is set up.
    if (calls.initEngineCommandLine != nullptr && !calls.initEngineCommandLine(argc, argv))
        return -1;
    RegisterMonoModules();
    // No address here: the start-up lines are the same on every run, so two runs' logs compare line by line.
    ioskit::PlatformLog("-> registered mono modules\n");
    // Gyroscope and device motion are never started.
    SetGyroscopeUpdates(false, 0.0f);
    // With the signal ignored, writing to a closed socket fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    InstallAppControllerFacts();
    ResetAppControllerState();
    return ioskit::ApplicationMain(argc, argv, AppControllerClassName(), options);
}
