// The SDK's start-up on the engine's game objects against the facade's recording natives: the launch mark, the
// settings from a configuration class read by name (present, missing, lacking a member, of a wrong type), the
// facade's start, the event table and its forwards, the badge, the portal; the configuration class's settings;
// the services' SDK object.
#include "tests/services/ServicesFixture.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/sdk/tests/SdkFacadeFixture.h"
#include "game/services/PelladromeBootstrap.h"
#include "game/services/PublisherSettings.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/ApplicationScriptHooks.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace boot_test {

using game::PelladromeDictionary;

// Builds a new dictionary on each call, adding the pairs in the order given. That order matters to
// the caller: the start-up test expects the JSON text with "buy" before "win".
PelladromeDictionary* Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    auto* map = ravlex::New<PelladromeDictionary>();
    for (const auto& [key, value] : pairs)
        map->Add(ravlex::StringNew(key), ravlex::StringNew(value));
    return map;
}

// Every member, each value told apart from the others.
struct BootConfig : ravlex::Object {
    // A 64-bit return type, as in the other two configuration classes; the start-up test expects
    // it as the first argument of the recorded _Initialize call.
    static int64_t get_GameId() { return 4102; }
    static ravlex::String* get_ApiKey() { return ravlex::StringNew("boot-key-9"); }
    static ravlex::String* get_TextA() { return ravlex::StringNew("boot-a"); }
    static ravlex::String* get_TextB() { return ravlex::StringNew("boot-b"); }
    static ravlex::String* get_TextC() { return ravlex::StringNew("boot-c"); }
    static ravlex::String* get_TextD() { return ravlex::StringNew("boot-d"); }
    static ravlex::String* get_TextE() { return ravlex::StringNew("boot-e"); }
    // The return type counts here as much as the value: this 32-bit getter is accepted, while the
    // same 31 returned as 64 bits in BootConfigWrongType is refused.
    static int32_t get_Number() { return 31; }
    static ravlex::String* get_TextF() { return ravlex::StringNew("boot-f"); }
    static ravlex::String* get_TextG() { return ravlex::StringNew("boot-g"); }
    // Reaches the SDK as JSON text, {"buy":"tok-1","win":"tok-2"}, in the
    // attributionEventTokensJSON field.
    static PelladromeDictionary* get_ExtraMap() { return Pairs({{"buy", "tok-1"}, {"win", "tok-2"}}); }
};

// Lacks the sixth text.
struct BootConfigLacking : ravlex::Object {
    static int64_t get_GameId() { return 1; }
    static ravlex::String* get_ApiKey() { return ravlex::StringNew("k"); }
    static ravlex::String* get_TextA() { return ravlex::StringNew("a"); }
    static ravlex::String* get_TextB() { return ravlex::StringNew("b"); }
    static ravlex::String* get_TextC() { return ravlex::StringNew("c"); }
    static ravlex::String* get_TextD() { return ravlex::StringNew("d"); }
    static ravlex::String* get_TextE() { return ravlex::StringNew("e"); }
    static int32_t get_Number() { return 2; }
    static ravlex::String* get_TextG() { return ravlex::StringNew("g"); }
    static PelladromeDictionary* get_ExtraMap() { return Pairs({}); }
};

// The number as a 64-bit one.
struct BootConfigWrongType : BootConfig {
    // Hides the base's get_Number and keeps its value, so the type is the one difference between
    // the two classes and the error can come from nothing else.
    static int64_t get_Number() { return 31; }
};

// The menu's badge receiver.
struct BadgeProbe : TavixEngine::MonoBehaviour {
    BadgeProbe() = default;
    // The registered class needs this constructor beside the default one, because the tests create
    // the probe as a script through AddScriptOf.
    RAVLEX_STAMP_CONSTRUCTOR(BadgeProbe, TavixEngine::MonoBehaviour)
    void ShowNotificationBadge(int32_t count) { Shown().push_back(count); }
    // The list is static, so counts outlive the probe that received them; SetUp empties it before
    // each test. A function-local static also avoids a separate definition for the member.
    static std::vector<int32_t>& Shown()
    {
        static std::vector<int32_t> shown;
        return shown;
    }
};

// Installed as the getRuntimePlatform hook in SetUp, before the native bridge loads, so the bridge
// loads with this platform in force.
int32_t IPhonePlatform()
{
    return 8;
}

} // namespace boot_test

