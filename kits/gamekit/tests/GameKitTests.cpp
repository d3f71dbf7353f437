// The game-services kit: the services file's reader, the achievement store and the services answering on their
// worker threads.
#include "kits/gamekit/AchievementStore.h"
#include "kits/gamekit/GameServices.h"
#include "kits/gamekit/ServicesFile.h"

#include "kits/gamekit/tests/Completion.h"
#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>

using ioskit_test::CapturedPlatformLog;
using ioskit_test::WriteTextFile;
using gamekit_test::Completion;

namespace
{
// The tests go through three layers: text parsed into a config, states written to a SQLite file
// and read back, and requests whose answers arrive in callbacks. This JSON feeds the first parsing
// test and the two longest service tests, so its identifiers and aliases are their expected values
// too. Tests that need a store file keep it under the fixture's root. Services are configured
// before their first request, except in the photo test, which works without a configuration.
constexpr const char* kFixture = R"({
  "service": "available",
  "authentication": "signIn",
  "localPlayer": {"playerID": "G:1001", "alias": "Ayla", "underage": true, "photo": "ayla.png",
                  "friends": ["G:2002", "G:3003"]},
  "players": [{"playerID": "G:2002", "alias": "Bo"}, {"playerID": "G:3003", "alias": "Cy", "photo": "/abs/cy.png"}],
  "achievements": [{"identifier": "ach.first", "title": "First Steps", "achievedDescription": "Done",
                    "unachievedDescription": "Walk", "maximumPoints": 10, "hidden": true, "image": "first.png"}],
  "leaderboards": [{"identifier": "board.main", "title": "Main"}]
})";

TEST(ServicesFile, ReadsEveryKeyWithPathsBesideTheFile)
{
    gamekit::ServicesConfig config;
    std::string error;
    ASSERT_TRUE(gamekit::ParseServicesConfig(kFixture, "/games/demo", config, error)) << error;
    EXPECT_TRUE(config.available);
    EXPECT_EQ(config.authentication, gamekit::Authentication::SignIn);
    EXPECT_EQ(config.localPlayer.playerID, "G:1001");
    EXPECT_EQ(config.localPlayer.alias, "Ayla");
    EXPECT_TRUE(config.localPlayer.underage);
    // The three photo cases differ: a relative name is joined to the folder, an absolute path
    // stays as it is, and a missing key stays empty instead of turning into the bare folder.
    EXPECT_EQ(config.localPlayer.photoPath, "/games/demo/ayla.png");
    EXPECT_EQ(config.localPlayer.friendIDs, (std::vector<std::string>{"G:2002", "G:3003"}));
    ASSERT_EQ(config.players.size(), 2u);
    EXPECT_EQ(config.players[1].alias, "Cy");
    EXPECT_EQ(config.players[1].photoPath, "/abs/cy.png");
    EXPECT_EQ(config.players[0].photoPath, "");
    ASSERT_EQ(config.achievements.size(), 1u);
    EXPECT_EQ(config.achievements[0].title, "First Steps");
    EXPECT_EQ(config.achievements[0].maximumPoints, 10);
    EXPECT_TRUE(config.achievements[0].hidden);
    EXPECT_EQ(config.achievements[0].imagePath, "/games/demo/first.png");
    ASSERT_EQ(config.leaderboards.size(), 1u);
    EXPECT_EQ(config.leaderboards[0].title, "Main");
}

