// ApplicationProbe: each answer goes to the log through Debug, so the test reads it from the player's output.
#include "tests/e2e/scripts/ApplicationProbe.h"

#include "tests/e2e/scripts/ThrowingChain.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/AsyncResult.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

void ProbeLog(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("ApplicationProbe: " + text).c_str()));
}

const char* ProbeBool(bool value)
{
    return value ? "True" : "False";
}

void ProbeRecordLogEntry(ravlex::Object*, ravlex::String* message, ravlex::String* stackTrace,
                         TavixEngine::LogType type)
{
    // The log takes no entry while it hands one to this callback, so the record is logged later, from Update.
    ApplicationProbe::s_CallbackMessage = message;
    ApplicationProbe::s_CallbackTrace = stackTrace;
    ApplicationProbe::s_CallbackType = static_cast<int32_t>(type);
    ++ApplicationProbe::s_CallbackCount;
}

// What the native form of the log callback received (native memory: texts, no script references).
std::string s_NativeCallbackEntry;

void ProbeNativeLogEntry(const char* message, const char* stackTrace, int32_t type)
{
    s_NativeCallbackEntry = std::string(message ? message : "(null)") + "\" type " + std::to_string(type) +
                            (stackTrace ? " with a trace text" : " without a trace text");
}

// Each line of the text as its own log line, so the test can read a multi-line text.
void ProbeLogLines(const std::string& prefix, const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty())
            ProbeLog(prefix + line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

} // namespace

ravlex::String* ApplicationProbe::s_CallbackMessage = nullptr;
ravlex::String* ApplicationProbe::s_CallbackTrace = nullptr;
int32_t ApplicationProbe::s_CallbackType = -1;
int32_t ApplicationProbe::s_CallbackCount = 0;
int32_t ApplicationProbe::s_Updates = 0;

void ApplicationProbe::Start()
{
    using TavixEngine::Application;
    ProbeLog("platform " + std::to_string(Application::get_platform()) + " isEditor " +
             ProbeBool(Application::get_isEditor()) + " isPlaying " + ProbeBool(Application::get_isPlaying()));
    ProbeLog("tavixVersion " + ravlex::StringToUtf8(Application::get_tavixVersion()));
    ProbeLog("loadedLevelName " + ravlex::StringToUtf8(Application::get_loadedLevelName()));
    ProbeLog("persistentDataPath " + ravlex::StringToUtf8(Application::get_persistentDataPath()));

    // A level name the build settings do not hold: null, and nothing queued.
    TavixEngine::AsyncOperation* unknown = Application::LoadLevelAsync(ravlex::StringNew("NoSuchLevel"), -1, true, true);
    ProbeLog(std::string("unknown level gives ") + (unknown == nullptr ? "null" : "an operation"));
    // The arena by a name that differs only in letter case, added to this scene by the next frame.
    Application::LoadLevelAdditiveByName(ravlex::StringNew("aRENA"));

    Application::InstallLogCallback(TavixEngine::LogCallback::Create(nullptr, &ProbeRecordLogEntry));
    TavixEngine::Debug::LogAsWarning(ravlex::StringNew("through the callback"));
    ProbeLog("callback saw \"" + ravlex::StringToUtf8(s_CallbackMessage) + "\" type " + std::to_string(s_CallbackType));

    // A throw in Inner, called from Middle from Outer, caught here and logged as an exception entry: the
    // callback receives its script-facing trace.
    try {
        ThrowingChain::Outer();
    } catch (const ravlex::ScriptException& thrown) {
        TavixEngine::Debug::LogExceptionNoContext(thrown.Get());
    }
    // Read before logging again: every entry of this script reaches the callback too.
    const int32_t exceptionType = s_CallbackType;
    const std::string exceptionTrace = ravlex::StringToUtf8(s_CallbackTrace);
    ProbeLog("exception entry type " + std::to_string(exceptionType));
    ProbeLogLines("exception trace: ", exceptionTrace);

    // Null turns the engine's forwarder off: this entry reaches no callback.
    const int32_t countBefore = s_CallbackCount;
    Application::InstallLogCallback(nullptr);
    TavixEngine::Debug::LogAsWarning(ravlex::StringNew("after the callback was removed"));
    ProbeLog("entries after removal " + std::to_string(s_CallbackCount - countBefore));

    // The callback's form over a native function: it gets the texts as UTF-8 copies and the type as an integer.
    Application::InstallLogCallback(TavixEngine::LogCallback::WrapNative(&ProbeNativeLogEntry));
    TavixEngine::Debug::LogAsWarning(ravlex::StringNew("through the native callback"));
    Application::InstallLogCallback(nullptr);
    ProbeLog("native callback saw \"" + s_NativeCallbackEntry);
    // The callback called asynchronously: on a thread of its own, its end awaited here.
    TavixEngine::LogCallback* asynchronous = TavixEngine::LogCallback::Create(nullptr, &ProbeRecordLogEntry);
    asynchronous->EndInvoke(asynchronous->BeginInvoke(ravlex::StringNew("asynchronous entry"), ravlex::StringNew(""),
                                                      TavixEngine::LogType::Assert, nullptr, nullptr));
    ProbeLog("asynchronous callback saw \"" + ravlex::StringToUtf8(s_CallbackMessage) + "\" type " +
             std::to_string(s_CallbackType));

    // Settings read by name from a class found by name, first in the game's assembly.
    ravlex::SystemType* settings = ravlex::SystemType::GetType(ravlex::StringNew("E2E.ProbeSettings, Assembly-CSharp"));
    const ravlex::BindingFlags statics = ravlex::BindingFlags::Static | ravlex::BindingFlags::Public;
    if (settings) {
        ravlex::Object* gameId = settings->GetProperty(ravlex::StringNew("GameId"), statics)->GetValue(nullptr, nullptr);
        ravlex::Object* region = settings->GetProperty(ravlex::StringNew("Region"), statics)->GetValue(nullptr, nullptr);
        ProbeLog("settings GameId " + std::to_string(ravlex::UnboxValue<int64_t>(gameId)) + " Region " +
                 ravlex::StringToUtf8(static_cast<ravlex::String*>(region)));
    } else {
        ProbeLog("settings class not found");
    }

    // Not a URL: the host is not asked to open anything.
    Application::OpenURL(ravlex::StringNew("not a url; touch /tmp/tavix-e2e-url-was-run"));
}

