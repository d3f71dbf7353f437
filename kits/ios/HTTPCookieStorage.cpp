// HTTPCookieStorage: the host's shared cookie storage: the Set-Cookie reader, cookie dates, matching and the store.
#include "kits/ios/HTTPCookieStorage.h"

#include "kits/ios/HostDate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ioskit
{
namespace
{
// An attribute value longer than this is ignored, so a hostile line cannot make a huge path or domain.
constexpr size_t kMaxCookieAttributeBytes = 1024;

// Changes A to Z only and ignores the locale; bytes outside ASCII pass through as they are.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    // The size test comes first because the comparison reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// Returns a view into the same text, empty when there is nothing but spaces and tabs.
std::string_view TrimBlanks(std::string_view text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A control character a header line cannot carry; a tab is allowed.
bool IsCookieControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

bool HoldsCookieControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsCookieControl);
}

// ---- cookie dates (RFC 6265, 5.1.1)

bool IsDateDelimiter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x09 || (byte >= 0x20 && byte <= 0x2f) || (byte >= 0x3b && byte <= 0x40) ||
           (byte >= 0x5b && byte <= 0x60) || (byte >= 0x7b && byte <= 0x7e);
}

// Leading digits of the token, at least min and at most max of them, followed by nothing or a non-digit.
std::optional<int> LeadingNumber(std::string_view token, size_t min, size_t max, size_t* outLength = nullptr)
{
    size_t length = 0;
    while (length < token.size() && IsDigit(token[length]))
        ++length;
    // The whole run of digits was counted, so a run that is too long is refused, not cut: with a
    // maximum of 2, "1994" gives nothing instead of 19. Callers ask for at most 4 digits, which
    // keeps the sum below far inside an int.
    if (length < min || length > max)
        return std::nullopt;
    int number = 0;
    for (size_t i = 0; i < length; ++i)
        number = number * 10 + (token[i] - '0');
    if (outLength != nullptr)
        *outLength = length;
    return number;
}

// Reads hour, minute and second of one or two digits each, separated by colons; text after the
// seconds is ignored if it does not start with a digit. A failed read may already have changed the
// first outputs, so they count only when this returns true. Ranges are left to ParseCookieDate.
bool ReadCookieTime(std::string_view token, int& hour, int& minute, int& second)
{
    int* const parts[] = {&hour, &minute, &second};
    for (int i = 0; i < 3; ++i)
    {
        size_t length = 0;
        const std::optional<int> number = LeadingNumber(token, 1, 2, &length);
        if (!number)
            return false;
        *parts[i] = *number;
        token.remove_prefix(length);
        if (i < 2)
        {
            if (token.empty() || token.front() != ':')
                return false;
            token.remove_prefix(1);
        }
    }
    return true;
}

