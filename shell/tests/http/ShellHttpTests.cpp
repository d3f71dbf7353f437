// Web requests end to end: the engine's request over the shell's connection and the host's URL loading, against
// the python test server on 127.0.0.1 (nothing of HTTP is mocked). A recording delegate class, chosen by name,
// notes every connection message and the thread it came on.
#include "core/WWW.h"

#include "core/ThreadID.h"
#include "kits/ios/ClassLookup.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"
#include "network/iPhoneWWW.h"
#include "shell/ShellHttp.h"
#include "shell/TavixWWWConnectionDelegate.h"
#include "shell/TavixWWWRequestProvider.h"
#include "kits/ios/OperationQueue.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace
{
// What reached the recording delegates, in order.
std::vector<std::string> gMessages;
std::atomic<bool> gMessageOffMainThread{false};
size_t gDataMessages = 0;

void Note(const std::string& message)
{
    if (!IsMainThread())
        gMessageOffMainThread = true;
    gMessages.push_back(message);
}

class RecordingDelegate : public TavixWWWConnectionDelegate
{
public:
    void DidReceiveResponse(ioskit::URLConnection& connection, const ioskit::URLResponse& response) override
    {
        // The status the engine is told: 200 for a response that is not HTTP.
        TavixWWWConnectionDelegate::DidReceiveResponse(connection, response);
        Note("response " + std::to_string(_status));
    }
    void DidReceiveData(ioskit::URLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        if (!IsMainThread())
            gMessageOffMainThread = true;
        ++gDataMessages;
        TavixWWWConnectionDelegate::DidReceiveData(connection, bytes, length);
    }
    void DidSendBodyData(ioskit::URLConnection& connection, int64_t written, int64_t total, int64_t expected) override
    {
        Note("upload " + std::to_string(total) + "/" + std::to_string(expected));
        TavixWWWConnectionDelegate::DidSendBodyData(connection, written, total, expected);
    }
    void DidFinishLoading(ioskit::URLConnection& connection) override
    {
        Note("finish");
        TavixWWWConnectionDelegate::DidFinishLoading(connection);
    }
    void DidFailWithError(ioskit::URLConnection& connection, const ioskit::Error& error) override
    {
        Note("fail " + std::to_string(error.code));
        TavixWWWConnectionDelegate::DidFailWithError(connection, error);
    }
    void WillSendRequestForAuthenticationChallenge(ioskit::URLConnection& connection,
                                                   ioskit::URLAuthenticationChallenge& challenge) override
    {
        Note("challenge " + challenge.protectionSpace().authenticationMethod + " " +
             std::to_string(challenge.previousFailureCount()));
        TavixWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(connection, challenge);
    }
};

constexpr const char* kRecordingDelegate = "RecordingWWWConnectionDelegate";

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


std::string Body(WWW* request)
{
    const uint8_t* bytes = request->DataBytes();
    return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), request->DataLength());
}

std::string Error(WWW* request)
{
    const char* text = request->ErrorText();
    return text != nullptr ? text : "";
}

std::string Description(ioskit::URLErrorCode code)
{
    return *ioskit::MakeURLError(code).localizedDescription;
}

// The received header fields of an echo reply with that name (exact spelling), in order.
std::vector<std::string> EchoedValues(const nlohmann::json& echo, const std::string& name)
{
    std::vector<std::string> values;
    for (const auto& header : echo["headers"])
    {
        if (header[0] == name)
            values.push_back(header[1]);
    }
    return values;
}

std::vector<std::string> EchoedNames(const nlohmann::json& echo)
{
    std::vector<std::string> names;
    for (const auto& header : echo["headers"])
        names.push_back(header[0]);
    return names;
}

std::string ToHex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes)
    {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

// Byte i of the server's pattern bodies.
bool IsPattern(const uint8_t* bytes, size_t count, size_t start = 0)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (bytes[i] != static_cast<uint8_t>((start + i) % 251))
            return false;
    }
    return true;
}
}

