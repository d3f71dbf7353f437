// ServiceNames: the fixed texts of the game's services: object names, resource paths and prefixes, configuration
// documents and their members, preference and session keys, event names, the backend's paths, fields and replies,
// analytics names, the developer aids' texts, names called by name, sounds, log and popup texts. Above the menus'
// header, whose scenes hold the services' objects: where a text of the services is one of the menus', the
// services' constant is declared as the menus' one.
#pragma once

#include "game/names/MenuNames.h"
#include "game/names/NameEntry.h"
#include "game/names/SdkNames.h"
#include "game/names/SpriteNames.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [The locator, persistent services, pools, sounds, settings, script utilities, preferences and the SDK glue]
#define SERVICE_NAMES_CORE(TEXT, SAME)                                                                                \
    /* The camera binders' two marker objects, found by name in the loaded scene */                                   \
    TEXT(HiddenMarkerName, "HiddenMarker", Text, kNoPlace)                                                            \
    TEXT(ShownMarkerName, "ShownMarker", Text, kNoPlace)                                                              \
    /* The sound player: its folders (a path prefix is its folder and the path separator), the names of the audio     \
       objects it makes, which also begin its missing-clip warning, the audio pool, the clips preloading leaves       \
       out, and the pooled audio's despawn, called by name after the clip's length */                                 \
    TEXT(SoundFolder, "Sounds", Text, kNoPlace)                                                                       \
    TEXT(SoundPathPrefix, "Sounds/", Text, kNoPlace)                                                                  \
    TEXT(MusicPathPrefix, "Music/", Text, kNoPlace)                                                                   \
    TEXT(SoundObjectPrefix, "Sound ", Text, kNoPlace)                                                                 \
    TEXT(SoundMissSuffix, " is not among the sounds; it plays nothing.", Log, kNoPlace)                               \
    TEXT(MusicObjectPrefix, "Music ", Text, kNoPlace)                                                                 \
    TEXT(AudioPoolName, "AudioPool", Key, kNoPlace)                                                                   \
    SAME(PooledAudioLevel, FightSceneName, Scene, kNoPlace)                                                           \
    TEXT(PreloadSkippedClipA, "CrowdLoop", Sound, SoundFolder)                                                        \
    TEXT(PreloadSkippedClipB, "VictoryFanfare", Sound, SoundFolder)                                                   \
    TEXT(PooledAudioDespawnName, "Despawn", Method, "TavixGame.PooledAudio")                                          \
    /* Analytics event kinds in value order: a member's name is the event name the SDK receives */                    \
    TEXT(AnalyticsEventTypeCommon, "Common", Member, kNoPlace)                                                        \
    TEXT(AnalyticsEventTypeFightStart, "FightStart", Member, kNoPlace)                                                \
    TEXT(AnalyticsEventTypeFightEnd, "FightEnd", Member, kNoPlace)                                                    \
    TEXT(AnalyticsEventTypeFightItem, "FightItem", Member, kNoPlace)                                                  \
    TEXT(AnalyticsEventTypeStep, "Step", Member, kNoPlace)                                                            \
    TEXT(AnalyticsEventTypeItemUpgrade, "ItemUpgrade", Member, kNoPlace)                                              \
    TEXT(AnalyticsEventTypeGameplayEntry, "GameplayEntry", Member, kNoPlace)                                          \
    TEXT(AnalyticsEventTypePanelReward, "PanelReward", Member, kNoPlace)                                              \
    TEXT(AnalyticsEventTypeProfileStats, "ProfileStats", Member, kNoPlace)                                            \
    TEXT(AnalyticsEventTypeMenuChoice, "MenuChoice", Member, kNoPlace)                                                \
    TEXT(AnalyticsEventTypeStoreReport, "StoreReport", Member, kNoPlace)                                              \
    TEXT(AnalyticsEventTypeSession, "Session", Member, kNoPlace)                                                      \
    TEXT(AnalyticsEventTypeResourceChange, "ResourceChange", Member, kNoPlace)                                        \
    /* Analytics common properties in refresh order, the six counters last; a Key row is read from the                \
       preference of that same key, so the one text is both the property's and the preference's */                    \
    TEXT(CommonPropStoredText, "stored_text", Analytics, kNoPlace)                                                    \
    TEXT(CommonPropSessionGate, "session_gate", Analytics, kNoPlace)                                                  \
    TEXT(CommonPropPremiumBalance, "premium_balance", Analytics, kNoPlace)                                            \
    TEXT(CommonPropPremiumTotalA, "premium_total_a", Key, kNoPlace)                                                   \
    TEXT(CommonPropPremiumTotalB, "premium_total_b", Key, kNoPlace)                                                   \
    TEXT(CommonPropCommonBalance, "common_balance", Analytics, kNoPlace)                                              \
    TEXT(CommonPropCommonTotalA, "common_total_a", Key, kNoPlace)                                                     \
    TEXT(CommonPropCommonTotalB, "common_total_b", Key, kNoPlace)                                                     \
    TEXT(CommonPropPlaceholder, "placeholder", Analytics, kNoPlace)                                                   \
    TEXT(CommonPropSpareA, "spare_a", Analytics, kNoPlace)                                                            \
    TEXT(CommonPropLastDate, "last_date", Key, kNoPlace)                                                              \
    TEXT(CommonPropRank, "rank", Analytics, kNoPlace)                                                                 \
    TEXT(CommonPropProfileLevel1, "profile_level_1", Analytics, kNoPlace)                                             \
    TEXT(CommonPropSpareB, "spare_b", Analytics, kNoPlace)                                                            \
    TEXT(CommonPropSpareC, "spare_c", Analytics, kNoPlace)                                                            \
    TEXT(CommonPropUserNumber, "user_number", Analytics, kNoPlace)                                                    \
    TEXT(CommonPropProfileValue5, "profile_value_5", Analytics, kNoPlace)                                             \
    TEXT(CommonPropSpareD, "spare_d", Analytics, kNoPlace)                                                            \
    TEXT(CommonPropSpareE, "spare_e", Analytics, kNoPlace)                                                            \
    TEXT(CommonPropStoredFlag, "stored_flag", Key, kNoPlace)                                                          \
    TEXT(CommonPropStoredTextB, "stored_text_b", Key, kNoPlace)                                                       \
    TEXT(CommonPropStoredTextC, "stored_text_c", Key, kNoPlace)                                                       \
    TEXT(CommonPropStoredNumberA, "stored_number_a", Analytics, kNoPlace)                                             \
    TEXT(CommonPropStoredNumberB, "stored_number_b", Analytics, kNoPlace)                                             \
    TEXT(CommonPropStoredNumberC, "stored_number_c", Key, kNoPlace)                                                   \
    TEXT(CommonPropRankValue, "rank_value", Analytics, kNoPlace)                                                      \
    TEXT(CommonPropProfileValue7, "profile_value_7", Analytics, kNoPlace)                                             \
    TEXT(CommonPropItemValue, "item_value", Analytics, kNoPlace)                                                      \
    TEXT(CommonPropStoredNumberD, "stored_number_d", Analytics, kNoPlace)                                             \
    TEXT(CommonPropStoredNumberE, "stored_number_e", Analytics, kNoPlace)                                             \
    TEXT(CommonPropStoredNumberF, "stored_number_f", Analytics, kNoPlace)                                             \
    TEXT(CommonPropProfileLevel3, "profile_level_3", Analytics, kNoPlace)                                             \
    TEXT(CommonPropProfileLevel2, "profile_level_2", Analytics, kNoPlace)                                             \
    TEXT(CommonPropProfileLevel4, "profile_level_4", Analytics, kNoPlace)                                             \
    TEXT(CommonPropCounter1, "counter_1", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropCounter2, "counter_2", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropCounter3, "counter_3", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropCounter4, "counter_4", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropCounter5, "counter_5", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropCounter6, "counter_6", Analytics, kNoPlace)                                                        \
    /* Keys of earlier versions, removed from a loaded common-property set */                                         \
    TEXT(CommonPropRetired1, "retired_1", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired2, "retired_2", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired3, "retired_3", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired4, "retired_4", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired5, "retired_5", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired6, "retired_6", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired7, "retired_7", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired8, "retired_8", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired9, "retired_9", Analytics, kNoPlace)                                                        \
    TEXT(CommonPropRetired10, "retired_10", Analytics, kNoPlace)                                                      \
    TEXT(CommonPropRetired11, "retired_11", Analytics, kNoPlace)                                                      \
    /* Analytics events: the saved common properties, the session gate, the session report (its number and            \
       length are kept under their property keys), the placeholder for no value, the duplicate-property warning       \
       ("<1><event><2><key>") */                                                                                      \
    TEXT(CommonPropsPrefKey, "analytics_common_properties", Key, kNoPlace)                                            \
    TEXT(SessionGateKey, "analytics_session_gate", Key, kNoPlace)                                                     \
    TEXT(SessionGateValue, "skip_session", Text, kNoPlace)                                                            \
    TEXT(SessionNumberKey, "session_number", Key, kNoPlace)                                                           \
    TEXT(SessionLengthKey, "session_length", Key, kNoPlace)                                                           \
    TEXT(SessionPreviousKey, "session_previous", Analytics, kNoPlace)                                                 \
    TEXT(SessionFlagKey, "session_flag", Analytics, kNoPlace)                                                         \
    TEXT(NoneText, "none", Analytics, kNoPlace)                                                                       \
    TEXT(DuplicatePropertyText1, "AnalyticsEvents: the event ", Log, kNoPlace)                                        \
    TEXT(DuplicatePropertyText2, " sets a property twice; the later value stays: ", Log, kNoPlace)                    \
    /* Fight tracking: the id separator ("<user>_<part>_<ticks>"), how each start names the fight (id part and        \
       mode), an item's id before the tracker gives it one, the header's keys (the id key is also the item's and      \
       the statistics event's), the item's keys (its index key is also the statistics event's) */                     \
    TEXT(IdSeparator, "_", Text, kNoPlace)                                                                            \
    TEXT(FightStartText1, "match_start", Analytics, kNoPlace)                                                         \
    TEXT(FightStartText2, "solo", Analytics, kNoPlace)                                                                \
    TEXT(FightStartText3, "solo_start", Analytics, kNoPlace)                                                          \
    TEXT(FightStartText4, "lobby", Analytics, kNoPlace)                                                               \
    TEXT(FightStartText5, "lobby_start", Analytics, kNoPlace)                                                         \
    TEXT(FightItemDefaultId, "unassigned", Analytics, kNoPlace)                                                       \
    TEXT(TrackerIdKey, "id", Analytics, kNoPlace)                                                                     \
    TEXT(TrackerModeKey, "mode", Analytics, kNoPlace)                                                                 \
    TEXT(TrackerUserKey, "user", Analytics, kNoPlace)                                                                 \
    TEXT(TrackerNumberAKey, "number_a", Analytics, kNoPlace)                                                          \
    TEXT(TrackerNumberBKey, "number_b", Analytics, kNoPlace)                                                          \
    TEXT(TrackerFlagAKey, "flag_a", Analytics, kNoPlace)                                                              \
    TEXT(TrackerFlagBKey, "flag_b", Analytics, kNoPlace)                                                              \
    SAME(ItemIdKey, TrackerIdKey, Analytics, kNoPlace)                                                                \
    TEXT(ItemFlag1Key, "item_flag_1", Analytics, kNoPlace)                                                            \
    TEXT(ItemIndexKey, "index", Analytics, kNoPlace)                                                                  \
    TEXT(ItemValue1Key, "item_value_1", Analytics, kNoPlace)                                                          \
    TEXT(ItemValue2Key, "item_value_2", Analytics, kNoPlace)                                                          \
    TEXT(ItemValue3Key, "item_value_3", Analytics, kNoPlace)                                                          \
    TEXT(ItemFlag2Key, "item_flag_2", Analytics, kNoPlace)                                                            \
    TEXT(ItemNumber1Key, "item_number_1", Analytics, kNoPlace)                                                        \
    TEXT(ItemNumber2Key, "item_number_2", Analytics, kNoPlace)                                                        \
    TEXT(ItemNumber3Key, "item_number_3", Analytics, kNoPlace)                                                        \
    TEXT(ItemNumber4Key, "item_number_4", Analytics, kNoPlace)                                                        \
    TEXT(ItemNumber5Key, "item_number_5", Analytics, kNoPlace)                                                        \
    TEXT(ItemNumber6Key, "item_number_6", Analytics, kNoPlace)                                                        \
    /* Profile statistics: the event's keys, a statistic entry's keys (a resource entry's first two are the           \
       same two), the four statistic kinds, and the statistics document's sections, its id key and the                \
       prefix and join of the named values */                                                                         \
    SAME(StatsFightIdKey, TrackerIdKey, Analytics, kNoPlace)                                                          \
    SAME(StatsIndexKey, ItemIndexKey, Analytics, kNoPlace)                                                            \
    TEXT(StatsListKey, "entries", Analytics, kNoPlace)                                                                \
    TEXT(StatsReportIdKey, "report_id", Analytics, kNoPlace)                                                          \
    TEXT(EntryKindKey, "kind", Analytics, kNoPlace)                                                                   \
    TEXT(EntryTextKey, "text", Analytics, kNoPlace)                                                                   \
    TEXT(EntryIndexKey, "position", Analytics, kNoPlace)                                                              \
    TEXT(EntryConfigIdKey, "config_id", Analytics, kNoPlace)                                                          \
    TEXT(StatKindText1, "second_number", Analytics, kNoPlace)                                                         \
    TEXT(StatKindText2, "third_number", Analytics, kNoPlace)                                                          \
    TEXT(StatKindText3, "first_number", Analytics, kNoPlace)                                                          \
    TEXT(StatKindText4, "named_value", Analytics, kNoPlace)                                                           \
    TEXT(StatsConfigName, "stats", TextDocument, kNoPlace)                                                            \
    TEXT(StatsSectionKey1, "second_numbers", DocumentMember, StatsConfigName)                                         \
    TEXT(StatsSectionKey2, "third_numbers", DocumentMember, StatsConfigName)                                          \
    TEXT(StatsSectionKey3, "first_numbers", DocumentMember, StatsConfigName)                                          \
    TEXT(StatsSubsectionKey, "levels", DocumentMember, StatsConfigName)                                               \
    TEXT(StatsNamedSectionKey, "named_values", DocumentMember, StatsConfigName)                                       \
    TEXT(StatsNamedSubsectionKey, "by_level", DocumentMember, StatsConfigName)                                        \
    TEXT(StatsConfigIdKey, "id", DocumentMember, StatsConfigName)                                                     \
    TEXT(StatsNamedPrefix, "value_", Text, kNoPlace)                                                                  \
    TEXT(StatsNamedJoin, ":", Text, kNoPlace)                                                                         \
    /* Resource and upgrade events: the resource event's id and list keys and a resource entry's keys, the upgrade    \
       event's keys (the price goes under the paying currency's key, or the two others are set to none) */            \
    TEXT(ResourceIdKey, "event_id", Analytics, kNoPlace)                                                              \
    SAME(ResourceListKey, StatsListKey, Analytics, kNoPlace)                                                          \
    SAME(ResourceEntryNameKey, EntryKindKey, Analytics, kNoPlace)                                                     \
    SAME(ResourceEntrySecondKey, EntryTextKey, Analytics, kNoPlace)                                                   \
    TEXT(ResourceEntryAmountKey, "amount", Analytics, kNoPlace)                                                       \
    TEXT(UpgradeItemKey, "item", Analytics, kNoPlace)                                                                 \
    TEXT(UpgradeLinkedIdKey, "linked_id", Analytics, kNoPlace)                                                        \
    TEXT(UpgradePremiumPriceKey, "price_premium", Analytics, kNoPlace)                                                \
    TEXT(UpgradeCommonPriceKey, "price_common", Analytics, kNoPlace)                                                  \
    TEXT(UpgradeOtherPriceKeyA, "price_other_a", Analytics, kNoPlace)                                                 \
    TEXT(UpgradeOtherPriceKeyB, "price_other_b", Analytics, kNoPlace)                                                 \
    TEXT(UpgradeFlagKey, "success", Analytics, kNoPlace)                                                              \
    TEXT(UpgradeDetailKey, "detail", Analytics, kNoPlace)                                                             \
    /* The session store's three flags, added together */                                                             \
    TEXT(SessionFlagA, "session_flag_a", Key, kNoPlace)                                                               \
    TEXT(SessionFlagB, "session_flag_b", Key, kNoPlace)                                                               \
    TEXT(SessionFlagC, "session_flag_c", Key, kNoPlace)                                                               \
    /* The sample profiler: its box, its misuse error ("<1><sample><2>"), and its report ("Sample report: frame       \
       16.67 ms, 60.00 fps", then columns padded to 10 characters, one line per sample) */                            \
    TEXT(ProfilerTitle, "Sample profiler", Dialog, kNoPlace)                                                          \
    TEXT(ProfilerWaitingText, "Collecting samples for the first report...", Dialog, kNoPlace)                         \
    TEXT(ProfilerMisuseText1, "SampleProfiler: the sample ", Log, kNoPlace)                                           \
    TEXT(ProfilerMisuseText2, " was started while running or stopped while stopped.", Log, kNoPlace)                  \
    TEXT(ProfilerHeading, "Sample report: ", Text, kNoPlace)                                                          \
    TEXT(ProfilerLabel, "frame ", Text, kNoPlace)                                                                     \
    TEXT(ProfilerNumberFormat, "F2", Text, kNoPlace)                                                                  \
    TEXT(ProfilerFrameTimeUnit, " ms, ", Text, kNoPlace)                                                              \
    TEXT(ProfilerFrameRateUnit, " fps\n", Text, kNoPlace)                                                             \
    TEXT(ProfilerShareHeading, "Share", Text, kNoPlace)                                                               \
    TEXT(ProfilerPerFrameHeading, "Per frame", Text, kNoPlace)                                                        \
    TEXT(ProfilerCallsHeading, "Calls", Text, kNoPlace)                                                               \
    TEXT(ProfilerPerCallHeading, "Per call", Text, kNoPlace)                                                          \
    TEXT(ProfilerNameHeading, "Sample", Text, kNoPlace)                                                               \
    TEXT(ProfilerRowEnd, "\n", Text, kNoPlace)                                                                        \
    TEXT(ProfilerPercentText, " %", Text, kNoPlace)                                                                   \
    TEXT(ProfilerMillisUnit, " ms", Text, kNoPlace)                                                                   \
    TEXT(ProfilerCallNumberFormat, "F4", Text, kNoPlace)                                                              \
    /* The web poster: the host is a setting whose default is an address, the key a setting with no value here        \
       (both are also the publisher settings' fourth and fifth texts); the request's address is the host, the path    \
       and the key between the two parts; its content type and the header giving the body's length in UTF-16          \
       characters, which is not the byte length */                                                                    \
    TEXT(PostHostSetting, "services.web_poster.host", Setting, kNoPlace)                                              \
    TEXT(PostHostDefault, "https://post.tavix.invalid", Address, kNoPlace)                                            \
    TEXT(PostKeySetting, "services.web_poster.key", Setting, kNoPlace)                                                \
    TEXT(PostUrlPart2, "/", Text, kNoPlace)                                                                           \
    TEXT(PostUrlPart3, "?key=", Text, kNoPlace)                                                                       \
    TEXT(PostTypeHeaderValue, "text/plain; charset=utf-8", Text, kNoPlace)                                            \
    TEXT(PostLengthHeaderName, "X-Text-Length", Field, kNoPlace)                                                      \
    /* The publisher settings' key (a setting with no value here) and the collider marker's prefab and name suffix */ \
    TEXT(PublisherApiKeySetting, "services.publisher.api_key", Setting, kNoPlace)                                     \
    TEXT(MarkerPrefabPath, "Markers/ColliderMarker", Prefab, kNoPlace)                                                \
    TEXT(MarkerNameSuffix, " Marker", Text, kNoPlace)                                                                 \
    /* JSON value trees: the bare node's text, the boolean words, the brackets and separators of the compact and      \
       indented forms (an array opens with two characters, so its first one-character element is still followed       \
       by the separator), and the escapes, each a backslash and the character the parser reads back */                \
    TEXT(BaseNodeText, "JsonValueNode", Text, kNoPlace)                                                               \
    TEXT(TrueText, "true", Text, kNoPlace)                                                                            \
    TEXT(FalseText, "false", Text, kNoPlace)                                                                          \
    TEXT(ArrayOpen, "[ ", Text, kNoPlace)                                                                             \
    TEXT(ArrayClose, "]", Text, kNoPlace)                                                                             \
    TEXT(ArrayCloseIndented, "]", Text, kNoPlace)                                                                     \
    TEXT(ObjectOpen, "{", Text, kNoPlace)                                                                             \
    TEXT(ObjectOpenIndented, "{", Text, kNoPlace)                                                                     \
    TEXT(ObjectClose, "}", Text, kNoPlace)                                                                            \
    TEXT(ItemSeparator, ",", Text, kNoPlace)                                                                          \
    TEXT(QuoteText, "\"", Text, kNoPlace)                                                                             \
    TEXT(KeyValueSeparator, ":", Text, kNoPlace)                                                                      \
    TEXT(KeyValueSeparatorIndented, ": ", Text, kNoPlace)                                                             \
    TEXT(LineBreak, "\n", Text, kNoPlace)                                                                             \
    TEXT(IndentStep, "  ", Text, kNoPlace)                                                                            \
    TEXT(EscapedQuote, "\\\"", Text, kNoPlace)                                                                        \
    TEXT(EscapedBackslash, "\\\\", Text, kNoPlace)                                                                    \
    TEXT(EscapedBackspace, "\\b", Text, kNoPlace)                                                                     \
    TEXT(EscapedFormFeed, "\\f", Text, kNoPlace)                                                                      \
    TEXT(EscapedLineFeed, "\\n", Text, kNoPlace)                                                                      \
    TEXT(EscapedCarriageReturn, "\\r", Text, kNoPlace)                                                                \
    TEXT(EscapedTab, "\\t", Text, kNoPlace)                                                                           \
    /* JSON text parser errors and the binary form's unknown-tag error (followed by the tag) */                       \
    TEXT(ParseErrorExtraClose, "JsonValueNode: a closing bracket or brace has no open container.", Log, kNoPlace)     \
    TEXT(ParseErrorOpenQuote, "JsonValueNode: the text ends inside a quoted value.", Log, kNoPlace)                   \
    TEXT(UnknownTagMessage, "JsonValueNode: unknown tag in the binary form: ", Log, kNoPlace)                         \
    /* The social client: its base and image addresses are settings with these defaults, its client id and secret     \
       settings with no value here; the request and answer keys (the token answer begins with the token key and       \
       "="), the grants, the paths below the base address, the post keys (the first is also an error record's         \
       message key), the session class reached by name, and its log lines */                                          \
    TEXT(SocialBaseAddressSetting, "social.api_base_address", Setting, kNoPlace)                                      \
    TEXT(ApiBaseAddress, "https://social.tavix.invalid/", Address, kNoPlace)                                          \
    TEXT(SocialImageAddressSetting, "social.image_address_prefix", Setting, kNoPlace)                                 \
    TEXT(ImageAddressPrefix, "https://images.social.tavix.invalid/", Address, kNoPlace)                               \
    TEXT(ImageAddressSuffix, "/avatar", Text, kNoPlace)                                                               \
    TEXT(SocialClientIdSetting, "social.client_id", Setting, kNoPlace)                                                \
    TEXT(SocialClientSecretSetting, "social.client_secret", Setting, kNoPlace)                                        \
    TEXT(AccessTokenKey, "access_token", Field, kNoPlace)                                                             \
    TEXT(MethodKey, "method", Field, kNoPlace)                                                                        \
    TEXT(RelativeUrlKey, "path", Field, kNoPlace)                                                                     \
    TEXT(BodyKey, "body", Field, kNoPlace)                                                                            \
    TEXT(BatchKey, "requests", Field, kNoPlace)                                                                       \
    TEXT(BodyPairFormat, "{0}={1}&", Text, kNoPlace)                                                                  \
    TEXT(TokenAnswerPrefix, "access_token=", Text, kNoPlace)                                                          \
    TEXT(ExpiresKey, "expires_in", Field, kNoPlace)                                                                   \
    TEXT(ClientIdKey, "client_id", Field, kNoPlace)                                                                   \
    TEXT(ClientSecretKey, "client_secret", Field, kNoPlace)                                                           \
    TEXT(GrantTypeKey, "grant_type", Field, kNoPlace)                                                                 \
    TEXT(TokenExchangeGrant, "exchange_token", Field, kNoPlace)                                                       \
    TEXT(ClientCredentialsGrant, "client_credentials", Field, kNoPlace)                                               \
    TEXT(TokenPath, "auth/token", Path, kNoPlace)                                                                     \
    TEXT(PostPath, "me/posts", Path, kNoPlace)                                                                        \
    TEXT(TwoTextPostPath, "me/notes", Path, kNoPlace)                                                                 \
    TEXT(SessionRecordPath, "me", Path, kNoPlace)                                                                     \
    TEXT(SecondRecordPath, "me/circle", Path, kNoPlace)                                                               \
    TEXT(GrantsPath, "me/grants", Path, kNoPlace)                                                                     \
    TEXT(GrantsListKey, "data", Field, kNoPlace)                                                                      \
    TEXT(GrantedMarkerText, "granted", Text, kNoPlace)                                                                \
    TEXT(NumberPostPath, "me/scores", Path, kNoPlace)                                                                 \
    TEXT(NumberKey, "score", Field, kNoPlace)                                                                         \
    TEXT(PathSuffix, "/summary", Text, kNoPlace)                                                                      \
    TEXT(PostKeyA, "message", Field, kNoPlace)                                                                        \
    TEXT(PostKeyB, "caption", Field, kNoPlace)                                                                        \
    TEXT(PostKeyC, "link", Field, kNoPlace)                                                                           \
    TEXT(PostKeyD, "recipient", Field, kNoPlace)                                                                      \
    TEXT(PostKeyE, "picture", Field, kNoPlace)                                                                        \
    TEXT(SessionClassName, "SocialSession", Text, kNoPlace)                                                           \
    TEXT(SessionValidPropertyName, "IsValid", Text, kNoPlace)                                                         \
    TEXT(SessionRunMethodName, "RunWhenValid", Text, kNoPlace)                                                        \
    TEXT(TokenMissingMessage, "SocialRestClient: there is no access token yet, so none is exchanged.", Log, kNoPlace) \
    TEXT(TokenAnswerErrorPrefix, "SocialRestClient: the token answer holds no token: ", Log, kNoPlace)                \
    TEXT(ImageErrorPrefix, "SocialRestClient: an image download failed: ", Log, kNoPlace)                             \
    /* The social kit's error record: its keys besides the message, and the message of a JSON answer that is no       \
       object */                                                                                                      \
    TEXT(ErrorTypeKey, "type", Field, kNoPlace)                                                                       \
    TEXT(ErrorCodeKey, "code", Field, kNoPlace)                                                                       \
    TEXT(ErrorDetailsKey, "details", Field, kNoPlace)                                                                 \
    TEXT(ErrorNotObjectMessage, "SocialRestClient: the error answer is JSON but no object.", Log, kNoPlace)           \
    /* The social managers: their type names (which name their objects), the callbacks the native side calls by       \
       name, and the loggers' lines (a payload follows the text; event 1 is not logged) */                            \
    TEXT(SessionManagerTypeName, "SocialSessionManager", Text, kNoPlace)                                              \
    TEXT(AuxManagerTypeName, "SocialAuxManager", Text, kNoPlace)                                                      \
    TEXT(SessionCallbackToken, "OnTokenReceived", Method, "TavixGame.SocialSessionManager")                           \
    TEXT(SessionCallback2, "OnEvent2", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback3, "OnEvent3", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback4, "OnEvent4", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback5, "OnEvent5", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback6, "OnEvent6", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback7, "OnEvent7", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback8, "OnEvent8", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback9, "OnEvent9", Method, "TavixGame.SocialSessionManager")                                      \
    TEXT(SessionCallback10, "OnEvent10", Method, "TavixGame.SocialSessionManager")                                    \
    TEXT(SessionCallback11, "OnEvent11", Method, "TavixGame.SocialSessionManager")                                    \
    TEXT(AuxCallback0, "OnAuxEvent0", Method, "TavixGame.SocialAuxManager")                                           \
    TEXT(AuxCallback1, "OnAuxEvent1", Method, "TavixGame.SocialAuxManager")                                           \
    TEXT(AuxCallback2, "OnAuxEvent2", Method, "TavixGame.SocialAuxManager")                                           \
    TEXT(AuxCallback3, "OnAuxEvent3", Method, "TavixGame.SocialAuxManager")                                           \
    TEXT(AuxCallback4, "OnAuxEvent4", Method, "TavixGame.SocialAuxManager")                                           \
    TEXT(SessionLogText0, "Social session event 0.", Log, kNoPlace)                                                   \
    TEXT(SessionLogText2, "Social session event 2: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText3, "Social session event 3: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText4, "Social session event 4: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText5, "Social session event 5: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText6, "Social session event 6: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText7, "Social session event 7: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText8, "Social session event 8.", Log, kNoPlace)                                                   \
    TEXT(SessionLogText9, "Social session event 9: ", Log, kNoPlace)                                                  \
    TEXT(SessionLogText10, "Social session event 10: ", Log, kNoPlace)                                                \
    TEXT(SessionLogText11, "Social session event 11: ", Log, kNoPlace)                                                \
    TEXT(AuxLogText0, "Social aux event 0: ", Log, kNoPlace)                                                          \
    TEXT(AuxLogText1, "Social aux event 1: ", Log, kNoPlace)                                                          \
    TEXT(AuxLogText2, "Social aux event 2: ", Log, kNoPlace)                                                          \
    TEXT(AuxLogText3, "Social aux event 3: ", Log, kNoPlace)                                                          \
    TEXT(AuxLogText4, "Social aux event 4: ", Log, kNoPlace)

// [The backend client, the online manager, the item catalogue, analytics events and the fight-scene services]
#define SERVICE_NAMES_GAME(TEXT, SAME)                                                                        \
    /* The fight scene's objects the services and the fight find by name */                                    \
    TEXT(kGameFlowObjectName, "GameFlow", Object, FightSceneName)

#define SERVICE_NAMES(TEXT, SAME) SERVICE_NAMES_CORE(TEXT, SAME) SERVICE_NAMES_GAME(TEXT, SAME)
SERVICE_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kServiceNameTable, SERVICE_NAMES)

} // namespace game::names