// Compares the first three letters in either case, so "November" gives 11; 0 means no month.
int MonthOf(std::string_view token)
{
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return 0;
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (SameLetters(token.substr(0, 3), kMonths[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // Years are counted from March, which puts the leap day at the end of the year, so January and
    // February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, which keeps yearOfEra between 0 and 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the shifted year is 1969: era 4, year 369 of it, day 306. That gives 4 *
    // 146097 + 135080 = 719468, and the subtraction leaves 0.
    return era * 146097 + dayOfEra - 719468;
}

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// ---- URLs as cookies see them

struct CookieURLParts
{
    std::string scheme;  // lower case
    std::string host;    // lower case, without user information or port
    std::string path;    // without query or fragment; "/" when empty
};

std::optional<CookieURLParts> SplitCookieURL(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return std::nullopt;
    CookieURLParts parts;
    parts.scheme = LowerText(std::string_view(url).substr(0, schemeEnd));
    const size_t authorityBegin = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityBegin);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    std::string_view authority = std::string_view(url).substr(authorityBegin, authorityEnd - authorityBegin);
    // The last '@' ends the user information, so an earlier one inside it does not end up in the
    // host.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // A bracketed address holds colons itself, so it is cut at the bracket before the port rule
    // can apply: "[::1]:8080" gives "[::1]".
    if (!authority.empty() && authority.front() == '[')
    {
        const size_t close = authority.find(']');
        authority = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
    }
    else if (const size_t colon = authority.find(':'); colon != std::string_view::npos)
        authority = authority.substr(0, colon);
    if (authority.empty())
        return std::nullopt;
    parts.host = LowerText(authority);
    if (authorityEnd < url.size() && url[authorityEnd] == '/')
    {
        const size_t pathEnd = url.find_first_of("?#", authorityEnd);
        parts.path = url.substr(authorityEnd, pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
    }
    if (parts.path.empty())
        parts.path = "/";
    return parts;
}

bool HostIsAddress(std::string_view host)
{
    return (!host.empty() && host.front() == '[') ||
           (!host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return IsDigit(c) || c == '.'; }));
}

// The request host matches the domain attribute's value (lower case, no leading dot).
bool DomainMatches(std::string_view host, std::string_view domain)
{
    if (host == domain)
        return true;
    return !HostIsAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

// The cookie's domain as stored (a leading dot: the domain and its subdomains) matches the request host.
bool CookieDomainMatches(std::string_view host, std::string_view cookieDomain)
{
    if (!cookieDomain.empty() && cookieDomain.front() == '.')
        return DomainMatches(host, cookieDomain.substr(1));
    // Without the leading dot the cookie belongs to the one host that set it, not to its
    // subdomains.
    return host == cookieDomain;
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.starts_with(cookiePath))
        return false;
    // The request path is longer than the cookie path here, so the index is in range. "/foo"
    // covers "/foo/bar" but not "/foobar".
    return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// The directory of the request path without its final slash: "/a/b" gives "/a", and "/a" gives
// "/".
std::string DefaultPath(const std::string& requestPath)
{
    if (requestPath.empty() || requestPath.front() != '/')
        return "/";
    const size_t last = requestPath.rfind('/');
    return last == 0 ? "/" : requestPath.substr(0, last);
}

bool IsExpired(const HTTPCookie& cookie, double now)
{
    // A cookie without a date never expires here, and one whose date equals now already has.
    return cookie.expiresDate && *cookie.expiresDate <= now;
}

// The identity under which the store replaces and deletes. Name and path are case-sensitive, and
// "example.com" and ".example.com" are different cookies because the dot is part of the domain.
bool SameKey(const HTTPCookie& a, const HTTPCookie& b)
{
    return a.name == b.name && SameLetters(a.domain, b.domain) && a.path == b.path;
}
}

// Sorts the tokens by their shape, not by a fixed layout, and each part is taken from the first
// token that fits. In "Sun, 06 Nov 1994 08:49:37 GMT", "Sun" and "GMT" fit nothing and are
// skipped, "06" is the day, and "1994" has too many digits for a day and becomes the year. Zone
// text is not applied; the time is read as UTC.
std::optional<double> ParseCookieDate(std::string_view text)
{
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    size_t begin = 0;
    while (begin < text.size())
    {
        while (begin < text.size() && IsDateDelimiter(text[begin]))
            ++begin;
        size_t end = begin;
        while (end < text.size() && !IsDateDelimiter(text[end]))
            ++end;
        const std::string_view token = text.substr(begin, end - begin);
        begin = end;
        if (token.empty())
            continue;
        // The time has to be tried first, since "08:49:37" would also pass as day 8. A colon is
        // not a delimiter, so the time arrives as one token.
        if (!foundTime && ReadCookieTime(token, hour, minute, second))
            foundTime = true;
        else if (const std::optional<int> number = LeadingNumber(token, 1, 2); !foundDay && number)
        {
            foundDay = true;
            day = *number;
        }
        else if (const int monthNumber = MonthOf(token); !foundMonth && monthNumber != 0)
        {
            foundMonth = true;
            month = monthNumber;
        }
        else if (const std::optional<int> yearNumber = LeadingNumber(token, 2, 4); !foundYear && yearNumber)
        {
            foundYear = true;
            year = *yearNumber;
        }
    }
    // Two-digit years fall between 1970 and 2069: 94 becomes 1994 and 25 becomes 2025. A missing
    // year also turns into 2000 here, but foundYear still refuses it below.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    // The order matters: a missing month is refused before DaysInMonth would index its table with
    // month 0.
    if (!foundTime || !foundDay || !foundMonth || !foundYear || year < 1601 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const int64_t unixSeconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Moves the count from the Unix epoch to the reference date that the cookies' expiry dates
    // use.
    return static_cast<double>(unixSeconds) - kUnixSecondsAtReferenceDate;
}

// Builds a cookie from separate properties and refuses the whole set when one is unusable, without
// repairing it. Properties are checked for characters that would break a header line, as a ';'
// would end the pair early.
std::optional<HTTPCookie> MakeHTTPCookie(const HTTPCookieProperties& properties)
{
    const auto unsendable = [](std::string_view text) {
        return HoldsCookieControl(text) || text.find(';') != std::string_view::npos;
    };
    // The emptiness tests stand first because front() needs a character to look at.
    if (properties.name.empty() || properties.domain.empty() || properties.path.empty() ||
        properties.path.front() != '/' || unsendable(properties.name) || unsendable(properties.value) ||
        unsendable(properties.domain) || unsendable(properties.path) ||
        properties.name.find_first_of("= \t") != std::string::npos ||
        properties.name.size() + properties.value.size() > HTTPCookieStorage::kMaxCookieBytes ||
        properties.domain.size() > kMaxCookieAttributeBytes || properties.path.size() > kMaxCookieAttributeBytes)
        return std::nullopt;
    // A cookie domain is a host: a port or a path has no place in it.
    if (properties.domain.front() != '[' && properties.domain.find_first_of(":/ ,") != std::string::npos)
        return std::nullopt;
    HTTPCookie cookie;
    cookie.name = properties.name;
    cookie.value = properties.value;
    // Matching compares bytes with a lower-case host, so a domain kept in mixed case would never
    // match.
    cookie.domain = LowerText(properties.domain);
    cookie.path = properties.path;
    cookie.secure = properties.secure;
    cookie.httpOnly = properties.httpOnly;
    cookie.version = properties.version;
    // A numeric date wins over the text form. Infinity and NaN are refused; NaN in particular
    // would never compare as expired.
    if (properties.expiresDate)
    {
        if (!std::isfinite(*properties.expiresDate))
            return std::nullopt;
        cookie.expiresDate = properties.expiresDate;
    }
    else if (properties.expires)
    {
        cookie.expiresDate = ParseCookieDate(*properties.expires);
        // An unreadable date refuses the cookie here, while ParseSetCookie ignores such an
        // attribute and keeps the cookie.
        if (!cookie.expiresDate)
            return std::nullopt;
    }
    return cookie;
}

// Reads the name and value up to the first ';', then the attributes in turn, and finally settles
// expiry, domain and path against the URL that sent the line. Unknown attributes are skipped. An
// expired cookie is still returned, since StoreLocked needs it to delete the stored one.
std::optional<HTTPCookie> ParseSetCookie(std::string_view line, const std::string& url, double now)
{
    const std::optional<CookieURLParts> request = SplitCookieURL(url);
    if (!request || HoldsCookieControl(line))
        return std::nullopt;
    const size_t pairEnd = line.find(';');
    const std::string_view pair = line.substr(0, pairEnd);
    // The first '=' divides the pair, so "a=b=c" is the name "a" with the value "b=c".
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    HTTPCookie cookie;
    cookie.name = std::string(TrimBlanks(pair.substr(0, equals)));
    cookie.value = std::string(TrimBlanks(pair.substr(equals + 1)));
    if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > HTTPCookieStorage::kMaxCookieBytes)
        return std::nullopt;

    // Kept apart until all attributes are read, so that their order in the line does not decide
    // which one wins.
    std::optional<double> expires, maxAge;
    std::string domainAttribute;
    std::string pathAttribute;
    std::string_view rest = pairEnd == std::string_view::npos ? std::string_view() : line.substr(pairEnd + 1);
    while (!rest.empty())
    {
        const size_t end = rest.find(';');
        const std::string_view attribute = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t attributeEquals = attribute.find('=');
        const std::string_view name = TrimBlanks(attribute.substr(0, attributeEquals));
        const std::string_view value =
            attributeEquals == std::string_view::npos ? std::string_view() : TrimBlanks(attribute.substr(attributeEquals + 1));
        // Drops just this attribute; the cookie itself goes on.
        if (value.size() > kMaxCookieAttributeBytes)
            continue;
        if (SameLetters(name, "expires"))
        {
            if (const std::optional<double> date = ParseCookieDate(value))
                expires = date;
        }
        else if (SameLetters(name, "max-age"))
        {
            const bool negative = !value.empty() && value.front() == '-';
            const std::string_view digits = negative ? value.substr(1) : value;
            // A value that is not a whole number is ignored and leaves an earlier Max-Age in
            // force.
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
                continue;
            // Past about 31,700 years every delta is the same far future.
            double delta = 0.0;
            for (const char c : digits.substr(0, 12))
                delta = delta * 10.0 + (c - '0');
            // Zero and negative ages become the lowest double, which is expired at every clock
            // reading; "60" becomes now + 60.
            maxAge = negative || delta <= 0.0 ? -std::numeric_limits<double>::max() : now + delta;
        }
        else if (SameLetters(name, "domain"))
        {
            std::string_view domain = value;
            if (!domain.empty() && domain.front() == '.')
                domain.remove_prefix(1);
            // An empty domain is ignored, which leaves the cookie bound to the request host unless
            // another domain attribute counts.
            if (!domain.empty())
                domainAttribute = LowerText(domain);
        }
        else if (SameLetters(name, "path"))
            pathAttribute = std::string(value);
        else if (SameLetters(name, "secure"))
            cookie.secure = true;
        else if (SameLetters(name, "httponly"))
            cookie.httpOnly = true;
    }
    // Max-Age wins over Expires.
    cookie.expiresDate = maxAge ? maxAge : expires;
    if (!domainAttribute.empty())
    {
        if (!DomainMatches(request->host, domainAttribute))
            return std::nullopt;
        // The dot marks the cookie as valid for subdomains, which CookieDomainMatches reads back.
        cookie.domain = "." + domainAttribute;
    }
    else
        cookie.domain = request->host;
    // A path that does not start with '/' counts as absent: a request for "/docs/a" then gives
    // "/docs".
    cookie.path = !pathAttribute.empty() && pathAttribute.front() == '/' ? pathAttribute : DefaultPath(request->path);
    return cookie;
}

// Gives the part after the field name, so "Set-Cookie: a=1" with its line ending becomes "a=1",
// and nothing for other headers. The result is a view into the caller's line and must not outlive
// it.
std::optional<std::string_view> SetCookieLineValue(std::string_view headerLine)
{
    constexpr std::string_view kField = "set-cookie:";
    if (headerLine.size() < kField.size() || !SameLetters(headerLine.substr(0, kField.size()), kField))
        return std::nullopt;
    std::string_view value = headerLine.substr(kField.size());
    // Line endings go first, because TrimBlanks strips spaces and tabs only and would stop at
    // them.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.remove_suffix(1);
    return TrimBlanks(value);
}

HTTPCookieStorage& HTTPCookieStorage::Shared()
{
    // Never destroyed: queue threads that outlive main may still send.
    static HTTPCookieStorage* const s_Shared = new HTTPCookieStorage();
    return *s_Shared;
}

void HTTPCookieStorage::SetCookieAcceptPolicy(HTTPCookieAcceptPolicy policy)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Policy = policy;
}

