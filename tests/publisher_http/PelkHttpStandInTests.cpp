// The SDK's request queue against tavix-backend: requests submitted before the SDK is ready reach the stand-in in
// their order once the start-up starts the queue; a slow answer delays the next request; a run of failures raises
// one service-unavailable event; no server, an ended session and bad answers (no JSON, cut, a 16 MB request the
// stand-in refuses) reach the handlers the standard completion names. The stand-in's request log shows what it
// received and in which order; on virtual time the SDK's lines repeat to the byte.
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkHttpUtils.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "tools/backend/tests/BackendProcess.h"

#include "kits/ios/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

namespace
{
using pelk::PelkHttpQueueManager;
using pelk::PelkHttpResultRef;
using pelk::PelladromeAPI;
using pelk::PelkUtils::Json;

// What the start-up raises, in this order, before any test's request: the ready event, then the guest's token.
const std::vector<std::string> kStartUpEvents{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED"};

constexpr char kClock[] = "2030-01-01T00:00:00Z";
constexpr char kSessionCheckPath[] = "/games_redirect/4417?path=%2Fplay_mobile.json";
constexpr char kManifestPath[] = "/games/full_manifest.json?game_id=4417";

// One request's end as the standard completion reported it.
struct Outcome
{
    std::string which;   // "success", "failure"
    int32_t status = 0;  // the result's status code
    double clockSeconds = 0.0;
};

class PelkHttpStandInTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
    }
    void TearDown() override
    {
        PelladromeAPI::resetForTesting();
        backend.reset();
        SdkTestFixture::TearDown();
    }

    // The stand-in on the tests' seed and a fixed clock, with these fault rules.
    void StartBackend(const std::string& faults)
    {
        const std::filesystem::path folder = std::filesystem::path(root) / ("backend" + std::to_string(++backends));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "faults.txt") << faults;
        logPath = folder / "backend.log";
        backend = std::make_unique<backend_test::RunningBackend>(
            std::vector<std::string>{"--database", (folder / "backend.sqlite").string(), "--seed",
                                     TAVIX_BACKEND_TEST_DATA "/seed.json", "--clock", kClock, "--log",
                                     logPath.string(), "--faults", (folder / "faults.txt").string()},
            folder / "backend.out");
        ASSERT_NE(backend->Port(), 0);
        origin = "http://127.0.0.1:" + std::to_string(backend->Port());
    }

    void StartSdk()
    {
        PelladromeAPI::initialize(4417, "Key");
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, [] { return PelladromeAPI::ready(); });
        ASSERT_TRUE(PelladromeAPI::ready());
        // Set once the start-up has settled, the listener gets the held ready event on every run alike.
        loop.RunUntil(loop.Now() + 1.0);
        PelladromeAPI::instance()->setApiEventListener([this](const std::string& event) { events.push_back(event); });
        // The held events are sent again behind what is queued then: the tests' events come after them. The
        // start-up's own event follows the ready flag: loading the guest takes the stored guest's marker token.
        loop.RunUntil(loop.Now() + 1.0, [this] { return events.size() >= kStartUpEvents.size(); });
        ASSERT_EQ(events, kStartUpEvents);
    }

    // Submits the request through the standard completion; its outcome is recorded in finishing order.
    void Submit(ioskit::URLRequest request)
    {
        PelkHttpQueueManager::sharedManager().submitUrlRequest(
            request, pelk::PelkHttpUtils::errorHandlerBlock(
                         [this](const PelkHttpResultRef& result, const Json&) { Record("success", *result); },
                         [this](const PelkHttpResultRef& result) { Record("failure", *result); }));
    }
    void Get(const std::string& path)
    {
        Submit(pelk::PelkUtils::mutableHTTPRequest(origin + path, false));
    }

    void Record(const char* which, const pelk::PelkHttpResult& result)
    {
        std::lock_guard<std::mutex> lock(mutex);
        outcomes.push_back(Outcome{which, result.statusCode(), ioskit::HostSeconds()});
    }

    // Runs the main loop until every submitted request has been sent (an ended session calls no handler, so the
    // queue itself is asked) and the events they raised have been delivered.
    void RunUntilSent()
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        std::atomic<bool> drained{false};
        std::thread waiter([&drained] {
            PelkHttpQueueManager::sharedManager().waitUntilAllOperationsAreFinished();
            drained.store(true);
        });
        loop.RunUntil(loop.Now() + 60.0, [&drained] { return drained.load(); });
        waiter.join();
        loop.RunUntil(loop.Now() + 1.0);
    }

    std::vector<std::string> Outcomes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> texts;
        for (const Outcome& outcome : outcomes)
            texts.push_back(outcome.which + " " + std::to_string(outcome.status));
        return texts;
    }

    // The stand-in's log: each request's path and status (null: no answer), the marker request left out.
    std::vector<std::string> Received() const
    {
        std::vector<std::string> received;
        std::ifstream log(logPath);
        std::string line;
        while (std::getline(log, line))
        {
            if (line.empty() || line[0] != '{')
                continue;
            const nlohmann::json entry = nlohmann::json::parse(line);
            received.push_back(entry["method"].get<std::string>() + " " + entry["path"].get<std::string>() + " " +
                               entry["status"].dump());
        }
        return received;
    }

    // The SDK's messages, the stand-in's origin named.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (std::string line : Log())
        {
            const size_t head = line.find("> ");
            if (line.rfind("PELK ", 0) != 0 || head == std::string::npos)
                continue;
            line = line.substr(head + 2);
            for (size_t at = line.find(origin); !origin.empty() && at != std::string::npos; at = line.find(origin))
                line.replace(at, origin.size(), "ORIGIN");
            messages.push_back(line);
        }
        return messages;
    }

    static size_t Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<backend_test::RunningBackend> backend;
    std::filesystem::path logPath;
    std::string origin;
    int backends = 0;
    std::mutex mutex;
    std::vector<Outcome> outcomes;
    std::vector<std::string> events;
};