RAVLEX_DECLARE_CLASS(boot_test::BootConfig)
RAVLEX_DECLARE_CLASS(boot_test::BootConfigLacking)
RAVLEX_DECLARE_CLASS(boot_test::BootConfigWrongType)
RAVLEX_DECLARE_CLASS(boot_test::BadgeProbe)

#define BOOT_CONFIG_MEMBERS(T)                                                                                   \
    b.Method("get_GameId", &T::get_GameId);                                                                      \
    b.Method("get_ApiKey", &T::get_ApiKey);                                                                      \
    b.Method("get_TextA", &T::get_TextA);                                                                        \
    b.Method("get_TextB", &T::get_TextB);                                                                        \
    b.Method("get_TextC", &T::get_TextC);                                                                        \
    b.Method("get_TextD", &T::get_TextD);                                                                        \
    b.Method("get_TextE", &T::get_TextE);                                                                        \
    b.Method("get_Number", &T::get_Number);                                                                      \
    b.Method("get_TextG", &T::get_TextG);                                                                        \
    b.Method("get_ExtraMap", &T::get_ExtraMap);

RAVLEX_DEFINE_CLASS(boot_test::BootConfig, "Assembly-CSharp.dll", "", "BootConfig")
{
    // The shared list leaves get_TextF out, because BootConfigLacking has no such member and
    // &T::get_TextF would not compile for it. The classes that do have it register it separately.
    BOOT_CONFIG_MEMBERS(boot_test::BootConfig)
    b.Method("get_TextF", &boot_test::BootConfig::get_TextF);
}
RAVLEX_DEFINE_CLASS(boot_test::BootConfigLacking, "Assembly-CSharp.dll", "", "BootConfigLacking")
{
    // Nothing is added after the shared list, so a lookup of the sixth text by name finds no
    // method in this class.
    BOOT_CONFIG_MEMBERS(boot_test::BootConfigLacking)
}
RAVLEX_DEFINE_CLASS(boot_test::BootConfigWrongType, "Assembly-CSharp.dll", "", "BootConfigWrongType")
{
    // With this class as T, &T::get_Number picks the hiding 64-bit getter, while the other names
    // resolve to the members inherited from BootConfig.
    BOOT_CONFIG_MEMBERS(boot_test::BootConfigWrongType)
    b.Method("get_TextF", &boot_test::BootConfig::get_TextF);
}
RAVLEX_DEFINE_CLASS(boot_test::BadgeProbe, "Assembly-CSharp.dll", "BootTest", "BadgeProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The tests don't call this method themselves, so each count in Shown() was delivered by the
    // bootstrap.
    b.Method("ShowNotificationBadge", &boot_test::BadgeProbe::ShowNotificationBadge);
}

