// UnhandledExceptionHandler: the report goes through Debug, so it reaches the log and the log callback.
#include "scripting/script/UnhandledExceptionHandler.h"

#include "scripting/script/Debug.h"
#include "scripting/script/NotificationsBindings.h"

#include "kits/ravlex/ClassBuilder.h"

#include <string>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_NOTIFICATIONS_CALLS)

constexpr const char* kUnhandledExceptionTitle = "Unhandled Exception: ";
constexpr const char* kInnerExceptionTitle = "Inner Exception: ";

// The exception's string conversion: "<Namespace.Class>: <message>", then its stack trace on the lines after.
std::string ExceptionText(ravlex::Exception* exception)
{
    std::string text = exception->GetClass()->FullName();
    const std::string message = ravlex::StringToUtf8(exception->m_message);
    if (!message.empty())
        text += ": " + message;
    const std::string trace = ravlex::StringToUtf8(exception->m_stackTrace);
    if (!trace.empty()) {
        text += "\n";
        text += trace;
        if (text.back() == '\n')
            text.pop_back();
    }
    return text;
}
} // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    const ravlex::Method* report = ravlex::ClassFindMethod(ravlex::ClassOf<UnhandledExceptionHandler>(),
                                                           "ReportUnhandledException", 2, 0);
    auto* handler = ravlex::UnhandledExceptionEventHandler::Create(nullptr, report);
    // A runtime that loads its script manager again (tests do) still reports each exception once.
    ravlex::AppDomain* domain = ravlex::AppDomain::get_CurrentDomain();
    domain->remove_UnhandledException(handler);
    domain->add_UnhandledException(handler);
}

void UnhandledExceptionHandler::ReportUnhandledException(ravlex::Object*, ravlex::UnhandledExceptionEventArgs* arguments)
{
    ravlex::Object* exceptionObject = ravlex::NullCheck(arguments)->get_ExceptionObject();
    if (auto* exception = dynamic_cast<ravlex::Exception*>(exceptionObject))
        LogExceptionChain(ravlex::StringNew(kUnhandledExceptionTitle), exception);
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::LogExceptionChain(ravlex::String* title, ravlex::Exception* exception)
{
    ravlex::String* currentTitle = title;
    for (ravlex::Exception* current = exception; current; current = current->m_innerException) {
        const std::string text = ravlex::StringToUtf8(currentTitle) + ExceptionText(current);
        Debug::LogAsError(ravlex::StringNew(text.c_str()));
        currentTitle = ravlex::StringNew(kInnerExceptionTitle);
    }
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler()
{
    UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::UnhandledExceptionHandler, "TavixEngine.dll", "TavixEngine", "UnhandledExceptionHandler")
{
    using Handler = TavixEngine::UnhandledExceptionHandler;
    b.Method("RegisterUECatcher", &Handler::RegisterUECatcher);
    b.Method("ReportUnhandledException", &Handler::ReportUnhandledException);
    b.Method("LogExceptionChain", &Handler::LogExceptionChain);
    b.Method("NativeUnhandledExceptionHandler", &Handler::NativeUnhandledExceptionHandler);
}
