// The score store's ranking over a seeded store, its formats, its refused ranges, and the services' reports and
// loads at the host date.
#include "kits/gamekit/GameServices.h"
#include "kits/gamekit/ScoreStore.h"
#include "kits/gamekit/ServicesFile.h"

#include "kits/ios/HostDate.h"
#include "kits/gamekit/tests/Completion.h"
#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <future>
#include <map>
#include <set>

namespace
{
using gamekit::LeaderboardQuery;
using gamekit::LeaderboardScores;
using gamekit::PlayerScope;
using gamekit::ScoreFormat;
using gamekit::ScoreOrder;
using gamekit::TimeScope;
using gamekit_test::Completion;

// Checks the score store against a second, plain ranking of the same seeds. The fixture writes
// MakeSeeds' scores to two boards that differ in order and format, RankBy ranks those seeds in
// memory, and the first test compares the two over scopes, players and ranges. The tests after it
// compare with hand-written results for ties, refused ranges, text and long player lists. The last
// two do not touch the fixture's store: one runs GameServices twice over one store path, the other
// only parses JSON. Ages and windows are counted back from kNow, so the results do not depend on
// the real clock.
constexpr int64_t kNow = 1800000000;
const std::string kLocal = "G:local";

struct Seed
{
    std::string player;
    int64_t value;
    int64_t date;
};

// Twelve players with two scores each, spread over nine days; values repeat so ties occur, the local player
// among them. Player i's scores: ((i * 37) % 11) * 100 and ((i * 53) % 13) * 100, 13 * i and 17 * i hours old.
std::vector<Seed> MakeSeeds()
{
    std::vector<Seed> seeds;
    for (int i = 1; i <= 12; ++i)
    {
        const std::string player = i == 5 ? kLocal : "G:" + std::to_string(100 + i);
        seeds.push_back({player, (i * 37 % 11) * 100, kNow - 13 * 3600 * i});
        seeds.push_back({player, (i * 53 % 13) * 100, kNow - 17 * 3600 * i});
    }
    return seeds;
}

// The local player is not in this list; a friends-only ranking is still expected to include them,
// so the test adds kLocal on its own side.
const std::vector<std::string> kFriends = {"G:102", "G:107", "G:111"};

struct Expected
{
    std::string player;
    int64_t value;
    int32_t rank;
};

// The ranking straight from its definition, over the seeds in their insertion order.
std::vector<Expected> RankBy(const std::vector<Seed>& seeds, bool highFirst, TimeScope scope,
                             const std::set<std::string>* players)
{
    // Zero stands for no window, so all-time rankings skip the date test altogether.
    const int64_t window = scope == TimeScope::Today ? 86400 : scope == TimeScope::Week ? 7 * 86400 : 0;
    std::map<std::string, size_t> best;  // player -> seed index
    // One comparison serves both to pick a player's best and to order the players: value first,
    // then the earlier date, then the lower index. The index makes two different seeds never
    // equal, so the sort has one possible result.
    auto better = [&](size_t a, size_t b) {
        if (seeds[a].value != seeds[b].value)
            return highFirst ? seeds[a].value > seeds[b].value : seeds[a].value < seeds[b].value;
        if (seeds[a].date != seeds[b].date)
            return seeds[a].date < seeds[b].date;
        return a < b;
    };
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const Seed& seed = seeds[i];
        // The window is open at its old end and closed at kNow. Today takes in only player 1's
        // seeds, 13 and 17 hours old, as player 2's newest is 26 hours old. A week is 168 hours,
        // which drops the second seeds of players 10 to 12, at 170, 187 and 204 hours.
        if (window != 0 && !(seed.date > kNow - window && seed.date <= kNow))
            continue;
        if (players != nullptr && players->count(seed.player) == 0)
            continue;
        auto it = best.find(seed.player);
        if (it == best.end() || better(i, it->second))
            best[seed.player] = i;
    }
    std::vector<size_t> order;
    for (const auto& [player, index] : best)
        order.push_back(index);
    // The map hands the indexes over in order of player ID, so the ranking exists only after this
    // sort.
    std::sort(order.begin(), order.end(), better);
    std::vector<Expected> ranked;
    // Ranks are positions, so tied values still get different ranks: on the high board the two
    // 1000s rank 3 (G:110, 170 hours old) and 4 (G:108, 104 hours old).
    for (size_t i = 0; i < order.size(); ++i)
        ranked.push_back({seeds[order[i]].player, seeds[order[i]].value, static_cast<int32_t>(i + 1)});
    return ranked;
}

