// URLConnection: a transfer of the host's URL loading, reporting to a delegate.
//
// Sections: the connection's state; the loader (socket waiting, the main thread's passes) with the transfers'
// curl callbacks; the connection.
#include "kits/ios/URLConnection.h"

#include "kits/ios/Clock.h"
#include "kits/ios/HTTPCookieStorage.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URL.h"
#include "kits/ios/URLCache.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <strings.h>
#include <map>
#include <mutex>
#include <thread>

namespace ioskit
{
namespace
{
// Guards the two variables below. The setter and the loader's constructor both take it, so the
// allocator can't change between the moment the loader marks itself started and the moment it
// copies the functions for curl.
std::mutex s_AllocatorMutex;
URLLoadingAllocator s_Allocator;  // all set or none
bool s_LoaderStarted = false;

// The request's method, and its body for a method that sends one (the body is sent from the request's bytes,
// which outlive the transfer).
void SetMethodAndBody(CURL* easy, const URLRequest& request)
{
    // The branches set curl's own method switches rather than only the method's name, since curl
    // also decides from them whether a body is sent or expected: a HEAD made only by name would
    // wait for a body that never comes.
    if (request.httpMethod == "GET")
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else if (request.httpMethod == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
    {
        if (request.httpMethod == "POST")
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
        // The explicit size lets the body hold zero bytes, as curl would otherwise measure it like
        // a C string. CURLOPT_POSTFIELDS also makes the transfer a POST-style upload, and
        // CURLOPT_CUSTOMREQUEST then only replaces the word sent: a PUT with 3 bytes goes out as
        // PUT with Content-Length 3.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.httpBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         request.httpBody.empty() ? "" : reinterpret_cast<const char*>(request.httpBody.data()));
    }
}

// The shared storage's Cookie field for a request to the URL, unless the request brings its own.
std::optional<std::string> CookieFieldFor(const URLRequest& request, const std::string& url)
{
    // Field names compare without case, so a request's own "cookie" also keeps the storage out,
    // and two Cookie fields are never sent for one request.
    for (const auto& field : request.headerFields)
        if (EqualsIgnoringCase(field.first, "Cookie"))
            return std::nullopt;
    const std::string header = HTTPCookieStorage::Shared().CookieHeaderForURL(url);
    if (header.empty())
        return std::nullopt;
    return "Cookie: " + header;
}

// A response header line that sets a cookie goes to the shared storage, for the URL that answered it (each
// redirect's own).
void KeepCookieOfHeaderLine(CURL* easy, std::string_view line)
{
    // The value is a view into curl's header buffer, which is valid only during the callback; that
    // is why it is copied into a string before it goes to the storage.
    const std::optional<std::string_view> value = SetCookieLineValue(line);
    if (!value)
        return;
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective != nullptr)
        HTTPCookieStorage::Shared().SetCookiesFromSetCookieLines({std::string(*value)}, effective);
}

// Real time for the time-outs, not the kit's clock: on virtual time that clock stands while a load
// runs, so a deadline measured on it would not come. Only differences between two readings mean
// anything.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}

// On virtual time a limit below the constant is raised to it and a longer one stays as it is. The
// result still counts real seconds, for connections as well as for synchronous sends.
double URLTransferTimeLimit(double seconds)
{
    return IsVirtualTime() ? std::max(seconds, kVirtualTimeTransferLimitSeconds) : seconds;
}

// Works only before the loader exists, because curl takes its memory functions at global
// initialisation, and a block allocated by one set must not be freed by another. A set with a
// single null function is refused whole; otherwise a later call replaces an earlier one until the
// loader starts.
bool SetURLLoadingAllocator(const URLLoadingAllocator& allocator)
{
    std::lock_guard<std::mutex> lock(s_AllocatorMutex);
    if (s_LoaderStarted || allocator.allocate == nullptr || allocator.free == nullptr ||
        allocator.reallocate == nullptr || allocator.duplicate == nullptr || allocator.allocateZeroed == nullptr)
        return false;
    s_Allocator = allocator;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] THE CONNECTION'S STATE
struct URLConnectionEvent
{
    // The kind decides which of the fields below are filled: `bytes` for Data, the three counters
    // for Upload, `error` for Fail. The others keep their defaults.
    enum class Kind : uint8_t
    {
        Response,
        Data,
        Upload,
        Finish,
        Fail,
        PasswordChallenge,
        WillSend,  // `request`, and `response` when `redirected`
    };
    Kind kind = Kind::Data;
    URLResponse response;
    URLRequest request;
    bool redirected = false;
    std::vector<uint8_t> bytes;
    int64_t written = 0;
    int64_t totalWritten = 0;
    int64_t totalExpected = 0;
    Error error;
};

// Everything one connection knows, touched on the main thread only; the poller never sees it. The
// curl callbacks turn what arrives into `events`, and Deliver later hands these to the delegate,
// so apart from the trust question no delegate code runs inside a curl call.
struct URLConnection::State
{
    URLRequest request;
    std::string scheme;
    // A plain pointer back to the object that owns this state, so the two don't keep each other
    // alive. The trust question needs it, since curl's callbacks get only the state.
    URLConnection* owner = nullptr;
    URLConnectionDelegate* delegate = nullptr;  // cleared by a cancel and once everything was delivered
    // A copy taken when the connection is made: later changes to the global settings don't reach a
    // running transfer. Its idle time-out already includes the request's own value and the floor
    // for virtual time.
    URLLoadingSettings settings;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // curl writes into this for as long as the handle lives. It is part of the state and not of
    // the handle, so TransferDone can still read it after the handle is gone.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool cancelled = false;
    // Set apart from `cancelled` because the delegate still has to hear the queued events. The
    // loader lets go of the connection once this is set and the queue is empty.
    bool ended = false;  // finished or failed: only queued events are left

    // The header block being read and what became of the blocks so far.
    HTTPHeaderBlock block;
    bool responseQueued = false;
    bool holdingChallenge = false;     // the final block is a 401 asking for Basic
    URLResponse heldResponse;
    std::vector<uint8_t> heldBody;     // at most kHeldBodyLimit bytes
    std::string realm;
    int32_t passwordFailures = 0;      // challenges answered so far
    std::optional<URLCredential> credential;
    bool trustChallenged = false;
    bool trustCancelled = false;

    // The request the transfer is at (the first one, then each redirect's, fragments kept) and the hops so far.
    URLRequest currentRequest;
    int32_t redirectCount = 0;

    // The shared cache's part: its plan, the final response and a copy of its body to keep (dropped once it
    // outgrows the cache), and a 304 to a revalidation answered with the kept body.
    URLCachePlan cachePlan;
    std::optional<URLResponse> responseToStore;
    std::vector<uint8_t> bodyToStore;
    size_t storeLimitBytes = 0;
    bool servingCached = false;

    curl_off_t uploaded = 0;
    // Renewed by the established connection, header lines, body bytes and upload progress. The
    // idle time-out counts from here, so a long transfer that keeps moving is not cut off.
    double lastActivitySeconds = 0.0;
    std::vector<URLConnectionEvent> events;

    static constexpr size_t kHeldBodyLimit = 65536;

