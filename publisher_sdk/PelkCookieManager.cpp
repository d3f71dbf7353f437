// PelkCookieManager: the portal's cookies in the shared store, the API cookie, and the session and remember-me cookies.
#include "publisher_sdk/PelkCookieManager.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSharedDataStore.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/HTTPCookieStorage.h"
#include "kits/ios/Host.h"
#include "kits/ios/HostDate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pelk::PelkCookieManager
{
namespace
{
using PelkUtils::Json;

ioskit::HTTPCookieStorage& SharedCookies()
{
    return ioskit::HTTPCookieStorage::Shared();
}

// Replaces `from` by `to` after every "expires=" and three letters that a run of non-commas follows, as the
// replacement of "(expires=[A-Za-z]{3})<from>([^,]+)" by "$1<to>$2" does; a match's run ends at the next comma,
// where the search goes on. One pass, so no text can make it slow.
std::string ReplaceExpirySeparator(std::string text, char from, char to)
{
    static constexpr std::string_view kExpires = "expires=";
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    size_t at = 0;
    while ((at = text.find(kExpires, at)) != std::string::npos)
    {
        // "expires=" is 8 characters and the weekday 3, so the separator stands 11 after the
        // match. The size check that follows comes first in its condition because it also covers
        // the reads at offsets 8 to 10.
        const size_t separator = at + kExpires.size() + 3;
        if (separator + 1 < text.size() && isLetter(text[at + 8]) && isLetter(text[at + 9]) &&
            isLetter(text[at + 10]) && text[separator] == from && text[separator + 1] != ',')
        {
            text[separator] = to;
            // The search resumes at the next comma, which belongs to the list of cookies and not
            // to a date, so that comma stays as it is.
            at = text.find(',', separator + 1);
            if (at == std::string::npos)
                break;
        }
        else
            ++at;
    }
    return text;
}

// Gives one piece more than there are separators, empty ones included: "a,,b" makes three and an
// empty text makes one empty piece. Callers must cope with empty pieces.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (true)
    {
        const size_t end = text.find(separator, begin);
        pieces.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return pieces;
        begin = end + 1;
    }
}

std::string TrimSpace(const std::string& text)
{
    static constexpr const char* kSpace = " \t\r\n\v\f";
    const size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 can be;
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// One saved cookie's text made a cookie of the portal domain; none when it is dropped or makes no cookie.
std::optional<ioskit::HTTPCookie> RestoredCookie(const std::string& text)
{
    if (text.size() > kMaxSavedCookieTextBytes)
    {
        // Only the size is logged, in place of the text, which may hold a cookie's value.
        const std::string size = "<" + std::to_string(text.size()) + " bytes>";
        PELK_DEBUG(kIgnoringCookieLog, size.c_str());
        return std::nullopt;
    }
    ioskit::HTTPCookieProperties properties;
    // The saved text carries no domain, so the cookie is bound to the current portal domain. A
    // "domain" attribute in the text would match none of the branches below and be ignored.
    properties.domain = cookieDomain();
    bool named = false;
    for (const std::string& piece : SplitAt(text, ';'))
    {
        const std::string attribute = TrimSpace(piece);
        const size_t equals = attribute.find('=');
        // Split at the first '=' only, so "a=b=c" is the name "a" with the value "b=c". Without
        // any '=' the whole piece is the name and the value is "true", as for "secure".
        const std::string name = attribute.substr(0, equals);
        const std::string value = equals == std::string::npos ? "true" : attribute.substr(equals + 1);
        if (name.empty())
        {
            PELK_DEBUG(kInvalidCookieAttributeLog, attribute.c_str());
            continue;
        }
        // The name only: an ignored cookie's value may be a credential.
        if (isIgnoredName(name))
        {
            // The test runs for each piece, not just the first, and one ignored name drops the
            // whole cookie.
            PELK_DEBUG(kIgnoringCookieLog, name.c_str());
            return std::nullopt;
        }
        // The first piece with a name is the cookie itself, whatever it is called; only later
        // pieces are read as attributes. Attributes other than expires, path and secure are
        // skipped.
        if (!named)
        {
            named = true;
            properties.name = name;
            properties.value = value;
        }
        else if (SameLetters(name, "expires"))
            properties.expires = value;
        else if (SameLetters(name, "path"))
            properties.path = value;
        else if (SameLetters(name, "secure"))
            properties.secure = true;
    }
    // Reached without a name when the text is empty or blank, as the text saved for no cookies is.
    if (!named)
        return std::nullopt;
    return ioskit::MakeHTTPCookie(properties);
}
}

const std::vector<std::string>& sessionCookieNames()
{
    static const std::vector<std::string> s_Names = {kPortalSessionCookie, kPortalSecureCookie, kPortalFlashCookie,
                                                     kRememberMeCookie};
    return s_Names;
}

// The remember-me cookie is kept out of the shared item; copyCookiesToKeyStore records only its
// owner's id.
bool isIgnoredName(std::string_view name)
{
    return name.empty() || name == kRememberMeCookie || name.starts_with(kIgnoredCookiePrefix);
}

std::string cookieDomain()
{
    std::string host = PelladromeAPI::pelkDomain();
    // Cuts at the last colon unless a ']' follows it, which marks a colon inside a bracketed IPv6
    // address: "host:8080" becomes "host", "[::1]:8080" becomes "[::1]", and "[::1]" stays whole.
    if (const size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host.resize(colon);
    return host;
}

// The day and month names come from fixed English tables, since the locale must not change a text
// that restoreCookies reads back.
std::string cookieDateText(double referenceSeconds)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Years of four digits: 0001-01-01 to 9999-12-31 23:59:59.
    const double unixSeconds =
        std::clamp(std::floor(referenceSeconds + ioskit::kUnixSecondsAtReferenceDate), -62135596800.0, 253402300799.0);
    const time_t time = static_cast<time_t>(unixSeconds);
    std::tm parts = {};
    // The clamp above keeps the year within four digits, which the "%04d" below relies on.
    // gmtime_r fills a local struct, so no static buffer is shared between threads.
    gmtime_r(&time, &parts);
    char text[48] = {};
    std::snprintf(text, sizeof(text), "%s, %02d-%s-%04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                  kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// The inverse of RestoredCookie. The comma in the expiry date is also the one that separates
// cookies in the joined text, so restoreCookies has to shield it before splitting.
std::string savedText(const ioskit::HTTPCookie& cookie)
{
    std::string text = cookie.name + "=" + cookie.value + "; path=" + cookie.path;
    if (cookie.expiresDate)
        text += "; expires=" + cookieDateText(*cookie.expiresDate);
    if (cookie.secure)
        text += "; secure";
    return text;
}

// Saves the cookies as a JSON array of one string, the texts joined by ", ". With no cookies it
// still writes an empty string, which replaces an earlier item and restores nothing.
void copyCookiesToKeyStore()
{
    std::string joined;
    for (const ioskit::HTTPCookie& cookie : pelkCookies())
    {
        // Must come before the ignored-name test below, which skips this cookie: its owner is
        // noted for validateRememberMe although the cookie itself is not saved.
        if (cookie.name == kRememberMeCookie)
        {
            // The user id only: the cookie's value is a login credential, and the log reaches the crash reporter.
            const int64_t userId = PelkActiveUser::sharedActive().getId();
            PELK_DEBUG(kStoringRememberMeLog, static_cast<long long>(userId));
            PelkUserDefaults& defaults = PelkUserDefaults::globalUserDefaults();
            defaults.setInteger(userId, kRememberMeOwnerKey);
            defaults.synchronize();
        }
        if (isIgnoredName(cookie.name))
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += savedText(cookie);
    }
    const std::optional<std::string> text = PelkUtils::toJSONString(Json::array({joined}));
    // On failure the item saved earlier is left untouched.
    if (!text)
    {
        PELK_WARN(kWritingCookiesProblemLog, "the cookies make no JSON text");
        return;
    }
    PelkSharedDataStore::setItem(PelkSharedDataStore::cookiesItemName(), text);
}

void copyCookiesFromKeyStore()
{
    const std::optional<std::string> text = PelkSharedDataStore::getItem(PelkSharedDataStore::cookiesItemName());
    if (text)
        restoreCookies(*text);
}

void restoreCookies(const std::string& itemText)
{
    const std::optional<Json> saved = PelkUtils::parseJSONArray(itemText);
    if (!saved)
        return;
    for (const Json& element : *saved)
    {
        if (!element.is_string())
        {
            // One element that is not a string ends the whole restore; cookies set from earlier
            // elements stay in the storage.
            PELK_WARN(kReadingCookiesProblemLog, (std::string("an element is a ") + element.type_name()).c_str());
            return;
        }
        // The date's comma is hidden so that the split falls between cookies only. "a=1;
        // expires=Sat, 02-Jan-2027 03:04:05 GMT, b=2" turns into "...Sat! 02-Jan...", splits into
        // two pieces, and each piece gets its comma back before it is read.
        const std::string protectedText = ReplaceExpirySeparator(element.get<std::string>(), ',', '!');
        for (const std::string& piece : SplitAt(protectedText, ','))
            if (const std::optional<ioskit::HTTPCookie> cookie = RestoredCookie(ReplaceExpirySeparator(piece, '!', ',')))
                SharedCookies().SetCookie(*cookie);
    }
}

// Six fields joined by colons. The last is empty when the persistent web view is off, but its
// colon stays, so the number of fields does not change.
std::string apiCookieValue()
{
    return std::string("api:") + kSdkVersion + ":" + std::to_string(PelladromeAPI::gameId()) + ":" +
           kApiCookiePlatform + ":" + ioskit::GetHostConfig().device.systemVersion + ":" +
           (PelladromeAPI::isPersistentWebViewEnabled() ? kPersistentWebViewMark : "");
}

void setApiCookie()
{
    // The policy belongs to the shared storage and thus holds beyond this one cookie. It is set
    // first so that the storage is ready to accept the cookie.
    SharedCookies().SetCookieAcceptPolicy(ioskit::HTTPCookieAcceptPolicy::Always);
    ioskit::HTTPCookieProperties properties;
    properties.name = kApiCookie;
    properties.value = apiCookieValue();
    properties.domain = cookieDomain();
    properties.path = "/";
    properties.version = 0;
    // An absolute time in seconds since the reference date: now plus 2629743 seconds, about 30.4
    // days. Each call starts the period anew.
    properties.expiresDate = ioskit::HostDateNow() + kApiCookieLifetimeSeconds;
    if (const std::optional<ioskit::HTTPCookie> cookie = ioskit::MakeHTTPCookie(properties))
        SharedCookies().SetCookie(*cookie);
    PELK_DEBUG(kApiCookieSetLog, properties.value.c_str());
}

void clearSessionCookies()
{
    const std::string domain = cookieDomain();
    const std::vector<std::string>& names = sessionCookieNames();
    for (const ioskit::HTTPCookie& cookie : SharedCookies().Cookies())
    {
        // The domain must match exactly, so cookies of the same names on other hosts, subdomains
        // included, are kept.
        if (cookie.domain != domain || std::find(names.begin(), names.end(), cookie.name) == names.end())
            continue;
        PELK_DEBUG(kDeletingCookieLog, cookie.domain.c_str(), cookie.name.c_str());
        SharedCookies().DeleteCookie(cookie);
    }
}

// Removes the portal domain's cookies whatever their name, the API cookie among them; setApiCookie
// has to run again if it is still wanted.
void clearCookies()
{
    const std::string domain = cookieDomain();
    for (const ioskit::HTTPCookie& cookie : SharedCookies().Cookies())
        if (cookie.domain == domain)
            SharedCookies().DeleteCookie(cookie);
}

// Deletes the remember-me cookie when the active user is not the one noted by
// copyCookiesToKeyStore, so one user's login does not carry over to another.
void validateRememberMe()
{
    PelkUserDefaults& defaults = PelkUserDefaults::globalUserDefaults();
    // Presence is asked first, so a missing owner is not compared as if it were a user id. With no
    // owner noted the cookie is left alone.
    if (!defaults.objectForKey(kRememberMeOwnerKey))
        return;
    if (defaults.integerForKey(kRememberMeOwnerKey) == PelkActiveUser::sharedActive().getId())
        return;
    PELK_DEBUG("%s", kRememberMeDiffersLog);
    // Kept in a local vector because the iterator found below points into it and is still used for
    // the deletion.
    const std::vector<ioskit::HTTPCookie> cookies = pelkCookies();
    const auto rememberMe = std::find_if(cookies.begin(), cookies.end(), [](const ioskit::HTTPCookie& cookie) {
        return cookie.name == kRememberMeCookie;
    });
    // Without the cookie the noted owner stays, so a later call still checks against it.
    if (rememberMe == cookies.end())
        return;
    PELK_DEBUG(kDeletingCookieLog, rememberMe->domain.c_str(), rememberMe->name.c_str());
    SharedCookies().DeleteCookie(*rememberMe);
    // Removed only along with the cookie; later calls then return at the first test until a new
    // owner is noted.
    defaults.removeObjectForKey(kRememberMeOwnerKey);
    defaults.synchronize();
}

std::optional<std::string> siteVisitorUid()
{
    for (const ioskit::HTTPCookie& cookie : SharedCookies().Cookies())
        if (cookie.name == kSiteVisitorCookie)
            return cookie.value;
    return std::nullopt;
}

// The storage chooses by URL, whereas the clearing functions above walk all its cookies and
// compare the domain themselves.
std::vector<ioskit::HTTPCookie> pelkCookies()
{
    return SharedCookies().CookiesForURL(PelladromeAPI::pelkURL());
}
}
