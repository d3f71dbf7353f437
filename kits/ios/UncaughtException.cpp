// UncaughtException: the process's handler for exceptions nobody caught, fed from C++'s terminate.
#include "kits/ios/UncaughtException.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <typeinfo>

namespace ioskit
{
namespace
{
// Turns an exception that reaches std::terminate into a report for one installed handler. Once
// routed, terminate runs UncaughtTerminate, which calls ReportCurrentException and then aborts.
// The report gathers the type name, message and call stack before the handler is called. The
// handler pointer is atomic, so it can be replaced on one thread while another reports.
std::atomic<UncaughtExceptionHandler> s_UncaughtExceptionHandler{nullptr};

[[noreturn]] void UncaughtTerminate()
{
    // The result is ignored: terminate can also run with no exception in flight, and then the
    // process aborts without a report.
    ReportCurrentException();
    std::abort();
}

std::string UncaughtTypeName(const std::type_info* type)
{
    if (type == nullptr)
        return "unknown";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // If demangling fails, the raw type name is used. The demangled text is malloc'ed, so it is
    // copied before being freed.
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    std::free(demangled);
    return name;
}
}

UncaughtExceptionHandler GetUncaughtExceptionHandler()
{
    return s_UncaughtExceptionHandler.load();
}

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    s_UncaughtExceptionHandler.store(handler);
}

void RouteTerminateToUncaughtExceptionHandler()
{
    std::set_terminate(&UncaughtTerminate);
}

std::vector<std::string> CallStackSymbols()
{
    std::vector<std::string> lines;
    void* frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols returns one malloc'ed block holding pointers and texts, so a single free
    // releases everything. If it returns null, the list stays empty.
    if (char** symbols = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            lines.emplace_back(symbols[i]);
        std::free(symbols);
    }
    return lines;
}

bool ReportCurrentException()
{
    const std::exception_ptr current = std::current_exception();
    if (current == nullptr)
        return false;
    Exception exception;
    exception.name = UncaughtTypeName(abi::__cxa_current_exception_type());
    try
    {
        // Rethrowing gives typed access to the exception; one not derived from std::exception
        // leaves the reason empty.
        std::rethrow_exception(current);
    }
    catch (const std::exception& error)
    {
        exception.reason = error.what();
    }
    catch (...)
    {
    }
    exception.callStackSymbols = CallStackSymbols();
    // The pointer is loaded once, so the null test and the call use the same handler.
    if (const UncaughtExceptionHandler handler = GetUncaughtExceptionHandler())
        handler(exception);
    return true;
}
}
