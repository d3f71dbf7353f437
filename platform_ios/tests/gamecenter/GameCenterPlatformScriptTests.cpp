// The script platform over test natives registered under the internal-call names: gating, callback slots, the
// profile and description caches, the local user's refresh, the record conversions and the facade. The natives
// answer at once or leave the answer to the test, which then calls the entry points by name as the iOS layer does.
#include "platform_ios/GameCenterCallbackQueue.h"
#include "platform_ios/tests/gamecenter/SocialPlatformReset.h"

#include "scripting/script/GameCenterBindings.h"
#include "scripting/script/SocialPlatforms.h"
#include "scripting/script/Texture.h"
#include "scripting/script/TextureBindings.h"

#include "scripting/ForeignThreadAttachment.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Runtime.h"
#include "tests/support/DeadStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace TavixEngine::SocialPlatforms;
using namespace TavixEngine::SocialPlatforms::GameCenter;

namespace
{
// What the test natives answer and what they were asked.
struct FakeService
{
    // Each test gets its own fixture object and with it a fresh FakeService, so a test begins
    // signed out until it sets this flag or calls SignedIn().
    bool authenticated = false;
    std::string userName;
    std::string userID;
    bool underage = false;
    // Requests in the order the natives received them, arguments included where a native formats
    // them in. Tests compare this list as a whole, so one stray or missing entry fails them. Pure
    // queries such as Authenticated or UserName leave no entry.
    std::vector<std::string> calls;
    std::function<void()> onAuthenticate;
    std::function<void()> onLoadFriends;
    // Width and height pairs as handed to the texture creation native, in order. The default user
    // picture is checked through this list, because the fake makes no real texture.
    std::vector<std::pair<int32_t, int32_t>> textureSizes;
    // Only the address counts here; nothing reads the number. Any other handle value, null
    // included, makes the Loading native answer false.
    int loadingMarker = 0;   // a wrapper's handle points here while its fake load runs
    // Counts only disposals that found a handle still set, so disposing the same wrapper again
    // does not raise it.
    int disposed = 0;
};
// The natives are registered as plain function addresses and have no context argument, so this
// pointer is how they reach the running test's service. It is set in SetUp and must stay set until
// the last finalizer has run in TearDown, since the natives dereference it without a check.
FakeService* gService = nullptr;

void Note(const char* call)
{
    gService->calls.push_back(call);
}

// The length is passed along, so an empty std::string becomes an empty script string. The
// authentication test relies on that: a user ID of "" must read back as "" and not as "(null)".
ravlex::String* Text(const std::string& utf8)
{
    return ravlex::StringNewWithLength(utf8.data(), utf8.size());
}

// A null string turns into visible text, so an expectation can tell it from an empty string and a
// failed comparison prints something readable.
std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? "(null)" : ravlex::StringToUtf8(text);
}
} // namespace

namespace FakeGameCenterNatives {
// RegisterFakes takes the address of each native by the bare identifier in the call list. A
// function here must therefore keep the name and the type that the list gives it, or the
// registration no longer compiles.
void GameCenterPlatform_Internal_Authenticate()
{
    Note("Authenticate");
    if (gService->onAuthenticate)
        gService->onAuthenticate();
}
// Asked as a query and deliberately absent from the call list: an entry from here would turn up
// among the requests that tests compare exactly, for instance where a signed-out call must leave
// the list empty.
bool GameCenterPlatform_Internal_Authenticated()
{
    return gService->authenticated;
}
ravlex::String* GameCenterPlatform_Internal_UserName()
{
    return Text(gService->userName);
}
ravlex::String* GameCenterPlatform_Internal_UserID()
{
    return Text(gService->userID);
}
bool GameCenterPlatform_Internal_Underage()
{
    return gService->underage;
}
// Unlike the name and ID queries this one is noted, which lets a test see that the local user was
// refreshed: an authentication outcome adds "UserImage" after "Authenticate".
ravlex::Object* GameCenterPlatform_Internal_UserImage()
{
    Note("UserImage");
    auto* image = ravlex::New<TavixEngine::Texture2D>();
    image->ConstructWithSize(76, 76);
    return image;
}
void GameCenterPlatform_Internal_LoadFriends()
{
    Note("LoadFriends");
    if (gService->onLoadFriends)
        gService->onLoadFriends();
}
// The requested IDs are not recorded and nothing is answered. The test plays the answer itself
// through ClearUsers, SetUser and TriggerUsersCallbackWrapper.
void GameCenterPlatform_Internal_LoadUsers(ravlex::Array*)
{
    Note("LoadUsers");
}
void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    Note("LoadAchievementDescriptions");
}
void GameCenterPlatform_Internal_LoadAchievements()
{
    Note("LoadAchievements");
}
// The percentage is cut to a whole number for the log, so 100.0 reads "100" and 12.5 would read
// "12". Expectations on this text cannot check fractions.
void GameCenterPlatform_Internal_ReportProgress(ravlex::String* id, double percent)
{
    gService->calls.push_back("ReportProgress " + Utf8(id) + " " + std::to_string(static_cast<int>(percent)));
}
void GameCenterPlatform_Internal_ResetAllAchievements()
{
    Note("ResetAllAchievements");
}
void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool show)
{
    Note(show ? "Banner on" : "Banner off");
}
// The score is written as a full 64-bit number, so even INT64_MIN shows unshortened as
// "-9223372036854775808".
void GameCenterPlatform_Internal_ReportScore(int64_t score, ravlex::String* id)
{
    gService->calls.push_back("ReportScore " + std::to_string(score) + " " + Utf8(id));
}
void GameCenterPlatform_Internal_LoadScores(ravlex::String* id)
{
    gService->calls.push_back("LoadScores " + Utf8(id));
}
void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    Note("ShowAchievementsUI");
}
void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    Note("ShowLeaderboardUI");
}
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ravlex::String* id, int32_t scope)
{
    gService->calls.push_back("ShowSpecificLeaderboardUI " + Utf8(id) + " " + std::to_string(scope));
}
// Stands for a load that has begun and not ended. It sets the wrapper's handle and logs the whole
// query on one line, such as "board b.main range 4,6 users 1 time 1", where the scopes appear as
// their enum numbers.
void GcLeaderboard_Internal_LoadScores(ravlex::Object* self, ravlex::String* id, int32_t from, int32_t count,
                                       int32_t userScope, int32_t timeScope)
{
    // The handle is written straight into the wrapper object. From here until a test or Dispose
    // changes it, Loading() on that wrapper answers true.
    static_cast<GcLeaderboard*>(self)->m_InternalLeaderboard = &gService->loadingMarker;
    gService->calls.push_back("board " + Utf8(id) + " range " + std::to_string(from) + "," + std::to_string(count) +
                              " users " + std::to_string(userScope) + " time " + std::to_string(timeScope));
}
// The variant for a board with a list of players. It receives neither a range nor a user scope, so
// whatever the board holds for those two cannot appear in the log line.
void GcLeaderboard_Internal_LoadScoresWithUsers(ravlex::Object* self, ravlex::String* id, int32_t timeScope,
                                                ravlex::Array* ids)
{
    static_cast<GcLeaderboard*>(self)->m_InternalLeaderboard = &gService->loadingMarker;
    std::string listed;
    // The IDs arrive as an untyped array, and the cast relies on the elements being strings. Each
    // ID brings its own leading space, so two of them give "players G:2 G:3" and an empty list
    // would give just "players".
    for (ravlex::String* text : *static_cast<ravlex::ArrayOf<ravlex::String*>*>(ids))
        listed += " " + Utf8(text);
    gService->calls.push_back("board " + Utf8(id) + " time " + std::to_string(timeScope) + " players" + listed);
}
bool GcLeaderboard_Loading(ravlex::Object* self)
{
    return static_cast<GcLeaderboard*>(self)->m_InternalLeaderboard == &gService->loadingMarker;
}
// Reached both from a direct Dispose and from a wrapper's finalizer. Clearing the handle after
// counting is what makes a second call do nothing, whichever of the two comes first.
void GcLeaderboard_Dispose(ravlex::Object* self)
{
    auto* wrapper = static_cast<GcLeaderboard*>(self);
    if (wrapper->m_InternalLeaderboard != nullptr)
        ++gService->disposed;
    wrapper->m_InternalLeaderboard = nullptr;
}
void Texture2D_Internal_Create(ravlex::Object*, int32_t width, int32_t height, int32_t, bool, bool, intptr_t)
{
    gService->textureSizes.emplace_back(width, height);
}
} // namespace FakeGameCenterNatives

