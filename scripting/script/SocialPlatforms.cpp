// SocialPlatforms: the social platform's data classes, the device platform's operations and entry points, the
// facade, and their registration.
#include "scripting/script/SocialPlatforms.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameCenterBindings.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

namespace TavixEngine::SocialPlatforms {

namespace {
// Implements the social platform for scripts on top of internal calls. SocialFacade forwards to
// the active platform, and SocialPlatformSlot creates the default one on first use. A request
// stores the script's callback in a static field of GameCenterPlatform and starts an internal
// call; the native side later calls the wrapper methods by name, which turn Gc records into Social
// objects, fill the caches and invoke the stored callback. Each kind of request has one callback
// field, so a second request before the answer replaces the first one's callback. The class
// descriptions at the end register these names.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GAMECENTER_CALLS)

constexpr int32_t kProfileImageSide = 32;

// The platform's log lines, written through the script log.
constexpr const char* kNotAuthenticatedLine = "GameCenter: the local user is not authenticated; the request is answered at once";
constexpr const char* kProfileIndexLine = "GameCenter: profile index outside the loaded players; nothing stored";
constexpr const char* kDescriptionImageIndexLine = "GameCenter: description index outside the loaded descriptions; image dropped";
constexpr const char* kNoDescriptionsLine = "GameCenter: no achievement descriptions were returned";
constexpr const char* kNoAchievementsLine = "GameCenter: no achievements were returned";

void LogLine(const char* text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}

// Puts the separator between values but not before the first or after the last: fields a and b
// give a, separator, b, and an empty list gives the empty string.
ravlex::String* JoinFields(std::initializer_list<ravlex::String*> values)
{
    ravlex::String* separator = ravlex::StringNew(kTextFormSeparator);
    ravlex::String* text = ravlex::StringEmpty();
    // A flag rather than a test for empty text, so that an empty first field still gets its
    // separator and later fields keep their position.
    bool first = true;
    for (ravlex::String* value : values)
    {
        text = first ? ravlex::StringConcat(text, value) : ravlex::StringConcat({text, separator, value});
        first = false;
    }
    return text;
}

// Shared bounds check of the caches. With length 3 it accepts 0 to 2 and refuses 3, -1 and a null
// cache. The sign is tested before the cast, because a negative index would turn into a huge
// unsigned number.
bool InCache(const ravlex::Array* cache, int32_t index)
{
    return cache != nullptr && index >= 0 && static_cast<uint64_t>(index) < cache->length;
}
} // namespace

void SocialUserProfile::Construct()
{
    m_UserName = ravlex::StringNew(kPlaceholderUserName);
    // The placeholder ID doubles as a marker: GetLocalUser takes it to mean that the platform's
    // data have not been copied in yet.
    m_ID = ravlex::StringNew(kPlaceholderUserID);
    m_IsFriend = false;
    m_Presence = UserPresence::Offline;
    // Gives a new profile a small texture of its own, so the image is not null before the platform
    // supplies one. Profiles built by ToSocialProfile do not pass through here and take the
    // record's image instead.
    m_Image = ravlex::New<Texture2D>();
    m_Image->ConstructWithSize(kProfileImageSide, kProfileImageSide);
}

ravlex::String* SocialUserProfile::ToString()
{
    // The presence is written as its number, not its name, so renumbering UserPresence would
    // change this text.
    return JoinFields({m_ID, m_UserName, ravlex::BooleanToString(m_IsFriend),
                       ravlex::Int32ToString(static_cast<int32_t>(m_Presence))});
}

void SocialLocalUser::Construct()
{
    // The base part is set up by an explicit call, which also gives the local user the placeholder
    // ID that GetLocalUser tests.
    SocialUserProfile::Construct();
    // An empty array instead of null, so the friends can be counted before they have been loaded.
    m_Friends = ravlex::NewArray<SocialUserProfile*>(0);
    m_Authenticated = false;
    m_Underage = false;
}

void SocialLocalUser::Authenticate(BoolCallback* callback)
{
    // The user does no work itself: it passes itself and the callback to the current platform,
    // which is created here if there is none yet.
    SocialPlatformSlot::Current()->Authenticate(this, callback);
}

void SocialAchievement::Construct()
{
    m_ID = ravlex::StringNew(kPlaceholderAchievementID);
    m_PercentCompleted = 0.0;
    m_Completed = false;
    m_Hidden = false;
    // Tick 0 is the earliest date there is; it stands until a real report date is known.
    m_LastReportedDate = ravlex::DateTime::FromTicks(0);
}

ravlex::String* SocialAchievement::ToString()
{
    // The date is the last field, and the percentage is written as a plain double without a
    // percent sign.
    return JoinFields({m_ID, ravlex::DoubleToString(m_PercentCompleted), ravlex::BooleanToString(m_Completed),
                       ravlex::BooleanToString(m_Hidden), m_LastReportedDate.ToString()});
}

ravlex::String* SocialAchievementDescription::ToString()
{
    return JoinFields({m_ID, m_Title, m_AchievedDescription, m_UnachievedDescription, ravlex::Int32ToString(m_Points),
                       ravlex::BooleanToString(m_Hidden)});
}

// The short form for a score made by a script: it takes the current time, the placeholder user, an
// empty formatted text and rank -1, then leaves the storing to ConstructFull.
void SocialScore::Construct(ravlex::String* leaderboardID, int64_t value)
{
    ConstructFull(leaderboardID, value, ravlex::StringNew(kPlaceholderUserID), ravlex::DateTime::Now(),
                  ravlex::StringEmpty(), -1);
}

// Stores the values as given, without checks. Both ways of making a score end here, the short
// constructor and ToSocialScore, so a new field needs its value set in this one place.
void SocialScore::ConstructFull(ravlex::String* leaderboardID, int64_t value, ravlex::String* userID,
                                ravlex::DateTime date, ravlex::String* formattedValue, int32_t rank)
{
    m_LeaderboardID = leaderboardID;
    m_Value = value;
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

ravlex::String* SocialScore::ToString()
{
    // Each part carries its own label, so unlike the profile's text this one can be read without
    // knowing the field order.
    return JoinFields({ravlex::StringConcat(ravlex::StringNew("Rank: "), ravlex::Int32ToString(m_Rank)),
                       ravlex::StringConcat(ravlex::StringNew("Value: "), ravlex::Int64ToString(m_Value)),
                       ravlex::StringConcat(ravlex::StringNew("Formatted value: "), m_FormattedValue),
                       ravlex::StringConcat(ravlex::StringNew("User: "), m_UserID),
                       ravlex::StringConcat(ravlex::StringNew("Leaderboard: "), m_LeaderboardID),
                       ravlex::StringConcat(ravlex::StringNew("Date: "), m_Date.ToString())});
}

// Sets up a board that can be requested as soon as its ID is set: global scope, all time, range
// 1,10 and no user filter. The score, the title and the ID share one placeholder text.
void SocialLeaderboard::Construct()
{
    auto* score = ravlex::New<SocialScore>();
    score->Construct(ravlex::StringNew(kPlaceholderLeaderboardText), 0);
    m_LocalUserScore = score;
    m_MaxRange = 0;
    m_Scores = ravlex::NewArray<SocialScore*>(0);
    m_Title = ravlex::StringNew(kPlaceholderLeaderboardText);
    // Empty, not null: LoadLeaderboardScores null-checks the user filter and then decides by its
    // length.
    m_UserIDs = ravlex::NewArray<ravlex::String*>(0);
    m_ID = ravlex::StringNew(kPlaceholderLeaderboardText);
    m_UserScope = LeaderboardUserScope::Global;
    m_Range.Construct(1, 10);
    m_TimeScope = LeaderboardTimeScope::AllTime;
}

ravlex::String* SocialLeaderboard::ToString()
{
    // A board whose scores were set to null is reported as having 0 of them instead of failing
    // here.
    const int32_t scores = m_Scores != nullptr ? static_cast<int32_t>(m_Scores->length) : 0;
    // The range is joined with a comma inside its own field, so the starting range reads "Range:
    // 1,10". The scopes appear as numbers, and of the scores just the count is given.
    return JoinFields({ravlex::StringConcat(ravlex::StringNew("ID: "), m_ID),
                       ravlex::StringConcat(ravlex::StringNew("Title: "), m_Title),
                       ravlex::StringConcat(ravlex::StringNew("User scope: "),
                                            ravlex::Int32ToString(static_cast<int32_t>(m_UserScope))),
                       ravlex::StringConcat(ravlex::StringNew("Range: "),
                                            ravlex::StringConcat({ravlex::Int32ToString(m_Range.from),
                                                                  ravlex::StringNew(","),
                                                                  ravlex::Int32ToString(m_Range.count)})),
                       ravlex::StringConcat(ravlex::StringNew("Time scope: "),
                                            ravlex::Int32ToString(static_cast<int32_t>(m_TimeScope))),
                       ravlex::StringConcat(ravlex::StringNew("Max range: "),
                                            ravlex::Int64ToString(static_cast<int64_t>(m_MaxRange))),
                       ravlex::StringConcat(ravlex::StringNew("Scores: "), ravlex::Int32ToString(scores))});
}

// Null until Current is first called. It is typed as a plain script object, so the cast in Current
// relies on CreateDefault's type being the one stored.
ravlex::Object* SocialPlatformSlot::s_Platform = nullptr;

ISocialPlatform* SocialPlatformSlot::Current()
{
    if (s_Platform == nullptr)
        return CreateDefault();
    // Goes through the concrete class, since that is the type CreateDefault stored; the return
    // then converts it to the interface. A platform of another class in the slot would make this
    // unchecked cast wrong.
    return static_cast<GameCenter::GameCenterPlatform*>(s_Platform);
}

ISocialPlatform* SocialPlatformSlot::CreateDefault()
{
    auto* platform = ravlex::New<GameCenter::GameCenterPlatform>();
    // Stored before it is returned, so the next call of Current finds this platform and does not
    // create a second one.
    s_Platform = platform;
    return platform;
}

SocialLocalUser* SocialFacade::GetLocalUser()
{
    // The user comes from the platform, which creates it on demand and may refresh it, so this
    // call can do more than read a field.
    return GetActive()->get_localUser();
}

void SocialFacade::ReportProgress(ravlex::String* achievementID, double progress, BoolCallback* callback)
{
    GetActive()->ReportProgress(achievementID, progress, callback);
}

void SocialFacade::RequestAchievements(ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>* callback)
{
    // The facade's name differs from the platform's: this is LoadAchievements, including its
    // immediate empty answer when the user is not authenticated.
    GetActive()->LoadAchievements(callback);
}

void SocialFacade::ReportScore(int64_t score, ravlex::String* board, BoolCallback* callback)
{
    GetActive()->ReportScore(score, board, callback);
}

void SocialFacade::ShowAchievementsUI()
{
    GetActive()->ShowAchievementsUI();
}

void SocialFacade::ShowLeaderboardUI()
{
    GetActive()->ShowLeaderboardUI();
}

} // namespace TavixEngine::SocialPlatforms

namespace TavixEngine::SocialPlatforms::GameCenter {

// Builds a profile straight from the native record, without Construct, so no placeholder texture
// is made just to be replaced.
SocialUserProfile* ToSocialProfile(const GcUserProfileData& data)
{
    auto* profile = ravlex::New<SocialUserProfile>();
    profile->m_UserName = data.userName;
    profile->m_ID = data.userID;
    // Just the value 1 counts as a friend, whereas the achievement flags below take every nonzero
    // value as true.
    profile->m_IsFriend = data.isFriend == 1;
    // Set to Offline for each converted profile; no presence is read from the record.
    profile->m_Presence = UserPresence::Offline;
    profile->m_Image = static_cast<Texture2D*>(data.image);
    return profile;
}

void StoreInCache(const GcUserProfileData& data, ravlex::ArrayOf<SocialUserProfile*>* cache, int32_t index)
{
    // Checked before the conversion, so a bad index costs a log line and no profile object. The
    // write below goes straight to the elements and relies on this check.
    if (!InCache(cache, index))
    {
        LogLine(kProfileIndexLine);
        return;
    }
    cache->Elements()[index] = ToSocialProfile(data);
}

// Copies the record and turns its date into ticks counted from the epoch tick. With ten million
// ticks to a second, 86400 seconds add 864,000,000,000 ticks, one day. The seconds are widened to
// 64 bits before multiplying, because that product does not fit in 32 bits.
SocialAchievement* ToSocialAchievement(const GcAchievementData& data)
{
    auto* achievement = ravlex::New<SocialAchievement>();
    achievement->m_ID = data.m_Identifier;
    achievement->m_PercentCompleted = data.m_PercentCompleted;
    achievement->m_Completed = data.m_Completed != 0;
    achievement->m_Hidden = data.m_Hidden != 0;
    // Seconds since the epoch as they are, without a time-zone shift.
    achievement->m_LastReportedDate = ravlex::DateTime::FromTicks(
        ravlex::DateTime::kUnixEpochTicks + static_cast<int64_t>(data.m_LastReportedDate) * ravlex::TimeSpan::kTicksPerSecond);
    return achievement;
}

SocialAchievementDescription* ToSocialDescription(const GcAchievementDescriptionData& data)
{
    auto* description = ravlex::New<SocialAchievementDescription>();
    description->m_ID = data.m_Identifier;
    description->m_Title = data.m_Title;
    // The record holds the image as a general object; the cast is unchecked and expects a
    // Texture2D or null.
    description->m_Image = static_cast<Texture2D*>(data.m_Image);
    description->m_AchievedDescription = data.m_AchievedDescription;
    description->m_UnachievedDescription = data.m_UnachievedDescription;
    description->m_Hidden = data.m_Hidden != 0;
    description->m_Points = data.m_Points;
    return description;
}

// Rebuilds a 64-bit score from two 32-bit halves. High 1 and low 0 give 4294967296; -1 in both
// halves gives -1. The low half passes through uint32_t so that its sign does not spread: high 0
// and low -1 give 4294967295, not -1.
SocialScore* ToSocialScore(const GcScoreData& data)
{
    // Unsigned arithmetic: the halves join modulo 2^64, which is the two's-complement value.
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(data.m_ValueHigh)) << 32) |
                          static_cast<uint32_t>(data.m_ValueLow);
    auto* score = ravlex::New<SocialScore>();
    score->ConstructFull(data.m_Category, static_cast<int64_t>(bits), data.m_PlayerID,
                         ravlex::DateTime::FromTicks(ravlex::DateTime::kUnixEpochTicks +
                                                     static_cast<int64_t>(data.m_Date) * ravlex::TimeSpan::kTicksPerSecond),
                         data.m_FormattedValue, data.m_Rank);
    return score;
}

