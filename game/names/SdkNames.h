// SdkNames: the fixed texts of the publisher SDK's script facade: its log lines and warnings, its literal defaults,
// the strict-key sequence and default common properties, and the settings keys and event names it shares with the
// SDK's native side (publisher_sdk/PelkTexts.h defines those too; a test holds the two equal).
#pragma once

#include "game/names/NameEntry.h"

namespace game::names {

// Rows go in the list below, one a line, each line ending in a backslash; comments inside the list are /* */ only.
#define SDK_NAMES(TEXT, SAME)                                                                                          \
    /* PelladromeScriptSettings: the literal defaults of its text fields */                                            \
    TEXT(Domain, "services.pelladrome.invalid", Text, kNoPlace)                                                        \
    TEXT(AutoAnalyticsMode, "ENABLE_ALL", Text, kNoPlace)                                                              \
    /* PelladromeScriptApi: its log prefixes and its lines */                                                          \
    TEXT(LogPrefix, "Pelladrome: ", Log, kNoPlace)                                                                     \
    TEXT(LogWarningPrefix, "Pelladrome warning: ", Log, kNoPlace)                                                      \
    TEXT(SecondInitializeWarning,                                                                                      \
         "PelladromeScriptApi: Initialize was called again; the first API object is kept.", Log, kNoPlace)             \
    TEXT(NativeInitializeStartLog, "PelladromeScriptApi: starting the native SDK.", Log, kNoPlace)                     \
    TEXT(NativeInitializeDoneLog, "PelladromeScriptApi: the native SDK is started.", Log, kNoPlace)                    \
    /* PelladromeNativeBridge: what a disabled bridge answers, and the warning of each call it cannot make */          \
    TEXT(DefaultUserName, "Guest", Text, kNoPlace)                                                                     \
    TEXT(DefaultGameAuthToken, "offline_game_auth_token", Text, kNoPlace)                                              \
    TEXT(SecondListenerWarning,                                                                                        \
         "PelladromeNativeBridge: an event listener is already set; the first one is kept.", Log, kNoPlace)            \
    TEXT(UnavailableInitializeWarning,                                                                                 \
         "PelladromeNativeBridge: the native SDK is not available; it is not started.", Log, kNoPlace)                 \
    TEXT(UnavailableUsernameWarning,                                                                                   \
         "PelladromeNativeBridge: the native SDK is not available; the user name is the default one.", Log, kNoPlace)  \
    TEXT(UnavailableGameAuthTokenWarning,                                                                              \
         "PelladromeNativeBridge: the native SDK is not available; the game auth token is the default one.",           \
         Log, kNoPlace)                                                                                                \
    TEXT(UnavailableUserIdWarning,                                                                                     \
         "PelladromeNativeBridge: the native SDK is not available; the user id is -1.", Log, kNoPlace)                 \
    TEXT(UnavailableIsGuestWarning,                                                                                    \
         "PelladromeNativeBridge: the native SDK is not available; the user counts as a guest.", Log, kNoPlace)        \
    TEXT(UnavailablePelkPlusWarning,                                                                                   \
         "PelladromeNativeBridge: the native SDK is not available; the user has no paid membership.", Log, kNoPlace)   \
    TEXT(UnavailableGuildMessagesWarning,                                                                              \
         "PelladromeNativeBridge: the native SDK is not available; there are no unread guild messages.",               \
         Log, kNoPlace)                                                                                                \
    TEXT(UnavailableNotificationCountWarning,                                                                          \
         "PelladromeNativeBridge: the native SDK is not available; the notification count is 0.", Log, kNoPlace)       \
    TEXT(UnavailableCharacterTokenWarning,                                                                             \
         "PelladromeNativeBridge: the native SDK is not available; the character token is not set.", Log, kNoPlace)    \
    TEXT(UnavailableAutoPropertiesWarning,                                                                             \
         "PelladromeNativeBridge: the native SDK is not available; there are no automatic properties.", Log, kNoPlace) \
    TEXT(UnavailableAutoPropertyWarning,                                                                               \
         "PelladromeNativeBridge: the native SDK is not available; the automatic property has no value.",              \
         Log, kNoPlace)                                                                                                \
    TEXT(UnavailableButtonImageWarning,                                                                                \
         "PelladromeNativeBridge: the native SDK is not available; the button image stays blank.", Log, kNoPlace)      \
    TEXT(UnavailableOpenPortalWarning,                                                                                 \
         "PelladromeNativeBridge: the native SDK is not available; the portal does not open.", Log, kNoPlace)          \
    TEXT(UnavailableClosePortalWarning,                                                                                \
         "PelladromeNativeBridge: the native SDK is not available; there is no portal to close.", Log, kNoPlace)       \
    /* PelladromeAnalytics: the JSON writer's strict keys and its warnings */                                          \
    TEXT(StrictKeyForbiddenText, ".", Text, kNoPlace)                                                                  \
    TEXT(EntryLeftOutWarning, "PelladromeAnalytics: an entry was left out of the JSON; its key: ", Log, kNoPlace)      \
    TEXT(InvalidKeyWarning, "PelladromeAnalytics: the key is not allowed in strict JSON: ", Log, kNoPlace)             \
    TEXT(InvalidKeyValueInfix, "; its value: ", Log, kNoPlace)                                                         \
    TEXT(UnsupportedValueWarning, "PelladromeAnalytics: JSON cannot hold a value of the type ", Log, kNoPlace)         \
    TEXT(UnsupportedValueInfix, "; the value: ", Log, kNoPlace)                                                        \
    TEXT(TooDeepValueWarning, "PelladromeAnalytics: the value is nested too deep for the JSON; its depth: ",           \
         Log, kNoPlace)                                                                                                \
    /* PelladromeAnalytics: the common properties and the events it sends */                                           \
    TEXT(DefaultCommonProperties, "{}", Text, kNoPlace)                                                                \
    TEXT(CommonPropertiesProviderSetLog,                                                                               \
         "PelladromeAnalytics: common properties now come from a provider.", Log, kNoPlace)                            \
    TEXT(CommonPropertiesSendLog, "PelladromeAnalytics: sending the common properties: ", Log, kNoPlace)               \
    TEXT(CommonPropertiesFromTextLog, "PelladromeAnalytics: common properties from the text given: ", Log, kNoPlace)   \
    TEXT(CommonPropertiesFromProviderLog, "PelladromeAnalytics: common properties from the provider: ", Log, kNoPlace) \
    TEXT(CommonPropertiesDefaultLog, "PelladromeAnalytics: no common properties given; the default: ", Log, kNoPlace)  \
    TEXT(AddEventLog, "PelladromeAnalytics: event ", Log, kNoPlace)                                                    \
    TEXT(AddEventJsonInfix, " with ", Log, kNoPlace)                                                                   \
    TEXT(AddEventCommonPropertiesLog, "PelladromeAnalytics: the event's common properties: ", Log, kNoPlace)           \
    /* PelladromeUserServices: the warnings of its getters while the SDK is not ready */                               \
    TEXT(UserNotReadyWarning,                                                                                          \
         "PelladromeUserServices: the SDK is not ready; the user is not known yet.", Log, kNoPlace)                    \
    TEXT(UserStatusNotReadyWarning,                                                                                    \
         "PelladromeUserServices: the SDK is not ready; membership and notifications are not known yet.",              \
         Log, kNoPlace)                                                                                                \
    /* PelladromeStats: the line of each statistic it submits */                                                       \
    TEXT(SubmitStatLog, "PelladromeStats: submitting the statistic ", Log, kNoPlace)                                   \
    TEXT(SubmitStatValueInfix, " with the value ", Log, kNoPlace)                                                      \
    /* Settings keys the native SDK reads from the facade's record, and the prefixes of the options copied from its    \
       JSON (the native side defines them too) */                                                                      \
    TEXT(events_product_id, "events_product_id", Key, kNoPlace)                                                        \
    TEXT(events_write_key, "events_write_key", Key, kNoPlace)                                                          \
    TEXT(messaging_app_id, "messaging_app_id", Key, kNoPlace)                                                          \
    TEXT(messaging_api_key, "messaging_api_key", Key, kNoPlace)                                                        \
    TEXT(adtrack_id, "adtrack_id", Key, kNoPlace)                                                                      \
    TEXT(adtrack_upgrade, "adtrack_upgrade", Key, kNoPlace)                                                            \
    TEXT(adtrack_qa_until, "adtrack_qa_until", Key, kNoPlace)                                                          \
    TEXT(attribution_app_token, "attribution.app_token", Key, kNoPlace)                                                \
    TEXT(attribution_environment, "attribution.environment", Key, kNoPlace)                                            \
    TEXT(messaging_, "messaging.", Key, kNoPlace)                                                                      \
    TEXT(attribution_, "attribution.", Key, kNoPlace)                                                                  \
    /* Remote-configuration flags of the analytics back ends */                                                        \
    TEXT(events, "events", Key, kNoPlace)                                                                              \
    TEXT(messaging, "messaging", Key, kNoPlace)                                                                        \
    TEXT(attribution, "attribution", Key, kNoPlace)                                                                    \
    /* Events the native SDK sends to the listener by name */                                                          \
    TEXT(PELK_API_EVENT_READY, "PELK_API_EVENT_READY", Event, kNoPlace)                                                \
    TEXT(PELK_API_EVENT_OPENING_PELLADROME, "PELK_API_EVENT_OPENING_PELLADROME", Event, kNoPlace)                      \
    TEXT(PELK_API_EVENT_CLOSED_PELLADROME, "PELK_API_EVENT_CLOSED_PELLADROME", Event, kNoPlace)                        \
    TEXT(PELK_API_EVENT_USER_CHANGED, "PELK_API_EVENT_USER_CHANGED", Event, kNoPlace)                                  \
    TEXT(PELK_API_EVENT_LOGIN_COMPLETE, "PELK_API_EVENT_LOGIN_COMPLETE", Event, kNoPlace)                              \
    TEXT(PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED, "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED", Event, kNoPlace)            \
    TEXT(PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED, "PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED", Event, kNoPlace)      \
    TEXT(PELK_API_EVENT_CHARACTER_TOKEN_REQUEST, "PELK_API_EVENT_CHARACTER_TOKEN_REQUEST", Event, kNoPlace)            \
    TEXT(PELK_API_EVENT_SERVICE_UNAVAILABLE, "PELK_API_EVENT_SERVICE_UNAVAILABLE", Event, kNoPlace)                    \
    TEXT(PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED, "PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED", Event, kNoPlace)

SDK_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)