namespace
{
// Runs in SetUp before a test touches the platform. The signature strings are the keys under which
// script-side calls find their natives, so they must match the declared names and parameter types
// letter for letter. Texture creation is registered by hand because it is not part of the Game
// Center list.
void RegisterFakes()
{
    using namespace FakeGameCenterNatives;
// The explicit function type makes the compiler hold each fake against the type in the list: a
// fake with a differing parameter or return type is a build error instead of a call with wrong
// arguments. The expansion carries its own semicolon, which is why the list below is used without
// one.
#define REGISTER_FAKE(id, signature, type) ravlex::RegisterInternalCall<type>(signature, &id);
    TAVIX_GAMECENTER_CALLS(REGISTER_FAKE)
#undef REGISTER_FAKE
    ravlex::RegisterInternalCall<void(ravlex::Object*, int32_t, int32_t, int32_t, bool, bool, intptr_t)>(
        "TavixEngine.Texture2D::Internal_Create(TavixEngine.Texture2D,System.Int32,System.Int32,"
        "TavixEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
        &Texture2D_Internal_Create);
}

// What the callbacks received, in order.
struct Received
{
    std::vector<std::string> events;
};

// Makes a callback that appends the tag and the outcome, so the tag "auth" and the value true give
// "auth true". It keeps both pointers as they are: the tag has to be a literal or live as long,
// and the Received object must outlive any slot that still holds the callback.
BoolCallback* RecordBool(Received* received, const char* tag)
{
    return BoolCallback::Bind([received, tag](bool value) {
        received->events.push_back(std::string(tag) + (value ? " true" : " false"));
    });
}

// Tests drive the platform from both ends. They call its methods as script code would, the fakes
// write the resulting requests to service, and CallEntry then plays the native answers, whose
// effects on the callbacks gather in received.
class GameCenterPlatformTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        RegisterDebugBindings();
        RegisterFakes();
        // Set before the reset, so that any fake native reached during it already finds a service.
        gService = &service;
        ResetSocialPlatformForTest();
    }
    void TearDown() override
    {
        // The queue lives outside the fixture, so an outcome that a test queued and never
        // delivered would otherwise arrive in a later test.
        GameCenterClearQueuedCallbacks();
        // The wrappers' finalizers reach the fake natives: run them while those still answer.
        ResetSocialPlatformForTest();
        // The collection only finds the unreachable wrappers; their finalizers run in the next
        // call. Those reach GcLeaderboard_Dispose, which uses gService to count a handle that is
        // still set, so the pointer is cleared only after both steps.
        ravlex::GCCollect();
        ravlex::RunPendingFinalizers();
        gService = nullptr;
        ScriptManagerTest::TearDown();
    }

    // Signs the fake player in and fills the local user through the authentication outcome.
    GameCenterPlatform* SignedIn()
    {
        // The service's answers are set first because the authentication outcome below makes the
        // platform read them. With the flag already true, GetLocalUser() alone may also refresh a
        // user whose ID is still the placeholder.
        service.authenticated = true;
        service.userName = "Ayla";
        service.userID = "P:1001";
        auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
        platform->Authenticate(GameCenterPlatform::GetLocalUser(), RecordBool(&received, "auth"));
        // The native only noted the request; this call supplies the outcome. The value 1 means
        // success and is reported to the callback as true.
        CallEntry("AuthenticateCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(1); });
        // Signing in leaves entries such as "Authenticate" and "UserImage" in the log and "auth
        // true" among the events. Both lists are emptied so that tests can compare them with just
        // what they cause themselves.
        service.calls.clear();
        received.events.clear();
        return platform;
    }

    // Calls a static entry point of the platform by name, as the native side does; answers what it raised.
    ScriptingExceptionPtr CallEntry(const char* name, const std::function<void(ScriptingInvocation&)>& addArguments)
    {
        ScriptingInvocation call(ravlex::ClassOf<GameCenterPlatform>(), name);
        EXPECT_TRUE(call.method.method != nullptr) << name;
        // A raised exception goes back to the test through the pointer below. Some tests expect
        // one, so it should not be written to the log as an error as well.
        call.logException = false;
        addArguments(call);
        // Stays null when the call raises nothing, so tests compare the result with nullptr to
        // check that an entry point succeeded.
        ScriptingExceptionPtr exception = nullptr;
        call.InvokeReportingException(&exception);
        return exception;
    }

    // Plays one profile of a native answer. The record sits on this stack frame and is passed by
    // address, which works because CallEntry makes the call before it returns. What the call
    // raised is dropped, so a test that cares about an exception has to use CallEntry itself.
    void SetFriend(const char* entry, const char* alias, const char* id, int32_t index)
    {
        GcUserProfileData record;
        record.userName = ravlex::StringNew(alias);
        record.userID = ravlex::StringNew(id);
        record.isFriend = 1;
        CallEntry(entry, [&](ScriptingInvocation& call) {
            call.AddValuePointer(&record);
            call.AddInt(index);
        });
    }

    FakeService service;
    Received received;
};