namespace {

using game::PelladromeBootstrap;
using game::PelladromeScriptSettings;
using sdk_facade_tests::World;
namespace names = game::names;

// Tests set the answers and the configuration class name, call Boot, send events straight to
// OnSdkEvent and then read the recorded native calls as text. World() holds both sides: answers
// are what the natives return, calls is what was asked of them, in order.
class BootstrapTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A function-local static runs its initializer once per process, so the natives are
        // registered by the first test and later SetUps skip the lambda.
        static const bool registered = [] {
            using namespace sdk_facade_tests;
            // The macro applies SDK_FACADE_REGISTER to each entry of its list. The using directive
            // above lets the expansion name the fixture's functions without qualification.
            SDK_PLUGIN_CALLS(SDK_FACADE_REGISTER)
            SDK_FACADE_PLUGIN_CALLS(SDK_FACADE_REGISTER)
            return true;
        }();
        (void)registered;
        // The current hooks are read, one is replaced and the whole set is put back, so hooks
        // installed by the base SetUp stay in place.
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.getRuntimePlatform = &boot_test::IPhonePlatform;
        SetApplicationScriptHooks(hooks);
        // Replacing the whole world drops both the recorded calls and the answers of the previous
        // test, so call counts start at zero.
        World() = sdk_facade_tests::FacadeWorld{};
        // The facade and its settings are static and outlive a test. Without both resets a
        // returning player's DeferAnalytics, for example, could reach a test that expects a first
        // launch.
        game::PelladromeScriptApi::ResetForTesting();
        PelladromeScriptSettings::ResetForTesting();
        // Runs after the natives are registered and the platform hook is set; moving it up would
        // load the bridge without them.
        game::PelladromeNativeBridge::Load();
        game::PelladromeNativeBridge::warnWhenUnavailable = true;
        // The bootstrap reads this name while it awakes, so a test that wants another class has to
        // change it before calling Boot.
        PelladromeBootstrap::configClassName = "BootConfig";
        boot_test::BadgeProbe::Shown().clear();
    }
    void TearDown() override
    {
        // The name is static too, so the regular one is put back for tests that run later in the
        // same process.
        PelladromeBootstrap::configClassName = names::kSdkConfigClassName;
        game::PelladromeScriptApi::ResetForTesting();
        PelladromeScriptSettings::ResetForTesting();
        ServicesTest::TearDown();
    }

    // A new SDK object, its bootstrap awake.
    PelladromeBootstrap* Boot()
    {
        // Adding the script awakes it at once, so the _Initialize call and the button calls are
        // already recorded when this returns. The returned pointer lets a test send events without
        // going through the engine's messages.
        return AddScriptOf<PelladromeBootstrap>(ScriptObject(names::kSdkObjectName));
    }
    static void Ready(bool ready)
    {
        // Answers are kept as text under the native's name, so readiness is "1" or "0". A test can
        // change it between two events without starting the SDK again.
        World().answers["_IsApiReady"] = ready ? "1" : "0";
    }
    // Compares the whole recorded text, arguments included: "_StartAnalytics()" matches a call
    // without arguments and nothing longer.
    static int Calls(const std::string& call)
    {
        return static_cast<int>(std::count(World().calls.begin(), World().calls.end(), call));
    }
    // For calls whose arguments don't matter, mostly to show that none was made. rfind with
    // position 0 can match at the start of the text alone, which makes it a prefix test.
    static int CallsStartingWith(const std::string& head)
    {
        return static_cast<int>(std::count_if(World().calls.begin(), World().calls.end(),
                                              [&](const std::string& call) { return call.rfind(head, 0) == 0; }));
    }
    static std::string InitializeCall()
    {
        for (const std::string& call : World().calls)
            if (call.rfind("_Initialize(", 0) == 0)
                return call;
        return "<none>";
    }
    // The text recorded when an event is handed on: for a name X it is
    // _ConfirmMessageReceived("X").
    static std::string Forwarded(const std::string& name) { return "_ConfirmMessageReceived(\"" + name + "\")"; }
};

TEST_F(BootstrapTest, AFirstStartMarksTheLaunchAndItsReadyEventLeavesAnalyticsAlone)
{
    // The capture must exist before Boot, because the launch lines are written while the bootstrap
    // awakes.
    LogCapture log;
    PelladromeBootstrap* boot = Boot();
    // at() throws when the key is missing, so a launch that left no mark fails here instead of
    // reading as 0.
    EXPECT_EQ(services_test::g_intPrefs.at(names::kPrefSdkLaunched), 1);
    EXPECT_EQ(log.Count(names::kLogSdkFirstLaunch), 1);
    EXPECT_EQ(log.Count(names::kLogSdkReturning), 0);
    // This flag, decided at start, is what separates the two launch tests: false here and no
    // analytics on the ready event, true for a returning player.
    EXPECT_FALSE(PelladromeScriptSettings::DeferAnalytics);

    Ready(true);
    // Sent directly, as the SDK would through the listener registered at start.
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventReady));
    EXPECT_EQ(log.Count(names::kLogSdkReady), 1);
    EXPECT_EQ(log.Count(names::kLogSdkAnalyticsStart), 0);
    EXPECT_EQ(Calls("_StartAnalytics()"), 0);
    // The event is forwarded although analytics stays untouched; forwarding does not depend on
    // what the event does.
    EXPECT_EQ(Calls(Forwarded(names::kSdkEventReady)), 1);
}

