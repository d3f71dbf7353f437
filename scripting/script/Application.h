// Application: what script code asks of the running application: level loads, the loaded level's name, the
// platform and play state, the data folder and version, URLs, the frame rate, the log callback and the answer to
// a user-authorization request.
#pragma once

#include "scripting/script/AsyncOperation.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// The kind of a log entry as the log callback receives it.
enum class LogType : int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// Marks the delegate type Application.LogCallback among the delegates of one signature.
struct LogCallbackKind {};
// (message, stack trace, log type); a combined delegate calls its members in the order they were added.
// BeginInvoke boxes the log type as LogType; WrapNative gives the form over a native function
// void (const char* message, const char* stackTrace, int32_t type).
using LogCallback = ravlex::DelegateOf<void(ravlex::String*, ravlex::String*, LogType), LogCallbackKind>;

struct Application : ravlex::Object {
    // The installed callback; null when none. A static field, so the collector sees it.
    static LogCallback* s_LogCallbackHandler;

    static ravlex::String* get_loadedLevelName();
    static void LoadLevelByName(ravlex::String* name);
    static void LoadLevelAdditiveByName(ravlex::String* name);
    // Null when the level cannot be loaded (the engine has logged why).
    static AsyncOperation* LoadLevelAsync(ravlex::String* name, int32_t index, bool additive, bool completeNextFrame);
    static bool get_isPlaying();
    static bool get_isEditor();
    static int32_t get_platform();
    static ravlex::String* get_persistentDataPath();
    static ravlex::String* get_tavixVersion();
    static void OpenURL(ravlex::String* url);
    static void set_targetFrameRate(int32_t framesPerSecond);
    static void ReplyToUserAuthorization(bool reply);
    static void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    static int32_t GetUserAuthorizationRequestMode_Internal();
    // Stores the callback and turns the engine's forwarder on for it (main-thread entries only), off for null.
    static void InstallLogCallback(LogCallback* callback);
    // Called by the engine's forwarder for each log entry.
    static void CallLogCallback(ravlex::String* message, ravlex::String* stackTrace, LogType type);
};

} // namespace TavixEngine

namespace ravlex {
// Application.LogCallback is a delegate type of its own, not an Action`3.
template <>
struct ClassDecl<TavixEngine::LogCallback> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(TavixEngine::LogType)
RAVLEX_DECLARE_CLASS(TavixEngine::Application)
