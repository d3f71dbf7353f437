// PelkRequest: the SDK's service requests: the time-out, the cache policy and the staging credentials of a request,
// and the signature of a statistics submission.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include "kits/ios/URLLoading.h"

#include <optional>
#include <string>

namespace pelk::PelkUtils
{
inline constexpr double kRequestTimeoutSeconds = 12.0;

// A request with a 12 s time-out, the protocol's cache policy when caching is allowed, else a reload. Only an https
// request to the configured staging host carries the staging credentials, as a Basic "Authorization" header; the
// production host and every other host get none.
ioskit::URLRequest mutableHTTPRequest(const std::string& url, bool allowCache = true);
// The signature of "user_id", "game_id" and "stats" of the parameters, by the statistics key and mask of the
// settings; none (with a warning) when the settings hold no key or mask that reads as numbers.
std::optional<std::string> statisticSignature(const Json& params);
}
