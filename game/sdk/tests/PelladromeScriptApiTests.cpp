// The API object, its settings record and its bridge: what reaches the native side when the bridge is on, every
// method's default with the bridge off (no native call), and the facade's rules for a second start, a second
// listener and the user getters before the SDK is ready.
#include "game/sdk/tests/SdkFacadeFixture.h"

#include "scripting/script/Texture.h"

#include <iterator>

#include <functional>

namespace sdk_facade_tests {

namespace {

namespace names = game::names;
using game::PelladromeScriptApi;
using game::PelladromeScriptSettings;

// Finds the first recorded start call. When there is none it answers "none", so a failed check
// prints a readable line instead of reading past an empty list.
std::string InitializeLine()
{
    for (const std::string& call : World().calls) {
        if (call.rfind("_Initialize(", 0) == 0)
            return call;
    }
    return "none";
}

std::string Quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}

class PelladromeScriptApiTest : public SdkFacadeTest {};

// Pins the whole record: the order of its fields, flags as 1 or 0, numbers without quotes, and
// unset texts as empty texts rather than null. A change to any initial setting or to the field
// order must be matched here.
TEST_F(PelladromeScriptApiTest, TheInitialSettingsMakeTheRecordOfTheirInitialValues)
{
    // With the platform at 8 the bridge counts itself as on the iPhone, which it needs, together
    // with the Enabled setting, before it makes native calls.
    World().platform = 8;
    PelladromeScriptApi::Initialize(4242, Text("MiXeDKey"));
    const std::string record = std::string("domain=") + Quoted(names::Domain) +
                               ";debug=1;scaleButtonPosition=1;pauseWhilePortalOpen=1;manageAudioSession=0;"
                               "eventsProductId=\"\";eventsWriteKey=\"\";appleId=\"\";adTrackId=\"\";"
                               "adTrackUpgrade=0;autoAnalyticsMode=" + Quoted(names::AutoAnalyticsMode) +
                               ";autoAnalyticsFilter=\"\";manageSharedCache=1;messagingAppId=0;"
                               "messagingApiKey=\"\";adTrackQaUntil=\"\";messagingOptionsJSON=\"\";deferAnalytics=0;"
                               "attributionAppToken=\"\";attributionEnvironment=\"\";"
                               "attributionEventTokensJSON=\"\";persistentWebView=1;panelOrientationOverride=\"\";";
    // Comparing the full list also proves that starting makes exactly one native call and that the
    // key's letter case is kept.
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_Initialize(4242,\"MiXeDKey\"," + record + ")"}));
    // The two lines bracket the native call. They carry the "I" level and the prefix that Log
    // writes, and the debug setting is on initially.
    EXPECT_EQ(World().logged, (std::vector<std::string>{std::string("I ") + names::LogPrefix +
                                                            names::NativeInitializeStartLog,
                                                        std::string("I ") + names::LogPrefix +
                                                            names::NativeInitializeDoneLog}));
}

