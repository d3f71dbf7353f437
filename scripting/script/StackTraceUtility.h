// StackTraceUtility: the script-side helpers through which the engine reads script stack traces and
// exception texts.
#pragma once

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

struct StackTraceUtility : ravlex::Object {
    // The folder cut from traces; set once by the engine.
    static ravlex::String* s_ProjectFolder;

    // The script call stack of the caller, innermost first, without this helper's own frame.
    static ravlex::String* ExtractStackTrace();
    // "<exception class>: <message>" (the class alone for an empty message) and the exception's trace.
    static void ExtractStringFromExceptionInternal(ravlex::Object* exception, ravlex::String*& outMessage,
                                                   ravlex::String*& outStackTrace);
    // Each frame as "Namespace.Class:Method (parameters)" on its own line; with the strip flag the frames
    // of the engine's own helpers go.
    static ravlex::String* PostprocessStacktrace(ravlex::String* stackTrace, bool stripEngineInternalInformation);
    static void SetProjectFolder(ravlex::String* folder);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::StackTraceUtility)
