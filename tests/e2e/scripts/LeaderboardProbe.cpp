// LeaderboardProbe: the loads run one after another, since the platform keeps one leaderboard callback.
#include "tests/e2e/scripts/LeaderboardProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <mutex>

namespace e2e_scripts {

namespace {

// Update starts a chain of requests in which each one is sent from the callback of the one before:
// sign-in, a score report on the first run, the top board, the friends board, then the plain
// scores. The last callback leaves its array in m_TopScore under this mutex, and the next Update
// that finds it logs the scores and opens the leaderboard screen. A failed sign-in ends the chain,
// while a failed report or board load is only logged and the chain goes on.
std::mutex& TopScoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

using TavixEngine::SocialPlatforms::BoolCallback;
using TavixEngine::SocialPlatforms::LeaderboardTimeScope;
using TavixEngine::SocialPlatforms::LeaderboardUserScope;
using TavixEngine::SocialPlatforms::SocialFacade;
using TavixEngine::SocialPlatforms::SocialLeaderboard;
using TavixEngine::SocialPlatforms::SocialScore;
using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

constexpr const char* kHighScore = "board.high_score";
constexpr const char* kBestTime = "board.best_time";
constexpr int64_t kReported = 4321;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int64_t value)
{
    return ravlex::Int64ToString(value, nullptr);
}

void Log(LeaderboardProbe* probe, std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("Leaderboards: frame "), Number(probe->m_Frame), Text(" "), ravlex::StringConcat(parts)}));
}

// The cast is unchecked, so the active platform has to be the Game Center one.
GameCenterPlatform* Platform()
{
    return static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
}

// The tag tells which load a score came from, since the rest of the line has the same form for all
// of them.
void LogScore(LeaderboardProbe* probe, const char* tag, SocialScore* score)
{
    Log(probe, {Text(tag), Text(" "), score->get_leaderboardID(), Text(" rank "), Number(score->m_Rank),
                Text(" value "), Number(score->get_value()), Text(" formatted "), score->m_FormattedValue,
                Text(" player "), score->m_UserID});
}

// The success flag is logged but not acted on; a board is printed the same way after a failed
// load. With no scores, the summary line is followed by the local user's line alone.
void LogBoard(LeaderboardProbe* probe, const char* tag, SocialLeaderboard* board, bool ok)
{
    Log(probe, {Text(tag), Text(" "), Text(ok ? "true" : "false"), Text(" title "), board->get_title(),
                Text(" maxRange "), Number(board->get_maxRange()), Text(" scores "),
                Number(static_cast<int64_t>(board->get_scores()->length))});
    for (SocialScore* score : *board->get_scores())
        LogScore(probe, tag, score);
    // Both boards use the tag "local" here, so the leaderboard ID in the line is what tells them
    // apart.
    LogScore(probe, "local", board->get_localUserScore());
}

void LoadBoards(LeaderboardProbe* probe)
{
    // The board is kept in a field because the callback receives only a success flag and reads the
    // loaded scores from the board itself.
    probe->m_Top = Platform()->NewLeaderboard();
    probe->m_Top->set_id(Text(kHighScore));
    Platform()->LoadLeaderboardScores(probe->m_Top, BoolCallback::Bind([probe](bool ok) {
        LogBoard(probe, "top", probe->m_Top, ok);
        probe->m_Friends = Platform()->NewLeaderboard();
        probe->m_Friends->set_id(Text(kBestTime));
        // The scope has to be set before the load is sent; the top board above keeps its default
        // scope.
        probe->m_Friends->set_userScope(LeaderboardUserScope::FriendsOnly);
        Platform()->LoadLeaderboardScores(probe->m_Friends, BoolCallback::Bind([probe](bool friendsOk) {
            LogBoard(probe, "friends", probe->m_Friends, friendsOk);
            Platform()->LoadScores(Text(kHighScore), GameCenterPlatform::ScoresCallback::Bind(
                                                         [probe](ravlex::ArrayOf<SocialScore*>* scores) {
                                                             // Only the pointer changes hands under the lock;
                                                             // Update does the logging and opens the screen.
                                                             std::lock_guard<std::mutex> lock(TopScoreMutex());
                                                             probe->m_TopScore = scores;
                                                         }));
        }));
    }));
}
} // namespace

void LeaderboardProbe::Update()
{
    ++m_Frame;
    LeaderboardProbe* probe = this;
    if (m_Frame == 1)
    {
        // An absent key counts as 0, so the first run gets 1, the only value that leads to a score
        // report.
        m_Run = TavixEngine::PlayerPrefs::GetInt(Text("leaderboardRun"), 0) + 1;
        TavixEngine::PlayerPrefs::SetIntOrThrow(Text("leaderboardRun"), m_Run);
        TavixEngine::PlayerPrefs::Save();
        Log(this, {Text("run "), Number(m_Run)});
        SocialFacade::GetLocalUser()->Authenticate(BoolCallback::Bind([probe](bool ok) {
            Log(probe, {Text("authenticated "), Text(ok ? "true" : "false")});
            if (!ok)
                return;
            if (probe->m_Run != 1)
            {
                LoadBoards(probe);
                return;
            }
            // On the first run the boards are loaded from the report's callback, so the report has
            // been answered before any board is requested.
            SocialFacade::ReportScore(kReported, Text(kHighScore), BoolCallback::Bind([probe](bool reported) {
                Log(probe, {Text("reported "), Text(reported ? "true" : "false")});
                LoadBoards(probe);
            }));
        }));
    }
    // This test comes before m_ShownAt is set below, so the frame that opens the screen logs no
    // tick. If it opens in frame 40, the first tick is in frame 41, and the ticks show that Update
    // still runs afterwards.
    if (m_ShownAt != 0)
        Log(this, {Text("tick")});
    ravlex::ArrayOf<SocialScore*>* topScore = nullptr;
    {
        // The array is taken and cleared under one lock, so it is handled once and the screen is
        // opened once for it.
        std::lock_guard<std::mutex> lock(TopScoreMutex());
        topScore = m_TopScore;
        m_TopScore = nullptr;
    }
    if (topScore == nullptr)
        return;
    Log(this, {Text("platform scores "), Number(static_cast<int64_t>(topScore->length))});
    for (SocialScore* score : *topScore)
        LogScore(this, "platform", score);
    Log(this, {Text("showing the leaderboard screen")});
    GameCenterPlatform::ShowSpecificLeaderboardUI(Text(kHighScore), LeaderboardTimeScope::Week);
    // m_Frame is at least 1 here, so the stored value cannot be mistaken for the 0 that means the
    // screen was not opened yet.
    m_ShownAt = m_Frame;
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::LeaderboardProbe, "Assembly-CSharp.dll", "E2E", "LeaderboardProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame, m_Run, m_ShownAt, m_Top, m_Friends, m_TopScore);
    b.Method("Update", &e2e_scripts::LeaderboardProbe::Update);
}