class ShellHttpTest : public testing::Test
{
public:
    void SetUp() override
    {
        SetShellHttpCalls(MakeShellHttpCalls());
        // As the player wires it: curl's memory under the engine's curl label (before the first connection).
        InstallShellHttpMemory();
        ioskit::RegisterClass({kRecordingDelegate, kTavixWWWConnectionDelegateClass, {}, [] {
                                   TavixWWWConnectionDelegate* delegate = new RecordingDelegate();
                                   return static_cast<void*>(delegate);
                               }});
        ShellHttpClassNames names;
        names.delegateClassName = kRecordingDelegate;
        SetShellHttpClassNames(names);
        ioskit::URLLoadingSettings settings;
        settings.idleTimeoutSeconds = 10.0;  // a hang fails the test instead of running it into its limit
        ioskit::SetURLLoadingSettings(settings);
        gMessages.clear();
        gDataMessages = 0;
        gMessageOffMainThread = false;
    }

    void TearDown() override
    {
        for (WWW* request : requests)
            WWW::Release(request);
        requests.clear();
        // Released requests cancel their connections; the loader lets them go at its next pass.
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 2.0));
        EXPECT_FALSE(gMessageOffMainThread);
        EXPECT_EQ(log.Count("must be called on the main thread"), 0);
        ioskit::SetURLLoadingSettings({});
        SetShellHttpClassNames({});
        SetShellHttpCalls({});
    }

    iPhoneWWW* Start(const std::string& url, const WWWHeaders& headers = {}, const std::vector<uint8_t>* post = nullptr,
                     int32_t postLength = -1)
    {
        WWW* request = WWW::StartRequest(url.c_str(), post != nullptr ? post->data() : nullptr, postLength, headers,
                                         false, 0, 0);
        requests.push_back(request);
        return static_cast<iPhoneWWW*>(request);
    }

    bool RunUntilDone(WWW* request, double seconds = 10.0)
    {
        return RunMainLoopUntil([request] { return WWW::IsDone(request); }, seconds);
    }

    void ReleaseNow(WWW* request)
    {
        std::erase(requests, request);
        WWW::Release(request);
    }

    std::vector<WWW*> requests;
    LogCapture log;
};

TEST_F(ShellHttpTest, RequestsArriveAsTheServerReceivedThem)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    std::vector<uint8_t> body(3000);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);  // NUL and 0xFF bytes included
    const std::vector<uint8_t> shortBody = {'a', 'b'};

    struct Case
    {
        const char* name;
        std::string url;
        WWWHeaders headers;
        const std::vector<uint8_t>* post;
        int32_t postLength;
        std::string method;
        std::string requestLine;
        std::string bodyHex;
        std::vector<std::string> versionHeader;
    };
    const std::string port = std::to_string(server.Port());
    const Case cases[] = {
        {"get", server.Url("/echo/get?x=1"), {}, nullptr, -1, "GET", "GET /echo/get?x=1 HTTP/1.1", "", {"1.0.0f1"}},
        {"post", server.Url("/echo/post"), {{"Content-Length", "5"}, {"Content-Type", "application/octet-stream"}},
         &body, 3000, "POST", "POST /echo/post HTTP/1.1", ToHex(body), {"1.0.0f1"}},
        {"post of length 0", server.Url("/echo/zero"), {}, &shortBody, 0, "GET", "GET /echo/zero HTTP/1.1", "",
         {"1.0.0f1"}},
        {"post of length -1", server.Url("/echo/none"), {}, &shortBody, -1, "GET", "GET /echo/none HTTP/1.1",
         "", {"1.0.0f1"}},
        {"upper-case scheme", "HTTP://127.0.0.1:" + port + "/echo/upper", {}, nullptr, -1, "GET",
         "GET /echo/upper HTTP/1.1", "", {}},
        {"caller's version", server.Url("/echo/own"), {{"X-Tavix-Version", "mine"}, {"x-tavix-version", "lower"}},
         nullptr, -1, "GET", "GET /echo/own HTTP/1.1", "", {"1.0.0f1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        iPhoneWWW* request = Start(c.url, c.headers, c.post, c.postLength);
        ASSERT_TRUE(RunUntilDone(request));
        ASSERT_EQ(Error(request), "");
        const nlohmann::json echo = nlohmann::json::parse(Body(request));
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(echo["requestLine"], c.requestLine);
        EXPECT_EQ(echo["bodyHex"], c.bodyHex);
        EXPECT_EQ(EchoedValues(echo, "X-Tavix-Version"), c.versionHeader);
        EXPECT_TRUE(EchoedValues(echo, "Expect").empty());
        if (c.post != nullptr && c.method == "POST")
        {
            EXPECT_EQ(EchoedValues(echo, "Content-Length"), std::vector<std::string>{std::to_string(c.post->size())});
        }
        if (std::string(c.name) == "caller's version")
        {
            EXPECT_EQ(EchoedValues(echo, "x-tavix-version"), std::vector<std::string>{"lower"});
        }
    }
}

TEST_F(ShellHttpTest, HeadersGoOutInTheTablesOrderAndUnsafeOnesStayBehindNamed)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    LogCapture log;
    const WWWHeaders headers = {
        {"A-First", "1"},
        {"B-Second", "2"},
        {"C-Bad\r\nInjected", "x"},
        {"C-Third", "3"},
        {"D-Value", "v\r\nInjected: yes"},
        {"", "empty name"},
        {"E:Colon", "x"},
        {"Z-Last", "4"},
    };
    iPhoneWWW* request = Start(server.Url("/echo"), headers);
    ASSERT_TRUE(RunUntilDone(request));
    ASSERT_EQ(Error(request), "");
    const nlohmann::json echo = nlohmann::json::parse(Body(request));
    std::vector<std::string> ours;
    for (const std::string& name : EchoedNames(echo))
    {
        if (name.size() > 2 && name[1] == '-' && name != "X-Tavix-Version")
            ours.push_back(name);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"A-First", "B-Second", "C-Third", "Z-Last"}));
    EXPECT_TRUE(EchoedValues(echo, "Injected").empty());
    EXPECT_TRUE(EchoedValues(echo, "D-Value").empty());
    for (const char* named : {"\"C-Bad\\r\\nInjected\" not sent", "\"D-Value\" not sent", "\"\" not sent",
                              "\"E:Colon\" not sent"})
    {
        EXPECT_EQ(log.Count(named), 1) << named;
    }
}

