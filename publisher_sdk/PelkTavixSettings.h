// PelkTavixSettings: the settings record the game's scripts hand the engine wrapper by address, and its conversion
// into the SDK's settings dictionary and the wrapper's own portal flags; the wrapper's JSON reader and writer.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include <cstdint>
#include <optional>
#include <string>

extern "C" {
// The fields in the order the scripts lay them out: texts are NUL-terminated UTF-8 (null is the empty text), flags
// are 32-bit integers where nonzero means yes.
struct PelkTavixSettings
{
    const char* domain;
    int32_t debug;
    int32_t scaleButtonPosition;
    int32_t pauseWhilePortalOpen;
    int32_t manageAudioSession;
    const char* eventsProductId;
    const char* eventsWriteKey;
    const char* appleId;
    const char* adTrackId;
    int32_t adTrackUpgrade;
    const char* autoAnalyticsMode;
    const char* autoAnalyticsFilter;
    int32_t manageSharedCache;
    int32_t messagingAppId;
    const char* messagingApiKey;
    const char* adTrackQaUntil;
    const char* messagingOptionsJSON;
    int32_t deferAnalytics;
    const char* attributionAppToken;
    const char* attributionEnvironment;
    const char* attributionEventTokensJSON;
    int32_t persistentWebView;
    const char* panelOrientationOverride;
};
}

namespace pelk
{
// The wrapper's portal flags, with their values before any initialisation.
struct TavixPortalFlags
{
    bool scaleButtonPosition = true;
    bool pauseWhilePortalOpen = true;
    bool manageAudioSession = false;
};

struct TavixSettingsConversion
{
    PelkUtils::Json settings = PelkUtils::Json::object();
    TavixPortalFlags flags;
};

// A record text as the SDK holds it: null is the empty text, and a byte sequence that is not UTF-8 is replaced by
// U+FFFD, so the settings always write as JSON.
std::string tavixText(const char* text);

// The settings dictionary of the record (texts, "debug" and the messaging app id as integers, flags as booleans;
// the upgrade flag only when set), with the marketing options of the "messaging." prefix (an array becomes the set of
// its elements, first occurrences in order) and the attribution event tokens that are text pairs; every other
// option or token is skipped with its line. Options or tokens that do not parse are skipped with the parse line. A
// null record gives an empty dictionary and the flags' first values.
TavixSettingsConversion convertTavixSettings(const PelkTavixSettings* record);

namespace PelkTavixJson
{
// Deeper nesting is refused before it is parsed, so a hostile text costs neither stack nor memory.
inline constexpr size_t kMaxDepth = 512;
// Any JSON value; none for a missing or empty text, and for one that does not parse or nests too deep (with the
// wrapper's debug line naming the error).
std::optional<PelkUtils::Json> parseJSON(const char* text);
// Pretty-printed JSON; a value that cannot be written gives the wrapper's debug line and none.
std::optional<std::string> toJSONString(const PelkUtils::Json& value);
}
}
