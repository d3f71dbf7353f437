// GameServices: the game-services platform: the local player's sign-in, friends and other players, the game's
// achievement descriptions and the player's achievements. Requests complete on the kit's two worker threads after
// the configured latency; photo and image loads complete on the main run loop.
#pragma once

#include "kits/gamekit/AchievementStore.h"
#include "kits/gamekit/ServicesFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gamekit
{
struct Player
{
    std::string playerID;
    std::string alias;
    bool underage = false;
    std::string photoPath;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    int64_t lastReportedDate = 0;  // seconds since 1970-01-01 00:00:00 UTC
    bool showsCompletionBanner = false;
    bool hidden = false;           // as its description says
};

// Photos and images are PNG files of at most this size.
constexpr size_t kMaxImageBytes = 4u << 20;

class GameServices
{
public:
    using Done = std::function<void(bool error)>;
    using Bytes = std::vector<uint8_t>;

    static GameServices& Shared();
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // Takes the services and the store's path; before the first request. Without a call the services are absent.
    void Configure(const ServicesConfig& config, const std::string& storePath);
    // Joins the worker threads after the requests already made; the next request starts them again.
    void Shutdown();

    bool IsAvailable() const;
    bool IsAuthenticated() const;
    Player LocalPlayer() const;  // empty while not signed in

    void Authenticate(std::function<void(bool authenticated)> done);
    void LoadFriendIDs(std::function<void(std::vector<std::string> ids, bool error)> done);
    // Unknown IDs are left out; no player at all is an error.
    void LoadPlayers(std::vector<std::string> ids, std::function<void(std::vector<Player> players, bool error)> done);
    // On the main run loop: the PNG bytes, or error when there is no readable file of at most kMaxImageBytes.
    void LoadPhoto(const Player& player, std::function<void(Bytes png, bool error)> done);
    void LoadAchievementDescriptions(std::function<void(std::vector<AchievementDescriptionEntry>, bool error)> done);
    void LoadDescriptionImage(const AchievementDescriptionEntry& entry, std::function<void(Bytes png, bool error)> done);
    void LoadAchievements(std::function<void(std::vector<Achievement>, bool error)> done);
    // Percent is clamped to 0..100; NaN is refused with an error. Reaching 100 with the banner setting shows the
    // completion banner (a platform log line naming the title).
    void ReportAchievements(std::vector<Achievement> achievements, Done done);
    void ResetAchievements(Done done);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// The banner's log line for an achievement's title.
std::string CompletionBannerLine(const std::string& title);
} // namespace gamekit
