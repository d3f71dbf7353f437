// Tests of the standard completion: which handler each result reaches, the ended session that reaches neither,
// and the session-ended hook.
#include "publisher_sdk/PelkHttpUtils.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using pelk::PelkHttpResult;
using pelk::PelkHttpResultRef;
using pelk::PelkUtils::Json;

// Runs completions built by errorHandlerBlock on made-up results and records which handler each
// one reaches. Result builds the input, the handlers or counters record the outcome, and Count
// searches the captured log for the lines that go with it. The session-ended hook is a plain
// function pointer, so it can only report through this file-level counter. The hook belongs to the
// class and outlives a test, so the fixture clears it and the counter around each test.
int s_SessionsEnded = 0;
void CountEndedSession()
{
    ++s_SessionsEnded;
}
// Leaves the counter alone, so a test that sets this hook second can tell from s_SessionsEnded
// which of the two hooks ran.
void OtherEndedSession()
{
}

class PelkHttpUtilsTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
        s_SessionsEnded = 0;
        // Null empties the slot. A hook left over from another test would cause the next one to be
        // refused, since a second hook is not accepted while one is set.
        pelk::PelkHttpUtils::setSessionEndedHandler(nullptr);
    }
    void TearDown() override
    {
        pelk::PelkHttpUtils::setSessionEndedHandler(nullptr);
        SdkTestFixture::TearDown();
    }

    // No status stands for a request that got no answer: there is no response and the error is
    // set. With a status, there is an HTTP response and no error, even for 500. An absent body
    // gives no data, while an empty body gives data of zero bytes.
    static PelkHttpResultRef Result(std::optional<int32_t> status, std::optional<std::string> body)
    {
        std::optional<ioskit::URLResponse> response;
        if (status)
        {
            response.emplace();
            response->isHTTP = true;
            response->statusCode = *status;
        }
        std::optional<std::vector<uint8_t>> data;
        if (body)
            data.emplace(body->begin(), body->end());
        std::optional<ioskit::Error> error;
        if (!status)
            error = ioskit::MakeURLError(ioskit::kURLErrorCannotConnectToHost);
        return std::make_shared<const PelkHttpResult>(response, data, error);
    }

    // Counts lines, not occurrences: a line holding the text twice counts once.
    static size_t Count(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : Log())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(PelkHttpUtilsTest, EachResultReachesOneHandlerAndAnEndedSessionNeither)
{
    pelk::PelkHttpUtils::setSessionEndedHandler(&CountEndedSession);
    struct Case
    {
        const char* name;
        std::optional<int32_t> status;
        std::optional<std::string> body;
        const char* reached;  // "success", "failure" or "neither"
        const char* json;     // the success handler's JSON, dumped
        int sessionsEnded;
    };
    // Only status 200 can succeed, and there only a boolean false in "success" turns the answer
    // into a failure; an absent key or the number 1 still succeeds. "error" matters only beside
    // that false, so {"error":"session"} alone is a success and leaves the hook uncalled.
    const Case cases[] = {
        {"success true", 200, R"({"success":true,"x":1})", "success", R"({"success":true,"x":1})", 0},
        {"success absent", 200, R"({"x":[1,2]})", "success", R"({"x":[1,2]})", 0},
        {"success a number", 200, R"({"success":1})", "success", R"({"success":1})", 0},
        {"success false, another error", 200, R"({"success":false,"error":"quota"})", "failure", "", 0},
        {"success false, no error", 200, R"({"success":false})", "failure", "", 0},
        {"success false, error no text", 200, R"({"success":false,"error":5})", "failure", "", 0},
        {"success false, ended session", 200, R"({"success":false,"error":"session"})", "neither", "", 1},
        {"ended session with success absent", 200, R"({"error":"session"})", "success", R"({"error":"session"})",
         0},
        {"status 500 with a JSON body", 500, R"({"success":true})", "failure", "", 0},
        {"status 201", 201, R"({"success":true})", "failure", "", 0},
        {"no response", std::nullopt, std::nullopt, "failure", "", 0},
        // A status-200 answer that is no JSON dictionary is no success.
        {"garbage", 200, "<html><body>no JSON</body></html>", "failure", "", 0},
        {"cut", 200, R"({"success":true,"user_i)", "failure", "", 0},
        {"array", 200, "[1,2,3]", "failure", "", 0},
        {"empty", 200, "", "failure", "", 0},
        {"no UTF-8", 200, std::string("{\"a\":\"\xFF\"}"), "failure", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_SessionsEnded = 0;
        // A list rather than a flag, so that a handler called twice, or both handlers called,
        // fails the comparison.
        std::vector<std::string> reached;
        std::string json;
        // Kept so that the handlers can compare pointers: they must be given this very result, not
        // an equal copy.
        const PelkHttpResultRef given = Result(c.status, c.body);
        const pelk::PelkHttpCompletion completion = pelk::PelkHttpUtils::errorHandlerBlock(
            [&](const PelkHttpResultRef& result, const Json& answer) {
                EXPECT_EQ(result, given);
                reached.push_back("success");
                json = answer.dump();
            },
            [&](const PelkHttpResultRef& result) {
                EXPECT_EQ(result, given);
                reached.push_back("failure");
            });
        completion(given);
        // "neither" becomes the empty list. The std::string is needed because == on two char
        // pointers would compare addresses.
        const std::vector<std::string> expected =
            std::string(c.reached) == "neither" ? std::vector<std::string>{} : std::vector<std::string>{c.reached};
        EXPECT_EQ(reached, expected);
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(s_SessionsEnded, c.sessionsEnded);
    }
    // Counted over all cases together: garbage, cut, array, empty and no UTF-8 make five. The
    // cases with status 500, status 201 or no response add no such line.
    EXPECT_EQ(Count("The answer of status 200 is no JSON dictionary; the request failed"), 5u);
}

TEST_F(PelkHttpUtilsTest, WithoutAFailureHandlerAFailureIsDropped)
{
    int successes = 0;
    // The failure handler is left out here. The four failures below take different ways: a bad
    // status, no response, an unreadable body and a refused answer.
    const pelk::PelkHttpCompletion completion =
        pelk::PelkHttpUtils::errorHandlerBlock([&](const PelkHttpResultRef&, const Json&) { ++successes; });
    completion(Result(500, "{}"));
    completion(Result(std::nullopt, std::nullopt));
    completion(Result(200, "garbage"));
    completion(Result(200, R"({"success":false,"error":"quota"})"));
    EXPECT_EQ(successes, 0);
    // The same completion can be called again after failures and still reports a success.
    completion(Result(200, R"({"success":true})"));
    EXPECT_EQ(successes, 1);
}

TEST_F(PelkHttpUtilsTest, AnEndedSessionWithoutItsHandlerSaysSoOnceAndTheHandlerIsSetOnce)
{
    const pelk::PelkHttpCompletion completion = pelk::PelkHttpUtils::errorHandlerBlock(
        [](const PelkHttpResultRef&, const Json&) { ADD_FAILURE() << "success"; },
        [](const PelkHttpResultRef&) { ADD_FAILURE() << "failure"; });
    const PelkHttpResultRef ended = Result(200, R"({"success":false,"error":"session"})");
    completion(ended);
    completion(ended);
    // A warning, written once.
    EXPECT_EQ(Count("> Required engine hook 'session ended: invalidateActiveUser' is not set; the call it serves "
                    "does nothing."),
              1u);
    // Counting the bare prefix shows that the missing hook gave the only warning of the test.
    EXPECT_EQ(Count("PELK WARN <"), 1u);

    pelk::PelkHttpUtils::setSessionEndedHandler(&CountEndedSession);
    pelk::PelkHttpUtils::setSessionEndedHandler(&OtherEndedSession);
    EXPECT_EQ(Count("The SDK hook 'session ended: invalidateActiveUser' is set already; the second one is refused"),
              1u);
    // The completion was built before the hook was set, so it must look the hook up when it is
    // called. A count of 1 also shows that the first hook was kept and that the two earlier calls
    // were not made up for.
    completion(ended);
    EXPECT_EQ(s_SessionsEnded, 1);
}
}
