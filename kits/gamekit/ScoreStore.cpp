// ScoreStore: one table of reported and seeded scores; a query ranks in SQL and picks the range here.
#include "kits/gamekit/ScoreStore.h"

#include "kits/gamekit/StoreDatabase.h"

#include <sqlite3.h>

#include <algorithm>

namespace gamekit
{
namespace
{
// The temporary table holds one query's players; it lives with the connection and never reaches the file.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores (id INTEGER PRIMARY KEY, board TEXT NOT NULL, player TEXT NOT NULL,"
    " value INTEGER NOT NULL, date INTEGER NOT NULL, seeded INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (board, player);"
    "CREATE TEMP TABLE IF NOT EXISTS query_players (player TEXT PRIMARY KEY);";

// Each player's best score in the scope, then the players by it; the earlier report wins a tie. The two orders
// are two fixed texts: values near the int64 limits cannot be negated to share one.
#define TAVIX_RANK_SQL(ORDER)                                                                                     \
    "WITH scoped AS (SELECT id, player, value, date FROM scores WHERE board = ?1"                                 \
    " AND (?2 = 0 OR (date > ?3 AND date <= ?4))"                                                                 \
    " AND (?5 = 0 OR player IN (SELECT player FROM query_players))),"                                             \
    " best AS (SELECT id, player, value, date,"                                                                   \
    " ROW_NUMBER() OVER (PARTITION BY player ORDER BY value " ORDER ", date, id) AS pick FROM scoped)"            \
    " SELECT player, value, date FROM best WHERE pick = 1 ORDER BY value " ORDER ", date, id"
constexpr const char* kRankHighToLow = TAVIX_RANK_SQL("DESC");
constexpr const char* kRankLowToHigh = TAVIX_RANK_SQL("ASC");
#undef TAVIX_RANK_SQL

std::string Grouped(uint64_t magnitude)
{
    char text[32];  // 20 digits and 6 commas at most
    size_t at = sizeof(text);
    int digits = 0;
    do
    {
        if (digits > 0 && digits % 3 == 0)
            text[--at] = ',';
        text[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    return std::string(text + at, sizeof(text) - at);
}

std::string TwoDigits(uint64_t value)
{
    std::string text = std::to_string(value);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

bool Execute(sqlite3* database, const char* sql)
{
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs the body in one transaction, committed when it succeeds and rolled back otherwise.
template <class Body>
bool InTransaction(sqlite3* database, Body body)
{
    if (database == nullptr || !Execute(database, "BEGIN"))
        return false;
    const bool ok = body();
    return Execute(database, ok ? "COMMIT" : "ROLLBACK") && ok;
}
} // namespace

std::string FormatScore(int64_t value, ScoreFormat format)
{
    // The magnitude in unsigned arithmetic, so INT64_MIN has one.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string sign = value < 0 ? "-" : "";
    switch (format)
    {
    case ScoreFormat::Hundredths:
        return sign + Grouped(magnitude / 100) + "." + TwoDigits(magnitude % 100);
    case ScoreFormat::Seconds:
    {
        const uint64_t hours = magnitude / 3600;
        const uint64_t minutes = magnitude / 60 % 60;
        const uint64_t seconds = magnitude % 60;
        if (hours > 0)
            return sign + std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
        return sign + std::to_string(minutes) + ":" + TwoDigits(seconds);
    }
    case ScoreFormat::Integer:
    default:
        return sign + Grouped(magnitude);
    }
}

ScoreStore::~ScoreStore()
{
    CloseStoreDatabase(m_Database);
}

bool ScoreStore::Open(const std::string& path)
{
    CloseStoreDatabase(m_Database);
    m_Database = OpenStoreDatabase(path, kSchema, "score store");
    return m_Database != nullptr;
}

bool ScoreStore::ReplaceSeeds(const std::vector<ScoreSeedEntry>& seeds)
{
    return InTransaction(m_Database, [&] {
        if (!Execute(m_Database, "DELETE FROM scores WHERE seeded = 1"))
            return false;
        Statement insert(m_Database,
                         "INSERT INTO scores (board, player, value, date, seeded) VALUES (?1, ?2, ?3, ?4, 1)");
        bool ok = insert.Ok();
        for (size_t i = 0; ok && i < seeds.size(); ++i)
            ok = insert.BindText(1, seeds[i].leaderboardID) && insert.BindText(2, seeds[i].playerID) &&
                 insert.BindInt64(3, seeds[i].value) && insert.BindInt64(4, seeds[i].date) &&
                 insert.Step() == SQLITE_DONE && insert.Reset();
        return ok;
    });
}

bool ScoreStore::Add(const std::string& leaderboardID, const std::string& playerID, int64_t value, int64_t date)
{
    Statement insert(m_Database, "INSERT INTO scores (board, player, value, date, seeded) VALUES (?1, ?2, ?3, ?4, 0)");
    return insert.Ok() && insert.BindText(1, leaderboardID) && insert.BindText(2, playerID) &&
           insert.BindInt64(3, value) && insert.BindInt64(4, date) && insert.Step() == SQLITE_DONE;
}

bool ScoreStore::FillPlayers(const std::vector<std::string>& players)
{
    return InTransaction(m_Database, [&] {
        if (!Execute(m_Database, "DELETE FROM query_players"))
            return false;
        Statement insert(m_Database, "INSERT OR IGNORE INTO query_players (player) VALUES (?1)");
        bool ok = insert.Ok();
        for (size_t i = 0; ok && i < players.size(); ++i)
            ok = insert.BindText(1, players[i]) && insert.Step() == SQLITE_DONE && insert.Reset();
        return ok;
    });
}

bool ScoreStore::Rank(const LeaderboardEntry& board, const LeaderboardQuery& query, const std::string& localPlayerID,
                      const std::vector<std::string>& friendIDs, int64_t nowSeconds, LeaderboardScores& out,
                      std::string& error)
{
    out = LeaderboardScores{};
    if (query.rangeFrom < 1)
        error = "the range starts before rank 1";
    else if (query.rangeCount < 1)
        error = "the range holds no ranks";
    else if (int64_t(query.rangeFrom) + query.rangeCount - 1 > INT32_MAX)
        error = "the range runs past the last rank there can be";
    else if (m_Database == nullptr)
        error = "the score store is not open";
    if (!error.empty())
        return false;

    const bool restricted = query.onlyListedPlayers || query.playerScope == PlayerScope::FriendsOnly;
    if (restricted)
    {
        std::vector<std::string> players = query.playerIDs;
        if (!query.onlyListedPlayers)
        {
            players = friendIDs;
            players.push_back(localPlayerID);
        }
        if (!FillPlayers(players))
        {
            error = "the score store cannot be written";
            return false;
        }
    }
    int64_t window = 0;
    if (query.timeScope == TimeScope::Today)
        window = kSecondsPerDay;
    else if (query.timeScope == TimeScope::Week)
        window = 7 * kSecondsPerDay;
    Statement rank(m_Database, board.order == ScoreOrder::LowToHigh ? kRankLowToHigh : kRankHighToLow);
    if (!rank.Ok() || !rank.BindText(1, board.identifier) || !rank.BindInt64(2, window != 0 ? 1 : 0) ||
        !rank.BindInt64(3, nowSeconds > INT64_MIN + window ? nowSeconds - window : INT64_MIN) ||
        !rank.BindInt64(4, nowSeconds) || !rank.BindInt64(5, restricted ? 1 : 0))
    {
        error = "the score store cannot be read";
        return false;
    }
    const int64_t last = int64_t(query.rangeFrom) + query.rangeCount - 1;
    int64_t ranked = 0;
    int step;
    while ((step = rank.Step()) == SQLITE_ROW)
    {
        ++ranked;
        const std::string player = rank.ColumnText(0);
        const bool local = player == localPlayerID;
        if (!local && (ranked < query.rangeFrom || ranked > last))
            continue;
        RankedScore score{board.identifier, player, rank.ColumnInt64(1), rank.ColumnInt64(2), {},
                          static_cast<int32_t>(std::min<int64_t>(ranked, INT32_MAX))};
        score.formattedValue = FormatScore(score.value, board.format);
        if (ranked >= query.rangeFrom && ranked <= last)
            out.scores.push_back(score);
        if (local)
        {
            out.hasLocalScore = true;
            out.localScore = std::move(score);
        }
    }
    if (restricted)
        Execute(m_Database, "DELETE FROM query_players");
    if (step != SQLITE_DONE)
    {
        out = LeaderboardScores{};
        error = "the score store cannot be read";
        return false;
    }
    out.maxRange = static_cast<uint32_t>(std::min<int64_t>(ranked, UINT32_MAX));
    out.title = board.title;
    return true;
}
} // namespace gamekit
