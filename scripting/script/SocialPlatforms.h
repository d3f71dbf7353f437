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

#include <cstdint>

namespace TavixEngine::SocialPlatforms {

enum class UserPresence : int32_t { Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3 };
enum class LeaderboardTimeScope : int32_t { Today = 0, Week = 1, AllTime = 2 };
enum class LeaderboardUserScope : int32_t { Global = 0, FriendsOnly = 1 };

struct SocialUserProfile : ravlex::Object {
    ravlex::String* m_UserName = nullptr;
    ravlex::String* m_ID = nullptr;
    bool m_IsFriend = false;
    UserPresence m_Presence = UserPresence::Offline;
    Texture2D* m_Image = nullptr;
};

struct SocialLocalUser : SocialUserProfile {
    ravlex::ArrayOf<SocialUserProfile*>* m_Friends = nullptr;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

struct SocialAchievement : ravlex::Object {
    ravlex::String* m_ID = nullptr;
    double m_PercentCompleted = 0;
    bool m_Completed = false;
    bool m_Hidden = false;
    ravlex::DateTime m_LastReportedDate;
};

struct SocialAchievementDescription : ravlex::Object {
    ravlex::String* m_ID = nullptr;
    ravlex::String* m_Title = nullptr;
    Texture2D* m_Image = nullptr;
    ravlex::String* m_AchievedDescription = nullptr;
    ravlex::String* m_UnachievedDescription = nullptr;
    bool m_Hidden = false;
    int32_t m_Points = 0;
};

struct SocialScore : ravlex::Object {
    ravlex::DateTime m_Date;
    ravlex::String* m_FormattedValue = nullptr;
    ravlex::String* m_UserID = nullptr;
    int32_t m_Rank = 0;
    ravlex::String* m_LeaderboardID = nullptr;
    int64_t m_Value = 0;
};

// The ranks a leaderboard query covers: the first (from 1) and how many.
struct ScoreRange {
    int32_t from = 0;
    int32_t count = 0;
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
};

namespace GameCenter {

// A leaderboard query under way: the native leaderboard is owned by the native side (null until a load starts
// and after disposal); the script leaderboard receives the results.
struct GcLeaderboard : ravlex::Object {
    void* m_InternalLeaderboard = nullptr;
    SocialLeaderboard* m_GenericLeaderboard = nullptr;
};

// The device's social platform. Every request stores its callback in one static slot (a new request replaces
// the earlier one) until the native side answers through a static method by name; the caches keep what the
// last loads brought.
struct GameCenterPlatform : ravlex::Object {
    using BoolCallback = ravlex::ActionOf<bool>;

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
};

} // namespace GameCenter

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
