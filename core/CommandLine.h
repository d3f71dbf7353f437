// CommandLine: the process's stored arguments, option lookup and whether the session is interactive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The vector is kept, not copied: it must outlive every lookup (main's argv does).
void SetCommandLine(int32_t argc, const char* const* argv);
// True when some argument, the program name included, is "-" and the name in any letter case.
bool HasCommandLineOption(const char* name);
// False under "-batchmode" or "-automated".
bool IsInteractiveSession();
// The arguments after the option up to the next one beginning with "-".
std::vector<std::string> GetCommandLineOptionValues(const char* name);
// The first of those values, or empty.
std::string GetCommandLineOptionValue(const char* name);