// The facade's JSON writer: the longest key strict mode writes, and the deepest nesting of dictionaries and arrays
// it writes (the top dictionary is depth 1); a deeper value is left out with its warning.
inline constexpr int kSdkJsonMaxKeyLength = 256;
// Counting starts at 1 for the top dictionary, so a dictionary holding an array that holds another
// dictionary uses depths 1, 2 and 3. A container at depth 64 is still within the limit, which
// leaves room for 63 levels below the top, and one at depth 65 is the first past it. This bound
// belongs to the facade's writer alone. ServiceNames.h includes this header and declares
// kJsonMaxDepth (256) and kJsonDepthLimit (512) in the same namespace for other JSON code, so the
// three names must stay distinct, and changing one limit leaves the other two as they are.
inline constexpr int kSdkJsonMaxDepth = 64;
// SDK_NAMES is passed by name, without parentheses, so the preprocessor does not expand it here
// and GAME_NAMES_TABLE receives the list macro itself. The rows that declared the constants above
// therefore feed this table too, and a text added to the list needs no second entry here. A
// constant declared outside the list, such as the two JSON limits, is not one of those rows. The
// row ids are also used elsewhere: ServiceNames.h names PELK_API_EVENT_READY and six other event
// ids in its SAME rows, so renaming one here means changing its row there as well.
GAME_NAMES_TABLE(kSdkNameTable, SDK_NAMES)

} // namespace game::names