TEST_F(BootstrapTest, ASecondStartIsAReturningPlayerWhoseReadyEventStartsAnalytics)
{
    // The mark a first launch leaves, set before Boot because the bootstrap reads it while it
    // awakes.
    services_test::g_intPrefs[names::kPrefSdkLaunched] = 1;
    LogCapture log;
    PelladromeBootstrap* boot = Boot();
    EXPECT_EQ(log.Count(names::kLogSdkReturning), 1);
    EXPECT_EQ(log.Count(names::kLogSdkFirstLaunch), 0);
    EXPECT_TRUE(PelladromeScriptSettings::DeferAnalytics);
    // The flag travels inside the settings of the start call, so it has to be decided before the
    // SDK is started; setting it afterwards would leave deferAnalytics=0 in this text.
    EXPECT_NE(InitializeCall().find("deferAnalytics=1;"), std::string::npos) << InitializeCall();

    Ready(true);
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventReady));
    EXPECT_EQ(log.Count(names::kLogSdkAnalyticsStart), 1);
    EXPECT_EQ(Calls("_StartAnalytics()"), 1);
    EXPECT_EQ(Calls(Forwarded(names::kSdkEventReady)), 1);
}

TEST_F(BootstrapTest, TheSdkGetsTheConfigurationsValuesInTheirFieldsTheFlagsAndTheHiddenButton)
{
    LogCapture log;
    Boot();
    EXPECT_TRUE(PelladromeScriptSettings::Enabled);
    EXPECT_TRUE(PelladromeScriptSettings::PauseWhilePortalOpen);
    EXPECT_TRUE(PelladromeScriptSettings::ManageSharedCache);
    const std::string call = InitializeCall();
    // The game id and the key come first as plain arguments, followed by the settings as
    // name=value; text.
    EXPECT_EQ(call.rfind("_Initialize(4102,\"boot-key-9\",", 0), 0u) << call;
    // Each configuration value is different, so two swapped members would show. The closing
    // semicolon keeps messagingAppId=31 from matching a longer number such as 310, and
    // deferAnalytics is 0 because this is a first launch.
    const char* fields[] = {
        "domain=\"boot-a\";", "pauseWhilePortalOpen=1;", "eventsProductId=\"boot-b\";", "eventsWriteKey=\"boot-c\";",
        "appleId=\"boot-d\";", "adTrackId=\"boot-e\";", "manageSharedCache=1;", "messagingAppId=31;",
        "messagingApiKey=\"boot-f\";", "deferAnalytics=0;", "attributionAppToken=\"boot-g\";",
        "attributionEventTokensJSON=\"{\"buy\":\"tok-1\",\"win\":\"tok-2\"}\";",
    };
    // Each field is searched for separately, so the order of the fields inside the call is not
    // fixed by this test.
    for (const char* field : fields)
        EXPECT_NE(call.find(field), std::string::npos) << field << " in " << call;
    // Not one of the configuration's members: it has to equal a constant, whatever the class
    // supplies.
    EXPECT_EQ(ravlex::StringToUtf8(PelladromeScriptSettings::AttributionEnvironment), names::kSdkSettingTextH);
    // The listener is registered by object and method name. The object made by Boot carries the
    // same name, so the two must stay equal for events to arrive.
    EXPECT_EQ(Calls(std::string("_SetEventListener(\"") + names::kSdkObjectName + "\",\"" +
                    names::kSdkEventMethodName + "\")"),
              1);
    // The portal button: native rendering off, off-screen at (-100, -100), 48 wide, hidden, in that order.
    const std::vector<std::string> button = {"_SetNativeButton(0)", "_SetButtonX(-100)", "_SetButtonY(-100)",
                                             "_SetButtonSize(48)", "_HideButton()"};
    // Start-up makes other native calls as well, so the comparison begins at the first button call
    // and not at the head of the list.
    auto first = std::find(World().calls.begin(), World().calls.end(), button.front());
    ASSERT_NE(first, World().calls.end());
    // The five calls must follow one another directly; another call in between, or a changed
    // order, fails here.
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(button.size())), button);
    // The natives record without drawing anything, so the portal's own copy of the state is
    // checked as well: later questions about the button are answered from it.
    game::PelladromePortal* portal = game::PelladromeScriptApi::GetInstance()->portal;
    EXPECT_TRUE(portal->IsButtonHidden());
    EXPECT_FALSE(portal->IsNativeButton());
    EXPECT_EQ(portal->buttonX, -100);
    EXPECT_EQ(portal->buttonSize, 48);
    // The capture was opened before Boot, so this covers the log of the whole start-up.
    EXPECT_FALSE(log.Contains("boot-key-9")) << "the key is never logged";
}

