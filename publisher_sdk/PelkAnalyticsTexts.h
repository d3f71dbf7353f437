// PelkAnalyticsTexts: the analytics manager's fixed texts: its store keys, the automatic collections and property
// names, the automatic-analytics modes, and its log wording.
#pragma once

namespace pelk::analytics
{
// Automatic-analytics modes.
inline constexpr char kModeEnableAll[] = "ENABLE_ALL";
// These constants are char arrays: == between two of them compares addresses, not text. Compare
// through a std::string, as finishPurchase does with its result codes.
inline constexpr char kModeDisableAll[] = "DISABLE_ALL";
inline constexpr char kModeCloud[] = "CLOUD";

// Analytics-store keys.
inline constexpr char kFirstPlayTime[] = "first_play_time";
// Texts used as store keys must keep their spelling across releases: under a changed key, a value
// saved earlier on the device is no longer found.
inline constexpr char kFirstPlayTimeOffset[] = "first_play_time_offset";
inline constexpr char kFirstClientVersion[] = "first_client_version";
inline constexpr char kPlayerId[] = "player_id";
inline constexpr char kFirstSdkVersion[] = "first_sdk_version";
inline constexpr char kSessionId[] = "session_id";
inline constexpr char kNumSessions[] = "num_sessions";
inline constexpr char kSessionLengthSeconds[] = "session_length_seconds";
inline constexpr char kBackgroundTime[] = "background_time";
inline constexpr char kTimeSkew[] = "time_skew";
inline constexpr char kExternalIpAddress[] = "external_ip_address";
inline constexpr char kFilterType[] = "filter_type";
inline constexpr char kPlayerInfo[] = "player_info";
inline constexpr char kFirstServerVersion[] = "first_server_version";
inline constexpr char kServerVersion[] = "server_version";
// An integer raised by one for each purchase report that iapTransaction accepts, whatever its
// quantity.
inline constexpr char kNumPurchases[] = "num_purchases";
// Stored as a double and increased by quantity times price. It grows just while automatic
// analytics are fully enabled, whereas num_purchases does not depend on that mode.
inline constexpr char kTotalSpentInUsd[] = "total_spent_in_usd";
inline constexpr char kUnknownVersion[] = "Unknown";

// Collections.
inline constexpr char kInstalls[] = "installs";
inline constexpr char kInvalidStates[] = "invalid_states";
inline constexpr char kSessionEnds[] = "session_ends";
inline constexpr char kSessionStarts[] = "session_starts";
inline constexpr char kPanelCloses[] = "panel_closes";
// The dot is part of the prefix, so a collection name can be appended to it directly.
inline constexpr char kMessagingPrefix[] = "messaging.";
// Starts with a capital M, so a case-sensitive test for the messaging. prefix does not match it.
inline constexpr char kPushPermissionEvent[] = "Messaging.push_notification_permission";

// The session answer's server time and the device's address as the server sees it.
inline constexpr char kServerTimeKey[] = "time";
inline constexpr char kServerIpKey[] = "ip";

// Settings.
inline constexpr char kSettingMode[] = "auto_analytics_mode";
inline constexpr char kSettingFilter[] = "auto_analytics_filter";
// Spelled in capitals, unlike the two settings above; an exact lookup needs it as written.
inline constexpr char kSettingDefer[] = "PELK_OPTION_DEFER_ANALYTICS";

// Event fields.
inline constexpr char kStubField[] = "stub_field";
inline constexpr char kSessionEndTime[] = "session_end_time";
inline constexpr char kDidCrash[] = "did_crash";
inline constexpr char kIsFromBackground[] = "is_from_background";
inline constexpr char kReason[] = "reason";
inline constexpr char kBadTimestamp[] = "bad_timestamp";
inline constexpr char kJailbroken[] = "jailbroken";
inline constexpr char kEventTime[] = "event_time";
inline constexpr char kPelkWarning[] = "pelk_warning";
inline constexpr char kStaleCommonProps[] = "stale_common_props";
inline constexpr char kPelkJoinDate[] = "pelk_join_date";
inline constexpr char kPurLinkDate[] = "pur_link_date";

inline constexpr char kAnalyticsException[] = "PelkAnalyticsManagerException";
inline constexpr char kAlreadyInitializedReason[] = "already initialized";

// Log lines.
inline constexpr char kUpgradeMarkLog[] =
    "We are upgrading from a previous version that didn't track the following events. Mark unkwnown.";
// In the log texts the specifiers fix the number, order and types of the arguments. Changing one
// here means changing the calls that use it, since a mismatch in a printf-style call is undefined
// behaviour.
inline constexpr char kInitializedLog[] = "AnalyticsServices initialized, deferred: %d";
inline constexpr char kFilteringLog[] = "filtering automatic fields: %s";
inline constexpr char kDisabledLog[] = "Auto analytics disabled";
inline constexpr char kCloudLog[] = "Game has a server, only tracking a subset of analytics automatically";
inline constexpr char kEnabledLog[] = "Automatic analytics enabled";
inline constexpr char kDuplicateStartLog[] = "Already starting AnalyticsServices, ignoring duplicate call";
inline constexpr char kStartingLog[] = "Starting Analytics subsystem";
inline constexpr char kNoProjectLog[] = "No event-analytics project id was provided, events will not be tracked";
inline constexpr char kNoWriteKeyLog[] = "An event-analytics write key must be given together with the project id";
inline constexpr char kEventsRemoteOffLog[] = "The event-analytics back end is disabled by remote configuration";
inline constexpr char kRegisteringProjectLog[] = "Registering event-analytics project %s";
inline constexpr char kAttributionRemoteOffLog[] = "The attribution back end is disabled remotely";
inline constexpr char kStartingTimerLog[] = "PelkAnalyticsManager - starting update timer";
inline constexpr char kPausingTimerLog[] = "PelkAnalyticsManager - pausing update timer";
inline constexpr char kTaskExpiredLog[] = "add event task expired";
inline constexpr char kSyncingLog[] = "syncing events";
inline constexpr char kEventsTaskExpiredLog[] = "event-analytics upload task expired";
inline constexpr char kEventsTaskDoneLog[] = "event-analytics upload task finished";
inline constexpr char kGregorianSkipLog[] =
    "only need to perform conversion if first SDK version is 1.1.0.2 or below";
inline constexpr char kGregorianNoTimeLog[] = "no first_play_time, unable to perform Gregorian conversion check.";
inline constexpr char kGregorianBadTimeLog[] =
    "unable to parse first_play_time, unable to perform Gregorian conversion check.";
inline constexpr char kGregorianNoDayLog[] = "no first_play_day, unable to perform Gregorian conversion check.";
// Takes two long values and then a C string. An int64_t is long long on Apple platforms, so it
// needs a cast to long here.
inline constexpr char kGregorianMismatchLog[] =
    "day of era mismatch. %ld != %ld). looks like we need to convert first play time: %s";
inline constexpr char kServerTimeNilLog[] = "server time nil";
inline constexpr char kServerTimeParseLog[] = "problem parsing server time: %s";
inline constexpr char kFilterRegexLog[] = "Unable to add filter %s. Error creating regex: %s";
inline constexpr char kFilterAlphaLog[] = "filter must be alpha_numeric";
inline constexpr char kAttributionChangedLog[] = "attribution changed: %s.%s";
inline constexpr char kIgnoringAutoEventLog[] =
    "ANALYTICS WARNING: Ignoring addEvent for %s since this is a pelk-automatic event";
inline constexpr char kSuppressingLog[] = "suppressing filtered auto event: %s";
inline constexpr char kCommonPropsTimeoutLog[] =
    "Timed out while attempting to get game common properties, using stale ones";
inline constexpr char kAddingEventLog[] = "adding event to collection %s";
// Three C strings in a row: swapping two arguments still compiles and just makes the line
// misleading.
inline constexpr char kScrapingLog[] = "scraping value for %s from %s: %s";
inline constexpr char kPlayerInfoUnchangedLog[] = "player_info fields did not change. not firing event";
inline constexpr char kEventsExceptionLog[] = "event-analytics exception: %s: %s";
inline constexpr char kNotNumberLog[] = "Common prop is not a number: %s: %s";
inline constexpr char kNotIntLog[] = "Common prop is not a int: %s: %s";
inline constexpr char kNotDoubleLog[] = "Common prop is not a double: %s: %s";
inline constexpr char kNotBoolLog[] = "Common prop is not a bool: %s: %s";
inline constexpr char kNotStringLog[] = "Common prop is not a string: %s: %s";
inline constexpr char kUtcNotFoundLog[] = "Common UTC prop not found: %s";
inline constexpr char kNotUtcLog[] = "Common prop is not a UTC formated string: %s: %s";
inline constexpr char kPanelEmptyPayloadLog[] = "updatePanelCloseEvent - empty payload";
inline constexpr char kPanelInvalidLog[] = "updatePanelClosesEvent: invalid operator (%s) or value (%s)";
inline constexpr char kTrackerUpdatingLog[] = "EventTracker - updating numeric field: %s : %s : %s";
inline constexpr char kTrackerNilLog[] = "EventTracker - nil value not allowed for operator (%s) updating field (%s)";
inline constexpr char kTrackerUnknownOpLog[] = "EventTracker - unrecognized operatore (%s) updating field (%s)";
inline constexpr char kTrackerReplaceLog[] = "EventTracker replace field: %s : %s";
inline constexpr char kTrackerSetLog[] = "EventTracker setting field: %s : %s";
inline constexpr char kTrackerAlreadySetLog[] = "EventTracker value alread set for field: %s";
inline constexpr char kTrackerResetLog[] = "EventTracker - reseting event: %s";
inline constexpr char kSetCommonJsonLog[] = "set common props from JSON: %s";
inline constexpr char kAddingCommonBlockLog[] = "adding common props block";
inline constexpr char kNoMessagingLog[] = "The marketing-messages back end is missing or disabled";
inline constexpr char kResourceNotFoundLog[] = "getResource: resource not found: %s";
// Purchases: the store keys of an attempt, the collections, the result codes and the log lines.
inline constexpr char kIapId[] = "iap_id";
// Also both a store key and an event field. It holds the text from iapFailReason, such as
// no_connection, or null in an event when no reason is known.
inline constexpr char kFailReason[] = "fail_reason";
// Despite its name this holds the payment transaction's identifier. The store receipt travels
// separately, as an argument of addAutoEvent.
inline constexpr char kReceiptId[] = "receipt_id";
inline constexpr char kIapAttempts[] = "iap_attempts";
// More than a name: addIAPEvent compares its collection with this text, and on a match clears the
// attempt, reads the store receipt and informs messaging. An attempt under iap_attempts does none
// of these.
inline constexpr char kIapTransactions[] = "iap_transactions";
// Added by iapFail, once for each failed report and without a quantity, unlike the two collections
// above.
inline constexpr char kIapFails[] = "iap_fails";
// Result codes are matched exactly, case included: "success" is not SUCCESS and ends in the
// unrecognized-code warning.
inline constexpr char kPurchaseSuccess[] = "SUCCESS";
inline constexpr char kPurchaseFail[] = "FAIL";
// The purchase itself may have gone through, so finishPurchase does not require a Failed state for
// this code, nor that the transaction is still in the queue.
inline constexpr char kPurchaseReceiptFail[] = "RECEIPT_FAIL";
// Reported as a fail_reason value in place of a store error code, so it shares that field with
// whatever errorCode returns.
inline constexpr char kNoConnection[] = "no_connection";
inline constexpr char kTrackingPurchaseFacadeLog[] = "Tracking purchase: %s [quantity: %d]";
inline constexpr char kStartingPurchaseFacadeLog[] = "Starting purchase: %s [quantity: %d]";
inline constexpr char kStartingPurchaseLog[] = "starting purchase for sku: %s qty:%d";
// Has no specifiers and is logged through "%s", so a percent sign added to the wording later would
// print as it stands.
inline constexpr char kStartBeforeFinishLog[] =
    "startPurchase: invoked before active transaction finished. iap_ids may mismatch.";
inline constexpr char kStartStepLog[] = "IAP FLOW STEP: startPurchase(): %s";
inline constexpr char kFinishStepLog[] = "IAP FLOW Step: finishPurchase(): %s";
inline constexpr char kFinishRawStepLog[] = "IAP FLOW Step: finishPurchase(): Raw: %s";
// The id comes first and the reason second, here and in the next text. Both pass through TextOf,
// so an unknown one shows as (null).
inline constexpr char kFailWithoutIdLog[] =
    "finishPurchase: iap fail with no transaction ID. Last failed id: %s reason: %s";
inline constexpr char kCheckedQueueLog[] = "finishPurchase: iap cheked payment queue for failed id: %s reason: %s";
inline constexpr char kNoFailedTransactionLog[] =
    "finishPurchase: no failed transaction found. Be sure to not finishTransaction before calling finishPurchase";
inline constexpr char kFindingTransactionLog[] = "finding transaction: %s";
// The two literals are joined by the compiler, so the space that ends the first one is needed to
// keep "invoke" and "finishPurchase" apart.
inline constexpr char kNotInQueueLog[] = "finishPurchase: transaction %s not found in queue. Be sure to invoke "
                                         "finishPurchase before finishing the transaction";
inline constexpr char kRestoredLog[] =
    "finishPurchase: transaction %s is being restored. No IAP events tracked for restored transactions.";
inline constexpr char kStillPurchasingLog[] = "finishPurchase: transaction %s still in purchasing state. Only invoke "
                                              "finishPurchase after the transaction is complete";
// The state is an enumeration and is cast to long to match %li; the log shows its number, not its
// name.
inline constexpr char kSuccessUnpurchasedLog[] = "finishPurchase: invoked with PELK_PURCHASE_SUCCESS for an "
                                                 "unpurchased transaction. transactionId: %s transactionState: %li";
inline constexpr char kFailNotFailedLog[] = "finishPurchase: invoked with PELK_PURCHASE_FAIL for transaction that "
                                            "did not fail. transactionId: %s transactionState: %li";
// Reached just for a transaction found in the queue that is neither restored nor purchasing; with
// an unknown code and an unknown transaction, the not-in-queue warning comes first.
inline constexpr char kUnknownResultLog[] = "finishPurchase: unrecognized purchaseCode %s for transaction %s";
inline constexpr char kUnknownRawResultLog[] =
    "finishPurchase: unrecognized purchaseCode %s for product %s: finishPurchaseResult should be one of SUCCESS, "
    "FAIL, or RECEIPT_FAIL";
inline constexpr char kTrackDeprecatedLog[] = "trackPurchase has been deprecated. Please use finishPurchase in instead.";
// The quantity is 64 bits wide in iapTransaction and is cast to int for %d, so a value beyond the
// int range is logged differently from the one used for the totals.
inline constexpr char kTrackingPurchaseLog[] = "tracking analytics purchase for sku:%s qty:%d";
inline constexpr char kNoGameFieldsLog[] =
    "trackPurchase: no game fields were given: without them no purchase events are tracked";
// A warning, not a stop: the events are still added, with null local cost and currency, but
// messaging is not told of the purchase.
inline constexpr char kProductNotFoundLog[] = "addIAPEvent: product not found: %s";
inline constexpr char kCompletedLog[] = "IAP FLOW Step: completed: %s";
// The second value is the reason as sent, after the game's fields were merged, so it can be the
// game's own text.
inline constexpr char kFailCompletedLog[] = "IAP FLOW Step: completed: %s: %s";
inline constexpr char kFoundFailedLog[] = "found failed transaction, record fields for when fail is called";
// The limit is passed twice, once as the bound and once as the number of events added. The
// arguments are cast to long long to fit %lld.
inline constexpr char kQuantityLimitLog[] = "addIAPEvent: quantity %lld of %s is above %lld: %lld events are added";
// %zu expects a size_t, the type the limit must keep. The events are still added, without the
// receipt.
inline constexpr char kReceiptTooLargeLog[] = "addIAPEvent: the store receipt is larger than %zu bytes and is not sent";
}
