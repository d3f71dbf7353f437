// AchievementStore: one table keyed by player and achievement.
#include "kits/gamekit/AchievementStore.h"

#include "kits/gamekit/StoreDatabase.h"

#include <sqlite3.h>

namespace gamekit
{
namespace
{
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS achievements ("
    " player TEXT NOT NULL, identifier TEXT NOT NULL, percent REAL NOT NULL, completed INTEGER NOT NULL,"
    " reported INTEGER NOT NULL, PRIMARY KEY (player, identifier))";

AchievementState ReadRow(const Statement& row)
{
    sqlite3_stmt* statement = row.Get();
    AchievementState state;
    state.identifier = row.ColumnText(0);
    state.percentComplete = sqlite3_column_double(statement, 1);
    state.completed = sqlite3_column_int(statement, 2) != 0;
    state.lastReportedDate = sqlite3_column_int64(statement, 3);
    return state;
}
} // namespace

AchievementStore::~AchievementStore()
{
    Close();
}

void AchievementStore::Close()
{
    CloseStoreDatabase(m_Database);
}

bool AchievementStore::Open(const std::string& path)
{
    Close();
    m_Database = OpenStoreDatabase(path, kSchema, "achievement store");
    return m_Database != nullptr;
}

bool AchievementStore::Load(const std::string& playerID, std::vector<AchievementState>& out)
{
    out.clear();
    if (m_Database == nullptr)
        return false;
    Statement statement(m_Database, "SELECT identifier, percent, completed, reported FROM achievements"
                                    " WHERE player = ?1 ORDER BY identifier");
    if (!statement.Ok() || !statement.BindText(1, playerID))
        return false;
    int step;
    while ((step = sqlite3_step(statement.Get())) == SQLITE_ROW)
        out.push_back(ReadRow(statement));
    return step == SQLITE_DONE;
}

bool AchievementStore::Find(const std::string& playerID, const std::string& identifier, AchievementState& out)
{
    if (m_Database == nullptr)
        return false;
    Statement statement(m_Database, "SELECT identifier, percent, completed, reported FROM achievements"
                                    " WHERE player = ?1 AND identifier = ?2");
    if (!statement.Ok() || !statement.BindText(1, playerID) || !statement.BindText(2, identifier))
        return false;
    if (sqlite3_step(statement.Get()) != SQLITE_ROW)
        return false;
    out = ReadRow(statement);
    return true;
}

bool AchievementStore::Save(const std::string& playerID, const AchievementState& state)
{
    if (m_Database == nullptr)
        return false;
    Statement statement(m_Database,
                        "INSERT INTO achievements (player, identifier, percent, completed, reported)"
                        " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (player, identifier) DO UPDATE SET"
                        " percent = excluded.percent, completed = excluded.completed, reported = excluded.reported");
    return statement.Ok() && statement.BindText(1, playerID) && statement.BindText(2, state.identifier) &&
           sqlite3_bind_double(statement.Get(), 3, state.percentComplete) == SQLITE_OK &&
           sqlite3_bind_int(statement.Get(), 4, state.completed ? 1 : 0) == SQLITE_OK &&
           sqlite3_bind_int64(statement.Get(), 5, state.lastReportedDate) == SQLITE_OK &&
           sqlite3_step(statement.Get()) == SQLITE_DONE;
}

bool AchievementStore::Reset(const std::string& playerID)
{
    if (m_Database == nullptr)
        return false;
    Statement statement(m_Database, "DELETE FROM achievements WHERE player = ?1");
    return statement.Ok() && statement.BindText(1, playerID) && sqlite3_step(statement.Get()) == SQLITE_DONE;
}
} // namespace gamekit