TEST_F(BootstrapTest, WithoutTheConfigurationClassTheSdkStartsWithGameZeroAnEmptyKeyAndTheDefaults)
{
    // No class of this name is registered. A missing class is accepted and gives defaults, unlike
    // a class that exists but lacks a member, which raises.
    PelladromeBootstrap::configClassName = "NoSuchPublisherSettings";
    Boot();
    const std::string call = InitializeCall();
    EXPECT_EQ(call.rfind("_Initialize(0,\"\",", 0), 0u) << call;
    // The defaults differ by kind: the domain has a constant of its own, the other texts are
    // empty, the number is 0, and the map is "{}", which is still valid JSON.
    const std::string defaults[] = {
        std::string("domain=\"") + names::kSdkDefaultTextA + "\";", "eventsProductId=\"\";", "eventsWriteKey=\"\";",
        "appleId=\"\";", "adTrackId=\"\";", "messagingAppId=0;", "messagingApiKey=\"\";",
        "attributionAppToken=\"\";", "attributionEventTokensJSON=\"{}\";",
    };
    for (const std::string& field : defaults)
        EXPECT_NE(call.find(field), std::string::npos) << field << " in " << call;
}

TEST_F(BootstrapTest, AConfigurationLackingAMemberOrOfAWrongTypeRaisesBeforeTheSdkStarts)
{
    struct ConfigCase {
        const char* className;
        std::string error;
    };
    // The expected error is a fixed text followed by the member's name, so each case also shows
    // that the right member was blamed: the sixth text for the class without it, the number for
    // the 64-bit getter.
    const ConfigCase cases[] = {
        {"BootConfigLacking", std::string(names::kSdkConfigMissingMember) + names::kSdkConfigTextF},
        {"BootConfigWrongType", std::string(names::kSdkConfigWrongType) + names::kSdkConfigNumber},
    };
    for (const ConfigCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        // SetUp runs once for both cases, so the calls and the facade are reset here; otherwise
        // the checks for no start could see what the other case left behind.
        World().calls.clear();
        game::PelladromeScriptApi::ResetForTesting();
        PelladromeBootstrap::configClassName = c.className;
        LogCapture log;
        // The error does not reach the test as an exception: Boot returns normally and the raise
        // shows up as one log line.
        Boot();
        EXPECT_EQ(log.Count(c.error), 1) << log.All();
        EXPECT_EQ(InitializeCall(), "<none>");
        // The facade itself does not exist yet, so the configuration is read in full before
        // anything of the SDK is created.
        EXPECT_EQ(game::PelladromeScriptApi::GetInstance(), nullptr);
    }
}

TEST_F(BootstrapTest, UserAndLoginEventsStoreTheFacadesIdAndNameAfterItsWarningsBeforeReady)
{
    PelladromeBootstrap* boot = Boot();
    Ready(false);
    // Opened after Boot, so warnings written during the start are not counted.
    LogCapture log;
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventUserChanged));
    EXPECT_EQ(boot->userId, -1);
    // The user event asks for the id alone, which gives one warning.
    EXPECT_EQ(log.Count(names::UserNotReadyWarning), 1);
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventLoginComplete));
    EXPECT_EQ(boot->userId, -1);
    EXPECT_EQ(boot->userName, nullptr);
    // The login event asks for the id and the name, so two more warnings join the first: 1 + 2 =
    // 3.
    EXPECT_EQ(log.Count(names::UserNotReadyWarning), 3);
    EXPECT_EQ(CallsStartingWith("_GetUserId"), 0) << "nothing asked of the SDK before it is ready";

    Ready(true);
    World().answers["_GetUserId"] = "77";
    World().answers["_GetUsername"] = "ada";
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventUserChanged));
    EXPECT_EQ(boot->userId, 77);
    EXPECT_EQ(log.Count(std::string(names::kLogSdkEventPrefix) + names::kSdkEventUserChanged +
                        names::kLogSdkUserIdInfix + "77"),
              1);
    // The id changes between the events, so 78 below shows that the login event asks again and
    // does not reuse the stored 77.
    World().answers["_GetUserId"] = "78";
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventLoginComplete));
    EXPECT_EQ(boot->userId, 78);
    EXPECT_EQ(ravlex::StringToUtf8(boot->userName), "ada");
    EXPECT_EQ(log.Count(std::string(names::kLogSdkUserNamePrefix) + "ada"), 1);
    // Two of each: one sent before the SDK was ready and one after. Events are forwarded in both
    // states.
    EXPECT_EQ(Calls(Forwarded(names::kSdkEventUserChanged)), 2);
    EXPECT_EQ(Calls(Forwarded(names::kSdkEventLoginComplete)), 2);
}

