// PelkCookieManager: the portal domain's cookies carried across launches and the publisher's apps through the shared
// data store's "<domain>.cookies" item, the SDK's API cookie, the end of a session's cookies and the remember-me
// cookie tied to its user. Class operations on the host's shared cookie storage, no state of their own.
//
// The cookie domain is the portal domain's host without a port (a loopback stand-in's address carries one, which no
// cookie domain may); the item keeps the domain as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ioskit
{
struct HTTPCookie;
}

namespace pelk::PelkCookieManager
{
// Seconds the API cookie lives from its setting.
inline constexpr double kApiCookieLifetimeSeconds = 2629743.0;
// A saved cookie text longer than this is no cookie the storage would keep; it is dropped before it is read.
inline constexpr size_t kMaxSavedCookieTextBytes = 16384;

// "_pelladrome_session", "pelk_sec", "pelk_flash_messages", "m_pass"; built once per process.
const std::vector<std::string>& sessionCookieNames();
// Never saved to or restored from the store: an empty name, "m_pass", and a name beginning with "__utm".
bool isIgnoredName(std::string_view name);
std::string cookieDomain();
// "Sat, 02-Jan-2027 03:04:05 GMT" for a date in seconds since the reference date.
std::string cookieDateText(double referenceSeconds);
// name=value; path=...[; expires=...][; secure]
std::string savedText(const ioskit::HTTPCookie& cookie);

void copyCookiesToKeyStore();
void copyCookiesFromKeyStore();
// The restore of one item's text (the store's reading aside).
void restoreCookies(const std::string& itemText);
std::string apiCookieValue();
void setApiCookie();
void clearSessionCookies();
void clearCookies();
void validateRememberMe();
// The first "pelk_svid" cookie's value, of any domain.
std::optional<std::string> siteVisitorUid();
// The shared storage's cookies for the portal base URL.
std::vector<ioskit::HTTPCookie> pelkCookies();
}