    void Queue(URLConnectionEvent event) { events.push_back(std::move(event)); }
    // Only queues the error, so the delegate hears of it after the events before it. It does not
    // set `ended`; each caller does that itself, or the connection would stay in the loader's list
    // until the failure is delivered.
    void QueueFailure(URLErrorCode code)
    {
        URLConnectionEvent event;
        event.kind = URLConnectionEvent::Kind::Fail;
        event.error = MakeURLError(code);
        Queue(std::move(event));
    }
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] THE LOADER
//
// The poller thread waits on curl's sockets and deadlines, then posts one pass to the main queue and waits until
// that pass ran, so a socket that stays ready is not posted twice. The pass drives curl, checks the idle
// deadlines and delivers the queued events.
class URLConnectionLoader
{
public:
    // The first call, whoever makes it, initialises curl, starts the poller thread and thereby
    // ends the time in which an allocator can be set.
    static URLConnectionLoader& Instance()
    {
        static URLConnectionLoader loader;
        return loader;
    }

    void Start(const std::shared_ptr<URLConnection>& connection);
    void Cancel(URLConnection::State& state);
    size_t ConnectionCount() const { return m_Connections.size(); }

private:
    URLConnectionLoader();
    ~URLConnectionLoader();
    void Poll();
    void PostPass();
    void Pass();
    void Begin(const std::shared_ptr<URLConnection>& connection);
    bool SetUpTransfer(URLConnection::State& state, const std::string& url);
    void ReleaseTransfer(URLConnection::State& state);
    void TransferDone(URLConnection::State& state, CURLcode result);
    void Deliver(const std::shared_ptr<URLConnection>& connection);
    bool AnswerPasswordChallenge(URLConnection& connection, URLConnection::State& state);
    void PublishIdleDeadline();
    void HoldClockWhileLoading();

    static int SocketCallback(CURL* easy, curl_socket_t socket, int what, void* loader, void* socketData);
    static int TimerCallback(CURLM* multi, long timeoutMs, void* loader);

    CURLM* m_Multi = nullptr;
    // A byte written to [1] ends the poller's poll() early, so that it looks at changed sockets or
    // deadlines. Both ends are non-blocking.
    int m_WakePipe[2] = {-1, -1};
    std::thread m_Poller;

    // Shared with the poller.
    std::mutex m_Mutex;
    std::condition_variable m_PassDone;
    // curl's CURL_POLL_* wish per socket, and which opening of that descriptor number it is: a socket closed while
    // the poller waits on it may come back as the next connection's, and the old one's readiness must not reach it.
    struct SocketWatch
    {
        int what = 0;
        uint64_t opening = 0;
    };
    // Written by curl's socket callback on the main thread and copied by the poller for each wait.
    // curl must never be called with m_Mutex held: its callbacks lock the same mutex, which is not
    // recursive, and the thread would block on itself.
    std::map<curl_socket_t, SocketWatch> m_Sockets;
    uint64_t m_SocketOpenings = 0;
    double m_CurlDeadline = -1.0;                         // steady seconds; -1: none
    double m_IdleDeadline = -1.0;
    struct ReadySocket
    {
        curl_socket_t socket;
        int mask;  // CURL_CSELECT_*
        uint64_t opening;
    };
    // Readiness the poller saw and no pass has used yet. Pass takes the whole list at once, and
    // SocketCallback strikes out entries of a socket curl is done with.
    std::vector<ReadySocket> m_Ready;
    // Whether the socket is still the opening a readiness was seen for; under m_Mutex.
    bool SameOpeningLocked(curl_socket_t socket, uint64_t opening) const;
    // The handshake between the threads: the poller sets it before posting a pass and waits until
    // the end of a pass clears it.
    bool m_PassPending = false;
    bool m_Stopping = false;

