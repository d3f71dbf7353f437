// ScoreStore: every score reported to a board, with its player and date, in a SQLite file that outlives the
// process; and the ranking of a board's query over them. Every value goes in as a bound parameter.
#pragma once

#include "kits/gamekit/ServicesFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace gamekit
{
// The values of the script side's scopes.
enum class TimeScope : int32_t { Today = 0, Week = 1, AllTime = 2 };
enum class PlayerScope : int32_t { Global = 0, FriendsOnly = 1 };

constexpr int64_t kSecondsPerDay = 86400;

struct RankedScore
{
    std::string leaderboardID;
    std::string playerID;
    int64_t value = 0;
    int64_t date = 0;             // seconds since 1970-01-01 00:00:00 UTC
    std::string formattedValue;
    int32_t rank = 0;             // from 1
};

struct LeaderboardQuery
{
    std::string leaderboardID;
    TimeScope timeScope = TimeScope::AllTime;
    PlayerScope playerScope = PlayerScope::Global;
    int32_t rangeFrom = 1;        // the first rank, from 1
    int32_t rangeCount = 10;
    bool onlyListedPlayers = false;
    std::vector<std::string> playerIDs;  // with onlyListedPlayers
};

struct LeaderboardScores
{
    std::vector<RankedScore> scores;   // the ranks of the range that exist, in rank order
    bool hasLocalScore = false;
    RankedScore localScore;
    uint32_t maxRange = 0;             // the players ranked
    std::string title;
};

// The board's text for a value.
std::string FormatScore(int64_t value, ScoreFormat format);

class ScoreStore
{
public:
    ScoreStore() = default;
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_Database != nullptr; }

    // Replaces the scores that came from the services file by these; reported ones stay.
    bool ReplaceSeeds(const std::vector<ScoreSeedEntry>& seeds);
    bool Add(const std::string& leaderboardID, const std::string& playerID, int64_t value, int64_t date);

    // Ranks each player's best score within the time scope (today: the 24 hours up to now; week: the 7 days up
    // to now) among everyone, the local player and friends, or the listed players; equal scores rank by the
    // earlier report. False with the reason for a range that is not one, or a store that cannot be read.
    bool Rank(const LeaderboardEntry& board, const LeaderboardQuery& query, const std::string& localPlayerID,
              const std::vector<std::string>& friendIDs, int64_t nowSeconds, LeaderboardScores& out,
              std::string& error);

private:
    bool FillPlayers(const std::vector<std::string>& players);

    sqlite3* m_Database = nullptr;
};
} // namespace gamekit
