// ServicesFile: what the game's services file says: whether the services exist, how authentication ends, the
// latency of requests, the local player, the other players, the game's achievements and leaderboards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gamekit
{
enum class Authentication
{
    SignIn,       // the configured player signs in
    Decline,      // the player declines to sign in
};

struct PlayerEntry
{
    std::string playerID;
    std::string alias;
    bool underage = false;
    std::string photoPath;               // a PNG file; empty: no photo
    std::vector<std::string> friendIDs;  // the local player's only
};

struct AchievementDescriptionEntry
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    int32_t maximumPoints = 0;
    bool hidden = false;
    std::string imagePath;               // a PNG file; empty: no image
};

// How a board ranks its scores and writes them out.
enum class ScoreOrder
{
    HighToLow,    // the highest score ranks first
    LowToHigh,    // the lowest first (times, strokes)
};

enum class ScoreFormat
{
    Integer,      // "-1,234,567"
    Hundredths,   // the value in hundredths: "12.34"
    Seconds,      // the value in seconds: "M:SS", "H:MM:SS" from an hour on
};

struct LeaderboardEntry
{
    std::string identifier;
    std::string title;
    ScoreOrder order = ScoreOrder::HighToLow;
    ScoreFormat format = ScoreFormat::Integer;
};

// A score the board holds before any report: another player's, or an earlier one of the local player.
struct ScoreSeedEntry
{
    std::string leaderboardID;
    std::string playerID;
    int64_t value = 0;
    int64_t date = 0;     // seconds since 1970-01-01 00:00:00 UTC
};

struct ServicesConfig
{
    bool available = true;
    Authentication authentication = Authentication::SignIn;
    double latencySeconds = 0.0;
    PlayerEntry localPlayer;
    std::vector<PlayerEntry> players;
    std::vector<AchievementDescriptionEntry> achievements;
    std::vector<LeaderboardEntry> leaderboards;
    std::vector<ScoreSeedEntry> scores;
};

// Limits of what a services file may hold; larger files and lists are refused.
constexpr size_t kMaxServicesFileBytes = 16u << 20;
constexpr size_t kMaxServicesListEntries = 100000;

// Parses the file's text; photo and image paths are taken relative to folder. False with the reason otherwise.
bool ParseServicesConfig(std::string_view text, const std::string& folder, ServicesConfig& out, std::string& error);
// Reads and parses the file at path (photo paths relative to its folder).
bool ReadServicesFile(const std::string& path, ServicesConfig& out, std::string& error);
} // namespace gamekit