// Changes one setting at a time and looks for it in the record passed to the native side, so two
// fields swapped in the copying would be caught even where their initial values are equal.
TEST_F(PelladromeScriptApiTest, EachSettingLandsInItsRecordField)
{
    using S = PelladromeScriptSettings;
    struct Case {
        std::function<void()> set;
        std::string field;
    };
    // These two dictionaries become JSON texts within the record. The "$b" key tests that options
    // are written leniently, and the quote in t"1 tests that the token text is escaped, giving
    // "t\"1".
    game::PelladromeDictionary* options = ravlex::New<game::PelladromeDictionary>();
    options->Add(Text("messaging.a"), Text("x"));
    options->Add(Text("$b"), ravlex::BoxValue<int32_t>(2));
    game::PelladromeDictionary* tokens = ravlex::New<game::PelladromeDictionary>();
    tokens->Add(Text("buy"), Text("t\"1"));
    // Each flag is set to the opposite of its initial value in the test above; otherwise the check
    // would pass without the setting being copied at all.
    const Case cases[] = {
        {[] { S::Domain = Text("127.0.0.1:8123"); }, "domain=\"127.0.0.1:8123\";"},
        {[] { S::DebugEnabled = false; }, "debug=0;"},
        {[] { S::ScaleButtonPosition = false; }, "scaleButtonPosition=0;"},
        {[] { S::PauseWhilePortalOpen = false; }, "pauseWhilePortalOpen=0;"},
        {[] { S::ManageAudioSession = true; }, "manageAudioSession=1;"},
        {[] { S::EventsProductId = Text("prod"); }, "eventsProductId=\"prod\";"},
        {[] { S::EventsWriteKey = Text("wk"); }, "eventsWriteKey=\"wk\";"},
        {[] { S::AppleId = Text("apple9"); }, "appleId=\"apple9\";"},
        {[] { S::AdTrackId = Text("ad1"); }, "adTrackId=\"ad1\";"},
        {[] { S::AdTrackUpgrade = true; }, "adTrackUpgrade=1;"},
        {[] { S::AutoAnalyticsMode = Text("NONE"); }, "autoAnalyticsMode=\"NONE\";"},
        {[] { S::AutoAnalyticsFilter = Text("flt"); }, "autoAnalyticsFilter=\"flt\";"},
        {[] { S::ManageSharedCache = false; }, "manageSharedCache=0;"},
        {[] { S::MessagingAppId = -31; }, "messagingAppId=-31;"},
        {[] { S::MessagingApiKey = Text("mkey"); }, "messagingApiKey=\"mkey\";"},
        {[] { S::AdTrackQaUntil = Text("2027-01-02"); }, "adTrackQaUntil=\"2027-01-02\";"},
        // Lenient: the "$" key is written too.
        {[options] { S::MessagingOptions = options; }, "messagingOptionsJSON=\"{\"messaging.a\":\"x\",\"$b\":2}\";"},
        {[] { S::DeferAnalytics = true; }, "deferAnalytics=1;"},
        {[] { S::AttributionAppToken = Text("app-tok"); }, "attributionAppToken=\"app-tok\";"},
        {[] { S::AttributionEnvironment = Text("sandbox"); }, "attributionEnvironment=\"sandbox\";"},
        {[tokens] { S::AttributionEventTokens = tokens; }, "attributionEventTokensJSON=\"{\"buy\":\"t\\\"1\"}\";"},
        {[] { S::PersistentWebView = false; }, "persistentWebView=0;"},
        {[] { S::PanelOrientationOverride = Text("portrait"); }, "panelOrientationOverride=\"portrait\";"},
    };
    // The record has 23 fields, so a new field needs a case here and a new count.
    EXPECT_EQ(std::size(cases), 23u);
    for (const Case& c : cases) {
        // Both resets are needed. With the API object still alive, Initialize would answer that
        // object and make no native call; with the settings kept, changes from earlier cases would
        // pile up in the static fields.
        PelladromeScriptApi::ResetForTesting();
        PelladromeScriptSettings::ResetForTesting();
        World().calls.clear();
        // The setting must be in place before Initialize, which is where the record is filled from
        // the static fields.
        c.set();
        World().platform = 8;
        PelladromeScriptApi::Initialize(4242, Text("MiXeDKey"));
        const std::string line = InitializeLine();
        // Each field follows the key's argument or the field before it.
        const bool found = line.find(";" + c.field) != std::string::npos || line.find("," + c.field) != std::string::npos;
        EXPECT_TRUE(found) << line << " lacks " << c.field;
    }
}

// A missing key stays distinct from an empty one: the recorder writes null as <null> without
// quotes, and an empty text as a pair of quotes. Only the start of the line is compared, as the
// rest is the usual record.
TEST_F(PelladromeScriptApiTest, ANullKeyReachesTheNativeSideAsNull)
{
    World().platform = 8;
    PelladromeScriptApi::Initialize(7, nullptr);
    EXPECT_EQ(InitializeLine().rfind("_Initialize(7,<null>,domain=", 0), 0u) << InitializeLine();
}

