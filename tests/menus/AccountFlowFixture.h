// AccountFlowFixture: the account screens' world in the player loop: the online manager with a recording transport
// in place of the web (a test answers each request), the SDK's natives recorded (the connectivity probe and the
// remote flag answer what the test sets), the level loads recorded through the application's hooks, the analytics
// sends heard by name, and the local clock fixed so the account screen's generator has a known seed.
#pragma once

#include "tests/services/LegacyAnimationScene.h"
#include "tests/services/OnlineFixture.h"

#include "game/sdk/tests/SdkFacadeFixture.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/ConnectionRetryScreen.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendTransport.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"

#include "platform_ios/tests/gamecenter/SocialPlatformReset.h"
#include "scripting/ApplicationScriptHooks.h"
#include "tests/support/LogCapture.h"
#include "scripting/script/GameCenterBindings.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace account_flow_test {

// Each Send as "PATH name=value ..." in the call's field order.
struct RecordingTransport : ravlex::Object, game::BackendTransport {
    RecordingTransport() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RecordingTransport, ravlex::Object)

    ravlex::List<game::TransportCallback*>* callbacks = nullptr;

    ravlex::Object* Send(ravlex::String* path, game::BackendFields* fields, game::TransportCallback* done) override;
};

inline std::vector<std::string> g_sent;
// "name" or "name (additive)" per level load, in order.
inline std::vector<std::string> g_loads;
inline std::string g_loadedLevel;
inline std::vector<std::string> g_events;

// The fixed instant the local clock reads: 2030-01-01T00:00:00Z.
inline constexpr int64_t kClockTicks = ravlex::DateTime::kUnixEpochTicks + 1893456000LL * 10000000LL;
inline int64_t FixedTicks() { return kClockTicks; }

inline AsyncOperation* RecordLoad(const std::string& name, int32_t, bool additive, bool)
{
    g_loads.push_back(additive ? name + " (additive)" : name);
    return nullptr;
}
inline std::string LoadedLevel() { return g_loadedLevel; }
// The social platform's natives answer no player and nothing else, so the achievements' sign-in does nothing.
template <class Fn>
struct QuietNative;
template <class R, class... A>
struct QuietNative<R(A...)> {
    static R Call(A...)
    {
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};
// Every SDK native recorded; outside the fixture, whose base has a member of the recorder's name.
inline void RegisterRecordingNatives()
{
    static const bool registered = [] {
        using namespace sdk_facade_tests;
        SDK_PLUGIN_CALLS(SDK_FACADE_REGISTER)
        SDK_FACADE_PLUGIN_CALLS(SDK_FACADE_REGISTER)
#define ACCOUNT_FLOW_QUIET(id, signature, type) ravlex::RegisterInternalCall<type>(signature, &QuietNative<type>::Call);
        TAVIX_GAMECENTER_CALLS(ACCOUNT_FLOW_QUIET)
#undef ACCOUNT_FLOW_QUIET
        return true;
    }();
    (void)registered;
    ResetSocialPlatformForTest();
}
inline int32_t IPhonePlatform() { return 8; }
inline void IgnoreCommon(game::AnalyticsProperties*) {}
inline void RecordEvent(ravlex::String* name, game::AnalyticsProperties*)
{
    g_events.push_back(ravlex::StringToUtf8(name));
}

} // namespace account_flow_test

RAVLEX_DECLARE_CLASS(account_flow_test::RecordingTransport)

class AccountFlowTest : public LegacyAnimationScene<OnlineTest>
{
protected:
    void SetUp() override
    {
        account_flow_test::RegisterRecordingNatives();
        ravlex::SetUtcNowTicksSource(&account_flow_test::FixedTicks);
        LegacyAnimationScene<OnlineTest>::SetUp();
        account_flow_test::g_sent.clear();
        account_flow_test::g_loads.clear();
        account_flow_test::g_events.clear();
        account_flow_test::g_loadedLevel.clear();
        savedHooks = GetApplicationScriptHooks();
        ApplicationScriptHooks hooks = savedHooks;
        hooks.loadLevel = &account_flow_test::RecordLoad;
        hooks.getLoadedLevelName = &account_flow_test::LoadedLevel;
        hooks.getRuntimePlatform = &account_flow_test::IPhonePlatform;
        SetApplicationScriptHooks(hooks);
        sdk_facade_tests::World() = sdk_facade_tests::FacadeWorld{};
        game::PelladromeScriptApi::ResetForTesting();
        game::PelladromeScriptSettings::ResetForTesting();
        game::PelladromeNativeBridge::Load();
        game::PelladromeScriptApi::Initialize(4242, T("key"));
        game::AnalyticsEvents::SetSinks(&account_flow_test::IgnoreCommon, &account_flow_test::RecordEvent);
        // The analytics' common properties read the items and statistics documents: one item, no levels.
        ListText(std::string(game::names::kConfigFolder) + "/" + game::names::kConfigItems,
                 std::string("{\"") + game::names::kItemUpgradeA +
                     "\":{\"currency\":\"coins\",\"levelled\":\"true\",\"levels\":[{\"level_price\":11}]}}");
        ListText(std::string(game::names::kConfigFolder) + "/" + game::names::StatsConfigName,
                 R"({"second_numbers":{"levels":[]},"third_numbers":{"levels":[]},"first_numbers":{"levels":[]},)"
                 R"("named_values":{"by_level":[]}})");
        Reachable(true);
        RemoteFlag(false);
    }
    void TearDown() override
    {
        game::AnalyticsEvents::SetSinks(nullptr, nullptr);
        game::PelladromeScriptApi::ResetForTesting();
        game::PelladromeScriptSettings::ResetForTesting();
        SetApplicationScriptHooks(savedHooks);
        LegacyAnimationScene<OnlineTest>::TearDown();
        ravlex::SetUtcNowTicksSource(nullptr);
    }