TEST_F(GameCenterPlatformTest, DataClassesStartWithTheirDefaultsAndRenderTheirFieldsInOrder)
{
    auto* user = ravlex::New<SocialLocalUser>();
    user->Construct();
    EXPECT_EQ(Utf8(user->get_userName()), kPlaceholderUserName);
    EXPECT_EQ(Utf8(user->get_id()), kPlaceholderUserID);
    EXPECT_FALSE(user->get_isFriend());
    EXPECT_EQ(user->get_state(), UserPresence::Offline);
    ASSERT_NE(user->get_image(), nullptr);
    // Constructing the user must create exactly one texture. The count also guards the next check,
    // since an earlier texture would have taken index 0.
    ASSERT_EQ(service.textureSizes.size(), 1u);
    EXPECT_EQ(service.textureSizes[0], std::make_pair(32, 32));
    ASSERT_NE(user->get_friends(), nullptr);
    EXPECT_EQ(user->get_friends()->length, 0u);
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->get_underage());

    const std::string sep = kTextFormSeparator;
    user->SetUserName(ravlex::StringNew("Ayla"));
    user->SetUserID(ravlex::StringNew("P:7"));
    // The text form is ID, name, friend flag and state, joined by the separator. The state appears
    // as the number of its enum value, so Offline reads "3".
    EXPECT_EQ(Utf8(user->ToString()), "P:7" + sep + "Ayla" + sep + "False" + sep + "3");

    auto* achievement = static_cast<GameCenterPlatform*>(SocialFacade::GetActive())->NewAchievement();
    EXPECT_EQ(Utf8(achievement->get_id()), kPlaceholderAchievementID);
    EXPECT_EQ(achievement->get_percentCompleted(), 0.0);
    // A new achievement's date is tick zero, the very start of the calendar, and not 1970 as for a
    // record with zero seconds. Its text depends on the date formatting, so the check below asks
    // the date for its own text instead of spelling it out.
    EXPECT_EQ(achievement->get_lastReportedDate().Ticks(), 0);
    EXPECT_EQ(Utf8(achievement->ToString()), std::string(kPlaceholderAchievementID) + sep + "0" + sep + "False" + sep +
                                                 "False" + sep + Utf8(achievement->get_lastReportedDate().ToString()));

    GcAchievementDescriptionData record;
    record.m_Identifier = ravlex::StringNew("ach.first");
    record.m_Title = ravlex::StringNew("First Blood");
    record.m_AchievedDescription = ravlex::StringNew("Won");
    record.m_UnachievedDescription = ravlex::StringNew("Win once");
    // A 2 instead of a 1, to show that the flag is tested for being non-zero and not compared with
    // one; it must still render as "True".
    record.m_Hidden = 2;
    record.m_Points = 15;
    SocialAchievementDescription* description = ToSocialDescription(record);
    EXPECT_TRUE(description->get_hidden());
    EXPECT_EQ(description->get_image(), nullptr);
    EXPECT_EQ(Utf8(description->ToString()),
              "ach.first" + sep + "First Blood" + sep + "Won" + sep + "Win once" + sep + "15" + sep + "True");
}

TEST_F(GameCenterPlatformTest, AchievementRecordsConvertWithTheirDateFromTheEpochAndTheirFlags)
{
    struct Case
    {
        // Seconds counted from 1970-01-01 00:00:00. In the second case 86400 is one day and 3661
        // is one hour, one minute and one second, which gives 1970-01-02 01:01:01.
        int32_t seconds;
        double percent;
        // The two flags are plain integers in the record. The cases use -1 and 7 next to 0 and 1,
        // so a conversion that looked for exactly 1 would fail.
        int32_t completed;
        int32_t hidden;
        const char* date;
    };
    const Case cases[] = {
        {0, 12.5, 0, 1, "1970-01-01 00:00:00"},
        {86400 + 3661, 100.0, 1, 0, "1970-01-02 01:01:01"},
        {1700000000, 40.0, -1, 7, "2023-11-14 22:13:20"},
    };
    for (const Case& c : cases)
    {
        GcAchievementData record;
        record.m_Identifier = ravlex::StringNew("ach.x");
        record.m_PercentCompleted = c.percent;
        record.m_Completed = c.completed;
        record.m_Hidden = c.hidden;
        record.m_LastReportedDate = c.seconds;
        SocialAchievement* achievement = ToSocialAchievement(record);
        // The format is spelled out so the comparison does not hang on a default date format, and
        // the expected texts carry no time-zone shift.
        EXPECT_EQ(Utf8(ravlex::DateTimeToString(achievement->get_lastReportedDate(),
                                                 ravlex::StringNew("yyyy-MM-dd HH:mm:ss"))),
                  c.date);
        EXPECT_EQ(achievement->get_percentCompleted(), c.percent);
        EXPECT_EQ(achievement->get_completed(), c.completed != 0);
        EXPECT_EQ(achievement->get_hidden(), c.hidden != 0);
        EXPECT_EQ(Utf8(achievement->get_id()), "ach.x");
    }
}

TEST_F(GameCenterPlatformTest, GatedCallsWhileSignedOutAnswerAtOnceAndCallNoNative)
{
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    std::vector<std::string> answers;
    auto* answersPointer = &answers;
    // The single ID stays null, which is enough here: signed out, the request is answered before
    // anything is sent to the native side.
    platform->LoadUsers(ravlex::NewArray<ravlex::String*>(1),
                        GameCenterPlatform::ProfilesCallback::Bind([answersPointer](ravlex::ArrayOf<SocialUserProfile*>* a) {
                            // The element class is checked as well as the length, because script
                            // code receives a typed array: an empty array of a general object type
                            // would have the same length but the wrong class.
                            answersPointer->push_back("users " + std::to_string(a->length) + " " +
                                                      a->GetClass()->elementClass->name);
                        }));
    platform->LoadAchievementDescriptions(GameCenterPlatform::DescriptionsCallback::Bind(
        [answersPointer](ravlex::ArrayOf<SocialAchievementDescription*>* a) {
            answersPointer->push_back("descriptions " + std::to_string(a->length));
            EXPECT_EQ(a->GetClass()->elementClass, ravlex::ClassOf<SocialAchievementDescription>());
        }));
    SocialFacade::RequestAchievements(GameCenterPlatform::AchievementsCallback::Bind(
        [answersPointer](ravlex::ArrayOf<SocialAchievement*>* a) {
            answersPointer->push_back("achievements " + std::to_string(a->length));
            EXPECT_EQ(a->GetClass()->elementClass, ravlex::ClassOf<SocialAchievement>());
        }));
    SocialFacade::ReportProgress(ravlex::StringNew("ach.first"), 50.0, RecordBool(&received, "progress"));

    // No entry point was called in between, so answers that are already present show that the
    // callbacks ran inside the requests themselves, in the order of the requests.
    EXPECT_EQ(answers, (std::vector<std::string>{"users 0 SocialUserProfile", "descriptions 0", "achievements 0"}));
    EXPECT_EQ(received.events, std::vector<std::string>{"progress false"});
    EXPECT_EQ(service.calls, std::vector<std::string>{}) << "no native call while signed out";
    // A signed-out request must not park its callback. Had one stayed in its slot, a later native
    // outcome would call it a second time.
    EXPECT_EQ(GameCenterPlatform::s_UsersCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_DescriptionsCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_AchievementsCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_ProgressCallback, nullptr);
}

TEST_F(GameCenterPlatformTest, TwoProgressReportsInFlightBothReachTheSecondCallbackWhichStaysInItsSlot)
{
    // There is one slot for progress callbacks, not one per report. The second report replaces the
    // first callback while both requests still go out, so both outcomes reach "second" and "first"
    // is never called.
    GameCenterPlatform* platform = SignedIn();
    platform->ReportProgress(ravlex::StringNew("ach.first"), 100.0, RecordBool(&received, "first"));
    platform->ReportProgress(ravlex::StringNew("ach.second"), 40.0, RecordBool(&received, "second"));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"ReportProgress ach.first 100", "ReportProgress ach.second 40"}));
    CallEntry("ProgressCallbackWrapper", [](ScriptingInvocation& call) { call.AddBoolean(true); });
    CallEntry("ProgressCallbackWrapper", [](ScriptingInvocation& call) { call.AddBoolean(false); });
    EXPECT_EQ(received.events, (std::vector<std::string>{"second true", "second false"}));
    // Delivery reads the slot without emptying it, which is also why the second outcome above
    // still found a callback.
    EXPECT_NE(GameCenterPlatform::s_ProgressCallback, nullptr);
}

