// PelkAddresses: the portal's and the service's addresses, the two percent-encodings and form bodies.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk::PelkUtils
{
// Percent-encodes the UTF-8 bytes of every character but ASCII letters, digits and - _ . ~
std::string encodeURIComponent(const std::string& text);
// Keeps, besides those, the marks ! * ' ( ) and the reserved characters ; / ? : @ & = + $ ,
std::string encodeURLQueryString(const std::string& text);
// The text form a value takes in a body or a signature: a text itself, a boolean 1 or 0, a number in decimal.
std::string textForm(const Json& value);
// key=value for each pair of the dictionary in the order they were added, both encoded, joined by "&".
std::vector<uint8_t> httpBodyFromParams(const Json& params);

// The portal: pelkURL, "/mobile_api?api=", the SDK version, "&debug=true" with web-view debug, "#/".
std::string pelkEntryPoint();
std::string pelkSleepEntryPoint();
// The targets are encoded, so a target cannot add routes or parameters to the portal's address.
std::string pelkWakeEntryPoint(const std::optional<std::string>& target);
std::string pelkRedirect(const std::string& target);
std::string getGameResourceUrl(int64_t gameId, const std::optional<std::string>& path,
                               const std::optional<std::string>& query);
// The file URL of the named ".html" page of the SDK bundle; none when it has no such page.
std::optional<std::string> localURL(const std::string& name);
std::optional<std::string> localURL(const std::string& name, const std::string& queryString);
}
