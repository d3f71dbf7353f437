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
    bool authenticated = false;
    std::string userName;
    std::string userID;
    bool underage = false;
    std::vector<std::string> calls;
    std::function<void()> onAuthenticate;
    std::function<void()> onLoadFriends;
    std::vector<std::pair<int32_t, int32_t>> textureSizes;
};
FakeService* gService = nullptr;

void Note(const char* call)
{
    gService->calls.push_back(call);
}

ravlex::String* Text(const std::string& utf8)
{
    return ravlex::StringNewWithLength(utf8.data(), utf8.size());
}

std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? "(null)" : ravlex::StringToUtf8(text);
}
} // namespace

namespace FakeGameCenterNatives {
void GameCenterPlatform_Internal_Authenticate()
{
    Note("Authenticate");
    if (gService->onAuthenticate)
        gService->onAuthenticate();
}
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
void Texture2D_Internal_Create(ravlex::Object*, int32_t width, int32_t height, int32_t, bool, bool, intptr_t)
{
    gService->textureSizes.emplace_back(width, height);
}
} // namespace FakeGameCenterNatives

namespace
{
void RegisterFakes()
{
    using namespace FakeGameCenterNatives;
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

BoolCallback* RecordBool(Received* received, const char* tag)
{
    return BoolCallback::Bind([received, tag](bool value) {
        received->events.push_back(std::string(tag) + (value ? " true" : " false"));
    });
}

class GameCenterPlatformTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        RegisterDebugBindings();
        RegisterFakes();
        gService = &service;
        ResetSocialPlatformForTest();
    }
    void TearDown() override
    {
        GameCenterClearQueuedCallbacks();
        gService = nullptr;
        ScriptManagerTest::TearDown();
    }

    // Signs the fake player in and fills the local user through the authentication outcome.
    GameCenterPlatform* SignedIn()
    {
        service.authenticated = true;
        service.userName = "Ayla";
        service.userID = "P:1001";
        auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
        platform->Authenticate(GameCenterPlatform::GetLocalUser(), RecordBool(&received, "auth"));
        CallEntry("AuthenticateCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(1); });
        service.calls.clear();
        received.events.clear();
        return platform;
    }

    // Calls a static entry point of the platform by name, as the native side does; answers what it raised.
    ScriptingExceptionPtr CallEntry(const char* name, const std::function<void(ScriptingInvocation&)>& addArguments)
    {
        ScriptingInvocation call(ravlex::ClassOf<GameCenterPlatform>(), name);
        EXPECT_TRUE(call.method.method != nullptr) << name;
        call.logException = false;
        addArguments(call);
        ScriptingExceptionPtr exception = nullptr;
        call.InvokeReportingException(&exception);
        return exception;
    }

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
    ASSERT_EQ(service.textureSizes.size(), 1u);
    EXPECT_EQ(service.textureSizes[0], std::make_pair(32, 32));
    ASSERT_NE(user->get_friends(), nullptr);
    EXPECT_EQ(user->get_friends()->length, 0u);
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->get_underage());

    const std::string sep = kTextFormSeparator;
    user->SetUserName(ravlex::StringNew("Ayla"));
    user->SetUserID(ravlex::StringNew("P:7"));
    EXPECT_EQ(Utf8(user->ToString()), "P:7" + sep + "Ayla" + sep + "False" + sep + "3");

    auto* achievement = static_cast<GameCenterPlatform*>(SocialFacade::GetActive())->NewAchievement();
    EXPECT_EQ(Utf8(achievement->get_id()), kPlaceholderAchievementID);
    EXPECT_EQ(achievement->get_percentCompleted(), 0.0);
    EXPECT_EQ(achievement->get_lastReportedDate().Ticks(), 0);
    EXPECT_EQ(Utf8(achievement->ToString()), std::string(kPlaceholderAchievementID) + sep + "0" + sep + "False" + sep +
                                                 "False" + sep + Utf8(achievement->get_lastReportedDate().ToString()));

