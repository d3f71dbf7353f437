// Tests of the host's URL loading: URL parts, header and class checks, the texts, and the connection's own
// answers to challenges, its redirects and its use of the shared cache against the python test server on 127.0.0.1.
#include "kits/ios/ClassLookup.h"
#include "kits/ios/Clock.h"
#include "kits/ios/HTTPCookieStorage.h"
#include "kits/ios/HTTPHeaderBlock.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URL.h"
#include "kits/ios/URLCache.h"
#include "kits/ios/URLConnection.h"

#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace
{
TEST(URLParts, UserInformationIsTakenOutAndEverythingElseStays)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* scheme;
        std::optional<std::string> user;
        std::optional<std::string> password;
        const char* withoutUser;
    };
    const Case cases[] = {
        {"http://a:b@host:81/p?q=1#f", true, "http", "a", "b", "http://host:81/p?q=1#f"},
        {"HTTPS://us%40er:p%3Aw@127.0.0.1/x", true, "https", "us@er", "p:w", "HTTPS://127.0.0.1/x"},
        {"http://user@host/", true, "http", "user", std::nullopt, "http://host/"},
        {"http://user:@host/", true, "http", "user", "", "http://host/"},
        {"http://host/path@not-user", true, "http", std::nullopt, std::nullopt, "http://host/path@not-user"},
        {"http://a@b@host/", true, "http", "a@b", std::nullopt, "http://host/"},
        {"http://@host/", true, "http", "", std::nullopt, "http://host/"},
        {"http://:@host/", true, "http", "", "", "http://host/"},
        {"file:///tmp/a", true, "file", std::nullopt, std::nullopt, "file:///tmp/a"},
        {"mailto:x@y", true, "mailto", std::nullopt, std::nullopt, "mailto:x@y"},
        {"no scheme", false, "", std::nullopt, std::nullopt, ""},
        {"/just/a/path", false, "", std::nullopt, std::nullopt, ""},
        {"1http://host", false, "", std::nullopt, std::nullopt, ""},
        {"http://ho st/", false, "", std::nullopt, std::nullopt, ""},
        {"", false, "", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<ioskit::URL> url = ioskit::URL::WithString(c.text);
        ASSERT_EQ(url.has_value(), c.valid);
        if (!url)
            continue;
        EXPECT_EQ(url->Scheme(), c.scheme);
        EXPECT_EQ(url->User(), c.user);
        EXPECT_EQ(url->Password(), c.password);
        EXPECT_EQ(url->WithoutUserInfo().AbsoluteString(), c.withoutUser);
        EXPECT_FALSE(url->WithoutUserInfo().User().has_value());
        EXPECT_EQ(url->AbsoluteString(), c.text);
    }
}

TEST(HTTPHeaderBlock, FieldsKeepArrivalOrderAndRepeatedNamesJoinTheFirst)
{
    ioskit::HTTPHeaderBlock block;
    EXPECT_EQ(block.Add("HTTP/1.1 302 Found\r\n"), ioskit::HTTPHeaderBlock::Line::Status);
    block.Add("Location: /next\r\n");
    // A new block forgets the last one.
    EXPECT_EQ(block.Add("HTTP/1.1 200 OK\r\n"), ioskit::HTTPHeaderBlock::Line::Status);
    EXPECT_EQ(block.Add("X-Second: b\r\n"), ioskit::HTTPHeaderBlock::Line::Field);
    block.Add("X-First:a  \r\n");
    block.Add("x-second: c\r\n");
    block.Add("X-Folded: one\r\n");
    EXPECT_EQ(block.Add("\t two\r\n"), ioskit::HTTPHeaderBlock::Line::Field);
    EXPECT_EQ(block.Add("no colon here\r\n"), ioskit::HTTPHeaderBlock::Line::Ignored);
    EXPECT_EQ(block.Add(": no name\r\n"), ioskit::HTTPHeaderBlock::Line::Ignored);
    EXPECT_EQ(block.Add("X Blank: in the name\r\n"), ioskit::HTTPHeaderBlock::Line::Ignored);
    EXPECT_EQ(block.Add("X-Cr\r: in the name\r\n"), ioskit::HTTPHeaderBlock::Line::Ignored);
    EXPECT_EQ(block.Add("\r\n"), ioskit::HTTPHeaderBlock::Line::End);
    EXPECT_EQ(block.Status(), 200);
    const ioskit::HeaderFields expected = {{"X-Second", "b, c"}, {"X-First", "a"}, {"X-Folded", "one two"}};
    EXPECT_EQ(block.Fields(), expected);
    ASSERT_NE(block.Find("x-first"), nullptr);
    EXPECT_EQ(*block.Find("x-first"), "a");
    EXPECT_EQ(block.Find("Location"), nullptr);
}

