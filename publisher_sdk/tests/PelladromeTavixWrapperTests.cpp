// Tests of the engine wrapper's core: the initialisation from the record, the engine pause and audio around the
// portal (waiting for the scripts' confirmation when they listen), and the forwarding of SDK events.
#include "publisher_sdk/PelladromeTavixWrapper.h"

#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkPluginCalls.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/ClassLookup.h"
#include "kits/ios/Window.h"
#include "kits/ravlex/PluginCall.h"
#include "kits/ravlex/String.h"

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using pelk::PelladromeAPI;
namespace TavixWrapper = pelk::TavixWrapper;

// The scripts' side of the SDK's exported functions, made from the native table, as a script calls them.
namespace wrapper_script_side
{
RAVLEX_PLUGIN_CALL_WRAPPERS(PELK_PLUGIN_CALLS)
}

// The native record in C layout, as the scripts' marshalling lays it out: texts are 8-byte pointers, flags and
// integers 4 bytes, each pointer aligned to 8.
static_assert(offsetof(PelkTavixSettings, domain) == 0);
static_assert(offsetof(PelkTavixSettings, debug) == 8);
static_assert(offsetof(PelkTavixSettings, manageAudioSession) == 20);
static_assert(offsetof(PelkTavixSettings, eventsProductId) == 24);
static_assert(offsetof(PelkTavixSettings, adTrackUpgrade) == 56);
static_assert(offsetof(PelkTavixSettings, autoAnalyticsMode) == 64);
static_assert(offsetof(PelkTavixSettings, messagingAppId) == 84);
static_assert(offsetof(PelkTavixSettings, deferAnalytics) == 112);
static_assert(offsetof(PelkTavixSettings, persistentWebView) == 144);
static_assert(offsetof(PelkTavixSettings, panelOrientationOverride) == 152);
static_assert(sizeof(PelkTavixSettings) == 160);

namespace
{
struct SentMessage
{
    std::string object;
    std::string method;
    std::string text;
    bool operator==(const SentMessage&) const = default;
};

std::vector<SentMessage> s_Sent;
std::vector<std::string> s_EngineCalls;

void RecordMessage(const char* object, const char* method, const char* text)
{
    s_Sent.push_back({object, method, text});
}

pelk::TavixUtilsClass s_Utils{[](bool paused) { s_EngineCalls.push_back(paused ? "pause" : "resume"); },
                              [](bool active) { s_EngineCalls.push_back(active ? "audio on" : "audio off"); }};

class PelladromeTavixWrapperTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        s_Sent.clear();
        s_EngineCalls.clear();
        pelk::setScriptMessageSender(&RecordMessage);
        ioskit::RegisterClass({pelk::kTavixUtilsClassName, "", {}, [] { return static_cast<void*>(&s_Utils); }});
    }

    void TearDown() override
    {
        PelladromeAPI::resetForTesting();
        TavixWrapper::resetForTesting();
        ioskit::UnregisterClass(pelk::kTavixUtilsClassName);
        SdkTestFixture::TearDown();
    }

    static PelkTavixSettings Record(bool manageAudio)
    {
        PelkTavixSettings record{};
        record.domain = "sdk.example.test";
        record.debug = 1;
        record.scaleButtonPosition = 1;
        record.pauseWhilePortalOpen = 1;
        record.manageAudioSession = manageAudio ? 1 : 0;
        return record;
    }

    static void RunUntil(const std::function<bool()>& done)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, done);
    }

    // Raises the event through the SDK and runs the main loop until the wrapper has seen it.
    static void Raise(const std::string& event)
    {
        ClearLog();
        PelladromeAPI::instance()->broadcastApiEvent(event);
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 1.0);
    }

    // The messages of the wrapper's warning lines.
    static std::vector<std::string> Warnings()
    {
        std::vector<std::string> warnings;
        for (const std::string& line : Log())
        {
            if (line.rfind("PELK TAVIX WRAPPER WARN ", 0) == 0)
                warnings.push_back(line.substr(line.find("> ") + 2));
        }
        return warnings;
    }

    static std::vector<std::string> Forwarded()
    {
        std::vector<std::string> texts;
        for (const SentMessage& message : s_Sent)
            texts.push_back(message.text);
        return texts;
    }
};