    static void Reachable(bool reachable)
    {
        sdk_facade_tests::World().answers["_CheckInternetConnection"] = reachable ? "1" : "0";
    }
    static void RemoteFlag(bool allowed)
    {
        sdk_facade_tests::World().answers["_GetResourceAsBool"] = allowed ? "1" : "0";
    }
    // How often the connectivity probe ran.
    // An info popup's prefab under the name: the twelve pages under an InfoPopup, each page inactive.
    TavixEngine::GameObject* InfoPopupPrefab(const char* name)
    {
        TavixEngine::GameObject* prefab = ScriptObject(name);
        auto* popup = AddScriptOf<game::InfoPopup>(prefab);
        TavixEngine::GameObject** pages[] = {&popup->page0, &popup->page1, &popup->page2,  &popup->page3,
                                             &popup->page4, &popup->page5, &popup->page6,  &popup->page7,
                                             &popup->page8, &popup->page9, &popup->page10, &popup->page11};
        for (size_t i = 0; i < std::size(pages); ++i)
            *pages[i] = ScriptObject(("Page" + std::to_string(i)).c_str(), prefab, false);
        return prefab;
    }
    static int ProbeCount()
    {
        int count = 0;
        for (const std::string& call : sdk_facade_tests::World().calls)
            count += call == "_CheckInternetConnection()";
        return count;
    }

    // The started manager with the recording transport in place of the web one.
    game::OnlineManager* RecordedManager()
    {
        game::OnlineManager* manager = StartedManager();
        recorder = ravlex::New<account_flow_test::RecordingTransport>();
        recorder->callbacks = ravlex::New<ravlex::List<game::TransportCallback*>>();
        game::BackendApi::SetTransport(recorder);
        return manager;
    }
    // The transport's answer to the index-th request.
    void Reply(int32_t index, int32_t code, const std::string& text)
    {
        ASSERT_LT(index, recorder->callbacks->Count());
        recorder->callbacks->get_Item(index)->Invoke(code, T(text.c_str()));
    }
    // A new account's profile, as the backend answers it: every level 0, no entries.
    static constexpr const char* kEmptyProfile =
        "{\"level1\":0,\"level2\":0,\"level3\":0,\"level4\":0,\"value5\":0,\"value6\":0,\"value7\":0,"
        "\"value8\":0,\"entries\":[],\"timed_items\":[]}";
    void ReplyAccount(int32_t index, const std::string& session, const std::string& name, int64_t balance)
    {
        Reply(index, 1,
              "{\"error\":false,\"data\":{\"session\":\"" + session + "\",\"text_a\":\"" + name +
                  "\",\"number_a\":0,\"number_b\":0,\"balance\":" + std::to_string(balance) +
                  ",\"profile\":" + kEmptyProfile + ",\"text_c\":null}}");
    }
    void ReplyError(int32_t index, const std::string& message)
    {
        Reply(index, 1, "{\"error\":true,\"data\":{\"messages\":[\"" + message + "\"]}}");
    }

    // The sign-in's fields in the client's order: the empty session first.
    static std::string SignInLine(const std::string& name)
    {
        return std::string(game::names::kPathSignIn) + " " + game::names::kFieldSession + "= " +
               game::names::kFieldSignIn1 + "= " +
               game::names::kFieldSignIn2 + "=" + name + " " + game::names::kFieldSignIn3 + "= " +
               game::names::kFieldSignIn4 + "=" + game::names::NewAccountKind;
    }

    // The connection-error overlay as the scene loader adopts it (under its name in the holder) over the level, and
    // its retry pressed: whether the overlay is gone after the delayed destroys and the retry logged the line.
    struct RetryOutcome {
        bool overlayGone = false;
        bool logged = false;
    };
    RetryOutcome RetryOverOverlay(const char* level, const char* expectedLog)
    {
        account_flow_test::g_loadedLevel = level;
        TavixEngine::GameObject* overlay = ScriptObject(game::names::ConnectionErrorSceneName,
                                                        game::GameServices::Instance()->GetSceneLoader()->holder);
        auto* retry = AddScriptOf<game::ConnectionRetryScreen>(ScriptObject("Retry", overlay));
        LogCapture log;
        retry->Retry();
        RunDelayedDestroys();
        return {!TavixEngine::Alive(overlay), log.Contains(expectedLog)};
    }

    game::PrefsStore* Prefs() { return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>(); }
    std::string PrefText(const char* key)
    {
        ravlex::String* value = Prefs()->GetString(T(key));
        return value != nullptr ? ravlex::StringToUtf8(value) : "<none>";
    }
    // The names the account screen's generator draws after construction on the fixed clock: the prefix, then
    // characters of the alphabet drawn uniformly by the runtime's generator seeded with the low 32 bits of the
    // local time's ticks.
    static std::vector<std::string> DrawnNames(int count)
    {
        auto* random = ravlex::New<ravlex::Random>(static_cast<int32_t>(ravlex::DateTime::Now().Ticks()));
        const std::string alphabet = game::names::AccountCodeAlphabet;
        std::vector<std::string> drawn;
        for (int i = 0; i < count; ++i)
        {
            std::string name = game::names::AccountCodePrefix;
            while (name.size() < 9)
                name += alphabet[static_cast<size_t>(random->Next(0, static_cast<int32_t>(alphabet.size())))];
            drawn.push_back(name);
        }
        return drawn;
    }

    ApplicationScriptHooks savedHooks;
    account_flow_test::RecordingTransport* recorder = nullptr;
};
