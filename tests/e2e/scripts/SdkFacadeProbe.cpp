// SdkFacadeProbe: the SDK's start and the user services from the scripts' side, through the facade alone.
#include "tests/e2e/scripts/SdkFacadeProbe.h"

#include "game/names/SdkNames.h"
#include "game/sdk/PelladromeScriptApi.h"

#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Texture.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace e2e_scripts {

namespace {
// The object and method the probe names as the SDK's listener: the fixture's object of this component.
constexpr const char* kFacadeListenerObject = "SdkFacadeProbe";
// Has to match the method name registered at the end of the file, as the SDK gets it as text.
constexpr const char* kFacadeListenerMethod = "OnSdkEvent";
// The setting --backend points at the stand-in.
constexpr const char* kFacadeServiceAddressSetting = "sdk.production_host";
// 5 s of a 0.05 s frame clock after the ready event, so analytics has started; then a second between reports.
constexpr int32_t kFacadePurchaseDelayUpdates = 100;
// With the delay of 100, step n falls at ready + 100 + 20 * n: step 1 at ready + 120 and step 7 at
// ready + 240.
constexpr int32_t kFacadePurchaseStepUpdates = 20;
// Must cover the cases of ReportPurchaseStep: a higher step is dropped there before its switch is
// reached.
constexpr int32_t kFacadePurchaseSteps = 7;

void FacadeLog(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text.c_str()));
}