TEST_F(PelladromeTavixWrapperTest, OpeningWaitsForTheScriptsConfirmationAndClosingDoesNot)
{
    TavixWrapper::SetEventListener("Probe", "OnSdkEvent");
    const PelkTavixSettings record = Record(true);
    TavixWrapper::Initialize(4242, "MiXeDKey", &record);
    EXPECT_EQ(PelladromeAPI::apiKey(), "mixedkey");
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    ASSERT_TRUE(TavixWrapper::IsApiReady());

    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    // The engine keeps running until the scripts confirm; two openings leave one pending reaction.
    EXPECT_TRUE(s_EngineCalls.empty());
    EXPECT_TRUE(TavixWrapper::hasPendingOpeningCallback());
    TavixWrapper::ConfirmMessageReceived("whatever the scripts name");
    EXPECT_EQ(s_EngineCalls, (std::vector<std::string>{"audio off", "pause"}));
    EXPECT_FALSE(TavixWrapper::hasPendingOpeningCallback());
    TavixWrapper::ConfirmMessageReceived("again");
    EXPECT_EQ(s_EngineCalls.size(), 2u);

    Raise(pelk::PELK_API_EVENT_CLOSED_PELLADROME);
    EXPECT_EQ(s_EngineCalls, (std::vector<std::string>{"audio off", "pause", "audio on", "resume"}));
    // The start-up's guest takes its marker token before the ready flag.
    const std::vector<std::string> expected = {pelk::PELK_API_EVENT_READY, pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED,
                                               pelk::PELK_API_EVENT_OPENING_PELLADROME,
                                               pelk::PELK_API_EVENT_OPENING_PELLADROME,
                                               pelk::PELK_API_EVENT_CLOSED_PELLADROME};
    EXPECT_EQ(Forwarded(), expected);
    for (const SentMessage& message : s_Sent)
        EXPECT_EQ(message, (SentMessage{"Probe", "OnSdkEvent", message.text}));
    bool forwardLine = false;
    for (const std::string& line : Log())
        forwardLine = forwardLine ||
                      std::regex_match(line, std::regex(R"(PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper\.cpp:\(\d+\)> forwarding API event to Tavix PELK_API_EVENT_CLOSED_PELLADROME)"));
    EXPECT_TRUE(forwardLine);
}

TEST_F(PelladromeTavixWrapperTest, WithoutAListenerTheOpeningPausesAtOnceAndNothingIsKept)
{
    const PelkTavixSettings record = Record(false);
    TavixWrapper::Initialize(1, "k", &record);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    // Audio is left alone without manageAudioSession.
    EXPECT_EQ(s_EngineCalls, std::vector<std::string>{"pause"});
    EXPECT_FALSE(TavixWrapper::hasPendingOpeningCallback());
    EXPECT_TRUE(s_Sent.empty());
    // Events before the listener were neither forwarded nor kept: setting it sends nothing.
    TavixWrapper::SetEventListener("Late", "OnSdkEvent");
    ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 1.0);
    EXPECT_TRUE(s_Sent.empty());
    Raise("PELK_API_EVENT_USER_CHANGED");
    EXPECT_EQ(s_Sent, (std::vector<SentMessage>{{"Late", "OnSdkEvent", "PELK_API_EVENT_USER_CHANGED"}}));
    EXPECT_TRUE(TavixWrapper::IsApiReady());
}

TEST_F(PelladromeTavixWrapperTest, WithoutTheEngineUtilitiesThePortalWarnsAndDoesNotPause)
{
    const PelkTavixSettings record = Record(true);
    TavixWrapper::Initialize(1, "k", &record);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    ioskit::UnregisterClass(pelk::kTavixUtilsClassName);
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    EXPECT_TRUE(s_EngineCalls.empty());
    std::vector<std::string> warnings = Warnings();
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unable to find PelkTavixUtils class!",
                                                  "Unable to find PelkTavixUtils class!"}));

    // A class that does not answer the two operations.
    static pelk::TavixUtilsClass s_Mute;
    ioskit::RegisterClass({pelk::kTavixUtilsClassName, "", {}, [] { return static_cast<void*>(&s_Mute); }});
    Raise(pelk::PELK_API_EVENT_CLOSED_PELLADROME);
    warnings = Warnings();
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unable to find PelkTavixUtils.tavixSetAudioSessionActive method",
                                                  "Unable to find PelkTavixUtils.tavixPause method"}));
    EXPECT_TRUE(s_EngineCalls.empty());
}