TEST_F(GameCenterPlatformTest, FriendsLoadWithTheSameCountChangesTheLocalUsersArrayInPlace)
{
    GameCenterPlatform* platform = SignedIn();
    SocialLocalUser* user = GameCenterPlatform::GetLocalUser();
    platform->LoadFriends(user, RecordBool(&received, "friends"));
    // The native answer has a fixed order: ClearFriends gives the cache its length, SetFriends
    // fills it by index, and the trigger hands it to the local user and calls back. Filling before
    // the length is set would address entries that are not there yet.
    CallEntry("ClearFriends", [](ScriptingInvocation& call) { call.AddInt(2); });
    SetFriend("SetFriends", "Bo", "P:2", 0);
    SetFriend("SetFriends", "Cy", "P:3", 1);
    CallEntry("TriggerFriendsCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(1); });
    ravlex::ArrayOf<SocialUserProfile*>* first = user->get_friends();
    ASSERT_EQ(first->length, 2u);
    EXPECT_EQ(Utf8((*first)[0]->get_userName()), "Bo");
    EXPECT_EQ(Utf8((*first)[1]->get_id()), "P:3");
    EXPECT_TRUE((*first)[1]->get_isFriend());
    EXPECT_EQ((*first)[1]->get_state(), UserPresence::Offline);

    // The same count: the array object stays and its entries are overwritten.
    CallEntry("ClearFriends", [](ScriptingInvocation& call) { call.AddInt(2); });
    // Only index 0 is filled this time. Index 1 still reads "Cy" below, so with an unchanged count
    // the entries of the previous load remain until they are overwritten.
    SetFriend("SetFriends", "Di", "P:4", 0);
    CallEntry("TriggerFriendsCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(1); });
    // Compares the array object itself, not its contents: code that kept the array from the first
    // load sees its entries change under it.
    EXPECT_EQ(user->get_friends(), first);
    EXPECT_EQ(Utf8((*first)[0]->get_userName()), "Di");
    EXPECT_EQ(Utf8((*first)[1]->get_userName()), "Cy");

    // Another count: a new array; the one handed out earlier keeps what it had.
    CallEntry("ClearFriends", [](ScriptingInvocation& call) { call.AddInt(1); });
    SetFriend("SetFriends", "Ed", "P:5", 0);
    CallEntry("TriggerFriendsCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(1); });
    ASSERT_NE(user->get_friends(), first);
    EXPECT_EQ(user->get_friends()->length, 1u);
    EXPECT_EQ(Utf8((*user->get_friends())[0]->get_userName()), "Ed");
    EXPECT_EQ(Utf8((*first)[0]->get_userName()), "Di");
    // One LoadFriends request and three triggers give three events, since the friends callback
    // stays in its slot too.
    EXPECT_EQ(received.events, (std::vector<std::string>{"friends true", "friends true", "friends true"}));
}

TEST_F(GameCenterPlatformTest, AuthenticationOutcomeOfZeroStillRefreshesTheLocalUser)
{
    service.authenticated = false;
    service.userName = "";
    service.userID = "";
    SocialLocalUser* user = SocialFacade::GetLocalUser();
    user->Authenticate(RecordBool(&received, "auth"));
    EXPECT_EQ(service.calls, std::vector<std::string>{"Authenticate"});
    // The 0 is reported as false, yet the platform still reads the user's data afresh. The empty
    // ID and the "UserImage" entry checked below are the evidence for that refresh.
    CallEntry("AuthenticateCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(0); });
    EXPECT_EQ(received.events, std::vector<std::string>{"auth false"});
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_EQ(Utf8(user->get_id()), "") << "the refresh took the native side's empty ID";
    EXPECT_EQ(service.calls, (std::vector<std::string>{"Authenticate", "UserImage"}));
}

TEST_F(GameCenterPlatformTest, GetLocalUserRefreshesOnlyWhileTheIDIsThePlaceholder)
{
    SocialLocalUser* user = GameCenterPlatform::GetLocalUser();
    EXPECT_EQ(Utf8(user->get_id()), kPlaceholderUserID) << "signed out: no refresh";
    service.authenticated = true;
    service.userName = "Ayla";
    service.userID = "P:1001";
    service.underage = true;
    // The flag is now true and the ID is still the placeholder, so this call refreshes the user.
    // It fills in the same object, so references taken before signing in see the new data.
    EXPECT_EQ(GameCenterPlatform::GetLocalUser(), user);
    EXPECT_EQ(Utf8(user->get_id()), "P:1001");
    EXPECT_EQ(Utf8(user->get_userName()), "Ayla");
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->get_underage());
    // The ID is no longer the placeholder, so a change of player on the service side goes
    // unnoticed by GetLocalUser(). An authentication outcome is what brings in new data.
    service.userID = "P:2002";
    service.userName = "Other";
    GameCenterPlatform::GetLocalUser();
    EXPECT_EQ(Utf8(user->get_id()), "P:1001");
    EXPECT_EQ(Utf8(user->get_userName()), "Ayla");
}

TEST_F(GameCenterPlatformTest, DescriptionIndexAtTheCacheLengthRaisesWhileAFriendIndexThereOnlyLogs)
{
    GameCenterPlatform* platform = SignedIn();
    LogCapture log;
    std::vector<int32_t> lengths;
    auto* lengthsPointer = &lengths;
    platform->LoadAchievementDescriptions(GameCenterPlatform::DescriptionsCallback::Bind(
        [lengthsPointer](ravlex::ArrayOf<SocialAchievementDescription*>* a) { lengthsPointer->push_back(a->Length()); }));
    CallEntry("ClearAchievementDescriptions", [](ScriptingInvocation& call) { call.AddInt(1); });
    GcAchievementDescriptionData record;
    record.m_Identifier = ravlex::StringNew("ach.first");
    // The cache has length 1, so index 1 is the first one past its end. Descriptions are stored
    // with the array's own bounds check, which raises, and the cache stays usable: the next call
    // stores at index 0.
    ScriptingExceptionPtr raised = CallEntry("SetAchievementDescription", [&](ScriptingInvocation& call) {
        call.AddValuePointer(&record);
        call.AddInt(1);
    });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), ravlex::ClassOf<ravlex::IndexOutOfRangeException>());
    EXPECT_EQ(CallEntry("SetAchievementDescription",
                        [&](ScriptingInvocation& call) {
                            call.AddValuePointer(&record);
                            call.AddInt(0);
                        }),
              nullptr);
    EXPECT_EQ(Utf8((*GameCenterPlatform::s_DescriptionCache)[0]->get_id()), "ach.first");

    CallEntry("ClearFriends", [](ScriptingInvocation& call) { call.AddInt(1); });
    ravlex::ArrayOf<SocialUserProfile*>* friends = GameCenterPlatform::s_FriendsCache;
    // The same one-past-the-end index on the friends side takes the other path: the platform
    // checks the index itself, logs it and returns, so the entry at 0 stays null.
    SetFriend("SetFriends", "Bo", "P:2", 1);
    EXPECT_EQ((*friends)[0], nullptr) << "nothing stored";
    auto* image = ravlex::New<TavixEngine::Texture2D>();
    CallEntry("SetFriendImage", [&](ScriptingInvocation& call) {
        call.AddObject(image);
        call.AddInt(-1);
    });
    CallEntry("SetAchievementDescriptionImage", [&](ScriptingInvocation& call) {
        call.AddObject(image);
        call.AddInt(1);
    });
    EXPECT_EQ((*GameCenterPlatform::s_DescriptionCache)[0]->get_image(), nullptr);
    // Two profile messages, one from SetFriends with index 1 and one from SetFriendImage with
    // index -1, so both ends of the range are checked. The single description message comes from
    // the image call with index 1.
    EXPECT_EQ(log.Count("GameCenter: profile index outside"), 2);
    EXPECT_EQ(log.Count("GameCenter: description index outside"), 1);

    // The array handed over has the cache's length of 1; the failed store at index 1 did not make
    // it grow.
    CallEntry("TriggerAchievementDescriptionCallback", [](ScriptingInvocation&) {});
    EXPECT_EQ(lengths, std::vector<int32_t>{1});
}

TEST_F(GameCenterPlatformTest, EmptyResultsLogAndStillCallBack)
{
    GameCenterPlatform* platform = SignedIn();
    LogCapture log;
    std::vector<std::string> answers;
    auto* answersPointer = &answers;
    platform->LoadAchievementDescriptions(GameCenterPlatform::DescriptionsCallback::Bind(
        [answersPointer](ravlex::ArrayOf<SocialAchievementDescription*>* a) {
            answersPointer->push_back("descriptions " + std::to_string(a->length));
        }));
    platform->LoadAchievements(GameCenterPlatform::AchievementsCallback::Bind(
        [answersPointer](ravlex::ArrayOf<SocialAchievement*>* a) {
            answersPointer->push_back("achievements " + std::to_string(a->length));
        }));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"LoadAchievementDescriptions", "LoadAchievements"}));
    CallEntry("ClearAchievementDescriptions", [](ScriptingInvocation& call) { call.AddInt(0); });
    CallEntry("TriggerAchievementDescriptionCallback", [](ScriptingInvocation&) {});
    // Achievements arrive as one array of records in a single call, unlike the descriptions, which
    // are built up in a cache by Clear and Set calls before their trigger.
    CallEntry("AchievementCallbackWrapper", [](ScriptingInvocation& call) {
        call.AddArray(ravlex::NewArray<GcAchievementData>(0));
    });
    // An empty result is still an answer: each callback gets an array of length 0, never null, so
    // script code can loop over it without a check.
    EXPECT_EQ(answers, (std::vector<std::string>{"descriptions 0", "achievements 0"}));
    EXPECT_EQ(log.Count("GameCenter: no achievement descriptions"), 1);
    EXPECT_EQ(log.Count("GameCenter: no achievements"), 1);
}

