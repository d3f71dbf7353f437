// HTTPCookieStorage: the host's one shared cookie storage of URL loading: cookies kept from responses' Set-Cookie
// lines and sent in requests' Cookie header by the rules of RFC 6265, and listed, set and deleted by name, domain
// and path.
//
// It lives in memory for the process and is bounded: kMaxCookieBytes of name and value a cookie, kMaxCookiesPerDomain
// a domain and kMaxCookies in all (past a bound the earliest made cookie of the domain, or of all, goes first).
// Dates are the host's (HostDate), so a virtual-time run keeps and expires the same cookies every time.
// Every operation takes the storage's own lock: any thread may call.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ioskit
{
struct HTTPCookie
{
    std::string name;
    std::string value;
    // As the device writes it: a leading dot means the domain and its subdomains; without, that host only.
    std::string domain;
    std::string path = "/";
    // Seconds since the reference date; none: a session cookie, kept for the process.
    std::optional<double> expiresDate;
    bool secure = false;    // sent over https only
    bool httpOnly = false;  // kept and sent as any other: the host runs no page scripts that could read it
    int32_t version = 0;
};

// The properties a cookie is made from; a cookie's own text fields may hold none of CR, LF, NUL or ';' (and a name
// no '='). The date texts are read as a Set-Cookie line's expires.
struct HTTPCookieProperties
{
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
    std::optional<std::string> expires;  // a cookie date text; one that does not parse makes no cookie
    std::optional<double> expiresDate;   // seconds since the reference date; wins over the text
    bool secure = false;
    bool httpOnly = false;
    int32_t version = 0;
};

// None when the properties do not make a valid cookie: an empty name or domain, a path not beginning with "/", a
// character a header cannot carry, a name and value over kMaxCookieBytes, or an expiry text that does not parse.
std::optional<HTTPCookie> MakeHTTPCookie(const HTTPCookieProperties& properties);

// A cookie date in any form RFC 6265 reads: "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994", "Sun, 06-Nov-1994 08:49:37 GMT"; seconds since the reference date, none when it does
// not parse.
std::optional<double> ParseCookieDate(std::string_view text);

// The cookie a Set-Cookie line (without its field name) sets for a response from that URL, with now in seconds since
// the reference date; none when the line sets nothing (RFC 6265, 5.2 and 5.3). An expired one is given as it is:
// storing it deletes its namesake.
std::optional<HTTPCookie> ParseSetCookie(std::string_view line, const std::string& url, double now);

enum class HTTPCookieAcceptPolicy : uint8_t
{
    Always,
    Never,
};

class HTTPCookieStorage
{
public:
    static constexpr size_t kMaxCookieBytes = 4096;
    static constexpr size_t kMaxCookiesPerDomain = 50;
    static constexpr size_t kMaxCookies = 3000;

    // The storage every URL connection and synchronous send uses; lives for the whole process.
    static HTTPCookieStorage& Shared();

    void SetCookieAcceptPolicy(HTTPCookieAcceptPolicy policy);
    HTTPCookieAcceptPolicy CookieAcceptPolicy() const;

    // Every unexpired cookie, in the order they were made.
    std::vector<HTTPCookie> Cookies() const;
    // The unexpired cookies a request to the URL sends, in the Cookie header's order: longer paths first, then the
    // earlier made; secure ones only for https.
    std::vector<HTTPCookie> CookiesForURL(const std::string& url) const;
    // The Cookie header's value for a request to the URL; empty when none is sent.
    std::string CookieHeaderForURL(const std::string& url) const;

    // Replaces the cookie of the same name, domain and path (keeping its place in the order), or adds it; an expired
    // one only deletes its namesake. Nothing under the never-accept policy.
    void SetCookie(const HTTPCookie& cookie);
    // Deletes the cookie of the same name, domain and path.
    void DeleteCookie(const HTTPCookie& cookie);
    // Each line of a response from the URL, as ParseSetCookie reads it.
    void SetCookiesFromSetCookieLines(const std::vector<std::string>& lines, const std::string& url);
    // Tests and the process's fresh starts.
    void RemoveAllCookies();

private:
    struct Entry
    {
        HTTPCookie cookie;
        uint64_t creationOrder = 0;
    };
    void StoreLocked(const HTTPCookie& cookie, double now);
    void EnforceBoundsLocked(const std::string& domain, double now);

    mutable std::mutex m_Mutex;
    HTTPCookieAcceptPolicy m_Policy = HTTPCookieAcceptPolicy::Always;
    std::vector<Entry> m_Entries;
    uint64_t m_NextCreationOrder = 0;
};

// The Set-Cookie field name a response header line begins with, in any letter case; the value after it, trimmed of
// blanks and the line end, or none for another line.
std::optional<std::string_view> SetCookieLineValue(std::string_view headerLine);
}
