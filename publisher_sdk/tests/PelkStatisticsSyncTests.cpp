// Tests of the statistics manager's sync on a started SDK against a local server, on virtual time: the timer's first
// sync 15 s after the start-up and then every 15 s, paused in the background and ended by shutdown; no submission
// for the guest or without the network, one at a time, and a failed or session-ended one leaving the records dirty;
// the manifest asked for with a growing cooldown while unknown records remain. The start-up happens once per
// process, so each test runs in a process of its own.
#include "publisher_sdk/PelkStatisticsManager.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkObjectStore.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUser.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Application.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/UserDefaults.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using pelk::PelkStatisticsManager;
using pelk::PelkUtils::Json;

class PelkStatisticsSyncTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
        Json settings = Json::object();
        settings["sdk.statistic_signature_key"] = "1234567";
        settings["sdk.statistic_signature_mask"] = "0x2f";
        WriteSdkFile("settings.json", settings.dump());
        // Session checks succeed; the manifest always fails; a submission answers as `answer` says, held while
        // `hold` is set.
        server.Get("/games_redirect/4242", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"success": true})", "application/json");
        });
        server.Get("/games/full_manifest.json", [this](const httplib::Request&, httplib::Response& response) {
            ++manifests;
            response.status = 500;
        });
        server.Post("/statistic_records/mobile_submit.json", [this](const httplib::Request& request,
                                                                   httplib::Response& response) {
            std::unique_lock<std::mutex> lock(mutex);
            posts.push_back(request.get_param_value("stats"));
            released.wait(lock, [this] { return !hold; });
            if (answer == "fail")
                response.status = 500;
            else if (answer == "session")
                response.set_content(R"({"success": false, "error": "session"})", "application/json");
            else
                response.set_content(R"({"success": true, "stats": )" + posts.back() + "}", "application/json");
        });
        server.set_keep_alive_max_count(100000);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int tries = 0; tries < 2000 && !server.is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reachabilityPort = Listen();
        ioskit::UserDefaults::Standard().SetString("sdk.reachability_host",
                                                   "http://127.0.0.1:" + std::to_string(reachabilityPort));
        ioskit::UserDefaults::Standard().SetString("sdk.reachability_interval_seconds", "60");
        // The loopback stand-in's plain address, as the player's --backend gives it.
        const std::string domain = "127.0.0.1:" + std::to_string(port);
        ioskit::UserDefaults::Standard().SetString("sdk.production_host", "http://" + domain);
        pelk::PelkActiveUser::setSessionSubmitter(nullptr);
        // The network is seen reachable before the SDK starts, so the timer's first sync finds it so.
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 30.0, [] { return pelk::PelkUtils::connected(); });
        pelk::PelladromeAPI::initialize(4242, "KEY", Json{{"domain", domain}, {"debug", true}});
        loop.RunUntil(loop.Now() + 60.0, [] { return pelk::PelladromeAPI::ready(); });
        Settle();
        startedAt = loop.Now();
        OnWorkQueue([] {
            for (int64_t id : {int64_t(0), int64_t(77)})
                if (!pelk::PelkUser::fetchUser(id))
                {
                    std::optional<pelk::PelkUser> user = pelk::PelkUser::create();
                    user->setId(id);
                    user->setUsername(id == 0 ? "Guest" : "ada");
                }
            pelk::PelkUtils::saveManagedObjects();
            Manager().update(Json::parse(R"([{"id": 12, "name": "score", "stat_type": "Max"},
                                             {"id": 13, "name": "coins", "stat_type": "Add"}])"));
        });
    }

    void TearDown() override
    {
        Release();
        pelk::PelkHttpQueueManager::sharedManager().waitUntilAllOperationsAreFinished();
        server.stop();
        thread.join();
        CloseListener();
        pelk::PelladromeAPI::resetForTesting();
        SdkTestFixture::TearDown();
    }

    int Listen()
    {
        int bound = 0;
        listener = pelk_test::ListenOnLoopback(0, bound);
        // Each probe is taken and dropped, so the backlog never fills over a long run.
        acceptor = std::thread([fd = listener] {
            for (;;)
            {
                const int connection = accept(fd, nullptr, nullptr);
                if (connection < 0)
                    return;
                close(connection);
            }
        });
        return bound;
    }

    // The reachability host goes away.
    void CloseListener()
    {
        if (listener < 0)
            return;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        listener = -1;
        acceptor.join();
    }

    static PelkStatisticsManager& Manager() { return PelkStatisticsManager::sharedManager(); }
    static void OnWorkQueue(const std::function<void()>& task)
    {
        pelk::PelkUtils::runOnCoreDataThread(task);
        pelk::PelkUtils::waitForCoreDataThread();
    }
    static void Settle()
    {
        pelk::PelkUtils::waitForCoreDataThread();
        pelk::PelkHttpQueueManager::sharedManager().waitUntilAllOperationsAreFinished();
        pelk::PelkUtils::waitForCoreDataThread();
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 0.25);
    }
    // Runs the clock to the reading seconds after the start-up.
    void AdvanceTo(double seconds)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(startedAt + seconds);
        Settle();
    }
    static void BecomeAda()
    {
        OnWorkQueue([] {
            pelk::PelkActiveUser::sharedActive().setActiveUser(Json{{"id", 77}, {"username", "ada"}},
                                                               std::string("tokA"));
        });
    }
    static void Submit(const std::string& name, int64_t value)
    {
        pelk::PelkStatServices().submit(name, value);
        pelk::PelkUtils::waitForCoreDataThread();
    }
    static std::string ValueOf(const std::string& name, int64_t user = 77)
    {
        std::string shown = "no record";
        OnWorkQueue([&] {
            const pelk::PelkObjectRef record = Manager().fetchStatisticRecord(user, name, false);
            const std::optional<int64_t> value = record->integerValue(pelk::kRecordValueAttribute);
            shown = (value ? std::to_string(*value) : "-") + (Manager().isDirty(record) ? " dirty" : "");
        });
        return shown;
    }
    std::vector<std::string> Posts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return posts;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        hold = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = false;
        }
        released.notify_all();
    }
    void Answer(const char* kind)
    {
        std::lock_guard<std::mutex> lock(mutex);
        answer = kind;
    }
    // Lines that end with the text (so "counter=1" is not "counter=10").
    static size_t CountLinesEnding(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
        }));
    }
    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    httplib::Server server;
    std::thread thread;
    std::thread acceptor;
    int port = 0;
    int listener = -1;
    int reachabilityPort = 0;
    double startedAt = 0.0;
    std::mutex mutex;
    std::condition_variable released;
    bool hold = false;
    std::string answer = "ok";
    std::vector<std::string> posts;
    std::atomic<int> manifests{0};
};

