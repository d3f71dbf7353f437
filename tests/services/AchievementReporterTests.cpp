// The achievement reporter and the sign-in behaviour on the engine's game objects, over the script social platform
// with test natives under the internal-call names: each native call is written down, and the test answers through
// the platform's entry points as the iOS layer does, at once or later.
#include "tests/services/ServicesFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/AchievementReporter.h"
#include "game/services/GameCenterSignIn.h"
#include "platform_ios/tests/gamecenter/SocialPlatformReset.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GameCenterBindings.h"
#include "scripting/script/SocialPlatforms.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace achievement_test {

// What the natives were asked, what they answer, and a hook run by the progress report before it returns.
struct PlatformWorld {
    // One line per recorded native: the call's name, then each argument after a space, as in
    // "Internal_ReportProgress ach.a 50". Tests compare whole lines, so the argument texts below
    // are part of what they expect.
    std::vector<std::string> calls;
    // A name that no test has set answers false, since Call looks it up with operator[].
    std::map<std::string, bool> flags;  // by call name: Internal_Authenticated and the like
    // Runs while the native is still on the stack, which lets a test deliver the answer before
    // SetProgress returns. Left empty, no answer comes until the test gives one.
    std::function<void()> onReportProgress;
};

// The natives are plain static functions with no object to hold state, so they and the tests meet
// in this one world. It outlives a test; SetUp replaces it.
inline PlatformWorld& Platform()
{
    static PlatformWorld world;
    return world;
}

inline std::string Argument(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : "<null>";
}
// The fraction is cut off so that a percent of 50.0 is written as "50" and not "50.000000". A line
// therefore shows whole percents only.
inline std::string Argument(double value)
{
    return std::to_string(static_cast<int64_t>(value));
}
// Without this overload a bool would be promoted to int and be written as 1 or 0.
inline std::string Argument(bool value)
{
    return value ? "on" : "off";
}
inline std::string Argument(int64_t value)
{
    return std::to_string(value);
}
inline std::string Argument(int32_t value)
{
    return std::to_string(value);
}
// A fixed word, because an address would differ from run to run.
inline std::string Argument(ravlex::Object*)
{
    return "object";
}
inline std::string Argument(ravlex::Array*)
{
    return "array";
}

// Left undefined on purpose: only the form with a function type, R(A...), can be used, and that
// form takes the signature apart into result and arguments.
template <class Tag, class Fn>
struct GcNative;
template <class Tag, class R, class... A>
struct GcNative<Tag, R(A...)> {
    static R Call(A... arguments)
    {
        std::string line = Tag::Name();
        ((line += " " + Argument(arguments)), ...);
        // State queries are not recorded, so a test's expected list doesn't depend on how often
        // the code asks whether it is signed in. The match is by prefix: "Internal_Authenticated"
        // is skipped, while the request "Internal_Authenticate" is shorter, doesn't match and is
        // kept.
        if (line.rfind("Internal_Authenticated", 0) != 0 && line.rfind("Internal_User", 0) != 0 &&
            line.rfind("Internal_Underage", 0) != 0)
            Platform().calls.push_back(line);
        // The line is recorded before the hook runs, so calls made by the hook, such as a reload
        // after a success, come after the report in the list.
        if (line.rfind("Internal_ReportProgress", 0) == 0 && Platform().onReportProgress)
            Platform().onReportProgress();
        // The answer is chosen by the native's result type: a bool comes from the flags, a text is
        // the user's name or id, and any other value is zero or null.
        if constexpr (std::is_same_v<R, bool>)
            return Platform().flags[Tag::Name()];
        else if constexpr (std::is_same_v<R, ravlex::String*>)
            return ravlex::StringNew(std::string(Tag::Name()) == "Internal_UserName" ? "Ayla" : "G:1001");
        else if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// The call's name without the class prefix.
#define ACHIEVEMENT_TEST_TAG(id, signature, type)                                                                 \
    struct id##Tag {                                                                                              \
        static const char* Name()                                                                                 \
        {                                                                                                         \
            static const std::string name = [] {                                                                  \
                const std::string full = signature;                                                               \
                const std::string head = full.substr(full.find("::") + 2);                                        \
                return head.substr(0, head.find('('));                                                            \
            }();                                                                                                  \
            return name.c_str();                                                                                  \
        }                                                                                                         \
    };
// Makes one tag per entry of the call list. The name is the part of the signature between the
// first "::" and the next "(", kept in a static string so that the returned pointer stays valid.
TAVIX_GAMECENTER_CALLS(ACHIEVEMENT_TEST_TAG)
#undef ACHIEVEMENT_TEST_TAG

} // namespace achievement_test