HTTPCookieAcceptPolicy HTTPCookieStorage::CookieAcceptPolicy() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Policy;
}

std::vector<HTTPCookie> HTTPCookieStorage::Cookies() const
{
    // Expired cookies are left out of the copy but stay stored until an addition clears them.
    const double now = HostDateNow();
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<HTTPCookie> cookies;
    for (const Entry& entry : m_Entries)
        if (!IsExpired(entry.cookie, now))
            cookies.push_back(entry.cookie);
    return cookies;
}

// Selects by scheme, domain, path and expiry and returns copies, in the order in which a request
// header lists them. URLs other than http and https get none.
std::vector<HTTPCookie> HTTPCookieStorage::CookiesForURL(const std::string& url) const
{
    const std::optional<CookieURLParts> request = SplitCookieURL(url);
    if (!request || (request->scheme != "http" && request->scheme != "https"))
        return {};
    const double now = HostDateNow();
    // These point into m_Entries, so the lock below has to be held until the cookies are copied
    // out.
    std::vector<const Entry*> matching;
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const Entry& entry : m_Entries)
    {
        const HTTPCookie& cookie = entry.cookie;
        if (!IsExpired(cookie, now) && CookieDomainMatches(request->host, cookie.domain) &&
            PathMatches(request->path, cookie.path) && (!cookie.secure || request->scheme == "https"))
            matching.push_back(&entry);
    }
    // Longer paths come first, so a cookie for "/docs" precedes one for "/"; equal lengths go by
    // age, oldest first.
    std::stable_sort(matching.begin(), matching.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie.path.size() != b->cookie.path.size())
            return a->cookie.path.size() > b->cookie.path.size();
        return a->creationOrder < b->creationOrder;
    });
    std::vector<HTTPCookie> cookies;
    cookies.reserve(matching.size());
    for (const Entry* entry : matching)
        cookies.push_back(entry->cookie);
    return cookies;
}