TEST(HTTPHeaderBlock, StatusAndContentLengthAreReadOnlyWhenWellFormed)
{
    struct Case
    {
        const char* statusLine;
        int32_t status;
        std::vector<const char*> fields;
        int64_t contentLength;
    };
    const Case cases[] = {
        {"HTTP/1.1 404 Not Found", 404, {"Content-Length: 12"}, 12},
        {"HTTP/1.0 200", 200, {}, -1},
        {"HTTP/1.1 20 short", 0, {"Content-Length: -5"}, -1},
        {"HTTP/1.1 abc", 0, {"Content-Length: 12abc"}, -1},
        {"HTTP/2 204", 204, {"Content-Length: 99999999999999999999999"}, -1},
        {"HTTP/1.1 200 OK", 200, {"Content-Length: 10", "Transfer-Encoding: chunked"}, -1},
        {"HTTP/1.1 200 OK", 200, {"Content-Length: x"}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.statusLine);
        ioskit::HTTPHeaderBlock block;
        block.Add(c.statusLine);
        for (const char* field : c.fields)
            block.Add(field);
        EXPECT_EQ(block.Status(), c.status);
        EXPECT_EQ(block.ContentLength(), c.contentLength);
    }
}

TEST(URLHeaders, OnlyFieldsThatCannotSplitTheHeaderBlockAreSendable)
{
    struct Case
    {
        const char* name;
        const char* value;
        bool sendable;
    };
    const Case cases[] = {
        {"X-Plain", "value with: colon", true},
        {"X-Empty", "", true},
        {"", "v", false},
        {"X:Colon", "v", false},
        {"X Blank", "v", false},
        {"X-Line\n", "v", false},
        {"X-Value", "a\r\nInjected: 1", false},
        {"X-Value", "a\nb", false},
        {"X-Value", "a\rb", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " / " << c.value);
        EXPECT_EQ(ioskit::IsSendableHeaderField(c.name, c.value), c.sendable);
    }
}

TEST(URLTexts, ReasonsAreLowerCaseAndEveryFailureKindHasItsDescription)
{
    const std::pair<int32_t, const char*> reasons[] = {
        {404, "not found"}, {500, "internal server error"}, {302, "found"}, {401, "unauthorized"},
        {418, "client error"}, {599, "server error"}, {299, "success"}, {0, "unknown status"},
    };
    for (const auto& [status, reason] : reasons)
        EXPECT_EQ(ioskit::LocalizedStringForStatusCode(status), reason) << status;

    const ioskit::URLErrorCode codes[] = {
        ioskit::kURLErrorTimedOut, ioskit::kURLErrorUnsupportedURL, ioskit::kURLErrorCannotConnectToHost,
        ioskit::kURLErrorHTTPTooManyRedirects, ioskit::kURLErrorUserCancelledAuthentication,
        ioskit::kURLErrorFileDoesNotExist, ioskit::kURLErrorServerCertificateUntrusted};
    std::set<std::string> descriptions;
    for (ioskit::URLErrorCode code : codes)
    {
        const ioskit::Error error = ioskit::MakeURLError(code);
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.domain, ioskit::kURLErrorDomain);
        ASSERT_TRUE(error.localizedDescription.has_value());
        descriptions.insert(*error.localizedDescription);
    }
    // One description per kind, none borrowed from another.
    EXPECT_EQ(descriptions.size(), std::size(codes));
}