TEST_F(PelladromeScriptApiTest, ASecondInitializeWarnsOnceAndAnswersTheFirstObject)
{
    PelladromeScriptApi* api = Start();
    EXPECT_EQ(PelladromeScriptApi::GetInstance(), api);
    EXPECT_EQ(PelladromeScriptApi::Initialize(99, Text("other")), api);
    // Start leaves the call list empty, so an empty list here shows that neither 99 nor "other"
    // reached the native side.
    EXPECT_TRUE(World().calls.empty());
    EXPECT_EQ(Warnings(), (std::vector<std::string>{names::SecondInitializeWarning}));
}

// GetInstance only reports the object that Initialize made; it does not create one on demand.
TEST_F(PelladromeScriptApiTest, BeforeInitializeThereIsNoInstance)
{
    EXPECT_EQ(PelladromeScriptApi::GetInstance(), nullptr);
}

// The second pair of names is dropped, not swapped in: one native call goes out for the first
// listener and the refused one leaves a single warning.
TEST_F(PelladromeScriptApiTest, ASecondListenerKeepsTheFirstAndWarnsOnce)
{
    PelladromeScriptApi* api = Start();
    api->SetEventListener(Text("SdkProbe"), Text("OnSdkEvent"));
    api->SetEventListener(Text("Other"), Text("OnOther"));
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_SetEventListener(\"SdkProbe\",\"OnSdkEvent\")"}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{names::SecondListenerWarning}));
}

TEST_F(PelladromeScriptApiTest, TheUserGettersAskNothingBeforeTheSdkIsReady)
{
    PelladromeScriptApi* api = Start();
    game::PelladromeUserServices* user = api->userServices;
    // No answer is given for _IsApiReady, so the SDK reads as not ready. The other answers are set
    // to values unlike the defaults, so that a getter which asked too early would show it: IsGuest
    // would be false and the id 77.
    World().answers = {{"_GetUserId", "77"}, {"_GetUsername", "ada"}, {"_IsGuest", "0"}};
    EXPECT_TRUE(user->IsGuest());
    // The user name is null here, while the bridge, when it is off, answers its own default name.
    // The two defaults belong to different layers and should not be merged.
    EXPECT_EQ(user->GetUsername(), nullptr);
    EXPECT_EQ(user->GetGameAuthToken(), nullptr);
    EXPECT_EQ(user->GetUserId(), -1);
    EXPECT_FALSE(user->HasPelkPlus());
    EXPECT_EQ(user->GetNotificationCount(), 0);
    EXPECT_FALSE(user->HasUnreadGuildMessages());
    // Seven getters make seven readiness questions and nothing more, so the answer is asked for
    // anew each time and not remembered.
    EXPECT_EQ(World().calls, std::vector<std::string>(7, "_IsApiReady()"));
    const std::string user4 = names::UserNotReadyWarning;
    const std::string status3 = names::UserStatusNotReadyWarning;
    // The order follows the calls above: guest, name, token and id share the first warning, while
    // plus, notification count and guild messages share the second.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{user4, user4, user4, user4, status3, status3, status3}));
}

TEST_F(PelladromeScriptApiTest, OnceReadyTheUserGettersAnswerTheNativeSide)
{
    PelladromeScriptApi* api = Start();
    // Answers are given as text and converted to the type of each entry point. The text <null>
    // stands for a null result, and the flags 5 and -1 are there to test values other than 0 and
    // 1.
    World().answers = {{"_IsApiReady", "1"},       {"_GetUserId", "77"},          {"_GetUsername", "ada"},
                       {"_IsGuest", "0"},          {"_GetGameAuthToken", "<null>"}, {"_HasPelkPlus", "5"},
                       {"_GetNotificationCount", "3"}, {"_HasUnreadGuildMessages", "-1"}};
    game::PelladromeUserServices* user = api->userServices;
    EXPECT_TRUE(api->IsReady());
    EXPECT_EQ(user->GetUserId(), 77);
    EXPECT_EQ(Utf8(user->GetUsername()), "ada");
    EXPECT_FALSE(user->IsGuest());
    EXPECT_EQ(user->GetGameAuthToken(), nullptr);
    // Any nonzero answer is true.
    EXPECT_TRUE(user->HasPelkPlus());
    EXPECT_EQ(user->GetNotificationCount(), 3);
    EXPECT_TRUE(user->HasUnreadGuildMessages());
    EXPECT_TRUE(Warnings().empty());
    // The getter's own call comes last, after the readiness question it depends on.
    EXPECT_EQ(World().calls.back(), "_HasUnreadGuildMessages()");
}

