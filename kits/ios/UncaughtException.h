// UncaughtException: the process's handler for exceptions nobody caught, fed from C++'s terminate.
#pragma once

#include <string>
#include <vector>

namespace ioskit
{
struct Exception
{
    std::string name;    // the exception's type
    std::string reason;  // its message
    std::vector<std::string> callStackSymbols;
};

using UncaughtExceptionHandler = void (*)(const Exception& exception);
UncaughtExceptionHandler GetUncaughtExceptionHandler();
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler);

// From now on an exception that escapes to terminate is handed to the installed handler (as its type name,
// message and the call stack), then the process aborts. Installing twice is harmless.
void RouteTerminateToUncaughtExceptionHandler();
// The calling thread's stack, one symbolised frame a line, innermost first.
std::vector<std::string> CallStackSymbols();
// What the terminate route does with the exception in flight, without aborting; false when there is none.
bool ReportCurrentException();
}