TEST(ServicesFile, RefusesWhatItCannotTakeWithTheReason)
{
    // Each text is paired with the exact reason it must give. 1e3 equals 1000 but is refused for
    // its notation, while 4294967296 is written as a whole number and is too big for the 32-bit
    // field, whose maximum is 2147483647. The byte 0xff cannot occur in UTF-8, so it spoils the
    // whole document and not just the player ID.
    const std::pair<std::string, std::string> cases[] = {
        {"[1, 2]", "the services file is not a JSON object"},
        {"{\"localPlayer\": ", "the services file is not a JSON object"},
        {"{}", "there is no \"localPlayer\""},
        {R"({"localPlayer": {"alias": "x"}})", "a player has no \"playerID\""},
        {R"({"localPlayer": {"playerID": 7}})", "\"playerID\" is not a text"},
        {R"({"service": "maybe", "localPlayer": {"playerID": "G:1"}})",
         "\"service\" is neither \"available\" nor \"unavailable\""},
        {R"({"latencySeconds": -1, "localPlayer": {"playerID": "G:1"}})",
         "\"latencySeconds\" is not a number of seconds from 0 to 60"},
        {R"({"localPlayer": {"playerID": "G:1", "friends": [1]}})", "a friend ID is not a text"},
        {R"({"localPlayer": {"playerID": "G:1"}, "achievements": [{"identifier": "a", "maximumPoints": 1e3}]})",
         "\"maximumPoints\" is not a whole number"},
        {R"({"localPlayer": {"playerID": "G:1"}, "achievements": [{"identifier": "a", "maximumPoints": 4294967296}]})",
         "\"maximumPoints\" is out of range"},
        {"{\"localPlayer\": {\"playerID\": \"G:\xff\"}}", "the services file is not a JSON object"},
    };
    for (const auto& [text, reason] : cases)
    {
        // A fresh config for each case means that a player ID found afterwards could only come
        // from the refused text.
        gamekit::ServicesConfig config;
        std::string error;
        EXPECT_FALSE(gamekit::ParseServicesConfig(text, "", config, error)) << text;
        EXPECT_EQ(error, reason) << text;
        EXPECT_TRUE(config.localPlayer.playerID.empty()) << "nothing half-read stays";
    }
}

TEST(ServicesFile, TakesLongTextsAndLongListsWithinItsLimits)
{
    // 1,048,576 letters, well under the 16 MiB bound on the file; the 10,000 friends below stay
    // under the 100,000 entries allowed in a list.
    const std::string alias(1u << 20, 'a');
    std::string friends;
    // The comma goes before every entry but the first, giving "G:0","G:1" and so on without a
    // trailing one.
    for (int i = 0; i < 10000; ++i)
        friends += (i ? ",\"G:" : "\"G:") + std::to_string(i) + "\"";
    const std::string text =
        R"({"localPlayer": {"playerID": "G:1", "alias": ")" + alias + R"(", "friends": [)" + friends + "]}}";
    gamekit::ServicesConfig config;
    std::string error;
    ASSERT_TRUE(gamekit::ParseServicesConfig(text, "", config, error)) << error;
    EXPECT_EQ(config.localPlayer.alias.size(), 1u << 20);
    ASSERT_EQ(config.localPlayer.friendIDs.size(), 10000u);
    EXPECT_EQ(config.localPlayer.friendIDs[9999], "G:9999");
    // One byte over the limit, and all blanks. The reason names the size and not the missing
    // object, so the length is judged before the content.
    EXPECT_FALSE(gamekit::ParseServicesConfig(std::string(gamekit::kMaxServicesFileBytes + 1, ' '), "", config, error));
    EXPECT_EQ(error, "the services file is too large");
}

class GameKitTest : public ioskit_test::HostFixture
{
protected:
    // Every test that needs a store file uses this one path, so two stores opened in the same test
    // meet the same file.
    std::string StorePath() const { return root + "/Home/Library/GameKit/achievements.sqlite"; }
};

TEST_F(GameKitTest, StoreKeepsStatesPerPlayerAcrossReopeningAndBindsItsValues)
{
    {
        // The inner block destroys this store before the second one opens, so what is loaded later
        // must come from the file.
        gamekit::AchievementStore store;
        ASSERT_TRUE(store.Open(StorePath()));
        EXPECT_TRUE(store.Save("G:1", {"ach.b", 40.0, false, 1700000000}));
        // Pasted into SQL text, the quote in this identifier would end the string and run the rest
        // as a command. Coming back unchanged below, it proves that it travelled as a value.
        EXPECT_TRUE(store.Save("G:1", {"ach.a'); DROP TABLE achievements; --", 100.0, true, 1700000001}));
        EXPECT_TRUE(store.Save("G:2", {"ach.b", 10.0, false, 5}));
        // The same player and identifier as the first save: the new state replaces the old one, so
        // two states are loaded and not three, with 60.0 and the newer date.
        EXPECT_TRUE(store.Save("G:1", {"ach.b", 60.0, false, 1700000002}));
    }
    gamekit::AchievementStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    std::vector<gamekit::AchievementState> states;
    ASSERT_TRUE(store.Load("G:1", states));
    ASSERT_EQ(states.size(), 2u);
    // Expected first although it was saved after "ach.b", so the list does not follow the order of
    // saving.
    EXPECT_EQ(states[0].identifier, "ach.a'); DROP TABLE achievements; --");
    EXPECT_TRUE(states[0].completed);
    EXPECT_EQ(states[1].identifier, "ach.b");
    EXPECT_EQ(states[1].percentComplete, 60.0);
    EXPECT_EQ(states[1].lastReportedDate, 1700000002);
    EXPECT_TRUE(store.Reset("G:1"));
    ASSERT_TRUE(store.Load("G:1", states));
    EXPECT_TRUE(states.empty());
    ASSERT_TRUE(store.Load("G:2", states));
    ASSERT_EQ(states.size(), 1u) << "another player's states stay";
    EXPECT_EQ(states[0].percentComplete, 10.0);
}