TEST_F(GameCenterPlatformTest, AchievementStatesArriveAsNewObjectsInTheRecordsOrder)
{
    GameCenterPlatform* platform = SignedIn();
    std::vector<std::string> answers;
    auto* answersPointer = &answers;
    platform->LoadAchievements(GameCenterPlatform::AchievementsCallback::Bind(
        [answersPointer](ravlex::ArrayOf<SocialAchievement*>* a) {
            for (SocialAchievement* achievement : *a)
                answersPointer->push_back(ravlex::StringToUtf8(achievement->get_id()) + " " +
                                          std::to_string(static_cast<int>(achievement->get_percentCompleted())) +
                                          (achievement->get_completed() ? " done" : " open"));
        }));
    // The array holds the records themselves, not references, so the fields are written in place.
    // The first record's m_Completed is left untouched and is expected to read as not completed.
    ravlex::ArrayOf<GcAchievementData>* records = ravlex::NewArray<GcAchievementData>(2);
    records->Elements()[0].m_Identifier = ravlex::StringNew("ach.b");
    records->Elements()[0].m_PercentCompleted = 40.0;
    records->Elements()[1].m_Identifier = ravlex::StringNew("ach.a");
    records->Elements()[1].m_PercentCompleted = 100.0;
    records->Elements()[1].m_Completed = 1;
    CallEntry("AchievementCallbackWrapper", [&](ScriptingInvocation& call) { call.AddArray(records); });
    // "ach.b" comes before "ach.a" in the records and has to stay there, which shows that the
    // platform does not sort.
    EXPECT_EQ(answers, (std::vector<std::string>{"ach.b 40 open", "ach.a 100 done"}));
}

