// AchievementStore: the players' achievement states in a SQLite 3 file that outlives the process. Every query
// binds its values as parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace gamekit
{
struct AchievementState
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    int64_t lastReportedDate = 0;  // seconds since 1970-01-01 00:00:00 UTC
};

class AchievementStore
{
public:
    AchievementStore() = default;
    ~AchievementStore();
    AchievementStore(const AchievementStore&) = delete;
    AchievementStore& operator=(const AchievementStore&) = delete;

    // Opens or makes the store; a file that is not a store of ours is moved aside (path + ".unreadable") with one
    // log line and a fresh store is made. False when no store can be made at all.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_Database != nullptr; }

    // The player's achievements in identifier order.
    bool Load(const std::string& playerID, std::vector<AchievementState>& out);
    // Stores the state under the player and its identifier, replacing an earlier one.
    bool Save(const std::string& playerID, const AchievementState& state);
    // The player's earlier state of one achievement; false when there is none.
    bool Find(const std::string& playerID, const std::string& identifier, AchievementState& out);
    bool Reset(const std::string& playerID);

private:
    void Close();

    sqlite3* m_Database = nullptr;
};
} // namespace gamekit
