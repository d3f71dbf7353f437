// AchievementStore: one table keyed by player and achievement.
#include "kits/gamekit/AchievementStore.h"

#include "kits/ios/PlatformLog.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace gamekit
{
namespace
{
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS achievements ("
    " player TEXT NOT NULL, identifier TEXT NOT NULL, percent REAL NOT NULL, completed INTEGER NOT NULL,"
    " reported INTEGER NOT NULL, PRIMARY KEY (player, identifier))";

// A prepared statement that finalizes itself.
class Statement
{
public:
    Statement(sqlite3* database, const char* sql)
    {
        if (sqlite3_prepare_v2(database, sql, -1, &m_Statement, nullptr) != SQLITE_OK)
            m_Statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_Statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_Statement != nullptr; }
    sqlite3_stmt* Get() const { return m_Statement; }
    bool BindText(int index, const std::string& text)
    {
        return sqlite3_bind_text(m_Statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }

private:
    sqlite3_stmt* m_Statement = nullptr;
};

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text),
                                                         static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

AchievementState ReadRow(sqlite3_stmt* statement)
{
    AchievementState state;
    state.identifier = ColumnText(statement, 0);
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
    sqlite3_close(m_Database);
    m_Database = nullptr;
}

bool AchievementStore::Prepare()
{
    // A file that is not a database fails here, on its first read.
    return sqlite3_exec(m_Database, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool AchievementStore::Open(const std::string& path)
{
    Close();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (sqlite3_open_v2(path.c_str(), &m_Database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            Prepare())
            return true;
        Close();
        if (attempt == 0)
        {
            const std::string aside = path + ".unreadable";
            std::error_code error;
            std::filesystem::rename(path, aside, error);
            if (error)
                break;
            ioskit::PlatformLog("GameKit: the achievement store %s was unreadable; it is kept as %s and a new one "
                                "is made\n",
                                path.c_str(), aside.c_str());
        }
    }
    ioskit::PlatformLog("GameKit: cannot open the achievement store %s\n", path.c_str());
    return false;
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
        out.push_back(ReadRow(statement.Get()));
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
    out = ReadRow(statement.Get());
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
