// SocialPlatforms: the script-side social platform's data classes and the state of the device's platform
// (players, achievements, scores, leaderboards). Their operations come with the social platform API; the classes
// here fix what each object stores and what the platform keeps between a request and its native answer.
#pragma once

#include "scripting/script/EngineRecords.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <cstddef>
#include <cstdint>

namespace TavixEngine::SocialPlatforms {

enum class UserPresence : int32_t { Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3 };
enum class LeaderboardTimeScope : int32_t { Today = 0, Week = 1, AllTime = 2 };
enum class LeaderboardUserScope : int32_t { Global = 0, FriendsOnly = 1 };

// Texts a profile or achievement carries until the platform fills it; GetLocalUser tells a local user that was
// never filled by its ID still being the placeholder ID.
inline constexpr const char* kPlaceholderUserName = "Unknown player";
inline constexpr const char* kPlaceholderUserID = "0";
inline constexpr const char* kPlaceholderAchievementID = "unknown-achievement";
// A leaderboard's ID and title, and its default score's leaderboard ID, until the script or the platform sets them.
inline constexpr const char* kPlaceholderLeaderboardText = "unnamed-leaderboard";
// Joins the field values of the text forms.
inline constexpr const char* kTextFormSeparator = " - ";

using BoolCallback = ravlex::ActionOf<bool>;

struct SocialLocalUser;
struct SocialAchievement;

// The operations the facade and the local user reach, in this slot order.
struct ISocialPlatform {
    virtual ~ISocialPlatform() = default;
    virtual SocialLocalUser* get_localUser() = 0;
    virtual void ReportProgress(ravlex::String* achievementID, double progress, BoolCallback* callback) = 0;
    virtual void LoadAchievements(ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>* callback) = 0;
    virtual void ReportScore(int64_t score, ravlex::String* board, BoolCallback* callback) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void Authenticate(SocialLocalUser* user, BoolCallback* callback) = 0;
};

struct SocialUserProfile : ravlex::Object {
    ravlex::String* m_UserName = nullptr;
    ravlex::String* m_ID = nullptr;
    bool m_IsFriend = false;
    UserPresence m_Presence = UserPresence::Offline;
    Texture2D* m_Image = nullptr;

    // The placeholder name and ID, offline, and a new 32 x 32 image.
    void Construct();
    void SetUserName(ravlex::String* name) { m_UserName = name; }
    void SetUserID(ravlex::String* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
    ravlex::String* get_userName() { return m_UserName; }
    ravlex::String* get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    UserPresence get_state() { return m_Presence; }
    Texture2D* get_image() { return m_Image; }
    // ID, user name, is-friend, presence.
    ravlex::String* ToString();
};

struct SocialLocalUser : SocialUserProfile {
    ravlex::ArrayOf<SocialUserProfile*>* m_Friends = nullptr;
    bool m_Authenticated = false;
    bool m_Underage = false;

    // The profile's defaults, no friends, not authenticated, not underage.
    void Construct();
    // Asks the active platform to authenticate this user; the outcome reaches the callback.
    void Authenticate(BoolCallback* callback);
    void SetFriends(ravlex::ArrayOf<SocialUserProfile*>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    ravlex::ArrayOf<SocialUserProfile*>* get_friends() { return m_Friends; }
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
};

struct SocialAchievement : ravlex::Object {
    ravlex::String* m_ID = nullptr;
    double m_PercentCompleted = 0;
    bool m_Completed = false;
    bool m_Hidden = false;
    ravlex::DateTime m_LastReportedDate;

    // The placeholder ID, nothing done, the minimum date.
    void Construct();
    ravlex::String* get_id() { return m_ID; }
    double get_percentCompleted() { return m_PercentCompleted; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    ravlex::DateTime get_lastReportedDate() { return m_LastReportedDate; }
    // ID, percent completed, completed, hidden, last reported date.
    ravlex::String* ToString();
};

struct SocialAchievementDescription : ravlex::Object {
    ravlex::String* m_ID = nullptr;
    ravlex::String* m_Title = nullptr;
    Texture2D* m_Image = nullptr;
    ravlex::String* m_AchievedDescription = nullptr;
    ravlex::String* m_UnachievedDescription = nullptr;
    bool m_Hidden = false;
    int32_t m_Points = 0;