class ScoreStoreTest : public ioskit_test::HostFixture
{
protected:
    // Both boards receive the same 24 seeds, so their rankings differ only by the board's order. A
    // failed assertion here keeps the test's body from running on a store that is closed or
    // unseeded.
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_TRUE(store.Open(root + "/scores.sqlite"));
        std::vector<gamekit::ScoreSeedEntry> entries;
        for (const char* board : {"b.high", "b.low"})
            for (const Seed& seed : seeds)
                entries.push_back({board, seed.player, seed.value, seed.date});
        ASSERT_TRUE(store.ReplaceSeeds(entries));
    }

    std::vector<Seed> seeds = MakeSeeds();
    gamekit::ScoreStore store;
    gamekit::LeaderboardEntry high{"b.high", "High", ScoreOrder::HighToLow, ScoreFormat::Integer};
    gamekit::LeaderboardEntry low{"b.low", "Low", ScoreOrder::LowToHigh, ScoreFormat::Seconds};
};

// The expected range and local score are both cut from one full ranking, because the store must
// report the total and the local player's rank even when the range asked for leaves them out.
TEST_F(ScoreStoreTest, RanksEachPlayersBestWithinTheScopeAmongThePlayersAsked)
{
    const std::set<std::string> friendsAndLocal = {"G:102", "G:107", "G:111", kLocal};
    // G:nobody has no seeds: a listed player without a score must take up no rank and must not
    // count in maxRange.
    const std::set<std::string> listed = {"G:103", "G:109", "G:112", "G:nobody"};
    struct Case
    {
        const char* name;
        bool lowBoard;
        TimeScope scope;
        PlayerScope playerScope;
        const std::set<std::string>* only;  // listed players, or null
        int32_t from;
        int32_t count;
    };
    // The later range, ranks 4 to 6, cuts between the tied 1000s and ends on the local player's
    // 900. The range from 13 starts just past the twelve players, so it is a valid query with no
    // rows. In the listed case the week leaves G:112 with 400, since the 1200 is 204 hours old.
    const Case cases[] = {
        {"all time, high to low", false, TimeScope::AllTime, PlayerScope::Global, nullptr, 1, 10},
        {"all time, low to high", true, TimeScope::AllTime, PlayerScope::Global, nullptr, 1, 10},
        {"today", false, TimeScope::Today, PlayerScope::Global, nullptr, 1, 10},
        {"this week, low to high", true, TimeScope::Week, PlayerScope::Global, nullptr, 1, 10},
        {"friends only", false, TimeScope::AllTime, PlayerScope::FriendsOnly, nullptr, 1, 10},
        {"listed players, this week", false, TimeScope::Week, PlayerScope::Global, &listed, 1, 10},
        {"a later range", false, TimeScope::AllTime, PlayerScope::Global, nullptr, 4, 3},
        {"a range past the last rank", false, TimeScope::AllTime, PlayerScope::Global, nullptr, 13, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LeaderboardQuery query;
        query.leaderboardID = c.lowBoard ? "b.low" : "b.high";
        query.timeScope = c.scope;
        query.playerScope = c.playerScope;
        query.rangeFrom = c.from;
        query.rangeCount = c.count;
        if (c.only != nullptr)
        {
            query.onlyListedPlayers = true;
            query.playerIDs.assign(c.only->begin(), c.only->end());
        }
        // This mirrors the filter the query asks for: the listed players if there are any, else
        // friends with the local player, else null for everyone.
        const std::set<std::string>* players =
            c.only != nullptr ? c.only : c.playerScope == PlayerScope::FriendsOnly ? &friendsAndLocal : nullptr;
        const std::vector<Expected> ranked = RankBy(seeds, !c.lowBoard, c.scope, players);

        LeaderboardScores result;
        std::string error;
        ASSERT_TRUE(store.Rank(c.lowBoard ? low : high, query, kLocal, kFriends, kNow, result, error)) << error;
        // maxRange counts all players ranked in the scope, not the rows returned: it is 12 for the
        // range of three and also for the empty range.
        EXPECT_EQ(result.maxRange, ranked.size());
        EXPECT_EQ(result.title, c.lowBoard ? "Low" : "High");
        std::vector<std::string> got;
        std::vector<std::string> want;
        for (const gamekit::RankedScore& score : result.scores)
        {
            got.push_back(std::to_string(score.rank) + " " + score.playerID + " " + std::to_string(score.value));
            EXPECT_EQ(score.formattedValue, gamekit::FormatScore(score.value, c.lowBoard ? ScoreFormat::Seconds
                                                                                        : ScoreFormat::Integer));
            EXPECT_EQ(score.leaderboardID, query.leaderboardID);
        }
        const Expected* local = nullptr;
        for (const Expected& e : ranked)
        {
            // The range is half open: from 4 with a count of 3 takes ranks 4, 5 and 6.
            if (e.rank >= c.from && e.rank < c.from + c.count)
                want.push_back(std::to_string(e.rank) + " " + e.player + " " + std::to_string(e.value));
            if (e.player == kLocal)
                local = &e;
        }
        EXPECT_EQ(got, want);
        // The local score does not depend on the range: at 13 to 17 no rows come back, yet the
        // local player is still expected at rank 6 with 900. It is absent for today, where their
        // scores are too old, and for the listed players, who do not include them.
        ASSERT_EQ(result.hasLocalScore, local != nullptr);
        if (local != nullptr)
        {
            EXPECT_EQ(result.localScore.rank, local->rank);
            EXPECT_EQ(result.localScore.value, local->value);
        }
    }
}

TEST_F(ScoreStoreTest, HandPickedOrderTiesAndBestScores)
{
    // A board of its own: equal values rank by the earlier report; a player's lower score does not count.
    gamekit::LeaderboardEntry ties{"b.ties", "Ties", ScoreOrder::HighToLow, ScoreFormat::Hundredths};
    // The later report goes in first, so the order of insertion alone cannot produce the expected
    // order of the tie.
    ASSERT_TRUE(store.Add("b.ties", "G:late", 500, kNow - 10));
    ASSERT_TRUE(store.Add("b.ties", "G:early", 500, kNow - 20));
    // This report is older than the same player's 500, so picking the best by date before value
    // would show 4.00 instead of 5.00.
    ASSERT_TRUE(store.Add("b.ties", "G:early", 400, kNow - 30));
    // The two largest values differ by one, which a double cannot hold at this size. Compared as
    // doubles they would tie and the older report would win, ending in .06 instead of .07.
    ASSERT_TRUE(store.Add("b.ties", "G:top", INT64_MAX, kNow - 5));
    ASSERT_TRUE(store.Add("b.ties", "G:top", INT64_MAX - 1, kNow - 50));
    // The lowest value has no positive counterpart in 64 bits, so formatting it must not rely on
    // negating it as a signed number.
    ASSERT_TRUE(store.Add("b.ties", "G:bottom", INT64_MIN, kNow - 5));
    LeaderboardQuery query;
    query.leaderboardID = "b.ties";
    LeaderboardScores result;
    std::string error;
    ASSERT_TRUE(store.Rank(ties, query, "G:none", {}, kNow, result, error)) << error;
    std::vector<std::string> got;
    for (const gamekit::RankedScore& score : result.scores)
        got.push_back(std::to_string(score.rank) + " " + score.playerID + " " + score.formattedValue);
    EXPECT_EQ(got, (std::vector<std::string>{"1 G:top 92,233,720,368,547,758.07", "2 G:early 5.00", "3 G:late 5.00",
                                             "4 G:bottom -92,233,720,368,547,758.08"}));
    EXPECT_FALSE(result.hasLocalScore);
    EXPECT_EQ(result.maxRange, 4u);
}

TEST_F(ScoreStoreTest, RangesThatAreNoneAreRefused)
{
    // The last rank of a range is from + count - 1. Both INT32_MAX cases come to 2147483648, one
    // more than 32 bits can hold, whichever of the two numbers is the large one.
    const std::tuple<int32_t, int32_t, const char*> cases[] = {
        {0, 10, "the range starts before rank 1"},
        {-3, 10, "the range starts before rank 1"},
        {1, 0, "the range holds no ranks"},
        {1, -5, "the range holds no ranks"},
        {INT32_MAX, 2, "the range runs past the last rank there can be"},
        {2, INT32_MAX, "the range runs past the last rank there can be"},
    };
    for (const auto& [from, count, reason] : cases)
    {
        LeaderboardQuery query;
        query.leaderboardID = "b.high";
        query.rangeFrom = from;
        query.rangeCount = count;
        LeaderboardScores result;
        std::string error;
        EXPECT_FALSE(store.Rank(high, query, kLocal, kFriends, kNow, result, error)) << from << " " << count;
        EXPECT_EQ(error, reason);
        EXPECT_TRUE(result.scores.empty());
    }
    LeaderboardQuery last;
    last.leaderboardID = "b.high";
    // Here the last rank is exactly INT32_MAX, so the range is accepted, although from + count
    // itself would overflow 32 bits. It is empty because only twelve players are ranked.
    last.rangeFrom = INT32_MAX;
    last.rangeCount = 1;
    LeaderboardScores result;
    std::string error;
    EXPECT_TRUE(store.Rank(high, last, kLocal, kFriends, kNow, result, error)) << "the very last rank is a range";
    EXPECT_TRUE(result.scores.empty());
}

TEST_F(ScoreStoreTest, ValuesAreWrittenByTheBoardsFormat)
{
    // Seconds pad the minutes only when there are hours: 3725 is 3600 + 2 * 60 + 5, hence 1:02:05,
    // while 59 gives 0:59. The sign is written once in front, so -61 is -1:01.
    const std::tuple<int64_t, ScoreFormat, const char*> cases[] = {
        {0, ScoreFormat::Integer, "0"},
        {999, ScoreFormat::Integer, "999"},
        {1234567, ScoreFormat::Integer, "1,234,567"},
        {-1000, ScoreFormat::Integer, "-1,000"},
        {INT64_MIN, ScoreFormat::Integer, "-9,223,372,036,854,775,808"},
        {INT64_MAX, ScoreFormat::Integer, "9,223,372,036,854,775,807"},
        {5, ScoreFormat::Hundredths, "0.05"},
        {-123456, ScoreFormat::Hundredths, "-1,234.56"},
        {59, ScoreFormat::Seconds, "0:59"},
        {600, ScoreFormat::Seconds, "10:00"},
        {3725, ScoreFormat::Seconds, "1:02:05"},
        {-61, ScoreFormat::Seconds, "-1:01"},
    };
    for (const auto& [value, format, text] : cases)
        EXPECT_EQ(gamekit::FormatScore(value, format), text) << value;
}

TEST_F(ScoreStoreTest, ListedPlayersGoInAsValuesWhateverTheyHold)
{
    LeaderboardQuery query;
    query.leaderboardID = "b.high";
    query.onlyListedPlayers = true;
    // Each of these IDs closes a quote and adds a condition that is true for every row. Pasted
    // into the statement they would change its meaning or break it; bound as values they match
    // nobody, which leaves only G:101.
    for (int i = 0; i < 10000; ++i)
        query.playerIDs.push_back("G:x" + std::to_string(i) + "') OR 1=1 --");
    query.playerIDs.push_back("G:101");
    LeaderboardScores result;
    std::string error;
    ASSERT_TRUE(store.Rank(high, query, kLocal, kFriends, kNow, result, error)) << error;
    ASSERT_EQ(result.scores.size(), 1u);
    EXPECT_EQ(result.scores[0].playerID, "G:101");
    EXPECT_EQ(result.maxRange, 1u);
}

// Sets only the board; scope, players and range stay at the query's own defaults.
LeaderboardQuery AllTimeTopTen(const char* board)
{
    LeaderboardQuery query;
    query.leaderboardID = board;
    return query;
}

TEST_F(ScoreStoreTest, ServicesKeepReportsAtTheHostDateAcrossAReconfigureAndReplaceTheirSeeds)
{
    // The virtual clock counts from the reference date, so the Unix time kNow is shifted by the
    // offset. It must be set before the report, whose stored date is expected to be kNow.
    ioskit::SetVirtualStartDate(static_cast<double>(kNow) - ioskit::kUnixSecondsAtReferenceDate);
    constexpr const char* kFile = R"({"localPlayer": {"playerID": "G:1", "friends": ["G:2"]},
      "players": [{"playerID": "G:2"}],
      "leaderboards": [{"identifier": "b.main", "title": "Main", "order": "lowToHigh", "format": "seconds"}],
      "scores": [{"leaderboard": "b.main", "playerID": "G:2", "value": 90, "date": 1799990000}]})";
    gamekit::ServicesConfig config;
    std::string error;
    ASSERT_TRUE(gamekit::ParseServicesConfig(kFile, "", config, error)) << error;
    const std::string storePath = homePath + "/Library/GameKit/achievements.sqlite";
    // Both runs use the same config and store path with new services. The first run reports and
    // the second only loads, so the 75 it finds must have come from the store.
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        gamekit::GameServices services;
        services.Configure(config, storePath);
        Completion<bool> early;
        // The flag from ReportScore means failure: true before sign-in and for the unknown board,
        // false for the report that is kept. The flag from Authenticate is the opposite, true for
        // success.
        services.ReportScore("b.main", 10, early.Callback());
        EXPECT_TRUE(std::get<0>(early.Wait())) << "not signed in";
        Completion<bool> signIn;
        services.Authenticate(signIn.Callback());
        ASSERT_TRUE(std::get<0>(signIn.Wait()));
        Completion<bool> unknown;
        services.ReportScore("b.none", 10, unknown.Callback());
        EXPECT_TRUE(std::get<0>(unknown.Wait()));
        if (run == 1)
        {
            Completion<bool> report;
            services.ReportScore("b.main", 75, report.Callback());
            EXPECT_FALSE(std::get<0>(report.Wait()));
        }
        auto board = std::make_shared<gamekit::Leaderboard>(AllTimeTopTen("b.main"));
        Completion<LeaderboardScores, std::string> load;
        services.LoadScores(board, load.Callback());
        const auto [scores, loadError] = load.Wait();
        EXPECT_FALSE(board->IsLoading());
        ASSERT_EQ(loadError, "");
        ASSERT_EQ(scores.scores.size(), 2u) << "the seed once, the report once";
        // The board ranks low to high, so the reported 75 seconds, written 1:15, come before the
        // seeded 90.
        EXPECT_EQ(scores.scores[0].playerID, "G:1");
        EXPECT_EQ(scores.scores[0].formattedValue, "1:15");
        EXPECT_EQ(scores.scores[0].date, kNow) << "the host date in whole seconds";
        EXPECT_EQ(scores.scores[1].playerID, "G:2");
        EXPECT_TRUE(scores.hasLocalScore);
        EXPECT_EQ(scores.localScore.rank, 1);
        EXPECT_EQ(scores.title, "Main");

        auto missing = std::make_shared<gamekit::Leaderboard>(AllTimeTopTen("b.none"));
        Completion<LeaderboardScores, std::string> none;
        services.LoadScores(missing, none.Callback());
        EXPECT_EQ(std::get<1>(none.Wait()), "the services have no such leaderboard");
        // Ends this run's services before the next run configures new ones on the same path.
        services.Shutdown();
    }
}

