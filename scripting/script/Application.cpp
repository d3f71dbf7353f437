// Application: each call forwards to the engine through the bindings table.
#include "scripting/script/Application.h"

#include "scripting/script/ApplicationBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_APPLICATION_CALLS)
} // namespace

LogCallback* Application::s_LogCallbackHandler = nullptr;

ravlex::String* Application::get_loadedLevelName()
{
    return Application_get_loadedLevelName();
}

void Application::LoadLevelByName(ravlex::String* name)
{
    LoadLevelAsync(name, -1, false, true);
}

void Application::LoadLevelAdditiveByName(ravlex::String* name)
{
    LoadLevelAsync(name, -1, true, true);
}

AsyncOperation* Application::LoadLevelAsync(ravlex::String* name, int32_t index, bool additive, bool completeNextFrame)
{
    return static_cast<AsyncOperation*>(Application_LoadLevelAsync(name, index, additive, completeNextFrame));
}

bool Application::get_isPlaying()
{
    return Application_get_isPlaying();
}

bool Application::get_isEditor()
{
    return Application_get_isEditor();
}

int32_t Application::get_platform()
{
    return Application_get_platform();
}

ravlex::String* Application::get_persistentDataPath()
{
    return Application_get_persistentDataPath();
}

ravlex::String* Application::get_tavixVersion()
{
    return Application_get_tavixVersion();
}

void Application::OpenURL(ravlex::String* url)
{
    Application_OpenURL(url);
}

void Application::set_targetFrameRate(int32_t framesPerSecond)
{
    Application_set_targetFrameRate(framesPerSecond);
}

void Application::ReplyToUserAuthorization(bool reply)
{
    ReplyToUserAuthorizationRequest(reply, false);
}

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    Application_ReplyToUserAuthorizationRequest(reply, remember);
}

int32_t Application::GetUserAuthorizationRequestMode_Internal()
{
    return Application_GetUserAuthorizationRequestMode_Internal();
}

void Application::InstallLogCallback(LogCallback* callback)
{
    s_LogCallbackHandler = callback;
    Application_SetLogCallbackDefined(callback != nullptr, false);
}

void Application::CallLogCallback(ravlex::String* message, ravlex::String* stackTrace, LogType type)
{
    if (LogCallback* handler = s_LogCallbackHandler)
        handler->Invoke(message, stackTrace, type);
}

} // namespace TavixEngine

namespace ravlex {
Class* ClassDecl<TavixEngine::LogCallback>::Get()
{
    return BuildClass<TavixEngine::LogCallback>("TavixEngine.dll", "TavixEngine", "LogCallback",
                                                &TavixEngine::LogCallback::Describe);
}
} // namespace ravlex

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kLogCallbackRegistration(&ravlex::ClassDecl<TavixEngine::LogCallback>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(TavixEngine::LogType, "TavixEngine.dll", "TavixEngine", "LogType")
{
    using TavixEngine::LogType;
    b.Value("Error", LogType::Error);
    b.Value("Assert", LogType::Assert);
    b.Value("Warning", LogType::Warning);
    b.Value("Log", LogType::Log);
    b.Value("Exception", LogType::Exception);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Application, "TavixEngine.dll", "TavixEngine", "Application")
{
    using App = TavixEngine::Application;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.StaticField("s_LogCallbackHandler", &App::s_LogCallbackHandler, ravlex::FieldAttributes::Private);
    b.Method("get_loadedLevelName", &App::get_loadedLevelName);
    b.Method("LoadLevelByName", &App::LoadLevelByName);
    b.Method("LoadLevelAdditiveByName", &App::LoadLevelAdditiveByName);
    b.Method("LoadLevelAsync", &App::LoadLevelAsync);
    b.Method("get_isPlaying", &App::get_isPlaying);
    b.Method("get_isEditor", &App::get_isEditor);
    b.Method("get_platform", &App::get_platform);
    b.Method("get_persistentDataPath", &App::get_persistentDataPath);
    b.Method("get_tavixVersion", &App::get_tavixVersion);
    b.Method("OpenURL", &App::OpenURL);
    b.Method("set_targetFrameRate", &App::set_targetFrameRate);
    b.Method("ReplyToUserAuthorization", &App::ReplyToUserAuthorization);
    b.Method("ReplyToUserAuthorizationRequest", &App::ReplyToUserAuthorizationRequest);
    b.Method("GetUserAuthorizationRequestMode_Internal", &App::GetUserAuthorizationRequestMode_Internal);
    b.Method("InstallLogCallback", &App::InstallLogCallback);
    b.Method("CallLogCallback", &App::CallLogCallback);
}