TEST_F(GameKitTest, StoreThatIsNoDatabaseIsMovedAsideForAFreshOne)
{
    std::filesystem::create_directories(std::filesystem::path(StorePath()).parent_path());
    // The repeated letter has no SQLite header, so the file opens but fails once the schema makes
    // SQLite read it.
    WriteTextFile(StorePath(), std::string(4096, 'x'));
    gamekit::AchievementStore store;
    ASSERT_TRUE(store.Open(StorePath()));
    // The old content must survive byte for byte under the new name.
    EXPECT_EQ(ioskit_test::ReadTextFile(StorePath() + ".unreadable"), std::string(4096, 'x'));
    ASSERT_EQ(CapturedPlatformLog().size(), 1u);
    EXPECT_NE(CapturedPlatformLog()[0].find("was unreadable"), std::string::npos);
    // A save and a load show that the replacement has its tables and is not merely an open handle.
    EXPECT_TRUE(store.Save("G:1", {"ach.a", 5.0, false, 1}));
    std::vector<gamekit::AchievementState> states;
    ASSERT_TRUE(store.Load("G:1", states));
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GameKitTest, RequestsCompleteOnWorkerThreadsAndProgressFollowsTheKitsRules)
{
    gamekit::ServicesConfig config;
    std::string error;
    ASSERT_TRUE(gamekit::ParseServicesConfig(kFixture, bundlePath, config, error)) << error;
    gamekit::GameServices services;
    services.Configure(config, StorePath());
    EXPECT_TRUE(services.IsAvailable());
    EXPECT_FALSE(services.IsAuthenticated());
    EXPECT_EQ(services.LocalPlayer().playerID, "");

    // The callback points back at this object, so it has to outlive the request. Its promise can
    // be fulfilled only once, hence a new Completion for each request.
    Completion<bool> signIn;
    services.Authenticate(signIn.Callback());
    EXPECT_TRUE(std::get<0>(signIn.Wait()));
    // The callback notes its thread before it fulfils the promise, so the value can be read
    // without a lock once Wait has returned.
    EXPECT_NE(signIn.thread, std::this_thread::get_id());
    EXPECT_EQ(services.LocalPlayer().alias, "Ayla");

    Completion<std::vector<gamekit::Player>, bool> players;
    // The unknown ID is left out without making the request fail, and the others come back in the
    // order asked: G:3003 is Cy, G:2002 is Bo.
    services.LoadPlayers({"G:3003", "G:nobody", "G:2002"}, players.Callback());
    const auto [loaded, playersError] = players.Wait();
    EXPECT_FALSE(playersError);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].alias, "Cy");
    EXPECT_EQ(loaded[1].alias, "Bo");

    // Emptied so that the comparison below sees only what the reports log.
    CapturedPlatformLog().clear();
    Completion<bool> report;
    // Both values lie outside 0 to 100, yet the report succeeds: 250 is later loaded as 100 and -5
    // as 0. The completed flag is passed as false but loaded as true for "ach.first", so it
    // follows from the percentage. "ach.other" is not in the services file and is stored all the
    // same. The callback's bool means failure here, whereas for the sign-in it means success.
    services.ReportAchievements({{"ach.first", 250.0, false, 0, true}, {"ach.other", -5.0, false, 0, true}},
                                report.Callback());
    EXPECT_FALSE(std::get<0>(report.Wait()));
    Completion<bool> again;
    services.ReportAchievements({{"ach.first", 100.0, false, 0, true}}, again.Callback());
    EXPECT_FALSE(std::get<0>(again.Wait()));
    // The second report finds the achievement already at 100 and adds no line, and "ach.other"
    // never gets there.
    EXPECT_EQ(CapturedPlatformLog(), std::vector<std::string>{gamekit::CompletionBannerLine("First Steps")})
        << "one banner, when the achievement first reaches 100";

    // NaN compares false with every number, so a range check alone can let it through. It must be
    // refused, and the 100 stored before must stay, as the load below confirms.
    Completion<bool> nan;
    services.ReportAchievements({{"ach.first", std::nan(""), false, 0, false}}, nan.Callback());
    EXPECT_TRUE(std::get<0>(nan.Wait()));

    Completion<std::vector<gamekit::Achievement>, bool> achievements;
    services.LoadAchievements(achievements.Callback());
    const auto [states, statesError] = achievements.Wait();
    EXPECT_FALSE(statesError);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].identifier, "ach.first");
    EXPECT_EQ(states[0].percentComplete, 100.0);
    EXPECT_TRUE(states[0].completed);
    EXPECT_EQ(states[1].identifier, "ach.other");
    EXPECT_EQ(states[1].percentComplete, 0.0);
    EXPECT_FALSE(states[1].completed);
    // The reports gave 0 as the date, so this value must have been set by the services.
    EXPECT_GT(states[0].lastReportedDate, 1700000000);

    Completion<bool> reset;
    services.ResetAchievements(reset.Callback());
    EXPECT_FALSE(std::get<0>(reset.Wait()));
    Completion<std::vector<gamekit::Achievement>, bool> none;
    services.LoadAchievements(none.Callback());
    EXPECT_TRUE(std::get<0>(none.Wait()).empty());
    services.Shutdown();
}

