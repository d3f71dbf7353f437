// PelkAddresses: address building and percent-encoding.
#include "publisher_sdk/PelkAddresses.h"

#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include <cstring>
#include <filesystem>

namespace pelk::PelkUtils
{
namespace
{
// Builds the web addresses, local page addresses and form bodies the SDK uses, with one
// percent-encoder beneath them. Both public encodings run the same byte loop and differ only in
// the extra marks they keep. Portal addresses grow from pelkEntryPoint by appending a route, and
// targets are encoded before they are joined. The functions keep no state of their own, but the
// portal address depends on the SDK's current URL and web-view debug setting.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

std::string PercentEncode(const std::string& text, const char* alsoKept)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        // A plain char may be signed, so a UTF-8 byte such as 0xC3 could be negative, and its
        // shift would index kHex out of range.
        const unsigned char byte = static_cast<unsigned char>(c);
        // strchr also matches the terminating zero of alsoKept, so without the zero test a NUL
        // byte would be kept raw instead of becoming %00.
        if (IsUnreserved(byte) || (byte != 0 && std::strchr(alsoKept, c) != nullptr))
        {
            out += c;
            continue;
        }
        out += '%';
        // High half first: é is the bytes C3 A9 and comes out as %C3%A9.
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}
}

std::string encodeURIComponent(const std::string& text)
{
    return PercentEncode(text, "");
}

std::string encodeURLQueryString(const std::string& text)
{
    // The percent sign is not in the kept set, so text that is already encoded is encoded again:
    // %20 becomes %2520.
    return PercentEncode(text, "!*'();/?:@&=+$,");
}

std::string textForm(const Json& value)
{
    // Strings must leave before dump, which would put quotes around them.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    if (value.is_null())
        return "<null>";
    // Numbers, arrays and objects become compact JSON; the replace handler substitutes invalid
    // UTF-8, where the default one would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<uint8_t> httpBodyFromParams(const Json& params)
{
    std::string body;
    if (params.is_object())
    {
        for (const auto& [key, item] : params.items())
        {
            // Every pair adds at least "=", so an empty body means the first pair. {"a b": true,
            // "c": null} gives a%20b=1&c=%3Cnull%3E.
            if (!body.empty())
                body += '&';
            body += encodeURIComponent(key) + "=" + encodeURIComponent(textForm(item));
        }
    }
    return std::vector<uint8_t>(body.begin(), body.end());
}

std::string pelkEntryPoint()
{
    return pelkURL() + kPortalEntryPath + "?api=" + kSdkVersion + (isWebViewDebug() ? "&debug=true" : "") + "#/";
}

std::string pelkSleepEntryPoint()
{
    return pelkEntryPoint() + "sleep";
}

std::string pelkWakeEntryPoint(const std::optional<std::string>& target)
{
    std::string address = pelkEntryPoint() + "wake";
    if (target)
        address += "?target=" + encodeURIComponent(*target);
    return address;
}

std::string pelkRedirect(const std::string& target)
{
    return pelkEntryPoint() + "redirect?target=" + encodeURIComponent(target);
}

std::string getGameResourceUrl(int64_t gameId, const std::optional<std::string>& path,
                               const std::optional<std::string>& query)
{
    std::string address = pelkURL() + kGameResourcePath + std::to_string(gameId);
    if (path)
        address += "?path=" + encodeURIComponent(*path);
    if (query)
        address += "&query=" + encodeURIComponent(*query);
    return address;
}

std::optional<std::string> localURL(const std::string& name)
{
    // A name that leaves the bundle's folder names no page of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    const std::string path = frameworkBundlePath() + "/" + name + ".html";
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return "file://" + path;
}

std::optional<std::string> localURL(const std::string& name, const std::string& queryString)
{
    std::optional<std::string> address = localURL(name);
    // The query is appended as given, without encoding, and only when the page exists.
    if (address)
        *address += "?" + queryString;
    return address;
}
}