TEST_F(PelkStatisticsSyncTest, TheTimerSyncsEveryFifteenSecondsPausesInTheBackgroundAndEndsAtShutdown)
{
    ASSERT_TRUE(pelk::PelkUtils::connected());
    // The account's flush finds nothing to send yet.
    BecomeAda();
    Settle();
    Submit("score", 45);
    // The first sync is 15 s after the start-up, not before.
    AdvanceTo(14.0);
    EXPECT_TRUE(Posts().empty());
    AdvanceTo(15.5);
    EXPECT_EQ(Posts(), std::vector<std::string>{R"({"12":45})"});
    EXPECT_EQ(ValueOf("score"), "45");
    // The next one 15 s later sends what is dirty again.
    Submit("coins", 4);
    AdvanceTo(29.0);
    EXPECT_EQ(Posts().size(), 1u);
    AdvanceTo(30.5);
    EXPECT_EQ(Posts().back(), R"({"13":4})");
    EXPECT_EQ(ValueOf("coins"), "0");

    // In the background nothing is sent; the resume (the foreground's, which here would also reload the guest from
    // a home without a keychain) brings the missed syncs as one.
    ioskit::NotificationCenter::Default().Post(ioskit::kApplicationDidEnterBackgroundNotification);
    AdvanceTo(32.0);
    Submit("score", 60);
    AdvanceTo(100.0);
    EXPECT_EQ(Posts().size(), 2u);
    EXPECT_EQ(CountLines("pause stats sync timer"), 1u);
    Manager().resumeScheduledTasks();
    AdvanceTo(101.0);
    EXPECT_EQ(CountLines("resume stats sync timer"), 1u);
    EXPECT_EQ(Posts().size(), 3u);
    EXPECT_EQ(Posts().back(), R"({"12":60})");

    // After shutdown the timer sends nothing more.
    Manager().shutdown();
    EXPECT_EQ(CountLines("PelkStatisticsManager shutting down"), 1u);
    Submit("score", 70);
    AdvanceTo(200.0);
    EXPECT_EQ(Posts().size(), 3u);
    EXPECT_EQ(ValueOf("score"), "70 dirty");
    // Pause and resume of a cancelled timer do nothing.
    ClearLog();
    Manager().pauseScheduledTasks();
    Manager().resumeScheduledTasks();
    AdvanceTo(201.0);
    EXPECT_EQ(CountLines("stats sync timer"), 0u);
}