// Unlike the user getters, these two send at once: no _IsApiReady appears among the calls. A
// native side that is not ready yet therefore still receives them.
TEST_F(PelladromeScriptApiTest, TheCharacterTokenAndStatisticsNeedNoReadiness)
{
    PelladromeScriptApi* api = Start();
    api->userServices->SetCharacterToken(Text("hero-7"));
    // The value 5,000,000,000 does not fit in 32 bits, so a narrowing anywhere on the way to the
    // native side or into the log line would change the digits.
    api->stats->Submit(Text("kills"), 5000000000LL);
    EXPECT_EQ(World().calls,
              (std::vector<std::string>{"_SetCharacterToken(\"hero-7\")", "_SubmitStat(\"kills\",5000000000)"}));
    // Only the statistic leaves a log line; setting the character token writes none.
    EXPECT_EQ(World().logged, (std::vector<std::string>{std::string("I ") + names::LogPrefix + names::SubmitStatLog +
                                                        "kills" + names::SubmitStatValueInfix + "5000000000"}));
}

// The facade keeps the last JSON it was given and sends it again on a refresh, so the caller need
// not supply it twice.
TEST_F(PelladromeScriptApiTest, RefreshingCommonPropertiesSendsThemOnceForEitherFlag)
{
    PelladromeScriptApi* api = Start();
    api->analytics->SetCommonPropertiesJson(Text("{\"lvl\":3}"));
    // Drops the first send, leaving only what the refreshes cause.
    World().calls.clear();
    api->RefreshCommonProperties(true);
    api->RefreshCommonProperties(false);
    // One call for true and one for false, with the same text: the flag makes no difference to
    // what is sent here.
    EXPECT_EQ(World().calls, std::vector<std::string>(2, "_SetCommonPropertiesJSON(\"{\"lvl\":3}\")"));
}

TEST_F(PelladromeScriptApiTest, ConfirmationAndListenerReachTheirEntryPoints)
{
    PelladromeScriptApi* api = Start();
    // The event's name is passed on unchanged and without a readiness question.
    api->ConfirmMessageReceived(Text("PELK_API_EVENT_READY"));
    EXPECT_EQ(World().calls, (std::vector<std::string>{"_ConfirmMessageReceived(\"PELK_API_EVENT_READY\")"}));
}

// Uses the static log methods with no API object started. A debug line written while the setting
// is off is discarded, not held back: turning it on again brings out "seen" but not "hidden".
// Warnings ignore the setting and have a prefix of their own.
TEST_F(PelladromeScriptApiTest, DebugLinesFollowTheDebugSettingAndWarningsDoNot)
{
    PelladromeScriptSettings::DebugEnabled = false;
    PelladromeScriptApi::Log("hidden");
    PelladromeScriptApi::LogWarning("shown");
    PelladromeScriptSettings::DebugEnabled = true;
    PelladromeScriptApi::Log("seen");
    EXPECT_EQ(World().logged, (std::vector<std::string>{std::string("W ") + names::LogWarningPrefix + "shown",
                                                        std::string("I ") + names::LogPrefix + "seen"}));
}

// One row per bridge method: what it answers with the bridge off, and the warning it writes (empty: none).
struct OffRow {
    // Used only to name the row in a failure message; the method itself is reached through the
    // function below.
    const char* method;
    std::function<std::string(game::PelladromeNativeBridge*)> call;
    // The result as text, so that rows of every return type can share one comparison. Methods
    // without a result have "-".
    std::string answer;
    std::string warning;
};