TEST_F(PelkHttpStandInTest, RequestsSubmittedBeforeReadyReachTheStandInInOrderAfterStartOpQueue)
{
    StartBackend("");
    Get(kManifestPath);
    Get(kSessionCheckPath);
    Get(std::string(kSessionCheckPath) + "&query=register_gameplay%3Dtrue");
    ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 2.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Received(), std::vector<std::string>{}) << "sent before the SDK was ready";

    StartSdk();
    RunUntilSent();
    EXPECT_EQ(Received(), (std::vector<std::string>{"GET /games/full_manifest.json 200", "GET /games_redirect/4417 200",
                                                    "GET /games_redirect/4417 200"}));
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"success 200", "success 200", "success 200"}));
    const std::vector<std::string> messages = Messages();
    const auto at = [&messages](const std::string& message) {
        return std::find(messages.begin(), messages.end(), message) - messages.begin();
    };
    ASSERT_LT(at("Pelk HTTP Op Queue - start"), static_cast<long>(messages.size()));
    // The lines of one clock reading are grouped by queue: the request queue's keep their order among themselves.
    EXPECT_LT(at("Pelk HTTP Op Queue - created"), at("Pelk HTTP Op Queue - start"));
    EXPECT_LT(at(std::string("Requesting url: ORIGIN") + kManifestPath),
              at(std::string("Requesting url: ORIGIN") + kSessionCheckPath));
    EXPECT_EQ(events, kStartUpEvents);
}

// The stand-in answers one request at a time, so the order it logs is the order it got them: the slow answer's
// request is logged (at its answer) before the next one was even sent. On virtual time both end at the reading
// they were sent at.
TEST_F(PelkHttpStandInTest, ASlowAnswerDelaysTheNextRequest)
{
    StartBackend("/games/full_manifest.json first 1 slow 500\n");
    StartSdk();
    const double sentAt = ioskit::HostSeconds();
    const auto begin = std::chrono::steady_clock::now();
    Get(kManifestPath);
    Get(kSessionCheckPath);
    RunUntilSent();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 0.5);
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"GET /games/full_manifest.json 200", "GET /games_redirect/4417 200"}));
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"success 200", "success 200"}));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].clockSeconds, sentAt);
    EXPECT_EQ(outcomes[1].clockSeconds, sentAt);
}

