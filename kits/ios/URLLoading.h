// URLLoading: the host's URL loading records: requests, responses, credentials and challenges, the texts of
// its failures and statuses, and its settings. URLConnection.h runs the transfers.
#pragma once

#include "kits/ios/HTTPHeaderBlock.h"
#include "kits/ios/PlatformRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ioskit
{
// Failure descriptions: one code per kind, in the error domain below.
inline constexpr const char* kURLErrorDomain = "URLErrorDomain";
enum URLErrorCode : int64_t
{
    kURLErrorUnknown = -1,                     // "An unknown error occurred."
    kURLErrorBadURL = -1000,                   // "The URL is malformed."
    kURLErrorTimedOut = -1001,                 // "The request timed out."
    kURLErrorUnsupportedURL = -1002,           // "The URL's scheme is not supported."
    kURLErrorCannotFindHost = -1003,           // "No server with the host name of the URL was found."
    kURLErrorCannotConnectToHost = -1004,      // "The server refused the connection."
    kURLErrorNetworkConnectionLost = -1005,    // "The connection to the server was lost."
    kURLErrorHTTPTooManyRedirects = -1007,     // "The server redirected the request too many times."
    kURLErrorBadServerResponse = -1011,        // "The server's response could not be read."
    kURLErrorUserCancelledAuthentication = -1012,  // "The password challenge was cancelled."
    kURLErrorFileDoesNotExist = -1100,         // "The file of the URL does not exist."
    kURLErrorSecureConnectionFailed = -1200,   // "A secure connection to the server could not be made."
    kURLErrorServerCertificateUntrusted = -1202,  // "The server's certificate is not trusted."
};
// An error of the domain with its code's description.
Error MakeURLError(URLErrorCode code);
// The reason phrase of an HTTP status, in lower case ("not found"); "server error" for a 5xx without its own
// phrase, "client error" for a 4xx, "redirected" for a 3xx, "informational" for a 1xx, "success" for a 2xx,
// "unknown status" otherwise.
std::string LocalizedStringForStatusCode(int32_t statusCode);

struct URLLoadingSettings
{
    double idleTimeoutSeconds = 60.0;
    // A PEM file of certificates trusted besides the system's store; empty: none.
    std::string extraCAFile;
    int32_t maxRedirects = 16;
};
// Applies to connections started afterwards.
void SetURLLoadingSettings(const URLLoadingSettings& settings);
URLLoadingSettings GetURLLoadingSettings();

// How a request meets the shared URLCache (URLCache.h): by the protocol's rules, or never answered from it.
enum class URLRequestCachePolicy : int
{
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
};

struct URLRequest
{
    std::string httpMethod = "GET";
    std::string url;
    HeaderFields headerFields;  // sent in this order
    std::vector<uint8_t> httpBody;
    // Seconds without progress before the transfer fails; 0: URLLoadingSettings::idleTimeoutSeconds.
    double timeoutIntervalSeconds = 0.0;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;

    // Replaces the value of a field of exactly that name, or appends the field.
    void SetValueForHTTPHeaderField(const std::string& value, const std::string& name);
};

struct URLResponse
{
    std::string url;                     // the URL the response came from (after redirects)
    bool isHTTP = false;
    int32_t statusCode = 0;              // HTTP only
    int64_t expectedContentLength = -1;  // -1: unknown
    HeaderFields allHeaderFields;        // HTTP only
};

// A header field may be sent: a name without colon, blank or control characters, a value without CR or LF.
bool IsSendableHeaderField(const std::string& name, const std::string& value);

inline constexpr const char* kAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
inline constexpr const char* kAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";

// The chain a server presented, as the handshake's standard evaluation judged it.
struct ServerTrust
{
    std::string host;
    bool chainAccepted = false;
};
// The standard trust evaluation.
bool EvaluateServerTrust(const ServerTrust& trust);

struct URLCredential
{
    std::string user;
    std::string password;
    bool forTrust = false;  // a credential for a server trust (no user and password)

    static URLCredential WithUser(std::string user, std::string password);
    static URLCredential ForTrust(const ServerTrust& trust);
};

struct ProtectionSpace
{
    std::string authenticationMethod;
    std::string host;
    int32_t port = 0;
    std::string realm;                       // Basic only
    std::optional<ServerTrust> serverTrust;  // server trust only
};

class URLAuthenticationChallenge
{
public:
    enum class Answer : uint8_t
    {
        None,
        UseCredential,
        DefaultHandling,
        Cancel,
    };

    URLAuthenticationChallenge(ProtectionSpace space, int32_t previousFailureCount)
        : m_Space(std::move(space)), m_PreviousFailureCount(previousFailureCount) {}

    const ProtectionSpace& protectionSpace() const { return m_Space; }
    int32_t previousFailureCount() const { return m_PreviousFailureCount; }

    // The sender's answers; the first one counts.
    void UseCredential(const URLCredential& credential);
    void PerformDefaultHandling();
    void Cancel();

    Answer GetAnswer() const { return m_Answer; }
    const URLCredential& GetCredential() const { return m_Credential; }

private:
    ProtectionSpace m_Space;
    int32_t m_PreviousFailureCount = 0;
    Answer m_Answer = Answer::None;
    URLCredential m_Credential;
};

}
