// PelladromeScriptApi: the settings with their initial values, the one API object and its initialisation, and the
// facade's two log levels.
#include "game/sdk/PelladromeScriptApi.h"

#include "game/names/SdkNames.h"

#include "scripting/script/Debug.h"

namespace game {


// Keeps the SDK's start-up settings as static fields, packs them into one record, and builds the
// single API object that hands that record to the native bridge. The order matters: the settings
// are loaded, the game changes what it needs, then Initialize takes its snapshot. After that the
// API object's methods forward to the bridge or the analytics service, while DebugEnabled is still
// read on each Log call. The class definitions at the end tie the same fields and methods to the
// runtime by name, and through them Load finds the static constructor.
bool PelladromeScriptSettings::DebugEnabled = true;
bool PelladromeScriptSettings::Enabled = true;
bool PelladromeScriptSettings::ScaleButtonPosition = true;
bool PelladromeScriptSettings::PauseWhilePortalOpen = true;
bool PelladromeScriptSettings::ManageAudioSession = false;
// Text fields start null because string objects come from the runtime; they get their text when
// the static constructor runs. Code that reads one before Load sees null.
ravlex::String* PelladromeScriptSettings::Domain = nullptr;
ravlex::String* PelladromeScriptSettings::EventsProductId = nullptr;
ravlex::String* PelladromeScriptSettings::EventsWriteKey = nullptr;
ravlex::String* PelladromeScriptSettings::AppleId = nullptr;
ravlex::String* PelladromeScriptSettings::AdTrackId = nullptr;
bool PelladromeScriptSettings::AdTrackUpgrade = false;
ravlex::String* PelladromeScriptSettings::AutoAnalyticsMode = nullptr;
ravlex::String* PelladromeScriptSettings::AutoAnalyticsFilter = nullptr;
bool PelladromeScriptSettings::ManageSharedCache = true;
int32_t PelladromeScriptSettings::MessagingAppId = 0;
ravlex::String* PelladromeScriptSettings::MessagingApiKey = nullptr;
ravlex::String* PelladromeScriptSettings::AdTrackQaUntil = nullptr;
PelladromeDictionary* PelladromeScriptSettings::MessagingOptions = nullptr;
bool PelladromeScriptSettings::DeferAnalytics = false;
ravlex::String* PelladromeScriptSettings::AttributionAppToken = nullptr;
ravlex::String* PelladromeScriptSettings::AttributionEnvironment = nullptr;
PelladromeDictionary* PelladromeScriptSettings::AttributionEventTokens = nullptr;
bool PelladromeScriptSettings::PersistentWebView = true;
ravlex::String* PelladromeScriptSettings::PanelOrientationOverride = nullptr;

// Assigns every setting, including the plain switches already initialised above, so the two lists
// must agree. Whatever was stored before the first Load is overwritten here, so native code has to
// call Load before it changes a setting.
void PelladromeScriptSettings::StaticConstructor()
{
    DebugEnabled = true;
    Enabled = true;
    ScaleButtonPosition = true;
    PauseWhilePortalOpen = true;
    ManageAudioSession = false;
    Domain = ravlex::StringNew(names::Domain);
    EventsProductId = ravlex::StringEmpty();
    EventsWriteKey = ravlex::StringEmpty();
    AppleId = ravlex::StringEmpty();
    AdTrackId = ravlex::StringEmpty();
    AdTrackUpgrade = false;
    AutoAnalyticsMode = ravlex::StringNew(names::AutoAnalyticsMode);
    AutoAnalyticsFilter = ravlex::StringEmpty();
    ManageSharedCache = true;
    MessagingAppId = 0;
    MessagingApiKey = ravlex::StringEmpty();
    AdTrackQaUntil = ravlex::StringEmpty();
    // The dictionaries stay null rather than empty; ToRecord accepts that and writes the empty
    // text for them.
    MessagingOptions = nullptr;
    DeferAnalytics = false;
    AttributionAppToken = ravlex::StringEmpty();
    AttributionEnvironment = ravlex::StringEmpty();
    AttributionEventTokens = nullptr;
    PersistentWebView = true;
    PanelOrientationOverride = ravlex::StringEmpty();
}

// Since the constructor runs only the first time, Initialize, ToRecord and Log can each call this
// without undoing what the game has set in between.
void PelladromeScriptSettings::Load()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<PelladromeScriptSettings>());
}

void PelladromeScriptSettings::ResetForTesting()
{
    // Load comes first so that the one-time constructor run is already used up. With
    // StaticConstructor alone, a test could set a field and then lose it when Initialize calls
    // Load for the first time.
    Load();
    StaticConstructor();
}

namespace {
// Only a null dictionary takes the empty-text branch; one without entries still goes through the
// writer. The false selects lenient mode.
ravlex::String* SettingsJson(PelladromeDictionary* dictionary)
{
    return dictionary != nullptr ? PelladromeJson::DictionaryToJson(dictionary, false) : ravlex::StringEmpty();
}
} // namespace

