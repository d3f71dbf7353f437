// AchievementReporter: the platform's requests with their callbacks, and the loaded list's lookups.
#include "game/services/AchievementReporter.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"

namespace game {

namespace {

using TavixEngine::SocialPlatforms::BoolCallback;
using TavixEngine::SocialPlatforms::SocialFacade;
using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

// Passes sign-in, progress, score and reset requests to the platform and keeps the achievement
// list that its answers bring. Signing in starts a load, and so do a successful progress report
// and a successful reset, so the lookups follow the platform's state and not local guesses. An
// answer can come before the request returns or long after it. For that reason state is prepared
// before a request is made, and callbacks test whether the reporter is still alive.
void ReporterLog(const char* text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}

// A callback on the reporter, which may be destroyed before the platform answers: then the answer is dropped.
template <class Handler>
BoolCallback* ReporterCallback(AchievementReporter* reporter, Handler handler)
{
    return BoolCallback::Bind([reporter, handler](bool success) {
        if (TavixEngine::Alive(reporter))
            (reporter->*handler)(success);
    });
}

} // namespace

TavixEngine::SocialPlatforms::BoolCallback* AchievementReporter::s_scoreCallback = nullptr;

// Keeps the outcome where SetProgress can read it after its request returns. On success the owner
// reloads its list, so that later lookups see the new percentage.
void ProgressReport::OnReported(bool success)
{
    succeeded = success;
    if (success)
    {
        // The report can outlive the reporter. The reload is then skipped, while the result is
        // still stored and logged.
        if (TavixEngine::Alive(owner))
            owner->LoadAchievements();
        ReporterLog(names::kLogProgressReported);
    }
    else
        ReporterLog(names::kLogProgressFailed);
}

void AchievementReporter::SignIn()
{
    // Done before the early return, so the banner is switched on for a player who is already
    // signed in too.
    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    if (IsSignedIn())
        return;
    SocialFacade::GetLocalUser()->Authenticate(ReporterCallback(this, &AchievementReporter::OnSignedIn));
}

bool AchievementReporter::IsSignedIn()
{
    const bool signedIn = SocialFacade::GetLocalUser()->get_authenticated();
    if (!signedIn)
        ReporterLog(names::kLogNotSignedIn);
    return signedIn;
}

ravlex::String* AchievementReporter::GetUserId()
{
    return SocialFacade::GetLocalUser()->get_id();
}

ravlex::String* AchievementReporter::GetUserName()
{
    return SocialFacade::GetLocalUser()->get_userName();
}

// When nobody is signed in, no screen opens and the log line from IsSignedIn is the only effect.
void AchievementReporter::ShowAchievements()
{
    if (IsSignedIn())
        SocialFacade::ShowAchievementsUI();
}

void AchievementReporter::ShowLeaderboards()
{
    if (IsSignedIn())
        SocialFacade::ShowLeaderboardUI();
}

// Sends the score to the one leaderboard. The outcome is merely logged, so a single callback
// without any per-call data serves all reports.
void AchievementReporter::ReportScore(int64_t score)
{
    if (s_scoreCallback == nullptr)  // raw null test: a delegate, which no scene load destroys
        s_scoreCallback = BoolCallback::Bind([](bool success) { OnScoreReported(success); });
    SocialFacade::ReportScore(score, ravlex::StringNew(names::kLeaderboardId), s_scoreCallback);
}

// Adds to the percentage from the last loaded list: a loaded 40 and a delta of 25 report 65.
// Without an entry for the identifier, the delta itself is reported. The base changes only when a
// reload arrives.
void AchievementReporter::AddProgress(ravlex::String* id, float delta)
{
    float percent = delta;
    if (Achievement* found = FindAchievement(id))  // raw null test: a script record, not an engine object
        percent = static_cast<float>(found->get_percentCompleted()) + delta;
    SetProgress(id, percent);
}

bool AchievementReporter::SetProgress(ravlex::String* id, float percent)
{
    // Reads the flag directly because IsSignedIn would log its own message in addition to the one
    // below.
    if (!SocialFacade::GetLocalUser()->get_authenticated())
    {
        ReporterLog(names::kLogCannotReportNotSignedIn);
        return false;
    }
    if (IsCompleted(id))
        return true;
    // A new report per call keeps the results of overlapping requests apart.
    ProgressReport* report = ravlex::New<ProgressReport>();
    // The owner must be set before the request, since the platform may answer while ReportProgress
    // is still running.
    report->owner = this;
    SocialFacade::ReportProgress(id, static_cast<double>(percent),
                                 BoolCallback::Bind([report](bool success) { report->OnReported(success); }));
    // True only when the platform answered, successfully, before its call returned.
    return report->succeeded;
}

void AchievementReporter::ResetAll()
{
    GameCenterPlatform::ResetAllAchievements(ReporterCallback(this, &AchievementReporter::OnResetDone));
}

// Asks for the list and returns. The present list stays in use until the answer arrives, and an
// answer for a destroyed reporter is dropped.
void AchievementReporter::LoadAchievements()
{
    AchievementReporter* reporter = this;
    SocialFacade::RequestAchievements(GameCenterPlatform::AchievementsCallback::Bind(
        [reporter](ravlex::ArrayOf<Achievement*>* loaded) {
            if (TavixEngine::Alive(reporter))
                reporter->OnAchievementsLoaded(loaded);
        }));
}

// Answers from the loaded list alone, so it is false before a load has finished. Null entries are
// skipped.
bool AchievementReporter::IsCompleted(ravlex::String* id)
{
    if (achievements == nullptr)  // raw null test: a script array
        return false;
    // An uncompleted entry of the same identifier does not end the search.
    for (Achievement* achievement : *achievements)
        if (achievement != nullptr && ravlex::StringEquals(achievement->get_id(), id) && achievement->get_completed())
            return true;
    return false;
}

// Returns the first entry with the identifier, completed or not. If an uncompleted entry comes
// before a completed one of the same identifier, this returns the uncompleted one while
// IsCompleted still answers true.
AchievementReporter::Achievement* AchievementReporter::FindAchievement(ravlex::String* id)
{
    if (achievements == nullptr)  // raw null test: a script array
        return nullptr;
    for (Achievement* achievement : *achievements)
        if (achievement != nullptr && ravlex::StringEquals(achievement->get_id(), id))
            return achievement;
    return nullptr;
}

void AchievementReporter::OnSignedIn(bool success)
{
    if (success)
    {
        // Cleared before the request: clearing afterwards would throw away a list that the
        // platform delivered at once.
        achievements = nullptr;
        LoadAchievements();
        ReporterLog(names::kLogSignedIn);
    }
    else
        ReporterLog(names::kLogSignInFailed);
}

void AchievementReporter::OnAchievementsLoaded(ravlex::ArrayOf<Achievement*>* loaded)
{
    // Cleared before the null check, so a null or empty answer leaves no old list behind.
    achievements = nullptr;
    const int32_t count = ravlex::NullCheck(loaded)->Length();
    if (count == 0)
    {
        ReporterLog(names::kLogNoAchievements);
        return;
    }
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew(names::kLogAchievementsLoadedPrefix),
                                                  ravlex::Int32ToString(count),
                                                  ravlex::StringNew(names::kLogAchievementsLoadedSuffix)}));
    // Reached only with at least one entry, so a list that is not null is never empty. The
    // platform's array itself is kept, not a copy.
    achievements = loaded;
}

