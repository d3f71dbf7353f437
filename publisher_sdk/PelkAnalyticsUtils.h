// PelkAnalyticsUtils: the analytics parts' shared conversions: JSON text into an analytics field dictionary, the
// US-dollar sale amount of a product from the price tier its identifier names, and store-kit error names.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include "kits/ios/StoreKit.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pelk::PelkAnalyticsUtils
{
// Texts longer than this, or nested deeper, are no field dictionary: a hostile game text cannot make every event
// huge or exhaust the stack of whoever walks it.
inline constexpr size_t kMaxAnalyticsJsonBytes = 1024 * 1024;
inline constexpr int kMaxAnalyticsJsonDepth = 64;

// The JSON object the text holds; an empty dictionary when the text is missing, empty, invalid, not an object,
// too long or too deep.
PelkUtils::Json parseAnalyticsMapFromJSON(const std::optional<std::string>& text);

// The 87 tier prices in US dollars; tier n is entry n - 1.
const std::vector<double>& priceTiers();
// The US-dollar amount of the tier the identifier's last component names ("t5_gems", "t12"), 0.0 for none.
double saleAmountForSKU(const std::string& productId);
// The part after the last ".", the whole identifier without one.
std::string descriptionForSKU(const std::string& productId);

using ioskit::StoreError;
// The store-kit name of the error, "Unknown" for another domain, a code without a name or no error.
std::string errorCode(const std::optional<StoreError>& error);
}