namespace {

using game::AchievementReporter;
using game::GameCenterSignIn;
using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using TavixEngine::SocialPlatforms::GameCenter::GcAchievementData;
using achievement_test::Platform;
namespace names = game::names;

// Plays both sides of the platform: its natives record what the game asks, and its Answer helpers
// call the platform's entry points with the result.
class AchievementTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        using namespace achievement_test;
// Expands the same call list as the tags above, so a call added to the list gets both its tag and
// its registration.
#define ACHIEVEMENT_TEST_REGISTER(id, signature, type) \
    ravlex::RegisterInternalCall<type>(signature, &achievement_test::GcNative<achievement_test::id##Tag, type>::Call);
        TAVIX_GAMECENTER_CALLS(ACHIEVEMENT_TEST_REGISTER)
#undef ACHIEVEMENT_TEST_REGISTER
        Platform() = PlatformWorld{};
        // The platform's state and the two callbacks are static and would carry over from an
        // earlier test; the tests of a shared callback need to see it made, so they start from
        // null.
        ResetSocialPlatformForTest();
        AchievementReporter::s_scoreCallback = nullptr;
        GameCenterSignIn::s_progressCallback = nullptr;
    }
    void TearDown() override
    {
        // Static state is dropped while the base fixture still stands, so no later test in the
        // program finds a callback made in this one.
        ResetSocialPlatformForTest();
        AchievementReporter::s_scoreCallback = nullptr;
        GameCenterSignIn::s_progressCallback = nullptr;
        ServicesTest::TearDown();
    }

    AchievementReporter* Reporter() { return AddScriptOf<AchievementReporter>(ScriptObject("Reporter")); }

    // The platform's sign-in answer, as the iOS layer gives it.
    static void AnswerSignIn(bool success)
    {
        // The flag is set before the callback runs, because code handling the answer may ask
        // Internal_Authenticated; in the other order it would read the previous state.
        Platform().flags["Internal_Authenticated"] = success;
        GameCenterPlatform::AuthenticateCallbackWrapper(success ? 1 : 0);
    }
    // The percent runs from 0 to 100. Completion is a value of its own and isn't derived from the
    // percent.
    struct Record {
        const char* id;
        double percent;
        bool completed;
    };
    static void AnswerAchievements(const std::vector<Record>& records)
    {
        // An empty list of records makes an array of length 0, not a null array.
        auto* array = ravlex::NewArray<GcAchievementData>(static_cast<int32_t>(records.size()));
        int32_t i = 0;
        for (const Record& r : records)
        {
            // Must be a reference: the elements are structs held in the array, and filling a copy
            // would leave the array blank.
            GcAchievementData& data = array->Elements()[i++];
            data.m_Identifier = ravlex::StringNew(r.id);
            data.m_PercentCompleted = r.percent;
            data.m_Completed = r.completed ? 1 : 0;
        }
        // Needs no fresh request: the empty-list test answers twice after a single load, and the
        // second list replaces the first.
        GameCenterPlatform::AchievementCallbackWrapper(array);
    }
    // Signed in, with the list answered; the calls so far forgotten.
    AchievementReporter* SignedInWith(const std::vector<Record>& records)
    {
        // The order matters. SignIn hands over the callback, the sign-in answer starts the load,
        // and the list then answers that load.
        AchievementReporter* reporter = Reporter();
        reporter->SignIn();
        AnswerSignIn(true);
        AnswerAchievements(records);
        Platform().calls.clear();
        return reporter;
    }
    static int Calls(const std::string& call)
    {
        // Counts whole lines, so a call with arguments has to be spelled with them;
        // "Internal_ReportProgress" alone would count as 0.
        return static_cast<int>(std::count(Platform().calls.begin(), Platform().calls.end(), call));
    }
    static ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }
};

