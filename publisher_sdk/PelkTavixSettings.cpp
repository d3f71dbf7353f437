// PelkTavixSettings: the record's conversion into the SDK's settings, and the wrapper's JSON reader and writer.
#include "publisher_sdk/PelkTavixSettings.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/packages/JsonNesting.h"

#include "kits/ios/PlatformLog.h"

#include <cstring>

namespace pelk
{
namespace
{
using PelkUtils::Json;

// Compact text of a value for a line; any text that is not UTF-8 is written with U+FFFD in its place.
std::string LineText(const Json& value)
{
    // An indent of -1 keeps the text on one line. The replace handler matters because the default
    // strict one throws on bytes that are not UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}


// The elements of an array once each, first occurrences in order: the platform's set of them.
Json SetOf(const Json& array)
{
    // Starting from an explicit array makes an empty input come back as [] and not as null.
    Json set = Json::array();
    for (const Json& item : array)
    {
        // Each item is compared with everything kept so far, so the cost grows with the square of
        // the length. JSON equality compares numbers by value: [1, 1.0, 2] becomes [1, 2].
        bool seen = false;
        for (const Json& kept : set)
            seen = seen || kept == item;
        if (!seen)
            set.push_back(item);
    }
    return set;
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    // The compared range is clipped to the text's length, so a text shorter than the prefix is
    // simply unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The dictionary of a record's JSON text, its parsed value written with the line's format; none for an empty text,
// one that does not parse or a value that is no dictionary.
std::optional<Json> ParsedDictionary(const char* text, const char* parsedLog)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    std::optional<Json> parsed = PelkTavixJson::parseJSON(text);
    // Logged before the type check, so a valid array or number still shows in the log although it
    // is then dropped; a failed parse logs kNullText.
    ioskit::PlatformLog(parsedLog, parsed ? LineText(*parsed).c_str() : kNullText);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

void CopyMessagingOptions(const char* text, Json& settings)
{
    const std::optional<Json> options = ParsedDictionary(text, kMessagingOptionsParsedLog);
    if (!options)
        return;
    for (const auto& [key, value] : options->items())
    {
        // The key must already carry the prefix, and it is stored whole.
        if (!BeginsWith(key, messaging_))
        {
            // Wrapping the key in a JSON value prints it quoted and escaped.
            ioskit::PlatformLog(kMessagingOptionSkippedLog, LineText(Json(key)).c_str());
            continue;
        }
        // Only the outer array loses its duplicates; arrays nested inside it stay as they are.
        settings[key] = value.is_array() ? SetOf(value) : value;
    }
}

void CopyAttributionTokens(const char* text, Json& settings)
{
    const std::optional<Json> tokens = ParsedDictionary(text, kAttributionTokensParsedLog);
    if (!tokens)
        return;
    for (const auto& [key, value] : tokens->items())
    {
        if (!value.is_string())
        {
            ioskit::PlatformLog(kAttributionTokenSkippedLog, LineText(Json(key)).c_str(), LineText(value).c_str());
            continue;
        }
        // Here the prefix is added to the key, whereas messaging options must bring theirs.
        settings[std::string(attribution_) + key] = value;
    }
}
}

std::string tavixText(const char* text)
{
    if (text == nullptr)
        return std::string();
    // Writing with replacement and reading back mends any sequence that is not UTF-8.
    return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

TavixSettingsConversion convertTavixSettings(const PelkTavixSettings* record)
{
    TavixSettingsConversion result;
    if (record == nullptr)
        return result;
    Json& settings = result.settings;
    settings[kDomainKey] = tavixText(record->domain);
    // Stored as a number, so a value such as 2 survives and is not reduced to true.
    settings[kDebugKey] = static_cast<int64_t>(record->debug);
    settings[events_product_id] = tavixText(record->eventsProductId);
    settings[events_write_key] = tavixText(record->eventsWriteKey);
    settings[kAppleIdKey] = tavixText(record->appleId);
    settings[adtrack_id] = tavixText(record->adTrackId);
    settings[kAutoAnalyticsModeKey] = tavixText(record->autoAnalyticsMode);
    settings[kAutoAnalyticsFilterKey] = tavixText(record->autoAnalyticsFilter);
    settings[kManageSharedCacheKey] = record->manageSharedCache != 0;
    settings[messaging_app_id] = static_cast<int64_t>(record->messagingAppId);
    settings[messaging_api_key] = tavixText(record->messagingApiKey);
    settings[adtrack_qa_until] = tavixText(record->adTrackQaUntil);
    settings[PELK_OPTION_DEFER_ANALYTICS] = record->deferAnalytics != 0;
    settings[attribution_app_token] = tavixText(record->attributionAppToken);
    settings[attribution_environment] = tavixText(record->attributionEnvironment);
    settings[PELK_OPTION_PERSISTENT_WEBVIEW] = record->persistentWebView != 0;
    settings[kPanelOrientationOverrideKey] = tavixText(record->panelOrientationOverride);
    // When the flag is zero the key is absent, not false.
    if (record->adTrackUpgrade != 0)
        settings[adtrack_upgrade] = true;
    // Both copies run after the fixed fields, so an option or token whose final key equals one
    // already set replaces that value.
    CopyMessagingOptions(record->messagingOptionsJSON, settings);
    CopyAttributionTokens(record->attributionEventTokensJSON, settings);
    // These three travel beside the dictionary and are not written into it.
    result.flags.scaleButtonPosition = record->scaleButtonPosition != 0;
    result.flags.manageAudioSession = record->manageAudioSession != 0;
    result.flags.pauseWhilePortalOpen = record->pauseWhilePortalOpen != 0;
    return result;
}

namespace PelkTavixJson
{
std::optional<Json> parseJSON(const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    if (!packages::JsonNestsWithin(text, static_cast<int>(kMaxDepth)))
    {
        PELK_WRAPPER_DEBUG(kWrapperParseErrorLog, kWrapperNestingError);
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error yields a discarded value. The text "null" is
    // valid and returns a JSON null, which is distinct from none.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
    {
        PELK_WRAPPER_DEBUG(kWrapperParseErrorLog, kWrapperNotJsonError);
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> toJSONString(const Json& value)
{
    // Checked first because dump would silently write NaN or infinity as null.
    if (!PelkUtils::holdsOnlyFiniteNumbers(value))
    {
        PELK_WRAPPER_DEBUG(kWrapperWriteErrorLog, kWrapperNotFiniteError);
        return std::nullopt;
    }
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}
}
}