TEST_F(GameKitTest, DeclinedOrAbsentServicesSignNobodyIn)
{
    // Two different causes with the same outcome: the sign-in completes with false, and later
    // requests fail.
    for (const char* text : {R"({"authentication": "decline", "localPlayer": {"playerID": "G:1"}})",
                             R"({"service": "unavailable", "localPlayer": {"playerID": "G:1"}})"})
    {
        gamekit::ServicesConfig config;
        std::string error;
        ASSERT_TRUE(gamekit::ParseServicesConfig(text, "", config, error)) << error;
        gamekit::GameServices services;
        services.Configure(config, StorePath());
        Completion<bool> signIn;
        services.Authenticate(signIn.Callback());
        EXPECT_FALSE(std::get<0>(signIn.Wait())) << text;
        EXPECT_FALSE(services.IsAuthenticated());
        Completion<std::vector<std::string>, bool> friends;
        services.LoadFriendIDs(friends.Callback());
        // The request has to answer with its failure flag set; if it stayed silent, Wait would
        // loop without end.
        EXPECT_TRUE(std::get<1>(friends.Wait()));
    }
}

TEST_F(GameKitTest, PhotosArriveOnTheMainRunLoopWithinTheirSizeBound)
{
    // 16 bytes, the size expected below: the content is handed on undecoded, so it need not be a
    // real image.
    WriteTextFile(bundlePath + "/small.png", "not really a png");
    // One byte past the bound, the smallest size that must be refused.
    WriteTextFile(bundlePath + "/huge.png", std::string(gamekit::kMaxImageBytes + 1, 'p'));
    gamekit::GameServices services;
    std::vector<std::pair<size_t, bool>> arrived;
    for (const char* name : {"small.png", "huge.png", "missing.png"})
        services.LoadPhoto(gamekit::Player{"G:1", "A", false, bundlePath + "/" + name},
                           [&arrived](gamekit::GameServices::Bytes bytes, bool failed) {
                               // Only the size and the failure flag are kept, which is enough to
                               // tell the small photo from the other two.
                               arrived.emplace_back(bytes.size(), failed);
                           });
    EXPECT_TRUE(arrived.empty()) << "nothing before the run loop turns";
    ioskit::RunLoop::Main().RunTurns(3);
    // The photos arrive in the order asked. One that is too large and one that is missing look
    // alike to the caller: no bytes, and failed set.
    EXPECT_EQ(arrived, (std::vector<std::pair<size_t, bool>>{{16, false}, {0, true}, {0, true}}));
}