TEST_F(AchievementTest, SignInTurnsTheBannerOnAuthenticatesAndLoadsTheList)
{
    AchievementReporter* reporter = Reporter();
    LogCapture log;
    reporter->SignIn();
    // Comparing the whole list also fixes the order: the banner is set before authentication is
    // requested.
    EXPECT_EQ(Platform().calls, (std::vector<std::string>{"Internal_ShowDefaultAchievementBanner on",
                                                          "Internal_Authenticate"}));
    EXPECT_EQ(log.Count(names::kLogNotSignedIn), 1);
    AnswerSignIn(true);
    EXPECT_EQ(log.Count(names::kLogSignedIn), 1);
    EXPECT_EQ(Calls("Internal_LoadAchievements"), 1);
    EXPECT_EQ(reporter->achievements, nullptr) << "null while the reload is pending";
    AnswerAchievements({{"ach.a", 40, false}, {"ach.b", 100, true}, {"ach.c", 5, false}});
    ASSERT_NE(reporter->achievements, nullptr);
    EXPECT_EQ(reporter->achievements->Length(), 3);
    // The loaded message is put together from prefix, count and suffix, here with the count 3.
    EXPECT_EQ(log.Count(std::string(names::kLogAchievementsLoadedPrefix) + "3" + names::kLogAchievementsLoadedSuffix),
              1);
    EXPECT_TRUE(AchievementReporter::IsSignedIn());
    EXPECT_EQ(ravlex::StringToUtf8(AchievementReporter::GetUserName()), "Ayla");
    EXPECT_EQ(ravlex::StringToUtf8(AchievementReporter::GetUserId()), "G:1001");

    // Signed in, a second sign-in only turns the banner on.
    Platform().calls.clear();
    reporter->SignIn();
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_ShowDefaultAchievementBanner on"});
}

TEST_F(AchievementTest, ADeclinedSignInLogsTheFailureAndLoadsNothing)
{
    AchievementReporter* reporter = Reporter();
    reporter->SignIn();
    // Capturing starts after the request, so only what the refusal logs is looked at.
    LogCapture log;
    AnswerSignIn(false);
    EXPECT_EQ(log.Count(names::kLogSignInFailed), 1);
    EXPECT_EQ(Calls("Internal_LoadAchievements"), 0);
    EXPECT_EQ(reporter->achievements, nullptr);
}

TEST_F(AchievementTest, ProgressAddsToTheLoadedPercentAndSkipsACompletedAchievement)
{
    AchievementReporter* reporter = SignedInWith({{"ach.a", 40, false}, {"ach.b", 100, true}});
    reporter->AddProgress(Text("ach.a"), 10.0f);
    // The loaded 40 plus the added 10 is reported as a total of 50; the native takes the total,
    // not the step.
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_ReportProgress ach.a 50"});
    Platform().calls.clear();
    reporter->AddProgress(Text("ach.new"), 15.0f);
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_ReportProgress ach.new 15"})
        << "an achievement not in the list starts from nothing";
    Platform().calls.clear();
    // True here means that the achievement stands completed, not that a report was sent.
    EXPECT_TRUE(reporter->SetProgress(Text("ach.b"), 100.0f));
    EXPECT_TRUE(Platform().calls.empty()) << "a completed achievement is not reported again";
}

TEST_F(AchievementTest, AProgressAnsweredLaterReturnsFalseAndItsSuccessReloadsTheList)
{
    AchievementReporter* reporter = SignedInWith({{"ach.a", 40, false}});
    LogCapture log;
    // False because no answer has arrived by the time the call returns. It doesn't mean that the
    // report failed.
    EXPECT_FALSE(reporter->SetProgress(Text("ach.a"), 60.0f));
    GameCenterPlatform::ProgressCallbackWrapper(true);
    EXPECT_EQ(log.Count(names::kLogProgressReported), 1);
    EXPECT_EQ(Calls("Internal_LoadAchievements"), 1);
    AnswerAchievements({{"ach.a", 60, false}});
    // The 60 comes from the list answered after the success, which is why a reload follows each
    // successful report.
    EXPECT_DOUBLE_EQ(reporter->FindAchievement(Text("ach.a"))->get_percentCompleted(), 60.0);

    // A failure logs and loads nothing; an answer given before the call returns is its result.
    Platform().calls.clear();
    EXPECT_FALSE(reporter->SetProgress(Text("ach.a"), 70.0f));
    GameCenterPlatform::ProgressCallbackWrapper(false);
    EXPECT_EQ(log.Count(names::kLogProgressFailed), 1);
    EXPECT_EQ(Calls("Internal_LoadAchievements"), 0);
    // From here the hook answers inside the native call, so the result is known before SetProgress
    // returns and becomes its return value.
    Platform().onReportProgress = [] { GameCenterPlatform::ProgressCallbackWrapper(true); };
    EXPECT_TRUE(reporter->SetProgress(Text("ach.a"), 80.0f));
    Platform().onReportProgress = [] { GameCenterPlatform::ProgressCallbackWrapper(false); };
    EXPECT_FALSE(reporter->SetProgress(Text("ach.a"), 90.0f));
}

