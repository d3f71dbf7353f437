// PelkTavixSettings: the settings record the game's scripts hand the engine wrapper by address, and its conversion
// into the SDK's settings dictionary and the wrapper's own portal flags; the wrapper's JSON reader and writer.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include "kits/ravlex/PluginCall.h"

#include <cstdint>
#include <optional>
#include <string>

// The record's fields in the order the scripts lay them out, X(kind, name): texts are NUL-terminated UTF-8 (null is
// the empty text), flags are 32-bit integers where nonzero means yes. The scripts spell the same table in
// game/names/SdkPluginCalls.h (a test holds the two equal); the record crosses their call by address.
#define PELK_TAVIX_SETTINGS_FIELDS(X)                                                                                 \
    X(Text, domain)                                                                                                   \
    X(Int32, debug)                                                                                                   \
    X(Flag, scaleButtonPosition)                                                                                      \
    X(Flag, pauseWhilePortalOpen)                                                                                     \
    X(Flag, manageAudioSession)                                                                                       \
    X(Text, eventsProductId)                                                                                          \
    X(Text, eventsWriteKey)                                                                                           \
    X(Text, appleId)                                                                                                  \
    X(Text, adTrackId)                                                                                                \
    X(Flag, adTrackUpgrade)                                                                                           \
    X(Text, autoAnalyticsMode)                                                                                        \
    X(Text, autoAnalyticsFilter)                                                                                      \
    X(Flag, manageSharedCache)                                                                                        \
    X(Int32, messagingAppId)                                                                                          \
    X(Text, messagingApiKey)                                                                                          \
    X(Text, adTrackQaUntil)                                                                                           \
    X(Text, messagingOptionsJSON)                                                                                     \
    X(Flag, deferAnalytics)                                                                                           \
    X(Text, attributionAppToken)                                                                                      \
    X(Text, attributionEnvironment)                                                                                   \
    X(Text, attributionEventTokensJSON)                                                                               \
    X(Flag, persistentWebView)                                                                                        \
    X(Text, panelOrientationOverride)

// PelkTavixSettings is the native struct the wrapper reads; PelkTavixSettingsRecord the scripts' value type.
RAVLEX_PLUGIN_RECORD(PelkTavixSettingsRecord, PelkTavixSettings, PELK_TAVIX_SETTINGS_FIELDS)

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
