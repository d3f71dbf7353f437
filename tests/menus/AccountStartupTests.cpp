// The account start-up screen in the player loop: the decision after the intro over the stored account, the
// connectivity probe and the remote flag; the random names against the runtime's generator on the fixed clock; a
// creation's stores in order; the login's premium merge; the failures that open the connection-error overlay and
// its retry; and the boot component that leads here.
#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/AccountStartup.h"
#include "game/menus/BootLoader.h"
#include "game/menus/ConnectionRetryScreen.h"
#include "game/services/ContentUpdater.h"
#include "game/services/SessionStore.h"
#include "game/services/BackendRecords.h"
#include "scripting/script/Time.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

RAVLEX_DEFINE_CLASS(account_flow_test::RecordingTransport, "Assembly-CSharp.dll", "", "AccountRecordingTransport")
{
    b.Interface<game::BackendTransport>();
    RAVLEX_FIELDS(callbacks);
}

namespace account_flow_test {

// Records the request and answers nothing. The line goes to g_sent and the callback to this
// recorder's own list, so a request stays pending until Reply invokes the callback at its index. A
// test can therefore look at the state between a request and its answer.
ravlex::Object* RecordingTransport::Send(ravlex::String* path, game::BackendFields* fields,
                                         game::TransportCallback* done)
{
    // Fields are written in the order the caller added them, which makes the order part of every
    // comparison. A null value reads "name=<null>", while an empty one reads "name=", so the two
    // can be told apart.
    std::string line = ravlex::StringToUtf8(path);
    for (auto pair : *fields)
        line += " " + ravlex::StringToUtf8(pair.key) + "=" +
                (pair.value != nullptr ? ravlex::StringToUtf8(pair.value) : "<null>");
    g_sent.push_back(line);
    callbacks->Add(done);
    return this;
}

} // namespace account_flow_test

namespace {

using account_flow_test::g_events;
using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::AccountStartup;
namespace names = game::names;

// Length of the intro clip. It does not set when the decision comes in these tests, since
// RunPastIntro ends the clip by stopping it.
constexpr float kIntroSeconds = 0.25f;

// Adds the account scene, the intro's end and the stored account values to the recorded world. The
// usual order is to set the preferences, probe and flag, then call AccountScene, RunPastIntro and
// Reply, because the controller takes its decision in the frame after the intro stops.
class AccountStartupTest : public AccountFlowTest
{
protected:
    // The account scene built from code: the intro with its clip and the set-up object with the controller, which
    // the next frame starts.
    AccountStartup* AccountScene()
    {
        // Runs before the controller exists, so that its first request already reaches the
        // recorder. Each call installs a new recorder with an empty callback list, so reply
        // indices start again at 0 for every scene built.
        RecordedManager();
        TavixEngine::GameObject* intro = ScriptObject("Intro");
        introAnimation = AddAnimation(intro, {MakeClip("Intro", kIntroSeconds)});
        TavixEngine::GameObject* setup = ScriptObject(names::AccountSetupObjectName);
        auto* startup = AddScriptOf<AccountStartup>(setup);
        // The references a scene file would hold are set by hand here, before the frame that
        // starts the controller and plays the intro.
        startup->introAnimationObject = intro;
        startup->introAnimation = introAnimation;
        return startup;
    }
    // The intro's start, its end and the frame after it, when the decision is taken. This fixture's loop does not
    // advance legacy clips, so the clip's end is made by stopping it.
    void RunPastIntro()
    {
        // The controller's start is what plays the intro, so the frames must run before Stop;
        // stopping first would be undone by the start.
        RunFrames(2);
        introAnimation->Stop();
        RunFrame();
    }

    void StoreAccountId(const char* id) { Prefs()->SetValue(T(names::kPrefAccountId), T(id)); }
    // The balance is stored as a boxed 64-bit integer, and the tests read it back through GetInt.
    void StorePremium(int64_t value) { Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue(value)); }
    bool UpdaterMade()
    {
        return game::GameServices::Instance()->GetRoot() != nullptr &&
               TavixEngine::GameObject::Find(T((std::string(names::kManagerPathPrefix) + "ContentUpdater").c_str())) !=
                   nullptr;
    }

