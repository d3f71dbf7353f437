// ShellMain: the program's entry on the device: early process set-up, the engine's command line, then the
// application run with the controller class by name.
#pragma once

#include "kits/ios/Application.h"

// The system-version flags, set once before the application starts.
struct OSVersionFlags
{
    bool legacy1 = false;
    bool legacy2 = false;
    bool legacy3 = false;  // the texture-cache support answer
    bool ios60 = false;
    bool ios70 = false;
    bool ios80 = false;
    bool ios81 = false;
    bool ios82 = false;
};
const OSVersionFlags& GetOSVersionFlags();
void ComputeOSVersionFlags();

// The shell's handler of uncaught exceptions: logs, then hands on to the handler installed before it.
void InstallUncaughtExceptionHandler();
// A script exception nobody handled: the process ends at once, with a status crash reporters see.
[[noreturn]] void EndProcessNow();

// Uncaught-exception handler, version flags, console routing, XDG_CONFIG_HOME, the game-pad framework.
void EarlyProcessSetup();

// 0 after the application returns, -1 when the engine rejects the command line (1 when the controller class is
// unknown).
int TavixMain(int argc, char** argv, const ioskit::ApplicationRunOptions& options = {});
