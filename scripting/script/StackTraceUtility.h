// StackTraceUtility: the script-side helpers through which the engine reads script stack traces and
// exception texts.
#pragma once

#include "kits/ravlex/Exception.h"

#include <string>
#include <string_view>

namespace TavixEngine {

struct StackTraceUtility : ravlex::Object {
    // The folder cut from traces; set once by the engine.
    static ravlex::String* s_ProjectFolder;

    static void SetProjectFolder(ravlex::String* folder);
    // The script call stack of the caller, innermost first, without this helper's own frame, one
    // "Namespace.Class:Method (parameter types)" line per frame.
    static ravlex::String* ExtractStackTrace();
    // Whether the line (which must be a string) begins with the frame of a system or engine class.
    static bool IsSystemFrameLine(ravlex::Object* line);
    // Message, a line break and stack trace of ExtractStringFromExceptionInternal.
    static ravlex::String* ExceptionToText(ravlex::Object* exception);
    // The message is the innermost exception's "<class>: <message>" (the class alone for a blank message); the
    // trace runs from the innermost exception's trace out through "Rethrow as" lines, then the current stack.
    static void ExtractStringFromExceptionInternal(ravlex::Object* exception, ravlex::String*& outMessage,
                                                   ravlex::String*& outStackTrace);
    // The trace cleaned for display; with strip the engine's own frames and bracketed notes go too.
    static ravlex::String* PostprocessStacktrace(ravlex::String* stackTrace, bool strip);

    // The frame formatter over the runtime's frame lines ("  at ..."), innermost first, skipping the first
    // skipFrames frames.
    static std::string FormatStackFrames(std::string_view runtimeFrames, int skipFrames);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::StackTraceUtility)
