// GameServices: the configured services over the achievement store, answering on two worker threads.
#include "kits/gamekit/GameServices.h"

#include "kits/gamekit/BoundedFile.h"

#include "kits/ios/Clock.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace gamekit
{
namespace
{
constexpr int kWorkerCount = 2;
using Clock = std::chrono::steady_clock;

struct Task
{
    Clock::time_point due;
    uint64_t order = 0;
    std::function<void()> run;
};

void LoadImageOnMainRunLoop(const std::string& path, std::function<void(GameServices::Bytes, bool)> done)
{
    ioskit::RunLoop::Main().DispatchAsync([path, done = std::move(done)] {
        std::string bytes;
        if (path.empty() || !ReadBoundedFile(path, kMaxImageBytes, bytes))
        {
            done({}, true);
            return;
        }
        done(GameServices::Bytes(bytes.begin(), bytes.end()), false);
    });
}
} // namespace

std::string CompletionBannerLine(const std::string& title)
{
    return "Achievement completed: " + title + "\n";
}

struct GameServices::Impl
{
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable taskDone;  // virtual time: a task the main thread waits for has run
    std::vector<Task> tasks;
    std::vector<std::thread> workers;
    uint64_t nextOrder = 0;
    bool stopping = false;
    // Virtual time: requests waiting for their latency on the run loop's clock, by order, with their timers.
    std::map<uint64_t, std::function<void()>> heldTasks;
    std::map<uint64_t, ioskit::TimerHandle> heldTimers;
    std::set<uint64_t> doneTasks;

    bool configured = false;
    ServicesConfig config;
    AchievementStore store;
    ScoreStore scores;
    bool authenticated = false;

    // The caller holds the lock.
    void StartWorkersLocked()
    {
        if (!workers.empty())
            return;
        stopping = false;
        for (int i = 0; i < kWorkerCount; ++i)
            workers.emplace_back([this] { Work(); });
    }

    // Runs the task on a worker once the latency has passed; requests of equal due time keep their order. On
    // virtual time the latency passes on the run loop's clock, and the request then runs while the main thread
    // waits, so its completion lands at the same moment and in the same order however busy the machine is.
    void Post(std::function<void()> run)
    {
        std::unique_lock<std::mutex> lock(mutex);
        StartWorkersLocked();
        if (ioskit::IsVirtualTime())
        {
            const uint64_t order = nextOrder++;
            heldTasks.emplace(order, std::move(run));
            const double latency = config.latencySeconds;
            lock.unlock();
            const ioskit::TimerHandle timer =
                ioskit::RunLoop::Main().PerformAfterDelay(latency, [this, order] { RunHeldTask(order); });
            lock.lock();
            // A timer that already fired (posted from a worker while the main thread runs turns) left nothing.
            if (heldTasks.count(order) != 0)
                heldTimers.emplace(order, timer);
            return;
        }
        const auto latency = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(config.latencySeconds));
        tasks.push_back(Task{Clock::now() + latency, nextOrder++, std::move(run)});
        wake.notify_one();
    }

    // Main thread, virtual time: the request's latency has passed; a worker runs it now and the turn waits.
    void RunHeldTask(uint64_t order)
    {
        std::unique_lock<std::mutex> lock(mutex);
        auto held = heldTasks.find(order);
        if (held == heldTasks.end())
            return;
        StartWorkersLocked();
        tasks.push_back(Task{Clock::time_point::min(), order, std::move(held->second)});
        heldTasks.erase(held);
        heldTimers.erase(order);
        wake.notify_one();
        taskDone.wait(lock, [&] { return doneTasks.count(order) != 0; });
        doneTasks.erase(order);
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            if (tasks.empty())
            {
                if (stopping)
                    return;
                wake.wait(lock);
                continue;
            }
            auto first = std::min_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (first->due > Clock::now())
            {
                wake.wait_until(lock, first->due);
                continue;
            }
            std::function<void()> run = std::move(first->run);
            const uint64_t order = first->order;
            tasks.erase(first);
            lock.unlock();
            run();
            lock.lock();
            doneTasks.insert(order);
            taskDone.notify_all();
        }
    }

    void Stop()
    {
        // Requests still waiting for their virtual latency run now, as the ones already due do.
        std::vector<ioskit::TimerHandle> timers;
        std::vector<std::thread> joining;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& [order, run] : heldTasks)
                tasks.push_back(Task{Clock::time_point::min(), order, std::move(run)});
            heldTasks.clear();
            for (const auto& [order, timer] : heldTimers)
                timers.push_back(timer);
            heldTimers.clear();
            stopping = true;
            joining.swap(workers);
            wake.notify_all();
        }
        for (ioskit::TimerHandle timer : timers)
            ioskit::RunLoop::Main().InvalidateTimer(timer);
        for (std::thread& worker : joining)
            worker.join();
        std::lock_guard<std::mutex> lock(mutex);
        doneTasks.clear();
    }

    const AchievementDescriptionEntry* Description(const std::string& identifier) const
    {
        for (const AchievementDescriptionEntry& entry : config.achievements)
            if (entry.identifier == identifier)
                return &entry;
        return nullptr;
    }

    const LeaderboardEntry* Board(const std::string& identifier) const
    {
        for (const LeaderboardEntry& board : config.leaderboards)
            if (board.identifier == identifier)
                return &board;
        return nullptr;
    }

    // The caller holds the lock.
    bool RankLocked(const LeaderboardQuery& query, LeaderboardScores& out, std::string& error)
    {
        const LeaderboardEntry* board = Board(query.leaderboardID);
        if (!authenticated)
            error = "the player is not signed in";
        else if (board == nullptr)
            error = "the services have no such leaderboard";
        if (!error.empty())
            return false;
        return scores.Rank(*board, query, config.localPlayer.playerID, config.localPlayer.friendIDs, NowSeconds(),
                           out, error);
    }

    static int64_t NowSeconds()
    {
        return static_cast<int64_t>(std::floor(ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate));
    }

    const PlayerEntry* FindPlayer(const std::string& id) const
    {
        if (config.localPlayer.playerID == id)
            return &config.localPlayer;
        for (const PlayerEntry& entry : config.players)
            if (entry.playerID == id)
                return &entry;
        return nullptr;
    }
};