// The lines of one list the other lacks, for a failure message that names them.
std::string OnlyInOne(const std::vector<std::string>& second, const std::vector<std::string>& first)
{
    std::string text;
    for (const auto& [list, other, name] : {std::tuple{&second, &first, "second run only: "},
                                             std::tuple{&first, &second, "first run only: "}})
        for (const std::string& line : *list)
            if (std::count(list->begin(), list->end(), line) != std::count(other->begin(), other->end(), line))
                text += name + line + "\n";
    return text.empty() ? "the same lines in another order" : text;
}

// Three failures raise one event; after a status 200 the next failure raises it again. Run twice on fresh
// stand-ins, the SDK's lines are the same.
TEST_F(PelkHttpStandInTest, ThreeFailuresRaiseOneEventAndAfterA200TheNextRaisesItAgain)
{
    std::vector<std::string> firstMessages;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        StartBackend("/games/full_manifest.json first 3 status 500\n/ all status 503\n");
        ClearLog();
        events.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            outcomes.clear();
        }
        StartSdk();
        for (int i = 0; i < 4; ++i)
            Get(kManifestPath);
        Get("/");
        RunUntilSent();
        EXPECT_EQ(Received(), (std::vector<std::string>{"GET /games/full_manifest.json 500",
                                                        "GET /games/full_manifest.json 500",
                                                        "GET /games/full_manifest.json 500",
                                                        "GET /games/full_manifest.json 200", "GET / 503"}));
        EXPECT_EQ(Outcomes(), (std::vector<std::string>{"failure 500", "failure 500", "failure 500", "success 200",
                                                        "failure 503"}));
        EXPECT_EQ(events, (std::vector<std::string>{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED",
                                                    "PELK_API_EVENT_SERVICE_UNAVAILABLE",
                                                    "PELK_API_EVENT_SERVICE_UNAVAILABLE"}));
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(Count(messages, "Submission failed, status code: 500"), 3u);
        EXPECT_EQ(Count(messages, "Submission failed, status code: 503"), 1u);
        // What the process does once (the shared cache's bump, the statistics manager's start), the analytics'
        // event sync, which its own timer and the upload queue time, and the web-view manager, whose delayed start
        // and ticks its own timers time, are no part of the failure flow's lines.
        std::vector<std::string> flow;
        for (const std::string& message : messages)
            if (message.rfind("Bumping NSURLCache", 0) != 0 && message != "Initializing statistics manager" &&
                message != "syncing events" && message.find("WebView") == std::string::npos &&
                message.rfind("Not warming", 0) != 0 && message.rfind("Panel ", 0) != 0 &&
                message.rfind("Ignoring cache sync", 0) != 0)
                flow.push_back(message);
        if (run == 0)
            firstMessages = flow;
        else
            EXPECT_EQ(flow, firstMessages) << OnlyInOne(flow, firstMessages);
        PelladromeAPI::resetForTesting();
        // The analytics keep the first run's bookkeeping in the defaults: without it the second start is a first
        // launch again.
        pelk::PelkUserDefaults::analyticsDefaults().clearAll();
        backend.reset();
    }
}

TEST_F(PelkHttpStandInTest, WithoutAServerTheResultHasNoResponseAndReachesTheFailureHandler)
{
    StartBackend("");
    const std::string gone = origin;
    EXPECT_EQ(backend->Stop(), 0);
    StartSdk();
    Get(kManifestPath);
    RunUntilSent();
    EXPECT_EQ(Outcomes(), std::vector<std::string>{"failure 0"});
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(Count(messages, "Submission failed, status code: 0"), 1u);
    EXPECT_EQ(Count(messages, "Error submitting url request: Error Domain=URLErrorDomain Code=-1004 \"The server "
                              "refused the connection.\""),
              1u);
    EXPECT_EQ(events, (std::vector<std::string>{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED",
                                                "PELK_API_EVENT_SERVICE_UNAVAILABLE"}));
}

