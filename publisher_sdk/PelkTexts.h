// PelkTexts: the publisher SDK's own fixed texts: the settings keys and event names it shares with the game's
// script facade, its remote-configuration and analytics keys, the names of the settings that hold its addresses
// and keys (with the address defaults: https on reserved ".invalid" names, so a default run reaches no host), its
// log wording and its local pages. The values of its credentials and keys live in the settings documents, never
// here.
//
// One list makes the constants and the table the checks read:
//     TEXT(name, "text", Kind)            a constant with its text
//     JOIN(name, first, second, Kind)     a constant made of two others, joined at compile time
// Inside the list only /* */ comments; each line but the last ends in a backslash.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>

namespace pelk {

// Tells a reader of the table what sort of text a row holds. The row macros put a row's last
// argument behind PelkTextKind::, so a kind in the list must be spelled exactly like an enumerator
// here, and a misspelled one stops the build. The macros that define the constants ignore the
// kind: it changes neither the type nor the value of a constant, so moving a row to another kind
// affects only code that reads the table. The values run by position from 0 for Key to 6 for Text,
// so an enumerator inserted in the middle renumbers the later ones.
enum class PelkTextKind : int {
    // Besides settings and analytics keys, this kind holds the object store's attribute names, the
    // field names of JSON answers, cookie names and the platform's own CFBundleIdentifier. Some
    // rows are mere prefixes ending in a dot, such as messaging_ with "messaging." or
    // kGlobalDefaultsPrefix with "pelk.", and need a further name behind them. The same text may
    // stand in several rows for different uses: kSuccessKey and kAnswerSuccessKey are both
    // "success", and kLoginDataKey and kMessagingPayloadData are both "data". Changing one of such
    // a pair leaves the other as it was, so look for the text as well as the constant before an
    // edit.
    Key,       // a settings, defaults, remote-configuration or analytics key
    // The PELK_API_EVENT_ rows spell constant and text alike, and the text is what a listener has
    // to match, so a changed text breaks listeners even though the SDK still builds. Letter case
    // counts: Messaging_push_notification_permission begins with a capital M in its text, so it is
    // written out in full, as a join with the lower-case messaging_ prefix could not produce it.
    // messaging_heartbeat does use that prefix and becomes "messaging.heartbeat". Its second half,
    // kHeartbeatName, is an Event row too, so a loop over this kind meets the bare "heartbeat" as
    // well as the full name.
    Event,     // an event name
    // The text is the name to look a value up by, not the value, and these rows all begin with
    // "sdk.". That prefix alone does not prove the kind: kReachabilityIntervalKey and
    // kProbeTimeoutKey begin with it too but are Key rows, being defaults keys whose unset values
    // are 30 and 2 seconds. A setting that names a host or a full address is followed in the list
    // by an Address row with its default. The others, such as kStagingUserSetting,
    // kSocialAppIdSetting and kSharedStoreKeySetting, have no such row, so code that reads them
    // has no default here to fall back on.
    Setting,   // the name of a setting (an address or a key comes from it, never a literal)
    // The defaults come in two shapes, and code that builds a request has to know which one it
    // holds. Some are a host alone, such as kProductionHostAddress, which ends without a slash;
    // path texts such as kManifestPath and kSessionCheckPath begin with one, so host followed by
    // path has exactly one slash between them. Others are complete addresses with their path, such
    // as kEventsUploadAddress, kMessagingResourcesAddress and the guest's images, and take no
    // further path. kProbeHostAddress is a host with a closing slash already, so a path that
    // begins with a slash would double it there.
    Address,   // an address default: https on a reserved ".invalid" name
    // Many of these are printf formats, so the number, order and types of the conversions are a
    // contract with the code that fills them. kApiStartLog wants a text, a long long and a text;
    // kUnknownStatsTooSoonLog wants two doubles and then an int. Passing other types is undefined
    // behaviour in C, and since the format reaches the call through a named constant, the mismatch
    // is easy to overlook. Change a conversion here together with its callers. Rows without a
    // conversion, such as kSetListenerLog, take no arguments. kCallStackLog is a bare "%s", which
    // prints its argument as it is, percent signs included.
    Log,       // a log line or its format
    // These are names, not contents, and not all of them lie in the bundle: kObjectStoreFileName
    // is a file in the documents folder, and the two journal names belong to the home's Library.
    // The object store's side files have no rows of this kind; SQLite names them by adding a
    // suffix to the database's file name, so kObjectStoreWalSuffix behind "PelkDB.sqlite" gives
    // "PelkDB.sqlite-wal". Renaming the database therefore renames its side files, and an existing
    // store would no longer be found under the new name. kBlankPageName and kErrorPageName carry
    // no extension, and the HTML of those pages is kept in Text rows.
    Resource,  // a page or resource of the SDK bundle
    Text,      // any other fixed text
};

// One row of the table, a plain aggregate so that the whole table can be a compile-time constant.
// The row macros fill it by position, so a member added, removed or moved here needs the same
// change in PELK_ROW_TEXT and PELK_ROW_JOIN. It owns nothing: both pointers lead to characters
// with static storage, valid for the whole run, and a row can be copied freely.
// JOIN(messaging_language, messaging_, kLanguageName, Key), for example, becomes the row
// "messaging_language", "messaging.language", Key, true.
struct PelkTextEntry {
    // The C++ identifier as a string, made by the preprocessor from the name in the list, so it
    // follows a rename by itself. It is unique in the table, because two rows with one name would
    // define the same constant twice and fail to compile; the text beside it has no such
    // guarantee. The two can differ completely, as in kAppTokenName with "app_token", or match, as
    // in usd_cost. Use this member to tell a person which row is meant, and the text member to
    // compare with what the program reads or writes.
    const char* constant;
    // Points at the constant's own characters rather than at a second copy of the literal, so the
    // table cannot disagree with what the rest of the program uses. It is never null and always
    // ends in a zero byte. Compare it by content, not by address: kSuccessKey and
    // kAnswerSuccessKey hold equal characters in two different arrays. The length is not stored,
    // so a reader has to measure the text, for example by making a std::string_view from it.
    const char* text;
    // Taken from the row's own last argument and not worked out from the text or from the parts of
    // a join. messaging_heartbeat, for instance, is an Event although its prefix messaging_ is a
    // Key. A new joined row therefore has to state the kind of the finished text, whatever its two
    // halves are.
    PelkTextKind kind;
    // Set by the macro that made the row, so it is true for JOIN rows and false for TEXT rows. The
    // halves are not recorded here, but each of them is a TEXT constant with a row of its own,
    // marked false. The flag also tells which type the constant has: a TEXT constant is a char
    // array whose sizeof is the text's length plus one, while a JOIN constant is a pointer, whose
    // sizeof says nothing about the text.
    bool joined;  // made of two other constants
};

// A text followed by another, made at compile time, so a key made of a prefix and a name cannot drift from them.
template <size_t A, size_t B>
struct JoinedText {
    // A and B each count a closing zero and the result needs one, hence the minus one. For
    // "messaging." and "language", A is 11 and B is 9, so the array has 19 elements: 10 + 8
    // characters and the zero. The two loops below write A - 1 and then B elements, which fills it
    // exactly. The member is public because the JOIN constant points straight at it; the object
    // therefore has to live as long as that pointer is used.
    char text[A + B - 1] = {};
    // Taking the parts as references to arrays keeps their lengths in the type, so the compiler
    // deduces A and B from the arguments and no length is written by hand. It also limits what may
    // be joined: a literal or a TEXT constant fits, but a const char* does not, since its length
    // is unknown to the type. A JOIN constant is such a pointer, so it cannot be a half of another
    // join; a text of three parts would need a different helper or the Storage object's array. The
    // order of the arguments is the order in the result.
    constexpr JoinedText(const char (&first)[A], const char (&second)[B])
    {
        // Stops one short of A to leave out the first part's closing zero; copied along, it would
        // end the joined text after the prefix for every reader that stops at a zero. For
        // "attribution." A is 13, so the indices 0 to 11 are copied. An empty first part has A = 1
        // and the loop does not run at all. Writing the test as i + 1 < A avoids a subtraction on
        // an unsigned size.
        for (size_t i = 0; i + 1 < A; ++i)
            text[i] = first[i];
        // Starts on the place of the zero left out above and, unlike the first loop, runs through
        // all B elements so that the second part's zero ends the joined text. With "attribution."
        // and "app_token", A is 13 and B is 10: the name goes to the indices 12 to 20 and the zero
        // to 21, the last of 22 elements. An empty second part copies only its zero, which leaves
        // the first part unchanged.
        for (size_t i = 0; i < B; ++i)
            text[A - 1 + i] = second[i];
    }
};

// Calls whichever two macros it is given, once per row, so a row added here gets both its constant
// and its table entry. Row order matters: a JOIN must come after the TEXT rows of its two halves,
// because the constants are defined from top to bottom. The text of a TEXT row must be a string
// literal, as it initialises an array. Adjacent literals, as in kUnknownStatsTooSoonLog, merge
// into one text, so the space at the break has to be inside the quotes. Commas inside quotes do
// not split an argument. Names must be unique, texts need not be.
#define PELK_TEXTS(TEXT, JOIN)                                                                                         \
    /* Settings keys the script facade's record fills; the prefixes mark options copied from its JSON */               \
    TEXT(events_product_id, "events_product_id", Key)                                                                  \
    TEXT(events_write_key, "events_write_key", Key)                                                                    \
    TEXT(messaging_app_id, "messaging_app_id", Key)                                                                    \
    TEXT(messaging_api_key, "messaging_api_key", Key)                                                                  \
    TEXT(adtrack_id, "adtrack_id", Key)                                                                                \
    TEXT(adtrack_upgrade, "adtrack_upgrade", Key)                                                                      \
    TEXT(adtrack_qa_until, "adtrack_qa_until", Key)                                                                    \
    TEXT(messaging_, "messaging.", Key)                                                                                \
    TEXT(attribution_, "attribution.", Key)                                                                            \
    TEXT(kAppTokenName, "app_token", Key)                                                                              \
    TEXT(kEnvironmentName, "environment", Key)                                                                         \
    JOIN(attribution_app_token, attribution_, kAppTokenName, Key)                                                      \
    JOIN(attribution_environment, attribution_, kEnvironmentName, Key)                                                 \
    TEXT(PELK_OPTION_CRASH_REPORT_USER_KEYS, "PELK_OPTION_CRASH_REPORT_USER_KEYS", Key)                                \
    /* The automatic-analytics mode that turns every automatic property and collection on */                           \
    TEXT(kAutoAnalyticsEnableAll, "ENABLE_ALL", Text)                                                                  \
    /* Events the SDK raises, forwarded to the game's listener by name */                                              \
    TEXT(PELK_API_EVENT_READY, "PELK_API_EVENT_READY", Event)                                                          \
    TEXT(PELK_API_EVENT_OPENING_PELLADROME, "PELK_API_EVENT_OPENING_PELLADROME", Event)                                \
    TEXT(PELK_API_EVENT_CLOSED_PELLADROME, "PELK_API_EVENT_CLOSED_PELLADROME", Event)                                  \
    TEXT(PELK_API_EVENT_USER_CHANGED, "PELK_API_EVENT_USER_CHANGED", Event)                                            \
    TEXT(PELK_API_EVENT_LOGIN_COMPLETE, "PELK_API_EVENT_LOGIN_COMPLETE", Event)                                        \
    TEXT(PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED, "PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED", Event)                      \
    TEXT(PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED, "PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED", Event)                \
    TEXT(PELK_API_EVENT_CHARACTER_TOKEN_REQUEST, "PELK_API_EVENT_CHARACTER_TOKEN_REQUEST", Event)                      \
    TEXT(PELK_API_EVENT_SERVICE_UNAVAILABLE, "PELK_API_EVENT_SERVICE_UNAVAILABLE", Event)                              \
    TEXT(PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED, "PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED", Event)              \
    /* Remote-configuration flags, one per analytics back end, and the attribution tracking flag */                    \
    TEXT(events, "events", Key)                                                                                        \
    TEXT(messaging, "messaging", Key)                                                                                  \
    TEXT(attribution, "attribution", Key)                                                                              \
    TEXT(adtrack, "adtrack", Key)                                                                                      \
    /* The analytics store's day of the first run, for attribution */                                                  \
    TEXT(analytics_adtrack_first_play_absolute_day, "analytics_adtrack_first_play_absolute_day", Key)                  \
    /* The attribution wrapper's event tokens, under the attribution prefix */                                         \
    TEXT(kSaleTokenName, "sale", Key)                                                                                  \
    TEXT(kSessionTokenName, "session", Key)                                                                            \
    TEXT(kInstallTokenName, "install", Key)                                                                            \
    JOIN(attribution_sale, attribution_, kSaleTokenName, Key)                                                          \
    JOIN(attribution_session, attribution_, kSessionTokenName, Key)                                                    \
    JOIN(attribution_install, attribution_, kInstallTokenName, Key)                                                    \
    /* The marketing-messages wrapper's options and events, under the marketing prefix */                              \
    TEXT(kPushEnabledName, "push_enabled", Key)                                                                        \
    TEXT(kCollectDeviceTokenName, "collect_device_token", Key)                                                         \
    TEXT(kPushEventsName, "push_events", Key)                                                                          \
    TEXT(kInAppMessagesEnabledName, "in_app_messages_enabled", Key)                                                    \
    TEXT(kMaxConcurrentDownloadsName, "max_concurrent_downloads", Key)                                                 \
    TEXT(kAppVersionName, "app_version", Key)                                                                          \
    TEXT(kLanguageName, "language", Key)                                                                               \
    TEXT(kHeartbeatName, "heartbeat", Event)                                                                           \
    JOIN(messaging_push_enabled, messaging_, kPushEnabledName, Key)                                                    \
    JOIN(messaging_collect_device_token, messaging_, kCollectDeviceTokenName, Key)                                     \
    JOIN(messaging_push_events, messaging_, kPushEventsName, Key)                                                      \
    JOIN(messaging_in_app_messages_enabled, messaging_, kInAppMessagesEnabledName, Key)                                \
    JOIN(messaging_max_concurrent_downloads, messaging_, kMaxConcurrentDownloadsName, Key)                             \
    JOIN(messaging_app_version, messaging_, kAppVersionName, Key)                                                      \
    JOIN(messaging_language, messaging_, kLanguageName, Key)                                                           \
    JOIN(messaging_heartbeat, messaging_, kHeartbeatName, Event)                                                       \
    TEXT(Messaging_push_notification_permission, "Messaging.push_notification_permission", Event)                      \
    /* The service: its production host (the staging hosts get the staging credentials), the request signature */      \
    TEXT(kProductionHostSetting, "sdk.production_host", Setting)                                                       \
    TEXT(kProductionHostAddress, "https://services.pelladrome.invalid", Address)                                       \
    TEXT(kStagingHostSetting, "sdk.staging_host", Setting)                                                             \
    TEXT(kStagingHostAddress, "https://staging.pelladrome.invalid", Address)                                           \
    TEXT(kStagingUserSetting, "sdk.staging_user", Setting)                                                             \
    TEXT(kStagingPasswordSetting, "sdk.staging_password", Setting)                                                     \
    TEXT(kStatisticSignatureKeySetting, "sdk.statistic_signature_key", Setting)                                        \
    TEXT(kStatisticSignatureMaskSetting, "sdk.statistic_signature_mask", Setting)                                      \
    /* The publisher's registration: its social-network application id, and the bundle prefix its apps carry */        \
    TEXT(kSocialAppIdSetting, "sdk.social_app_id", Setting)                                                            \
    TEXT(kPublisherDomain, "com.pelladrome", Text)                                                                     \
    TEXT(kBundleSeparator, ".", Text)                                                                                  \
    JOIN(kPublisherBundlePrefix, kPublisherDomain, kBundleSeparator, Text)                                             \
    TEXT(kBundlePrefixMismatchLog, "PelladromeAPI: the bundle identifier should start with %s but is %s", Log)         \
    /* The core API: its settings keys of its own, its event queue, and its lines */                                  \
    TEXT(kEnabledKey, "enabled", Key)                                                                                  \
    TEXT(PELK_OPTION_DEBUG_WEBVIEW, "PELK_OPTION_DEBUG_WEBVIEW", Key)                                                  \
    TEXT(kSdkVersionKey, "pelk_sdk_version", Key)                                                                      \
    TEXT(kUsernameKey, "pelk_username", Key)                                                                           \
    TEXT(kEventQueueLabel, "eventQueue", Text)                                                                         \
    TEXT(kBundleIdentifierKey, "CFBundleIdentifier", Key)                                                              \
    TEXT(kApiDisabledLog, "Pelladrome API disabled, ingnoring all calls", Log)                                         \
    TEXT(kApiStartLog, "Initializing Pelladrome API version %s, gameId: %lli, domain: %s", Log)                        \
    TEXT(kQueuingPreReadyLog, "Queuing pre-ready event %s", Log)                                                       \
    TEXT(kBroadcastingLog, "Broadcasting event %s", Log)                                                               \
    TEXT(kHoldingLog, "Holding event for listenter or poll: %s", Log)                                                  \
    TEXT(kBroadcastingQueuedLog, "Broadcasting Queued Event %s", Log)                                                  \
    TEXT(kSetListenerLog, "set custom api event listener", Log)                                                        \
    TEXT(kSendingSavedLog, "Sending saved event %s now that listener is set", Log)                                     \
    TEXT(kForegroundLog, "applicationWillEnterForegroundNotification", Log)                                            \
    TEXT(kActiveNotReadyLog, "App active, but API is not ready", Log)                                                  \
    TEXT(kBackgroundLog, "App entering background", Log)                                                               \
    TEXT(kReachabilityNotReadyLog, "ignoring reachability change notification - API still initializing", Log)         \
    TEXT(kReachabilityChangedLog, "handle reachability changed notification", Log)                                     \
    TEXT(kPersistentWebViewKey, "persistent_webview", Key)                                                             \
    TEXT(kNoPushPayloadLog, "Ignoring push notification since there is no payload", Log)                               \
    TEXT(kPushWhileActiveLog, "Ignoring push notification since application is active", Log)                          \
    TEXT(kSharedCacheOffLog, "PELLADROME_OPTION_MANAGE_SHARED_CACHE disabled, not configuring url cache.", Log)         \
    TEXT(kSharedCacheConfigLog, "configuring shared cache", Log)                                                       \
    TEXT(kSharedCacheBumpLog,                                                                                          \
         "Bumping NSURLCache to: %lul. Set PELLADROME_OPTION_MANAGE_SHARED_CACHE to @NO to disable this", Log)         \
    TEXT(kLowMemoryLog, "Low memory warning, cache memory: %lu/%lu. Clearing...", Log)                                 \
    /* The crash reporter, found by name when the application carries one, and the keys handed to it */                \
    TEXT(kCrashReporterClassName, "CrashReporter", Text)                                                               \
    TEXT(kCrashReportKeySetLog, "PelkCrashReportHelper: setting the crash report value of the key %s", Log)            \
    TEXT(kCrashReporterMissingLog, "PelkCrashReportHelper: no crash reporter found; the key %s is not set", Log)       \
    /* The reachability monitor's host and the game's connectivity probe */                                            \
    TEXT(kReachabilityHostSetting, "sdk.reachability_host", Setting)                                                   \
    TEXT(kReachabilityHostAddress, "https://reachability.pelladrome.invalid", Address)                                 \
    /* Seconds between the reachability monitor's tries (a defaults key, unset: 30 s) */                              \
    TEXT(kReachabilityIntervalKey, "sdk.reachability_interval_seconds", Key)                                           \
    TEXT(kProbeHostSetting, "sdk.probe_host", Setting)                                                                 \
    TEXT(kProbeHostAddress, "https://probe.pelladrome.invalid/", Address)                                              \
    /* The probe's time-out in seconds, a short one as the frame waits for it (a defaults key, unset: 2 s) */        \
    TEXT(kProbeTimeoutKey, "sdk.probe_timeout_seconds", Key)                                                           \
    /* The shared data store: its key and its queue's label */                                                         \
    TEXT(kSharedStoreKeySetting, "sdk.shared_store_key", Setting)                                                      \
    TEXT(kKeychainQueueSuffix, ".keychain_access_queue", Text)                                                         \
    JOIN(kKeychainQueueLabel, kPublisherDomain, kKeychainQueueSuffix, Text)                                            \
    TEXT(kKeychainUsingLog, "Using keychain %s", Log)                                                                  \
    TEXT(kKeychainUnavailableLog, "No keychain available to store data. Sessions will not be saved.", Log)             \
    TEXT(kSharedStoreKeyInvalidLog, "The shared store key is not 36 bytes of hex; sessions will not be saved.", Log)   \
    TEXT(kKeyStoreDecompressLog, "Couldn't decompress KeyStore data", Log)                                             \
    TEXT(kKeyStoreDecryptLog, "Couldn't decrypt KeyStore data", Log)                                                   \
    TEXT(kKeyStoreCompressLog, "Problem compressing data", Log)                                                        \
    TEXT(kKeyStoreEncodeLog, "Problem encoding compressed data", Log)                                                  \
    TEXT(kKeyStoreReadFailedLog, "Keychain read of %s failed with status %d", Log)                                     \
    TEXT(kKeyStoreWriteFailedLog, "Keychain write of %s failed with status %d", Log)                                   \
    TEXT(kKeychainSeedAccount, "bundleSeedID", Text)                                                                   \
    TEXT(kSharedUserDataSuffix, ".user_data", Text)                                                                    \
    TEXT(kSharedCookiesSuffix, ".cookies", Text)                                                                       \
    TEXT(kSessionExpiredItem, "session_expired", Text)                                                                 \
    /* The object store: its file in the documents folder, its entities and attributes, and its lines */               \
    TEXT(kObjectStoreFileName, "PelkDB.sqlite", Resource)                                                              \
    TEXT(kObjectStoreWalSuffix, "-wal", Text)                                                                          \
    TEXT(kObjectStoreShmSuffix, "-shm", Text)                                                                          \
    TEXT(kUserEntity, "PelkUser", Text)                                                                                \
    TEXT(kIdAttribute, "id", Key)                                                                                      \
    TEXT(kUsernameAttribute, "username", Key)                                                                          \
    TEXT(kGameAuthTokenAttribute, "game_auth_token", Key)                                                              \
    TEXT(kStatisticRecordEntity, "PelkStatisticRecord", Text)                                                          \
    TEXT(kProgressTrackerEntity, "PelkProgressTracker", Text)                                                          \
    TEXT(kUserBadgeEntity, "PelkUserBadge", Text)                                                                      \
    TEXT(kUserForeignKey, "user", Key)                                                                                 \
    TEXT(kStatisticEntity, "PelkStatistic", Text)                                                                      \
    TEXT(kStatisticNameAttribute, "name", Key)                                                                         \
    TEXT(kStatisticDescAttribute, "desc", Key)                                                                         \
    TEXT(kStatisticDescriptionKey, "description", Key)                                                                 \
    TEXT(kStatTypeAttribute, "stat_type", Key)                                                                         \
    TEXT(kDisplayInTableAttribute, "display_in_table", Key)                                                            \
    TEXT(kDisplayNameAttribute, "display_name", Key)                                                                   \
    TEXT(kRecordUserIdAttribute, "user_id", Key)                                                                       \
    TEXT(kRecordStatisticIdAttribute, "statistic_id", Key)                                                             \
    TEXT(kRecordStatisticNameAttribute, "statistic_name", Key)                                                         \
    TEXT(kRecordValueAttribute, "value", Key)                                                                          \
    TEXT(kRecordServerValueAttribute, "server_value", Key)                                                             \
    TEXT(kRecordPendingValueAttribute, "pending_value", Key)                                                           \
    TEXT(kRecordSentAtAttribute, "sent_at", Key)                                                                       \
    TEXT(kRecordAddValueAttribute, "add_value", Key)                                                                   \
    TEXT(kRecordMaxValueAttribute, "max_value", Key)                                                                   \
    TEXT(kRecordMinValueAttribute, "min_value", Key)                                                                   \
    TEXT(kRecordReplaceValueAttribute, "replace_value", Key)                                                           \
    TEXT(kStatAddType, "Add", Text)                                                                                    \
    TEXT(kStatMaxType, "Max", Text)                                                                                    \
    TEXT(kStatMinType, "Min", Text)                                                                                    \
    TEXT(kStatReplaceType, "Replace", Text)                                                                            \
    TEXT(kStatUserMissingLog, "Couldn't find user %lld", Log)                                                          \
    TEXT(kStatRecordMissingLog, "Couldn't fetch statistic record: %s, userId: %lld", Log)                              \
    TEXT(kStatUpdatedLog, "%s updated to %s, dirty=%i", Log)                                                           \
    TEXT(kUndefinedStatUpdatedLog, "Undefined stat %s updated with value %s", Log)                                     \
    TEXT(kStatRecordUpdatedLog, "Record updated: %s=%s", Log)                                                          \
    TEXT(kRemovingUndefinedStatLog, "Removing undefined statistic record: %s", Log)                                    \
    TEXT(kStatsAnswerKey, "stats", Key)                                                                                \
    TEXT(kStatsProgressKey, "stats.prgs", Key)                                                                         \
    TEXT(kStatNoResponseLog, "Statistic submission failed: no response", Log)                                          \
    TEXT(kStatNoStatsLog, "Statistic submission failed, no stats", Log)                                                \
    TEXT(kStatProcessLog, "Process statistics server response", Log)                                                   \
    TEXT(kStatServerValueLog, "%s: server_value=%s, value=%s", Log)                                                    \
    TEXT(kDirtyUserMissingLog, "User not found while looking for dirty statistics", Log)                               \
    TEXT(kStatSubmitLog, "Statistic submit: %s=%lld", Log)                                                             \
    TEXT(kStatFromTavixLog, "recieved stat from tavix: %s %lld", Log)                                                  \
    TEXT(kStatsQueueLabel, "PelkStatisticManager Queue", Text)                                                         \
    TEXT(kStatsStartupLog, "Initializing statistics manager", Log)                                                     \
    TEXT(kStatsShutdownLog, "PelkStatisticsManager shutting down", Log)                                                \
    TEXT(kStatsPauseLog, "pause stats sync timer", Log)                                                                \
    TEXT(kStatsResumeLog, "resume stats sync timer", Log)                                                              \
    TEXT(kStatsFlushLog, "scheduleImmediateFlush", Log)                                                                \
    TEXT(kStatsAlreadySubmittingLog, "Already submitting stats, will retry later", Log)                                \
    TEXT(kStatsFlushingLog, "Flushing dirty statistics", Log)                                                          \
    TEXT(kStatSubmitCompleteLog, "stat submit complete: %ld", Log)                                                     \
    TEXT(kStatSubmitFailedLog, "stat submit failed: %ld", Log)                                                         \
    TEXT(kManifestFailedLog, "Error failed to retrieve manifest", Log)                                                 \
    TEXT(kManifestRetrievedLog, "Retrieved game manifest", Log)                                                        \
    TEXT(kManifestJsonErrorLog, "Error with manifest JSON: %s", Log)                                                   \
    TEXT(kManifestKey, "manifest", Key)                                                                                \
    TEXT(kManifestStatisticsKey, "statistics", Key)                                                                    \
    TEXT(kManifestBadgesKey, "badges", Key)                                                                            \
    TEXT(kConvertGuestStatsLog, "Converting guest statistics to user %lli", Log)                                       \
    TEXT(kBadgeEntity, "PelkBadge", Text)                                                                              \
    TEXT(kAccomplishmentTaskEntity, "PelkAccomplishmentTask", Text)                                                    \
    TEXT(kBadgeLevelAttribute, "level", Key)                                                                           \
    TEXT(kBadgeUsersCountAttribute, "users_count", Key)                                                                \
    TEXT(kBadgeImageUrlAttribute, "image_url", Key)                                                                    \
    TEXT(kBadgeCreatedAtAttribute, "created_at", Key)                                                                  \
    TEXT(kBadgeIdAttribute, "badge_id", Key)                                                                           \
    TEXT(kTaskOperatorAttribute, "operator", Key)                                                                      \
    TEXT(kTaskQuotaAttribute, "quota", Key)                                                                            \
    TEXT(kTrackerTaskIdAttribute, "accomplishment_task_id", Key)                                                       \
    TEXT(kBadgeTasksKey, "accomplishment_tasks", Key)                                                                  \
    TEXT(kTaskOperatorAnd, "AND", Text)                                                                                \
    TEXT(kStatsSyncEvent, "PelkEventStatsSync", Event)                                                                 \
    TEXT(kBadgeEntryNotDictionaryLog, "PelkBadgeManager: expected entry not a dictionary: %s", Log)                    \
    TEXT(kBadgeIdMissingLog, "PelkBadgeManager: unable to find badge id: %s", Log)                                     \
    TEXT(kRemovingOldTaskLog, "Removing old task: %s", Log)                                                            \
    TEXT(kTaskEntryNotDictionaryLog, "PelkBadgeManager: dictionary expected for task entry: %s", Log)                  \
    TEXT(kBadgeUpdatedLog, "Added/Updated badge: %s", Log)                                                             \
    TEXT(kTaskProgressLog, "Task %s value updated: %s, completed: %d, wasCompleted: %d", Log)                          \
    TEXT(kBadgeCompletedLog, "Badge %s completed!", Log)                                                               \
    TEXT(kUnknownStatsRequestLog,                                                                                      \
         "Found unknown statistic records, hitting server for definitions, counter=%d", Log)                           \
    TEXT(kUnknownStatsTooSoonLog,                                                                                      \
         "Not requesting statistic definitions, too soon since last request. "                                         \
         "cooldownPeriod=%2.2f, timePassed=%2.2f, counter=%d", Log)                                                    \
    TEXT(kSaveObjectsErrorLog, "Error while saving managed objects: %s", Log)                                          \
    TEXT(kFetchObjectsErrorLog, "Error fetching %s object, %s", Log)                                                   \
    TEXT(kUnresolvedStoreErrorLog, "Unresolved error %s, %s", Log)                                                     \
    TEXT(kFileMissingLog, "File does not exist at path: %s", Log)                                                      \
    TEXT(kBackupExclusionErrorLog, "Error excluding %s from backup %s", Log)                                           \
    TEXT(kContextOffWorkQueueLog, "WARNING: accessing managedObjectContext while not on core data thread", Log)        \
    TEXT(kCallStackLog, "%s", Log)                                                                                     \
    TEXT(kNoStoreError, "The store coordinator has no persistent store", Text)                                         \
    TEXT(kUnknownEntityError, "The object model has no such entity", Text)                                             \
    TEXT(kUnknownAttributeError, "The entity has no attribute of the predicate", Text)                                 \
    /* The active user: its defaults keys, store items and texts, the guest's data, and its lines */                   \
    TEXT(kGuestUsername, "Guest", Text)                                                                                \
    TEXT(kGuestMarkerToken, "Nobody_Match_Sign_Tag", Text)                                                             \
    TEXT(kCharacterTokenKey, "character_token", Key)                                                                   \
    TEXT(kGuildNotificationsKey, "notifications.guild", Key)                                                           \
    TEXT(kSummaryNotificationsKey, "notifications.summary", Key)                                                       \
    TEXT(kSummaryType, "summary", Text)                                                                                \
    TEXT(kChatType, "chat", Text)                                                                                      \
    TEXT(kGuildCategory, "guild", Text)                                                                                \
    TEXT(kUserInfoKey, "user_info", Key)                                                                               \
    TEXT(kAuthTokenKey, "auth_token", Key)                                                                             \
    TEXT(kConfigKey, "config", Key)                                                                                    \
    TEXT(kPanelReloadDelayKey, "panel_reload_delay_minutes", Key)                                                      \
    TEXT(kNotificationsCountKey, "notifications_count", Key)                                                           \
    TEXT(kPremiumKey, "premium", Key)                                                                                  \
    TEXT(kPurTierKey, "powerup_rewards_tier", Key)                                                                     \
    TEXT(kJoinDateKey, "join_date", Key)                                                                               \
    TEXT(kPurLinkDateKey, "pur_link_date", Key)                                                                        \
    TEXT(kSpentOnQuorbsKey, "spent_on_quorbs", Key)                                                                    \
    TEXT(kPointsKey, "points", Key)                                                                                    \
    TEXT(kPointsAwayKey, "points_away", Key)                                                                           \
    TEXT(kAvatarUrlKey, "avatar_url", Key)                                                                             \
    TEXT(kChatAvatarUrlKey, "chat_avatar_url", Key)                                                                    \
    TEXT(kLevelBadgeUrlKey, "levelbug_url", Key)                                                                       \
    TEXT(kBannedKey, "banned", Key)                                                                                    \
    TEXT(kExpiredUserIdKey, "user_id", Key)                                                                            \
    TEXT(kExpiredKey, "expired", Key)                                                                                  \
    TEXT(kExpiredTrue, "true", Text)                                                                                   \
    TEXT(kLoginDataKey, "data", Key)                                                                                   \
    TEXT(kLoginTokenKey, "token", Key)                                                                                 \
    TEXT(kLoadUserDataExceptionLog, "Exception trying to load user data: %s", Log)                                     \
    TEXT(kLoadUserDataGuestLog, "Problem loading userData, setting as guest", Log)                                     \
    TEXT(kLoadUserDataKeepLog, "Problem loading userData, but let's just leave the previous user logged in.", Log)     \
    TEXT(kActiveUserLoadedLog, "PelkActiveUser: %s, id=%s", Log)                                                       \
    TEXT(kSetActiveUserLog, "Set active user: %s, id=%s", Log)                                                         \
    TEXT(kActiveUserLog, "Active user: %s, svid: %s", Log)                                                             \
    TEXT(kTooSoonLog, "Not verifying session, too soon", Log)                                                          \
    TEXT(kVerifySessionLog, "Verify we have a session", Log)                                                           \
    TEXT(kNoSessionSubmitterLog,                                                                                       \
         "PelkActiveUser: no request queue is installed; the session check is not sent", Log)                          \
    TEXT(kRetryScheduledLog, "http request failed. schedule retry in 10 secs.", Log)                                   \
    TEXT(kRetryWaitsLog, "http request failed. no connection. will retry when host is reachable", Log)                 \
    TEXT(kPlayRequestCompleteLog, "play request complete: %li", Log)                                                   \
    TEXT(kRemoteSettingsLog, "Remote settings updated: %s", Log)                                                       \
    TEXT(kClearingSessionLog, "Clearing out session cookies and active user", Log)                                     \
    TEXT(kCharacterTokenUpdatedLog, "Character token updated", Log)                                                    \
    TEXT(kCharacterTokenIgnoredLog, "Character token invalidated, but we already have a new one, ignoring.", Log)      \
    TEXT(kCharacterTokenInvalidLog, "Character token is no longer valid, requesting a new one", Log)                   \
    TEXT(kCharacterTokenInitialLog, "Requesting initial character token", Log)                                         \
    TEXT(kGettingUsernameLog, "API: Getting username", Log)                                                            \
    TEXT(kCheckingGuestLog, "API: checking for guest", Log)                                                            \
    TEXT(kGettingUserIdLog, "API: getting user id", Log)                                                               \
    TEXT(kGettingAuthTokenLog, "API: getting game auth token", Log)                                                    \
    TEXT(kStartPurchaseLog, "API: mobile start purchase productID: %s  qty: %d", Log)                                 \
    TEXT(kFinishPurchaseLog, "API: mobile finish purchase: %s  result: %s", Log)                                       \
    TEXT(kTrackPurchaseLog, "API: mobile track purchase productID: %s  qty: %d", Log)                                 \
    /* The guest's default images on the publisher's content host */                                                   \
    TEXT(kGuestAvatarSetting, "sdk.guest_avatar_url", Setting)                                                         \
    TEXT(kGuestAvatarAddress, "https://content.pelladrome.invalid/images/guest_avatar.png", Address)                   \
    TEXT(kGuestChatAvatarSetting, "sdk.guest_chat_avatar_url", Setting)                                                \
    TEXT(kGuestChatAvatarAddress, "https://content.pelladrome.invalid/images/guest_chat_avatar.png", Address)          \
    TEXT(kGuestLevelBadgeSetting, "sdk.guest_level_badge_url", Setting)                                                \
    TEXT(kGuestLevelBadgeAddress, "https://content.pelladrome.invalid/images/level_badge_1.png", Address)              \
    /* The social-login token check */                                                                                 \
    TEXT(kGraphApiHostSetting, "sdk.graph_api_host", Setting)                                                          \
    TEXT(kGraphApiHostAddress, "https://graph.social.invalid", Address)                                                \
    /* The engine wrapper's lines about the options and tokens it copies and the button actions it forwards */         \
    TEXT(kMessagingOptionsParsedLog, "PelladromeTavixWrapper: marketing options: %s", Log)                             \
    TEXT(kMessagingOptionSkippedLog,                                                                                   \
         "PelladromeTavixWrapper: skipped the marketing option %s: its key lacks the marketing prefix", Log)           \
    TEXT(kAttributionTokensParsedLog, "PelladromeTavixWrapper: attribution event tokens: %s", Log)                     \
    TEXT(kAttributionTokenSkippedLog,                                                                                  \
         "PelladromeTavixWrapper: skipped the attribution token %s = %s: key and value must be texts", Log)            \
    /* The attribution wrapper's environments, sale fields, callback parameter and lines */                            \
    TEXT(kAttributionSandbox, "sandbox", Text)                                                                         \
    TEXT(kAttributionProduction, "production", Text)                                                                   \
    TEXT(kAttributionCurrency, "USD", Text)                                                                            \
    TEXT(usd_cost, "usd_cost", Key)                                                                                    \
    TEXT(receipt_id, "receipt_id", Key)                                                                                \
    TEXT(pelk_props, "pelk_props", Key)                                                                                \
    TEXT(kAttributionInitializingLog, "PelkAttributionWrapper: initializing the attribution package", Log)             \
    TEXT(kAttributionMissingTokenLog,                                                                                  \
         "PelkAttributionWrapper: no event token for %s: the attribution package was not initialized", Log)            \
    TEXT(kAttributionMissingAppTokenLog,                                                                               \
         "PelkAttributionWrapper: the app token is missing: the attribution package was not initialized", Log)         \
    TEXT(kAttributionBadEnvironmentLog,                                                                                \
         "PelkAttributionWrapper: the environment %s is not sandbox or production: not initialized", Log)              \
    TEXT(kAttributionNotInitializedLog, "PelkAttributionWrapper: not initialized: the event %s is not sent", Log)      \
    TEXT(kAttributionNoTokenLog, "PelkAttributionWrapper: no event token for %s: the event is not sent", Log)          \
    TEXT(kAttributionSendingLog, "PelkAttributionWrapper: sending %s with the token %s", Log)                          \
    TEXT(kAttributionRevenueLog, "PelkAttributionWrapper: revenue %g USD", Log)                                        \
    TEXT(kAttributionReceiptLog, "PelkAttributionWrapper: receipt with the transaction id %s", Log)                    \
    TEXT(kAttributionTransactionLog, "PelkAttributionWrapper: transaction id %s without a receipt", Log)               \
    TEXT(kAttributionNoReceiptLog, "PelkAttributionWrapper: no receipt and no transaction id: both skipped", Log)      \
    /* The marketing wrapper's event prefixes, payload keys, currency fields and lines */                              \
    TEXT(kMessagingEventPrefix, "Pelladrome.", Text)                                                                   \
    TEXT(kMessagingRawEventPrefix, "Pelladrome.RawData.", Text)                                                        \
    TEXT(kMessagingUserPropertyPrefix, "pelk.", Text)                                                                  \
    TEXT(event_name, "event_name", Key)                                                                                \
    TEXT(kMessagingPayloadData, "data", Key)                                                                           \
    TEXT(soft_currency_change, "soft_currency_change", Key)                                                            \
    TEXT(hard_currency_change, "hard_currency_change", Key)                                                            \
    TEXT(kMessagingRewardTypeKey, "type", Key)                                                                         \
    TEXT(kMessagingMissingIdLog,                                                                                       \
         "PelkMessagingWrapper: the app id or the API key is missing: the package is not initialized", Log)            \
    TEXT(kMessagingInitializingLog, "PelkMessagingWrapper: initializing the marketing package", Log)                   \
    TEXT(kMessagingResourcesUpdatedLog, "PelkMessagingWrapper: the marketing resources were updated", Log)             \
    TEXT(kMessagingOptionLog, "PelkMessagingWrapper: option %s = %s", Log)                                             \
    TEXT(kMessagingUnknownOptionLog, "PelkMessagingWrapper: unrecognized option %s", Log)                              \
    TEXT(kMessagingInvalidValueLog, "PelkMessagingWrapper: invalid value for the option %s: %s", Log)                  \
    TEXT(kMessagingEventLog, "PelkMessagingWrapper: event %s", Log)                                                    \
    TEXT(kMessagingRawEventLog, "PelkMessagingWrapper: raw event %s", Log)                                             \
    TEXT(kMessagingJsonErrorLog, "error creating json for event: %s: %s", Log)                                         \
    TEXT(kMessagingRawPurchaseLog, "PelkMessagingWrapper: raw purchase of %s", Log)                                    \
    TEXT(kMessagingValidatedPurchaseLog, "PelkMessagingWrapper: purchase of %s", Log)                                  \
    TEXT(kMessagingNoTransactionLog,                                                                                   \
         "PelkMessagingWrapper: the transaction was not found: the purchase of %s is not recorded", Log)               \
    TEXT(kMessagingNoReceiptLog,                                                                                       \
         "Nil or empty receipt included with raw IAP Event. IAP Validation will not occur", Log)                       \
    TEXT(kMessagingUserUpdateLog, "PelkMessagingWrapper: user update %s", Log)                                         \
    TEXT(kMessagingGameUserUpdateLog, "PelkMessagingWrapper: game user update %s", Log)                                \
    TEXT(kMessagingNotInitializedLog, "PelkMessagingWrapper: not initialized: %s is skipped", Log)                     \
    TEXT(kMessagingButtonCallbackSetLog, "PelkMessagingWrapper: setting the in-app message button callback", Log)      \
    TEXT(kMessagingForwardingPushLog, "Forwarding push notification: %s", Log)                                         \
    TEXT(kMessagingQueuingPushLog, "Queuing push notification: %s", Log)                                               \
    TEXT(kMessagingPendingPushLog, "Processing %d pending push notifications", Log)                                    \
    TEXT(kMessagingUploadLog, "PelkMessagingWrapper: sending the queued events", Log)                                  \
    TEXT(kMessagingNoResourceLog, "PelkMessagingWrapper: no resources: getResource %s skipped", Log)                   \
    TEXT(kMessagingUploadExpiredLog, "PelkMessagingWrapper: the marketing upload task expired", Log)                  \
    TEXT(kMessagingUploadDoneLog, "PelkMessagingWrapper: the marketing update should be done", Log)                   \
    /* The packages' journals in the home's Library */                                                                 \
    TEXT(kMessagingJournalName, "PelkMessaging.journal", Resource)                                                     \
    TEXT(kAttributionJournalName, "PelkAttribution.journal", Resource)                                                 \
    /* The engine wrapper's settings keys of its own record fields, its log line, its JSON reader's lines and the    \
       nesting bound of that reader */                                                                                 \
    TEXT(kDomainKey, "domain", Key)                                                                                    \
    TEXT(kDebugKey, "debug", Key)                                                                                      \
    TEXT(kAppleIdKey, "apple_id", Key)                                                                                 \
    TEXT(kAutoAnalyticsModeKey, "auto_analytics_mode", Key)                                                            \
    TEXT(kAutoAnalyticsFilterKey, "auto_analytics_filter", Key)                                                        \
    TEXT(kManageSharedCacheKey, "manage_shared_cache", Key)                                                            \
    TEXT(PELK_OPTION_DEFER_ANALYTICS, "PELK_OPTION_DEFER_ANALYTICS", Key)                                              \
    TEXT(PELK_OPTION_PERSISTENT_WEBVIEW, "PELK_OPTION_PERSISTENT_WEBVIEW", Key)                                        \
    TEXT(kPanelOrientationOverrideKey, "panel_orientation_override", Key)                                              \
    TEXT(kWrapperLogLineFormat, "PELK TAVIX WRAPPER %s <%s:(%d)> %s", Log)                                             \
    TEXT(kWrapperParseErrorLog, "Error while parsing JSON: %s", Log)                                                   \
    TEXT(kWrapperWriteErrorLog, "Got an error: %s", Log)                                                               \
    TEXT(kWrapperNestingError, "nested deeper than the reader's bound", Text)                                         \
    TEXT(kWrapperNotJsonError, "the text is not JSON", Text)                                                           \
    TEXT(kWrapperNotFiniteError, "a number is not finite", Text)                                                       \
    TEXT(kTavixUtilsClassName, "PelkTavixUtils", Text)                                                                 \
    TEXT(kTavixUtilsMissingLog, "Unable to find PelkTavixUtils class!", Log)                                           \
    TEXT(kTavixPauseMissingLog, "Unable to find PelkTavixUtils.tavixPause method", Log)                                \
    TEXT(kTavixAudioMissingLog, "Unable to find PelkTavixUtils.tavixSetAudioSessionActive method", Log)                \
    TEXT(kWebViewOpenedLog, "PelkTavixWrapper - Pelk webView Opened", Log)                                             \
    TEXT(kWebViewClosedLog, "PelkTavixWrapper - Pelk webView Closed", Log)                                             \
    TEXT(kWrapperReadyLog, "Pelladrome API Initialized", Log)                                                          \
    TEXT(kForwardingEventLog, "forwarding API event to Tavix %s", Log)                                                 \
    TEXT(kSetEventListenerLog, "API: set event listener %s %s", Log)                                                   \
    TEXT(kConfirmMessageLog, "API: confirm message recieved for %s", Log)                                              \
    TEXT(kRunningCallbackLog, "running callback", Log)                                                                 \
    TEXT(kMessagingButtonCallbackLog, "API: set messaging button callback %s %s", Log)                                 \
    TEXT(kMessagingButtonActionLog, "forwarding messaging button action to Tavix %s", Log)                             \
    /* The publisher's service as the SDK reaches it: the session check, statistics and manifest paths below the       \
       service host, the portal's entry route and its outside pages, the portal's cookies (the session ones the        \
       SDK clears, the remember-me one it ties to a user, the API one it sets) and the API cookie's platform text,     \
       and the event-analytics upload and marketing-resources addresses */                                             \
    TEXT(kGameResourcePath, "/games_redirect/", Text)                                                                  \
    TEXT(kSessionCheckPath, "/play_mobile.json", Text)                                                                 \
    TEXT(kRegisterGameplayQuery, "register_gameplay=true", Text)                                                       \
    TEXT(kSuccessKey, "success", Key)                                                                                  \
    TEXT(kErrorKey, "error", Key)                                                                                      \
    TEXT(kSessionErrorValue, "session", Text)                                                                          \
    TEXT(kStatisticSubmitPath, "/statistic_records/mobile_submit.json", Text)                                          \
    TEXT(kManifestPath, "/games/full_manifest.json", Text)                                                             \
    TEXT(kPortalEntryPath, "/mobile_api", Text)                                                                        \
    TEXT(kPortalPagesPath, "/pages/", Text)                                                                            \
    TEXT(kPortalSessionCookie, "_pelladrome_session", Key)                                                             \
    TEXT(kPortalSecureCookie, "pelk_sec", Key)                                                                         \
    TEXT(kPortalFlashCookie, "pelk_flash_messages", Key)                                                               \
    TEXT(kRememberMeCookie, "m_pass", Key)                                                                             \
    TEXT(kApiCookie, "pelladromeMobileApi", Key)                                                                       \
    TEXT(kApiCookiePlatform, "ios", Text)                                                                              \
    TEXT(kPersistentWebViewMark, "pw", Text)                                                                           \
    TEXT(kSiteVisitorCookie, "pelk_svid", Key)                                                                         \
    TEXT(kRememberMeOwnerKey, "m_pass_user", Key)                                                                      \
    TEXT(kIgnoredCookiePrefix, "__utm", Text)                                                                          \
    TEXT(kDeletingCookieLog, "Deleting cookie: %s:%s", Log)                                                            \
    TEXT(kStoringRememberMeLog, "storing remember me id in prefs: %lld", Log)                                          \
    TEXT(kWritingCookiesProblemLog, "Problem writing cookies to keystore: %s", Log)                                    \
    TEXT(kReadingCookiesProblemLog, "Problem reading cookies from key store: %s", Log)                                 \
    TEXT(kInvalidCookieAttributeLog, "Invalid cookie attribute: %s", Log)                                              \
    TEXT(kIgnoringCookieLog, "Ignoring cookie: %s", Log)                                                               \
    TEXT(kApiCookieSetLog, "Pelladrome API Cookie (re)set to: %s", Log)                                                \
    TEXT(kRememberMeDiffersLog,                                                                                        \
         "Active user differs from remember me. Clear remember me cookie so we get a new one.", Log)                   \
    TEXT(kEventsUploadSetting, "sdk.events_upload_url", Setting)                                                       \
    TEXT(kEventsUploadAddress, "https://events.pelladrome.invalid/events/upload", Address)                             \
    TEXT(kEventsWriteKeyHeader, "Events-Write-Key", Text)                                                              \
    TEXT(kMessagingResourcesSetting, "sdk.messaging_resources_url", Setting)                                           \
    TEXT(kMessagingResourcesAddress, "https://messaging.pelladrome.invalid/messaging/resources.json", Address)         \
    /* The SDK bundle beside the Data folder, and the settings document it carries */                                 \
    TEXT(kFrameworkBundleName, "PelladromeSDK.bundle", Resource)                                                       \
    TEXT(kSettingsDocumentName, "settings.json", Resource)                                                             \
    /* The prefixed user-defaults stores and the warning of a number read that meets another type */                  \
    TEXT(kAnalyticsDefaultsPrefix, "pelk.analytics.", Key)                                                             \
    TEXT(kGlobalDefaultsPrefix, "pelk.", Key)                                                                          \
    TEXT(kRemoteConfigDefaultsPrefix, "pelk.remote_config.", Key)                                                      \
    TEXT(kWrongValueTypeWarning, "Wrong type of value for key %s", Log)                                                \
    /* The SDK's logger: its line, its two levels, and what installing or clearing the echo writes */                  \
    TEXT(kLogLineFormat, "PELK %s <%s:(%d)> %s", Log)                                                                \
    TEXT(kLogLevelWarn, "WARN", Text)                                                                                  \
    TEXT(kLogLevelDebug, "DEBUG", Text)                                                                                \
    TEXT(kNullText, "(null)", Text)                                                                                    \
    TEXT(kSettingLogEchoLog, "Setting logEcho block", Log)                                                             \
    TEXT(kClearingLogEchoLog, "Clearing logEcho block", Log)                                                           \
    /* The work queue, its queue-specific key and marker, the number locale, and the thread helpers' lines */          \
    TEXT(kCoreDataThreadLabel, "PelladromeCoreDataThread", Text)                                                       \
    TEXT(kQueueIdKey, "queueId", Key)                                                                                  \
    TEXT(kCoreDataThreadMarker, "coreDataThread", Text)                                                                \
    TEXT(kNumberLocale, "en_US", Text)                                                                                 \
    TEXT(kWorkThreadExpectedException, "WorkThreadExpectedException", Text)                                            \
    TEXT(kWorkThreadExpectedReason, "method should only be invoked on work thread", Text)                              \
    TEXT(kRaisedExceptionLog, "%s: %s", Log)                                                                           \
    TEXT(kStatisticSignatureSettingsMissingLog,                                                                        \
         "The statistics signature needs its key and mask settings as numbers; nothing is signed", Log)                \
    TEXT(kRunSyncOnMainThreadWarning, "WARNING: runSyncOnMainThread invoked on thread other than CoreData/Work or UI", \
         Log)                                                                                                          \
    TEXT(kWaitOnWorkThreadWarning,                                                                                     \
         "WARNING: waitForCoreDataThread invoked on the work thread would wait for itself; it returns at once", Log)   \
    /* The HTTP request queue: its name, its lines, the service answer's keys, and the hooks later services set */    \
    TEXT(kHttpOpQueueName, "Pelk HTTP Op Queue", Text)                                                                 \
    TEXT(kHttpOpQueueCreatedLog, "Pelk HTTP Op Queue - created", Log)                                                  \
    TEXT(kHttpOpQueueStartLog, "Pelk HTTP Op Queue - start", Log)                                                      \
    TEXT(kRequestingUrlLog, "Requesting url: %s", Log)                                                                 \
    TEXT(kSubmitErrorLog, "Error submitting url request: %s", Log)                                                     \
    TEXT(kSubmissionFailedLog, "Submission failed, status code: %ld", Log)                                             \
    TEXT(kAnswerNotJsonLog, "The answer of status 200 is no JSON dictionary; the request failed", Log)                 \
    TEXT(kErrorDescriptionFormat, "Error Domain=%s Code=%lld \"%s\"", Text)                                           \
    TEXT(kAnswerSuccessKey, "success", Key)                                                                            \
    TEXT(kAnswerErrorKey, "error", Key)                                                                                \
    TEXT(kSessionEndedError, "session", Text)                                                                          \
    TEXT(kRequiredHookLog, "Required engine hook '%s' is not set; the call it serves does nothing.", Log)             \
    TEXT(kHookSetTwiceLog, "The SDK hook '%s' is set already; the second one is refused", Log)                        \
    TEXT(kSessionEndedHookName, "session ended: invalidateActiveUser", Text)                                           \
    /* The portal's local pages: a blank one, and an offline one whose retry link is the entry route given after       \
       "dest=", when that is an https address */                                                                       \
    TEXT(kBlankPageName, "blank", Resource)                                                                            \
    TEXT(kErrorPageName, "error", Resource)                                                                            \
    TEXT(kErrorPageDestKey, "dest", Key)                                                                               \
    TEXT(kBlankPageHtml,                                                                                               \
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title></title></head><body></body></html>", Text)        \
    TEXT(kErrorPageHtml,                                                                                               \
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Offline</title></head><body><p>The portal cannot " \
         "be reached right now.</p><p><a id=\"retry\" href=\"#/\">Try again</a></p><script>var "                       \
         "q=location.search+location.hash;var i=q.indexOf('dest=');var "                                               \
         "d=i<0?'':q.substring(i+5);if(d.indexOf('https://')===0){document.getElementById('retry').href=d;}</script>"  \
         "</body></html>", Text)

#define PELK_DEFINE_TEXT(name, text, kind) inline constexpr char name[] = text;
// Defines two things for a row: an object called name plus Storage that holds the joined
// characters, and the pointer that the program uses. The pointer needs that named object, since
// its address must be valid at compile time and for the whole run. Being inline, both are one and
// the same in every source file that includes this header. The sizes are deduced from the two
// arrays. A row must not be given a name that equals another joined row's name with Storage behind
// it. Unlike a TEXT constant, the result cannot be bound to an array reference, and its length has
// to be measured.
#define PELK_DEFINE_JOIN(name, first, second, kind)                     \
    inline constexpr ::pelk::JoinedText name##Storage(first, second); \
    inline constexpr const char* name = name##Storage.text;
// TEXT(kAppTokenName, "app_token", Key) turns into an entry with "kAppTokenName", the constant
// kAppTokenName, PelkTextKind::Key and false. The hash sign makes the string from the identifier,
// and the array decays to a pointer in the second place. The literal argument is deliberately
// unused in the expansion: the entry refers to the constant, which must therefore be defined
// before the table. The closing comma separates the entry from the next one, and C++ allows it
// after the last entry of a braced list as well.
#define PELK_ROW_TEXT(name, text, kind) ::pelk::PelkTextEntry{#name, name, ::pelk::PelkTextKind::kind, false},
// Has to accept four arguments, like the JOIN rows, though it uses neither half: the finished text
// is read through the constant, which already points into its Storage object. That keeps the entry
// a compile-time constant and avoids joining a second time. Apart from the flag, the entry has the
// same shape as a TEXT one, so a loop over the table can treat both alike.
#define PELK_ROW_JOIN(name, first, second, kind) \
    ::pelk::PelkTextEntry{#name, name, ::pelk::PelkTextKind::kind, true},

// First use of the list: it defines the constants, and it must stand inside the namespace and
// ahead of the table, whose entries name them. The macros are passed in the order of the list's
// parameters, the three-argument one for TEXT and the four-argument one for JOIN; swapped, the
// argument counts would not match and the build would stop. No semicolon follows, because each
// defining macro brings its own. The kind goes unused in this pass, so a misspelled kind shows up
// only when the table is built from the second use.
PELK_TEXTS(PELK_DEFINE_TEXT, PELK_DEFINE_JOIN)

// Every constant above, in declaration order, for the checks.
inline constexpr PelkTextEntry kPelkTextRows[] = {PELK_TEXTS(PELK_ROW_TEXT, PELK_ROW_JOIN)};
// A read-only view over the rows that takes its count from the array, so it grows with the list
// and no number has to be kept in step. It copies nothing and stays valid for the whole run,
// because the array has static storage. The rows are not sorted by name or text, so finding one
// means a walk through them, and a search by text can match more than one row. The list macro
// stays defined after this point, so a file that includes this header can expand it again with its
// own pair of macros.
inline constexpr std::span<const PelkTextEntry> kPelkTexts(kPelkTextRows);

} // namespace pelk