// Converts a whole batch in its given order. Null records are treated like an empty batch, so the
// caller gets an array in both cases. GcLeaderboard::SetScores and ScoreLoaderCallbackWrapper
// share it.
static ravlex::ArrayOf<SocialScore*>* ToSocialScores(ravlex::ArrayOf<GcScoreData>* records)
{
    const int32_t count = records != nullptr ? static_cast<int32_t>(records->length) : 0;
    ravlex::ArrayOf<SocialScore*>* scores = ravlex::NewArray<SocialScore*>(count);
    for (int32_t i = 0; i < count; ++i)
        scores->Elements()[i] = ToSocialScore(records->Elements()[i]);
    return scores;
}

void GcLeaderboard::SetScores(ravlex::ArrayOf<GcScoreData>* records)
{
    // A wrapper without a leaderboard drops the data, and the test comes first so that nothing is
    // converted for it. The three setters below keep the same rule.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetScores(ToSocialScores(records));
}

// The record arrives by value and becomes a separate score object, which is kept apart from the
// list that SetScores fills.
void GcLeaderboard::SetLocalScore(GcScoreData record)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(ToSocialScore(record));
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(ravlex::String* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(ravlex::String* id, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope)
{
    // Passes this wrapper along with the request, so the native side can deliver title, scores and
    // range to its entry points and through them to the script's leaderboard.
    GcLeaderboard_Internal_LoadScores(this, id, from, count, userScope, timeScope);
}

// The variant for a fixed set of users. It takes neither a range nor a user scope, and its time
// scope comes before the list of users.
void GcLeaderboard::Internal_LoadScoresWithUsers(ravlex::String* id, int32_t timeScope,
                                                 ravlex::ArrayOf<ravlex::String*>* userIDs)
{
    GcLeaderboard_Internal_LoadScoresWithUsers(this, id, timeScope, userIDs);
}

bool GcLeaderboard::Loading()
{
    // The state is asked from the native side at each call; the wrapper keeps no flag of its own
    // that could go stale.
    return GcLeaderboard_Loading(this);
}

void GcLeaderboard::Dispose()
{
    GcLeaderboard_Dispose(this);
}

void GcLeaderboard::Finalize()
{
    // Lets the native part go when the collector removes the wrapper. It also runs after an
    // explicit Dispose unless finalization was suppressed, so the internal call may see the same
    // object twice.
    Dispose();
}

// The callback fields start out null, and the wrappers test for that before answering. They stay
// set after an answer, until the next request of the same kind overwrites them.
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_AuthenticateCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_FriendsCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialAchievementDescription*>*>* GameCenterPlatform::s_DescriptionsCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialAchievement*>*>* GameCenterPlatform::s_AchievementsCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_ProgressCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_ScoreReportCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialScore*>*>* GameCenterPlatform::s_ScoreLoadCallback = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_LeaderboardLoadCallback = nullptr;
ravlex::ActionOf<ravlex::ArrayOf<SocialUserProfile*>*>* GameCenterPlatform::s_UsersCallback = nullptr;
// The three caches are filled by the native side in steps: a Clear call gives the size, Set calls
// store entries by index, image calls complete entries that are already there, and a Trigger call
// hands over the result.
ravlex::ArrayOf<SocialAchievementDescription*>* GameCenterPlatform::s_DescriptionCache = nullptr;
ravlex::ArrayOf<SocialUserProfile*>* GameCenterPlatform::s_FriendsCache = nullptr;
ravlex::ArrayOf<SocialUserProfile*>* GameCenterPlatform::s_UsersCache = nullptr;
GameCenterPlatform::BoolCallback* GameCenterPlatform::s_ResetCallback = nullptr;
// One object for the whole process; its fields are refreshed in place.
SocialLocalUser* GameCenterPlatform::s_LocalUser = nullptr;
// The wrappers made by LoadLeaderboardScores, searched by IsLeaderboardLoading.
ravlex::List<GcLeaderboard*>* GameCenterPlatform::s_Leaderboards = nullptr;

// Gives the caches empty arrays and creates the list that LoadLeaderboardScores adds to without a
// null check. The local user is left out, since GetLocalUser makes it on demand.
void GameCenterPlatform::StaticConstructor()
{
    s_DescriptionCache = ravlex::NewArray<SocialAchievementDescription*>(0);
    s_FriendsCache = ravlex::NewArray<SocialUserProfile*>(0);
    s_UsersCache = ravlex::NewArray<SocialUserProfile*>(0);
    s_Leaderboards = ravlex::New<ravlex::List<GcLeaderboard*>>();
}

SocialLocalUser* GameCenterPlatform::GetLocalUser()
{
    // Created on first use, with placeholders, so a script gets a user object even before
    // authentication.
    if (s_LocalUser == nullptr)
    {
        auto* user = ravlex::New<SocialLocalUser>();
        user->Construct();
        s_LocalUser = user;
    }
    // Copies the platform's data in once: after the refresh the ID is no longer the placeholder,
    // so later calls skip the copying. The authentication test comes first, so a user who has not
    // signed in keeps the placeholders.
    if (GameCenterPlatform_Internal_Authenticated() &&
        ravlex::StringEquals(s_LocalUser->m_ID, ravlex::StringNew(kPlaceholderUserID)))
        RefreshLocalUser();
    return s_LocalUser;
}

// Writes into the existing user object instead of replacing it, so a reference that a script
// already holds shows the new name, ID and image.
void GameCenterPlatform::RefreshLocalUser()
{
    SocialLocalUser* user = s_LocalUser;
    user->SetAuthenticated(GameCenterPlatform_Internal_Authenticated());
    user->SetUserName(GameCenterPlatform_Internal_UserName());
    user->SetUserID(GameCenterPlatform_Internal_UserID());
    user->SetUnderage(GameCenterPlatform_Internal_Underage());
    user->SetImage(static_cast<Texture2D*>(GameCenterPlatform_Internal_UserImage()));
}

// The gate in front of the requests that need a signed-in user. It asks through GetLocalUser,
// which may bring the user up to date first. On false the reason is already logged, and the caller
// has to answer its own callback.
bool GameCenterPlatform::RequireAuthenticated()
{
    if (GetLocalUser()->get_authenticated())
        return true;
    LogLine(kNotAuthenticatedLine);
    return false;
}

// The user argument is ignored, because the platform has a single local user. No authentication is
// required here, since this is the call that brings it about.
void GameCenterPlatform::Authenticate(SocialLocalUser*, BoolCallback* callback)
{
    // Stored before the internal call, so that an answer arriving during that call already finds
    // the callback. The other requests keep the same order.
    s_AuthenticateCallback = callback;
    GameCenterPlatform_Internal_Authenticate();
}

// Goes to the native side without asking RequireAuthenticated, so no immediate answer is given
// here; the result comes through the friends callback wrapper.
void GameCenterPlatform::LoadFriends(SocialLocalUser*, BoolCallback* callback)
{
    s_FriendsCallback = callback;
    GameCenterPlatform_Internal_LoadFriends();
}

void GameCenterPlatform::LoadUsers(ravlex::ArrayOf<ravlex::String*>* userIDs, ProfilesCallback* callback)
{
    if (!RequireAuthenticated())
    {
        // Answers at once with an empty array rather than null, so the script's loop over the
        // profiles simply does nothing. The stored callback of an earlier request is left as it
        // was.
        callback->Invoke(ravlex::NewArray<SocialUserProfile*>(0));
        return;
    }
    s_UsersCallback = callback;
    // Just the IDs are passed on; the profiles come back through ClearUsers, SetUser and
    // TriggerUsersCallbackWrapper.
    GameCenterPlatform_Internal_LoadUsers(userIDs);
}

void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback* callback)
{
    if (!RequireAuthenticated())
    {
        // The refusal looks to the script like a result without descriptions; the log line from
        // RequireAuthenticated is what tells the two apart.
        callback->Invoke(ravlex::NewArray<SocialAchievementDescription*>(0));
        return;
    }
    s_DescriptionsCallback = callback;
    GameCenterPlatform_Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback)
{
    if (!RequireAuthenticated())
    {
        callback->Invoke(ravlex::NewArray<SocialAchievement*>(0));
        return;
    }
    // The achievements are not cached: AchievementCallbackWrapper builds a new array for this
    // callback from the records it is given.
    s_AchievementsCallback = callback;
    GameCenterPlatform_Internal_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(ravlex::String* achievementID, double progress, BoolCallback* callback)
{
    if (!RequireAuthenticated())
    {
        // False is the same answer a failed report gives, so the script needs one error path for
        // both.
        callback->Invoke(false);
        return;
    }
    s_ProgressCallback = callback;
    GameCenterPlatform_Internal_ReportProgress(achievementID, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, ravlex::String* board, BoolCallback* callback)
{
    if (!RequireAuthenticated())
    {
        callback->Invoke(false);
        return;
    }
    // Kept apart from the callback that LoadScores stores, so reporting a score and loading scores
    // can be under way at the same time.
    s_ScoreReportCallback = callback;
    GameCenterPlatform_Internal_ReportScore(score, board);
}

void GameCenterPlatform::ShowAchievementsUI()
{
    // Shown without an authentication check and without a callback, so the script learns nothing
    // about the outcome from this call.
    GameCenterPlatform_Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    GameCenterPlatform_Internal_ShowLeaderboardUI();
}

SocialAchievement* GameCenterPlatform::NewAchievement()
{
    auto* achievement = ravlex::New<SocialAchievement>();
    // Fills in the placeholder ID and the zero progress, so the script gets an achievement with
    // defined fields.
    achievement->Construct();
    return achievement;
}

void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    // No authentication check stands in front of this request; its outcome comes back through
    // TriggerResetAchievementCallback.
    s_ResetCallback = callback;
    GameCenterPlatform_Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementBanner(bool show)
{
    GameCenterPlatform_Internal_ShowDefaultAchievementBanner(show);
}

void GameCenterPlatform::ShowSpecificLeaderboardUI(ravlex::String* board, LeaderboardTimeScope timeScope)
{
    // The scope crosses as its number, so the values of LeaderboardTimeScope are part of the
    // agreement with the native side.
    GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(board, static_cast<int32_t>(timeScope));
}

// Loads scores by leaderboard ID and hands them to the callback as an array. LoadLeaderboardScores
// differs in that it fills a leaderboard object and reports just success or failure.
void GameCenterPlatform::LoadScores(ravlex::String* leaderboardID, ScoresCallback* callback)
{
    if (!RequireAuthenticated())
    {
        callback->Invoke(ravlex::NewArray<SocialScore*>(0));
        return;
    }
    s_ScoreLoadCallback = callback;
    GameCenterPlatform_Internal_LoadScores(leaderboardID);
}

// Loads scores into the script's own leaderboard. A wrapper is tied to the board and sent with the
// request; the results reach the board through the wrapper's setters, and the callback receives
// only a success flag.
void GameCenterPlatform::LoadLeaderboardScores(ravlex::Object* board, BoolCallback* callback)
{
    if (!RequireAuthenticated())
    {
        callback->Invoke(false);
        return;
    }
    s_LeaderboardLoadCallback = callback;
    // Scripts pass the board as a general object, so its class is checked at run time before its
    // fields are used.
    auto* leaderboard =
        static_cast<SocialLeaderboard*>(ravlex::CastClass(board, ravlex::ClassOf<SocialLeaderboard>()));
    auto* wrapper = ravlex::New<GcLeaderboard>();
    wrapper->Construct(leaderboard);
    // Lets IsLeaderboardLoading find the wrapper by its board, and keeps it reachable for the
    // collector while the native side works with it.
    s_Leaderboards->Add(wrapper);
    leaderboard = ravlex::NullCheck(leaderboard);
    // A user filter takes precedence: with three IDs those users are requested, and the board's
    // range and user scope are not sent. An empty filter falls through to the request by range.
    if (ravlex::NullCheck(leaderboard->GetUserFilter())->length > 0)
    {
        wrapper->Internal_LoadScoresWithUsers(leaderboard->get_id(), static_cast<int32_t>(leaderboard->get_timeScope()),
                                              leaderboard->GetUserFilter());
        return;
    }
    // The range is split into its start and count, because the internal call takes plain integers.
    wrapper->Internal_LoadScores(leaderboard->get_id(), leaderboard->get_range().from, leaderboard->get_range().count,
                                 static_cast<int32_t>(leaderboard->get_userScope()),
                                 static_cast<int32_t>(leaderboard->get_timeScope()));
}

// Finds the wrapper made for this board and asks it for its state. A board that was never
// requested, or a user who is not authenticated, gives false; in the second case a line is logged
// too.
bool GameCenterPlatform::IsLeaderboardLoading(ravlex::Object* board)
{
    if (!RequireAuthenticated())
        return false;
    auto* leaderboard =
        static_cast<SocialLeaderboard*>(ravlex::CastClass(board, ravlex::ClassOf<SocialLeaderboard>()));
    for (int32_t i = 0; i < s_Leaderboards->Count(); ++i)
    {
        GcLeaderboard* wrapper = s_Leaderboards->get_Item(i);
        // The wrapper decides whether it belongs to the board, so the board itself needs no link
        // back to its wrapper.
        if (wrapper->Wraps(leaderboard))
            return wrapper->Loading();
    }
    return false;
}

SocialLeaderboard* GameCenterPlatform::NewLeaderboard()
{
    auto* board = ravlex::New<SocialLeaderboard>();
    // Gives the new board its default scopes and range, so the script has to set just what
    // differs.
    board->Construct();
    return board;
}

// Takes the cache by reference so that the static field itself is replaced. An array that already
// has the right length is kept together with its old entries, which the following Set calls
// overwrite; another length gives a new array of nulls.
void GameCenterPlatform::ResizeProfileCache(ravlex::ArrayOf<SocialUserProfile*>*& cache, int32_t count)
{
    if (cache != nullptr && cache->length == static_cast<uint64_t>(count))
        return;
    cache = ravlex::NewArray<SocialUserProfile*>(count);
}

void GameCenterPlatform::SetCachedProfileImage(ravlex::ArrayOf<SocialUserProfile*>* cache, Texture2D* texture,
                                               int32_t index)
{
    // The image comes after its profile, so an empty entry is refused just like a bad index, and
    // both write the same log line.
    if (!InCache(cache, index) || cache->Elements()[index] == nullptr)
    {
        LogLine(kProfileIndexLine);
        return;
    }
    cache->Elements()[index]->SetImage(texture);
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Without a waiting callback the whole answer is skipped, including the refresh; GetLocalUser
    // then copies the data when it is next asked.
    if (s_AuthenticateCallback == nullptr)
        return;
    // Done before the callback runs, so the script sees the real name, ID and authentication state
    // inside it.
    RefreshLocalUser();
    s_AuthenticateCallback->Invoke(result == 1);
}

void GameCenterPlatform::ClearFriends(int32_t count)
{
    // Sizes the cache for the coming friends; SetFriends refuses indices beyond this count.
    ResizeProfileCache(s_FriendsCache, count);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    // Stores one friend. A bad index is logged and dropped, so the rest of the batch can still go
    // through.
    StoreInCache(data, s_FriendsCache, index);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t index)
{
    SetCachedProfileImage(s_FriendsCache, texture, index);
}

// Ends the friends batch: the cache goes to the local user first, so a callback that reads the
// user's friends finds the new ones. This happens whatever the result says; the flag is passed on
// as true just for 1.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    if (s_FriendsCache != nullptr)
        GetLocalUser()->SetFriends(s_FriendsCache);
    if (s_FriendsCallback != nullptr)
        s_FriendsCallback->Invoke(result == 1);
}

// A second entry name for the same step, so both names have to keep behaving alike.
void GameCenterPlatform::FriendsCallbackWrapper(int32_t result)
{
    TriggerFriendsCallbackWrapper(result);
}

void GameCenterPlatform::ClearUsers(int32_t count)
{
    // The users have a cache of their own, so loading users does not disturb the friends of the
    // local user.
    ResizeProfileCache(s_UsersCache, count);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    StoreInCache(data, s_UsersCache, index);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t index)
{
    SetCachedProfileImage(s_UsersCache, texture, index);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    // Hands over the cache array itself, not a copy, and without a success flag: a failed load can
    // show itself to the script just by what the array holds.
    if (s_UsersCallback != nullptr)
        s_UsersCallback->Invoke(s_UsersCache);
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t count)
{
    // The same rule as ResizeProfileCache, written out again because the element type differs: a
    // matching length keeps the array and its entries.
    if (s_DescriptionCache != nullptr && s_DescriptionCache->length == static_cast<uint64_t>(count))
        return;
    s_DescriptionCache = ravlex::NewArray<SocialAchievementDescription*>(count);
}

// Differs from the friends and users, where StoreInCache logs a bad index and returns.
// ClearAchievementDescriptions has to set the size before this is called.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    // The array's own check raises the index error inside the native side's invocation.
    (*s_DescriptionCache)[index] = ToSocialDescription(data);
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t index)
{
    // A description must have been stored at this index before its image comes; otherwise the
    // texture is dropped with a log line.
    if (!InCache(s_DescriptionCache, index) || s_DescriptionCache->Elements()[index] == nullptr)
    {
        LogLine(kDescriptionImageIndexLine);
        return;
    }
    s_DescriptionCache->Elements()[index]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    if (s_DescriptionsCallback == nullptr || s_DescriptionCache == nullptr)
        return;
    // An empty result is logged but still delivered, so a script waiting for its callback is not
    // left hanging.
    if (s_DescriptionCache->length == 0)
        LogLine(kNoDescriptionsLine);
    s_DescriptionsCallback->Invoke(s_DescriptionCache);
}