TEST_F(ShellHttpTest, HeaderTextHoldsTheFinalResponsesFieldsInArrivalOrder)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    iPhoneWWW* request = Start(server.Url("/headers"));
    ASSERT_TRUE(RunUntilDone(request));
    const std::string text = request->ResponseHeaderText();
    // The server writes its own two fields first.
    EXPECT_EQ(text.rfind("Server: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nDate: "), std::string::npos) << text;
    const std::string tail = "X-Second: b, c\nX-First: a\nContent-Length: 2\nConnection: close\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(request->ExpectedLength(), 2u);
    EXPECT_EQ(Body(request), "ok");
    EXPECT_EQ(gMessages, (std::vector<std::string>{"response 200", "finish"}));
}

TEST_F(ShellHttpTest, DownloadFractionIsReceivedOverExpectedWhilePiecesArrive)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    for (bool withLength : {true, false})
    {
        SCOPED_TRACE(withLength ? "with Content-Length" : "without Content-Length");
        iPhoneWWW* request =
            Start(server.Url(std::string("/paced?pieces=4&size=1000&delay=120") + (withLength ? "" : "&nolength=1")));
        EXPECT_EQ(request->DownloadFraction(), 0.0f);
        std::vector<int32_t> lengthsSeen;
        bool fractionsRight = true;
        RunMainLoopUntil([&] {
            if (WWW::IsDone(request))
                return true;
            const int32_t length = request->DataLength();
            const float expected = withLength ? static_cast<float>(length) / 4000.0f : 0.0f;
            fractionsRight = fractionsRight && request->DownloadFraction() == expected;
            if (length > 0 && (lengthsSeen.empty() || lengthsSeen.back() != length))
                lengthsSeen.push_back(length);
            return false;
        }, 10.0);
        ASSERT_TRUE(WWW::IsDone(request));
        EXPECT_TRUE(fractionsRight);
        // The pieces came apart: several partial lengths were seen before the end.
        EXPECT_GE(lengthsSeen.size(), 2u);
        EXPECT_EQ(request->DownloadFraction(), 1.0f);
        EXPECT_EQ(request->ExpectedLength(), withLength ? 4000u : 0u);
        ASSERT_EQ(request->DataLength(), 4000);
        EXPECT_TRUE(IsPattern(request->DataBytes(), 4000));
        EXPECT_EQ(request->SecondsLeft(), 0.0);
    }
}

TEST_F(ShellHttpTest, ALargeBodyArrivesWhole)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const int32_t count = 20 * 1024 * 1024;
    iPhoneWWW* request = Start(server.Url("/bytes?count=" + std::to_string(count)));
    ASSERT_TRUE(RunUntilDone(request, 60.0));
    ASSERT_EQ(Error(request), "");
    ASSERT_EQ(request->DataLength(), count);
    EXPECT_TRUE(IsPattern(request->DataBytes(), count));
    EXPECT_EQ(request->ExpectedLength(), static_cast<uint64_t>(count));
}