TEST_F(PelladromeTavixWrapperTest, TheRecordsFlagsBecomeTheWrappersState)
{
    PelkTavixSettings record = Record(true);
    record.scaleButtonPosition = 0;
    record.pauseWhilePortalOpen = 0;
    TavixWrapper::Initialize(1, nullptr, &record);
    const pelk::TavixPortalFlags flags = TavixWrapper::portalFlags();
    EXPECT_FALSE(flags.scaleButtonPosition);
    EXPECT_FALSE(flags.pauseWhilePortalOpen);
    EXPECT_TRUE(flags.manageAudioSession);
    EXPECT_EQ(PelladromeAPI::apiKey(), "");
    EXPECT_FALSE(TavixWrapper::IsApiReady());
}

TEST_F(PelladromeTavixWrapperTest, TheScriptsReachTheEntryPointsByTheirExportedNames)
{
    pelk::RegisterPelkPluginCalls();
    using ListenerCall = void(const char*, const char*);
    using ConfirmCall = void(const char*);
    using ReadyCall = int32_t();
    auto* setListener = reinterpret_cast<ListenerCall*>(const_cast<void*>(
        ravlex::ScriptRuntimeResolvePluginFunction("_SetEventListener", ravlex::InternalCallTypeTag<ListenerCall>())));
    auto* confirm = reinterpret_cast<ConfirmCall*>(const_cast<void*>(ravlex::ScriptRuntimeResolvePluginFunction(
        "_ConfirmMessageReceived", ravlex::InternalCallTypeTag<ConfirmCall>())));
    auto* isReady = reinterpret_cast<ReadyCall*>(const_cast<void*>(
        ravlex::ScriptRuntimeResolvePluginFunction("_IsApiReady", ravlex::InternalCallTypeTag<ReadyCall>())));
    ASSERT_NE(setListener, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(isReady, nullptr);
    setListener("Probe", "OnSdkEvent");
    const PelkTavixSettings record = Record(false);
    TavixWrapper::Initialize(3, "k", &record);
    EXPECT_EQ(isReady(), 0);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    EXPECT_EQ(isReady(), 1);
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    loop.RunUntil(loop.Now() + 1.0);
    EXPECT_EQ(s_Sent, (std::vector<SentMessage>{{"Probe", "OnSdkEvent", pelk::PELK_API_EVENT_READY},
                                                {"Probe", "OnSdkEvent", pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED}}));
    Raise(pelk::PELK_API_EVENT_OPENING_PELLADROME);
    EXPECT_TRUE(s_EngineCalls.empty());
    confirm(nullptr);
    EXPECT_EQ(s_EngineCalls, std::vector<std::string>{"pause"});
}

TEST_F(PelladromeTavixWrapperTest, TheScriptsInitialiseWithTheRecordByAddress)
{
    pelk::RegisterPelkPluginCalls();
    PelkTavixSettingsRecord record;
    record.domain = ravlex::StringNew("sdk.example.test");
    record.debug = 2;
    record.scaleButtonPosition = false;
    record.pauseWhilePortalOpen = true;
    record.manageAudioSession = true;
    record.appleId = ravlex::StringNew("apple-\xc3\xa9");
    record.adTrackUpgrade = true;
    record.manageSharedCache = false;
    record.messagingAppId = -41;
    record.messagingOptionsJSON = ravlex::StringNew(R"({"messaging.channels": ["a", "b", "a"], "other": 1})");
    record.persistentWebView = true;
    wrapper_script_side::Initialize(4242, ravlex::StringNew("MiXeDKey"), &record);

    EXPECT_EQ(PelladromeAPI::gameId(), 4242);
    EXPECT_EQ(PelladromeAPI::apiKey(), "mixedkey");
    const pelk::PelkUtils::Json& settings = PelladromeAPI::settings();
    EXPECT_EQ(settings.at("domain"), "sdk.example.test");
    EXPECT_EQ(settings.at("debug"), 2);
    EXPECT_EQ(settings.at("apple_id"), "apple-\xc3\xa9");
    EXPECT_EQ(settings.at(pelk::messaging_app_id), -41);
    EXPECT_EQ(settings.at(pelk::adtrack_upgrade), true);
    EXPECT_EQ(settings.at("manage_shared_cache"), false);
    EXPECT_EQ(settings.at("PELK_OPTION_PERSISTENT_WEBVIEW"), true);
    EXPECT_EQ(settings.at("PELK_OPTION_DEFER_ANALYTICS"), false);
    // A null script text crosses as null, which the wrapper takes as the empty text.
    EXPECT_EQ(settings.at("panel_orientation_override"), "");
    EXPECT_EQ(settings.at("messaging.channels"), pelk::PelkUtils::Json::array({"a", "b"}));
    EXPECT_FALSE(settings.contains("other"));
    const pelk::TavixPortalFlags flags = TavixWrapper::portalFlags();
    EXPECT_FALSE(flags.scaleButtonPosition);
    EXPECT_TRUE(flags.pauseWhilePortalOpen);
    EXPECT_TRUE(flags.manageAudioSession);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    EXPECT_TRUE(wrapper_script_side::IsApiReady());
}

TEST_F(PelladromeTavixWrapperTest, ANullRecordCrossesAsNullAndLeavesTheFlagsAsTheyWere)
{
    pelk::RegisterPelkPluginCalls();
    wrapper_script_side::Initialize(7, nullptr, nullptr);
    EXPECT_EQ(PelladromeAPI::gameId(), 7);
    EXPECT_EQ(PelladromeAPI::apiKey(), "");
    EXPECT_TRUE(PelladromeAPI::settings().empty());
    const pelk::TavixPortalFlags flags = TavixWrapper::portalFlags();
    EXPECT_TRUE(flags.scaleButtonPosition);
    EXPECT_TRUE(flags.pauseWhilePortalOpen);
    EXPECT_FALSE(flags.manageAudioSession);
}

TEST_F(PelladromeTavixWrapperTest, TheWrappersWindowIsTheKeyWindow)
{
    const pelk::PelladromeTavixWrapper wrapper;
    ASSERT_EQ(ioskit::Window::KeyWindow(), nullptr);
    EXPECT_EQ(wrapper.tavixWindow(), nullptr);
    ioskit::Window first(ioskit::Rect{{0, 0}, {320, 480}});
    ioskit::Window second(ioskit::Rect{{0, 0}, {480, 320}});
    second.MakeKeyAndVisible();
    EXPECT_EQ(wrapper.tavixWindow(), &second);
    first.MakeKeyAndVisible();
    EXPECT_EQ(wrapper.tavixWindow(), &first);
}

TEST_F(PelladromeTavixWrapperTest, LargeAndBrokenScriptTextsCrossWholeAndStayWritable)
{
    pelk::RegisterPelkPluginCalls();
    const std::string large(1u << 20, 'q');
    PelkTavixSettingsRecord record;
    record.domain = ravlex::StringNew(large.c_str());
    // A lone high surrogate between two letters: no UTF-16 text of a character, whatever UTF-8 it becomes.
    const char16_t broken[] = {u'a', char16_t(0xD800), u'b'};
    record.appleId = ravlex::StringNewUtf16(broken, 3);
    record.messagingOptionsJSON = ravlex::StringNew(std::string(10000, '[').c_str());
    wrapper_script_side::Initialize(5, ravlex::StringNew("K"), &record);
    const pelk::PelkUtils::Json& settings = PelladromeAPI::settings();
    EXPECT_EQ(settings.at("domain").get<std::string>(), large);
    const std::string apple = settings.at("apple_id").get<std::string>();
    ASSERT_GE(apple.size(), 2u);
    EXPECT_EQ(apple.front(), 'a');
    EXPECT_EQ(apple.back(), 'b');
    EXPECT_NO_THROW((void)settings.dump());
    // Options nested past the parser's bound are refused, and the initialisation went on.
    for (const auto& [key, value] : settings.items())
        EXPECT_NE(key.rfind("messaging.", 0), 0u) << key;
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    EXPECT_TRUE(TavixWrapper::IsApiReady());
}

// What the user entry points answer, as the scripts see them.
struct UserAnswers
{
    std::optional<std::string> username;
    bool guest = false;
    bool plus = false;
    int32_t notifications = 0;
    bool guild = false;
    int64_t id = 0;
    std::optional<std::string> token;
    bool operator==(const UserAnswers&) const = default;
};

std::ostream& operator<<(std::ostream& out, const UserAnswers& a)
{
    return out << a.username.value_or("(none)") << " guest=" << a.guest << " plus=" << a.plus
               << " notifications=" << a.notifications << " guild=" << a.guild << " id=" << a.id
               << " token=" << a.token.value_or("(none)");
}

std::optional<std::string> ScriptText(ravlex::String* text)
{
    return text != nullptr ? std::optional<std::string>(ravlex::StringToUtf8(text)) : std::nullopt;
}

UserAnswers AskEntryPoints()
{
    namespace script = wrapper_script_side;
    return {ScriptText(script::GetUsername()), script::IsGuest(), script::HasPelkPlus(),
            script::GetNotificationCount(), script::HasUnreadGuildMessages(), script::GetUserId(),
            ScriptText(script::GetGameAuthToken())};
}

TEST_F(PelladromeTavixWrapperTest, TheUserEntryPointsAnswerWhatTheActiveUserHolds)
{
    pelk::RegisterPelkPluginCalls();
    // Without an instance the core API answers nothing.
    EXPECT_EQ(AskEntryPoints(), UserAnswers{});

    // Before the ready flag: the active user is the guest not yet loaded.
    std::mutex holdMutex;
    std::condition_variable holdWake;
    bool held = true;
    pelk::PelkUtils::runOnCoreDataThread([&] {
        std::unique_lock<std::mutex> lock(holdMutex);
        holdWake.wait(lock, [&] { return !held; });
    });
    const PelkTavixSettings record = Record(false);
    TavixWrapper::Initialize(3, "k", &record);
    EXPECT_FALSE(PelladromeAPI::ready());
    EXPECT_EQ(AskEntryPoints(), (UserAnswers{std::nullopt, true, false, 0, false, 0, std::nullopt}));
    {
        std::lock_guard<std::mutex> lock(holdMutex);
        held = false;
    }
    holdWake.notify_all();
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    EXPECT_EQ(AskEntryPoints(), (UserAnswers{"Guest", true, false, 0, false, 0, "Nobody_Match_Sign_Tag"}));

    pelk::PelkActiveUser& user = pelk::PelkActiveUser::sharedActive();
    user.loginActiveUser(pelk::PelkUtils::Json::parse(
        R"({"data": {"id": 77, "username": "ada", "premium": true, "notifications_count": 3}, "token": "tokA"})"));
    user.updateNotificationCount(1, "chat", std::string("guild"));
    pelk::PelkUtils::waitForCoreDataThread();
    ClearLog();
    EXPECT_EQ(AskEntryPoints(), (UserAnswers{"ada", false, true, 3, true, 77, "tokA"}));
    std::vector<std::string> lines;
    // The wrapper's own lines; the login's events may still be on their way meanwhile.
    for (const std::string& line : Log())
        if (line.find("PELK TAVIX WRAPPER") == 0)
            lines.push_back(std::regex_replace(line, std::regex(R"(:\(\d+\)>)"), ">"));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper.cpp> API: Getting username",
                         "PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper.cpp> API: checking for guest",
                         "PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper.cpp> API: getting user id",
                         "PELK TAVIX WRAPPER DEBUG <PelladromeTavixWrapper.cpp> API: getting game auth token"}));
}