void GameCenterPlatform::AchievementCallbackWrapper(ravlex::ArrayOf<GcAchievementData>* records)
{
    // Returns before converting, so no objects are built when nobody waits for them.
    if (s_AchievementsCallback == nullptr)
        return;
    // Null and an empty array are treated alike: both log a line and deliver an array of length 0.
    const int32_t count = records != nullptr ? static_cast<int32_t>(records->length) : 0;
    if (count == 0)
        LogLine(kNoAchievementsLine);
    ravlex::ArrayOf<SocialAchievement*>* achievements = ravlex::NewArray<SocialAchievement*>(count);
    // The order of the records is kept, so entry i of the result belongs to record i.
    for (int32_t i = 0; i < count; ++i)
        achievements->Elements()[i] = ToSocialAchievement(records->Elements()[i]);
    s_AchievementsCallback->Invoke(achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(bool result)
{
    // Passes on the outcome of ReportProgress. The flag is already a bool here, unlike the integer
    // results of the authentication and friends wrappers.
    if (s_ProgressCallback != nullptr)
        s_ProgressCallback->Invoke(result);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    if (s_ResetCallback != nullptr)
        s_ResetCallback->Invoke(result);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool result)
{
    // Answers ReportScore; the loaded scores arrive separately through ScoreLoaderCallbackWrapper.
    if (s_ScoreReportCallback != nullptr)
        s_ScoreReportCallback->Invoke(result);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(ravlex::ArrayOf<GcScoreData>* records)
{
    // Null records reach the script as an empty array, through the conversion in ToSocialScores.
    if (s_ScoreLoadCallback != nullptr)
        s_ScoreLoadCallback->Invoke(ToSocialScores(records));
}

void GameCenterPlatform::LeaderboardCallbackWrapper(bool result)
{
    // Reports just the outcome, because the scores travel through the setters of the board's
    // GcLeaderboard and not through this call.
    if (s_LeaderboardLoadCallback != nullptr)
        s_LeaderboardLoadCallback->Invoke(result);
}

} // namespace TavixEngine::SocialPlatforms::GameCenter

namespace {
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kSocialNamespace = "TavixEngine.SocialPlatforms";
constexpr const char* kGameCenterNamespace = "TavixEngine.SocialPlatforms.GameCenter";
constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
// Fields and methods have separate flag sets, which is why a second private static constant for
// methods follows below.
constexpr uint16_t kPrivateStatic = ravlex::FieldAttributes::Private | ravlex::FieldAttributes::Static;
constexpr uint16_t kPublicVirtual = ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual;
constexpr uint16_t kPublicStatic = ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Static;
constexpr uint16_t kPrivateStaticMethod = ravlex::MethodAttributes::Private | ravlex::MethodAttributes::Static;
} // namespace

using namespace TavixEngine::SocialPlatforms;
using namespace TavixEngine::SocialPlatforms::GameCenter;

// Registers the names and numbers of the enum for scripts. A new enumerator has to be added here
// as well, or scripts will not see it by name.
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
    using P = SocialUserProfile;
    // Construct becomes the script constructor; C++ code that creates a profile with ravlex::New
    // calls Construct itself where it wants the defaults.
    b.Method(".ctor", &P::Construct);
    b.Method("SetUserName", &P::SetUserName);
    b.Method("SetUserID", &P::SetUserID);
    b.Method("SetImage", &P::SetImage);
    b.Method("get_userName", &P::get_userName);
    b.Method("get_id", &P::get_id);
    b.Method("get_isFriend", &P::get_isFriend);
    b.Method("get_state", &P::get_state);
    b.Method("get_image", &P::get_image);
    // Registered as virtual so that it overrides the ToString which script objects inherit.
    b.Method("ToString", &P::ToString, kPublicVirtual);
}
RAVLEX_DEFINE_CLASS(SocialLocalUser, kEngineAssembly, kSocialNamespace, "SocialLocalUser")
{
    // The parent link gives scripts the profile's members on the local user, so just the added
    // ones are registered here.
    b.Parent<SocialUserProfile>().Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_Friends, kPrivate);
    RAVLEX_FIELD(m_Authenticated, kPrivate);
    RAVLEX_FIELD(m_Underage, kPrivate);
    using U = SocialLocalUser;
    b.Method(".ctor", &U::Construct);
    b.Method("Authenticate", &U::Authenticate);
    b.Method("SetFriends", &U::SetFriends);
    b.Method("SetAuthenticated", &U::SetAuthenticated);
    b.Method("SetUnderage", &U::SetUnderage);
    b.Method("get_friends", &U::get_friends);
    b.Method("get_authenticated", &U::get_authenticated);
    b.Method("get_underage", &U::get_underage);
}
RAVLEX_DEFINE_CLASS(SocialAchievement, kEngineAssembly, kSocialNamespace, "SocialAchievement")
{
    b.Flags(ravlex::TypeAttributes::Public);
    RAVLEX_FIELD(m_ID, kPrivate);
    RAVLEX_FIELD(m_PercentCompleted, kPrivate);
    RAVLEX_FIELD(m_Completed, kPrivate);
    RAVLEX_FIELD(m_Hidden, kPrivate);
    RAVLEX_FIELD(m_LastReportedDate, kPrivate);
    using A = SocialAchievement;
    b.Method(".ctor", &A::Construct);
    b.Method("get_id", &A::get_id);
    b.Method("get_percentCompleted", &A::get_percentCompleted);
    b.Method("get_completed", &A::get_completed);
    b.Method("get_hidden", &A::get_hidden);
    b.Method("get_lastReportedDate", &A::get_lastReportedDate);
    b.Method("ToString", &A::ToString, kPublicVirtual);
}
// No constructor is registered, in keeping with ToSocialDescription, which fills each field
// itself.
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
    using D = SocialAchievementDescription;
    b.Method("SetImage", &D::SetImage);
    b.Method("get_id", &D::get_id);
    b.Method("get_title", &D::get_title);
    b.Method("get_image", &D::get_image);
    b.Method("get_achievedDescription", &D::get_achievedDescription);
    b.Method("get_unachievedDescription", &D::get_unachievedDescription);
    b.Method("get_hidden", &D::get_hidden);
    b.Method("get_points", &D::get_points);
    b.Method("ToString", &D::ToString, kPublicVirtual);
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
    using S = SocialScore;
    // Two constructors share the name and are told apart by their parameters: two for the short
    // form, six for the full one.
    b.Method(".ctor", &S::Construct);
    b.Method(".ctor", &S::ConstructFull);
    b.Method("get_leaderboardID", &S::get_leaderboardID);
    b.Method("set_leaderboardID", &S::set_leaderboardID);
    b.Method("get_value", &S::get_value);
    b.Method("set_value", &S::set_value);
    b.Method("ToString", &S::ToString, kPublicVirtual);
}
RAVLEX_DEFINE_CLASS(ScoreRange, kEngineAssembly, kSocialNamespace, "ScoreRange")
{
    // Registers the pair that LoadLeaderboardScores splits into a start and a count.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELDS(from, count);
    b.Method(".ctor", &ScoreRange::Construct);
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
    using L = SocialLeaderboard;
    b.Method(".ctor", &L::Construct);
    b.Method("get_id", &L::get_id);
    b.Method("set_id", &L::set_id);
    b.Method("get_userScope", &L::get_userScope);
    b.Method("set_userScope", &L::set_userScope);
    b.Method("get_range", &L::get_range);
    b.Method("set_range", &L::set_range);
    b.Method("get_timeScope", &L::get_timeScope);
    b.Method("set_timeScope", &L::set_timeScope);
    b.Method("GetUserFilter", &L::GetUserFilter);
    b.Method("SetLocalUserScore", &L::SetLocalUserScore);
    b.Method("SetMaxRange", &L::SetMaxRange);
    // The setters are called by the GcLeaderboard wrapper when results arrive, while the scripts
    // set the request through id, scopes and range.
    b.Method("SetScores", &L::SetScores);
    b.Method("SetTitle", &L::SetTitle);
    b.Method("get_localUserScore", &L::get_localUserScore);
    b.Method("get_maxRange", &L::get_maxRange);
    b.Method("get_scores", &L::get_scores);
    b.Method("get_title", &L::get_title);
    b.Method("ToString", &L::ToString, kPublicVirtual);
}
RAVLEX_DEFINE_CLASS(GcLeaderboard, kEngineAssembly, kGameCenterNamespace, "GcLeaderboard")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    // Holds a native pointer rather than a script reference, so it needs its own kind of
    // registration.
    RAVLEX_NATIVE_POINTER_FIELD(m_InternalLeaderboard);
    RAVLEX_FIELD(m_GenericLeaderboard, kPrivate);
    using W = GcLeaderboard;
    b.Method(".ctor", &W::Construct);
    b.Method("Wraps", &W::Wraps);
    // Entry points of the native side, found by these names on the object.
    b.Method("SetScores", &W::SetScores);
    b.Method("SetLocalScore", &W::SetLocalScore);
    b.Method("SetMaxRange", &W::SetMaxRange);
    b.Method("SetTitle", &W::SetTitle);
    b.Method("Internal_LoadScores", &W::Internal_LoadScores);
    b.Method("Internal_LoadScoresWithUsers", &W::Internal_LoadScoresWithUsers);
    b.Method("Loading", &W::Loading);
    b.Method("Dispose", &W::Dispose);
    // Registered as a protected virtual, so that it overrides the finalizer the collector calls.
    b.VirtualMethod("Finalize", &W::Finalize, ravlex::MethodAttributes::Family);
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
    // Runs before the class is first used from script and gives the caches and the leaderboard
    // list their first values.
    b.StaticConstructor(&Platform::StaticConstructor);
    // The virtual methods that follow fulfil this interface; their names have to match the
    // abstract ones in the description of ISocialPlatform.
    b.Interface<ISocialPlatform>();
    b.Method("get_localUser", &Platform::get_localUser, kPublicVirtual);
    b.Method("ReportProgress", &Platform::ReportProgress, kPublicVirtual);
    b.Method("LoadAchievements", &Platform::LoadAchievements, kPublicVirtual);
    b.Method("ReportScore", &Platform::ReportScore, kPublicVirtual);
    b.Method("ShowAchievementsUI", &Platform::ShowAchievementsUI, kPublicVirtual);
    b.Method("ShowLeaderboardUI", &Platform::ShowLeaderboardUI, kPublicVirtual);
    b.Method("Authenticate", &Platform::Authenticate, kPublicVirtual);
    // From here on come methods outside the interface, which scripts reach just through the
    // concrete platform class.
    b.Method("LoadFriends", &Platform::LoadFriends);
    b.Method("LoadUsers", &Platform::LoadUsers);
    b.Method("LoadAchievementDescriptions", &Platform::LoadAchievementDescriptions);
    b.Method("NewAchievement", &Platform::NewAchievement);
    b.Method("ResetAllAchievements", &Platform::ResetAllAchievements, kPublicStatic);
    b.Method("ShowDefaultAchievementBanner", &Platform::ShowDefaultAchievementBanner, kPublicStatic);
    b.Method("ShowSpecificLeaderboardUI", &Platform::ShowSpecificLeaderboardUI, kPublicStatic);
    b.Method("LoadScores", &Platform::LoadScores);
    b.Method("LoadLeaderboardScores", &Platform::LoadLeaderboardScores);
    b.Method("IsLeaderboardLoading", &Platform::IsLeaderboardLoading);
    b.Method("NewLeaderboard", &Platform::NewLeaderboard);
    // Private helpers for the platform's own use; scripts get the user through the public
    // get_localUser.
    b.Method("GetLocalUser", &Platform::GetLocalUser, kPrivateStaticMethod);
    b.Method("RefreshLocalUser", &Platform::RefreshLocalUser, kPrivateStaticMethod);
    b.Method("RequireAuthenticated", &Platform::RequireAuthenticated, kPrivateStaticMethod);
    // Entry points of the native side, found by these names.
    b.Method("AuthenticateCallbackWrapper", &Platform::AuthenticateCallbackWrapper, kPrivateStaticMethod);
    b.Method("ClearFriends", &Platform::ClearFriends, kPrivateStaticMethod);
    b.Method("SetFriends", &Platform::SetFriends, kPrivateStaticMethod);
    b.Method("SetFriendImage", &Platform::SetFriendImage, kPrivateStaticMethod);
    b.Method("TriggerFriendsCallbackWrapper", &Platform::TriggerFriendsCallbackWrapper, kPrivateStaticMethod);
    b.Method("FriendsCallbackWrapper", &Platform::FriendsCallbackWrapper, kPrivateStaticMethod);
    b.Method("ClearUsers", &Platform::ClearUsers, kPrivateStaticMethod);
    b.Method("SetUser", &Platform::SetUser, kPrivateStaticMethod);
    b.Method("SetUserImage", &Platform::SetUserImage, kPrivateStaticMethod);
    b.Method("TriggerUsersCallbackWrapper", &Platform::TriggerUsersCallbackWrapper, kPrivateStaticMethod);
    b.Method("ClearAchievementDescriptions", &Platform::ClearAchievementDescriptions, kPrivateStaticMethod);
    b.Method("SetAchievementDescription", &Platform::SetAchievementDescription, kPrivateStaticMethod);
    b.Method("SetAchievementDescriptionImage", &Platform::SetAchievementDescriptionImage, kPrivateStaticMethod);
    b.Method("TriggerAchievementDescriptionCallback", &Platform::TriggerAchievementDescriptionCallback,
             kPrivateStaticMethod);
    b.Method("AchievementCallbackWrapper", &Platform::AchievementCallbackWrapper, kPrivateStaticMethod);
    b.Method("ProgressCallbackWrapper", &Platform::ProgressCallbackWrapper, kPrivateStaticMethod);
    b.Method("TriggerResetAchievementCallback", &Platform::TriggerResetAchievementCallback, kPrivateStaticMethod);
    b.Method("ScoreCallbackWrapper", &Platform::ScoreCallbackWrapper, kPrivateStaticMethod);
    b.Method("ScoreLoaderCallbackWrapper", &Platform::ScoreLoaderCallbackWrapper, kPrivateStaticMethod);
    b.Method("LeaderboardCallbackWrapper", &Platform::LeaderboardCallbackWrapper, kPrivateStaticMethod);
}
RAVLEX_DEFINE_CLASS(ISocialPlatform, kEngineAssembly, kSocialNamespace, "ISocialPlatform")
{
    using I = ISocialPlatform;
    // Adds the abstract flag: the interface supplies names and parameters, and the platform class
    // supplies the bodies.
    constexpr uint16_t kAbstract = kPublicVirtual | ravlex::MethodAttributes::Abstract;
    b.Method("get_localUser", &I::get_localUser, kAbstract);
    b.Method("ReportProgress", &I::ReportProgress, kAbstract);
    b.Method("LoadAchievements", &I::LoadAchievements, kAbstract);
    b.Method("ReportScore", &I::ReportScore, kAbstract);
    b.Method("ShowAchievementsUI", &I::ShowAchievementsUI, kAbstract);
    b.Method("ShowLeaderboardUI", &I::ShowLeaderboardUI, kAbstract);
    b.Method("Authenticate", &I::Authenticate, kAbstract);
}
RAVLEX_DEFINE_CLASS(SocialPlatformSlot, kEngineAssembly, kSocialNamespace, "SocialPlatformSlot")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    b.StaticField("s_Platform", &SocialPlatformSlot::s_Platform, kPrivateStatic);
    b.Method("Current", &SocialPlatformSlot::Current, kPublicStatic);
    // Private, because a call from outside would replace the platform already in use; Current is
    // the way in.
    b.Method("CreateDefault", &SocialPlatformSlot::CreateDefault, kPrivateStaticMethod);
}
RAVLEX_DEFINE_CLASS(SocialFacade, kEngineAssembly, kSocialNamespace, "SocialFacade")
{
    // Sealed, and its registered members are static, so scripts use the facade without creating an
    // object.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    b.Method("GetActive", &SocialFacade::GetActive, kPublicStatic);
    b.Method("GetLocalUser", &SocialFacade::GetLocalUser, kPublicStatic);
    b.Method("ReportProgress", &SocialFacade::ReportProgress, kPublicStatic);
    b.Method("RequestAchievements", &SocialFacade::RequestAchievements, kPublicStatic);
    b.Method("ReportScore", &SocialFacade::ReportScore, kPublicStatic);
    b.Method("ShowAchievementsUI", &SocialFacade::ShowAchievementsUI, kPublicStatic);
    b.Method("ShowLeaderboardUI", &SocialFacade::ShowLeaderboardUI, kPublicStatic);
}