    // Main thread only.
    std::vector<std::shared_ptr<URLConnection>> m_Connections;  // waiting, running, or with events left
    std::vector<std::shared_ptr<URLConnection>> m_Waiting;      // started, not yet given to curl
    int m_CurlDepth = 0;                                        // inside a curl call: no handle may be removed
    std::vector<CURL*> m_DeferredCleanups;
    bool m_HoldingClock = false;  // counted as the run loop's background work while connections are in flight
};

namespace
{
// The result is ignored on purpose. The write fails without blocking when the pipe is full, and
// then there are unread bytes in it that wake the poller anyway.
void WakePoller(int fd)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
}

// Marks the time in which a curl callback may be on the stack. ReleaseTransfer reads the depth:
// freeing a handle from within its own callback would pull away memory curl goes on using after
// the callback returns. The destructor lowers the count on every way out.
class CurlCallScope
{
public:
    explicit CurlCallScope(int& depth) : m_Depth(depth) { ++m_Depth; }
    ~CurlCallScope() { --m_Depth; }

private:
    int& m_Depth;
};

// Called for failures only, with the error buffer of the same handle. An abort by a callback has
// no case of its own and would end as unknown, so TransferDone looks at `cancelled` and
// `trustCancelled` before it asks here.
URLErrorCode ErrorCodeForCurl(CURLcode result, const char* errorText)
{
    switch (result)
    {
    case CURLE_COULDNT_CONNECT: return kURLErrorCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return kURLErrorTimedOut;
    case CURLE_PEER_FAILED_VERIFICATION: return kURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return kURLErrorSecureConnectionFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // A reply without a status line is read as HTTP/0.9, which is refused under this code.
        return std::strstr(errorText, "HTTP/0.9") != nullptr ? kURLErrorBadServerResponse : kURLErrorUnsupportedURL;
    case CURLE_TOO_MANY_REDIRECTS: return kURLErrorHTTPTooManyRedirects;
    case CURLE_FILE_COULDNT_READ_FILE: return kURLErrorFileDoesNotExist;
    case CURLE_COULDNT_RESOLVE_HOST: return kURLErrorCannotFindHost;
    case CURLE_URL_MALFORMAT: return kURLErrorBadURL;
    // These three mean that the connection broke while in use, for example when the server closes
    // after half of the announced body.
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: return kURLErrorNetworkConnectionLost;
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_OUT_OF_MEMORY: return kURLErrorBadServerResponse;
    default: return kURLErrorUnknown;
    }
}

std::string EffectiveUrl(CURL* easy)
{
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    return url != nullptr ? url : "";
}

bool HasSchemeHttps(const std::string& url)
{
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

// The host and port of an http(s) URL without user information.
void HostAndPort(const std::string& url, std::string& outHost, int32_t& outPort)
{
    // The default port stands unless the authority names one. Without "://" in the text the host
    // is left as the caller passed it.
    outPort = HasSchemeHttps(url) ? 443 : 80;
    const size_t begin = url.find("://");
    if (begin == std::string::npos)
        return;
    size_t end = url.find_first_of("/?#", begin + 3);
    // Traced for https and "user@host:8443/a": the authority is "user@host:8443", cutting through
    // the last '@' leaves "host:8443", and the last colon splits it into host and port 8443.
    std::string authority = url.substr(begin + 3, end == std::string::npos ? std::string::npos : end - begin - 3);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t colon = authority.rfind(':');
    // A colon with a ']' after it belongs to an IPv6 address and not to a port: "[::1]" keeps the
    // default port, while "[::1]:8080" gives 8080. The brackets stay part of the host.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
    {
        outPort = std::atoi(authority.c_str() + colon + 1);
        authority.resize(colon);
    }
    outHost = authority;
}

std::string BasicRealm(const std::string& challenge)
{
    // 7 is the length of the searched text, quote included. Basic realm="Files" gives Files;
    // without a closing quote the rest of the field counts, and a field without a quoted realm
    // gives an empty one.
    const size_t realm = challenge.find("realm=\"");
    if (realm == std::string::npos)
        return "";
    const size_t end = challenge.find('"', realm + 7);
    return challenge.substr(realm + 7, end == std::string::npos ? std::string::npos : end - realm - 7);
}

// The URL a Location leads to from the URL redirected; the redirected URL's fragment carries over to a target that
// brings none (RFC 9110, 10.2.2). None when the two do not make a URL.
std::optional<std::string> ResolveRedirect(const std::string& base, const std::string& location)
{
    CURLU* url = curl_url();
    if (url == nullptr)
        return std::nullopt;
    std::optional<std::string> target;
    // The order matters: once the handle holds an absolute URL, setting a relative one resolves it
    // against the first. From /a/b#top, the location "c" gives /a/c, to which the code below adds
    // #top; "c#x" keeps its own #x.
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK)
    {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text != nullptr)
            target = text;
        // The text is allocated by curl and must go back through curl_free, which matters when an
        // application allocator is set. It accepts null, so the failed case needs no branch.
        curl_free(text);
    }
    curl_url_cleanup(url);
    const size_t fragment = base.find('#');
    if (target && target->find('#') == std::string::npos && fragment != std::string::npos)
        *target += base.substr(fragment);
    return target;
}

// The redirect block just read, as the delegate hears of it: the response and the request that follows it (a POST
// becomes a GET after 301, 302 and 303, as the transfer does it). Past the hop limit the transfer stops instead.
void QueueRedirect(URLConnection::State& state, int32_t status, const std::string& location)
{
    // With a limit of 5, five redirects are announced; at the sixth nothing is queued, and curl
    // ends the transfer with CURLE_TOO_MANY_REDIRECTS, which becomes the delegate's error.
    if (state.redirectCount >= state.settings.maxRedirects)
        return;
    // Resolved against the current hop and not the original request, since a relative location on
    // the second redirect refers to where the first one led.
    const std::optional<std::string> target = ResolveRedirect(state.currentRequest.url, location);
    if (!target)
        return;
    ++state.redirectCount;
    URLConnectionEvent event;
    event.kind = URLConnectionEvent::Kind::WillSend;
    event.redirected = true;
    event.response.url = EffectiveUrl(state.easy);
    event.response.isHTTP = true;
    event.response.statusCode = status;
    event.response.expectedContentLength = state.block.ContentLength();
    event.response.allHeaderFields = state.block.Fields();
    URLRequest& next = state.currentRequest;
    next.url = *target;
    // Example: a POST answered with 302 goes on as a GET without a body, while 307 and 308 keep
    // both method and body. The change stays in `currentRequest`, so the next hop starts from the
    // GET.
    if ((status == 303 && next.httpMethod != "HEAD") || ((status == 301 || status == 302) && next.httpMethod == "POST"))
    {
        next.httpMethod = "GET";
        next.httpBody.clear();
    }
    // Copied after the changes above, so the delegate sees the request as it will go out, and
    // later hops don't alter an event already queued.
    event.request = next;
    state.Queue(std::move(event));
}

// ---- curl callbacks of one transfer; all run on the main thread inside the loader's curl calls.

size_t HeaderCallback(char* text, size_t size, size_t count, void* data)
{
    // curl calls this once per header line, for every hop and interim answer. Each path returns
    // the full length, because any other count tells curl that the write failed and ends the
    // transfer.
    auto& state = *static_cast<URLConnection::State*>(data);
    const size_t length = size * count;
    state.lastActivitySeconds = SteadySeconds();
    if (state.scheme != "file")
        KeepCookieOfHeaderLine(state.easy, std::string_view(text, length));
    // A file has no status line or header block; its response is made in WriteCallback instead.
    // For HTTP, everything after this line runs only once a block is complete.
    if (state.scheme == "file" || state.block.Add(std::string_view(text, length)) != HTTPHeaderBlock::Line::End)
        return length;

    // The end of a block: skip interim, redirect and challenge blocks; the rest is the final response.
    const int32_t status = state.block.Status();
    if (status >= 100 && status < 200)
        return length;
    // A 3xx without a Location, such as 304, is not a hop: it goes on below as the final response.
    if (status >= 300 && status < 400 && state.block.Find("Location") != nullptr)
    {
        QueueRedirect(state, status, *state.block.Find("Location"));
        return length;
    }
    URLResponse response;
    response.url = EffectiveUrl(state.easy);
    response.isHTTP = true;
    response.statusCode = status;
    response.expectedContentLength = state.block.ContentLength();
    response.allHeaderFields = state.block.Fields();
    const std::string* authenticate = state.block.Find("WWW-Authenticate");
    // The refused response is held back and not queued, because the delegate may supply a password
    // and then never needs to see it. 5 is the length of "Basic"; taking the first five characters
    // also works on a shorter field.
    if (status == 401 && authenticate != nullptr && EqualsIgnoringCase(std::string_view(*authenticate).substr(0, 5), "Basic"))
    {
        state.holdingChallenge = true;
        state.realm = BasicRealm(*authenticate);
        state.heldResponse = std::move(response);
        state.heldBody.clear();
        return length;
    }
    state.holdingChallenge = false;
    state.responseToStore.reset();
    state.bodyToStore.clear();
    // Two cases for the cache. A 304 to a revalidation is replaced by the kept response, so the
    // delegate sees that one and not the 304; if the cache has none to give, the 304 itself is
    // delivered. Otherwise a 200 is copied for storing if its announced length fits the limit. An
    // unknown length (below 0) starts collecting too, and WriteCallback gives up when it grows too
    // large.
    if (state.cachePlan.action == URLCachePlan::Action::Revalidate && status == 304)
    {
        if (std::optional<CachedURLResponse> refreshed = URLCache::Shared().RefreshedResponse(state.request, response))
        {
            state.servingCached = true;
            response = std::move(refreshed->response);
            // Parked here until the transfer ends; TransferDone then queues it as the only body
            // data.
            state.bodyToStore = std::move(refreshed->data);
        }
    }
    else if (state.cachePlan.storeResponse && status == 200 &&
             (response.expectedContentLength < 0 ||
              static_cast<uint64_t>(response.expectedContentLength) <= state.storeLimitBytes))
        state.responseToStore = response;
    URLConnectionEvent event;
    event.kind = URLConnectionEvent::Kind::Response;
    event.response = std::move(response);
    state.Queue(std::move(event));
    state.responseQueued = true;
    return length;
}

size_t WriteCallback(char* bytes, size_t size, size_t count, void* data)
{
    // As with headers, the full length is returned on every path, also where the bytes are
    // dropped, so that curl doesn't take the dropping for a failed write.
    auto& state = *static_cast<URLConnection::State*>(data);
    const size_t length = size * count;
    state.lastActivitySeconds = SteadySeconds();
    if (state.cancelled || state.servingCached)
        return length;
    if (state.holdingChallenge)
    {
        // With 65000 bytes held and 1000 arriving, there is room for 536: these are kept and the
        // other 464 dropped. The inner min keeps the unsigned subtraction from wrapping.
        const size_t room = URLConnection::State::kHeldBodyLimit - std::min(state.heldBody.size(), URLConnection::State::kHeldBodyLimit);
        state.heldBody.insert(state.heldBody.end(), bytes, bytes + std::min(room, length));
        return length;
    }
    if (!state.responseQueued)
    {
        // A file: the response comes with the first bytes.
        URLConnectionEvent event;
        event.kind = URLConnectionEvent::Kind::Response;
        event.response.url = EffectiveUrl(state.easy);
        // curl gives -1 when the size is unknown, which is also the value set here beforehand.
        curl_off_t expected = -1;
        curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        event.response.expectedContentLength = expected;
        state.Queue(std::move(event));
        state.responseQueued = true;
    }
    if (state.responseToStore)
    {
        // With a limit of 100 bytes, 60 collected and 50 arriving, the sum of 110 ends the copy.
        // Only storing is given up; the delegate still gets every byte through the events below.
        if (state.bodyToStore.size() + length > state.storeLimitBytes)
        {
            state.responseToStore.reset();
            state.bodyToStore = {};
        }
        else
            state.bodyToStore.insert(state.bodyToStore.end(), bytes, bytes + length);
    }
    // Chunks that arrive between two deliveries grow into one Data event, so the delegate gets
    // fewer calls. Another event in between, such as upload progress, starts a new one and so
    // keeps the order.
    if (!state.events.empty() && state.events.back().kind == URLConnectionEvent::Kind::Data)
    {
        state.events.back().bytes.insert(state.events.back().bytes.end(), bytes, bytes + length);
        return length;
    }
    URLConnectionEvent event;
    event.kind = URLConnectionEvent::Kind::Data;
    event.bytes.assign(bytes, bytes + length);
    state.Queue(std::move(event));
    return length;
}

// curl calls this repeatedly during a transfer, also when nothing moved, so an event is queued
// only when the upload count grew. A non-zero return aborts the transfer. Example: 4096 bytes
// reported before and 10240 now give written 6144 and totalWritten 10240.
int ProgressCallback(void* data, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                     curl_off_t uploaded)
{
    (void)downloadTotal, (void)downloaded;
    auto& state = *static_cast<URLConnection::State*>(data);
    if (state.cancelled)
        return 1;
    if (uploaded > state.uploaded)
    {
        URLConnectionEvent event;
        event.kind = URLConnectionEvent::Kind::Upload;
        event.written = uploaded - state.uploaded;
        event.totalWritten = uploaded;
        event.totalExpected = uploadTotal > 0 ? uploadTotal : static_cast<int64_t>(state.request.httpBody.size());
        state.uploaded = uploaded;
        state.lastActivitySeconds = SteadySeconds();
        state.Queue(std::move(event));
    }
    return 0;
}

// Once the connection stands (for https: after the handshake checked the chain), before the request goes out.
int PrerequisiteCallback(void* data, char* primaryIp, char* localIp, int primaryPort, int localPort)
{
    (void)primaryIp, (void)localIp, (void)primaryPort, (void)localPort;
    auto& state = *static_cast<URLConnection::State*>(data);
    state.lastActivitySeconds = SteadySeconds();
    // Read before the delegate is asked: a cancel from within the question clears `state.easy`, so
    // the handle must not be used through the state after it.
    const std::string url = EffectiveUrl(state.easy);
    if (state.cancelled)
        return CURL_PREREQFUNC_ABORT;
    if (!HasSchemeHttps(url) || state.trustChallenged || state.delegate == nullptr)
        return CURL_PREREQFUNC_OK;
    // Set before the call, so the question is put once per connection object, even when the
    // request runs again with a password.
    state.trustChallenged = true;
    ProtectionSpace space;
    space.authenticationMethod = kAuthenticationMethodServerTrust;
    HostAndPort(url, space.host, space.port);
    // The true rests on the peer and host checks that SetUpTransfer switches on: an https transfer
    // whose chain fails them ends in the handshake and does not get here.
    space.serverTrust = ServerTrust{space.host, true};
    URLAuthenticationChallenge challenge(space, 0);
    // The loader holds the connection while its transfer runs, so the owner outlives this call.
    state.delegate->WillSendRequestForAuthenticationChallenge(*state.owner, challenge);
    if (state.cancelled)
        return CURL_PREREQFUNC_ABORT;
    if (challenge.GetAnswer() == URLAuthenticationChallenge::Answer::Cancel)
    {
        // Remembered because curl reports only that a callback aborted. TransferDone turns this
        // flag into the error for a cancelled authentication.
        state.trustCancelled = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// curl calls this before the handshake with the SSL context, which is an SSL_CTX when curl is
// built on OpenSSL. The file's certificates are added to the context's store, which the context
// owns, so nothing is freed here. A file that can't be loaded fails the transfer and reaches the
// delegate as a failed secure connection.
CURLcode SslContextCallback(CURL* easy, void* context, void* data)
{
    (void)easy;
    const auto& state = *static_cast<const URLConnection::State*>(data);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    if (store == nullptr || X509_STORE_load_file(store, state.settings.extraCAFile.c_str()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}
}

URLConnectionLoader::URLConnectionLoader()
{
    // The poller posts to the main loop until it is joined, so the loop is made first and outlives the loader.
    RunLoop::Main();
    URLLoadingAllocator allocator;
    {
        std::lock_guard<std::mutex> lock(s_AllocatorMutex);
        // Flag and copy are made under one lock: a call to SetURLLoadingAllocator either comes
        // before and is used, or comes after and is refused.
        s_LoaderStarted = true;
        allocator = s_Allocator;
    }
    // One function stands for all five, since a partly filled set is never stored.
    if (allocator.allocate != nullptr)
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, allocator.allocate, allocator.free, allocator.reallocate,
                             allocator.duplicate, allocator.allocateZeroed);
    else
        curl_global_init(CURL_GLOBAL_DEFAULT);
    m_Multi = curl_multi_init();
    curl_multi_setopt(m_Multi, CURLMOPT_SOCKETFUNCTION, &URLConnectionLoader::SocketCallback);
    curl_multi_setopt(m_Multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_Multi, CURLMOPT_TIMERFUNCTION, &URLConnectionLoader::TimerCallback);
    curl_multi_setopt(m_Multi, CURLMOPT_TIMERDATA, this);
    if (pipe2(m_WakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        m_WakePipe[0] = m_WakePipe[1] = -1;
    // Started last, in the body: m_Poller is declared before the mutex, the condition and the
    // socket map, and the thread uses all of these along with the pipe from its first moment.
    m_Poller = std::thread([this] { Poll(); });
}

URLConnectionLoader::~URLConnectionLoader()
{
    {
        // The flag is set under the mutex so that the poller can't miss it between its check and
        // its wait. It may be waiting for a pass or inside poll(), hence both the notification and
        // the byte.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_PassDone.notify_all();
    WakePoller(m_WakePipe[1]);
    // From here on nothing else runs on the loader's data. The handles go before the multi handle,
    // and the pipe is closed last because releasing sockets still calls SocketCallback, which
    // writes to it.
    m_Poller.join();
    for (const auto& connection : m_Connections)
        ReleaseTransfer(*connection->m_State);
    for (CURL* easy : m_DeferredCleanups)
        curl_easy_cleanup(easy);
    m_Connections.clear();
    m_Waiting.clear();
    curl_multi_cleanup(m_Multi);
    close(m_WakePipe[0]);
    close(m_WakePipe[1]);
}

int URLConnectionLoader::SocketCallback(CURL* easy, curl_socket_t socket, int what, void* data, void* socketData)
{
    (void)easy, (void)socketData;
    auto& loader = *static_cast<URLConnectionLoader*>(data);
    {
        std::lock_guard<std::mutex> lock(loader.m_Mutex);
        if (what == CURL_POLL_REMOVE)
        {
            loader.m_Sockets.erase(socket);
            // Readiness already noted would otherwise reach curl after it gave up the socket.
            std::erase_if(loader.m_Ready, [&](const ReadySocket& ready) { return ready.socket == socket; });
        }
        else
        {
            // An entry that exists keeps its number when curl only changes its wish, say from
            // reading to writing. A new number comes only after a removal: descriptor 9 closed as
            // opening 4 comes back as opening 5, and readiness noted for 4 no longer matches.
            auto [watch, added] = loader.m_Sockets.try_emplace(socket);
            if (added)
                watch->second.opening = ++loader.m_SocketOpenings;
            watch->second.what = what;
        }
    }
    WakePoller(loader.m_WakePipe[1]);
    return 0;
}

bool URLConnectionLoader::SameOpeningLocked(curl_socket_t socket, uint64_t opening) const
{
    const auto found = m_Sockets.find(socket);
    return found != m_Sockets.end() && found->second.opening == opening;
}

int URLConnectionLoader::TimerCallback(CURLM* multi, long timeoutMs, void* data)
{
    (void)multi;
    auto& loader = *static_cast<URLConnectionLoader*>(data);
    {
        std::lock_guard<std::mutex> lock(loader.m_Mutex);
        // curl keeps one timer per multi handle, so each call replaces the last value; a negative
        // time-out removes it. The delay is turned into a point in time, because the poller may
        // start its wait later than this call.
        loader.m_CurlDeadline = timeoutMs < 0 ? -1.0 : SteadySeconds() + static_cast<double>(timeoutMs) / 1000.0;
    }
    WakePoller(loader.m_WakePipe[1]);
    return 0;
}

void URLConnectionLoader::Poll()
{
    std::vector<pollfd> fds;
    std::vector<uint64_t> openings;
    // The thread never calls curl or a delegate. It holds the lock except while it waits in
    // poll(), posts a pass or sleeps on the condition, and works on its own copies of sockets and
    // deadlines while unlocked.
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stopping)
    {
        fds.clear();
        openings.clear();
        // Index 0 is the wake pipe, and 0 is a number no socket gets, since openings count from 1.
        // `fds` and `openings` must stay parallel.
        fds.push_back(pollfd{m_WakePipe[0], POLLIN, 0});
        openings.push_back(0);
        for (const auto& [socket, watch] : m_Sockets)
        {
            short events = 0;
            if (watch.what == CURL_POLL_IN || watch.what == CURL_POLL_INOUT)
                events |= POLLIN;
            if (watch.what == CURL_POLL_OUT || watch.what == CURL_POLL_INOUT)
                events |= POLLOUT;
            fds.push_back(pollfd{socket, events, 0});
            openings.push_back(watch.opening);
        }
        double deadline = m_CurlDeadline;
        if (m_IdleDeadline >= 0.0 && (deadline < 0.0 || m_IdleDeadline < deadline))
            deadline = m_IdleDeadline;
        // Without a deadline the wait has no end and relies on the wake pipe.
        int timeoutMs = -1;
        // The added millisecond makes up for the cut to whole ones, so the poller doesn't wake
        // just before the deadline and spin: 0.25 s ahead gives 251 ms, and half a second late
        // gives 0. The cap of 60000 keeps the value within int; a wait that reaches it only causes
        // a pass that finds little to do.
        if (deadline >= 0.0)
            timeoutMs = static_cast<int>(std::clamp((deadline - SteadySeconds()) * 1000.0 + 1.0, 0.0, 60000.0));
        lock.unlock();
        const int readyCount = poll(fds.data(), fds.size(), timeoutMs);
        char drain[64];
        // Empties the pipe, or the next poll() would return at once. The loop ends because a
        // non-blocking read fails when nothing is left.
        while (read(m_WakePipe[0], drain, sizeof(drain)) > 0)
        {
        }
        lock.lock();
        if (m_Stopping)
            break;
        // A wake byte alone is not a reason for a pass: the loop then starts over with the changed
        // sockets and deadlines.
        bool due = readyCount == 0 || (deadline >= 0.0 && SteadySeconds() >= deadline);
        for (size_t i = 1; i < fds.size() && readyCount > 0; ++i)
        {
            int mask = 0;
            if ((fds[i].revents & POLLIN) != 0)
                mask |= CURL_CSELECT_IN;
            if ((fds[i].revents & POLLOUT) != 0)
                mask |= CURL_CSELECT_OUT;
            if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                mask |= CURL_CSELECT_ERR;
            // The lock was open during poll(), so the descriptor may have been closed, or opened
            // again for another connection, since the list was built.
            if (mask != 0 && SameOpeningLocked(fds[i].fd, openings[i]))
            {
                m_Ready.push_back(ReadySocket{fds[i].fd, mask, openings[i]});
                due = true;
            }
        }
        if (!due)
            continue;
        // Must be set before the pass is posted. A quick main thread could otherwise finish the
        // pass and clear the flag first, and the poller would then wait for a pass that has
        // already run.
        m_PassPending = true;
        lock.unlock();
        PostPass();
        lock.lock();
        // A pass dropped with the main queue (a reset loop) is posted again.
        while (m_PassPending && !m_Stopping)
        {
            if (m_PassDone.wait_for(lock, std::chrono::milliseconds(200)) == std::cv_status::timeout && m_PassPending)
            {
                lock.unlock();
                PostPass();
                lock.lock();
            }
        }
    }
}

void URLConnectionLoader::PostPass()
{
    // Runs on either thread; the poller only hands work over here, and the pass itself runs on the
    // main loop. An extra pass does no harm, as one without ready sockets or events changes
    // nothing.
    RunLoop::Main().DispatchAsync([] { URLConnectionLoader::Instance().Pass(); });
}

void URLConnectionLoader::Start(const std::shared_ptr<URLConnection>& connection)
{
    // Touches no curl handle, so a delegate may start a connection from within a callback. The
    // first event comes from a later pass, after the caller has received its connection.
    m_Connections.push_back(connection);
    m_Waiting.push_back(connection);
    // Connections started together share one pass: only the first in the list posts it.
    if (m_Waiting.size() == 1)
        PostPass();
    HoldClockWhileLoading();
}

// On virtual time the clock stands while any connection is in flight, so a response reaches the frame after the
// one that asked for it on every run, however long the network or the machine takes.
void URLConnectionLoader::HoldClockWhileLoading()
{
    // The flag keeps the run loop's begin and end calls in pairs, however often this is asked. A
    // cancelled connection still counts until the pass that removes it from the list.
    const bool loading = !m_Connections.empty() || !m_Waiting.empty();
    if (loading == m_HoldingClock)
        return;
    m_HoldingClock = loading;
    if (loading)
        RunLoop::Main().BeginBackgroundWork();
    else
        RunLoop::Main().EndBackgroundWork();
}

void URLConnectionLoader::Begin(const std::shared_ptr<URLConnection>& connection)
{
    // Runs from a pass, before its curl calls. Each outcome (failure, cached answer, running
    // transfer) only leaves queued events, which the same pass delivers at its end.
    URLConnection::State& state = *connection->m_State;
    // Cancelled between Start and this pass: nothing was sent, and the pass drops the connection
    // from the list.
    if (state.cancelled)
        return;
    const std::optional<URL> url = URL::WithString(state.request.url);
    if (!url)
    {
        state.QueueFailure(kURLErrorBadURL);
        state.ended = true;
        return;
    }
    state.scheme = url->Scheme();
    if (state.scheme != "http" && state.scheme != "https" && state.scheme != "file")
    {
        state.QueueFailure(kURLErrorUnsupportedURL);
        state.ended = true;
        return;
    }
    state.currentRequest = state.request;
    URLConnectionEvent willSend;
    willSend.kind = URLConnectionEvent::Kind::WillSend;
    willSend.request = state.request;
    // Queued ahead of the answer, whether that comes from the cache or the network, so the
    // delegate hears of the request first. By the time it is delivered, the transfer has already
    // been set up.
    state.Queue(std::move(willSend));
    state.cachePlan = URLCache::Shared().PlanFor(state.request);
    state.storeLimitBytes = URLCache::Shared().MemoryCapacity();
    if (state.cachePlan.action == URLCachePlan::Action::UseCached)
    {
        // Answered from the cache: no transfer, the kept response and body as a transfer would bring them.
        CachedURLResponse& cached = *state.cachePlan.cached;
        URLConnectionEvent response;
        response.kind = URLConnectionEvent::Kind::Response;
        response.response = std::move(cached.response);
        state.Queue(std::move(response));
        if (!cached.data.empty())
        {
            URLConnectionEvent data;
            data.kind = URLConnectionEvent::Kind::Data;
            data.bytes = std::move(cached.data);
            state.Queue(std::move(data));
        }
        URLConnectionEvent finish;
        finish.kind = URLConnectionEvent::Kind::Finish;
        state.Queue(std::move(finish));
        // Response and data were moved out above, so the emptied entry must not be used again.
        state.cachePlan.cached.reset();
        state.ended = true;
        return;
    }
    if (!SetUpTransfer(state, state.request.url))
    {
        state.QueueFailure(kURLErrorUnknown);
        state.ended = true;
    }
}

bool URLConnectionLoader::SetUpTransfer(URLConnection::State& state, const std::string& url)
{
    // Used for the first try and again after a password was supplied. What belongs to one try is
    // reset below; the password count, the credential, the trust question and the cache plan carry
    // over.
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
        return false;
    state.easy = easy;
    state.block = HTTPHeaderBlock();
    state.holdingChallenge = false;
    state.responseQueued = false;
    state.uploaded = 0;
    // The idle time starts now, so a server that never answers is timed out as well.
    state.lastActivitySeconds = SteadySeconds();
    state.errorBuffer[0] = '\0';

    const URLRequest& request = state.request;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
    // curl must not use signals for its time-outs, as these act on the whole process, which has
    // several threads here.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the first URL's list: a server's redirect can't lead the transfer to a local
    // file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(state.settings.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The store is made per connection, so an extra CA added to one never reaches another.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    if (!state.settings.extraCAFile.empty())
    {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &SslContextCallback);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &state);
    }
    // At least 1 ms, since 0 would select curl's own default: 0.0004 s would be cut to 0 and
    // becomes 1. This limits connecting only; the idle check in Pass covers the rest.
    const long idleMs = std::max(1L, static_cast<long>(state.settings.idleTimeoutSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, idleMs);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
    // curl does not call the progress callback unless this is switched off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &PrerequisiteCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state);

    // curl uses the list without copying it. Replacing it is possible here because the handle of
    // an earlier try was released before this call.
    curl_slist_free_all(state.headerList);
    state.headerList = nullptr;
    bool expectGiven = false;
    for (const auto& [name, value] : request.headerFields)
    {
        if (!IsSendableHeaderField(name, value))
            continue;
        expectGiven = expectGiven || EqualsIgnoringCase(name, "Expect");
        // "Name;" sends a field with an empty value; "Name:" would remove curl's own field of that name.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        state.headerList = curl_slist_append(state.headerList, line.c_str());
    }
    // An empty "Expect:" takes out the field curl adds by itself to larger uploads, after which it
    // would hold the body back for a moment waiting for a 100 answer. A request that brings its
    // own Expect keeps it.
    if (!expectGiven)
        state.headerList = curl_slist_append(state.headerList, "Expect:");
    if (state.cachePlan.action == URLCachePlan::Action::Revalidate)
        for (const auto& [name, value] : state.cachePlan.conditionalFields)
            if (IsSendableHeaderField(name, value))
                state.headerList = curl_slist_append(state.headerList, (name + ": " + value).c_str());
    // Asked for the URL this try goes to, which after a password challenge is the one that refused
    // and not necessarily the request's.
    if (const std::optional<std::string> cookieField = CookieFieldFor(request, url))
        state.headerList = curl_slist_append(state.headerList, cookieField->c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headerList);

    SetMethodAndBody(easy, request);
    // A credential that only accepts a server's trust holds no login to send. Basic is the one
    // scheme allowed, matching the only challenge HeaderCallback holds back.
    if (state.credential && !state.credential->forTrust)
    {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, state.credential->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, state.credential->password.c_str());
    }
    return curl_multi_add_handle(m_Multi, easy) == CURLM_OK;
}

// Takes the transfer out of curl; inside a curl call the handle is only detached and cleaned up after it.
void URLConnectionLoader::ReleaseTransfer(URLConnection::State& state)
{
    // Makes a second release harmless. The pointer is cleared below even when the cleanup is put
    // off, so the pass no longer matches the handle to this connection.
    if (state.easy == nullptr)
        return;
    if (m_CurlDepth > 0)
        m_DeferredCleanups.push_back(state.easy);
    else
    {
        curl_multi_remove_handle(m_Multi, state.easy);
        curl_easy_cleanup(state.easy);
    }
    state.easy = nullptr;
}

void URLConnectionLoader::Cancel(URLConnection::State& state)
{
    // Set first, as the curl callbacks and Deliver both look at it after returning from delegate
    // code. Clearing the queue in the middle of a delivery is fine because Deliver takes each
    // event out before the call.
    state.cancelled = true;
    state.delegate = nullptr;
    state.events.clear();
    ReleaseTransfer(state);
    // Forgotten at the next pass: a pass may be walking the list now.
    PostPass();
}

void URLConnectionLoader::TransferDone(URLConnection::State& state, CURLcode result)
{
    // Called outside the curl scope, so the handle is freed at once and a new one can be made for
    // the password try.
    ReleaseTransfer(state);
    if (state.cancelled)
        return;
    // Not an end yet: the connection stays in the list until the delegate has answered, and either
    // runs again or gets the held response. If the transfer broke while reading the 401's body, it
    // fails like any other.
    if (state.holdingChallenge && result == CURLE_OK)
    {
        URLConnectionEvent event;
        event.kind = URLConnectionEvent::Kind::PasswordChallenge;
        state.Queue(std::move(event));
        return;
    }
    state.ended = true;
    if (result == CURLE_OK)
    {
        // An empty file never had a byte to announce it. The call with length 0 makes its
        // response, followed by a Data event of no bytes, before Finish is queued.
        if (!state.responseQueued)
            WriteCallback(nullptr, 1, 0, &state);
        // The kept body goes out only now, as the 304's own bytes were ignored. Storing uses the
        // request of the last hop, and happens only here, after success, so a broken transfer
        // leaves no partial entry in the cache.
        if (state.servingCached && !state.bodyToStore.empty())
        {
            URLConnectionEvent data;
            data.kind = URLConnectionEvent::Kind::Data;
            data.bytes = std::move(state.bodyToStore);
            state.Queue(std::move(data));
        }
        else if (state.responseToStore)
            URLCache::Shared().StoreResponse(state.currentRequest, *state.responseToStore,
                                             std::move(state.bodyToStore));
        state.responseToStore.reset();
        URLConnectionEvent event;
        event.kind = URLConnectionEvent::Kind::Finish;
        state.Queue(std::move(event));
        return;
    }
    if (state.trustCancelled)
        state.QueueFailure(kURLErrorUserCancelledAuthentication);
    else
        state.QueueFailure(ErrorCodeForCurl(result, state.errorBuffer));
}

void URLConnectionLoader::Pass()
{
    // One turn on the main thread, in a fixed order: start what waits, drive curl, free put-off
    // handles, collect finished transfers, check idle times, deliver, clean the list, and let the
    // poller go on. Delivery comes after all curl work, so delegates may cancel and start
    // connections freely.
    std::vector<ReadySocket> ready;
    double curlDeadline = -1.0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ready.swap(m_Ready);
        curlDeadline = m_CurlDeadline;
    }
    std::vector<std::shared_ptr<URLConnection>> waiting;
    // Taken out first, so that connections started by delegates later in this pass gather in an
    // empty list and get a pass of their own.
    waiting.swap(m_Waiting);
    for (const auto& connection : waiting)
        Begin(connection);

    {
        CurlCallScope scope(m_CurlDepth);
        int running = 0;
        for (const ReadySocket& entry : ready)
        {
            // An earlier action of this pass may have closed the socket and a new connection reopened its number.
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (!SameOpeningLocked(entry.socket, entry.opening))
                    continue;
            }
            curl_multi_socket_action(m_Multi, entry.socket, entry.mask, &running);
        }
        // Adding handles asks for a time-out of 0: the first steps run now.
        for (int round = 0; round < 4; ++round)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                curlDeadline = m_CurlDeadline;
            }
            if (curlDeadline < 0.0 || curlDeadline > SteadySeconds())
                break;
            curl_multi_socket_action(m_Multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
    }
    // The scope above has closed, so no callback is on the stack and the handles can go. This also
    // has to come before the list is cleaned below, because the connections own header lists and
    // buffers these handles point to.
    for (CURL* easy : m_DeferredCleanups)
    {
        curl_multi_remove_handle(m_Multi, easy);
        curl_easy_cleanup(easy);
    }
    m_DeferredCleanups.clear();

    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        for (const auto& connection : m_Connections)
        {
            if (connection->m_State->easy == message->easy_handle)
            {
                // The result is passed by value: releasing the handle inside the call makes
                // `message` invalid, so it must not be read afterwards.
                TransferDone(*connection->m_State, message->data.result);
                break;
            }
        }
    }