GameServices& GameServices::Shared()
{
    static GameServices* services = new GameServices;
    return *services;
}

GameServices::GameServices() : m_Impl(std::make_unique<Impl>()) {}

GameServices::~GameServices()
{
    m_Impl->Stop();
}

void GameServices::Configure(const ServicesConfig& config, const std::string& storePath)
{
    m_Impl->Stop();
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->config = config;
    m_Impl->configured = true;
    m_Impl->authenticated = false;
    m_Impl->store.Open(storePath);
    // Scores keep a file of their own beside the achievements.
    m_Impl->scores.Open((std::filesystem::path(storePath).parent_path() / "scores.sqlite").string());
    m_Impl->scores.ReplaceSeeds(config.scores);
}

void GameServices::Shutdown()
{
    m_Impl->Stop();
}

bool GameServices::IsAvailable() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->configured && m_Impl->config.available;
}

bool GameServices::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->configured && m_Impl->config.available && m_Impl->authenticated;
}

Player GameServices::LocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (!m_Impl->authenticated)
        return {};
    const PlayerEntry& local = m_Impl->config.localPlayer;
    return Player{local.playerID, local.alias, local.underage, local.photoPath};
}

void GameServices::Authenticate(std::function<void(bool)> done)
{
    m_Impl->Post([this, done = std::move(done)] {
        bool authenticated;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            m_Impl->authenticated = m_Impl->config.available && m_Impl->config.authentication == Authentication::SignIn;
            authenticated = m_Impl->authenticated;
        }
        done(authenticated);
    });
}

void GameServices::LoadFriendIDs(std::function<void(std::vector<std::string>, bool)> done)
{
    m_Impl->Post([this, done = std::move(done)] {
        std::vector<std::string> ids;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            error = !m_Impl->authenticated;
            if (!error)
                ids = m_Impl->config.localPlayer.friendIDs;
        }
        done(std::move(ids), error);
    });
}

void GameServices::LoadPlayers(std::vector<std::string> ids, std::function<void(std::vector<Player>, bool)> done)
{
    m_Impl->Post([this, ids = std::move(ids), done = std::move(done)] {
        std::vector<Player> players;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            if (m_Impl->authenticated)
                for (const std::string& id : ids)
                    if (const PlayerEntry* entry = m_Impl->FindPlayer(id))
                        players.push_back(Player{entry->playerID, entry->alias, entry->underage, entry->photoPath});
        }
        const bool error = players.empty();
        done(std::move(players), error);
    });
}

void GameServices::LoadPhoto(const Player& player, std::function<void(Bytes, bool)> done)
{
    LoadImageOnMainRunLoop(player.photoPath, std::move(done));
}

void GameServices::LoadAchievementDescriptions(std::function<void(std::vector<AchievementDescriptionEntry>, bool)> done)
{
    m_Impl->Post([this, done = std::move(done)] {
        std::vector<AchievementDescriptionEntry> entries;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            error = !m_Impl->authenticated;
            if (!error)
                entries = m_Impl->config.achievements;
        }
        done(std::move(entries), error);
    });
}

void GameServices::LoadDescriptionImage(const AchievementDescriptionEntry& entry, std::function<void(Bytes, bool)> done)
{
    LoadImageOnMainRunLoop(entry.imagePath, std::move(done));
}