TEST_F(ShellHttpTest, AFileUrlAnswersLikeASuccessWithoutHeaders)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/data.bin";
    std::ofstream(path, std::ios::binary) << "file body\n";
    iPhoneWWW* request = Start("file://" + path);
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(Error(request), "");
    EXPECT_EQ(Body(request), "file body\n");
    EXPECT_EQ(request->ResponseHeaderText(), "");
    EXPECT_EQ(request->ExpectedLength(), 0u);
    EXPECT_EQ(gMessages, (std::vector<std::string>{"response 200", "finish"}));

    iPhoneWWW* missing = Start("file://" + folder.Path() + "/missing.bin");
    ASSERT_TRUE(RunUntilDone(missing));
    EXPECT_EQ(Error(missing), Description(ioskit::kURLErrorFileDoesNotExist));
}

TEST_F(ShellHttpTest, RefusedStatusesEndWithTheirReasonAndNothingAfter)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    struct Case
    {
        int32_t status;
        const char* error;
    };
    for (const Case& c : {Case{404, "404: not found"}, Case{500, "500: internal server error"},
                          Case{403, "403: forbidden"}})
    {
        SCOPED_TRACE(c.error);
        gMessages.clear();
        iPhoneWWW* request = Start(server.Url("/status/" + std::to_string(c.status)));
        ASSERT_TRUE(RunUntilDone(request));
        EXPECT_EQ(Error(request), c.error);
        // Time for a finish or failure that must not come.
        RunMainLoopUntil([] { return false; }, 0.2);
        EXPECT_EQ(gMessages, std::vector<std::string>{"response " + std::to_string(c.status)});
    }
}

TEST_F(ShellHttpTest, RedirectsReportOnlyTheLastResponse)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    iPhoneWWW* request = Start(server.Url("/redirect?chain=302,301&to=/echo/final"));
    ASSERT_TRUE(RunUntilDone(request));
    ASSERT_EQ(Error(request), "");
    const nlohmann::json echo = nlohmann::json::parse(Body(request));
    EXPECT_EQ(echo["requestLine"], "GET /echo/final HTTP/1.1");
    EXPECT_EQ(request->ResponseHeaderText().find("X-Hop"), std::string::npos);
    EXPECT_NE(request->ResponseHeaderText().find("Content-Type: application/json\n"), std::string::npos);
    EXPECT_EQ(gMessages, (std::vector<std::string>{"response 200", "finish"}));
    // The request's URL stays the one asked for.
    EXPECT_EQ(request->RequestUrl(), server.Url("/redirect?chain=302,301&to=/echo/final"));

    TemporaryFolder folder;
    std::ofstream(folder.Path() + "/secret") << "local";
    iPhoneWWW* toFile = Start(server.Url("/redirect-to?url=file://" + folder.Path() + "/secret"));
    ASSERT_TRUE(RunUntilDone(toFile));
    EXPECT_EQ(Error(toFile), Description(ioskit::kURLErrorUnsupportedURL));
    EXPECT_EQ(Body(toFile), "");
}