TEST_F(PelladromeTavixWrapperTest, TextResultsAreHeapCopiesAndANullCharacterTokenIsTheEmptyText)
{
    pelk::RegisterPelkPluginCalls();
    const PelkTavixSettings record = Record(false);
    TavixWrapper::Initialize(3, "k", &record);
    RunUntil([] { return TavixWrapper::IsApiReady(); });
    using TextCall = char*();
    auto* getUsername = reinterpret_cast<TextCall*>(const_cast<void*>(
        ravlex::ScriptRuntimeResolvePluginFunction("_GetUsername", ravlex::InternalCallTypeTag<TextCall>())));
    ASSERT_NE(getUsername, nullptr);
    char* first = getUsername();
    char* second = getUsername();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "Guest");
    EXPECT_NE(first, second);
    // The caller owns each copy.
    std::free(first);
    std::free(second);

    wrapper_script_side::SetCharacterToken(ravlex::StringNew("ch1"));
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(pelk::PelkActiveUser::sharedActive().getCharacterToken(), "ch1");
    ClearLog();
    wrapper_script_side::SetCharacterToken(nullptr);
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(pelk::PelkActiveUser::sharedActive().getCharacterToken(), "");
    EXPECT_EQ(pelk::PelkUserDefaults::globalUserDefaults().stringForKey("character_token"), "");
    bool updatedLine = false;
    for (const std::string& line : Log())
        updatedLine = updatedLine || (line.find("PelkServices.cpp") != std::string::npos &&
                                      line.find("> Character token updated") != std::string::npos);
    EXPECT_TRUE(updatedLine);
}
}

