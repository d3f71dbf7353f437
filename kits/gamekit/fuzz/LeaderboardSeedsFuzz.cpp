// LeaderboardSeedsFuzz: arbitrary leaderboard and score entries (the two lists, split at the first newline) in an
// otherwise valid services file; what the reader accepts is seeded into a store in memory and every board is
// ranked, with ranks that count from 1 and never exceed the board's range.
#include "kits/gamekit/ScoreStore.h"
#include "kits/gamekit/ServicesFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string_view boards = input.substr(0, split);
    const std::string_view scores = split == std::string_view::npos ? std::string_view("[]") : input.substr(split + 1);
    const std::string text = std::string(R"({"localPlayer": {"playerID": "G:1"}, "leaderboards": )") +
                             std::string(boards) + R"(, "scores": )" + std::string(scores) + "}";
    gamekit::ServicesConfig config;
    std::string error;
    if (!gamekit::ParseServicesConfig(text, "", config, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    gamekit::ScoreStore store;
    if (!store.Open(":memory:") || !store.ReplaceSeeds(config.scores))
        std::abort();
    for (const gamekit::LeaderboardEntry& board : config.leaderboards)
    {
        for (int scope = 0; scope < 3; ++scope)
        {
            gamekit::LeaderboardQuery query;
            query.leaderboardID = board.identifier;
            query.timeScope = static_cast<gamekit::TimeScope>(scope);
            gamekit::LeaderboardScores result;
            if (!store.Rank(board, query, "G:1", {}, 1800000000, result, error))
                std::abort();
            int32_t previous = 0;
            for (const gamekit::RankedScore& score : result.scores)
            {
                if (score.rank != previous + 1 || static_cast<uint32_t>(score.rank) > result.maxRange)
                    std::abort();
                previous = score.rank;
            }
        }
    }
    return 0;
}
