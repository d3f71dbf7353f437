// Debug: each call forwards to the engine through the bindings table. Each member makes its internal call itself
// (not through Internal_Log), so its frame stays on the stack and the log's trace starts at the member script code
// called.
#include "scripting/script/Debug.h"

#include "scripting/script/DebugBindings.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_DEBUG_CALLS)

// What LogInfo and LogAsError write for a null message.
constexpr const char* kNullMessageText = "Null";

ravlex::String* DebugMessageText(ravlex::Object* message)
{
    return message ? ravlex::ObjectToString(message) : ravlex::StringNew(kNullMessageText);
}

// The forms without a placeholder go through the message the way script code would: a null one raises.
ravlex::String* DebugMessageTextOrRaise(ravlex::Object* message)
{
    return ravlex::ObjectToString(ravlex::NullCheck(message));
}
} // namespace

void Debug::Log(ravlex::String* message)
{
    Debug_Internal_Log(0, message, nullptr);
}

void Debug::LogInfo(ravlex::Object* message)
{
    Debug_Internal_Log(0, DebugMessageText(message), nullptr);
}

void Debug::LogAsWarning(ravlex::Object* message)
{
    Debug_Internal_Log(1, DebugMessageTextOrRaise(message), nullptr);
}

void Debug::LogAsWarningWithContext(ravlex::Object* message, TavixEngine::Object* context)
{
    Debug_Internal_Log(1, DebugMessageTextOrRaise(message), context);
}

void Debug::LogAsError(ravlex::Object* message)
{
    Debug_Internal_Log(2, DebugMessageText(message), nullptr);
}

void Debug::LogAsErrorWithContext(ravlex::Object* message, TavixEngine::Object* context)
{
    Debug_Internal_Log(2, DebugMessageTextOrRaise(message), context);
}

void Debug::LogExceptionNoContext(ravlex::Exception* exception)
{
    Debug_Internal_LogException(exception, nullptr);
}

void Debug::LogExceptionWithContext(ravlex::Exception* exception, TavixEngine::Object* context)
{
    Debug_Internal_LogException(exception, context);
}

void Debug::Internal_Log(int32_t level, ravlex::String* message, TavixEngine::Object* context)
{
    Debug_Internal_Log(level, message, context);
}

void Debug::Internal_LogException(ravlex::Exception* exception, TavixEngine::Object* context)
{
    Debug_Internal_LogException(exception, context);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Debug, "TavixEngine.dll", "TavixEngine", "Debug")
{
    using D = TavixEngine::Debug;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Method("Log", &D::Log);
    b.Method("LogInfo", &D::LogInfo);
    b.Method("LogAsWarning", &D::LogAsWarning);
    b.Method("LogAsWarningWithContext", &D::LogAsWarningWithContext);
    b.Method("LogAsError", &D::LogAsError);
    b.Method("LogAsErrorWithContext", &D::LogAsErrorWithContext);
    b.Method("LogExceptionNoContext", &D::LogExceptionNoContext);
    b.Method("LogExceptionWithContext", &D::LogExceptionWithContext);
    b.Method("Internal_Log", &D::Internal_Log);
    b.Method("Internal_LogException", &D::Internal_LogException);
}