TEST_F(BootstrapTest, TheNotificationCountReachesTheMenusBadgeAndNothingHappensWithoutTheMenu)
{
    PelladromeBootstrap* boot = Boot();
    Ready(true);
    World().answers["_GetNotificationCount"] = "5";
    LogCapture log;
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventNotificationCount));
    // The line is written before the menu matters: it appears although there is no badge to
    // update.
    EXPECT_EQ(log.Count(names::kLogSdkNotificationCount), 1);
    EXPECT_TRUE(boot_test::BadgeProbe::Shown().empty());
    EXPECT_EQ(CallsStartingWith("_GetNotificationCount"), 0) << "without the menu the count is not asked for";

    // The bootstrap finds the badge's receiver through an object of this name, so the probe has to
    // sit on it.
    AddScriptOf<boot_test::BadgeProbe>(ScriptObject(names::UiCameraName));
    boot->OnSdkEvent(ravlex::StringNew(names::kSdkEventNotificationCount));
    EXPECT_EQ(boot_test::BadgeProbe::Shown(), std::vector<int32_t>{5});
    Ready(false);
    // Called directly, without an event: the badge gets a second count, but the number of forwards
    // below stays at two, one for each event sent.
    boot->RefreshNotificationBadge();
    EXPECT_EQ(boot_test::BadgeProbe::Shown(), (std::vector<int32_t>{5, 0})) << "0 before the SDK is ready";
    EXPECT_EQ(Calls(Forwarded(names::kSdkEventNotificationCount)), 2);
}

TEST_F(BootstrapTest, EveryEventIsForwardedOnceAndNamesOutsideTheTableOnlyThat)
{
    PelladromeBootstrap* boot = Boot();
    Ready(true);
    // Drops the start-up's calls, so the size checked below counts what the events alone caused.
    World().calls.clear();
    // 64 * 1024 = 65536 characters. The forward is compared in full, so a name cut short on the
    // way would not match.
    const std::string huge(64 * 1024, 'e');
    const std::string others[] = {names::kSdkEventLogged1, names::kSdkEventLogged2, names::kSdkEventLogged3,
                                  "PELK_API_EVENT_SOMETHING_NEW", "", huge};
    LogCapture log;
    for (const std::string& name : others)
        boot->OnSdkEvent(ravlex::StringNew(name.c_str()));
    // The empty name counts too and is forwarded as _ConfirmMessageReceived(""). The message is
    // cut to 40 characters to keep the long name out of a failure report.
    for (const std::string& name : others)
        EXPECT_EQ(Calls(Forwarded(name)), 1) << name.substr(0, 40);
    EXPECT_EQ(World().calls.size(), std::size(others)) << "nothing but the forwards";
    // The three logged events write their own line; the others none.
    EXPECT_EQ(log.Count(std::string(names::kLogSdkEventPrefix) + names::kSdkEventLogged2), 1);
    // Six events went in and the prefix is found three times, once for each logged name.
    EXPECT_EQ(log.Count(names::kLogSdkEventPrefix), 3);
}

TEST_F(BootstrapTest, ThePortalOpensWithAnEmptyTargetOnlyOnceTheSdkIsReady)
{
    Boot();
    Ready(false);
    PelladromeBootstrap::OpenPortal();
    // A prefix search, so a call with any target would be noticed.
    EXPECT_EQ(CallsStartingWith("_OpenPelladrome"), 0);
    Ready(true);
    PelladromeBootstrap::OpenPortal();
    EXPECT_EQ(Calls("_OpenPelladrome(\"\")"), 1);
}

