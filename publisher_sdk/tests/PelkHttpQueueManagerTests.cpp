// Tests of the SDK's request queue against the python test server: it waits, suspended, until the SDK is ready,
// then sends one request at a time in submission order; each result's parts and log lines; and one
// service-unavailable event per run of failures.
#include "publisher_sdk/PelkHttpQueueManager.h"

#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace
{
using pelk::PelkHttpQueueManager;
using pelk::PelkHttpResultRef;
using pelk::PelladromeAPI;

// What the start-up raises, in this order, before any test's request: the ready event, then the guest's token.
const std::vector<std::string> kStartUpEvents{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED"};

class PelkHttpQueueManagerTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
        ASSERT_TRUE(server.Running()) << server.Error();
    }
    void TearDown() override
    {
        PelladromeAPI::resetForTesting();
        SdkTestFixture::TearDown();
    }

    // Initialises the SDK with a listener that records the events, and waits until it is ready.
    void StartSdk()
    {
        PelladromeAPI::initialize(4242, "Key");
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

    // Submits a GET of the server's path; its result is recorded under the path.
    void Submit(const std::string& path)
    {
        SubmitTo(server.Url(path), path);
    }

    void SubmitTo(const std::string& url, const std::string& name)
    {
        PelkHttpQueueManager::sharedManager().submitUrlRequest(
            pelk::PelkUtils::mutableHTTPRequest(url, false), [this, name](const PelkHttpResultRef& result) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back(name);
                results.push_back(result);
                finishedCount.store(finished.size());
            });
    }

    // Runs the main loop until that many requests have finished and their events have been delivered.
    void RunUntilFinished(size_t count)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, [this, count] { return finishedCount.load() >= count; });
        ASSERT_EQ(finishedCount.load(), count);
        loop.RunUntil(loop.Now() + 1.0);
    }

    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const std::string& line : Log())
        {
            const size_t head = line.find("> ");
            if (line.rfind("PELK ", 0) == 0 && head != std::string::npos)
                messages.push_back(line.substr(head + 2));
        }
        return messages;
    }

    static size_t Count(const std::vector<std::string>& messages, const std::string& message)
    {
        return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
    }

    HttpTestServer server;
    std::mutex mutex;
    std::vector<std::string> finished;
    std::vector<PelkHttpResultRef> results;
    std::atomic<size_t> finishedCount{0};
    std::vector<std::string> events;
};

TEST_F(PelkHttpQueueManagerTest, RequestsSubmittedBeforeTheSdkIsReadyRunInOrderRightAfterStartOpQueue)
{
    for (const char* path : {"/echo/3", "/echo/1", "/echo/2"})
        Submit(path);
    EXPECT_FALSE(PelkHttpQueueManager::sharedManager().lastRequestInError());
    // Suspended: a second of virtual time and a real pause send nothing.
    ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(finishedCount.load(), 0u);

    StartSdk();
    RunUntilFinished(3);
    EXPECT_EQ(finished, (std::vector<std::string>{"/echo/3", "/echo/1", "/echo/2"}));
    for (const PelkHttpResultRef& result : results)
    {
        ASSERT_TRUE(result->succeeded());
        const std::optional<pelk::PelkUtils::Json> echo = result->bodyAsJson();
        ASSERT_TRUE(echo.has_value());
        EXPECT_EQ((*echo)["method"], "GET");
    }
    // The request line the server saw, in the order they were sent.
    std::vector<std::string> sent;
    for (const PelkHttpResultRef& result : results)
        sent.push_back((*result->bodyAsJson())["requestLine"].get<std::string>());
    EXPECT_EQ(sent, (std::vector<std::string>{"GET /echo/3 HTTP/1.1", "GET /echo/1 HTTP/1.1", "GET /echo/2 HTTP/1.1"}));

    const std::vector<std::string> messages = Messages();
    const auto at = [&messages](const std::string& message) {
        return std::find(messages.begin(), messages.end(), message) - messages.begin();
    };
    EXPECT_EQ(Count(messages, "Pelk HTTP Op Queue - created"), 1u);
    EXPECT_EQ(Count(messages, "Pelk HTTP Op Queue - start"), 1u);
    // On virtual time the lines of one clock reading are grouped by the queue that made them, so the request
    // queue's own lines keep their order among themselves (the server's order above shows the sending).
    EXPECT_LT(at("Pelk HTTP Op Queue - created"), at("Pelk HTTP Op Queue - start"));
    EXPECT_LT(at("Requesting url: " + server.Url("/echo/3")), at("Requesting url: " + server.Url("/echo/1")));
    EXPECT_LT(at("Requesting url: " + server.Url("/echo/1")), at("Requesting url: " + server.Url("/echo/2")));
    EXPECT_EQ(events, kStartUpEvents);
}

