// BackendStore: the schema, the statements prepared once, and their use with bound values.
#include "tools/backend/BackendStore.h"

#include "tools/backend/BackendRecords.h"

#include <sqlite3.h>

#include <algorithm>

namespace tavix::backend {
namespace {

// Runs the server's state through one SQLite connection whose statements are compiled at opening
// and live until the store is destroyed. A method fetches its statement by enumerator through Get,
// which resets it and clears its parameters, then binds values and steps it. The statements are
// shared between calls, so a row has to be read before the same enumerator is fetched again.
// Errors of these statements do not come back as return values: the first message stays in
// m_Failure, and the caller asks Failed before it trusts a result or commits. DumpTable stands
// apart, with a statement of its own and an error text for its caller.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, kind TEXT NOT NULL, session_hash BLOB UNIQUE,
    points INTEGER NOT NULL, balance INTEGER NOT NULL, rank INTEGER NOT NULL DEFAULT 0, roster INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS profiles (
    account INTEGER PRIMARY KEY REFERENCES accounts(id), level1 INTEGER, level2 INTEGER, level3 INTEGER,
    level4 INTEGER, value5 INTEGER, value6 INTEGER, value7 INTEGER, value8 INTEGER, entries TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS timed_items (
    account INTEGER NOT NULL REFERENCES accounts(id), position INTEGER NOT NULL, name TEXT NOT NULL,
    expiry INTEGER NOT NULL, PRIMARY KEY (account, position));
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY, account INTEGER NOT NULL, opponent INTEGER NOT NULL, number INTEGER NOT NULL,
    created INTEGER NOT NULL, settled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS results (
    entry INTEGER PRIMARY KEY REFERENCES entries(id), account INTEGER NOT NULL, number INTEGER NOT NULL,
    results TEXT NOT NULL, report_number INTEGER NOT NULL, result_count INTEGER NOT NULL, won INTEGER NOT NULL,
    points_before INTEGER NOT NULL, points_after INTEGER NOT NULL, balance_change INTEGER NOT NULL,
    stamp INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS balance_changes (
    id INTEGER PRIMARY KEY, account INTEGER NOT NULL, before INTEGER NOT NULL, after INTEGER NOT NULL,
    cause TEXT NOT NULL, stamp INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS publisher_users (
    id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, password_salt BLOB NOT NULL, password_hash BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS publisher_sessions (
    session_hash BLOB PRIMARY KEY, user INTEGER NOT NULL, remember_me INTEGER NOT NULL, ended INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gameplays (user INTEGER PRIMARY KEY, count INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS statistic_values (
    user INTEGER NOT NULL, statistic INTEGER NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (user, statistic));
CREATE TABLE IF NOT EXISTS analytics_events (
    id INTEGER PRIMARY KEY, project TEXT NOT NULL, collection TEXT NOT NULL, event TEXT NOT NULL,
    stamp INTEGER NOT NULL);
)sql";

// The tables dump reads, and the columns it shows as marks.
const char* const kDumpTables[] = {"meta", "accounts", "profiles", "timed_items", "entries", "results",
                                   "balance_changes", "publisher_users", "publisher_sessions", "gameplays",
                                   "statistic_values", "analytics_events"};

// The statements, each prepared once; the enumerators index them.
enum StatementIndex : int {
    // The order must match kStatementTexts entry for entry: Prepare stores the statements in text
    // order and Get indexes them with these values, so kGetMeta is 0 and picks the first text. A
    // new statement goes to the same place in both lists.
    kGetMeta,
    kSetMeta,
    kBegin,
    kCommit,
    kRollback,
    kAccountBySession,
    kAccountByName,
    kAccountById,
    kAccountsByPoints,
    kInsertAccount,
    kSetSessionHash,
    kSetPointsBalance,
    kSetRank,
    kInsertBalanceChange,
    kGetProfile,
    kSaveProfile,
    kGetTimedItems,
    kDeleteTimedItems,
    kInsertTimedItem,
    kInsertEntry,
    kGetEntry,
    kSettleEntry,
    kInsertResult,
    kLatestResult,
    kInsertPublisherUser,
    kPublisherUserByName,
    kInsertPublisherSession,
    kPublisherSession,
    kEndPublisherSession,
    kCountGameplay,
    kStatisticValue,
    kSetStatisticValue,
    kInsertEvent,
    // Sizes kStatementTexts. One text too many does not compile, but one too few does, and leaves
    // a null pointer at the end of the array.
    kStatementCount
};

// ReadAccount reads these by position, from id as column 0 to roster as column 6, so a change of
// order has to be made in both places. The session hash is not among them, so a loaded account
// does not carry it.
#define ACCOUNT_COLUMNS "id, name, kind, points, balance, rank, roster"
// Parameters are numbered in the text, so a Bind index means that number and not the place of
// appearance: in the session hash update ?2 stands before ?1.
const char* const kStatementTexts[kStatementCount] = {
    "SELECT value FROM meta WHERE key = ?1",
    "INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE session_hash = ?1",
    "SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE name = ?1",
    "SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE id = ?1",
    "SELECT " ACCOUNT_COLUMNS " FROM accounts ORDER BY points DESC, name ASC",
    "INSERT INTO accounts (name, kind, session_hash, points, balance, rank, roster) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "UPDATE accounts SET session_hash = ?2 WHERE id = ?1",
    "UPDATE accounts SET points = ?2, balance = ?3 WHERE id = ?1",
    "UPDATE accounts SET rank = ?2 WHERE id = ?1",
    "INSERT INTO balance_changes (account, before, after, cause, stamp) VALUES (?1, ?2, ?3, ?4, ?5)",
    "SELECT level1, level2, level3, level4, value5, value6, value7, value8, entries FROM profiles WHERE account = ?1",
    "INSERT OR REPLACE INTO profiles (account, level1, level2, level3, level4, value5, value6, value7, value8, "
    "entries) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
    "SELECT name, expiry FROM timed_items WHERE account = ?1 ORDER BY position",
    "DELETE FROM timed_items WHERE account = ?1",
    "INSERT INTO timed_items (account, position, name, expiry) VALUES (?1, ?2, ?3, ?4)",
    "INSERT INTO entries (account, opponent, number, created) VALUES (?1, ?2, ?3, ?4)",
    "SELECT id, account, opponent, number, settled FROM entries WHERE id = ?1",
    "UPDATE entries SET settled = 1 WHERE id = ?1",
    "INSERT INTO results (entry, account, number, results, report_number, result_count, won, points_before, "
    "points_after, balance_change, stamp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
    "SELECT entry, number, points_before, points_after, balance_change, report_number, result_count, won, stamp "
    "FROM results WHERE account = ?1 ORDER BY entry DESC LIMIT 1",
    "INSERT INTO publisher_users (id, username, password_salt, password_hash) VALUES (?1, ?2, ?3, ?4)",
    "SELECT id, password_salt, password_hash FROM publisher_users WHERE username = ?1",
    "INSERT OR REPLACE INTO publisher_sessions (session_hash, user, remember_me, ended) VALUES (?1, ?2, ?3, ?4)",
    "SELECT user, remember_me, ended FROM publisher_sessions WHERE session_hash = ?1",
    "UPDATE publisher_sessions SET ended = 1 WHERE session_hash = ?1",
    "INSERT INTO gameplays (user, count) VALUES (?1, 1) ON CONFLICT (user) DO UPDATE SET count = count + 1",
    "SELECT value FROM statistic_values WHERE user = ?1 AND statistic = ?2",
    "INSERT OR REPLACE INTO statistic_values (user, statistic, value) VALUES (?1, ?2, ?3)",
    "INSERT INTO analytics_events (project, collection, event, stamp) VALUES (?1, ?2, ?3, ?4)",
};
#undef ACCOUNT_COLUMNS

} // namespace

// One prepared statement: bound, stepped and reset for every use.
class BackendStore::Statement {
public:
    // Takes over the compiled statement, which the destructor finalizes. The failure text is the
    // store's own string held by reference, so the statements share one record of what went wrong.
    Statement(sqlite3_stmt* statement, std::string& failure) : m_Statement(statement), m_Failure(failure) {}
    ~Statement() { sqlite3_finalize(m_Statement); }

    // Ends a run that may still stand on a row. The result of sqlite3_reset is passed over because
    // it only repeats the error of the last step, which Step has recorded already.
    Statement& Use()
    {
        sqlite3_reset(m_Statement);
        // A reset alone keeps the old values bound. Without this, a parameter that a caller leaves
        // out would quietly take the value of an earlier call; now it is NULL.
        sqlite3_clear_bindings(m_Statement);
        return *this;
    }
    // Indexes start at 1. SQLite refuses to bind while a statement is between rows, which is why
    // Get resets it first.
    Statement& Bind(int index, int64_t value)
    {
        Check(sqlite3_bind_int64(m_Statement, index, value));
        return *this;
    }
    Statement& Bind(int index, std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may point at a
        // temporary that is gone before Step. A view with a null data pointer binds NULL, not
        // empty text, and a NOT NULL column refuses that.
        Check(sqlite3_bind_text64(m_Statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    Statement& BindBlob(int index, std::string_view bytes)
    {
        // Empty bytes become NULL. The accounts' session_hash is UNIQUE, and SQLite allows many
        // NULLs there while two empty blobs would collide, so several accounts can be without a
        // session. In a NOT NULL column such as password_salt an empty value ends as a constraint
        // error.
        if (bytes.empty())
            Check(sqlite3_bind_null(m_Statement, index));
        else
            Check(sqlite3_bind_blob64(m_Statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step()
    {
        const int result = sqlite3_step(m_Statement);
        if (result == SQLITE_ROW)
            return true;
        // SQLITE_DONE is the normal end. Another result, such as a broken constraint or a busy
        // file, is recorded, yet the caller still gets false: "no row" and "failed" look alike
        // here, and only Failed tells them apart.
        if (result != SQLITE_DONE)
            Check(result);
        return false;
    }
    // Steps to the end and drops the rows, then resets so that the statement is not left active
    // until its next use. An error ends the loop too, since Step answers false to it.
    void Run()
    {
        while (Step())
        {
        }
        sqlite3_reset(m_Statement);
    }
    // Columns count from 0, unlike the bind indexes. A NULL column reads as 0.
    int64_t Integer(int column) const { return sqlite3_column_int64(m_Statement, column); }
    std::string Text(int column) const
    {
        // Reading through the blob call brings binary salts and hashes back whole, zero bytes
        // included. The pointer is asked for before the size because that call may convert the
        // value. SQLite gives a null pointer for NULL and for zero length, and both become an
        // empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_blob(m_Statement, column));
        const auto size = static_cast<size_t>(sqlite3_column_bytes(m_Statement, column));
        return bytes ? std::string(bytes, size) : std::string();
    }

private:
    void Check(int result)
    {
        // Keeps the first failure, since later ones are often its consequences. The message is
        // copied at once because the next SQLite call on the connection may replace it.
        if (result != SQLITE_OK && m_Failure.empty())
            m_Failure = sqlite3_errmsg(sqlite3_db_handle(m_Statement));
    }

    sqlite3_stmt* m_Statement;
    std::string& m_Failure;
};

namespace {

// Copies the row the statement stands on, so a Step must have returned true just before. The
// parameter is auto because Statement is a private class of BackendStore and cannot be named out
// here.
StoredAccount ReadAccount(const auto& statement)
{
    StoredAccount account;
    account.id = statement.Integer(0);
    account.name = statement.Text(1);
    account.kind = statement.Text(2);
    account.points = statement.Integer(3);
    account.balance = statement.Integer(4);
    account.rank = statement.Integer(5);
    account.roster = statement.Integer(6) != 0;
    return account;
}

} // namespace

// Returns null with the reason in outError at the first step that fails. The unique_ptr then runs
// the destructor, which releases whatever had been opened by then.
std::unique_ptr<BackendStore> BackendStore::Open(const std::string& path, std::string& outError)
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<BackendStore> store(new BackendStore());
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so two threads must not use one
    // store at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &store->m_Database, flags, nullptr) != SQLITE_OK)
    {
        // SQLite hands back a connection even when opening fails, and the message is read from it.
        // It is null only when there was no memory for one.
        outError = store->m_Database ? sqlite3_errmsg(store->m_Database) : "cannot be opened";
        return nullptr;
    }
    char* message = nullptr;
    // The schema is the first read of the file, so a file that is no database fails here.
    if (sqlite3_exec(store->m_Database, kSchema, nullptr, nullptr, &message) != SQLITE_OK)
    {
        outError = message ? message : sqlite3_errmsg(store->m_Database);
        // The message was allocated by SQLite and has to go back through sqlite3_free, which
        // accepts null. outError holds its own copy by now.
        sqlite3_free(message);
        return nullptr;
    }
    if (!store->Prepare(outError))
        return nullptr;
    return store;
}

BackendStore::~BackendStore()
{
    // The statements go first: sqlite3_close refuses with SQLITE_BUSY while one is not finalized,
    // and the connection would stay open. Closing a null connection, as after a failed opening,
    // does nothing.
    m_Statements.clear();
    sqlite3_close(m_Database);
}

// Has to run after the schema, because SQLite looks up tables and columns while it compiles a
// statement. If one text fails, those compiled before it stay in m_Statements and are finalized by
// the destructor.
bool BackendStore::Prepare(std::string& outError)
{
    for (const char* text : kStatementTexts)
    {
        sqlite3_stmt* statement = nullptr;
        // The length -1 reads the text up to its terminator. SQLITE_PREPARE_PERSISTENT tells
        // SQLite that the statement will be kept and used many times.
        if (sqlite3_prepare_v3(m_Database, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        {
            outError = sqlite3_errmsg(m_Database);
            return false;
        }
        m_Statements.push_back(std::make_unique<Statement>(statement, m_Failure));
    }
    return true;
}

// The index is not checked and must be an enumerator below kStatementCount. The reference stays
// good for the life of the store, but the row behind it is lost at the next Get of the same index.
BackendStore::Statement& BackendStore::Get(int index)
{
    return m_Statements[static_cast<size_t>(index)]->Use();
}

std::optional<std::string> BackendStore::StoredSeed()
{
    Statement& statement = Get(kGetMeta).Bind(1, std::string_view("seed"));
    if (!statement.Step())
        return std::nullopt;
    // The text is copied out, so the statement may be left on its row; the next Get of it, or a
    // Commit or Rollback, resets it. The other single-row lookups work the same way.
    return statement.Text(0);
}

void BackendStore::StoreSeed(std::string_view seedText)
{
    Get(kSetMeta).Bind(1, std::string_view("seed")).Bind(2, seedText).Run();
}

// BEGIN IMMEDIATE takes the write lock at once, so a lock held by another connection shows up here
// and not halfway through the changes. Transactions do not nest: a second Begin before Commit or
// Rollback is recorded as a failure.
void BackendStore::Begin() { Get(kBegin).Run(); }

void BackendStore::Commit()
{
    // A statement still on a row would keep its read open across the end of the transaction.
    for (const auto& statement : m_Statements)
        statement->Use();
    Get(kCommit).Run();
}

// Does not clear m_Failure, so the cause can still be read afterwards. If Begin itself had failed,
// this fails as well, but the first message stands.
void BackendStore::Rollback()
{
    for (const auto& statement : m_Statements)
        statement->Use();
    Get(kRollback).Run();
}

std::optional<StoredAccount> BackendStore::AccountBySessionHash(std::string_view hash)
{
    Statement& statement = Get(kAccountBySession).BindBlob(1, hash);
    // An empty hash is turned away before the step. It was bound as NULL, and a comparison with
    // NULL is true for no row, so accounts without a session cannot be found this way.
    if (hash.empty() || !statement.Step())
        return std::nullopt;
    return ReadAccount(statement);
}

// The comparison is SQLite's default one, byte for byte, so upper and lower case are different
// names. The UNIQUE column allows at most one row.
std::optional<StoredAccount> BackendStore::AccountByName(std::string_view name)
{
    Statement& statement = Get(kAccountByName).Bind(1, name);
    if (!statement.Step())
        return std::nullopt;
    return ReadAccount(statement);
}

std::optional<StoredAccount> BackendStore::AccountById(int64_t id)
{
    Statement& statement = Get(kAccountById).Bind(1, id);
    if (!statement.Step())
        return std::nullopt;
    return ReadAccount(statement);
}

std::vector<StoredAccount> BackendStore::AccountsByPoints()
{
    // Names are unique, so the order is fully settled: b with 50, a with 50 and c with 70 come out
    // as c, a, b. If a step fails midway, the rows read so far are returned and Failed is set.
    std::vector<StoredAccount> accounts;
    Statement& statement = Get(kAccountsByPoints);
    while (statement.Step())
        accounts.push_back(ReadAccount(statement));
    return accounts;
}

int64_t BackendStore::InsertAccount(const StoredAccount& account, std::string_view sessionHash)
{
    Get(kInsertAccount)
        .Bind(1, account.name)
        .Bind(2, account.kind)
        .BindBlob(3, sessionHash)
        .Bind(4, account.points)
        .Bind(5, account.balance)
        .Bind(6, account.rank)
        .Bind(7, int64_t(account.roster ? 1 : 0))
        .Run();
    // The id in the given account is not used: SQLite picks the row id, which is also the id
    // column. After a failed insert, such as a name already taken, this is not the id of a new
    // account, so check Failed before using it.
    return sqlite3_last_insert_rowid(m_Database);
}

void BackendStore::SetSessionHash(int64_t account, std::string_view hash)
{
    // An empty hash ends up as NULL and leaves the account without a session. A hash that another
    // account holds breaks the UNIQUE rule and is recorded; an unknown id changes no row and is no
    // failure.
    Get(kSetSessionHash).Bind(1, account).BindBlob(2, hash).Run();
}

void BackendStore::SetPointsAndBalance(int64_t account, int64_t points, int64_t balance)
{
    // Both numbers are new totals, not differences. The history is not written here: a change of
    // balance needs RecordBalanceChange as well, in the same transaction, or the two can drift
    // apart.
    Get(kSetPointsBalance).Bind(1, account).Bind(2, points).Bind(3, balance).Run();
}

void BackendStore::SetRank(int64_t account, int64_t rank)
{
    Get(kSetRank).Bind(1, account).Bind(2, rank).Run();
}

void BackendStore::RecordBalanceChange(int64_t account, int64_t before, int64_t after, std::string_view cause,
                                       int64_t stamp)
{
    Get(kInsertBalanceChange).Bind(1, account).Bind(2, before).Bind(3, after).Bind(4, cause).Bind(5, stamp).Run();
}

StoredProfile BackendStore::Profile(int64_t account)
{
    // A missing profile is not reported: without a row the defaults stand, eight zeros and an
    // empty JSON list. The timed items come from their own query and are read either way.
    StoredProfile profile;
    Statement& statement = Get(kGetProfile).Bind(1, account);
    if (statement.Step())
    {
        for (int i = 0; i < 4; ++i)
        {
            profile.levels[i] = statement.Integer(i);
            // The four values follow the four levels in the row: for i = 2, level3 is column 2 and
            // value7 is column 6.
            profile.values[i] = statement.Integer(4 + i);
        }
        profile.entriesJson = statement.Text(8);
    }
    Statement& items = Get(kGetTimedItems).Bind(1, account);
    while (items.Step())
        profile.timedItems.push_back({items.Text(0), items.Integer(1)});
    return profile;
}

// Takes several statements, so it needs a transaction around it; otherwise a failure between them
// could leave a new profile with half its timed items.
void BackendStore::SaveProfile(int64_t account, const StoredProfile& profile)
{
    Statement& statement = Get(kSaveProfile).Bind(1, account);
    for (int i = 0; i < 4; ++i)
    {
        // Parameter 1 is the account, so the levels take 2 to 5, the values 6 to 9, and the
        // entries 10. For i = 3, level4 goes to 5 and value8 to 9.
        statement.Bind(2 + i, profile.levels[i]);
        statement.Bind(6 + i, profile.values[i]);
    }
    statement.Bind(10, std::string_view(profile.entriesJson)).Run();
    // The old items go first. Rows are keyed by account and position, so an old position 0 would
    // refuse the new one, and a list cut from three items to one would keep two old ones.
    Get(kDeleteTimedItems).Bind(1, account).Run();
    for (size_t i = 0; i < profile.timedItems.size(); ++i)
    {
        const StoredTimedItem& item = profile.timedItems[i];
        Get(kInsertTimedItem)
            .Bind(1, account)
            .Bind(2, static_cast<int64_t>(i))
            .Bind(3, std::string_view(item.name))
            .Bind(4, item.expiry)
            .Run();
    }
}

// Ignores the id and the settled flag of the given entry: SQLite assigns the id, which is
// returned, and the column default starts the entry unsettled.
int64_t BackendStore::InsertEntry(const StoredEntry& entry, int64_t stamp)
{
    Get(kInsertEntry).Bind(1, entry.account).Bind(2, entry.opponent).Bind(3, entry.number).Bind(4, stamp).Run();
    return sqlite3_last_insert_rowid(m_Database);
}

std::optional<StoredEntry> BackendStore::Entry(int64_t id)
{
    Statement& statement = Get(kGetEntry).Bind(1, id);
    if (!statement.Step())
        return std::nullopt;
    StoredEntry entry;
    entry.id = statement.Integer(0);
    entry.account = statement.Integer(1);
    entry.opponent = statement.Integer(2);
    entry.number = statement.Integer(3);
    entry.settled = statement.Integer(4) != 0;
    return entry;
}

// Does not ask whether the entry is settled already; a second call changes nothing and is no
// failure. A caller that must act once per entry has to read Entry first.
void BackendStore::SettleEntry(int64_t id)
{
    Get(kSettleEntry).Bind(1, id).Run();
}

// The entry is the primary key of results, so a second result for one entry is refused as a
// constraint error and does not overwrite the first.
void BackendStore::InsertResult(const StoredResult& result, int64_t account, std::string_view resultsJson)
{
    Get(kInsertResult)
        .Bind(1, result.entry)
        .Bind(2, account)
        .Bind(3, result.number)
        .Bind(4, resultsJson)
        .Bind(5, result.reportNumber)
        .Bind(6, result.resultCount)
        .Bind(7, int64_t(result.won ? 1 : 0))
        .Bind(8, result.pointsBefore)
        .Bind(9, result.pointsAfter)
        .Bind(10, result.balanceChange)
        .Bind(11, result.stamp)
        .Run();
}

// Latest means the highest entry id, not the newest stamp: of results for entries 7 and 9, the one
// for 9 is returned even if 7 was reported later.
std::optional<StoredResult> BackendStore::LatestResult(int64_t account)
{
    Statement& statement = Get(kLatestResult).Bind(1, account);
    if (!statement.Step())
        return std::nullopt;
    StoredResult result;
    result.entry = statement.Integer(0);
    result.number = statement.Integer(1);
    result.pointsBefore = statement.Integer(2);
    result.pointsAfter = statement.Integer(3);
    result.balanceChange = statement.Integer(4);
    // The columns follow the SELECT, not the order in which InsertResult binds them.
    result.reportNumber = statement.Integer(5);
    result.resultCount = statement.Integer(6);
    result.won = statement.Integer(7) != 0;
    result.stamp = statement.Integer(8);
    return result;
}

// The id comes from the caller, unlike an account's. A plain INSERT means that a repeated id or
// username is recorded as a failure.
void BackendStore::InsertPublisherUser(int64_t id, std::string_view username, const StoredPassword& password)
{
    Get(kInsertPublisherUser).Bind(1, id).Bind(2, username).BindBlob(3, password.salt).BindBlob(4, password.hash).Run();
}

std::optional<std::pair<int64_t, StoredPassword>> BackendStore::PublisherUserByName(std::string_view username)
{
    Statement& statement = Get(kPublisherUserByName).Bind(1, username);
    if (!statement.Step())
        return std::nullopt;
    return std::make_pair(statement.Integer(0), StoredPassword{statement.Text(1), statement.Text(2)});
}

// OR REPLACE overwrites the row of a hash that is already there, its ended mark included, so
// storing an ended session again with ended false would open it again.
void BackendStore::InsertPublisherSession(std::string_view hash, const StoredPublisherSession& session)
{
    Get(kInsertPublisherSession)
        .BindBlob(1, hash)
        .Bind(2, session.user)
        .Bind(3, int64_t(session.rememberMe ? 1 : 0))
        .Bind(4, int64_t(session.ended ? 1 : 0))
        .Run();
}

// Ended sessions and remember-me rows are returned too; the caller has to look at the flags, as
// PublisherCalls::Identify does.
std::optional<StoredPublisherSession> BackendStore::PublisherSession(std::string_view hash)
{
    Statement& statement = Get(kPublisherSession).BindBlob(1, hash);
    if (hash.empty() || !statement.Step())
        return std::nullopt;
    return StoredPublisherSession{statement.Integer(0), statement.Integer(1) != 0, statement.Integer(2) != 0};
}

void BackendStore::EndPublisherSession(std::string_view hash)
{
    // Marks the row and keeps it, so a later request with the same cookie can be told from one
    // with an unknown cookie.
    Get(kEndPublisherSession).BindBlob(1, hash).Run();
}

void BackendStore::CountGameplay(int64_t user)
{
    // The first call for a user inserts 1, and a later one meets the conflict on user and adds 1,
    // so three calls leave 3.
    Get(kCountGameplay).Bind(1, user).Run();
}

// None means that nothing was stored, which differs from a stored 0: folding 5 by "min" gives 5
// without a stored value, but 0 with a stored 0.
std::optional<int64_t> BackendStore::StatisticValue(int64_t user, int64_t statistic)
{
    Statement& statement = Get(kStatisticValue).Bind(1, user).Bind(2, statistic);
    if (!statement.Step())
        return std::nullopt;
    return statement.Integer(0);
}

void BackendStore::SetStatisticValue(int64_t user, int64_t statistic, int64_t value)
{
    Get(kSetStatisticValue).Bind(1, user).Bind(2, statistic).Bind(3, value).Run();
}

void BackendStore::InsertEvent(std::string_view project, std::string_view collection, std::string_view eventJson,
                               int64_t stamp)
{
    Get(kInsertEvent).Bind(1, project).Bind(2, collection).Bind(3, eventJson).Bind(4, stamp).Run();
}

bool BackendStore::DumpTable(std::string_view table, std::string& outJson, std::string& outError)
{
    // Only a name of the list reaches the statement's text.
    const auto known = std::find_if(std::begin(kDumpTables), std::end(kDumpTables),
                                    [table](const char* name) { return table == name; });
    if (known == std::end(kDumpTables))
    {
        outError = "no table " + std::string(table) + " (the tables:";
        for (const char* name : kDumpTables)
            outError += std::string(" ") + name;
        outError += ")";
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    // SQL takes no bound parameter for a table name, so the text is built from the list's own
    // entry. Where a table has an INTEGER PRIMARY KEY, rowid is that key, so profiles come out by
    // account number.
    const std::string text = std::string("SELECT * FROM ") + *known + " ORDER BY rowid";
    if (sqlite3_prepare_v2(m_Database, text.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        outError = sqlite3_errmsg(m_Database);
        return false;
    }
    Json rows = Json::array();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
    {
        Json row = Json::object();
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
        {
            const std::string name = sqlite3_column_name(statement, column);
            const int bytes = sqlite3_column_bytes(statement, column);
            const bool secret = name.ends_with("_hash") || name.ends_with("_salt");
            switch (sqlite3_column_type(statement, column))
            {
            case SQLITE_NULL: row[name] = nullptr; break;
            case SQLITE_INTEGER: row[name] = sqlite3_column_int64(statement, column); break;
            case SQLITE_FLOAT: row[name] = sqlite3_column_double(statement, column); break;
            default:
                // Only the ending of the column name decides, so a new secret column must end in
                // _hash or _salt to be masked. A 32-byte hash shows as "<secret, 32 bytes>", while
                // a NULL one was handled above and shows as null.
                if (secret)
                    row[name] = "<secret, " + std::to_string(bytes) + " bytes>";
                else
                {
                    const auto* data = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
                    row[name] = data ? std::string(data, static_cast<size_t>(bytes)) : std::string();
                }
            }
        }
        rows.push_back(std::move(row));
    }
    // Any end other than SQLITE_DONE means that rows is incomplete; outJson is then left as it
    // was.
    if (result != SQLITE_DONE)
        outError = sqlite3_errmsg(m_Database);
    sqlite3_finalize(statement);
    // Text in outError is what marks a failure here, so the caller must pass it in empty.
    if (!outError.empty())
        return false;
    outJson = DumpJson(rows);
    return true;
}

} // namespace tavix::backend