    const double now = SteadySeconds();
    for (const auto& connection : m_Connections)
    {
        URLConnection::State& state = *connection->m_State;
        // With 60 s allowed and the last activity at 100.0, the transfer fails from 160.0 on.
        // Connections without a handle are left out: they have ended or been cancelled.
        if (state.easy != nullptr && !state.cancelled && now - state.lastActivitySeconds >= state.settings.idleTimeoutSeconds)
        {
            ReleaseTransfer(state);
            state.ended = true;
            state.QueueFailure(kURLErrorTimedOut);
        }
    }

    // A copy, since a delegate may start a connection and so grow the list during the walk. The
    // copy also keeps each connection alive until its delivery is over, even if the delegate drops
    // its own pointer.
    const std::vector<std::shared_ptr<URLConnection>> connections = m_Connections;
    for (const auto& connection : connections)
        Deliver(connection);
    // An ended connection with events left stays for a later pass; a cancelled one goes
    // regardless.
    std::erase_if(m_Connections, [](const std::shared_ptr<URLConnection>& connection) {
        const URLConnection::State& state = *connection->m_State;
        return state.cancelled || (state.ended && state.events.empty());
    });
    if (!m_Waiting.empty())
        PostPass();
    // Has to come before the flag is cleared: the poller resumes with the new deadline and doesn't
    // post another pass for one that has just been dealt with.
    PublishIdleDeadline();
    HoldClockWhileLoading();

    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_PassPending = false;
    }
    m_PassDone.notify_all();
}