TEST(ClassLookup, SubclassesAndProtocolsFollowTheSuperclassChain)
{
    auto make = [] { return static_cast<void*>(nullptr); };
    ioskit::RegisterClass({"LookupBase", "", {"LookupProtocol"}, make});
    ioskit::RegisterClass({"LookupMiddle", "LookupBase", {}, make});
    ioskit::RegisterClass({"LookupLeaf", "LookupMiddle", {"LeafProtocol"}, make});
    ioskit::RegisterClass({"LookupLoopA", "LookupLoopB", {}, make});
    ioskit::RegisterClass({"LookupLoopB", "LookupLoopA", {}, make});
    EXPECT_TRUE(ioskit::IsSubclassOfClass("LookupLeaf", "LookupBase"));
    EXPECT_TRUE(ioskit::IsSubclassOfClass("LookupBase", "LookupBase"));
    EXPECT_FALSE(ioskit::IsSubclassOfClass("LookupBase", "LookupLeaf"));
    EXPECT_FALSE(ioskit::IsSubclassOfClass("Unknown", "LookupBase"));
    EXPECT_TRUE(ioskit::ClassConformsToProtocol("LookupLeaf", "LookupProtocol"));
    EXPECT_TRUE(ioskit::ClassConformsToProtocol("LookupLeaf", "LeafProtocol"));
    EXPECT_FALSE(ioskit::ClassConformsToProtocol("LookupMiddle", "LeafProtocol"));
    // A registered cycle ends the walk.
    EXPECT_FALSE(ioskit::IsSubclassOfClass("LookupLoopA", "LookupBase"));
    ioskit::UnregisterClass("LookupMiddle");
    EXPECT_EQ(ioskit::ClassFromString("LookupMiddle"), nullptr);
    EXPECT_FALSE(ioskit::IsSubclassOfClass("LookupLeaf", "LookupBase"));
    for (const char* name : {"LookupBase", "LookupLeaf", "LookupLoopA", "LookupLoopB"})
        ioskit::UnregisterClass(name);
}

// A delegate that records its messages and answers challenges as told.
class Recorder : public ioskit::URLConnectionDelegate
{
public:
    void DidReceiveResponse(ioskit::URLConnection&, const ioskit::URLResponse& response) override
    {
        messages.push_back("response " + std::to_string(response.statusCode));
    }
    void DidReceiveData(ioskit::URLConnection&, const uint8_t* bytes, size_t length) override
    {
        body.append(reinterpret_cast<const char*>(bytes), length);
    }
    void DidFinishLoading(ioskit::URLConnection&) override
    {
        messages.push_back("finish");
        ended = true;
    }
    void DidFailWithError(ioskit::URLConnection&, const ioskit::Error& error) override
    {
        messages.push_back("fail " + std::to_string(error.code));
        ended = true;
    }
    void WillSendRequestForAuthenticationChallenge(ioskit::URLConnection&,
                                                   ioskit::URLAuthenticationChallenge& challenge) override
    {
        messages.push_back("challenge " + challenge.protectionSpace().authenticationMethod);
        if (cancelChallenges)
            challenge.Cancel();
        // Otherwise unanswered: default handling.
    }

    std::vector<std::string> messages;
    std::string body;
    bool ended = false;
    bool cancelChallenges = false;
};


// Counts what curl allocates through the kit's allocator hook.
std::atomic<int64_t> gCurlAllocations{0};
const ioskit::URLLoadingAllocator kCountingAllocator = {
    [](size_t size) { ++gCurlAllocations; return std::malloc(size); },
    [](void* pointer) { std::free(pointer); },
    [](void* pointer, size_t size) { ++gCurlAllocations; return std::realloc(pointer, size); },
    [](const char* text) { ++gCurlAllocations; return strdup(text); },
    [](size_t count, size_t size) { ++gCurlAllocations; return std::calloc(count, size); },
};

class URLConnectionTest : public testing::Test
{
protected:
    // A GET of the URL reported to the recorder.
    static std::shared_ptr<ioskit::URLConnection> Load(const std::string& url, Recorder& recorder)
    {
        ioskit::URLRequest request;
        request.url = url;
        return ioskit::URLConnection::WithRequest(request, &recorder);
    }