    void SetImage(Texture2D* image) { m_Image = image; }
    ravlex::String* get_id() { return m_ID; }
    ravlex::String* get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    ravlex::String* get_achievedDescription() { return m_AchievedDescription; }
    ravlex::String* get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    // ID, title, achieved description, unachieved description, points, hidden.
    ravlex::String* ToString();
};

struct SocialScore : ravlex::Object {
    ravlex::DateTime m_Date;
    ravlex::String* m_FormattedValue = nullptr;
    ravlex::String* m_UserID = nullptr;
    int32_t m_Rank = 0;
    ravlex::String* m_LeaderboardID = nullptr;
    int64_t m_Value = 0;

    // The placeholder user ID, the current local time, no formatted value, rank -1.
    void Construct(ravlex::String* leaderboardID, int64_t value);
    void ConstructFull(ravlex::String* leaderboardID, int64_t value, ravlex::String* userID, ravlex::DateTime date,
                       ravlex::String* formattedValue, int32_t rank);
    ravlex::String* get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(ravlex::String* id) { m_LeaderboardID = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    // Rank, value, formatted value, user ID, leaderboard ID, date.
    ravlex::String* ToString();
};

// The ranks a leaderboard query covers: the first (from 1) and how many.
struct ScoreRange {
    int32_t from = 0;
    int32_t count = 0;

    void Construct(int32_t fromRank, int32_t valueCount)
    {
        from = fromRank;
        count = valueCount;
    }
};

struct SocialLeaderboard : ravlex::Object {
    SocialScore* m_LocalUserScore = nullptr;
    uint32_t m_MaxRange = 0;
    ravlex::ArrayOf<SocialScore*>* m_Scores = nullptr;
    ravlex::String* m_Title = nullptr;
    ravlex::ArrayOf<ravlex::String*>* m_UserIDs = nullptr;
    ravlex::String* m_ID = nullptr;
    LeaderboardUserScope m_UserScope = LeaderboardUserScope::Global;
    ScoreRange m_Range;
    LeaderboardTimeScope m_TimeScope = LeaderboardTimeScope::Today;

    // Ranks 1 to 10 of all time among everyone, for the placeholder leaderboard, with nothing loaded.
    void Construct();
    ravlex::String* get_id() { return m_ID; }
    void set_id(ravlex::String* id) { m_ID = id; }
    LeaderboardUserScope get_userScope() { return m_UserScope; }
    void set_userScope(LeaderboardUserScope scope) { m_UserScope = scope; }
    ScoreRange get_range() { return m_Range; }
    void set_range(ScoreRange range) { m_Range = range; }
    LeaderboardTimeScope get_timeScope() { return m_TimeScope; }
    void set_timeScope(LeaderboardTimeScope scope) { m_TimeScope = scope; }
    ravlex::ArrayOf<ravlex::String*>* GetUserFilter() { return m_UserIDs; }
    // The native side's results, through the wrapper.
    void SetLocalUserScore(SocialScore* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(ravlex::ArrayOf<SocialScore*>* scores) { m_Scores = scores; }
    void SetTitle(ravlex::String* title) { m_Title = title; }
    SocialScore* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    ravlex::ArrayOf<SocialScore*>* get_scores() { return m_Scores; }
    ravlex::String* get_title() { return m_Title; }
    // ID, title, user scope, range from, range count, time scope, maximum range, score count.
    ravlex::String* ToString();
};

namespace GameCenter {

// Conversions of the records the native side fills (EngineRecords.h); each makes a new script object.
SocialUserProfile* ToSocialProfile(const GcUserProfileData& data);
// Stores the converted record at the index; outside the cache a log line and nothing stored.
void StoreInCache(const GcUserProfileData& data, ravlex::ArrayOf<SocialUserProfile*>* cache, int32_t index);
SocialAchievement* ToSocialAchievement(const GcAchievementData& data);
SocialAchievementDescription* ToSocialDescription(const GcAchievementDescriptionData& data);
// The value from its two halves, the low one unsigned; the date from the epoch's seconds, without time zone.
SocialScore* ToSocialScore(const GcScoreData& data);

static_assert(offsetof(GcUserProfileData, userID) == 8 && offsetof(GcUserProfileData, isFriend) == 16 &&
              offsetof(GcUserProfileData, image) == 24 && sizeof(GcUserProfileData) == 32);
static_assert(offsetof(GcAchievementData, m_PercentCompleted) == 8 && offsetof(GcAchievementData, m_Completed) == 16 &&
              offsetof(GcAchievementData, m_Hidden) == 20 && offsetof(GcAchievementData, m_LastReportedDate) == 24 &&
              sizeof(GcAchievementData) == 32);
static_assert(offsetof(GcAchievementDescriptionData, m_Title) == 8 &&
              offsetof(GcAchievementDescriptionData, m_Image) == 16 &&
              offsetof(GcAchievementDescriptionData, m_AchievedDescription) == 24 &&
              offsetof(GcAchievementDescriptionData, m_UnachievedDescription) == 32 &&
              offsetof(GcAchievementDescriptionData, m_Hidden) == 40 &&
              offsetof(GcAchievementDescriptionData, m_Points) == 44 && sizeof(GcAchievementDescriptionData) == 48);

// A leaderboard query under way: the native leaderboard is owned by the native side (null until a load starts
// and after disposal); the script leaderboard receives the results.
struct GcLeaderboard : ravlex::Object {
    void* m_InternalLeaderboard = nullptr;
    SocialLeaderboard* m_GenericLeaderboard = nullptr;