void URLConnectionLoader::PublishIdleDeadline()
{
    double deadline = -1.0;
    for (const auto& connection : m_Connections)
    {
        const URLConnection::State& state = *connection->m_State;
        if (state.easy == nullptr)
            continue;
        // The earliest one wins. Last activity at 10 and 12 with 60 and 30 s allowed gives 70 and
        // 42, so the poller wakes for 42. With no running handle, -1 says there is nothing to wait
        // for.
        const double due = state.lastActivitySeconds + state.settings.idleTimeoutSeconds;
        if (deadline < 0.0 || due < deadline)
            deadline = due;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_IdleDeadline = deadline;
    }
    WakePoller(m_WakePipe[1]);
}

// Hands the queued events to the delegate in order; any of them may cancel or release the connection.
void URLConnectionLoader::Deliver(const std::shared_ptr<URLConnection>& connection)
{
    URLConnection::State& state = *connection->m_State;
    // All three conditions are checked again for each event, because the previous call may have
    // cancelled the connection and with that cleared both queue and delegate.
    while (!state.events.empty() && !state.cancelled && state.delegate != nullptr)
    {
        // Taken out of the queue before the call, so the event stays valid whatever the delegate
        // does to the queue.
        URLConnectionEvent event = std::move(state.events.front());
        state.events.erase(state.events.begin());
        URLConnectionDelegate& delegate = *state.delegate;
        switch (event.kind)
        {
        case URLConnectionEvent::Kind::WillSend:
            // The previous response goes along only for a redirect; null tells the delegate that
            // this is the first request.
            delegate.WillSendRequest(*connection, event.request, event.redirected ? &event.response : nullptr);
            break;
        case URLConnectionEvent::Kind::Response: delegate.DidReceiveResponse(*connection, event.response); break;
        case URLConnectionEvent::Kind::Data: delegate.DidReceiveData(*connection, event.bytes.data(), event.bytes.size()); break;
        case URLConnectionEvent::Kind::Upload:
            delegate.DidSendBodyData(*connection, event.written, event.totalWritten, event.totalExpected);
            break;
        case URLConnectionEvent::Kind::Finish:
            // Matters for a held 401 that is replayed: TransferDone left `ended` unset for it, so
            // its Finish has to set it here or the connection would never leave the list.
            state.ended = true;
            delegate.DidFinishLoading(*connection);
            break;
        case URLConnectionEvent::Kind::Fail:
            state.ended = true;
            delegate.DidFailWithError(*connection, event.error);
            break;
        case URLConnectionEvent::Kind::PasswordChallenge:
            if (!AnswerPasswordChallenge(*connection, state))
                return;
            break;
        }
    }
    // The delegate has had its last call, so the connection doesn't keep pointing to an object
    // that may soon be gone.
    if (state.ended && state.events.empty())
        state.delegate = nullptr;
}

