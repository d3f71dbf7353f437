// GameServices: the game-services platform: the local player's sign-in, friends and other players, the game's
// achievement descriptions, the player's achievements, and the game's leaderboards with their scores. Requests
// complete on the kit's two worker threads after the configured latency; photo and image loads complete on the
// main run loop.
#pragma once

#include "kits/gamekit/AchievementStore.h"
#include "kits/gamekit/ScoreStore.h"
#include "kits/gamekit/ServicesFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gamekit
{
struct Player
{
    std::string playerID;
    std::string alias;
    bool underage = false;
    std::string photoPath;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    int64_t lastReportedDate = 0;  // seconds since 1970-01-01 00:00:00 UTC
    bool showsCompletionBanner = false;
    bool hidden = false;           // as its description says
};

// A board's query and whether its load runs: true from the start of a load until just before its completion.
class Leaderboard
{
public:
    explicit Leaderboard(LeaderboardQuery query) : m_Query(std::move(query)) {}
    const LeaderboardQuery& Query() const { return m_Query; }
    bool IsLoading() const { return m_Loading.load(); }

private:
    friend class GameServices;
    LeaderboardQuery m_Query;
    std::atomic<bool> m_Loading{false};
};

// Photos and images are PNG files of at most this size.
constexpr size_t kMaxImageBytes = 4u << 20;

class GameServices
{
public:
    using Done = std::function<void(bool error)>;
    using Bytes = std::vector<uint8_t>;

    static GameServices& Shared();
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // Takes the services and the store's path; before the first request. Without a call the services are absent.
    void Configure(const ServicesConfig& config, const std::string& storePath);
    // Joins the worker threads after the requests already made; the next request starts them again.
    void Shutdown();

    bool IsAvailable() const;
    bool IsAuthenticated() const;
    Player LocalPlayer() const;  // empty while not signed in

    void Authenticate(std::function<void(bool authenticated)> done);
    void LoadFriendIDs(std::function<void(std::vector<std::string> ids, bool error)> done);
    // Unknown IDs are left out; no player at all is an error.
    void LoadPlayers(std::vector<std::string> ids, std::function<void(std::vector<Player> players, bool error)> done);
    // On the main run loop: the PNG bytes, or error when there is no readable file of at most kMaxImageBytes.
    void LoadPhoto(const Player& player, std::function<void(Bytes png, bool error)> done);
    void LoadAchievementDescriptions(std::function<void(std::vector<AchievementDescriptionEntry>, bool error)> done);
    void LoadDescriptionImage(const AchievementDescriptionEntry& entry, std::function<void(Bytes png, bool error)> done);
    void LoadAchievements(std::function<void(std::vector<Achievement>, bool error)> done);
    // Percent is clamped to 0..100; NaN is refused with an error. Reaching 100 with the banner setting shows the
    // completion banner (a platform log line naming the title).
    void ReportAchievements(std::vector<Achievement> achievements, Done done);
    void ResetAchievements(Done done);

    // Keeps the local player's score on the board with the host date. An error for a board the services do not
    // have or while not signed in.
    void ReportScore(std::string leaderboardID, int64_t value, Done done);
    // Ranks the board's query (ScoreStore::Rank) at the host date; error is empty on success, else the reason.
    void LoadScores(std::shared_ptr<Leaderboard> board,
                    std::function<void(LeaderboardScores scores, const std::string& error)> done);
    // What the screens list: the game's achievements with the player's percent, the boards' titles, or one
    // board's first ranks in the scope as "RANK. ALIAS VALUE".
    std::vector<std::string> AchievementRows() const;
    std::vector<std::string> LeaderboardRows(const std::string& leaderboardID, TimeScope scope) const;
    // The board's title; empty for one the services do not have.
    std::string LeaderboardTitle(const std::string& leaderboardID) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// The banner's log line for an achievement's title.
std::string CompletionBannerLine(const std::string& title);
} // namespace gamekit