TEST_F(AchievementTest, AnEmptyListLeavesNoneSoNothingIsCompletedAndTheSearchPassesUncompletedDuplicates)
{
    AchievementReporter* reporter = Reporter();
    reporter->SignIn();
    AnswerSignIn(true);
    LogCapture log;
    AnswerAchievements({});
    EXPECT_EQ(log.Count(names::kLogNoAchievements), 1);
    // An empty answer is kept as null, the same as no list, and both searches below have to cope
    // with that.
    EXPECT_EQ(reporter->achievements, nullptr);
    EXPECT_FALSE(reporter->IsCompleted(Text("ach.a")));
    EXPECT_EQ(reporter->FindAchievement(Text("ach.a")), nullptr);

    AnswerAchievements({{"ach.a", 30, false}, {"ach.b", 100, true}, {"ach.a", 100, true}});
    // The first "ach.a" isn't completed, so IsCompleted must go on to the third record to find the
    // completed one, while FindAchievement stops at the first.
    EXPECT_TRUE(reporter->IsCompleted(Text("ach.a")));
    EXPECT_DOUBLE_EQ(reporter->FindAchievement(Text("ach.a"))->get_percentCompleted(), 30.0) << "the first one";
    EXPECT_FALSE(reporter->IsCompleted(Text("ACH.A"))) << "identifiers compare as they are";
    EXPECT_FALSE(reporter->IsCompleted(Text("ach.c")));
}

TEST_F(AchievementTest, WhileNotSignedInNothingIsReportedAndNoScreenOpens)
{
    AchievementReporter* reporter = Reporter();
    LogCapture log;
    // Refused before any native call, so the false comes at once and no answer will follow.
    EXPECT_FALSE(reporter->SetProgress(Text("ach.a"), 10.0f));
    EXPECT_EQ(log.Count(names::kLogCannotReportNotSignedIn), 1);
    AchievementReporter::ShowAchievements();
    AchievementReporter::ShowLeaderboards();
    EXPECT_TRUE(Platform().calls.empty());
    EXPECT_EQ(log.Count(names::kLogNotSignedIn), 2);

    // Signs in through a new reporter; the static Show methods go by the platform's sign-in state
    // and need no reporter.
    SignedInWith({{"ach.a", 1, false}});
    AchievementReporter::ShowAchievements();
    AchievementReporter::ShowLeaderboards();
    EXPECT_EQ(Platform().calls,
              (std::vector<std::string>{"Internal_ShowAchievementsUI", "Internal_ShowLeaderboardUI"}));
}

TEST_F(AchievementTest, ResetAllReloadsAndTurnsTheBannerOnAfterSuccessAndOnlyLogsAFailure)
{
    AchievementReporter* reporter = SignedInWith({{"ach.a", 40, false}});
    LogCapture log;
    reporter->ResetAll();
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_ResetAllAchievements"});
    Platform().calls.clear();
    GameCenterPlatform::TriggerResetAchievementCallback(true);
    EXPECT_EQ(log.Count(names::kLogResetDone), 1);
    // The list is reloaded first and the banner turned on after it; neither happens until the
    // reset is answered.
    EXPECT_EQ(Platform().calls, (std::vector<std::string>{"Internal_LoadAchievements",
                                                          "Internal_ShowDefaultAchievementBanner on"}));
    Platform().calls.clear();
    reporter->ResetAll();
    GameCenterPlatform::TriggerResetAchievementCallback(false);
    EXPECT_EQ(log.Count(names::kLogResetFailed), 1);
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_ResetAllAchievements"});
}

