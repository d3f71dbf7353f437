// ApplicationBindings: the engine's implementations of TavixEngine.Application's internal calls and the log
// forwarder that hands log entries to the script log callback.
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/ApplicationBindings.h"

#include "core/FileUtilities.h"
#include "core/Log.h"
#include "core/RequiredHook.h"
#include "core/UserAuthorization.h"
#include "object/ManagerContext.h"
#include "persistence/AsyncOperation.h"

#include <cstring>
#include <string>

const char* const kTavixVersionText = "1.0.0f1";

namespace {

// The offset is tied to the script class's layout: the pointer field has to stay first after a
// 16-byte header, or LoadLevelAsync writes into something else.
constexpr int32_t kScriptHandleOffset = 16; // the script AsyncOperation's handle, right after the header

// Shared by the hook-based bindings below, which check a hook for null before calling it.
ApplicationScriptHooks s_ApplicationScriptHooks;

// Main thread only: PrintLogEntry calls it there unless threaded delivery was asked for, which scripts never do.
void ApplicationForwardLogMessage(const std::string& message, const std::string& stackTrace, LogType type)
{
    // Log entries can arrive while no scripting manager exists. They are dropped here without an
    // error, as they are below when the script method can't be found.
    if (GetScriptingManagerIfExists() == nullptr)
        return;
    ScriptingInvocation invocation("TavixEngine.dll", "TavixEngine", "Application", "CallLogCallback");
    if (invocation.method.IsEmpty())
        return;
    // The arguments are added in the order of the script method's parameters, with the log type
    // passed as a 32-bit integer.
    invocation.AddString(message.c_str());
    invocation.AddString(stackTrace.c_str());
    invocation.AddInt(static_cast<int32_t>(type));
    invocation.Invoke();
}

} // namespace

// Replaces the whole set, so a hook left null in the new one is unset even if it was set before.
void SetApplicationScriptHooks(const ApplicationScriptHooks& hooks)
{
    s_ApplicationScriptHooks = hooks;
}

const ApplicationScriptHooks& GetApplicationScriptHooks()
{
    return s_ApplicationScriptHooks;
}

namespace ApplicationBindings {

// Without the hook, scripts get an empty string rather than null, and the unset hook is reported.
ravlex::String* Application_get_loadedLevelName()
{
    const ApplicationScriptHooks& hooks = s_ApplicationScriptHooks;
    if (hooks.getLoadedLevelName == nullptr)
    {
        ReportUnsetRequiredHook("getLoadedLevelName");
        return ScriptingStringNew("");
    }
    return ScriptingStringNew(hooks.getLoadedLevelName().c_str());
}

// Starts the load and returns a script object that owns one reference to the operation. Null means
// either that no load was started or that only the wrapper could not be made.
ravlex::Object* Application_LoadLevelAsync(ravlex::String* name, int32_t index, bool additive, bool completeNextFrame)
{
    const ApplicationScriptHooks& hooks = s_ApplicationScriptHooks;
    if (hooks.loadLevel == nullptr)
    {
        ReportUnsetRequiredHook("loadLevel");
        return nullptr;
    }
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr wrapperClass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    // The load starts here, before the wrapper exists. A missing wrapper class therefore doesn't
    // stop it; it only leads to the release below.
    AsyncOperation* operation = hooks.loadLevel(ScriptStringToStdStringA(name), index, additive, completeNextFrame);
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = wrapperClass != nullptr ? ScriptingObjectNew(wrapperClass) : nullptr;
    if (wrapper == nullptr)
    {
        // The load is queued and goes on; only the script's handle on it is missing.
        operation->Release();
        return nullptr;
    }
    // The wrapper takes over the creator's reference; its finalizer gives it back.
    std::memcpy(reinterpret_cast<unsigned char*>(wrapper) + kScriptHandleOffset, &operation, sizeof(operation));
    ScriptingNoteBlockOwnedByScriptObject(operation);
    return wrapper;
}

bool Application_get_isPlaying()
{
    return IsPlayModeActive();
}

bool Application_get_isEditor()
{
    return false;
}

// A script can't tell the fallback 0 from a hook that returns 0; only the report shows the
// difference.
int32_t Application_get_platform()
{
    const ApplicationScriptHooks& hooks = s_ApplicationScriptHooks;
    if (hooks.getRuntimePlatform == nullptr)
    {
        ReportUnsetRequiredHook("getRuntimePlatform");
        return 0;
    }
    return hooks.getRuntimePlatform();
}

ravlex::String* Application_get_persistentDataPath()
{
    return ScriptingStringNew(GetPersistentDataPath().c_str());
}

ravlex::String* Application_get_tavixVersion()
{
    return ScriptingStringNew(kTavixVersionText);
}

void Application_OpenURL(ravlex::String* url)
{
    const ApplicationScriptHooks& hooks = s_ApplicationScriptHooks;
    if (hooks.openURL == nullptr)
    {
        ReportUnsetRequiredHook("openURL");
        return;
    }
    hooks.openURL(ScriptStringToStdStringA(url));
}

// Passes the number on unchanged, so the hook decides what zero and negative values mean.
void Application_set_targetFrameRate(int32_t framesPerSecond)
{
    const ApplicationScriptHooks& hooks = s_ApplicationScriptHooks;
    if (hooks.setTargetFrameRate == nullptr)
    {
        ReportUnsetRequiredHook("setTargetFrameRate");
        return;
    }
    hooks.setTargetFrameRate(framesPerSecond);
}

// Passing false for defined installs a null callback, which stops the forwarding to scripts.
void Application_SetLogCallbackDefined(bool defined, bool threaded)
{
    SetLogMessageCallback(defined ? &ApplicationForwardLogMessage : nullptr, threaded);
}

void Application_ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    ReplyToUserAuthorization(reply, remember);
}

int32_t Application_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationState().requestedMode;
}

} // namespace ApplicationBindings

// The call list is paired with the namespace above, so a listed call needs a function of the same
// name there.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_APPLICATION_CALLS, ApplicationBindings, RegisterApplicationBindings)
