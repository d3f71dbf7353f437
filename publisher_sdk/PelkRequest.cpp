// PelkRequest: service requests and their signatures.
#include "publisher_sdk/PelkRequest.h"

#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkEncoding.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pelk::PelkUtils
{
namespace
{
// Scheme, host and port of an address, lower-cased host; none for one that does not parse.
struct Origin
{
    std::string scheme;
    std::string host;
    int port = -1;
    bool operator==(const Origin&) const = default;
};

std::optional<int64_t> ParseInteger(const std::string& text, int base)
{
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, base);
    if (errno != 0 || end == nullptr || *end != '\0')
        return std::nullopt;
    return number;
}

// An address with user information has no origin here: its credentials are its own, never the staging ones.
std::optional<Origin> OriginOf(const std::string& address)
{
    const size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return std::nullopt;
    Origin origin;
    origin.scheme = address.substr(0, schemeEnd);
    const size_t authorityBegin = schemeEnd + 3;
    const size_t authorityEnd = address.find_first_of("/?#", authorityBegin);
    const std::string authority = address.substr(authorityBegin, authorityEnd == std::string::npos
                                                                      ? std::string::npos
                                                                      : authorityEnd - authorityBegin);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::nullopt;
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    origin.host = authority.substr(0, hasPort ? colon : std::string::npos);
    if (hasPort)
    {
        const std::optional<int64_t> port = ParseInteger(authority.substr(colon + 1), 10);
        if (!port || *port < 1 || *port > 65535)
            return std::nullopt;
        origin.port = static_cast<int>(*port);
    }
    for (char& c : origin.scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : origin.host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (origin.host.empty())
        return std::nullopt;
    if (origin.port < 0)
        origin.port = origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : -1;
    return origin;
}
}

ioskit::URLRequest mutableHTTPRequest(const std::string& url, bool allowCache)
{
    ioskit::URLRequest request;
    request.url = url;
    request.timeoutIntervalSeconds = kRequestTimeoutSeconds;
    request.cachePolicy = allowCache ? ioskit::URLRequestCachePolicy::UseProtocolCachePolicy
                                     : ioskit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    const std::optional<Origin> target = OriginOf(url);
    const std::optional<Origin> staging = OriginOf(settingText(kStagingHostSetting));
    if (!target || !staging || target->scheme != "https" || !(*target == *staging))
        return request;
    const std::string user = settingText(kStagingUserSetting);
    const std::string password = settingText(kStagingPasswordSetting);
    if (user.empty() || password.empty())
        return request;
    request.SetValueForHTTPHeaderField("Basic " + base64Encode(user + ":" + password), "Authorization");
    return request;
}

std::optional<std::string> statisticSignature(const Json& params)
{
    const std::optional<int64_t> key = ParseInteger(settingText(kStatisticSignatureKeySetting), 10);
    const std::optional<int64_t> mask = ParseInteger(settingText(kStatisticSignatureMaskSetting), 16);
    if (!key || !mask || *mask < 0 || *mask > 0xff)
    {
        PELK_WARN("%s", kStatisticSignatureSettingsMissingLog);
        return std::nullopt;
    }
    auto part = [&params](const char* name) {
        const auto found = params.is_object() ? params.find(name) : params.end();
        return params.is_object() && found != params.end() ? textForm(*found) : std::string(kNullText);
    };
    return mobileSignature(part("user_id") + part("game_id") + part("stats"), *key, static_cast<uint8_t>(*mask));
}
}