    void SetUp() override
    {
        ioskit::UseRealTime();
        // Only before the first connection of the process; every connection test sets it, so one of them is first.
        ioskit::SetURLLoadingAllocator(kCountingAllocator);
    }
    void TearDown() override
    {
        ioskit::SetURLLoadingSettings({});
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 2.0));
    }
};

TEST_F(URLConnectionTest, AnUnansweredPasswordChallengeDeliversTheRefusedResponse)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    Recorder recorder;
    auto connection = Load(server.Url("/auth-never"), recorder);
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 10.0));
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{std::string("challenge ") +
                                                               ioskit::kAuthenticationMethodHTTPBasic,
                                                           "response 401", "finish"}));
    EXPECT_EQ(recorder.body, "denied");
    EXPECT_FALSE(connection->IsRunning());
}

TEST_F(URLConnectionTest, ServerTrustIsAskedAfterTheChainPassedAndACancelEndsTheConnection)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::URLLoadingSettings settings;
    settings.extraCAFile = server.CAFile();
    ioskit::SetURLLoadingSettings(settings);

    const std::string trust = std::string("challenge ") + ioskit::kAuthenticationMethodServerTrust;
    for (bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "cancelled" : "default handling");
        Recorder recorder;
        recorder.cancelChallenges = cancel;
        auto connection = Load(server.Url("/bytes?count=3"), recorder);
        ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 10.0));
        if (cancel)
            EXPECT_EQ(recorder.messages, (std::vector<std::string>{trust, "fail -1012"}));
        else
            EXPECT_EQ(recorder.messages, (std::vector<std::string>{trust, "response 200", "finish"}));
    }
}

TEST_F(URLConnectionTest, TransfersAllocateThroughTheAllocatorSetFirst)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const int64_t before = gCurlAllocations;
    Recorder recorder;
    auto connection = Load(server.Url("/bytes?count=100"), recorder);
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 10.0));
    EXPECT_EQ(recorder.body.size(), 100u);
    EXPECT_GT(gCurlAllocations.load(), before);
    // Memory curl holds must go back where it came from: once a connection started, the allocator stays.
    EXPECT_FALSE(ioskit::SetURLLoadingAllocator(kCountingAllocator));
}

TEST_F(URLConnectionTest, ACancelledConnectionTellsNothingMore)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    Recorder recorder;
    auto connection = Load(server.Url("/paced?pieces=3&size=10&delay=50"), recorder);
    connection->Cancel();
    EXPECT_FALSE(connection->IsRunning());
    RunMainLoopUntil([] { return false; }, 0.4);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(recorder.body, "");
}
// On virtual time the clock stands while connections are in flight: their responses arrive before any later timer
// (a frame) on every run, however long the transfer takes in real time.
TEST_F(URLConnectionTest, OnVirtualTimeTheClockStandsWhileConnectionsAreInFlight)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::UseVirtualTime(50.0);
    bool timerFired = false;
    ioskit::RunLoop::Main().PerformAfterDelay(0.01, [&] { timerFired = true; });
    Recorder slow;
    Recorder slower;
    auto first = Load(server.Url("/paced?pieces=2&size=10&delay=40"), slow);
    auto second = Load(server.Url("/paced?pieces=3&size=20&delay=40"), slower);
    ASSERT_TRUE(RunMainLoopUntil([&] { return slow.ended && slower.ended; }, 10.0));
    EXPECT_EQ(ioskit::RunLoop::Main().Now(), 50.0);
    EXPECT_FALSE(timerFired) << "the timer 10 ms on fired while 120 ms of transfers ran";
    EXPECT_EQ(slow.body.size(), 20u);
    EXPECT_EQ(slower.body.size(), 60u);
    // With nothing in flight the clock moves on to the timer.
    EXPECT_TRUE(RunMainLoopUntil([&] { return timerFired; }, 2.0));
    EXPECT_NEAR(ioskit::RunLoop::Main().Now(), 50.01, 1e-9);
    ioskit::RunLoop::Main().Reset();
    ioskit::UseRealTime();
}