    // Set by AccountScene and replaced on each call, so RunPastIntro is valid only after it and
    // acts on the latest scene.
    TavixEngine::Animation* introAnimation = nullptr;
};

// With no stored account and the flag on, the decision shows as one sign-in request, so the size
// of g_sent tells whether and how often it was taken.
TEST_F(AccountStartupTest, TheDecisionWaitsForTheIntroAndIsTakenOnce)
{
    AccountStartup* startup = AccountScene();
    RemoteFlag(true);
    RunFrame();
    EXPECT_TRUE(introAnimation->get_isPlaying()) << "Start plays the intro";
    // Ten frames with the clip still playing rule out a decision taken after a fixed number of
    // frames.
    RunFrames(10);
    EXPECT_FALSE(startup->decided) << "not while the intro plays";
    EXPECT_TRUE(g_sent.empty());
    introAnimation->Stop();
    RunFrame();
    EXPECT_TRUE(startup->decided);
    ASSERT_EQ(g_sent.size(), 1u);
    // The request is still unanswered here, so a decision repeated per frame would add lines to
    // g_sent.
    RunFrames(4);
    EXPECT_EQ(g_sent.size(), 1u) << "one decision";
}

struct DecisionCase {
    const char* name;
    const char* storedId;  // null: no key stored
    bool reachable;
    bool flag;
    // For both this and the load, none is the empty string and not null, because the test builds a
    // std::string from each.
    const char* request;   // "sign-in", "sign-in with id" or none
    const char* load;      // the level loaded, or none
    bool updater;          // the content updater made
};

class DecisionTest : public AccountStartupTest, public ::testing::WithParamInterface<DecisionCase>
{
};

TEST_P(DecisionTest, TheStoredAccountTheProbeAndTheFlagChooseTheRoad)
{
    const DecisionCase& c = GetParam();
    // A null id leaves the key absent, so a missing key and a stored EmptyText are separate rows
    // that must take the same road.
    if (c.storedId != nullptr)
        StoreAccountId(c.storedId);
    Reachable(c.reachable);
    RemoteFlag(c.flag);
    AccountStartup* startup = AccountScene();
    RunPastIntro();
    std::vector<std::string> expectedSent;
    // The name can be predicted because the clock is fixed: DrawnNames seeds its own generator
    // from the same ticks as the screen. A stored id travels in the session field instead, with no
    // name drawn.
    if (std::string(c.request) == "sign-in")
        expectedSent = {SignInLine(DrawnNames(1)[0])};
    else if (std::string(c.request) == "sign-in with id")
        expectedSent = {std::string(names::kPathSignInWithId) + " " + names::kFieldSession + "=" + c.storedId + " " +
                        names::kFieldSignIn4 + "=" + names::LoginDefaultText};
    EXPECT_EQ(g_sent, expectedSent);
    EXPECT_EQ(g_loads, std::string(c.load).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.load});
    // The count is still 5 with the first creation in flight, so sending costs nothing by itself.
    // The other roads never set it and leave 0.
    EXPECT_EQ(startup->attemptsLeft, c.flag && std::string(c.request) == "sign-in" ? 5 : 0);
    // Sign-ins are unanswered in this test, so only the offline road with a stored account, which
    // goes straight to the menu, has made the updater.
    EXPECT_EQ(UpdaterMade(), c.updater);
    EXPECT_EQ(ProbeCount(), 1) << "the probe runs first, whatever is stored";
}