#include "publisher_sdk/PelkAnalyticsManager.h"
#include "publisher_sdk/PelkMessagingWrapper.h"

#include <thread>

namespace
{
std::mutex s_ThreadedMutex;
std::vector<SentMessage> s_ThreadedSent;
std::vector<std::thread::id> s_ThreadedSenders;

void RecordFromAnyThread(const char* object, const char* method, const char* text)
{
    std::lock_guard<std::mutex> lock(s_ThreadedMutex);
    s_ThreadedSent.push_back({object, method, text});
    s_ThreadedSenders.push_back(std::this_thread::get_id());
}

TEST_F(PelladromeTavixWrapperTest, AButtonActionReachesTheNamedObjectFromThePackagesThread)
{
    pelk::setDebug(true);
    pelk::setScriptMessageSender(&RecordFromAnyThread);
    pelk::PelkAnalyticsManager::resetForTesting();
    pelk::PelkAnalyticsManager& manager = pelk::PelkAnalyticsManager::sharedManager();
    const pelk::PelkUtils::Json settings = {{"messaging_app_id", 7}, {"messaging_api_key", "mkey"}};
    pelk::PelkUtils::runOnCoreDataThread([&] { manager.initialize(settings); });
    pelk::PelkUtils::waitForCoreDataThread();
    const std::shared_ptr<pelk::packages::MessagingClient> client = manager.messagingWrapper().messagingClient();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->loadResources(
        R"({"in_app_messages": [{"trigger": "Pelladrome.RawData.fight_end", "button_action": "open_shop"}]})"));
    TavixWrapper::SetMessagingButtonCallback("Shop", "OnAction");
    pelk::PelkUtils::waitForCoreDataThread();
    manager.addEvent(pelk::PelkUtils::Json::object(), "fight_end");
    pelk::PelkUtils::waitForCoreDataThread();
    client->waitUntilIdle();
    {
        std::lock_guard<std::mutex> lock(s_ThreadedMutex);
        EXPECT_EQ(s_ThreadedSent, (std::vector<SentMessage>{{"Shop", "OnAction", "open_shop"}}));
        ASSERT_EQ(s_ThreadedSenders.size(), 1u);
        EXPECT_NE(s_ThreadedSenders[0], std::this_thread::get_id());
        s_ThreadedSent.clear();
        s_ThreadedSenders.clear();
    }
    bool logged = false;
    for (const std::string& line : Log())
        logged = logged || line.find("forwarding messaging button action to Tavix open_shop") != std::string::npos;
    EXPECT_TRUE(logged);
    pelk::PelkAnalyticsManager::resetForTesting();
}
}