    GcAchievementDescriptionData record;
    record.m_Identifier = ravlex::StringNew("ach.first");
    record.m_Title = ravlex::StringNew("First Blood");
    record.m_AchievedDescription = ravlex::StringNew("Won");
    record.m_UnachievedDescription = ravlex::StringNew("Win once");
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
        int32_t seconds;
        double percent;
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
    platform->LoadUsers(ravlex::NewArray<ravlex::String*>(1),
                        GameCenterPlatform::ProfilesCallback::Bind([answersPointer](ravlex::ArrayOf<SocialUserProfile*>* a) {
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

    EXPECT_EQ(answers, (std::vector<std::string>{"users 0 SocialUserProfile", "descriptions 0", "achievements 0"}));
    EXPECT_EQ(received.events, std::vector<std::string>{"progress false"});
    EXPECT_EQ(service.calls, std::vector<std::string>{}) << "no native call while signed out";
    EXPECT_EQ(GameCenterPlatform::s_UsersCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_DescriptionsCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_AchievementsCallback, nullptr);
    EXPECT_EQ(GameCenterPlatform::s_ProgressCallback, nullptr);
}

TEST_F(GameCenterPlatformTest, TwoProgressReportsInFlightBothReachTheSecondCallbackWhichStaysInItsSlot)
{
    GameCenterPlatform* platform = SignedIn();
    platform->ReportProgress(ravlex::StringNew("ach.first"), 100.0, RecordBool(&received, "first"));
    platform->ReportProgress(ravlex::StringNew("ach.second"), 40.0, RecordBool(&received, "second"));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"ReportProgress ach.first 100", "ReportProgress ach.second 40"}));
    CallEntry("ProgressCallbackWrapper", [](ScriptingInvocation& call) { call.AddBoolean(true); });
    CallEntry("ProgressCallbackWrapper", [](ScriptingInvocation& call) { call.AddBoolean(false); });
    EXPECT_EQ(received.events, (std::vector<std::string>{"second true", "second false"}));
    EXPECT_NE(GameCenterPlatform::s_ProgressCallback, nullptr);
}

TEST_F(GameCenterPlatformTest, FriendsLoadWithTheSameCountChangesTheLocalUsersArrayInPlace)
{
    GameCenterPlatform* platform = SignedIn();
    SocialLocalUser* user = GameCenterPlatform::GetLocalUser();
    platform->LoadFriends(user, RecordBool(&received, "friends"));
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
    SetFriend("SetFriends", "Di", "P:4", 0);
    CallEntry("TriggerFriendsCallbackWrapper", [](ScriptingInvocation& call) { call.AddInt(1); });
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
    EXPECT_EQ(GameCenterPlatform::GetLocalUser(), user);
    EXPECT_EQ(Utf8(user->get_id()), "P:1001");
    EXPECT_EQ(Utf8(user->get_userName()), "Ayla");
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->get_underage());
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
    EXPECT_EQ(log.Count("GameCenter: profile index outside"), 2);
    EXPECT_EQ(log.Count("GameCenter: description index outside"), 1);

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
    CallEntry("AchievementCallbackWrapper", [](ScriptingInvocation& call) {
        call.AddArray(ravlex::NewArray<GcAchievementData>(0));
    });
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
    ravlex::ArrayOf<GcAchievementData>* records = ravlex::NewArray<GcAchievementData>(2);
    records->Elements()[0].m_Identifier = ravlex::StringNew("ach.b");
    records->Elements()[0].m_PercentCompleted = 40.0;
    records->Elements()[1].m_Identifier = ravlex::StringNew("ach.a");
    records->Elements()[1].m_PercentCompleted = 100.0;
    records->Elements()[1].m_Completed = 1;
    CallEntry("AchievementCallbackWrapper", [&](ScriptingInvocation& call) { call.AddArray(records); });
    EXPECT_EQ(answers, (std::vector<std::string>{"ach.b 40 open", "ach.a 100 done"}));
}

TEST_F(GameCenterPlatformTest, UngatedCallsReachTheirNativesAndTheFacadeMakesOnePlatform)
{
    ISocialPlatform* first = SocialPlatformSlot::Current();
    EXPECT_EQ(SocialFacade::GetActive(), first);
    EXPECT_EQ(SocialPlatformSlot::Current(), first);
    EXPECT_EQ(static_cast<ravlex::Object*>(static_cast<GameCenterPlatform*>(first)), SocialPlatformSlot::s_Platform);

    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    GameCenterPlatform::ResetAllAchievements(RecordBool(&received, "reset"));
    static_cast<GameCenterPlatform*>(first)->LoadFriends(SocialFacade::GetLocalUser(), RecordBool(&received, "friends"));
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
        called = GameCenterCallScriptWithInt("ClearFriends", 3);
        slotFreeAfter = !ReleaseThreadScriptingAttachment();
    });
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

} // namespace