// A transfer's time limit runs on the machine's clock. On virtual time a short one would fail a slow answer only on
// a busy machine, so there it is at least the long limit; a longer one stays, and real time keeps every limit.
TEST_F(URLConnectionTest, OnVirtualTimeAShortTimeLimitBecomesTheLongOne)
{
    EXPECT_EQ(ioskit::URLTransferTimeLimit(2.0), 2.0);
    ioskit::UseVirtualTime(50.0);
    EXPECT_EQ(ioskit::URLTransferTimeLimit(2.0), ioskit::kVirtualTimeTransferLimitSeconds);
    EXPECT_EQ(ioskit::URLTransferTimeLimit(ioskit::kVirtualTimeTransferLimitSeconds + 30.0),
              ioskit::kVirtualTimeTransferLimitSeconds + 30.0);
    ioskit::UseRealTime();
}

// An answer that pauses 300 ms between its pieces, under a 100 ms idle limit: on real time the connection and the
// synchronous send both time out; on virtual time both get the whole body, as a slow machine must not change what a
// run sees.
TEST_F(URLConnectionTest, OnVirtualTimeASlowAnswerArrivesWhereRealTimeTimesItOut)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::string url = server.Url("/paced?pieces=2&size=10&delay=300");
    for (const bool virtualTime : {false, true})
    {
        SCOPED_TRACE(virtualTime ? "virtual time" : "real time");
        if (virtualTime)
            ioskit::UseVirtualTime(50.0);
        ioskit::URLLoadingSettings settings;
        settings.idleTimeoutSeconds = 0.1;
        ioskit::SetURLLoadingSettings(settings);
        Recorder recorder;
        auto connection = Load(url, recorder);
        ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 10.0));
        ioskit::URLRequest request;
        request.url = url;
        request.timeoutIntervalSeconds = 0.1;
        ioskit::URLResponse response;
        std::vector<uint8_t> body;
        ioskit::Error error;
        const bool answered = ioskit::URLConnection::SendSynchronousRequest(request, response, body, &error);
        if (virtualTime)
        {
            EXPECT_EQ(recorder.messages.back(), "finish");
            EXPECT_EQ(recorder.body.size(), 20u);
            EXPECT_TRUE(answered);
            EXPECT_EQ(body.size(), 20u);
        }
        else
        {
            EXPECT_EQ(recorder.messages.back(), "fail " + std::to_string(ioskit::kURLErrorTimedOut));
            EXPECT_FALSE(answered);
            EXPECT_EQ(error.code, ioskit::kURLErrorTimedOut);
        }
        ioskit::RunLoop::Main().Reset();
        ioskit::UseRealTime();
    }
}

// The synchronous send blocks its own thread only; on virtual time the main loop's clock stands until it is done,
// so a timer due meanwhile fires after the answer is in, however long the send takes in real time. A bare
// loopback listener answers: the connection it accepts shows the send (and so its hold) has begun.
TEST_F(URLConnectionTest, ASynchronousSendOnAnotherThreadHoldsTheVirtualClock)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ioskit::UseVirtualTime(50.0);
    ioskit::URLRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/held";
    request.timeoutIntervalSeconds = 20.0;
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    bool answered = false;
    std::thread sender([&] { answered = ioskit::URLConnection::SendSynchronousRequest(request, response, body); });
    const int connection = accept(listener, nullptr, nullptr);
    if (connection < 0)
    {
        ADD_FAILURE() << "the send never connected";
        close(listener);
        sender.join();
        return;
    }
    std::atomic<bool> replying{false};
    bool timerFired = false;
    bool replyingWhenTimerFired = false;
    ioskit::RunLoop::Main().PerformAfterDelay(1.0, [&] {
        timerFired = true;
        replyingWhenTimerFired = replying.load();
    });
    std::thread replier([&] {
        char head[4096];
        std::string received;
        while (received.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t got = recv(connection, head, sizeof head, 0);
            if (got <= 0)
                break;
            received.append(head, static_cast<size_t>(got));
        }
        // Real time passes before the answer; the virtual clock must not.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        replying.store(true);
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(connection);
    });
    ioskit::RunLoop::Main().RunUntil(52.0, [&] { return timerFired; });
    replier.join();
    sender.join();
    close(listener);
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(replyingWhenTimerFired) << "the clock moved to the timer while the send waited for its answer";
    EXPECT_TRUE(answered);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(std::string(body.begin(), body.end()), "hello");
    ioskit::RunLoop::Main().Reset();
    ioskit::UseRealTime();
}