// False when the transfer goes again with a credential (nothing more to deliver now).
bool URLConnectionLoader::AnswerPasswordChallenge(URLConnection& connection, URLConnection::State& state)
{
    ProtectionSpace space;
    space.authenticationMethod = kAuthenticationMethodHTTPBasic;
    HostAndPort(state.heldResponse.url, space.host, space.port);
    space.realm = state.realm;
    // The count tells the delegate whether an earlier password was refused: 0 at the first 401, 1
    // after one credential was tried. No limit is set here; it is the delegate that ends the tries
    // by answering differently.
    URLAuthenticationChallenge challenge(space, state.passwordFailures);
    state.delegate->WillSendRequestForAuthenticationChallenge(connection, challenge);
    // The delegate may cancel instead of answering. The queue and the delegate are gone then, and
    // nothing may be added.
    if (state.cancelled)
        return false;
    switch (challenge.GetAnswer())
    {
    case URLAuthenticationChallenge::Answer::UseCredential:
        // A trust credential can't answer a password question, so it falls through and counts as
        // no credential.
        if (!challenge.GetCredential().forTrust)
        {
            ++state.passwordFailures;
            state.credential = challenge.GetCredential();
            // Goes straight to the URL that refused, so redirects already followed are not
            // repeated.
            if (!SetUpTransfer(state, state.heldResponse.url))
            {
                state.ended = true;
                state.QueueFailure(kURLErrorUnknown);
                return true;
            }
            PostPass();
            return false;
        }
        [[fallthrough]];
    case URLAuthenticationChallenge::Answer::None:
    case URLAuthenticationChallenge::Answer::DefaultHandling:
    {
        // Without a credential the refused response itself is the answer.
        URLConnectionEvent response;
        response.kind = URLConnectionEvent::Kind::Response;
        response.response = state.heldResponse;
        URLConnectionEvent data;
        data.kind = URLConnectionEvent::Kind::Data;
        data.bytes = std::move(state.heldBody);
        URLConnectionEvent finish;
        finish.kind = URLConnectionEvent::Kind::Finish;
        std::vector<URLConnectionEvent> replay;
        replay.push_back(std::move(response));
        if (!data.bytes.empty())
            replay.push_back(std::move(data));
        replay.push_back(std::move(finish));
        // Put at the front, so that Deliver's loop goes on with Response, Data and Finish in the
        // order a normal transfer gives them. The move iterators spare a copy of the body.
        state.events.insert(state.events.begin(), std::make_move_iterator(replay.begin()),
                            std::make_move_iterator(replay.end()));
        state.holdingChallenge = false;
        return true;
    }
    case URLAuthenticationChallenge::Answer::Cancel:
        state.ended = true;
        state.events.insert(state.events.begin(), URLConnectionEvent{});
        state.events.front().kind = URLConnectionEvent::Kind::Fail;
        state.events.front().error = MakeURLError(kURLErrorUserCancelledAuthentication);
        return true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] THE CONNECTION
URLConnection::URLConnection() : m_State(std::make_unique<State>())
{
}

URLConnection::~URLConnection()
{
    // The list can go here because the loader holds a running connection and lets go only after
    // its handle was released.
    curl_slist_free_all(m_State->headerList);
}

// The loader keeps its own shared pointer until the connection is done, so the caller may drop the
// returned one without stopping the transfer. The delegate is a plain pointer and must live until
// the last event or a cancel.
std::shared_ptr<URLConnection> URLConnection::WithRequest(const URLRequest& request, URLConnectionDelegate* delegate)
{
    std::shared_ptr<URLConnection> connection(new URLConnection());
    connection->m_State->request = request;
    connection->m_State->owner = connection.get();
    connection->m_State->delegate = delegate;
    connection->m_State->settings = GetURLLoadingSettings();
    if (request.timeoutIntervalSeconds > 0.0)
        connection->m_State->settings.idleTimeoutSeconds = request.timeoutIntervalSeconds;
    // Applied last, so that the floor for virtual time holds for the request's own time-out as
    // well as for the default.
    connection->m_State->settings.idleTimeoutSeconds =
        URLTransferTimeLimit(connection->m_State->settings.idleTimeoutSeconds);
    URLConnectionLoader::Instance().Start(connection);
    return connection;
}

namespace
{
size_t CollectBody(char* data, size_t size, size_t count, void* body)
{
    auto& bytes = *static_cast<std::vector<uint8_t>*>(body);
    bytes.insert(bytes.end(), data, data + size * count);
    return size * count;
}

size_t KeepSynchronousCookies(char* text, size_t size, size_t count, void* easy)
{
    KeepCookieOfHeaderLine(static_cast<CURL*>(easy), std::string_view(text, size * count));
    return size * count;
}
}

bool URLConnection::SendSynchronousRequest(const URLRequest& request, URLResponse& outResponse,
                                           std::vector<uint8_t>& outData, Error* outError)
{
    // Blocks the calling thread on a handle of its own, apart from the multi handle: no cache, no
    // delegate and no password question take part. The body is collected as it arrives, so after a
    // failure outData may hold the part received.
    outResponse = URLResponse();
    outData.clear();
    // On virtual time the clock stands until the answer is in, so it arrives at the reading the send began at.
    RunLoop::Main().BeginBackgroundWork();
    // The destructor ends the hold on every return, including the early one when no handle can be
    // made, so begin and end stay paired.
    struct ClockHold
    {
        ~ClockHold() { RunLoop::Main().EndBackgroundWork(); }
    } clockHold;
    // The loader initialises the transfer library once, with the allocator set before it.
    URLConnectionLoader::Instance();
    const URLLoadingSettings settings = GetURLLoadingSettings();
    const double timeoutSeconds = URLTransferTimeLimit(
        request.timeoutIntervalSeconds > 0.0 ? request.timeoutIntervalSeconds : settings.idleTimeoutSeconds);
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
    {
        if (outError != nullptr)
            *outError = MakeURLError(kURLErrorUnknown);
        return false;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Unlike a connection's idle time-out, this limits the whole transfer, however steadily it
    // moves. At least 1 ms, as 0 would mean no limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeoutSeconds * 1000.0)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &outData);
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headerFields)
    {
        if (IsSendableHeaderField(name, value))
            headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    if (const std::optional<std::string> cookieField = CookieFieldFor(request, request.url))
        headers = curl_slist_append(headers, cookieField->c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &KeepSynchronousCookies);
    // The handle itself is the callback's data, since the cookie code asks it which URL answered.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, easy);
    SetMethodAndBody(easy, request);
    const CURLcode code = curl_easy_perform(easy);
    // Any complete HTTP answer counts as success, so a 404 returns true with its status set; only
    // a failed transfer fills outError.
    if (code == CURLE_OK)
    {
        // curl writes a long through this pointer, so the variable must be one and is narrowed
        // afterwards.
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        // Copied into the response here, as the text belongs to the handle and is gone after the
        // cleanup below.
        outResponse.url = effective != nullptr ? effective : request.url;
        outResponse.isHTTP = true;
        outResponse.statusCode = static_cast<int32_t>(status);
        // The size of the body as received and not the length the server announced.
        outResponse.expectedContentLength = static_cast<int64_t>(outData.size());
    }
    else if (outError != nullptr)
        *outError = MakeURLError(ErrorCodeForCurl(code, errorText));
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return code == CURLE_OK;
}

void URLConnection::Cancel()
{
    // A repeated cancel does nothing, so it posts no further pass.
    if (m_State->cancelled)
        return;
    URLConnectionLoader::Instance().Cancel(*m_State);
}

bool URLConnection::IsRunning() const
{
    // An ended connection counts as running while events wait. Within the final DidFinishLoading
    // or DidFailWithError it no longer does: Deliver has taken out the last event and set `ended`
    // by then.
    return !m_State->cancelled && !(m_State->ended && m_State->events.empty());
}

const URLRequest& URLConnection::OriginalRequest() const
{
    // The request as it was first given; redirects change only the state's separate current
    // request.
    return m_State->request;
}

size_t RunningURLConnectionCount()
{
    // Includes waiting connections, and cancelled ones until the next pass. The list has no lock,
    // so this belongs on the main thread, and asking starts the loader if nothing did before.
    return URLConnectionLoader::Instance().ConnectionCount();
}
}