    void Construct(SocialLeaderboard* board) { m_GenericLeaderboard = board; }
    bool Wraps(SocialLeaderboard* board) { return m_GenericLeaderboard == board; }
    // The native side's entry points, found by name on this object; without a leaderboard they do nothing.
    void SetScores(ravlex::ArrayOf<GcScoreData>* records);
    void SetLocalScore(GcScoreData record);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(ravlex::String* title);
    void Internal_LoadScores(ravlex::String* id, int32_t from, int32_t count, int32_t userScope, int32_t timeScope);
    void Internal_LoadScoresWithUsers(ravlex::String* id, int32_t timeScope, ravlex::ArrayOf<ravlex::String*>* userIDs);
    bool Loading();
    void Dispose();
    // The collector's: the native leaderboard goes with the wrapper.
    void Finalize();
};

// The device's social platform. Every request stores its callback in one static slot (a new request replaces
// the earlier one) until the native side answers through a static method by name; the caches keep what the
// last loads brought.
struct GameCenterPlatform : ravlex::Object, ISocialPlatform {
    using BoolCallback = SocialPlatforms::BoolCallback;
    using ProfilesCallback = ravlex::ActionOf<ravlex::ArrayOf<SocialUserProfile*>*>;
    using DescriptionsCallback = ravlex::ActionOf<ravlex::ArrayOf<SocialAchievementDescription*>*>;
    using AchievementsCallback = ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>;

    static BoolCallback* s_AuthenticateCallback;
    static BoolCallback* s_FriendsCallback;
    static ravlex::ActionOf<ravlex::ArrayOf<SocialAchievementDescription*>*>* s_DescriptionsCallback;
    static ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>* s_AchievementsCallback;
    static BoolCallback* s_ProgressCallback;
    static BoolCallback* s_ScoreReportCallback;
    static ravlex::ActionOf<ravlex::ArrayOf<SocialScore*>*>* s_ScoreLoadCallback;
    static BoolCallback* s_LeaderboardLoadCallback;
    static ravlex::ActionOf<ravlex::ArrayOf<SocialUserProfile*>*>* s_UsersCallback;
    static ravlex::ArrayOf<SocialAchievementDescription*>* s_DescriptionCache;
    static ravlex::ArrayOf<SocialUserProfile*>* s_FriendsCache;
    static ravlex::ArrayOf<SocialUserProfile*>* s_UsersCache;
    static BoolCallback* s_ResetCallback;
    static SocialLocalUser* s_LocalUser;
    static ravlex::List<GcLeaderboard*>* s_Leaderboards;

