// PelkAnalyticsUtils: the analytics parts' shared conversions: JSON text into an analytics field dictionary.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pelk::PelkAnalyticsUtils
{
// Texts longer than this, or nested deeper, are no field dictionary: a hostile game text cannot make every event
// huge or exhaust the stack of whoever walks it.
inline constexpr size_t kMaxAnalyticsJsonBytes = 1024 * 1024;
inline constexpr int kMaxAnalyticsJsonDepth = 64;

// The JSON object the text holds; an empty dictionary when the text is missing, empty, invalid, not an object,
// too long or too deep.
PelkUtils::Json parseAnalyticsMapFromJSON(const std::optional<std::string>& text);
}