TEST_F(GameCenterPlatformTest, UngatedCallsReachTheirNativesAndTheFacadeMakesOnePlatform)
{
    ISocialPlatform* first = SocialPlatformSlot::Current();
    EXPECT_EQ(SocialFacade::GetActive(), first);
    EXPECT_EQ(SocialPlatformSlot::Current(), first);
    // The interface part of the object may lie at another address than its Object part. The
    // pointer therefore goes down to GameCenterPlatform and up to Object before it is compared
    // with the stored one.
    EXPECT_EQ(static_cast<ravlex::Object*>(static_cast<GameCenterPlatform*>(first)), SocialPlatformSlot::s_Platform);

    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    GameCenterPlatform::ResetAllAchievements(RecordBool(&received, "reset"));
    static_cast<GameCenterPlatform*>(first)->LoadFriends(SocialFacade::GetLocalUser(), RecordBool(&received, "friends"));
    // The player is still signed out, and all three requests go out anyway. No "UserImage" entry
    // appears either, so fetching the local user did not refresh it.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"Banner on", "ResetAllAchievements", "LoadFriends"}));
    CallEntry("TriggerResetAchievementCallback", [](ScriptingInvocation& call) { call.AddBoolean(true); });
    CallEntry("FriendsCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(0); });
    EXPECT_EQ(received.events, (std::vector<std::string>{"reset true", "friends false"}));
}

TEST_F(GameCenterPlatformTest, QueuedCallbacksArriveOnePerFrameOldestFirstAndOnesQueuedMeanwhileWait)
{
    GameCenterPlatform* platform = SignedIn();
    Received* receivedPointer = &received;
    platform->ReportProgress(ravlex::StringNew("ach.first"), 100.0, RecordBool(&received, "progress"));
    GameCenterPlatform::ResetAllAchievements(BoolCallback::Bind([receivedPointer](bool value) {
        receivedPointer->events.push_back(value ? "reset true" : "reset false");
        // Queued while a delivery runs: it waits for a frame of its own.
        GameCenterQueueCallback("ProgressCallbackWrapper", 0);
    }));
    platform->LoadFriends(GameCenterPlatform::GetLocalUser(), RecordBool(&received, "friends"));
    GameCenterQueueCallback("ProgressCallbackWrapper", 1);
    GameCenterQueueCallback("TriggerResetAchievementCallback", 1);
    GameCenterQueueCallback("TriggerFriendsCallbackWrapper", 1);
    EXPECT_EQ(received.events, std::vector<std::string>{}) << "nothing before the first frame";

    // The expected events add up from frame to frame. The reset callback in the second frame
    // queues a progress outcome of 0, which lines up behind the friends outcome and so comes in
    // the fourth frame. It reaches the progress callback that already ran, as that is still in its
    // slot.
    const std::vector<std::vector<std::string>> frames = {
        {"progress true"},
        {"progress true", "reset true"},
        {"progress true", "reset true", "friends true"},
        {"progress true", "reset true", "friends true", "progress false"},
    };
    for (const auto& expected : frames)
    {
        GameCenterDeliverOneCallback();
        EXPECT_EQ(received.events, expected);
    }
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    GameCenterDeliverOneCallback();
    EXPECT_EQ(received.events.size(), 4u) << "an empty queue delivers nothing";
}

TEST_F(GameCenterPlatformTest, ImmediateCallsFromAnotherThreadAttachItAndReleaseTheSlot)
{
    SignedIn();
    bool called = false;
    bool slotFreeAfter = false;
    std::thread worker([&called, &slotFreeAfter] {
        // Runs the entry point at once on this thread and does not queue it, so the thread has to
        // be attached to the runtime for the length of the call.
        called = GameCenterCallScriptWithInt("ClearFriends", 3);
        // Release answers whether there was an attachment to give up, so false means the call had
        // already let go of its own. It must be asked on the worker, because the attachment
        // belongs to the thread.
        slotFreeAfter = !ReleaseThreadScriptingAttachment();
    });
    // The two flags are plain bools written by the worker; joining is what makes it correct to
    // read them here.
    worker.join();
    EXPECT_TRUE(called);
    EXPECT_TRUE(slotFreeAfter) << "the worker holds no slot after its call";
    ASSERT_NE(GameCenterPlatform::s_FriendsCache, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_FriendsCache->length, 3u);
}

TEST_F(GameCenterPlatformTest, UsersLoadFillsItsOwnCacheAndHandsItToTheCallback)
{
    GameCenterPlatform* platform = SignedIn();
    std::vector<std::string> answers;
    auto* answersPointer = &answers;
    ravlex::ArrayOf<ravlex::String*>* ids = ravlex::NewArray<ravlex::String*>(1);
    (*ids)[0] = ravlex::StringNew("P:9");
    platform->LoadUsers(ids, GameCenterPlatform::ProfilesCallback::Bind(
                                 [answersPointer](ravlex::ArrayOf<SocialUserProfile*>* a) {
                                     for (SocialUserProfile* p : *a)
                                         answersPointer->push_back(ravlex::StringToUtf8(p->ToString()));
                                 }));
    // Same order as for friends: length, entries, trigger. This trigger takes no outcome argument,
    // so the cached array is all that the callback learns.
    CallEntry("ClearUsers", [](ScriptingInvocation& call) { call.AddInt(1); });
    GcUserProfileData record;
    record.userName = ravlex::StringNew("Nia");
    record.userID = ravlex::StringNew("P:9");
    record.isFriend = 0;
    CallEntry("SetUser", [&](ScriptingInvocation& call) {
        call.AddValuePointer(&record);
        call.AddInt(0);
    });
    CallEntry("TriggerUsersCallbackWrapper", [](ScriptingInvocation&) {});
    const std::string sep = kTextFormSeparator;
    EXPECT_EQ(answers, std::vector<std::string>{"P:9" + sep + "Nia" + sep + "False" + sep + "3"});
    EXPECT_EQ(GameCenterPlatform::s_FriendsCache->length, 0u) << "users keep out of the friends cache";
}


// Calls an instance method of the platform by name, as script code does; answers what it raised.
ScriptingExceptionPtr CallPlatform(GameCenterPlatform* platform, const char* name,
                                   const std::function<void(ScriptingInvocation&)>& addArguments)
{
    // Differs from CallEntry in that the method runs on an object. Going through the runtime, and
    // not calling the C++ method directly, lets a test pass an argument of the wrong type and get
    // the exception back as a value.
    ScriptingInvocation call(ravlex::ClassOf<GameCenterPlatform>(), name);
    EXPECT_TRUE(call.method.method != nullptr) << name;
    call.target = static_cast<ravlex::Object*>(platform);
    call.logException = false;
    addArguments(call);
    ScriptingExceptionPtr exception = nullptr;
    call.InvokeReportingException(&exception);
    return exception;
}

// Builds a record as the native side would send it, with the score already split in two and the
// low half first. The formatted text is a fixed filler that no test compares.
GcScoreData ScoreRecord(const char* board, int32_t low, int32_t high, int32_t date, const char* player, int32_t rank)
{
    GcScoreData record;
    record.m_Category = ravlex::StringNew(board);
    record.m_ValueLow = low;
    record.m_ValueHigh = high;
    record.m_Date = date;
    record.m_FormattedValue = ravlex::StringNew("formatted");
    record.m_PlayerID = ravlex::StringNew(player);
    record.m_Rank = rank;
    return record;
}

TEST_F(GameCenterPlatformTest, ScoreRecordsRebuildTheValueFromItsHalvesAndTheDateFromTheEpoch)
{
    struct Case
    {
        // For 2147483648 the low half has just its top bit set and reads as INT32_MIN. Widened
        // with its sign, it would fill the upper half with ones and the result would be
        // -2147483648, so the low half has to be joined as an unsigned number.
        int64_t value;
        int32_t low;
        int32_t high;
    };
    // The halves as the native side splits them: the low 32 bits and the high 32 bits of the two's complement.
    const Case cases[] = {
        {2147483648LL, INT32_MIN, 0},           // only bit 31 in the low half
        {8589934591LL, -1, 1},                  // all 32 low bits and a high half of 1
        {4294967301LL, 5, 1},                   // 2^32 + 5
        {-2, -2, -1},
        {-4294967296LL, 0, -1},
        {INT64_MAX, -1, INT32_MAX},
        {INT64_MIN, 0, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        // These two lines check the table and not the platform: they split the value again, so a
        // mistyped half is reported as such and not as a conversion error. The shift works on the
        // unsigned value, so no sign bits move in from above.
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(c.value))), c.low) << c.value;
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint64_t>(c.value) >> 32), c.high) << c.value;
        SocialScore* score = ToSocialScore(ScoreRecord("b.main", c.low, c.high, 1700000000, "G:7", 3));
        EXPECT_EQ(score->get_value(), c.value);
        EXPECT_EQ(Utf8(ravlex::DateTimeToString(score->m_Date, ravlex::StringNew("yyyy-MM-dd HH:mm:ss"))),
                  "2023-11-14 22:13:20")
            << "no time-zone shift";
        EXPECT_EQ(Utf8(score->get_leaderboardID()), "b.main");
        EXPECT_EQ(Utf8(score->m_UserID), "G:7");
        EXPECT_EQ(score->m_Rank, 3);
    }
    SocialScore* epoch = ToSocialScore(ScoreRecord("b", 0, 0, 0, "G:1", 1));
    // Zero seconds must give the tick count of 1970 and not tick zero, which is what an unset date
    // would show.
    EXPECT_EQ(epoch->m_Date.Ticks(), ravlex::DateTime::kUnixEpochTicks);
}

TEST_F(GameCenterPlatformTest, NewLeaderboardsAndScoresStartWithTheirDefaults)
{
    GameCenterPlatform* platform = SignedIn();
    SocialLeaderboard* board = platform->NewLeaderboard();
    EXPECT_EQ(Utf8(board->get_id()), kPlaceholderLeaderboardText);
    EXPECT_EQ(Utf8(board->get_title()), kPlaceholderLeaderboardText);
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_timeScope(), LeaderboardTimeScope::AllTime);
    EXPECT_EQ(board->get_userScope(), LeaderboardUserScope::Global);
    EXPECT_EQ(board->get_maxRange(), 0u);
    EXPECT_EQ(board->get_scores()->length, 0u);
    EXPECT_EQ(board->GetUserFilter()->length, 0u);
    SocialScore* local = board->get_localUserScore();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(Utf8(local->get_leaderboardID()), kPlaceholderLeaderboardText);
    EXPECT_EQ(local->get_value(), 0);
    EXPECT_EQ(Utf8(local->m_UserID), kPlaceholderUserID);
    // The rank starts at -1, so a local score that was never loaded cannot be mistaken for a
    // ranked one.
    EXPECT_EQ(local->m_Rank, -1);
    EXPECT_EQ(Utf8(local->m_FormattedValue), "");

    // A new board's query reaches the native side with its defaults.
    platform->LoadLeaderboardScores(board, RecordBool(&received, "board"));
    // The board's player list is empty, so the request takes the form with a range and a user
    // scope. Global appears as 0 and AllTime as 2.
    EXPECT_EQ(service.calls, std::vector<std::string>{std::string("board ") + kPlaceholderLeaderboardText +
                                                      " range 1,10 users 0 time 2"});
}

