// BackendStore: the stand-in's state in one SQLite file: accounts (with the hash of their session, never the
// session), profiles, timed items, entries, results, balance changes, and the seed the file was filled from. Every
// statement is prepared once when the file opens, and every value reaches SQL as a bound parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavix::backend {

struct StoredAccount {
    int64_t id = 0;
    std::string name;
    std::string kind;
    int64_t points = 0;
    int64_t balance = 0;
    int64_t rank = 0;
    bool roster = false;  // one of the seed's players, who never signs in
};

struct StoredTimedItem {
    std::string name;
    int64_t expiry = 0;  // seconds since 1970
};

struct StoredProfile {
    int64_t levels[4] = {};
    int64_t values[4] = {};  // value5 .. value8
    std::string entriesJson = "[]";
    std::vector<StoredTimedItem> timedItems;
};

struct StoredEntry {
    int64_t id = 0;
    int64_t account = 0;
    int64_t opponent = 0;
    int64_t number = 0;
    bool settled = false;
};

struct StoredResult {
    int64_t entry = 0;
    int64_t number = 0;  // the entry's number
    int64_t pointsBefore = 0;
    int64_t pointsAfter = 0;
    int64_t balanceChange = 0;
    int64_t reportNumber = 0;
    int64_t resultCount = 0;
    bool won = false;
    int64_t stamp = 0;
};

// A publisher session or remember-me cookie, by the hash of its value.
struct StoredPublisherSession {
    int64_t user = 0;
    bool rememberMe = false;  // the remember-me cookie's, not a session's
    bool ended = false;
};

// A stored password: PBKDF2-HMAC-SHA256 of it with the salt.
struct StoredPassword {
    std::string salt;
    std::string hash;
};

class BackendStore {
public:
    // Opens or creates the file; false with the reason (a file that is no SQLite database names SQLite's error).
    static std::unique_ptr<BackendStore> Open(const std::string& path, std::string& outError);
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    // The seed text the file was filled from; none in a fresh file.
    std::optional<std::string> StoredSeed();
    void StoreSeed(std::string_view seedText);

    // One request's changes are one transaction.
    void Begin();
    void Commit();
    void Rollback();

    std::optional<StoredAccount> AccountBySessionHash(std::string_view hash);
    std::optional<StoredAccount> AccountByName(std::string_view name);
    std::optional<StoredAccount> AccountById(int64_t id);
    // Accounts ordered by points, highest first, then by name.
    std::vector<StoredAccount> AccountsByPoints();
    int64_t InsertAccount(const StoredAccount& account, std::string_view sessionHash);
    void SetSessionHash(int64_t account, std::string_view hash);
    void SetPointsAndBalance(int64_t account, int64_t points, int64_t balance);
    void SetRank(int64_t account, int64_t rank);
    void RecordBalanceChange(int64_t account, int64_t before, int64_t after, std::string_view cause, int64_t stamp);

    StoredProfile Profile(int64_t account);
    void SaveProfile(int64_t account, const StoredProfile& profile);

    int64_t InsertEntry(const StoredEntry& entry, int64_t stamp);
    std::optional<StoredEntry> Entry(int64_t id);
    void SettleEntry(int64_t id);

    void InsertResult(const StoredResult& result, int64_t account, std::string_view resultsJson);
    std::optional<StoredResult> LatestResult(int64_t account);

    // The publisher's side: its users' passwords, sessions, registered game plays, statistic values and the
    // analytics events in arrival order.
    void InsertPublisherUser(int64_t id, std::string_view username, const StoredPassword& password);
    std::optional<std::pair<int64_t, StoredPassword>> PublisherUserByName(std::string_view username);
    void InsertPublisherSession(std::string_view hash, const StoredPublisherSession& session);
    std::optional<StoredPublisherSession> PublisherSession(std::string_view hash);
    void EndPublisherSession(std::string_view hash);
    void CountGameplay(int64_t user);
    std::optional<int64_t> StatisticValue(int64_t user, int64_t statistic);
    void SetStatisticValue(int64_t user, int64_t statistic, int64_t value);
    void InsertEvent(std::string_view project, std::string_view collection, std::string_view eventJson, int64_t stamp);

    // The rows of one of the stand-in's tables as JSON objects, in the order stored, secret columns (hashes and
    // salts) as marks with their length; false with the reason for a table that is not one of the stand-in's.
    bool DumpTable(std::string_view table, std::string& outJson, std::string& outError);

    // Every statement failure since the file opened (a full disk, a locked file); the stand-in answers 500.
    bool Failed() const { return !m_Failure.empty(); }
    const std::string& Failure() const { return m_Failure; }
    void ClearFailure() { m_Failure.clear(); }

private:
    class Statement;
    BackendStore() = default;
    bool Prepare(std::string& outError);
    Statement& Get(int index);

    sqlite3* m_Database = nullptr;
    std::vector<std::unique_ptr<Statement>> m_Statements;
    std::string m_Failure;
};

} // namespace tavix::backend