// Adding a bridge method means adding a row here, since nothing ties the table to the class. The
// lambdas capture by copy because the rows outlive this function's locals.
std::vector<OffRow> OffRows()
{
    using B = game::PelladromeNativeBridge;
    // Null becomes <null> so that it is not confused with an empty text: with the bridge off,
    // GetAutoPropertiesJSON answers an empty text but GetAutoStringProperty answers null.
    const auto text = [](ravlex::String* value) { return value != nullptr ? ravlex::StringToUtf8(value) : "<null>"; };
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    ravlex::String* name = ravlex::StringNew("n");
    // Wraps a call that returns nothing so that it fits the row's type and answers "-".
    const auto none = [](auto action) {
        return [action](B* bridge) {
            action(bridge);
            return std::string("-");
        };
    };
    // With the bridge off, the resource getters hand back the caller's own default, such as "d" or
    // -9, and do so without a warning. RenderButtonImage still makes a live texture of the size
    // asked for, read back from the recorded "create 48x48". Floating values show six decimals
    // because std::to_string prints them so.
    return {
        {"GetUsername", [=](B* b) { return text(b->GetUsername()); }, names::DefaultUserName,
         names::UnavailableUsernameWarning},
        {"GetGameAuthToken", [=](B* b) { return text(b->GetGameAuthToken()); }, names::DefaultGameAuthToken,
         names::UnavailableGameAuthTokenWarning},
        {"GetUserId", [](B* b) { return std::to_string(b->GetUserId()); }, "-1", names::UnavailableUserIdWarning},
        {"IsGuest", [=](B* b) { return flag(b->IsGuest()); }, "true", names::UnavailableIsGuestWarning},
        {"HasPelkPlus", [=](B* b) { return flag(b->HasPelkPlus()); }, "false", names::UnavailablePelkPlusWarning},
        {"HasUnreadGuildMessages", [=](B* b) { return flag(b->HasUnreadGuildMessages()); }, "false",
         names::UnavailableGuildMessagesWarning},
        {"GetNotificationCount", [](B* b) { return std::to_string(b->GetNotificationCount()); }, "0",
         names::UnavailableNotificationCountWarning},
        {"SetCharacterToken", none([=](B* b) { b->SetCharacterToken(name); }), "-",
         names::UnavailableCharacterTokenWarning},
        {"GetAutoPropertiesJSON", [=](B* b) { return text(b->GetAutoPropertiesJSON()); }, "",
         names::UnavailableAutoPropertiesWarning},
        {"GetAutoStringProperty", [=](B* b) { return text(b->GetAutoStringProperty(name)); }, "<null>",
         names::UnavailableAutoPropertyWarning},
        {"GetAutoUTCProperty", [=](B* b) { return text(b->GetAutoUTCProperty(name)); }, "<null>",
         names::UnavailableAutoPropertyWarning},
        {"GetAutoLongLongProperty", [=](B* b) { return std::to_string(b->GetAutoLongLongProperty(name)); }, "0",
         names::UnavailableAutoPropertyWarning},
        {"GetAutoIntProperty", [=](B* b) { return std::to_string(b->GetAutoIntProperty(name)); }, "0",
         names::UnavailableAutoPropertyWarning},
        {"GetAutoDoubleProperty", [=](B* b) { return std::to_string(b->GetAutoDoubleProperty(name)); }, "0.000000",
         names::UnavailableAutoPropertyWarning},
        {"GetAutoBoolProperty", [=](B* b) { return flag(b->GetAutoBoolProperty(name)); }, "false",
         names::UnavailableAutoPropertyWarning},
        {"OpenPelladrome", none([=](B* b) { b->OpenPelladrome(name); }), "-", names::UnavailableOpenPortalWarning},
        {"ClosePelladrome", none([](B* b) { b->ClosePelladrome(); }), "-", names::UnavailableClosePortalWarning},
        {"RenderButtonImage", [](B* b) { return TavixEngine::Alive(b->RenderButtonImage(48)) ? World().textures.back() : ""; },
         "create 48x48", names::UnavailableButtonImageWarning},
        {"SetEventListener", none([=](B* b) { b->SetEventListener(name, name); }), "-", ""},
        {"IsApiReady", [=](B* b) { return flag(b->IsApiReady()); }, "false", ""},
        {"GetResourceAsString", [=](B* b) { return text(b->GetResourceAsString(name, name, ravlex::StringNew("d"))); },
         "d", ""},
        {"GetResourceAsInt", [=](B* b) { return std::to_string(b->GetResourceAsInt(name, name, -9)); }, "-9", ""},
        {"GetResourceAsFloat", [=](B* b) { return std::to_string(b->GetResourceAsFloat(name, name, 2.5f)); },
         "2.500000", ""},
        {"GetResourceAsBool", [=](B* b) { return flag(b->GetResourceAsBool(name, name, true)); }, "true", ""},
        {"SubmitStat", none([=](B* b) { b->SubmitStat(name, 5); }), "-", ""},
        {"AddAnalyticsEvent", none([=](B* b) { b->AddAnalyticsEvent(name, name, name); }), "-", ""},
        {"AddAnalyticsFilterType", none([=](B* b) { b->AddAnalyticsFilterType(name); }), "-", ""},
        {"UpdateGameUser", none([=](B* b) { b->UpdateGameUser(name); }), "-", ""},
        {"SetCommonPropertiesJSON", none([=](B* b) { b->SetCommonPropertiesJSON(name); }), "-", ""},
        {"StartAnalytics", none([](B* b) { b->StartAnalytics(); }), "-", ""},
        {"SetMessagingButtonCallback", none([=](B* b) { b->SetMessagingButtonCallback(name, name); }), "-", ""},
        {"TrackPurchaseEvent", none([=](B* b) { b->TrackPurchaseEvent(name, 1, name); }), "-", ""},
        {"StartPurchaseEvent", none([=](B* b) { b->StartPurchaseEvent(name, 1, name); }), "-", ""},
        {"FinishPurchaseEvent", none([=](B* b) { b->FinishPurchaseEvent(name, name, name); }), "-", ""},
        {"FinishPurchaseEventWithReceipt", none([=](B* b) { b->FinishPurchaseEventWithReceipt(name, name, name, name); }),
         "-", ""},
        {"ShowButton", none([](B* b) { b->ShowButton(); }), "-", ""},
        {"HideButton", none([](B* b) { b->HideButton(); }), "-", ""},
        {"SetNativeButton", none([](B* b) { b->SetNativeButton(false); }), "-", ""},
        {"SetButtonX", none([](B* b) { b->SetButtonX(3); }), "-", ""},
        {"SetButtonY", none([](B* b) { b->SetButtonY(4); }), "-", ""},
        {"SetButtonSize", none([](B* b) { b->SetButtonSize(5); }), "-", ""},
        {"ConfirmMessageReceived", none([=](B* b) { b->ConfirmMessageReceived(name); }), "-", ""},
        {"RefreshCommonProperties", none([](B* b) { b->RefreshCommonProperties(true); }), "-", ""},
    };
}