TEST_F(BootstrapTest, TheServicesMakeOneKeptSdkObjectOutsideTheRootWhoseBootstrapStartedTheSdk)
{
    // This test starts from the regular class name instead of BootConfig, as the services
    // themselves do.
    PelladromeBootstrap::configClassName = names::kSdkConfigClassName;
    game::GameServices* services = game::GameServices::Instance();
    services->Initialize();
    // The second call must change nothing: the counts below stay at one bootstrap and one
    // _Initialize call.
    services->Initialize();
    TavixEngine::GameObject* sdk = Find(names::kSdkObjectName);
    ASSERT_TRUE(TavixEngine::Alive(sdk));
    EXPECT_TRUE(Kept(sdk));
    // Without a parent the object does not share the fate of the services' root.
    EXPECT_EQ(TransformOf(sdk)->GetParent(), nullptr);
    EXPECT_EQ(sdk->GetComponentsOfType(game::TypeOf<PelladromeBootstrap>())->Length(), 1);
    EXPECT_EQ(CallsStartingWith("_Initialize("), 1);
    EXPECT_NE(game::PelladromeScriptApi::GetInstance(), nullptr);
}

TEST_F(BootstrapTest, TheConfigurationClassTakesItsMembersFromTheSettings)
{
    // The host setting is left out on purpose of this list, so get_TextD has to fall back to its
    // default while its neighbours return what was set.
    services_test::g_prefs = {
        {names::PublisherGameIdSetting, "73105"},      {names::PublisherApiKeySetting, "key-x"},
        {names::PublisherTextASetting, "text-a"},      {names::PublisherTextBSetting, "text-b"},
        {names::PublisherTextCSetting, "text-c"},      {names::PostKeySetting, "text-e"},
        {names::PublisherNumberSetting, "-12"},        {names::PublisherTextFSetting, "text-f"},
        {names::PublisherTextGSetting, "text-g"},      {names::PublisherMapValue1Setting, "v1"},
        {names::PublisherMapValue2Setting, "v2"},      {names::PublisherMapValue3Setting, "v3"},
    };
    using game::PublisherSettings;
    PublisherSettings::Load();
    // The getters return values stored by this call and don't read the settings again, so it is
    // repeated after each change of the settings below.
    PublisherSettings::StaticConstructor();
    EXPECT_EQ(PublisherSettings::get_GameId(), 73105);
    EXPECT_EQ(ravlex::StringToUtf8(PublisherSettings::get_ApiKey()), "key-x");
    EXPECT_EQ(ravlex::StringToUtf8(PublisherSettings::get_TextA()), "text-a");
    EXPECT_EQ(ravlex::StringToUtf8(PublisherSettings::get_TextC()), "text-c");
    EXPECT_EQ(ravlex::StringToUtf8(PublisherSettings::get_TextD()), names::PostHostDefault)
        << "the host setting is absent";
    EXPECT_EQ(ravlex::StringToUtf8(PublisherSettings::get_TextE()), "text-e");
    EXPECT_EQ(PublisherSettings::get_Number(), -12);
    EXPECT_EQ(ravlex::StringToUtf8(PublisherSettings::get_TextG()), "text-g");
    // The map's keys are constants and its values come from the settings, in the order key 1, 2,
    // 3.
    EXPECT_EQ(ravlex::StringToUtf8(game::PelladromeJson::DictionaryToJson(PublisherSettings::get_ExtraMap(), false)),
              std::string("{\"") + names::PublisherMapKey1 + "\":\"v1\",\"" + names::PublisherMapKey2 +
                  "\":\"v2\",\"" + names::PublisherMapKey3 + "\":\"v3\"}");

    // Numbers that are none, or too large for 32 bits, are 0.
    services_test::g_prefs[names::PublisherGameIdSetting] = "12ab";
    // 4294967296 is 2 to the power of 32, one more than the largest unsigned 32-bit number.
    services_test::g_prefs[names::PublisherNumberSetting] = "4294967296";
    // The earlier 73105 and -12 are replaced by 0; a text that can't be read does not leave the
    // old value standing.
    PublisherSettings::StaticConstructor();
    EXPECT_EQ(PublisherSettings::GameId, 0);
    EXPECT_EQ(PublisherSettings::Number, 0);

    // The start-up finds the class by name and hands its values on.
    PelladromeBootstrap::configClassName = names::kSdkConfigClassName;
    // The id is made readable again. The number keeps its oversized text, which doesn't matter
    // because the comparison below ends after the domain.
    services_test::g_prefs[names::PublisherGameIdSetting] = "73105";
    PublisherSettings::StaticConstructor();
    Boot();
    EXPECT_EQ(InitializeCall().rfind("_Initialize(73105,\"key-x\",domain=\"text-a\";", 0), 0u) << InitializeCall();
}

} // namespace
