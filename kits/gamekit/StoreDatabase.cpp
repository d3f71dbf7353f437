// StoreDatabase: one open with a second try after moving an unreadable file aside.
#include "kits/gamekit/StoreDatabase.h"

#include "kits/ios/PlatformLog.h"

#include <sqlite3.h>

#include <filesystem>

namespace gamekit
{
// Opening makes at most two attempts: if the first fails, the file is renamed and the second
// starts from an empty path. The caller owns the returned handle and gives it back through
// CloseStoreDatabase. Statements prepared on it must be destroyed first, because SQLite refuses to
// close a connection that still has unfinalized ones.
sqlite3* OpenStoreDatabase(const std::string& path, const char* schema, const char* what)
{
    // A folder that cannot be made shows up as a failed open below; ":memory:" has no parent
    // folder and also ends here harmlessly.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        sqlite3* database = nullptr;
        // A file that is not a database fails at the schema, its first read.
        if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(database, schema, nullptr, nullptr, nullptr) == SQLITE_OK)
            return database;
        // SQLite usually hands out a handle even when opening fails, so it is closed before the
        // file is renamed.
        CloseStoreDatabase(database);
        if (attempt == 0)
        {
            const std::string aside = path + ".unreadable";
            std::error_code error;
            std::filesystem::rename(path, aside, error);
            // With nothing moved aside, a second attempt would meet the same obstacle.
            if (error)
                break;
            ioskit::PlatformLog("GameKit: the %s %s was unreadable; it is kept as %s and a new one is made\n", what,
                                path.c_str(), aside.c_str());
        }
    }
    ioskit::PlatformLog("GameKit: cannot open the %s %s\n", what, path.c_str());
    return nullptr;
}

void CloseStoreDatabase(sqlite3*& database)
{
    sqlite3_close(database);
    database = nullptr;
}

Statement::Statement(sqlite3* database, const char* sql)
{
    if (database == nullptr || sqlite3_prepare_v2(database, sql, -1, &m_Statement, nullptr) != SQLITE_OK)
        m_Statement = nullptr;
}

Statement::~Statement()
{
    sqlite3_finalize(m_Statement);
}

bool Statement::BindText(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may go away before Step. Parameter
    // indexes count from 1, result columns from 0.
    return sqlite3_bind_text(m_Statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool Statement::BindInt64(int index, int64_t value)
{
    return sqlite3_bind_int64(m_Statement, index, value) == SQLITE_OK;
}

int Statement::Step()
{
    return sqlite3_step(m_Statement);
}

bool Statement::Reset()
{
    // Resetting alone keeps the old bindings. It also returns the last Step's error, so false can
    // stem from that step.
    return sqlite3_reset(m_Statement) == SQLITE_OK && sqlite3_clear_bindings(m_Statement) == SQLITE_OK;
}

std::string Statement::ColumnText(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    // The size is asked after the text, since the conversion to text can change it; NULL becomes
    // an empty string.
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<size_t>(sqlite3_column_bytes(m_Statement, column)));
}

int64_t Statement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_Statement, column);
}
} // namespace gamekit