// An ended session invalidates the active user and calls neither handler; an answer of status 200 that is no JSON
// or is cut is a failure; a request body over 16 MB is refused (413).
TEST_F(PelkHttpStandInTest, EndedSessionsAndBadAnswersReachTheirHandlers)
{
    StartBackend("/games_redirect/4417 first 1 ended\n/games_redirect/4417 first 2 garbage\n"
                 "/games_redirect/4417 first 3 cut\n");
    StartSdk();
    Get(kSessionCheckPath);
    Get(kSessionCheckPath);
    Get(kSessionCheckPath);
    ioskit::URLRequest huge = pelk::PelkUtils::mutableHTTPRequest(origin + "/statistic_records/mobile_submit.json");
    huge.httpMethod = "POST";
    huge.httpBody.assign(16u * 1024u * 1024u + 1u, 'a');
    huge.SetValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    Submit(huge);
    Get(kSessionCheckPath);
    RunUntilSent();
    // The start-up made the active user's invalidation the ended session's handler.
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(Count(Messages(), "Clearing out session cookies and active user"), 1u);
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"failure 200", "failure 200", "failure 413", "success 200"}));
    const std::vector<std::string> received = Received();
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[3], "POST /statistic_records/mobile_submit.json 413");
    EXPECT_EQ(Count(Messages(), "The answer of status 200 is no JSON dictionary; the request failed"), 2u);
    // Status 200 answers, however bad, are no service outage; the refusal is.
    EXPECT_EQ(events, (std::vector<std::string>{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED",
                                                "PELK_API_EVENT_SERVICE_UNAVAILABLE"}));
}

// The start-up puts the SDK's own session checks on the queue: its registering check goes out after what was queued
// before the ready flag, and each answer the stand-in gives it reaches the active user as the standard completion
// judges it: an ended session invalidates the user, a bad answer or an outage is a failed check, which waits for the
// network since the reachability host is not reachable here.
TEST_F(PelkHttpStandInTest, TheSdksSessionChecksTravelOnTheQueue)
{
    const std::string check = "GET /games_redirect/4417 ";
    struct Case
    {
        const char* fault;          // the rule for the first session check
        const char* checkStatus;    // its status in the stand-in's log
        size_t invalidations;       // the active user's clearing lines
        size_t failedChecks;        // the active user's failed-check lines
        bool outage;                // a service-unavailable event
    };
    const Case cases[] = {
        {"", "200", 0, 0, false},
        {"ended", "200", 1, 0, false},
        {"garbage", "200", 0, 1, false},
        {"status 503", "503", 0, 1, true},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.fault);
        StartBackend(*each.fault ? std::string("/games_redirect/4417 first 1 ") + each.fault + "\n" : "");
        ClearLog();
        events.clear();
        // No stand-in queue of the tests' fixture: the start-up installs the request queue's.
        pelk::PelkActiveUser::setSessionSubmitter(nullptr);
        ioskit::UserDefaults::Standard().SetString("sdk.production_host", origin);
        Get(kManifestPath);

        PelladromeAPI::initialize(4417, "Key", Json{{"domain", origin.substr(std::string("http://").size())}});
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, [] { return PelladromeAPI::ready(); });
        ASSERT_TRUE(PelladromeAPI::ready());
        RunUntilSent();
        pelk::PelkUtils::waitForCoreDataThread();
        loop.RunUntil(loop.Now() + 1.0);
        PelladromeAPI::instance()->setApiEventListener([this](const std::string& event) { events.push_back(event); });
        loop.RunUntil(loop.Now() + 1.0);

        EXPECT_EQ(Received(), (std::vector<std::string>{"GET /games/full_manifest.json 200",
                                                        check + each.checkStatus}));
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(Count(messages, std::string("Requesting url: ORIGIN") + kSessionCheckPath +
                                      "&query=register_gameplay%3Dtrue"),
                  1u);
        EXPECT_EQ(Count(messages, "Clearing out session cookies and active user"), each.invalidations);
        EXPECT_EQ(Count(messages, "http request failed. no connection. will retry when host is reachable"),
                  each.failedChecks);
        std::vector<std::string> expected = kStartUpEvents;
        if (each.outage)
            expected.push_back("PELK_API_EVENT_SERVICE_UNAVAILABLE");
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(pelk::PelkActiveUser::sharedActive().isGuest());
        PelladromeAPI::resetForTesting();
        ioskit::UserDefaults::Standard().RemoveObject("sdk.production_host");
        backend.reset();
    }
}
}