// On virtual time a request's latency passes on the run loop's clock: its completion comes at the moment the
// latency gives, between the same two frames on every run, and requests made together complete in their order
// (the score report needs the sign-in posted before it). A request made by a completion waits its own latency.
TEST_F(GameKitTest, OnVirtualTimeLatencyPassesOnTheRunLoopClockAndCompletionsKeepTheirOrder)
{
    gamekit::ServicesConfig config;
    std::string error;
    ASSERT_TRUE(gamekit::ParseServicesConfig(kFixture, bundlePath, config, error)) << error;
    // A quarter is exact in binary, so the moments 100.25 and 100.5 carry no rounding error.
    config.latencySeconds = 0.25;
    gamekit::GameServices services;
    services.Configure(config, StorePath());

    struct Arrival
    {
        std::string what;
        double hostSeconds;
        int frames;
        bool onMainThread;
    };
    // Completions append on worker threads while the test's thread polls the list, so both take
    // this lock. The frame count is atomic for a like reason: the run loop raises it and the
    // workers read it.
    std::mutex mutex;
    std::vector<Arrival> arrivals;
    std::atomic<int> frames{0};
    const std::thread::id mainThread = std::this_thread::get_id();
    auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        arrivals.push_back({what, ioskit::HostSeconds(), frames.load(), std::this_thread::get_id() == mainThread});
    };
    // Frames every 0.15 s from 100: none falls on a completion's moment (100.25, 100.5).
    const ioskit::TimerHandle frameTimer = ioskit::RunLoop::Main().AddTimer(0.15, true, [&] { ++frames; });

    // The friends are asked for inside this completion, so their latency starts at 100.25 and ends
    // at 100.5, after the three requests made together.
    services.Authenticate([&](bool authenticated) {
        note(authenticated ? "signed in" : "not signed in");
        services.LoadFriendIDs([&](std::vector<std::string> ids, bool failed) {
            note("friends " + std::to_string(ids.size()) + (failed ? " failed" : ""));
        });
    });
    services.ReportScore("board.main", 7, [&](bool failed) { note(failed ? "report failed" : "reported"); });
    gamekit::LeaderboardQuery query;
    query.leaderboardID = "board.main";
    auto board = std::make_shared<gamekit::Leaderboard>(query);
    // The fixture seeds no scores, so the single one expected is the 7 reported just before. The
    // failure text is appended to the note, so an error would break the comparison.
    services.LoadScores(board, [&](gamekit::LeaderboardScores scores, const std::string& failure) {
        note("scores " + std::to_string(scores.scores.size()) + failure);
    });

    // The bound turns a missing completion into a failed count below instead of an endless loop.
    for (int turn = 0; turn < 1000; ++turn)
    {
        {
            // The lock is released before the loop turns; held any longer, it would block a
            // completion that wants to note its arrival.
            std::lock_guard<std::mutex> lock(mutex);
            if (arrivals.size() == 4)
                break;
        }
        ioskit::RunLoop::Main().RunTurns(1);
    }
    // The timer's callback refers to the local frame counter, so it must not fire after this test
    // returns.
    ioskit::RunLoop::Main().InvalidateTimer(frameTimer);
    // Locals are destroyed in reverse order, so the list and its mutex go before services does.
    // Shutting down here happens while both still exist.
    services.Shutdown();

    // Stops the test on a wrong count, since the loop below indexes four entries.
    ASSERT_EQ(arrivals.size(), 4u);
    const std::pair<const char*, double> expected[] = {
        {"signed in", 100.25}, {"reported", 100.25}, {"scores 1", 100.25}, {"friends 2", 100.5}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(arrivals[i].what, expected[i].first);
        EXPECT_DOUBLE_EQ(arrivals[i].hostSeconds, expected[i].second);
        // Frames at 100.15, 100.3, 100.45: one before the first moment, three before the second.
        EXPECT_EQ(arrivals[i].frames, expected[i].second < 100.3 ? 1 : 3);
        EXPECT_FALSE(arrivals[i].onMainThread) << "completions come on the kit's workers";
    }
}
} // namespace