TEST_F(AchievementTest, ScoresGoToTheLeaderboardThroughOneSharedCallback)
{
    SignedInWith({});
    LogCapture log;
    AchievementReporter::ReportScore(1234);
    TavixEngine::SocialPlatforms::BoolCallback* first = AchievementReporter::s_scoreCallback;
    GameCenterPlatform::ScoreCallbackWrapper(true);
    AchievementReporter::ReportScore(-7);
    // The callback is made by the first report and reused. The first score is answered before the
    // second is sent, so each answer still logs its own outcome.
    EXPECT_EQ(AchievementReporter::s_scoreCallback, first);
    GameCenterPlatform::ScoreCallbackWrapper(false);
    const std::string board = names::kLeaderboardId;
    EXPECT_EQ(Platform().calls, (std::vector<std::string>{"Internal_ReportScore 1234 " + board,
                                                          "Internal_ReportScore -7 " + board}));
    EXPECT_EQ(log.Count(names::kLogScoreReported), 1);
    EXPECT_EQ(log.Count(names::kLogScoreFailed), 1);
}

TEST_F(AchievementTest, AnAnswerAfterTheReporterIsGoneIsDropped)
{
    AchievementReporter* reporter = Reporter();
    reporter->SignIn();
    // The sign-in request is still open at this point, and its callback belongs to a reporter
    // whose game object is now destroyed.
    TavixEngine::Object::DestroyImmediate(reporter->GetGameObject(), false);
    LogCapture log;
    AnswerSignIn(true);
    EXPECT_EQ(log.Count(names::kLogSignedIn), 0);
    EXPECT_EQ(Calls("Internal_LoadAchievements"), 0);
}

TEST_F(AchievementTest, ARefusedSignInRequestsNothingAndReportsNothing)
{
    LogCapture log;
    // Start is the player loop's, a frame after the component is added.
    AddScriptOf<GameCenterSignIn>(ScriptObject("SignIn"))->Start();
    // Unlike the reporter's sign-in, this one doesn't touch the banner.
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_Authenticate"});
    AnswerSignIn(false);
    EXPECT_EQ(log.Count(names::kLogGcSignInFailed), 1);
    EXPECT_EQ(Platform().calls, std::vector<std::string>{"Internal_Authenticate"});
}

TEST_F(AchievementTest, TheLaunchAchievementIsReportedCompleteEvenWithNoAchievementsLoaded)
{
    struct LoadCase {
        std::vector<Record> records;
        std::string line;
    };
    // An empty list and a list of two take different log lines but must lead to the same report at
    // 100 percent.
    const LoadCase cases[] = {
        {{}, names::kLogGcNoAchievements},
        {{{"ach.a", 1, false}, {"ach.b", 2, false}},
         std::string(names::kLogAchievementsPrefix) + "2" + names::kLogAchievementsLoadedSuffix},
    };
    TavixEngine::SocialPlatforms::BoolCallback* kept = nullptr;
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        Platform().calls.clear();
        LogCapture log;
        AddScriptOf<GameCenterSignIn>(ScriptObject("SignIn"))->Start();
        AnswerSignIn(true);
        EXPECT_EQ(log.Count(names::kLogSignInOk), 1);
        EXPECT_EQ(Calls("Internal_LoadAchievements"), 1);
        AnswerAchievements(c.records);
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_EQ(Calls(std::string("Internal_ReportProgress ") + names::kAchievementOnSignIn + " 100"), 1);
        GameCenterPlatform::ProgressCallbackWrapper(true);
        EXPECT_EQ(log.Count(names::kLogReportOk), 1);
        if (kept != nullptr)
        {
            EXPECT_EQ(GameCenterSignIn::s_progressCallback, kept) << "made once";
        }
        kept = GameCenterSignIn::s_progressCallback;
        // Puts the platform back to signed out for the next pass; with the flag still true and the
        // local user kept, the second Start would find itself signed in already. The static
        // callback is left alone on purpose, since its reuse is what the next pass checks.
        Platform().flags["Internal_Authenticated"] = false;
        GameCenterPlatform::s_LocalUser = nullptr;
    }
}

} // namespace