TEST_F(ShellHttpTest, PasswordChallengesAreAnsweredOnceFromTheUrl)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::string port = std::to_string(server.Port());
    struct Case
    {
        const char* name;
        std::string url;
        std::string urlWithoutUser;
        std::string error;
        std::vector<std::string> messages;
    };
    const std::string basic = ioskit::kAuthenticationMethodHTTPBasic;
    const Case cases[] = {
        {"answered", "http://user:se%3Acret@127.0.0.1:" + port + "/auth?user=user&password=se:cret&q=1#part",
         "http://127.0.0.1:" + port + "/auth?user=user&password=se:cret&q=1#part", "",
         {"challenge " + basic + " 0", "response 200", "finish"}},
        {"second challenge", "http://user:pw@127.0.0.1:" + port + "/auth-never",
         "http://127.0.0.1:" + port + "/auth-never", Description(ioskit::kURLErrorUserCancelledAuthentication),
         {"challenge " + basic + " 0", "challenge " + basic + " 1", "fail -1012"}},
        {"empty password", "http://user:@127.0.0.1:" + port + "/auth?user=user&password=",
         "http://127.0.0.1:" + port + "/auth?user=user&password=", Description(ioskit::kURLErrorUserCancelledAuthentication),
         {"challenge " + basic + " 0", "fail -1012"}},
        {"no user", server.Url("/auth?user=a&password=b"), server.Url("/auth?user=a&password=b"),
         Description(ioskit::kURLErrorUserCancelledAuthentication), {"challenge " + basic + " 0", "fail -1012"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gMessages.clear();
        iPhoneWWW* request = Start(c.url);
        EXPECT_EQ(request->RequestUrl(), c.urlWithoutUser);
        ASSERT_TRUE(RunUntilDone(request));
        EXPECT_EQ(Error(request), c.error);
        EXPECT_EQ(gMessages, c.messages);
        if (c.error.empty())
        {
            const nlohmann::json echo = nlohmann::json::parse(Body(request));
            // The request line carries no user information; the query stays, the fragment is not sent.
            EXPECT_EQ(echo["requestLine"], "GET /auth?user=user&password=se:cret&q=1 HTTP/1.1");
            EXPECT_EQ(EchoedValues(echo, "Authorization"), std::vector<std::string>{"Basic dXNlcjpzZTpjcmV0"});
        }
    }
}

TEST_F(ShellHttpTest, FailuresBecomeTheHostsDescriptions)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::URLLoadingSettings settings = ioskit::GetURLLoadingSettings();
    settings.idleTimeoutSeconds = 0.3;
    ioskit::SetURLLoadingSettings(settings);
    struct Case
    {
        const char* name;
        std::string url;
        std::string error;
        double minimumSeconds;
    };
    const Case cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/x",
         Description(ioskit::kURLErrorCannotConnectToHost), 0.0},
        {"never answers", server.Url("/stall"), Description(ioskit::kURLErrorTimedOut), 0.3},
        {"unsupported scheme", "ftp://127.0.0.1/x", Description(ioskit::kURLErrorUnsupportedURL), 0.0},
        {"no url", "no url at all", Description(ioskit::kURLErrorBadURL), 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double started = Now();
        iPhoneWWW* request = Start(c.url);
        ASSERT_TRUE(RunUntilDone(request, 5.0));
        EXPECT_EQ(Error(request), c.error);
        EXPECT_GE(Now() - started, c.minimumSeconds);
        EXPECT_EQ(Body(request), "");
    }
}

TEST_F(ShellHttpTest, BadReplierInputFailsTheRequest)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    struct Case
    {
        const char* path;
        std::string error;
    };
    const Case cases[] = {
        {"/bad/long-header", Description(ioskit::kURLErrorBadServerResponse)},
        {"/bad/status", Description(ioskit::kURLErrorBadServerResponse)},
        {"/bad/truncated", Description(ioskit::kURLErrorNetworkConnectionLost)},
        {"/bad/chunk", Description(ioskit::kURLErrorBadServerResponse)},
        // The claimed length would size the buffer: it must not be taken at its word.
        {"/bad/huge-length", Description(ioskit::kURLErrorNetworkConnectionLost)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        iPhoneWWW* request = Start(server.Url(c.path));
        ASSERT_TRUE(RunUntilDone(request));
        EXPECT_EQ(Error(request), c.error);
        EXPECT_LE(request->DataLength(), 10);
    }
}