TEST(ServicesFileScores, BoardsAndSeedsAreReadAndCheckedWithTheirReasons)
{
    gamekit::ServicesConfig config;
    std::string error;
    // Board c gives neither order nor format, so it shows the defaults, high to low and integer.
    // The score is the lowest 64-bit value, which must be read without passing through a double.
    ASSERT_TRUE(gamekit::ParseServicesConfig(
        R"({"localPlayer": {"playerID": "G:1"}, "leaderboards": [{"identifier": "b", "order": "lowToHigh",
            "format": "hundredths"}, {"identifier": "c"}],
            "scores": [{"leaderboard": "b", "playerID": "G:2", "value": -9223372036854775808, "date": 5}]})",
        "", config, error))
        << error;
    ASSERT_EQ(config.leaderboards.size(), 2u);
    EXPECT_EQ(config.leaderboards[0].order, ScoreOrder::LowToHigh);
    EXPECT_EQ(config.leaderboards[0].format, ScoreFormat::Hundredths);
    EXPECT_EQ(config.leaderboards[1].order, ScoreOrder::HighToLow);
    EXPECT_EQ(config.leaderboards[1].format, ScoreFormat::Integer);
    ASSERT_EQ(config.scores.size(), 1u);
    EXPECT_EQ(config.scores[0].value, INT64_MIN);
    EXPECT_EQ(config.scores[0].date, 5);

    // A valid local player goes in front of each body, so the refusal can only come from the body.
    const std::string player = R"("localPlayer": {"playerID": "G:1"}, )";
    // The value 9223372036854775808 is one above the 64-bit maximum. The last body lacks a
    // playerID and also names a board that is not there; the reason expected is the missing field,
    // so that check has to come first.
    const std::pair<std::string, std::string> cases[] = {
        {R"("leaderboards": [{"title": "x"}])", "a leaderboard has no \"identifier\""},
        {R"("leaderboards": [{"identifier": "b", "order": "up"}])", "\"order\" is none of \"highToLow\", \"lowToHigh\""},
        {R"("leaderboards": [{"identifier": "b"}], "scores": [{"leaderboard": "b", "playerID": "G:2"}])",
         "a score has no \"value\""},
        {R"("leaderboards": [{"identifier": "b"}], "scores": [{"leaderboard": "b", "playerID": "G:2", "value": 9223372036854775808}])",
         "\"value\" is not a whole number of 64 bits"},
        {R"("leaderboards": [{"identifier": "b"}], "scores": [{"leaderboard": "z", "playerID": "G:2", "value": 1}])",
         "a score names a leaderboard the file does not have"},
        {R"("scores": [{"leaderboard": "b", "value": 1}])", "a score has no \"leaderboard\" or no \"playerID\""},
    };
    for (const auto& [body, reason] : cases)
    {
        EXPECT_FALSE(gamekit::ParseServicesConfig("{" + player + body + "}", "", config, error)) << body;
        EXPECT_EQ(error, reason) << body;
    }
}
} // namespace