void ApplicationProbe::Update()
{
    ++s_Updates;
    const int32_t rates[][2] = {{2, 30}, {6, 45}, {10, 0}};
    for (const auto& [update, rate] : rates) {
        if (s_Updates == update) {
            TavixEngine::Application::set_targetFrameRate(rate);
            ProbeLog("set_targetFrameRate " + std::to_string(rate));
        }
    }
    if (s_Updates == 3)
        ProbeLog("loadedLevelName " + ravlex::StringToUtf8(TavixEngine::Application::get_loadedLevelName()));
}

void LevelProbe::Awake()
{
    TavixEngine::Debug::Log(ravlex::StringNew(
        ("LevelProbe: awake after " + std::to_string(ApplicationProbe::s_Updates) + " probe updates").c_str()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ApplicationProbe, "Assembly-CSharp.dll", "E2E", "ApplicationProbe")
{
    using Probe = e2e_scripts::ApplicationProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.StaticField("s_CallbackMessage", &Probe::s_CallbackMessage, ravlex::FieldAttributes::Private);
    b.StaticField("s_CallbackTrace", &Probe::s_CallbackTrace, ravlex::FieldAttributes::Private);
    b.StaticField("s_CallbackType", &Probe::s_CallbackType, ravlex::FieldAttributes::Private);
    b.StaticField("s_CallbackCount", &Probe::s_CallbackCount, ravlex::FieldAttributes::Private);
    b.StaticField("s_Updates", &Probe::s_Updates, ravlex::FieldAttributes::Private);
    b.Method("Start", &Probe::Start);
    b.Method("Update", &Probe::Update);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::ProbeSettings, "Assembly-CSharp.dll", "E2E", "ProbeSettings")
{
    b.Flags(ravlex::TypeAttributes::Sealed);
    RAVLEX_METHODS(get_GameId, get_Region);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::LevelProbe, "Assembly-CSharp.dll", "E2E", "LevelProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Awake", &e2e_scripts::LevelProbe::Awake);
}