// Takes no lock itself: CookiesForURL locks the mutex, which cannot be locked twice by one thread.
// Two matches give "a=1; b=2", none gives an empty string.
std::string HTTPCookieStorage::CookieHeaderForURL(const std::string& url) const
{
    std::string header;
    for (const HTTPCookie& cookie : CookiesForURL(url))
    {
        if (!header.empty())
            header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

void HTTPCookieStorage::SetCookie(const HTTPCookie& cookie)
{
    const double now = HostDateNow();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The policy is checked under the same lock as the store, so a change to Never cannot slip in
    // between.
    if (m_Policy == HTTPCookieAcceptPolicy::Never)
        return;
    StoreLocked(cookie, now);
}

void HTTPCookieStorage::DeleteCookie(const HTTPCookie& cookie)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only name, domain and path have to agree; the value is not compared. The accept policy plays
    // no part in deleting.
    std::erase_if(m_Entries, [&](const Entry& entry) { return SameKey(entry.cookie, cookie); });
}

// Stores a whole response under one lock and one clock reading, so other threads see all of its
// cookies or none. Lines that do not parse are skipped, and a later line with the same key
// replaces an earlier one.
void HTTPCookieStorage::SetCookiesFromSetCookieLines(const std::vector<std::string>& lines, const std::string& url)
{
    const double now = HostDateNow();
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Policy == HTTPCookieAcceptPolicy::Never)
        return;
    for (const std::string& line : lines)
        if (const std::optional<HTTPCookie> cookie = ParseSetCookie(line, url, now))
            StoreLocked(*cookie, now);
}