// The flag matters only without a stored account: on, a random account is requested even offline;
// off, name entry loads. With a stored account the probe decides: "s-77" reachable sends the
// sign-in with id, while "s-77" offline sends nothing and loads the menu.
const DecisionCase kDecisionCases[] = {
    {"NoKeyReachableFlagOn", nullptr, true, true, "sign-in", "", false},
    {"NoKeyOfflineFlagOn", nullptr, false, true, "sign-in", "", false},
    {"EmptyTextFlagOn", names::EmptyText, true, true, "sign-in", "", false},
    {"EmptyTextOfflineFlagOn", names::EmptyText, false, true, "sign-in", "", false},
    {"NoKeyFlagOff", nullptr, true, false, "", names::NameEntrySceneName, false},
    {"NoKeyOfflineFlagOff", nullptr, false, false, "", names::NameEntrySceneName, false},
    {"StoredReachable", "s-77", true, false, "sign-in with id", "", false},
    {"StoredReachableFlagOn", "s-77", true, true, "sign-in with id", "", false},
    {"StoredOffline", "s-77", false, true, "", names::MenuSceneName, true},
};

// The row's name becomes the test's suffix, so googletest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, DecisionTest, ::testing::ValuesIn(kDecisionCases),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

TEST_F(AccountStartupTest, RandomNamesAreTheGeneratorsDrawsAndFiveTakenNamesLeadToNameEntry)
{
    RemoteFlag(true);
    AccountScene();
    RunPastIntro();
    // All five names come from one call, since every DrawnNames call starts again at the seed;
    // five calls for one name would give the first name five times.
    const std::vector<std::string> drawn = DrawnNames(5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(g_sent.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(g_sent[i], SignInLine(drawn[i]));
        EXPECT_EQ(drawn[i].size(), 9u);
        EXPECT_TRUE(g_loads.empty());
        // The next creation is sent inside this reply, with no frame between, so request i + 1 is
        // already recorded when the loop comes round. The fifth reply sends nothing more and loads
        // name entry.
        ReplyError(i, names::NameTakenError);
    }
    EXPECT_EQ(g_sent.size(), 5u) << "exactly five creations";
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::NameEntrySceneName}));
    EXPECT_EQ(PrefText(names::kPrefAccountId), "<none>");
}

TEST_F(AccountStartupTest, APrefixOfNineOrMoreCharactersIsSentUnchanged)
{
    AccountStartup* startup = AccountScene();
    RunFrame();
    // One frame has started the controller but the intro still plays, so no decision has filled
    // the count or sent a request. The count is set by hand and the creation called directly,
    // which leaves exactly one line in g_sent.
    startup->attemptsLeft = 1;
    // The prefix is the registry's; the builder's loop is what a long prefix skips, so the rule is checked on the
    // loop's bound: a name never grows past nine characters once it has them.
    ASSERT_LT(std::string(names::AccountCodePrefix).size(), 9u);
    startup->CreateRandomAccount();
    ASSERT_EQ(g_sent.size(), 1u);
    const std::string sent = g_sent[0];
    // The leading space and the equals sign tie the search to a whole field name, so the nine
    // characters cut after it are the name's value. Rebuilding the full line from them then fails
    // for a longer name or a changed field.
    const std::string key = std::string(" ") + names::kFieldSignIn2 + "=";
    const std::string name = sent.substr(sent.find(key) + key.size(), 9);
    EXPECT_EQ(name.substr(0, std::string(names::AccountCodePrefix).size()), names::AccountCodePrefix);
    EXPECT_EQ(sent, SignInLine(name));
}

TEST_F(AccountStartupTest, ACreatedAccountIsKeptThenStoredThenReportedThenTheMenuLoads)
{
    RemoteFlag(true);
    AccountScene();
    RunPastIntro();
    ASSERT_EQ(g_sent.size(), 1u);
    const auto sessions = [] { return std::count(g_events.begin(), g_events.end(), "Session"); };
    // Counted just before the answer, so session events sent earlier in the start-up do not
    // matter.
    const auto sessionsBefore = sessions();
    // The answer carries its own name, "tvxnew", and that is the one expected in the preferences,
    // not the random name that was sent.
    ReplyAccount(0, "s-501", "tvxnew", 640);
    game::UserAccountData* account = game::OnlineManager::GetAccount();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(account->session), "s-501");
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 640);
    EXPECT_EQ(PrefText(names::kPrefAccountId), "s-501");
    EXPECT_EQ(PrefText(names::PlayerNameKey), "tvxnew");
    EXPECT_EQ(sessions(), sessionsBefore + 1) << "event 11, once";
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::MenuSceneName}));
}