TEST_F(GameCenterPlatformTest, LeaderboardLoadsPassTheirQueryAndAnswerLoadingFromTheOldestWrapper)
{
    GameCenterPlatform* platform = SignedIn();
    SocialLeaderboard* board = platform->NewLeaderboard();
    board->set_id(ravlex::StringNew("b.main"));
    ScoreRange range;
    // From 4 with a count of 6, both unlike the defaults 1 and 10, so defaults sent by mistake
    // would show in the log.
    range.Construct(4, 6);
    board->set_range(range);
    board->set_userScope(LeaderboardUserScope::FriendsOnly);
    board->set_timeScope(LeaderboardTimeScope::Week);
    SocialLeaderboard* never = platform->NewLeaderboard();
    EXPECT_FALSE(platform->IsLeaderboardLoading(never));

    platform->LoadLeaderboardScores(board, RecordBool(&received, "first"));
    // Loading the same board again does not reuse its wrapper: each load adds one to the list, and
    // the test needs two for one board to see which of them answers.
    platform->LoadLeaderboardScores(board, RecordBool(&received, "second"));
    SocialLeaderboard* filtered = platform->NewLeaderboard();
    filtered->set_id(ravlex::StringNew("b.other"));
    filtered->set_timeScope(LeaderboardTimeScope::Today);
    filtered->set_range(range);
    filtered->set_userScope(LeaderboardUserScope::FriendsOnly);
    // A list with players in it selects the other native. The range and the user scope were set
    // above to show that they drop out: the log line holds only the time scope and the IDs.
    filtered->m_UserIDs = ravlex::NewArray<ravlex::String*>(2);
    (*filtered->m_UserIDs)[0] = ravlex::StringNew("G:2");
    (*filtered->m_UserIDs)[1] = ravlex::StringNew("G:3");
    platform->LoadLeaderboardScores(filtered, RecordBool(&received, "filtered"));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"board b.main range 4,6 users 1 time 1",
                                                       "board b.main range 4,6 users 1 time 1",
                                                       "board b.other time 0 players G:2 G:3"}));
    ASSERT_EQ(GameCenterPlatform::s_Leaderboards->Count(), 3);
    // Wrappers are kept in the order of their loads, so index 0 belongs to the first load of the
    // board and index 1 to the second.
    GcLeaderboard* older = GameCenterPlatform::s_Leaderboards->get_Item(0);
    GcLeaderboard* newer = GameCenterPlatform::s_Leaderboards->get_Item(1);
    EXPECT_TRUE(older->Wraps(board));
    EXPECT_TRUE(newer->Wraps(board));
    EXPECT_TRUE(platform->IsLeaderboardLoading(board));
    newer->m_InternalLeaderboard = nullptr;  // the newer load ended: the older one still answers
    EXPECT_TRUE(platform->IsLeaderboardLoading(board));
    // The reverse situation: now the newer wrapper is loading and the older one is not. The search
    // stops at the first wrapper for the board, so the answer is false even though a load is
    // running.
    older->m_InternalLeaderboard = nullptr;
    newer->m_InternalLeaderboard = &service.loadingMarker;
    EXPECT_FALSE(platform->IsLeaderboardLoading(board)) << "only the oldest wrapper of the board answers";
    EXPECT_FALSE(platform->IsLeaderboardLoading(never));
}

TEST_F(GameCenterPlatformTest, LeaderboardCallsWhileSignedOutOrWithBadBoardsAnswerAsTheirRulesSay)
{
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    SocialLeaderboard* board = platform->NewLeaderboard();
    platform->LoadLeaderboardScores(board, RecordBool(&received, "board"));
    SocialFacade::ReportScore(5, ravlex::StringNew("b.main"), RecordBool(&received, "report"));
    std::vector<int32_t> lengths;
    auto* lengthsPointer = &lengths;
    platform->LoadScores(ravlex::StringNew("b.main"), GameCenterPlatform::ScoresCallback::Bind(
                                                          [lengthsPointer](ravlex::ArrayOf<SocialScore*>* scores) {
                                                              lengthsPointer->push_back(scores->Length());
                                                          }));
    EXPECT_FALSE(platform->IsLeaderboardLoading(board));
    EXPECT_EQ(received.events, (std::vector<std::string>{"board false", "report false"}));
    EXPECT_EQ(lengths, std::vector<int32_t>{0});
    EXPECT_EQ(service.calls, std::vector<std::string>{}) << "nothing sent while signed out";
    EXPECT_EQ(GameCenterPlatform::s_Leaderboards->Count(), 0) << "no wrapper while signed out";

    SignedIn();
    // A null list is not treated as an empty one. The request fails when the list is looked at,
    // which happens after the wrapper has joined s_Leaderboards.
    board->m_UserIDs = nullptr;
    ScriptingExceptionPtr raised = CallPlatform(platform, "LoadLeaderboardScores", [&](ScriptingInvocation& call) {
        call.AddObject(board);
        call.AddObject(RecordBool(&received, "null filter"));
    });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), ravlex::ClassOf<ravlex::NullReferenceException>());
    EXPECT_EQ(GameCenterPlatform::s_Leaderboards->Count(), 1) << "the wrapper was added before the error";

    // Only the object's class is wrong here. The method takes any board object and casts it
    // itself, so a string is refused by that cast before a native is called.
    raised = CallPlatform(platform, "LoadLeaderboardScores", [&](ScriptingInvocation& call) {
        call.AddObject(ravlex::StringNew("not a board"));
        call.AddObject(RecordBool(&received, "cast"));
    });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), ravlex::ClassOf<ravlex::InvalidCastException>());
    EXPECT_EQ(service.calls, std::vector<std::string>{});
}