// A snapshot: the switches are taken and the dictionaries turned to text at this moment, so a
// switch changed or an entry added later does not show in a record already returned.
PelkTavixSettingsRecord PelladromeScriptSettings::ToRecord()
{
    Load();
    PelkTavixSettingsRecord record;
    record.domain = Domain;
    // The debug switch is written as a number, 1 for true and 0 for false, unlike the other
    // switches, which are assigned directly.
    record.debug = DebugEnabled ? 1 : 0;
    record.scaleButtonPosition = ScaleButtonPosition;
    record.pauseWhilePortalOpen = PauseWhilePortalOpen;
    record.manageAudioSession = ManageAudioSession;
    record.eventsProductId = EventsProductId;
    record.eventsWriteKey = EventsWriteKey;
    record.appleId = AppleId;
    record.adTrackId = AdTrackId;
    record.adTrackUpgrade = AdTrackUpgrade;
    record.autoAnalyticsMode = AutoAnalyticsMode;
    record.autoAnalyticsFilter = AutoAnalyticsFilter;
    record.manageSharedCache = ManageSharedCache;
    record.messagingAppId = MessagingAppId;
    record.messagingApiKey = MessagingApiKey;
    record.adTrackQaUntil = AdTrackQaUntil;
    record.messagingOptionsJSON = SettingsJson(MessagingOptions);
    record.deferAnalytics = DeferAnalytics;
    record.attributionAppToken = AttributionAppToken;
    record.attributionEnvironment = AttributionEnvironment;
    record.attributionEventTokensJSON = SettingsJson(AttributionEventTokens);
    record.persistentWebView = PersistentWebView;
    record.panelOrientationOverride = PanelOrientationOverride;
    return record;
}

// Null until Initialize runs, so GetInstance can return null before then. Later Initialize calls
// leave it as it is.
PelladromeScriptApi* PelladromeScriptApi::instance = nullptr;

// Builds the API object, then its bridge and services, each given a pointer back to it, and starts
// the native side last. The returned object exists at once, but callers still need IsReady to
// learn whether the SDK can answer.
PelladromeScriptApi* PelladromeScriptApi::Initialize(int64_t gameId, ravlex::String* apiKey)
{
    if (instance != nullptr) {
        // The game id and key of a repeated call are ignored; the caller gets the object made with
        // the first ones.
        LogWarning(names::SecondInitializeWarning);
        return instance;
    }
    // Needed before Enabled is read below, so that the bridge sees the loaded setting.
    PelladromeScriptSettings::Load();
    PelladromeScriptApi* api = ravlex::New<PelladromeScriptApi>();
    // Stored before the parts are made, so GetInstance already answers with this object during
    // their construction, although some of its members may still be null.
    instance = api;
    // Enabled reaches the bridge by value here and is not part of the record, so changing the
    // setting afterwards does not reach this bridge through this code.
    api->nativeBridge = ravlex::New<PelladromeNativeBridge>(api, PelladromeScriptSettings::Enabled);
    api->portal = ravlex::New<PelladromePortal>(api);
    api->stats = ravlex::New<PelladromeStats>(api);
    api->userServices = ravlex::New<PelladromeUserServices>(api);
    api->analytics = ravlex::New<PelladromeAnalytics>(api);
    // The record is a local variable; the pointer passed to the bridge is valid only until this
    // function returns.
    PelkTavixSettingsRecord record = PelladromeScriptSettings::ToRecord();
    api->nativeBridge->Initialize(gameId, apiKey, &record);
    return api;
}

// Existing and being ready are separate states: the user services check this before each getter
// and answer a fallback while it is false.
bool PelladromeScriptApi::IsReady()
{
    return nativeBridge->IsApiReady();
}

void PelladromeScriptApi::SetEventListener(ravlex::String* objectName, ravlex::String* methodName)
{
    nativeBridge->SetEventListener(objectName, methodName);
}

void PelladromeScriptApi::ConfirmMessageReceived(ravlex::String* message)
{
    nativeBridge->ConfirmMessageReceived(message);
}

void PelladromeScriptApi::RefreshCommonProperties(bool flag)
{
    // The analytics service sends the current properties before the bridge's own hook is told. The
    // flag goes to the hook alone and does not affect what is sent.
    analytics->UpdateCommonProperties();
    nativeBridge->RefreshCommonProperties(flag);
}

// Can be called before Initialize, hence the Load ahead of reading DebugEnabled. With the switch
// off, the prefix is not even joined to the message.
void PelladromeScriptApi::Log(ravlex::String* message)
{
    PelladromeScriptSettings::Load();
    if (PelladromeScriptSettings::DebugEnabled)
        TavixEngine::Debug::LogInfo(ravlex::StringConcat(ravlex::StringNew(names::LogPrefix), message));
}