TEST_F(URLConnectionTest, ASynchronousSendWithoutAServerGivesNoResponseAndTheRefusal)
{
    ioskit::URLRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/";
    request.timeoutIntervalSeconds = 5.0;
    ioskit::URLResponse response;
    response.statusCode = 99;
    std::vector<uint8_t> body = {1, 2, 3};
    ioskit::Error error;
    EXPECT_FALSE(ioskit::URLConnection::SendSynchronousRequest(request, response, body, &error));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_FALSE(response.isHTTP);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(error.domain, ioskit::kURLErrorDomain);
    EXPECT_EQ(error.code, ioskit::kURLErrorCannotConnectToHost);
    EXPECT_EQ(error.localizedDescription, std::optional<std::string>("The server refused the connection."));
}

TEST_F(URLConnectionTest, ASynchronousSendOfACutAnswerIsALostConnection)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::URLRequest request;
    request.url = server.Url("/bad/truncated");
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    ioskit::Error error;
    EXPECT_FALSE(ioskit::URLConnection::SendSynchronousRequest(request, response, body, &error));
    EXPECT_EQ(error.code, ioskit::kURLErrorNetworkConnectionLost);
    EXPECT_EQ(response.statusCode, 0);
}

// The body of a GET made by a connection.
std::string LoadBody(const ioskit::URLRequest& request)
{
    Recorder recorder;
    std::shared_ptr<ioskit::URLConnection> connection = ioskit::URLConnection::WithRequest(request, &recorder);
    EXPECT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 20.0));
    return recorder.body;
}

// The Cookie field the echo route received; empty when none came.
std::string EchoedCookie(const std::string& body)
{
    const nlohmann::json echo = nlohmann::json::parse(body, nullptr, false);
    if (!echo.is_object())
        return "no echo";
    for (const auto& field : echo["headers"])
        if (field[0] == "Cookie")
            return field[1].get<std::string>();
    return "";
}

TEST_F(URLConnectionTest, AConnectionKeepsARedirectsCookiesAndSendsThemNextTime)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::HTTPCookieStorage::Shared().RemoveAllCookies();
    ioskit::URLRequest request;
    request.url = server.Url("/set-cookie?c=first%3D1%3B%20Path%3D%2F&c=second%3Dtwo%3B%20Path%3D%2Fecho&to=%2Fecho");
    // Nothing stored yet when the redirect's target is asked.
    EXPECT_EQ(EchoedCookie(LoadBody(request)), "");
    const std::vector<ioskit::HTTPCookie> cookies = ioskit::HTTPCookieStorage::Shared().Cookies();
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].domain, "127.0.0.1");
    request.url = server.Url("/echo/x");
    EXPECT_EQ(EchoedCookie(LoadBody(request)), "second=two; first=1");
    // A request that brings its own Cookie field sends only that.
    request.SetValueForHTTPHeaderField("mine=1", "Cookie");
    EXPECT_EQ(EchoedCookie(LoadBody(request)), "mine=1");
    ioskit::HTTPCookieStorage::Shared().RemoveAllCookies();
}

TEST_F(URLConnectionTest, ASynchronousSendSharesTheStorage)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::HTTPCookieStorage::Shared().RemoveAllCookies();
    ioskit::URLRequest request;
    request.url = server.Url("/set-cookie?c=sync%3D1&to=%2Fecho");
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    ASSERT_TRUE(ioskit::URLConnection::SendSynchronousRequest(request, response, body));
    request.url = server.Url("/echo");
    ASSERT_TRUE(ioskit::URLConnection::SendSynchronousRequest(request, response, body));
    EXPECT_EQ(EchoedCookie(std::string(body.begin(), body.end())), "sync=1");
    // The asynchronous connection sees what the synchronous send kept.
    EXPECT_EQ(EchoedCookie(LoadBody(request)), "sync=1");
    ioskit::HTTPCookieStorage::Shared().RemoveAllCookies();
}
}