TEST_F(GameCenterPlatformTest, LoadedResultsReachTheBoardBeforeTheCallbackAndAFailureKeepsThem)
{
    GameCenterPlatform* platform = SignedIn();
    SocialLeaderboard* board = platform->NewLeaderboard();
    board->set_id(ravlex::StringNew("b.main"));
    std::vector<std::string> seen;
    auto* seenPointer = &seen;
    // Records what the board holds at the moment of the callback: outcome, number of scores,
    // maximum range, title and local score. A result that reached the board only afterwards would
    // be missing from this line.
    platform->LoadLeaderboardScores(board, BoolCallback::Bind([seenPointer, board](bool ok) {
        seenPointer->push_back(std::string(ok ? "true " : "false ") + std::to_string(board->get_scores()->length) +
                               " " + std::to_string(board->get_maxRange()) + " " + Utf8(board->get_title()) + " " +
                               std::to_string(board->get_localUserScore()->get_value()));
    }));
    GcLeaderboard* wrapper = GameCenterPlatform::s_Leaderboards->get_Item(0);
    auto callOnWrapper = [wrapper](const char* name, const std::function<void(ScriptingInvocation&)>& add) {
        ScriptingInvocation call(ravlex::ClassOf<GcLeaderboard>(), name);
        EXPECT_TRUE(call.method.method != nullptr) << name;
        call.target = wrapper;
        add(call);
        call.Invoke();
    };
    ravlex::ArrayOf<GcScoreData>* records = ravlex::NewArray<GcScoreData>(2);
    records->Elements()[0] = ScoreRecord("b.main", 900, 0, 100, "G:2", 1);
    records->Elements()[1] = ScoreRecord("b.main", 700, 0, 200, "G:1", 2);
    GcScoreData local = ScoreRecord("b.main", 700, 0, 200, "G:1", 2);
    // The setters write through the wrapper to its board straight away, while the outcome goes
    // through the queue. That order is what lets the callback find the board complete.
    callOnWrapper("SetScores", [&](ScriptingInvocation& call) { call.AddArray(records); });
    callOnWrapper("SetLocalScore", [&](ScriptingInvocation& call) { call.AddValuePointer(&local); });
    callOnWrapper("SetMaxRange", [](ScriptingInvocation& call) { call.AddInt(17); });
    callOnWrapper("SetTitle", [](ScriptingInvocation& call) { call.AddObject(ravlex::StringNew("Main")); });
    GameCenterQueueCallback("LeaderboardCallbackWrapper", 1);
    EXPECT_EQ(seen, std::vector<std::string>{}) << "the outcome waits for its frame";
    GameCenterDeliverOneCallback();
    ASSERT_EQ(board->get_scores()->length, 2u);
    EXPECT_EQ(Utf8((*board->get_scores())[0]->m_UserID), "G:2");
    EXPECT_EQ((*board->get_scores())[1]->m_Rank, 2);
    EXPECT_EQ(Utf8(board->get_localUserScore()->m_UserID), "G:1");

    // A failed load sets nothing: the earlier results stay.
    platform->LoadLeaderboardScores(board, BoolCallback::Bind([seenPointer, board](bool ok) {
        seenPointer->push_back(std::string(ok ? "true " : "false ") + std::to_string(board->get_scores()->length));
    }));
    // No setter runs before this outcome. The 2 scores seen by the callback are those of the first
    // load, so a failure neither clears nor replaces them.
    GameCenterQueueCallback("LeaderboardCallbackWrapper", 0);
    GameCenterDeliverOneCallback();
    EXPECT_EQ(seen, (std::vector<std::string>{"true 2 17 Main 700", "false 2"}));

    // A wrapper without a leaderboard takes the entry points and changes nothing.
    auto* orphan = ravlex::New<GcLeaderboard>();
    orphan->Construct(nullptr);
    orphan->SetMaxRange(3);
    orphan->SetTitle(ravlex::StringNew("x"));
    // The number 17 comes from the earlier load. The orphan took 3 without a board to pass it to,
    // and no other board picked it up.
    EXPECT_EQ(board->get_maxRange(), 17u);

    // The platform-level load: the records converted in order, or an empty array after a failure.
    std::vector<std::string> scores;
    auto* scoresPointer = &scores;
    platform->LoadScores(ravlex::StringNew("b.main"), GameCenterPlatform::ScoresCallback::Bind(
                                                          [scoresPointer](ravlex::ArrayOf<SocialScore*>* list) {
                                                              std::string line = std::to_string(list->length);
                                                              for (SocialScore* score : *list)
                                                                  line += " " + std::to_string(score->get_value());
                                                              scoresPointer->push_back(line);
                                                          }));
    EXPECT_EQ(service.calls.back(), "LoadScores b.main");
    // Two answers to one request: the callback stays in its slot, so it runs for both and gives "2
    // 900 700" for the records and "0" for the empty array.
    CallEntry("ScoreLoaderCallbackWrapper", [&](ScriptingInvocation& call) { call.AddArray(records); });
    CallEntry("ScoreLoaderCallbackWrapper",
              [&](ScriptingInvocation& call) { call.AddArray(ravlex::NewArray<GcScoreData>(0)); });
    EXPECT_EQ(scores, (std::vector<std::string>{"2 900 700", "0"}));

    // The lowest 64-bit value goes through the facade and the platform unchanged; a detour through
    // 32 bits or a double-to-text step would show in the log line.
    SocialFacade::ReportScore(INT64_MIN, ravlex::StringNew("b.main"), RecordBool(&received, "report"));
    EXPECT_EQ(service.calls.back(), "ReportScore -9223372036854775808 b.main");
    CallEntry("ScoreCallbackWrapper", [](ScriptingInvocation& call) { call.AddBoolean(true); });
    EXPECT_EQ(received.events, std::vector<std::string>{"report true"});
}

namespace
{
// Made in a frame of its own, so no live frame of the test holds the wrapper's address.
[[gnu::noinline]] uint32_t WeaklyHeldLoadingLeaderboard(SocialLeaderboard* board)
{
    auto* lost = ravlex::New<GcLeaderboard>();
    lost->Construct(board);
    // Starting a load sets the handle. Without it the finalizer's Dispose would find null and
    // count nothing, and the test could not see that it ran.
    lost->Internal_LoadScores(ravlex::StringNew("b.main"), 1, 10, 0, 2);
    // A weak handle does not keep the wrapper alive, and its number is not the object's address,
    // so holding it does not stop the collector. The caller has to free it.
    return ravlex::GCHandleNew(lost, ravlex::GCHandleType::Weak);
}
} // namespace

TEST_F(GameCenterPlatformTest, DisposeTwiceIsHarmlessAndTheCollectorsFinalisationDisposes)
{
    GameCenterPlatform* platform = SignedIn();
    SocialLeaderboard* board = platform->NewLeaderboard();
    auto* wrapper = ravlex::New<GcLeaderboard>();
    wrapper->Construct(board);
    wrapper->Internal_LoadScores(ravlex::StringNew("b.main"), 1, 10, 0, 2);
    EXPECT_TRUE(wrapper->Loading());
    wrapper->Dispose();
    wrapper->Dispose();
    // Two calls, one count: the first cleared the handle and the second found nothing to dispose.
    EXPECT_EQ(service.disposed, 1);
    EXPECT_FALSE(wrapper->Loading()) << "a null handle answers false";

    // A wrapper that only a weak handle sees: once collected its finalizer disposes its record. A conservative
    // collector frees it only if no scanned word holds its address; in the sanitizers' instrumented code one still
    // does after the stack is scrubbed, so the default build checks this half.
#if defined(TAVIX_SANITIZER_BUILD)
    return;
#endif
    const uint32_t weak = WeaklyHeldLoadingLeaderboard(board);
    // A leftover word on the stack can keep the wrapper alive through one collection, so the stack
    // is scrubbed and the collection repeated, three times at most. The loop ends as soon as the
    // weak handle reads null.
    for (int i = 0; i < 3 && ravlex::GCHandleGetTarget(weak) != nullptr; ++i)
    {
        ScrubDeadStack();
        ravlex::GCCollect();
    }
    ravlex::RunPendingFinalizers();
    EXPECT_EQ(ravlex::GCHandleGetTarget(weak), nullptr);
    // One from the explicit Dispose and one from the finalizer. Should the first wrapper be
    // finalized here as well, it adds nothing, because its handle is already null.
    EXPECT_EQ(service.disposed, 2);
    ravlex::GCHandleFree(weak);
}

TEST_F(GameCenterPlatformTest, ScreensReachTheirNatives)
{
    GameCenterPlatform* platform = SignedIn();
    platform->ShowAchievementsUI();
    SocialFacade::ShowLeaderboardUI();
    // Static and called without the facade, this one passes a board and a time scope; Week arrives
    // at the native as 1.
    GameCenterPlatform::ShowSpecificLeaderboardUI(ravlex::StringNew("b.main"), LeaderboardTimeScope::Week);
    EXPECT_EQ(service.calls, (std::vector<std::string>{"ShowAchievementsUI", "ShowLeaderboardUI",
                                                       "ShowSpecificLeaderboardUI b.main 1"}));
}

} // namespace