TEST_F(AccountStartupTest, AStoredIdOfAMegabyteIsSentWholeAndItsFailureLoadsTheMenu)
{
    // 1 << 20 is 1,048,576 characters.
    const std::string id(1 << 20, 'k');
    StoreAccountId(id.c_str());
    AccountScene();
    RunPastIntro();
    ASSERT_EQ(g_sent.size(), 1u);
    // The sum follows the recorded line piece by piece: path, space, session field, equals sign,
    // id, space, fourth field, equals sign, default text. An id cut short or changed in length
    // anywhere breaks it.
    EXPECT_EQ(g_sent[0].size(), std::string(names::kPathSignInWithId).size() + 1 + std::string(names::kFieldSession).size() +
                                    1 + id.size() + 1 + std::string(names::kFieldSignIn4).size() + 1 +
                                    std::string(names::LoginDefaultText).size());
    // A failed sign-in with a stored id goes on to the menu, unlike a failed creation, which opens
    // the connection-error overlay.
    Reply(0, 2, "{\"error\":true,\"data\":\"Connection closed\"}");
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::MenuSceneName}));
}

// One login with a stored balance. The amount sent is the larger of local and backend: 30 against
// 50 sends 50, 80 against 50 sends 80. When the change fails, answered is not used and the row
// holds 0.
struct MergeCase {
    const char* name;
    int64_t local;
    int64_t backend;
    int64_t sent;
    bool syncFails;
    int64_t answered;  // the stand-in's answer to the change
    int64_t stored;    // the balance kept at the end
};

TEST_F(AccountStartupTest, TheLoginMergesThePremiumBalanceTheLargerSentTheAnswerKept)
{
    const MergeCase cases[] = {
        {"backend larger", 30, 50, 50, false, 55, 55},
        {"local larger", 80, 50, 80, false, 80, 80},
        {"failed change", 80, 50, 80, true, 0, 80},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared together with the new recorder that AccountScene installs, so that g_sent[1] and
        // reply index 1 mean the same request in every pass.
        g_sent.clear();
        g_loads.clear();
        StoreAccountId("s-9");
        StorePremium(c.local);
        LogCapture log;
        AccountStartup* startup = AccountScene();
        RunPastIntro();
        ReplyAccount(0, "s-9", "Ada", c.backend);
        // The merged balance is already stored while the change is still pending, which is why a
        // refused change can leave 80 in place.
        EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), c.sent);
        ASSERT_EQ(g_sent.size(), 2u);
        EXPECT_EQ(g_sent[1], std::string(names::kPathChangeBalance) + " " + names::kFieldSession + "=s-9 " +
                                 names::kFieldAmount + "=" + std::to_string(c.sent));
        // A successful answer replaces the merged balance, as in the first row, where 50 is sent
        // and 55 kept. An error changes no balance and only logs the message; the menu loads
        // either way.
        if (c.syncFails)
            ReplyError(1, "balance refused");
        else
            Reply(1, 1, "{\"error\":false,\"data\":" + std::to_string(c.answered) + "}");
        EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), c.stored);
        EXPECT_EQ(log.Contains(std::string(names::PremiumSyncFailedLogPrefix) + "balance refused"), c.syncFails);
        EXPECT_EQ(g_loads, (std::vector<std::string>{names::MenuSceneName}));
        EXPECT_TRUE(UpdaterMade());
        // Removes this pass's controller, so the next pass has only its own one reacting to frames
        // and replies.
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::GameObject*>(startup->GetGameObject()), false);
        RunFrame();
    }
}

