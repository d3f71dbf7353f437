// SdkCoreProbe: the SDK's start from the scripts' side, through the exported entry points.
#include "tests/e2e/scripts/SdkCoreProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"

#include "tests/e2e/scripts/SdkScriptCalls.h"

#include <string>

namespace e2e_scripts {

namespace {
// The object and method the probe names as the wrapper's listener: the fixture's object of this component.
constexpr const char* kListenerObject = "SdkProbe";
// Handed over as text, so it must stay equal to the name registered for the method at the end of
// the file; the compiler does not check it.
constexpr const char* kListenerMethod = "OnSdkEvent";
// The setting --backend points at the stand-in; its default the SDK's own production address.
constexpr const char* kServiceAddressSetting = "sdk.production_host";
// Also matched by text against the registered method name.
constexpr const char* kButtonMethod = "OnButtonAction";
constexpr const char* kResourceName = "auto_account";
// 5 s of a 0.05 s frame clock.
constexpr int32_t kAnalyticsDelayUpdates = 100;

void Log(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text.c_str()));
}

// "host:port" of "scheme://host:port/path".
std::string HostAndPort(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // The search begins after the scheme, as its own two slashes would otherwise end the host.
    // With no later slash the rest of the text is taken.
    const size_t end = address.find('/', start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
} // namespace

void SdkCoreProbe::Start()
{
    ravlex::String* address =
        TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(kServiceAddressSetting), ravlex::StringNew(""));
    // The record is local to Start and passed by pointer, so each field has to be filled before
    // the _Initialize call at the end.
    PelkTavixSettingsRecord record;
    record.domain = ravlex::StringNew(HostAndPort(ravlex::StringToUtf8(address)).c_str());
    record.debug = 1;
    record.scaleButtonPosition = true;
    record.pauseWhilePortalOpen = true;
    record.manageAudioSession = true;
    record.manageSharedCache = true;
    // "news" is listed twice, so the SDK is also given a duplicate channel.
    record.messagingOptionsJSON =
        ravlex::StringNew(R"({"messaging.channels": ["news", "sale", "news"], "colour": "blue"})");
    record.attributionEventTokensJSON = ravlex::StringNew(R"({"purchase": "tok123", "level": 7})");
    if (m_Analytics != 0)
    {
        record.eventsProductId = ravlex::StringNew("tavix-probe");
        record.eventsWriteKey = ravlex::StringNew("probe-write-key");
    }
    // This block must come after the plain assignments above: it replaces both the options and the
    // event tokens set there.
    if (m_Messaging != 0)
    {
        record.messagingAppId = 7;
        record.messagingApiKey = ravlex::StringNew("probe-messaging-key");
        record.messagingOptionsJSON =
            ravlex::StringNew(R"({"messaging.push_events": ["fight_end"], "messaging.language": "fr"})");
        record.attributionAppToken = ravlex::StringNew("probe-app-token");
        record.attributionEnvironment = ravlex::StringNew("sandbox");
        record.attributionEventTokensJSON =
            ravlex::StringNew(R"({"install": "tok-install", "session": "tok-session", "sale": "tok-sale"})");
    }
    // Only 0 sets the listener here and only a positive delay sets it in Update, so a negative
    // delay leaves the SDK with no listener from this probe.
    if (m_ListenerDelay == 0)
        SetListener();
    // Before the SDK starts: no marketing package, so the read answers its default.
    if (m_Messaging != 0)
        LogResource();
    sdk_calls::Initialize(4242, ravlex::StringNew("MiXeDKey"), &record);
}

void SdkCoreProbe::SetListener()
{
    // Null and empty both end up as the probe's own object. The method name stays the same
    // whichever object is named.
    const std::string object = m_ListenerObject != nullptr ? ravlex::StringToUtf8(m_ListenerObject) : "";
    sdk_calls::SetEventListener(ravlex::StringNew(object.empty() ? kListenerObject : object.c_str()),
                                ravlex::StringNew(kListenerMethod));
}

