// SocialPlatforms: registration of the social platform classes and the platform's static state.
#include "scripting/script/SocialPlatforms.h"

namespace TavixEngine::SocialPlatforms::GameCenter {

GameCenterPlatform::BoolCallback* GameCenterPlatform::s_AuthenticateCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_FriendsCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialAchievementDescription*>*>* GameCenterPlatform::s_DescriptionsCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>* GameCenterPlatform::s_AchievementsCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_ProgressCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_ScoreReportCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialScore*>*>* GameCenterPlatform::s_ScoreLoadCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_LeaderboardLoadCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialUserProfile*>*>* GameCenterPlatform::s_UsersCallback = nullptr;
ravlex::ArrayOf<SocialAchievementDescription*>* GameCenterPlatform::s_DescriptionCache = nullptr;
ravlex::ArrayOf<SocialUserProfile*>* GameCenterPlatform::s_FriendsCache = nullptr;
ravlex::ArrayOf<SocialUserProfile*>* GameCenterPlatform::s_UsersCache = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_ResetCallback = nullptr;
SocialLocalUser* GameCenterPlatform::s_LocalUser = nullptr;
ravlex::List<GcLeaderboard*>* GameCenterPlatform::s_Leaderboards = nullptr;

void GameCenterPlatform::StaticConstructor()
{
    s_DescriptionCache = ravlex::NewArray<SocialAchievementDescription*>(0);
    s_FriendsCache = ravlex::NewArray<SocialUserProfile*>(0);
    s_UsersCache = ravlex::NewArray<SocialUserProfile*>(0);
    s_Leaderboards = ravlex::New<ravlex::List<GcLeaderboard*>>();
}

} // namespace TavixEngine::SocialPlatforms::GameCenter

namespace {
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kSocialNamespace = "TavixEngine.SocialPlatforms";
constexpr const char* kGameCenterNamespace = "TavixEngine.SocialPlatforms.GameCenter";
constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
constexpr uint16_t kPrivateStatic = ravlex::FieldAttributes::Private | ravlex::FieldAttributes::Static;
} // namespace

using namespace TavixEngine::SocialPlatforms;
using namespace TavixEngine::SocialPlatforms::GameCenter;