// One at a time: a slow answer delays the next request, which the server then gets only after the slow one ended.
TEST_F(PelkHttpQueueManagerTest, ASlowAnswerDelaysTheNextRequest)
{
    StartSdk();
    const auto begin = std::chrono::steady_clock::now();
    Submit("/paced?pieces=3&size=4&delay=150");
    Submit("/bytes?count=5");
    RunUntilFinished(2);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(finished, (std::vector<std::string>{"/paced?pieces=3&size=4&delay=150", "/bytes?count=5"}));
    EXPECT_GE(seconds, 0.45);
    EXPECT_EQ(results[0]->data()->size(), 12u);
    EXPECT_EQ(results[1]->data()->size(), 5u);
}

TEST_F(PelkHttpQueueManagerTest, EachResultCarriesItsResponseBodyAndErrorWithItsLines)
{
    StartSdk();
    const std::string nobody = "http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/none";
    Submit("/status/404");
    Submit("/bytes?count=16777216");
    SubmitTo(nobody, "no server");
    Submit("/bad/truncated");
    RunUntilFinished(4);

    // Status 404: a response and its body, no error.
    ASSERT_TRUE(results[0]->response().has_value());
    EXPECT_EQ(results[0]->statusCode(), 404);
    EXPECT_EQ(results[0]->bodyAsString(), std::optional<std::string>("status body"));
    EXPECT_FALSE(results[0]->error().has_value());
    // 16 MiB arrive whole; the pattern's bytes are no UTF-8, so there is no text.
    EXPECT_TRUE(results[1]->succeeded());
    ASSERT_TRUE(results[1]->data().has_value());
    ASSERT_EQ(results[1]->data()->size(), 16777216u);
    EXPECT_EQ((*results[1]->data())[300], 300 % 251);
    EXPECT_FALSE(results[1]->bodyAsString().has_value());
    // No server: no response, no body, the refusal.
    EXPECT_FALSE(results[2]->response().has_value());
    EXPECT_FALSE(results[2]->data().has_value());
    ASSERT_TRUE(results[2]->error().has_value());
    EXPECT_EQ(results[2]->error()->code, ioskit::kURLErrorCannotConnectToHost);
    EXPECT_EQ(results[2]->statusCode(), 0);
    // Fewer bytes than announced: the connection was lost.
    EXPECT_FALSE(results[3]->response().has_value());
    EXPECT_EQ(results[3]->error()->code, ioskit::kURLErrorNetworkConnectionLost);

    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(Count(messages, "Submission failed, status code: 404"), 1u);
    EXPECT_EQ(Count(messages, "Submission failed, status code: 0"), 2u);
    EXPECT_EQ(Count(messages, "Error submitting url request: Error Domain=URLErrorDomain Code=-1004 \"The server "
                              "refused the connection.\""),
              1u);
    EXPECT_EQ(Count(messages, "Error submitting url request: Error Domain=URLErrorDomain Code=-1005 \"The "
                              "connection to the server was lost.\""),
              1u);
    EXPECT_TRUE(PelkHttpQueueManager::sharedManager().lastRequestInError());
}

// Three failures raise the event once; a status 200 ends the run, and the next failure raises it again.
TEST_F(PelkHttpQueueManagerTest, ARunOfFailuresRaisesOneServiceUnavailableEvent)
{
    StartSdk();
    for (const char* path : {"/status/500", "/status/503", "/status/404"})
        Submit(path);
    RunUntilFinished(3);
    EXPECT_EQ(events, (std::vector<std::string>{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED",
                                                "PELK_API_EVENT_SERVICE_UNAVAILABLE"}));
    EXPECT_TRUE(PelkHttpQueueManager::sharedManager().lastRequestInError());

    Submit("/echo/ok");
    RunUntilFinished(4);
    EXPECT_FALSE(PelkHttpQueueManager::sharedManager().lastRequestInError());
    EXPECT_EQ(events.size(), kStartUpEvents.size() + 1);

    Submit("/status/500");
    Submit("/status/500");
    RunUntilFinished(6);
    EXPECT_EQ(events, (std::vector<std::string>{"PELK_API_EVENT_READY", "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED",
                                                "PELK_API_EVENT_SERVICE_UNAVAILABLE",
                                                "PELK_API_EVENT_SERVICE_UNAVAILABLE"}));
    EXPECT_EQ(Count(Messages(), "Submission failed, status code: 500"), 3u);
}
}
