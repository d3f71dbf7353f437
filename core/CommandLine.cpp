// CommandLine: the process's stored arguments, option lookup and whether the session is interactive.
#include "core/CommandLine.h"

#include "core/StringUtilities.h"

namespace
{
int32_t s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;
bool s_BatchMode = false;
bool s_Automated = false;

bool IsOptionArgument(const char* argument, const char* name)
{
    return argument[0] == '-' && CompareStringsIgnoreCase(argument + 1, name) == 0;
}
}

void SetCommandLine(int32_t argc, const char* const* argv)
{
    s_ArgumentCount = argc;
    s_Arguments = argv;
    s_BatchMode = HasCommandLineOption("batchmode");
    s_Automated = HasCommandLineOption("automated");
}

bool HasCommandLineOption(const char* name)
{
    for (int32_t i = 0; i < s_ArgumentCount; ++i)
    {
        if (IsOptionArgument(s_Arguments[i], name))
            return true;
    }
    return false;
}

bool IsInteractiveSession()
{
    return !s_BatchMode && !s_Automated;
}

std::vector<std::string> GetCommandLineOptionValues(const char* name)
{
    std::vector<std::string> values;
    int32_t i = 0;
    while (i < s_ArgumentCount && !IsOptionArgument(s_Arguments[i], name))
        ++i;
    for (++i; i < s_ArgumentCount && s_Arguments[i][0] != '-'; ++i)
        values.emplace_back(s_Arguments[i]);
    return values;
}

std::string GetCommandLineOptionValue(const char* name)
{
    const std::vector<std::string> values = GetCommandLineOptionValues(name);
    return values.empty() ? std::string() : values.front();
}