RAVLEX_DEFINE_CLASS(UserPresence, kEngineAssembly, kSocialNamespace, "UserPresence")
{
    b.Value("Online", UserPresence::Online);
    b.Value("OnlineAndAway", UserPresence::OnlineAndAway);
    b.Value("OnlineAndBusy", UserPresence::OnlineAndBusy);
    b.Value("Offline", UserPresence::Offline);
}
RAVLEX_DEFINE_CLASS(LeaderboardTimeScope, kEngineAssembly, kSocialNamespace, "LeaderboardTimeScope")
{
    b.Value("Today", LeaderboardTimeScope::Today);
    b.Value("Week", LeaderboardTimeScope::Week);
    b.Value("AllTime", LeaderboardTimeScope::AllTime);
}
RAVLEX_DEFINE_CLASS(LeaderboardUserScope, kEngineAssembly, kSocialNamespace, "LeaderboardUserScope")
{
    b.Value("Global", LeaderboardUserScope::Global);
    b.Value("FriendsOnly", LeaderboardUserScope::FriendsOnly);
}
RAVLEX_DEFINE_CLASS(SocialUserProfile, kEngineAssembly, kSocialNamespace, "SocialUserProfile")
{
    b.Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_UserName, kPrivate);
    RAVLEX_FIELD(m_ID, kPrivate);
    RAVLEX_FIELD(m_IsFriend, kPrivate);
    RAVLEX_FIELD(m_Presence, kPrivate);
    RAVLEX_FIELD(m_Image, kPrivate);
}
RAVLEX_DEFINE_CLASS(SocialLocalUser, kEngineAssembly, kSocialNamespace, "SocialLocalUser")
{
    b.Parent<SocialUserProfile>().Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_Friends, kPrivate);
    RAVLEX_FIELD(m_Authenticated, kPrivate);
    RAVLEX_FIELD(m_Underage, kPrivate);
}
RAVLEX_DEFINE_CLASS(SocialAchievement, kEngineAssembly, kSocialNamespace, "SocialAchievement")
{
    b.Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_ID, kPrivate);
    RAVLEX_FIELD(m_PercentCompleted, kPrivate);
    RAVLEX_FIELD(m_Completed, kPrivate);
    RAVLEX_FIELD(m_Hidden, kPrivate);
    RAVLEX_FIELD(m_LastReportedDate, kPrivate);
}
RAVLEX_DEFINE_CLASS(SocialAchievementDescription, kEngineAssembly, kSocialNamespace, "SocialAchievementDescription")
{
    b.Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_ID, kPrivate);
    RAVLEX_FIELD(m_Title, kPrivate);
    RAVLEX_FIELD(m_Image, kPrivate);
    RAVLEX_FIELD(m_AchievedDescription, kPrivate);
    RAVLEX_FIELD(m_UnachievedDescription, kPrivate);
    RAVLEX_FIELD(m_Hidden, kPrivate);
    RAVLEX_FIELD(m_Points, kPrivate);
}
RAVLEX_DEFINE_CLASS(SocialScore, kEngineAssembly, kSocialNamespace, "SocialScore")
{
    b.Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_Date, kPrivate);
    RAVLEX_FIELD(m_FormattedValue, kPrivate);
    RAVLEX_FIELD(m_UserID, kPrivate);
    RAVLEX_FIELD(m_Rank, kPrivate);
    RAVLEX_FIELD(m_LeaderboardID, kPrivate);
    RAVLEX_FIELD(m_Value, kPrivate);
}
RAVLEX_DEFINE_CLASS(ScoreRange, kEngineAssembly, kSocialNamespace, "ScoreRange")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELDS(from, count);
}
RAVLEX_DEFINE_CLASS(SocialLeaderboard, kEngineAssembly, kSocialNamespace, "SocialLeaderboard")
{
    b.Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_LocalUserScore, kPrivate);
    RAVLEX_FIELD(m_MaxRange, kPrivate);
    RAVLEX_FIELD(m_Scores, kPrivate);
    RAVLEX_FIELD(m_Title, kPrivate);
    RAVLEX_FIELD(m_UserIDs, kPrivate);
    RAVLEX_FIELD(m_ID, kPrivate);
    RAVLEX_FIELD(m_UserScope, kPrivate);
    RAVLEX_FIELD(m_Range, kPrivate);
    RAVLEX_FIELD(m_TimeScope, kPrivate);
}
RAVLEX_DEFINE_CLASS(GcLeaderboard, kEngineAssembly, kGameCenterNamespace, "GcLeaderboard")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_NATIVE_POINTER_FIELD(m_InternalLeaderboard);
    RAVLEX_FIELD(m_GenericLeaderboard, kPrivate);
}
RAVLEX_DEFINE_CLASS(GameCenterPlatform, kEngineAssembly, kGameCenterNamespace, "GameCenterPlatform")
{
    using Platform = GameCenterPlatform;
    b.Flags(ravlex::TypeAttributes::Public);
    b.StaticField("s_AuthenticateCallback", &Platform::s_AuthenticateCallback, kPrivateStatic);
    b.StaticField("s_FriendsCallback", &Platform::s_FriendsCallback, kPrivateStatic);
    b.StaticField("s_DescriptionsCallback", &Platform::s_DescriptionsCallback, kPrivateStatic);
    b.StaticField("s_AchievementsCallback", &Platform::s_AchievementsCallback, kPrivateStatic);
    b.StaticField("s_ProgressCallback", &Platform::s_ProgressCallback, kPrivateStatic);
    b.StaticField("s_ScoreReportCallback", &Platform::s_ScoreReportCallback, kPrivateStatic);
    b.StaticField("s_ScoreLoadCallback", &Platform::s_ScoreLoadCallback, kPrivateStatic);
    b.StaticField("s_LeaderboardLoadCallback", &Platform::s_LeaderboardLoadCallback, kPrivateStatic);
    b.StaticField("s_UsersCallback", &Platform::s_UsersCallback, kPrivateStatic);
    b.StaticField("s_DescriptionCache", &Platform::s_DescriptionCache, kPrivateStatic);
    b.StaticField("s_FriendsCache", &Platform::s_FriendsCache, kPrivateStatic);
    b.StaticField("s_UsersCache", &Platform::s_UsersCache, kPrivateStatic);
    b.StaticField("s_ResetCallback", &Platform::s_ResetCallback, kPrivateStatic);
    b.StaticField("s_LocalUser", &Platform::s_LocalUser, kPrivateStatic);
    b.StaticField("s_Leaderboards", &Platform::s_Leaderboards, kPrivateStatic);
    b.StaticConstructor(&Platform::StaticConstructor);
}
