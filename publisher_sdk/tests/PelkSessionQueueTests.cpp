// Tests of the session checks on the SDK's request queue against a local server that scripts each answer: checks
// made before the queue starts go out in their order right after it, one at a time, and each answer reaches the
// handler the queue's standard completion gives it (a body that is no JSON dictionary, cut or 16 MB of garbage, and
// a missing server are failures, the "session" error invalidates the active user and calls neither handler).
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/URLLoading.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using pelk::PelkUtils::Json;

void StartQueue()
{
    pelk::PelkHttpQueueManager::sharedManager().startOpQueue();
}

// What one check's handlers heard: "success STATUS BODY", "failure" or nothing.
struct Outcome
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> heard;

    void Add(std::string text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        heard.push_back(std::move(text));
        changed.notify_all();
    }

    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return heard.size() >= count; });
        return heard;
    }
};

class PelkSessionQueueTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        // As the start-up does: an ended session the queue finds invalidates the active user.
        pelk::PelkActiveUser::joinHttpQueue();
        // The server answers /NAME with the body scripted for it; /slow after a pause.
        server.Get(R"(/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(name);
            }
            if (name == "slow")
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back("slow answered");
            }
            if (name == "status")
                response.status = 503;
            response.set_content(Body(name), "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The socket listens once bound; connections wait in its backlog until the loop takes them.
    }

    void TearDown() override
    {
        // Every test started the queue: what it holds is sent while the server still answers.
        pelk::PelkHttpQueueManager::sharedManager().waitUntilAllOperationsAreFinished();
        // A stop before the loop runs is lost and the loop would then wait for ever: wait until it runs.
        for (int tries = 0; tries < 2000 && !server.is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
        thread.join();
        // The invalidation made the guest in this test's store: the next test starts without them.
        pelk::PelladromeAPI::resetForTesting();
        SdkTestFixture::TearDown();
    }

    static std::string Body(const std::string& name)
    {
        if (name == "garbage")
            return "<html>not json";
        if (name == "array")
            return "[1, 2]";
        if (name == "session")
            return R"({"success": false, "error": "session"})";
        if (name == "refused")
            return R"({"success": false, "error": "form"})";
        if (name == "cut")
            return R"({"success": true, "user_info": {"id": 7)";
        if (name == "huge")
            return std::string(16u * 1024u * 1024u, '{');
        return std::string(R"({"name": ")") + name + "\"}";
    }

    ioskit::URLRequest Request(const std::string& name) const
    {
        ioskit::URLRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/" + name;
        request.timeoutIntervalSeconds = 5;
        return request;
    }

    void Submit(const std::string& name, Outcome& outcome) const
    {
        pelk::PelkActiveUser::submitToHttpQueue(
            Request(name),
            [&outcome, name](long status, const Json& answer) {
                outcome.Add(name + ": success " + std::to_string(status) + " " + answer.dump());
            },
            [&outcome, name] { outcome.Add(name + ": failure"); });
    }

    std::vector<std::string> Order()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> order;
};

TEST_F(PelkSessionQueueTest, ChecksMadeBeforeTheStartGoOutInOrderOneAtATime)
{
    Outcome outcome;
    // The slow one first: the next is not sent before its answer came.
    Submit("slow", outcome);
    Submit("beta", outcome);
    Submit("alpha", outcome);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Order().empty());
    StartQueue();
    StartQueue();
    EXPECT_EQ(outcome.WaitFor(3), (std::vector<std::string>{R"(slow: success 200 {"name":"slow"})",
                                                            R"(beta: success 200 {"name":"beta"})",
                                                            R"(alpha: success 200 {"name":"alpha"})"}));
    EXPECT_EQ(Order(), (std::vector<std::string>{"slow", "slow answered", "beta", "alpha"}));
}

TEST_F(PelkSessionQueueTest, EachAnswerReachesTheHandlerItCallsFor)
{
    StartQueue();
    struct Case
    {
        const char* name;
        const char* heard;
    };
    const Case cases[] = {
        {"status", "status: failure"},
        {"garbage", "garbage: failure"},
        {"array", "array: failure"},
        {"refused", "refused: failure"},
        {"cut", "cut: failure"},
        {"huge", "huge: failure"},
    };
    for (const Case& each : cases)
    {
        Outcome outcome;
        Submit(each.name, outcome);
        EXPECT_EQ(outcome.WaitFor(1), std::vector<std::string>{each.heard}) << each.name;
    }
}

TEST_F(PelkSessionQueueTest, NoServerIsAFailure)
{
    StartQueue();
    Outcome outcome;
    ioskit::URLRequest request = Request("gone");
    // Port 1 of the loopback: nothing listens there, so no response comes.
    request.url = "http://127.0.0.1:1/gone";
    pelk::PelkActiveUser::submitToHttpQueue(request, [&outcome](long, const Json&) { outcome.Add("success"); },
                      [&outcome] { outcome.Add("failure"); });
    EXPECT_EQ(outcome.WaitFor(1), std::vector<std::string>{"failure"});
}

TEST_F(PelkSessionQueueTest, TheSessionErrorInvalidatesTheActiveUserAndCallsNeitherHandler)
{
    pelk::setDebug(true);
    StartQueue();
    Outcome outcome;
    Submit("session", outcome);
    Submit("after", outcome);
    // The one after it is answered, so the session answer has been judged by then.
    EXPECT_EQ(outcome.WaitFor(1), (std::vector<std::string>{R"(after: success 200 {"name":"after"})"}));
    pelk::PelkUtils::waitForCoreDataThread();
    pelk::writeHeldLines();
    bool cleared = false;
    for (const std::string& line : Log())
        cleared = cleared || line.find("Clearing out session cookies and active user") != std::string::npos;
    EXPECT_TRUE(cleared);
}
}