void AchievementReporter::OnResetDone(bool success)
{
    if (success)
    {
        ReporterLog(names::kLogResetDone);
        // The list still holds the progress from before the reset, so it is requested again.
        LoadAchievements();
        GameCenterPlatform::ShowDefaultAchievementBanner(true);
    }
    else
        ReporterLog(names::kLogResetFailed);
}

void AchievementReporter::OnScoreReported(bool success)
{
    ReporterLog(success ? names::kLogScoreReported : names::kLogScoreFailed);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ProgressReport, "Assembly-CSharp.dll", "TavixGame", "ProgressReport")
{
    RAVLEX_FIELDS(succeeded, owner);
    RAVLEX_METHODS(OnReported);
}

RAVLEX_DEFINE_CLASS(game::AchievementReporter, "Assembly-CSharp.dll", "TavixGame", "AchievementReporter")
{
    using R = game::AchievementReporter;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(achievements);
    b.StaticField("scoreCallback", &R::s_scoreCallback);
    RAVLEX_METHODS(SignIn, IsSignedIn, GetUserId, GetUserName, ShowAchievements, ShowLeaderboards, ReportScore,
                   AddProgress, SetProgress, ResetAll, LoadAchievements, IsCompleted, FindAchievement, OnSignedIn,
                   OnAchievementsLoaded, OnResetDone, OnScoreReported);
}