TEST_F(PelkStatisticsSyncTest, SubmissionsNeedAnAccountAndTheNetworkAndGoOneAtATime)
{
    // The guest's records stay here.
    Submit("score", 30);
    AdvanceTo(16.0);
    EXPECT_TRUE(Posts().empty());
    EXPECT_EQ(ValueOf("score", 0), "30 dirty");
    // The guest becoming an account hands them over and flushes at once, before the next sync.
    ClearLog();
    BecomeAda();
    Settle();
    EXPECT_EQ(CountLines("Converting guest statistics to user 77"), 1u);
    EXPECT_EQ(CountLines("scheduleImmediateFlush"), 1u);
    EXPECT_EQ(Posts(), std::vector<std::string>{R"({"12":30})"});
    EXPECT_EQ(ValueOf("score"), "30");

    // A second send while one is in flight logs its line and stops.
    Submit("score", 45);
    Hold();
    ClearLog();
    Manager().sendDirtyStatsToServer();
    for (int tries = 0; tries < 2000 && Posts().size() < 2; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(Posts().size(), 2u);
    Manager().sendDirtyStatsToServer();
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(CountLines("Already submitting stats, will retry later"), 1u);
    Release();
    Settle();
    EXPECT_EQ(Posts().size(), 2u);
    EXPECT_EQ(ValueOf("score"), "45");

    // A failed submission leaves the record dirty and lets the next one go.
    Submit("score", 50);
    Answer("fail");
    Manager().sendDirtyStatsToServer();
    Settle();
    EXPECT_EQ(CountLines("stat submit failed: 500"), 1u);
    EXPECT_EQ(ValueOf("score"), "50 dirty");
    // So does the ended session, which makes the guest active: the account's records wait for its next login,
    // whose flush sends them.
    Answer("session");
    Manager().sendDirtyStatsToServer();
    Settle();
    EXPECT_EQ(Posts().size(), 4u);
    EXPECT_TRUE(pelk::PelkActiveUser::sharedActive().isGuest());
    EXPECT_EQ(ValueOf("score"), "50 dirty");
    Answer("ok");
    BecomeAda();
    Settle();
    EXPECT_EQ(Posts().size(), 5u);
    EXPECT_EQ(Posts().back(), R"({"12":50})");
    EXPECT_EQ(ValueOf("score"), "50");

    // Without the network nothing is sent, by the timer or a flush.
    CloseListener();
    const double offline = ioskit::RunLoop::Main().Now() - startedAt;
    AdvanceTo(offline + 61.0);
    ASSERT_FALSE(pelk::PelkUtils::connected());
    Submit("score", 80);
    Manager().sendDirtyStatsToServer();
    Manager().scheduleImmediateFlush();
    AdvanceTo(offline + 100.0);
    EXPECT_EQ(Posts().size(), 5u);
    EXPECT_EQ(ValueOf("score"), "80 dirty");
}

TEST_F(PelkStatisticsSyncTest, UnknownRecordsAskForTheManifestTenTimesWithAGrowingCooldown)
{
    // The account's flush finds no unknown record yet: the first request is the first sync's.
    BecomeAda();
    Settle();
    Submit("mystery", 3);
    // The n-th repeat comes n times 120 s after the one before: 15, 135, 375, ... 5415 s after the start-up.
    AdvanceTo(2 * 3600.0);
    EXPECT_EQ(manifests.load(), 10);
    EXPECT_EQ(CountLines("Error failed to retrieve manifest"), 10u);
    for (int n = 1; n <= 9; ++n)
    {
        SCOPED_TRACE(n);
        const std::string cooldown = std::to_string(n * 120) + ".00";
        EXPECT_EQ(CountLinesEnding("Found unknown statistic records, hitting server for definitions, counter=" +
                                   std::to_string(n)),
                  1u);
        // The sync just before the repeat skips; the one at the repeat's time asks.
        EXPECT_EQ(CountLinesEnding("too soon since last request. cooldownPeriod=" + cooldown + ", timePassed=" +
                                   std::to_string(n * 120 - 15) + ".00, counter=" + std::to_string(n)),
                  1u);
        EXPECT_EQ(CountLines("cooldownPeriod=" + cooldown + ", timePassed=" + std::to_string(n * 120) + ".00"), 0u);
    }
    EXPECT_GT(CountLines("too soon since last request. cooldownPeriod=1200.00"), 100u);
    EXPECT_TRUE(Posts().empty());  // an unknown record is never sent
}
}