TEST_F(ShellHttpTest, HttpsNeedsATrustedChainWhicheverDelegateAsks)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::string untrusted = Description(ioskit::kURLErrorServerCertificateUntrusted);

    iPhoneWWW* unknownCA = Start(server.Url("/echo"));
    ASSERT_TRUE(RunUntilDone(unknownCA));
    EXPECT_EQ(Error(unknownCA), untrusted);
    EXPECT_EQ(gMessages, std::vector<std::string>{"fail -1202"});

    ShellHttpClassNames names;
    names.delegateClassName = kTavixWWWConnectionSelfSignedCertDelegateClass;
    SetShellHttpClassNames(names);
    iPhoneWWW* selfSigned = Start(server.Url("/echo"));
    ASSERT_TRUE(RunUntilDone(selfSigned));
    EXPECT_EQ(Error(selfSigned), untrusted);

    ioskit::URLLoadingSettings settings = ioskit::GetURLLoadingSettings();
    settings.extraCAFile = server.CAFile();
    ioskit::SetURLLoadingSettings(settings);
    for (const char* delegateClass : {kRecordingDelegate, kTavixWWWConnectionSelfSignedCertDelegateClass})
    {
        SCOPED_TRACE(delegateClass);
        names.delegateClassName = delegateClass;
        SetShellHttpClassNames(names);
        gMessages.clear();
        iPhoneWWW* trusted = Start(server.Url("/echo/tls"));
        ASSERT_TRUE(RunUntilDone(trusted));
        ASSERT_EQ(Error(trusted), "");
        const nlohmann::json echo = nlohmann::json::parse(Body(trusted));
        EXPECT_EQ(echo["requestLine"], "GET /echo/tls HTTP/1.1");
        EXPECT_EQ(EchoedValues(echo, "X-Tavix-Version"), std::vector<std::string>{"1.0.0f1"});
        if (std::string(delegateClass) == kRecordingDelegate)
        {
            EXPECT_EQ(gMessages, (std::vector<std::string>{std::string("challenge ") +
                                                               ioskit::kAuthenticationMethodServerTrust + " 0",
                                                           "response 200", "finish"}));
        }
    }

    // The trust given by the setting stays with the connections made under it.
    settings.extraCAFile.clear();
    ioskit::SetURLLoadingSettings(settings);
    iPhoneWWW* afterwards = Start(server.Url("/echo"));
    ASSERT_TRUE(RunUntilDone(afterwards));
    EXPECT_EQ(Error(afterwards), untrusted);
}

TEST_F(ShellHttpTest, AbortTakesEffectAtTheNextDataArrival)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    iPhoneWWW* request = Start(server.Url("/paced?pieces=6&size=500&delay=150"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return request->DataLength() > 0; }, 10.0));
    const int32_t before = request->DataLength();
    const size_t arrivals = gDataMessages;
    request->Abort();
    ASSERT_TRUE(RunMainLoopUntil([&] { return gDataMessages > arrivals; }, 10.0));
    const int32_t after = request->DataLength();
    EXPECT_GT(after, before);
    // Nothing more: no data, no end, and the request stays not done.
    RunMainLoopUntil([] { return false; }, 0.6);
    EXPECT_EQ(request->DataLength(), after);
    EXPECT_EQ(gDataMessages, arrivals + 1);
    EXPECT_FALSE(WWW::IsDone(request));
    EXPECT_EQ(gMessages, std::vector<std::string>{"response 200"});
    EXPECT_TRUE(IsPattern(request->DataBytes(), static_cast<size_t>(after)));

    iPhoneWWW* done = Start(server.Url("/bytes?count=10"));
    ASSERT_TRUE(RunUntilDone(done));
    done->Abort();
    RunMainLoopUntil([] { return false; }, 0.1);
    EXPECT_TRUE(WWW::IsDone(done));
    EXPECT_EQ(Error(done), "");
    EXPECT_EQ(done->DataLength(), 10);
}

TEST_F(ShellHttpTest, ReleasingTheLastReferenceMidTransferCancelsIt)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    iPhoneWWW* request = Start(server.Url("/paced?pieces=8&size=500&delay=100"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return request->DataLength() > 0; }, 10.0));
    const size_t arrivals = gDataMessages;
    ReleaseNow(request);
    // Under the address sanitizer a message reaching the freed request fails here.
    RunMainLoopUntil([] { return false; }, 0.5);
    EXPECT_EQ(gDataMessages, arrivals);
    EXPECT_EQ(ioskit::RunningURLConnectionCount(), 0u);
}

TEST_F(ShellHttpTest, QuittingCancelsTransfersInFlightAndKeepsFinishedData)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    iPhoneWWW* finished = Start(server.Url("/bytes?count=10"));
    ASSERT_TRUE(RunUntilDone(finished));
    // Twenty pieces 0.3 s apart: the transfer is still running at the quit.
    iPhoneWWW* running = Start(server.Url("/paced?pieces=20&size=100&delay=300"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return running->DataLength() > 0; }, 10.0));
    const size_t arrivals = gDataMessages;

    EXPECT_EQ(iPhoneWWW::ReleasePendingConnections(), 1);
    EXPECT_TRUE(WWW::IsDone(running));
    EXPECT_EQ(Error(running), "The request was cancelled: the player is quitting.");
    EXPECT_EQ(running->DataLength(), 0);
    // The loader lets the cancelled transfer go at its next pass, and the released request hears nothing more.
    EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 2.0));
    EXPECT_EQ(gDataMessages, arrivals);
    EXPECT_EQ(Error(finished), "");
    EXPECT_EQ(finished->DataLength(), 10);
}