// Does not look at DebugEnabled, so warnings appear even when ordinary logging is off, and no Load
// is needed.
void PelladromeScriptApi::LogWarning(ravlex::String* message)
{
    TavixEngine::Debug::LogAsWarning(ravlex::StringConcat(ravlex::StringNew(names::LogWarningPrefix), message));
}

// For the constants in names. The string object is made before the switch is checked, so it costs
// an allocation even when nothing is logged.
void PelladromeScriptApi::Log(const char* message)
{
    Log(ravlex::StringNew(message));
}

void PelladromeScriptApi::LogWarning(const char* message)
{
    LogWarning(ravlex::StringNew(message));
}

} // namespace game

namespace ravlex {
// The provider is an alias of a delegate template, so its class is described by the template's own
// Describe instead of a list of fields and methods like the classes below.
Class* ClassDecl<game::CommonPropertiesProvider>::Get()
{
    return BuildClass<game::CommonPropertiesProvider>("Assembly-CSharp.dll", "TavixGame", "CommonPropertiesProvider",
                                                      &game::CommonPropertiesProvider::Describe);
}
} // namespace ravlex

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kProviderRegistration(&ravlex::ClassDecl<game::CommonPropertiesProvider>::Get);
} // namespace

// Each entry binds a runtime field name to the address of the C++ static, so both sides read and
// write the same storage. A new setting needs its entry here as well as its definition, its
// initial value and, if the SDK needs it, a line in ToRecord.
RAVLEX_DEFINE_CLASS(game::PelladromeScriptSettings, "Assembly-CSharp.dll", "TavixGame", "PelladromeScriptSettings")
{
    using S = game::PelladromeScriptSettings;
    b.StaticField("DebugEnabled", &S::DebugEnabled);
    b.StaticField("Enabled", &S::Enabled);
    b.StaticField("ScaleButtonPosition", &S::ScaleButtonPosition);
    b.StaticField("PauseWhilePortalOpen", &S::PauseWhilePortalOpen);
    b.StaticField("ManageAudioSession", &S::ManageAudioSession);
    b.StaticField("Domain", &S::Domain);
    b.StaticField("EventsProductId", &S::EventsProductId);
    b.StaticField("EventsWriteKey", &S::EventsWriteKey);
    b.StaticField("AppleId", &S::AppleId);
    b.StaticField("AdTrackId", &S::AdTrackId);
    b.StaticField("AdTrackUpgrade", &S::AdTrackUpgrade);
    b.StaticField("AutoAnalyticsMode", &S::AutoAnalyticsMode);
    b.StaticField("AutoAnalyticsFilter", &S::AutoAnalyticsFilter);
    b.StaticField("ManageSharedCache", &S::ManageSharedCache);
    b.StaticField("MessagingAppId", &S::MessagingAppId);
    b.StaticField("MessagingApiKey", &S::MessagingApiKey);
    b.StaticField("AdTrackQaUntil", &S::AdTrackQaUntil);
    b.StaticField("MessagingOptions", &S::MessagingOptions);
    b.StaticField("DeferAnalytics", &S::DeferAnalytics);
    b.StaticField("AttributionAppToken", &S::AttributionAppToken);
    b.StaticField("AttributionEnvironment", &S::AttributionEnvironment);
    b.StaticField("AttributionEventTokens", &S::AttributionEventTokens);
    b.StaticField("PersistentWebView", &S::PersistentWebView);
    b.StaticField("PanelOrientationOverride", &S::PanelOrientationOverride);
    // Load runs the constructor through this entry; without it the text fields would stay null.
    b.StaticConstructor(&S::StaticConstructor);
}

RAVLEX_DEFINE_CLASS(game::PelladromeScriptApi, "Assembly-CSharp.dll", "TavixGame", "PelladromeScriptApi")
{
    using A = game::PelladromeScriptApi;
    // Private for the runtime's view of the class, although the C++ member is public; scripts get
    // the object through GetInstance.
    b.StaticField("instance", &A::instance, ravlex::FieldAttributes::Private);
    b.Field("portal", &A::portal);
    b.Field("userServices", &A::userServices);
    b.Field("stats", &A::stats);
    b.Field("analytics", &A::analytics);
    b.Field("nativeBridge", &A::nativeBridge);
    b.Method("Initialize", &A::Initialize);
    b.Method("GetInstance", &A::GetInstance);
    b.Method("IsReady", &A::IsReady);
    b.Method("SetEventListener", &A::SetEventListener);
    b.Method("ConfirmMessageReceived", &A::ConfirmMessageReceived);
    b.Method("RefreshCommonProperties", &A::RefreshCommonProperties);
    // Log and LogWarning are overloaded, so the cast picks the version taking a runtime string;
    // the versions for C text are for native callers only.
    b.Method("Log", static_cast<void (*)(ravlex::String*)>(&A::Log));
    b.Method("LogWarning", static_cast<void (*)(ravlex::String*)>(&A::LogWarning));
}