    // The class's static initialisation: empty caches and an empty leaderboard list.
    static void StaticConstructor();

    // The slots of the platform interface.
    SocialLocalUser* get_localUser() override { return GetLocalUser(); }
    void ReportProgress(ravlex::String* achievementID, double progress, BoolCallback* callback) override;
    void LoadAchievements(AchievementsCallback* callback) override;
    void ReportScore(int64_t score, ravlex::String* board, BoolCallback* callback) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void Authenticate(SocialLocalUser* user, BoolCallback* callback) override;

    void LoadFriends(SocialLocalUser* user, BoolCallback* callback);
    void LoadUsers(ravlex::ArrayOf<ravlex::String*>* userIDs, ProfilesCallback* callback);
    void LoadAchievementDescriptions(DescriptionsCallback* callback);
    SocialAchievement* NewAchievement();
    static void ResetAllAchievements(BoolCallback* callback);
    static void ShowDefaultAchievementBanner(bool show);
    static void ShowSpecificLeaderboardUI(ravlex::String* board, LeaderboardTimeScope timeScope);
    using ScoresCallback = ravlex::ActionOf<ravlex::ArrayOf<SocialScore*>*>;
    void LoadScores(ravlex::String* leaderboardID, ScoresCallback* callback);
    // The board is taken as a SocialLeaderboard (the invalid-cast error for another class).
    void LoadLeaderboardScores(ravlex::Object* board, BoolCallback* callback);
    bool IsLeaderboardLoading(ravlex::Object* board);
    SocialLeaderboard* NewLeaderboard();

    // The local user, made on first use, filled from the native side while it still carries the placeholder ID.
    static SocialLocalUser* GetLocalUser();
    static void RefreshLocalUser();
    // Whether the local user is authenticated; a log line when not.
    static bool RequireAuthenticated();
    // Keeps the cache while it has count entries, else a new array of count empty entries.
    static void ResizeProfileCache(ravlex::ArrayOf<SocialUserProfile*>*& cache, int32_t count);
    static void SetCachedProfileImage(ravlex::ArrayOf<SocialUserProfile*>* cache, Texture2D* texture, int32_t index);

    // Entry points of the native side, found by name.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t count);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Texture2D* texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void FriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t count);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Texture2D* texture, int32_t index);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t count);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t index);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(ravlex::ArrayOf<GcAchievementData>* records);
    static void ProgressCallbackWrapper(bool result);
    static void TriggerResetAchievementCallback(bool result);
    static void ScoreCallbackWrapper(bool result);
    static void ScoreLoaderCallbackWrapper(ravlex::ArrayOf<GcScoreData>* records);
    static void LeaderboardCallbackWrapper(bool result);
};

} // namespace GameCenter

// Holds the active platform, made on first use.
struct SocialPlatformSlot : ravlex::Object {
    static ravlex::Object* s_Platform; // the full platform object
    static ISocialPlatform* Current();
    static ISocialPlatform* CreateDefault();
};

// What game scripts call: everything goes to the active platform.
struct SocialFacade : ravlex::Object {
    static ISocialPlatform* GetActive() { return SocialPlatformSlot::Current(); }
    static SocialLocalUser* GetLocalUser();
    static void ReportProgress(ravlex::String* achievementID, double progress, BoolCallback* callback);
    static void RequestAchievements(ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>* callback);
    static void ReportScore(int64_t score, ravlex::String* board, BoolCallback* callback);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};

} // namespace TavixEngine::SocialPlatforms

RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::UserPresence)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::LeaderboardTimeScope)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::LeaderboardUserScope)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialUserProfile)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialLocalUser)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialAchievement)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialAchievementDescription)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialScore)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::ScoreRange)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialLeaderboard)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::GameCenter::GcLeaderboard)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::ISocialPlatform)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialPlatformSlot)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::SocialFacade)