// Off the iPhone player, and on it with the bridge switched off.
class BridgeOffTest : public SdkFacadeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BridgeOffTest, EveryMethodAnswersItsDefaultWithoutANativeCall)
{
    // The parameter selects which of the two conditions fails. For false the setting is on but the
    // platform is 7; for true the platform is 8 but the setting is off. Either one alone must keep
    // the bridge disabled.
    const bool onIPhone = GetParam();
    PelladromeScriptSettings::Enabled = !onIPhone;
    World().platform = onIPhone ? 8 : 7;
    // An unavailable bridge does not stop the start: the object is still made, so game code can
    // call it everywhere without a platform check.
    PelladromeScriptApi* api = PelladromeScriptApi::Initialize(4242, Text("MiXeDKey"));
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->nativeBridge->onIPhone, onIPhone);
    EXPECT_FALSE(api->nativeBridge->enabled);
    EXPECT_FALSE(api->IsReady());
    // Checked before the loop clears the log. The start writes one warning and the readiness
    // question adds none.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{names::UnavailableInitializeWarning}));
    for (const bool warn : {true, false}) {
        // The switch is static, so it applies to every bridge and not just to this object. It
        // silences the warnings but must leave the answers as they are.
        game::PelladromeNativeBridge::warnWhenUnavailable = warn;
        for (const OffRow& row : OffRows()) {
            World().logged.clear();
            EXPECT_EQ(row.call(api->nativeBridge), row.answer) << row.method;
            // A warning is expected only if the switch is on and the row has one; in all other
            // cases the log must be empty.
            const std::vector<std::string> expected =
                warn && !row.warning.empty() ? std::vector<std::string>{row.warning} : std::vector<std::string>{};
            EXPECT_EQ(Warnings(), expected) << row.method << (warn ? " warning" : " quiet");
        }
    }
    // Covers the start and both passes over the table. The first call is streamed only when the
    // check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(World().calls.empty()) << World().calls.front();
}

