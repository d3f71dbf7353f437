// ShellHttpCalls: the shell's seven HTTP connection functions as the web request object calls them.
#include "network/ShellHttpCalls.h"

namespace
{
ShellHttpCalls s_ShellHttpCalls;
}

void SetShellHttpCalls(const ShellHttpCalls& calls)
{
    s_ShellHttpCalls = calls;
}

const ShellHttpCalls& GetShellHttpCalls()
{
    return s_ShellHttpCalls;
}
