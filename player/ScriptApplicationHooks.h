// ScriptApplicationHooks: the player's answers to what the script API's Application and Notifications bindings ask
// of the layers above scripting.
#pragma once

// Plugs the level loading, frame rate, platform, URL opener and fatal-stop hooks into the bindings, the platform
// folders the persistent data path comes from, and the folders script code may open files in (the documents and
// library folders of the home). Once, from the executable's registration place.
void InstallApplicationScriptHooks();

// After an uncaught script exception on the main thread: flushes the log, so the logged exception chain is
// written, then ends the process through the shell's fatal stop (status 70 when the shell installed none).
[[noreturn]] void StopOnUnhandledScriptException();