// The values follow the order in the name: false is off the device, true is on it with the bridge
// switched off.
INSTANTIATE_TEST_SUITE_P(OffDeviceAndSwitchedOff, BridgeOffTest, ::testing::Values(false, true));

TEST_F(PelladromeScriptApiTest, AnEnabledBridgeConvertsArgumentsAndResults)
{
    PelladromeScriptApi* api = Start();
    game::PelladromeNativeBridge* bridge = api->nativeBridge;
    // The order of the calls below matters more than the order of these answers, because the
    // checks at the end pick calls by position. The fractions 0.25 and 1.5 are exact in binary, so
    // plain equality is enough.
    World().answers = {{"_GetAutoStringProperty", "é"}, {"_GetAutoUTCProperty", "<null>"},
                       {"_GetAutoLongLongProperty", "-5000000000"}, {"_GetAutoDoubleProperty", "0.25"},
                       {"_GetAutoBoolProperty", "2"}, {"_GetResourceAsInt", "41"}, {"_GetResourceAsFloat", "1.5"},
                       {"_GetResourceAsString", "<null>"}, {"_GetAutoPropertiesJSON", "{\"a\":1}"}};
    EXPECT_EQ(Utf8(bridge->GetAutoStringProperty(Text("k"))), "é");
    EXPECT_EQ(bridge->GetAutoUTCProperty(Text("k")), nullptr);
    EXPECT_EQ(bridge->GetAutoLongLongProperty(Text("k")), -5000000000LL);
    EXPECT_EQ(bridge->GetAutoDoubleProperty(Text("k")), 0.25);
    EXPECT_TRUE(bridge->GetAutoBoolProperty(Text("k")));
    EXPECT_EQ(bridge->GetResourceAsInt(Text("r"), Text("a"), 9), 41);
    EXPECT_EQ(bridge->GetResourceAsFloat(Text("r"), Text("a"), 9.0f), 1.5f);
    // With the bridge on, the default is only an argument passed to the native side. A null answer
    // stays null and is not replaced by "d", unlike with the bridge off.
    EXPECT_EQ(bridge->GetResourceAsString(Text("r"), nullptr, Text("d")), nullptr);
    EXPECT_EQ(Utf8(api->analytics->GetAutoPropertiesJSON()), "{\"a\":1}");
    // Opening without a target sends an empty text, not null.
    api->portal->OpenPortal();
    api->portal->OpenPortalTo(Text("guilds"));
    api->portal->ClosePortal();
    api->portal->SetNativeButton(false);
    api->portal->ShowButton();
    // The last six calls are the properties question and the five portal calls, in the order made.
    // A further native call placed after them would shift this window.
    EXPECT_EQ(std::vector<std::string>(World().calls.end() - 6, World().calls.end()),
              (std::vector<std::string>{"_GetAutoPropertiesJSON()", "_OpenPelladrome(\"\")",
                                        "_OpenPelladrome(\"guilds\")", "_ClosePelladrome()", "_SetNativeButton(0)",
                                        "_ShowButton()"}));
    // Counted from zero: five property getters take 0 to 4, the int and float resources 5 and 6,
    // and the text resource 7. This holds only while the bridge asks no readiness question of its
    // own. The null second argument arrives as null.
    EXPECT_EQ(World().calls[7], "_GetResourceAsString(\"r\",<null>,\"d\")");
    EXPECT_TRUE(Warnings().empty());
}

} // namespace

} // namespace sdk_facade_tests