void GameServices::LoadAchievements(std::function<void(std::vector<Achievement>, bool)> done)
{
    m_Impl->Post([this, done = std::move(done)] {
        std::vector<Achievement> achievements;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            std::vector<AchievementState> states;
            error = !m_Impl->authenticated || !m_Impl->store.Load(m_Impl->config.localPlayer.playerID, states);
            for (const AchievementState& state : states)
            {
                const AchievementDescriptionEntry* description = m_Impl->Description(state.identifier);
                achievements.push_back(Achievement{state.identifier, state.percentComplete, state.completed,
                                                   state.lastReportedDate, false,
                                                   description != nullptr && description->hidden});
            }
        }
        done(std::move(achievements), error);
    });
}

void GameServices::ReportAchievements(std::vector<Achievement> achievements, Done done)
{
    m_Impl->Post([this, achievements = std::move(achievements), done = std::move(done)] {
        bool error = false;
        std::vector<std::string> banners;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            error = !m_Impl->authenticated;
            const std::string& player = m_Impl->config.localPlayer.playerID;
            for (const Achievement& achievement : achievements)
            {
                if (error)
                    break;
                if (std::isnan(achievement.percentComplete))
                {
                    ioskit::PlatformLog("GameKit: the progress of %s is not a number; nothing is reported\n",
                                        achievement.identifier.c_str());
                    error = true;
                    break;
                }
                AchievementState earlier;
                const bool known = m_Impl->store.Find(player, achievement.identifier, earlier);
                AchievementState state;
                state.identifier = achievement.identifier;
                state.percentComplete = std::clamp(achievement.percentComplete, 0.0, 100.0);
                state.completed = state.percentComplete >= 100.0;
                state.lastReportedDate = Impl::NowSeconds();
                if (!m_Impl->store.Save(player, state))
                {
                    error = true;
                    break;
                }
                if (state.completed && achievement.showsCompletionBanner && !(known && earlier.completed))
                {
                    const AchievementDescriptionEntry* description = m_Impl->Description(achievement.identifier);
                    banners.push_back(description != nullptr && !description->title.empty() ? description->title
                                                                                             : achievement.identifier);
                }
            }
        }
        for (const std::string& title : banners)
            ioskit::PlatformLog("%s", CompletionBannerLine(title).c_str());
        done(error);
    });
}

void GameServices::ResetAchievements(Done done)
{
    m_Impl->Post([this, done = std::move(done)] {
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            error = !m_Impl->authenticated || !m_Impl->store.Reset(m_Impl->config.localPlayer.playerID);
        }
        done(error);
    });
}

void GameServices::ReportScore(std::string leaderboardID, int64_t value, Done done)
{
    m_Impl->Post([this, leaderboardID = std::move(leaderboardID), value, done = std::move(done)] {
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            error = !m_Impl->authenticated || m_Impl->Board(leaderboardID) == nullptr ||
                    !m_Impl->scores.Add(leaderboardID, m_Impl->config.localPlayer.playerID, value, Impl::NowSeconds());
        }
        done(error);
    });
}

void GameServices::LoadScores(std::shared_ptr<Leaderboard> board,
                              std::function<void(LeaderboardScores, const std::string&)> done)
{
    board->m_Loading = true;
    m_Impl->Post([this, board = std::move(board), done = std::move(done)] {
        LeaderboardScores scores;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(m_Impl->mutex);
            m_Impl->RankLocked(board->Query(), scores, error);
        }
        board->m_Loading = false;
        done(std::move(scores), error);
    });
}

std::vector<std::string> GameServices::AchievementRows() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    std::vector<std::string> rows;
    if (!m_Impl->authenticated)
        return rows;
    std::vector<AchievementState> states;
    m_Impl->store.Load(m_Impl->config.localPlayer.playerID, states);
    for (const AchievementDescriptionEntry& entry : m_Impl->config.achievements)
    {
        double percent = 0.0;
        for (const AchievementState& state : states)
            if (state.identifier == entry.identifier)
                percent = state.percentComplete;
        char text[32];
        std::snprintf(text, sizeof(text), "%g%%", percent);
        rows.push_back(entry.title + " " + text);
    }
    return rows;
}

std::vector<std::string> GameServices::LeaderboardRows(const std::string& leaderboardID, TimeScope scope) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    std::vector<std::string> rows;
    if (leaderboardID.empty())
    {
        for (const LeaderboardEntry& board : m_Impl->config.leaderboards)
            rows.push_back(board.title);
        return rows;
    }
    LeaderboardQuery query;
    query.leaderboardID = leaderboardID;
    query.timeScope = scope;
    LeaderboardScores scores;
    std::string error;
    if (!m_Impl->RankLocked(query, scores, error))
        return rows;
    for (const RankedScore& score : scores.scores)
    {
        const PlayerEntry* player = m_Impl->FindPlayer(score.playerID);
        rows.push_back(std::to_string(score.rank) + ". " + (player != nullptr ? player->alias : score.playerID) + " " +
                       score.formattedValue);
    }
    return rows;
}

std::string GameServices::LeaderboardTitle(const std::string& leaderboardID) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    const LeaderboardEntry* board = m_Impl->Board(leaderboardID);
    return board != nullptr ? board->title : std::string();
}
} // namespace gamekit