ravlex::String* FacadeText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// "host:port" of "scheme://host:port/path".
std::string FacadeHostAndPort(const std::string& address)
{
    // Without "://" reading starts at 0; with it, just after the three characters, so that the
    // scheme's slashes are not taken for the start of the path.
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = address.find('/', start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Flag(bool value)
{
    return value ? "True" : "False";
}

// "SDK facade: WHEN user ID NAME GUEST COUNT", asked in that order; a null name is "none".
void LogUser(const std::string& when)
{
    // Goes through the shared instance, so it is called only once StartSdk has run Initialize, or
    // from an SDK event.
    game::PelladromeUserServices* user = game::PelladromeScriptApi::GetInstance()->userServices;
    // Each answer gets its own local, since C++ does not fix the order in which calls inside one
    // long concatenation are made.
    const int64_t id = user->GetUserId();
    ravlex::String* name = user->GetUsername();
    const bool guest = user->IsGuest();
    const int32_t count = user->GetNotificationCount();
    FacadeLog("SDK facade: " + when + " user " + std::to_string(id) + " " +
              (name != nullptr ? ravlex::StringToUtf8(name) : std::string("none")) + " " + Flag(guest) + " " +
              std::to_string(count));
}

game::PelladromeDictionary* MarketingOptions()
{
    ravlex::Array* channels = ravlex::ArrayNew(ravlex::ClassOf<ravlex::String>(), 3);
    // A typed view of the same array, needed to write its elements; the dictionary below gets the
    // array itself.
    auto* texts = static_cast<ravlex::ArrayOf<ravlex::String*>*>(channels);
    texts->Elements()[0] = FacadeText("news");
    texts->Elements()[1] = FacadeText("sale");
    texts->Elements()[2] = FacadeText("news");
    game::PelladromeDictionary* options = ravlex::New<game::PelladromeDictionary>();
    // The values differ in kind: an array here and a plain string for the next key.
    options->Add(FacadeText("messaging.channels"), channels);
    options->Add(FacadeText("colour"), FacadeText("blue"));
    return options;
}

// An empty list gives an empty dictionary, never null, which the purchase steps use for "no
// fields". Every value becomes a string, so numbers have to be boxed and added by hand.
game::PelladromeDictionary* FacadeFields(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    game::PelladromeDictionary* fields = ravlex::New<game::PelladromeDictionary>();
    for (const auto& [key, value] : pairs)
        fields->Add(FacadeText(key), FacadeText(value));
    return fields;
}

// The event-analytics project and both marketing back ends, with the attribution tokens the sales go under.
void SetPurchaseBackEnds()
{
    using Settings = game::PelladromeScriptSettings;
    // These are static settings, not members of the probe: StartSdk has to write them after
    // Settings::Load and before Initialize.
    Settings::EventsProductId = FacadeText("tavix-probe");
    Settings::EventsWriteKey = FacadeText("probe-write-key");
    Settings::MessagingAppId = 7;
    Settings::MessagingApiKey = FacadeText("probe-messaging-key");
    Settings::AttributionAppToken = FacadeText("probe-app-token");
    Settings::AttributionEnvironment = FacadeText("sandbox");
    Settings::AttributionEventTokens =
        FacadeFields({{"install", "tok-install"}, {"session", "tok-session"}, {"sale", "tok-sale"}});
}
} // namespace

void SdkFacadeProbe::Start()
{
    // With no user the SDK starts in this call. Otherwise Start only sends the login request, and
    // Update starts the SDK when it is done.
    if (m_LoginUser == nullptr || ravlex::StringToUtf8(m_LoginUser).empty()) {
        StartSdk();
        return;
    }
    const std::string address = ravlex::StringToUtf8(
        TavixEngine::PlayerPrefs::GetString(FacadeText(kFacadeServiceAddressSetting), FacadeText("")));
    auto* form = ravlex::New<TavixEngine::WebForm>();
    form->AddField(FacadeText("username"), m_LoginUser);
    // A missing password is sent as an empty field, so the form carries both fields in either
    // case.
    form->AddField(FacadeText("password"), m_LoginPassword != nullptr ? m_LoginPassword : FacadeText(""));
    // Only host and port are kept from the setting; its scheme and path are replaced by the ones
    // written here.
    const std::string portal = "http://" + FacadeHostAndPort(address) + "/mobile_api/login";
    // A non-null m_Login is what tells Update that a login is pending.
    m_Login = ravlex::New<TavixEngine::WWW>(FacadeText(portal.c_str()), form);
}

void SdkFacadeProbe::StartSdk()
{
    using Settings = game::PelladromeScriptSettings;
    ravlex::String* address =
        TavixEngine::PlayerPrefs::GetString(FacadeText(kFacadeServiceAddressSetting), FacadeText(""));
    // Loaded first, so that the values assigned below replace the stored ones and not the other
    // way round.
    Settings::Load();
    Settings::Domain = FacadeText(FacadeHostAndPort(ravlex::StringToUtf8(address)).c_str());
    Settings::MessagingOptions = MarketingOptions();
    Settings::Enabled = m_BridgeEnabled;
    // Runs after the marketing options are set and leaves them as they are; it adds the keys, the
    // app ids and the event tokens.
    if (m_Purchases != 0)
        SetPurchaseBackEnds();
    // Everything in Settings has to be in place by this call.
    game::PelladromeScriptApi* api = game::PelladromeScriptApi::Initialize(4242, FacadeText("MiXeDKey"));
    // The listener is set only after Initialize, on the object it returns.
    api->SetEventListener(FacadeText(kFacadeListenerObject), FacadeText(kFacadeListenerMethod));
    LogUser("initialize");
    FacadeLog("SDK facade: ready " + Flag(api->IsReady()));

    game::PelladromePortal* portal = api->portal;
    // Three cases: a native button when it is asked for and the bridge is on, plain fields when
    // only the bridge is on, and the setters when it is off. Asking for the native button with the
    // bridge off therefore ends in the last case.
    if (m_NativeButton && api->nativeBridge->enabled) {
        // Native mode is switched on before the position is set, so both coordinates go to the
        // native button.
        portal->SetNativeButton(true);
        portal->SetButtonX(100);
        portal->SetButtonY(100);
    } else if (api->nativeBridge->enabled) {
        // The native button's entry points land with the portal; until then the service's own copies are set.
        portal->buttonX = -100;
        portal->buttonY = -100;
        portal->buttonSize = 48;
    } else {
        // With the bridge off the portal's setters are used, and the size is set as well.
        portal->SetButtonX(-100);
        portal->SetButtonY(-100);
        portal->SetButtonSize(48);
    }
    // Read after the button is placed, so the logged rectangle reflects the branch taken above.
    const TavixEngine::Rect rect = portal->GetButtonRect();
    // The casts drop the fraction: a coordinate of 51.5 is logged as 51.
    FacadeLog("SDK facade: screen " + std::to_string(TavixEngine::Screen::get_width()) + " " +
              std::to_string(TavixEngine::Screen::get_height()) + " button rect " +
              std::to_string(static_cast<int32_t>(rect.m_XMin)) + " " + std::to_string(static_cast<int32_t>(rect.m_YMin)) +
              " " + std::to_string(static_cast<int32_t>(rect.m_Width)) + " " +
              std::to_string(static_cast<int32_t>(rect.m_Height)));

    // The scripted analytics event and the blank button texture are tried only without the bridge.
    if (!api->nativeBridge->enabled) {
        game::PelladromeDictionary* fields = ravlex::New<game::PelladromeDictionary>();
        // The dictionary holds objects, so an integer has to be boxed before it can be added.
        fields->Add(FacadeText("score"), ravlex::BoxValue<int32_t>(120));
        // A value outside ASCII, written as its UTF-8 bytes so that the source file's encoding
        // does not matter.
        fields->Add(FacadeText("name"), FacadeText("\xC3\xA9"));
        fields->Add(FacadeText("$bad"), ravlex::BoxValue<int32_t>(1));
        api->analytics->AddEvent(FacadeText("fight_end"), fields);
        // A blank texture of the button's side, the same one while it lives.
        TavixEngine::Texture2D* texture = portal->GetButtonTexture();
        // The texture is asked for a second time and the pointers are compared, so "same True"
        // means one object was returned twice.
        FacadeLog("SDK facade: button texture " + std::to_string(texture->get_width()) + " " +
                  std::to_string(texture->get_height()) + " same " + Flag(portal->GetButtonTexture() == texture));
    }
}

void SdkFacadeProbe::Update()
{
    ++m_Updates;
    // Logs updates 20, 40, 60 and so on, which gives the log a time scale without a line for each
    // frame.
    if (m_Updates % 20 == 0)
        FacadeLog("SDK facade: update " + std::to_string(m_Updates));
    // The count passes each number once, so the portal is opened a single time; 0 leaves it
    // closed.
    if (m_PortalFrame > 0 && m_Updates == m_PortalFrame) {
        FacadeLog("SDK facade: frame " + std::to_string(m_Updates) + " open portal");
        game::PelladromeScriptApi::GetInstance()->portal->OpenPortalTo(FacadeText("profile"));
    }
    if (m_SubmitStats && m_Updates == m_LateSubmitFrame) {
        // 5000000000 does not fit in 32 bits, whose signed limit is 2147483647, so this shows
        // whether the value keeps its full width.
        game::PelladromeScriptApi::GetInstance()->stats->Submit(FacadeText("coins"), 5000000000LL);
        FacadeLog("SDK facade: frame " + std::to_string(m_Updates) + " submitted coins 5000000000");
    }
    if (m_Purchases != 0 && m_ReadyUpdate > 0) {
        // With the ready event in update 10, since is 20 in update 130, which is step 1, and 140
        // in update 250, which is step 7.
        const int32_t since = m_Updates - m_ReadyUpdate - kFacadePurchaseDelayUpdates;
        // The test for a positive value keeps out 0, which is also divisible by 20 and would run
        // as step 0.
        if (since > 0 && since % kFacadePurchaseStepUpdates == 0)
            ReportPurchaseStep(since / kFacadePurchaseStepUpdates);
    }
    // Nearly every update ends here. Work that has to happen each frame belongs above this line,
    // as what follows runs once, when the login is done.
    if (m_Login == nullptr || !m_Login->get_isDone())
        return;
    TavixEngine::WWW* login = m_Login;
    // Cleared before StartSdk, so the next update does not see a finished login again and start
    // the SDK twice.
    m_Login = nullptr;
    ravlex::String* error = login->get_error();
    // The answer names the user and its token, never a cookie: those stay in the storage.
    FacadeLog("SDK facade: login " + (error != nullptr ? "error " + ravlex::StringToUtf8(error) : std::string("done")));
    // Runs after a failed login too: the error is only logged, and the SDK then starts without
    // that login.
    StartSdk();
}

void SdkFacadeProbe::ReportPurchaseStep(int32_t step)
{
    // Update goes on counting after the last step, so steps 8 and up arrive here and are dropped.
    if (step > kFacadePurchaseSteps)
        return;
    // Logged before the call, so lines the SDK writes for a step come after the step's own line.
    FacadeLog("SDK facade: frame " + std::to_string(m_Updates) + " purchase " + std::to_string(step));
    game::PelladromeScriptApi* api = game::PelladromeScriptApi::GetInstance();
    game::PelladromeAnalytics* analytics = api->analytics;
    // Steps 1 and 2 start and finish one purchase, steps 3 and 4 another that fails. Each finish
    // relies on the start a step earlier, so the order of the cases matters.
    switch (step) {
    case 1:
        analytics->StartPurchase(FacadeText("com.game.t5_gems"), 2, FacadeFields({{"shop", "main"}}));
        break;
    case 2:
        analytics->FinishPurchase(FacadeText("SUCCESS"), FacadeText("tx-1"), FacadeFields({{"shop", "main"}}));
        break;
    case 3:
        analytics->StartPurchase(FacadeText("com.game.t12"), 1, FacadeFields({}));
        break;
    case 4:
        analytics->FinishPurchase(FacadeText("FAIL"), FacadeText(""), FacadeFields({}));
        break;
    case 5:
        // No start comes before this one, since step 4 finished the purchase of step 3; the
        // product is therefore named in the call, with an outcome that is neither "SUCCESS" nor
        // "FAIL".
        analytics->FinishPurchaseWithReceipt(FacadeText("BOGUS"), FacadeText("com.game.t12"), FacadeText(""),
                                             FacadeFields({}));
        break;
    case 6:
        // The older report without game fields: its lines, and nothing reported.
        api->portal->TrackPurchase(FacadeText("com.game.t5_gems"), 1);
        break;
    // Only step 7 gets here. Its event shows that ordinary events still go through after the
    // purchases.
    default:
        analytics->AddEvent(FacadeText("after_purchases"), FacadeFields({}));
        break;
    }
}

void SdkFacadeProbe::OnSdkEvent(ravlex::String* event)
{
    game::PelladromeScriptApi* api = game::PelladromeScriptApi::GetInstance();
    const std::string name = ravlex::StringToUtf8(event);
    FacadeLog("SDK facade: frame " + std::to_string(m_Updates) + " event " + name + " ready " + Flag(api->IsReady()));
    // The first ready event fixes the frame from which the purchase steps are counted; later ones
    // do not move it.
    if (name == game::names::PELK_API_EVENT_READY && m_ReadyUpdate == 0) {
        m_ReadyUpdate = m_Updates;
        if (m_NativeButton) {
            // Shown once the game's window is the key one: during the first scene's start the launch screen is.
            api->portal->ShowButton();
            TavixEngine::Texture2D* texture = api->portal->GetButtonTexture();
            FacadeLog("SDK facade: native button texture " + std::to_string(texture->get_width()) + " " +
                      std::to_string(texture->get_height()));
        }
    }
    if (m_UserOnEvents)
        LogUser("event " + name);
    // Unlike the block above, this does not look at m_ReadyUpdate, so each ready event submits the
    // whole set again.
    if (m_SubmitStats && name == game::names::PELK_API_EVENT_READY) {
        // "score" goes 30, 12, 45, so a lower value comes between two higher ones, and "coins" is
        // sent twice, which lets the handling of repeated names show.
        const std::pair<const char*, int64_t> submits[] = {{"score", 30}, {"score", 12}, {"score", 45},
                                                           {"coins", 5},  {"coins", 7},  {"mystery", 3}};
        for (const auto& [stat, value] : submits)
            api->stats->Submit(FacadeText(stat), value);
        FacadeLog("SDK facade: frame " + std::to_string(m_Updates) + " submitted the statistics");
    }
    // Confirmed for each event, after the probe has logged and submitted what belongs to it.
    api->ConfirmMessageReceived(event);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SdkFacadeProbe, "Assembly-CSharp.dll", "E2E", "SdkFacadeProbe")
{
    using Probe = e2e_scripts::SdkFacadeProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_BridgeEnabled", &Probe::m_BridgeEnabled);
    b.Field("m_UserOnEvents", &Probe::m_UserOnEvents);
    b.Field("m_LoginUser", &Probe::m_LoginUser);
    b.Field("m_LoginPassword", &Probe::m_LoginPassword);
    b.Field("m_SubmitStats", &Probe::m_SubmitStats);
    b.Field("m_LateSubmitFrame", &Probe::m_LateSubmitFrame);
    b.Field("m_Purchases", &Probe::m_Purchases);
    b.Field("m_PortalFrame", &Probe::m_PortalFrame);
    b.Field("m_NativeButton", &Probe::m_NativeButton);
    b.Field("m_ReadyUpdate", &Probe::m_ReadyUpdate, ravlex::FieldAttributes::Private);
    // Registered although it is private state: the request has to stay alive over several updates,
    // and a script field keeps it visible to the collector.
    b.Field("m_Login", &Probe::m_Login, ravlex::FieldAttributes::Private);
    b.Field("m_Updates", &Probe::m_Updates, ravlex::FieldAttributes::Private);
    b.Method("Start", &Probe::Start);
    b.Method("Update", &Probe::Update);
    // The listener is found by this text, so it has to stay equal to kFacadeListenerMethod.
    b.Method("OnSdkEvent", &Probe::OnSdkEvent);
}