namespace
{
// Hears the requests as they go out and each redirect, besides what the recorder hears.
class RedirectRecorder : public Recorder
{
public:
    void WillSendRequest(ioskit::URLConnection&, const ioskit::URLRequest& request,
                         const ioskit::URLResponse* redirectResponse) override
    {
        if (redirectResponse == nullptr)
            messages.push_back("send " + request.httpMethod + " " + request.url);
        else
            messages.push_back("redirect " + std::to_string(redirectResponse->statusCode) + " from " +
                               redirectResponse->url + " to " + request.httpMethod + " " + request.url);
    }
};
}

TEST_F(URLConnectionTest, TheDelegateHearsTheFirstRequestAndEachRedirectBeforeTheFinalResponse)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // A POST becomes a GET at the 303; the fragment of the first URL goes with every target that brings none.
    ioskit::URLRequest request;
    request.httpMethod = "POST";
    request.httpBody = {'x'};
    request.url = server.Url("/redirect?chain=307,303&to=%2Fecho%2Fend#/panel");
    RedirectRecorder recorder;
    auto connection = ioskit::URLConnection::WithRequest(request, &recorder);
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 10.0));
    // The server's chain ends with a 302 of its own. The transfer reports the first address with its fragment.
    const std::string second = server.Url("/redirect?chain=303&to=%2Fecho%2Fend");
    const std::string third = server.Url("/redirect?chain=&to=%2Fecho%2Fend");
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"send POST " + request.url,
                                        "redirect 307 from " + request.url + " to POST " + second + "#/panel",
                                        "redirect 303 from " + second + " to GET " + third + "#/panel",
                                        "redirect 302 from " + third + " to GET " + server.Url("/echo/end#/panel"),
                                        "response 200", "finish"}));
    EXPECT_EQ(nlohmann::json::parse(recorder.body)["method"], "GET");
}

TEST_F(URLConnectionTest, ARedirectLoopFailsAtTheHopLimitAfterEachHopWasTold)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::URLLoadingSettings settings;
    settings.maxRedirects = 3;
    ioskit::SetURLLoadingSettings(settings);
    RedirectRecorder recorder;
    auto connection = Load(server.Url("/loop"), recorder);
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.ended; }, 10.0));
    const std::string hop = "redirect 302 from " + server.Url("/loop") + " to GET " + server.Url("/loop");
    const std::string failure = "fail " + std::to_string(ioskit::kURLErrorHTTPTooManyRedirects);
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"send GET " + server.Url("/loop"), hop, hop, hop, failure}));
}

TEST_F(URLConnectionTest, ACancelAtARedirectStopsTheConnection)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    class Canceller : public RedirectRecorder
    {
    public:
        void WillSendRequest(ioskit::URLConnection& connection, const ioskit::URLRequest& request,
                             const ioskit::URLResponse* redirectResponse) override
        {
            RedirectRecorder::WillSendRequest(connection, request, redirectResponse);
            if (redirectResponse != nullptr)
                connection.Cancel();
        }
    } recorder;
    auto connection = Load(server.Url("/redirect-to?url=%2Fecho"), recorder);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !connection->IsRunning(); }, 10.0));
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1], "redirect 302 from " + server.Url("/redirect-to?url=%2Fecho") + " to GET " +
                                        server.Url("/echo"));
    EXPECT_FALSE(recorder.ended);
}

namespace
{
// Connections through the shared cache against the test server, on virtual time so ages are exact.
class URLCacheConnectionTest : public URLConnectionTest
{
protected:
    struct Answer
    {
        int32_t status = 0;
        std::string body;
        bool ended = false;
        bool failed = false;
    };
    class Collector : public ioskit::URLConnectionDelegate
    {
    public:
        explicit Collector(Answer& answer) : m_Answer(answer) {}
        void DidReceiveResponse(ioskit::URLConnection&, const ioskit::URLResponse& response) override
        {
            m_Answer.status = response.statusCode;
            m_Answer.body.clear();
        }
        void DidReceiveData(ioskit::URLConnection&, const uint8_t* bytes, size_t length) override
        {
            m_Answer.body.append(reinterpret_cast<const char*>(bytes), length);
        }
        void DidFinishLoading(ioskit::URLConnection&) override { m_Answer.ended = true; }
        void DidFailWithError(ioskit::URLConnection&, const ioskit::Error&) override
        {
            m_Answer.ended = m_Answer.failed = true;
        }