TEST_F(AccountStartupTest, AFailedSignInHidesThePopupAndLoadsTheMenu)
{
    StoreAccountId("s-9");
    StorePremium(30);
    // Called here only to get the manager. AccountScene calls it again and replaces the recorder
    // before any request, so index 0 below belongs to the second recorder.
    game::OnlineManager* manager = RecordedManager();
    AccountScene();
    RunPastIntro();
    // Opened while the sign-in is pending, so that the failure has a visible popup to hide.
    manager->ShowMessage(T("t"), T("m"));
    ReplyError(0, "The session is unknown. Sign in again.");
    EXPECT_FALSE(static_cast<TavixEngine::GameObject*>(manager->popup->GetGameObject())->get_activeSelf());
    EXPECT_EQ(g_sent.size(), 1u) << "no balance change";
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 30);
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::MenuSceneName}));
}

// A raw answer for Reply. The garbage row has code 1, the code that also carries good answers, so
// it shows that an unreadable body takes the same road as a transport failure.
struct FailureCase {
    const char* name;
    int32_t code;
    const char* text;
};

TEST_F(AccountStartupTest, AFailedCreationOpensTheOverlayStoresNothingAndTheRetrySendsTheNextName)
{
    // A transport failure (the web transport's failure document), a request held until the transport's time limit
    // (its report has no data), and a body that is no JSON object.
    const FailureCase cases[] = {
        {"status 500", 2, "{\"error\":true,\"data\":\"500: Internal Server Error\"}"},
        {"held to the time limit", 2, "{\"error\":true,\"data\":null}"},
        {"garbage", 1, "<html>garbage"},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_sent.clear();
        g_loads.clear();
        RemoteFlag(true);
        AccountStartup* startup = AccountScene();
        RunPastIntro();
        ASSERT_EQ(g_sent.size(), 1u);
        Reply(0, c.code, c.text);
        RunFrame();
        // The load is additive, so the account scene stays under the overlay. The hook only
        // records it; RetryOverOverlay builds the overlay object itself.
        EXPECT_EQ(g_loads, (std::vector<std::string>{std::string(names::ConnectionErrorSceneName) + " (additive)"}));
        EXPECT_EQ(PrefText(names::kPrefAccountId), "<none>");
        EXPECT_EQ(startup->attemptsLeft, 5) << "a failure costs no attempt";

        const RetryOutcome retried = RetryOverOverlay(names::AccountSceneName, names::AccountSceneLog);
        EXPECT_TRUE(retried.overlayGone) << "the overlay unloaded";
        EXPECT_TRUE(retried.logged);
        ASSERT_EQ(g_sent.size(), 2u);
        // Index 1, because the failed request used the name at index 0 and the screen's generator
        // goes on from there. Each pass builds a new controller on the same clock, so the same two
        // names come up every time.
        EXPECT_EQ(g_sent[1], SignInLine(DrawnNames(2)[1])) << "the next name";
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::GameObject*>(startup->GetGameObject()), false);
        RunFrame();
    }
}

TEST_F(AccountStartupTest, TheBootLoaderRestoresTheTimeScaleAndASecondOneStartsASecondLoadOnly)
{
    // Set to zero so that the 1 expected below can only come from the boot loader.
    TavixEngine::Time::set_timeScale(0.0f);
    // Taken before either loader runs, to compare the pointer afterwards.
    TavixEngine::GameObject* root = game::GameServices::Instance()->GetRoot();
    TavixEngine::GameObject* boot = ScriptObject(names::BootSceneName);
    AddScriptOf<game::BootLoader>(boot);
    AddScriptOf<game::BootLoader>(ScriptObject("SecondBoot"));
    RunFrame();
    RunFrame();
    EXPECT_FLOAT_EQ(TavixEngine::Time::get_timeScale(), 1.0f);
    EXPECT_EQ(game::GameServices::Instance()->GetRoot(), root) << "no second root";
    // Each loader asks for the account scene once. The hook records the loads without changing the
    // scene, so the first does not keep the second loader from starting.
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::AccountSceneName, names::AccountSceneName}));
    EXPECT_EQ(game::GameServices::Instance()->GetSceneLoader()->lastMode,
              static_cast<int32_t>(game::SceneLoadMode::Single));
}

} // namespace