void SdkCoreProbe::Update()
{
    // Raised first, so the first update logs as frame 1; lines written from Start carry frame 0.
    ++m_Updates;
    // Equality makes this happen once: with a delay of 3 the listener is set in the third update,
    // before that frame's ready line.
    if (m_ListenerDelay > 0 && m_Updates == m_ListenerDelay)
        SetListener();
    Log("SDK probe: frame " + std::to_string(m_Updates) + " ready " +
        (sdk_calls::IsApiReady() ? "True" : "False"));
    // A ready event in update 12 triggers this in update 112, once. The test for a positive
    // m_ReadyUpdate is needed because 0 means that no ready event has been recorded, and 0 + 100
    // would otherwise match update 100.
    if (m_Analytics != 0 && m_ReadyUpdate > 0 && m_Updates == m_ReadyUpdate + kAnalyticsDelayUpdates)
    {
        // The common properties go in before the event is added, so they are already set when it
        // is handed over.
        sdk_calls::SetCommonPropertiesJSON(ravlex::StringNew(R"({"level": 3})"));
        sdk_calls::AddAnalyticsEvent(ravlex::StringNew("fight_end"), ravlex::StringNew(R"({"score": 120})"),
                                     ravlex::StringNew(R"({"level": 3})"));
        Log("SDK probe: frame " + std::to_string(m_Updates) + " sdk_version " +
            std::to_string(sdk_calls::GetAutoIntProperty(ravlex::StringNew("sdk_version"))));
    }
}

void SdkCoreProbe::OnSdkEvent(ravlex::String* event)
{
    const std::string name = ravlex::StringToUtf8(event);
    Log("SDK probe: frame " + std::to_string(m_Updates) + " event " + name);
    // Only the first ready event is recorded; a repeated one neither moves the analytics frame nor
    // sets the button callback again.
    if (name == "PELK_API_EVENT_READY" && m_ReadyUpdate == 0)
    {
        m_ReadyUpdate = m_Updates;
        // The callback names the probe's own object even when m_ListenerObject sends the events
        // elsewhere.
        if (m_Messaging != 0)
            sdk_calls::SetMessagingButtonCallback(ravlex::StringNew(kListenerObject), ravlex::StringNew(kButtonMethod));
    }
    if (name == "PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED" && m_Messaging != 0)
        LogResource();
    if (m_ShowUser != 0)
    {
        // This name hides the event name of the outer scope: inside this block it is the user's,
        // and it may be null.
        ravlex::String* name = sdk_calls::GetUsername();
        Log("SDK probe: frame " + std::to_string(m_Updates) + " user " + std::to_string(sdk_calls::GetUserId()) + " " +
            (name != nullptr ? ravlex::StringToUtf8(name) : std::string("(none)")) + " " +
            (sdk_calls::IsGuest() ? "True" : "False"));
    }
    // Confirmed last and outside every condition, so the lines above are written before the SDK
    // hears that the event was handled.
    sdk_calls::ConfirmMessageReceived(event);
}

void SdkCoreProbe::OnButtonAction(ravlex::String* action)
{
    Log("SDK probe: frame " + std::to_string(m_Updates) + " button " + ravlex::StringToUtf8(action));
}

void SdkCoreProbe::LogResource()
{
    // The default is false, so a resource that is absent and one that is false log the same line.
    const bool value =
        sdk_calls::GetResourceAsBool(ravlex::StringNew(kResourceName), ravlex::StringNew(kResourceName), false);
    Log("SDK probe: frame " + std::to_string(m_Updates) + " resource " + kResourceName + " " +
        (value ? "True" : "False"));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SdkCoreProbe, "Assembly-CSharp.dll", "E2E", "SdkCoreProbe")
{
    using Probe = e2e_scripts::SdkCoreProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_ListenerDelay", &Probe::m_ListenerDelay);
    b.Field("m_ListenerObject", &Probe::m_ListenerObject);
    b.Field("m_ShowUser", &Probe::m_ShowUser);
    b.Field("m_Analytics", &Probe::m_Analytics);
    b.Field("m_Messaging", &Probe::m_Messaging);
    // The two private fields are the probe's running state; the ones before them are the switches
    // that choose what a run does.
    b.Field("m_Updates", &Probe::m_Updates, ravlex::FieldAttributes::Private);
    b.Field("m_ReadyUpdate", &Probe::m_ReadyUpdate, ravlex::FieldAttributes::Private);
    b.Method("Start", &Probe::Start);
    b.Method("Update", &Probe::Update);
    // The SDK is given this method only by its name, so this text and kListenerMethod have to
    // change together.
    b.Method("OnSdkEvent", &Probe::OnSdkEvent);
    b.Method("OnButtonAction", &Probe::OnButtonAction);
}
