// StoreDatabase: the kit's SQLite files: opening one with its schema, and prepared statements with bound values.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace gamekit
{
// Opens or makes the database at path and runs its schema; a file that is not a database is moved aside (path +
// ".unreadable") with one log line naming what it held, and a fresh one is made. Null when none can be made.
sqlite3* OpenStoreDatabase(const std::string& path, const char* schema, const char* what);
void CloseStoreDatabase(sqlite3*& database);

// A prepared statement that finalizes itself. Every value goes in as a bound parameter.
class Statement
{
public:
    Statement(sqlite3* database, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_Statement != nullptr; }
    sqlite3_stmt* Get() const { return m_Statement; }
    bool BindText(int index, const std::string& text);
    bool BindInt64(int index, int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    bool Reset();
    std::string ColumnText(int column) const;
    int64_t ColumnInt64(int column) const;

private:
    sqlite3_stmt* m_Statement = nullptr;
};
} // namespace gamekit