    private:
        Answer& m_Answer;
    };

    void SetUp() override
    {
        URLConnectionTest::SetUp();
        ASSERT_TRUE(m_Server.Running()) << m_Server.Error();
        ioskit::URLCache::Shared().Reset();
        ioskit::UseVirtualTime(100.0);
    }
    void TearDown() override
    {
        ioskit::URLCache::Shared().Reset();
        ioskit::RunLoop::Main().Reset();
        ioskit::UseRealTime();
        URLConnectionTest::TearDown();
    }

    Answer Fetch(ioskit::URLRequest request)
    {
        Answer answer;
        Collector collector(answer);
        auto connection = ioskit::URLConnection::WithRequest(request, &collector);
        EXPECT_TRUE(RunMainLoopUntil([&] { return answer.ended; }, 10.0));
        return answer;
    }
    Answer Fetch(const std::string& path)
    {
        ioskit::URLRequest request;
        request.url = m_Server.Url(path);
        return Fetch(request);
    }
    nlohmann::json Count(const std::string& name)
    {
        return nlohmann::json::parse(Fetch("/cache-count?name=" + name).body);
    }

    HttpTestServer m_Server;
};

TEST_F(URLCacheConnectionTest, AFreshResponseAnswersWithoutTheServerUntilItIsStale)
{
    const std::string path = "/cache?name=fresh&cc=max-age%3D60";
    EXPECT_EQ(Fetch(path).body, "fresh #1");
    ioskit::SetVirtualSeconds(159.0);
    const Answer cached = Fetch(path + "#/route");
    EXPECT_EQ(cached.status, 200);
    EXPECT_EQ(cached.body, "fresh #1");
    EXPECT_EQ(Count("fresh")["count"], 1);
    ioskit::SetVirtualSeconds(161.0);
    EXPECT_EQ(Fetch(path).body, "fresh #2");
    EXPECT_EQ(Count("fresh")["count"], 2);
}

TEST_F(URLCacheConnectionTest, MaxAgeZeroRevalidatesAndA304DeliversTheKeptBody)
{
    const std::string path = "/cache?name=etag&cc=max-age%3D600&etag=%22v1%22";
    EXPECT_EQ(Fetch(path).body, "etag #1");
    ioskit::URLRequest revalidating;
    revalidating.url = m_Server.Url(path);
    revalidating.SetValueForHTTPHeaderField("max-age=0", "Cache-Control");
    const Answer answer = Fetch(revalidating);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "etag #1");
    const nlohmann::json count = Count("etag");
    EXPECT_EQ(count["count"], 2);
    EXPECT_EQ(count["conditional"], 1);
    bool sentValidator = false;
    for (const auto& field : count["lastHeaders"])
        sentValidator = sentValidator || (field[0] == "If-None-Match" && field[1] == "\"v1\"");
    EXPECT_TRUE(sentValidator);
}

TEST_F(URLCacheConnectionTest, TheReloadIgnoringPolicyBypassesTheCacheAndItsAnswerIsKept)
{
    const std::string path = "/cache?name=bypass&cc=max-age%3D600";
    EXPECT_EQ(Fetch(path).body, "bypass #1");
    ioskit::URLRequest bypassing;
    bypassing.url = m_Server.Url(path);
    bypassing.cachePolicy = ioskit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    EXPECT_EQ(Fetch(bypassing).body, "bypass #2");
    EXPECT_EQ(Fetch(path).body, "bypass #2");
    EXPECT_EQ(Count("bypass")["count"], 2);
    // Answers the server lets no one keep go out every time.
    EXPECT_EQ(Fetch("/cache?name=plain").body, "plain #1");
    EXPECT_EQ(Fetch("/cache?name=plain").body, "plain #2");
}
}