void HTTPCookieStorage::RemoveAllCookies()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The policy and the creation counter carry on unchanged.
    m_Entries.clear();
}

// The caller must hold m_Mutex. An expired cookie acts as a deletion of the stored one with the
// same key and is never added itself.
void HTTPCookieStorage::StoreLocked(const HTTPCookie& cookie, double now)
{
    const auto same = std::find_if(m_Entries.begin(), m_Entries.end(),
                                   [&](const Entry& entry) { return SameKey(entry.cookie, cookie); });
    if (IsExpired(cookie, now))
    {
        if (same != m_Entries.end())
            m_Entries.erase(same);
        return;
    }
    if (same != m_Entries.end())
    {
        // Replaces the cookie in place, so it keeps its creation order and with it its position in
        // headers and its turn for eviction.
        same->cookie = cookie;
        return;
    }
    m_Entries.push_back({cookie, m_NextCreationOrder++});
    // Only an addition can exceed the limits, so the replacement and deletion paths above return
    // without this step.
    EnforceBoundsLocked(cookie.domain, now);
}

// The caller must hold m_Mutex. Expired entries go first, so that a live cookie is not evicted
// while dead ones take up room.
void HTTPCookieStorage::EnforceBoundsLocked(const std::string& domain, double now)
{
    std::erase_if(m_Entries, [now](const Entry& entry) { return IsExpired(entry.cookie, now); });
    // Entries stay in creation order, so the first of a domain is its earliest made.
    const auto ofDomain = [&](const Entry& entry) { return SameLetters(entry.cookie.domain, domain); };
    // One removal is enough because this runs after every single addition, so a domain is at most
    // one over its limit. The count also guarantees that the search finds an entry to erase.
    if (static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(), ofDomain)) > kMaxCookiesPerDomain)
        m_Entries.erase(std::find_if(m_Entries.begin(), m_Entries.end(), ofDomain));
    // Counted after the domain's own eviction, which may already have made room. The front entry
    // is the oldest of all domains.
    if (m_Entries.size() > kMaxCookies)
        m_Entries.erase(m_Entries.begin());
}
}