TEST_F(ShellHttpTest, ReadersHoldingTheReceivedLockNeverSeeTheBufferMove)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    iPhoneWWW* request = Start(server.Url("/paced?pieces=30&size=7000&delay=10"));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<bool> moved{false};
    std::atomic<bool> wrong{false};
    std::thread reader([&] {
        while (!stop)
        {
            request->LockReceived();
            const uint8_t* bytes = request->ReceivedBytes();
            const int32_t length = request->ReceivedLength();
            if (bytes != nullptr && !IsPattern(bytes, static_cast<size_t>(length)))
                wrong = true;
            if (request->ReceivedBytes() != bytes || request->ReceivedLength() != length)
                moved = true;
            request->UnlockReceived();
            ++reads;
            std::this_thread::yield();
        }
    });
    const bool done = RunUntilDone(request);
    stop = true;
    reader.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(request->DataLength(), 30 * 7000);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(wrong);
    EXPECT_GT(reads.load(), 0);
}

TEST_F(ShellHttpTest, UploadProgressReachesTheBodysLengthWithoutWaitingToContinue)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    // Above a megabyte, where a client would otherwise wait for "100 Continue" first.
    const std::vector<uint8_t> body(1200000, 'u');
    iPhoneWWW* request = Start(server.Url("/echo/upload"), {}, &body, static_cast<int32_t>(body.size()));
    EXPECT_EQ(request->UploadFraction(), 0.0f);
    ASSERT_TRUE(RunUntilDone(request));
    ASSERT_EQ(Error(request), "");
    ASSERT_FALSE(gMessages.empty());
    std::vector<std::string> uploads;
    for (const std::string& message : gMessages)
    {
        if (message.rfind("upload ", 0) == 0)
            uploads.push_back(message);
    }
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back(), "upload 1200000/1200000");
    EXPECT_EQ(request->UploadFraction(), 1.0f);
    const nlohmann::json echo = nlohmann::json::parse(Body(request));
    EXPECT_EQ(echo["bodyHex"].get<std::string>().size(), 2 * body.size());
    EXPECT_TRUE(EchoedValues(echo, "Expect").empty());
}

TEST_F(ShellHttpTest, TheAsynchronousSendCompletesOnItsQueue)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    ioskit::OperationQueue queue;
    std::atomic<bool> completed{false};
    std::atomic<bool> onMainThread{true};
    std::string body;
    int32_t status = 0;
    std::optional<ioskit::Error> error;
    ioskit::URLRequest request;
    request.url = server.Url("/bytes?count=5");
    customSendAsynchronousRequest(request, queue,
                                  [&](const ioskit::URLResponse& response, const std::vector<uint8_t>& data,
                                      const std::optional<ioskit::Error>& failure) {
                                      onMainThread = IsMainThread();
                                      status = response.statusCode;
                                      body.assign(data.begin(), data.end());
                                      error = failure;
                                      completed = true;
                                  });
    ASSERT_TRUE(RunMainLoopUntil([&] { return completed.load(); }, 10.0));
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, std::string("\x00\x01\x02\x03\x04", 5));
    EXPECT_FALSE(error.has_value());
}

using ShellHttpDeathTest = ShellHttpTest;

TEST_F(ShellHttpDeathTest, ADelegateClassOutsideTheFamilyIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ioskit::RegisterClass({"NotADelegate", "", {}, [] { return static_cast<void*>(nullptr); }});
    for (const char* name : {"NotADelegate", "NoSuchClass"})
    {
        SCOPED_TRACE(name);
        ShellHttpClassNames names;
        names.delegateClassName = name;
        SetShellHttpClassNames(names);
        EXPECT_DEATH(Start("http://127.0.0.1:1/x"), "Assertion failure in WWWConnection:85\n.*You MUST subclass "
                                                    "TavixWWWConnectionDelegate");
    }
}

TEST_F(ShellHttpDeathTest, AProviderWithoutTheProtocolIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* name : {kTavixWWWConnectionDelegateClass, "NoSuchProvider"})
    {
        SCOPED_TRACE(name);
        ShellHttpClassNames names;
        names.requestProviderClassName = name;
        SetShellHttpClassNames(names);
        EXPECT_DEATH(Start("http://127.0.0.1:1/x"),
                     "Assertion failure in WWWConnection:101\n.*You MUST implement TavixWWWRequestProvider protocol");
    }
}
