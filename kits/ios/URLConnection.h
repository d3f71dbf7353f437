// URLConnection: a transfer of the host's URL loading, reporting to a delegate.
//
// Transfers run on libcurl's multi interface. A helper thread only waits for the sockets; every transfer step and
// every delegate message runs on the main thread, in run-loop turns, so a delegate may cancel or release its
// connection from any message. Fitted to the device's model:
//   - only the final response reaches the delegate: the blocks of followed redirects (http and https only, at most
//     URLLoadingSettings::maxRedirects) and of answered password challenges are skipped. The delegate is told of
//     the request before it goes out and of each redirect before the final response, with the request that
//     follows it and the redirect's response; the request goes on as it is (a cancel there stops it);
//   - GET requests meet the shared URLCache (URLCache.h): a kept response young enough answers without a transfer,
//     a stale one is revalidated and a 304 answer delivers it, and a final 200 response is kept by its rules;
//   - a password (Basic) challenge is raised when a 401 response asks for one, never before; an answer with a
//     credential sends the request again with it;
//   - an https connection raises a server-trust challenge once its handshake is done. The handshake has already
//     checked the chain against the system store and the extra CA file, so any answer can cancel the connection,
//     none can loosen the check;
//   - "Expect: 100-continue" is never sent, certificate checks are always on;
//   - every response's cookies (the redirects' too) go into the shared HTTPCookieStorage, and a request that sets
//     no Cookie field of its own sends the storage's cookies for its URL;
//   - a transfer that neither sends nor receives for idleTimeoutSeconds fails with kURLErrorTimedOut, as does a
//     connection not made within that time. On virtual time the limit is at least kVirtualTimeTransferLimitSeconds
//     (see URLTransferTimeLimit).
// Response header fields keep their arrival order; a name that arrives again has its value joined to the first
// one's with ", " (the first spelling of the name stays).
#pragma once

#include "kits/ios/URLLoading.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ioskit
{
// The memory libcurl allocates through (the five functions of its own allocator). Takes effect only when set
// before the first connection starts; false when that moment has passed. The system's allocator otherwise.
struct URLLoadingAllocator
{
    void* (*allocate)(size_t size) = nullptr;
    void (*free)(void* pointer) = nullptr;
    void* (*reallocate)(void* pointer, size_t size) = nullptr;
    char* (*duplicate)(const char* text) = nullptr;
    void* (*allocateZeroed)(size_t count, size_t size) = nullptr;
};
bool SetURLLoadingAllocator(const URLLoadingAllocator& allocator);

class URLConnection;
class URLConnectionLoader;

// Every message comes on the main thread. After DidFinishLoading, DidFailWithError or a cancel nothing follows.
class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void DidReceiveResponse(URLConnection& connection, const URLResponse& response) { (void)connection, (void)response; }
    virtual void DidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length)
    {
        (void)connection, (void)bytes, (void)length;
    }
    virtual void DidSendBodyData(URLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                 int64_t totalBytesExpectedToWrite)
    {
        (void)connection, (void)bytesWritten, (void)totalBytesWritten, (void)totalBytesExpectedToWrite;
    }
    virtual void DidFinishLoading(URLConnection& connection) { (void)connection; }
    // Null redirectResponse: the request as it goes out first. Otherwise the request that follows the redirect
    // (its URL resolved against the one redirected, keeping that one's fragment when it brings none).
    virtual void WillSendRequest(URLConnection& connection, const URLRequest& request,
                                 const URLResponse* redirectResponse)
    {
        (void)connection, (void)request, (void)redirectResponse;
    }
    virtual void DidFailWithError(URLConnection& connection, const Error& error) { (void)connection, (void)error; }
    // Unanswered when it returns: default handling.
    virtual void WillSendRequestForAuthenticationChallenge(URLConnection& connection,
                                                           URLAuthenticationChallenge& challenge)
    {
        (void)connection;
        challenge.PerformDefaultHandling();
    }
};

class URLConnection : public std::enable_shared_from_this<URLConnection>
{
public:
    // Main thread. Starts at once without blocking; the delegate is borrowed until the transfer ends or is
    // cancelled (the connection keeps itself alive that long).
    static std::shared_ptr<URLConnection> WithRequest(const URLRequest& request, URLConnectionDelegate* delegate);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Any thread. Sends the request on the calling thread and waits for its final response (redirects followed as a
    // connection follows them), without the run loop: nothing else runs on the calling thread meanwhile. The
    // request's time-out bounds the whole exchange. On virtual time the main loop's clock stands while it runs.
    // False with the error (URLErrorDomain) when no response came.
    static bool SendSynchronousRequest(const URLRequest& request, URLResponse& outResponse,
                                       std::vector<uint8_t>& outData, Error* outError = nullptr);

    // Main thread. Stops the transfer; the delegate hears nothing more. Harmless when it already ended.
    void Cancel();
    bool IsRunning() const;
    const URLRequest& OriginalRequest() const;

    struct State;

private:
    friend class URLConnectionLoader;
    URLConnection();
    std::unique_ptr<State> m_State;
};

// The time limit a transfer of `seconds` gets. On virtual time the run's clock stands while a transfer is in flight,
// so the limit runs on the machine's clock, where a short one would fail a slow answer only on a busy machine and
// two runs would differ; it is made long enough that only a peer that never answers reaches it.
inline constexpr double kVirtualTimeTransferLimitSeconds = 120.0;
double URLTransferTimeLimit(double seconds);

// Connections that are running (tests check that none is left behind).
size_t RunningURLConnectionCount();
}
