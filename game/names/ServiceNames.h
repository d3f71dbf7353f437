// ServiceNames: the fixed texts of the game's services: object names, resource paths and prefixes, configuration
// documents and their members, preference and session keys, event names, the backend's paths, fields and replies,
// analytics names, the developer aids' texts, names called by name, sounds, log and popup texts. Above the menus'
// header, whose scenes hold the services' objects: where a text of the services is one of the menus', the
// services' constant is declared as the menus' one.
#pragma once

#include "game/names/BackendKeys.h"
#include "game/names/JoinedText.h"
#include "game/names/MenuNames.h"
#include "game/names/NameEntry.h"
#include "game/names/SdkNames.h"
#include "game/names/SpriteNames.h"

#include <cstdint>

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
    TEXT(MusicFolder, "Music", Text, kNoPlace)                                                                        \
    TEXT(MusicPathPrefix, "Music/", Text, kNoPlace)                                                                   \
    TEXT(SoundObjectPrefix, "Sound ", Text, kNoPlace)                                                                 \
    TEXT(SoundMissSuffix, " is not among the sounds; it plays nothing.", Log, kNoPlace)                               \
    TEXT(MusicObjectPrefix, "Music ", Text, kNoPlace)                                                                 \
    TEXT(AudioPoolName, "AudioPool", Key, kNoPlace)                                                                   \
    SAME(PooledAudioLevel, FightSceneName, Scene, kNoPlace)                                                           \
    TEXT(PreloadSkippedClipA, "CrowdLoop", Sound, SoundFolder)                                                        \
    TEXT(PreloadSkippedClipB, "VictoryFanfare", Sound, SoundFolder)                                                   \
    TEXT(PooledAudioDespawnName, "Despawn", Method, "TavixGame.PooledAudio")                                          \
    /* The object pools: a pool that is empty and may not grow (its name first) */                                  \
    TEXT(PoolCannotGrowSuffix, " is empty and cannot grow: its spawnMore is below 1.", Log, kNoPlace)               \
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
    SAME(CommonPropCounter1, MatchCounterKey, Analytics, kNoPlace)                                                    \
    SAME(CommonPropCounter2, OnlineMatchCounterKey, Analytics, kNoPlace)                                              \
    TEXT(CommonPropCounter3, "counter_3", Analytics, kNoPlace)                                                        \
    SAME(CommonPropCounter4, PointsUpCounterName, Analytics, kNoPlace)                                                \
    SAME(CommonPropCounter5, ResultTotalAKey, Analytics, kNoPlace)                                                    \
    SAME(CommonPropCounter6, ResultTotalBKey, Analytics, kNoPlace)                                                    \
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
    TEXT(CommonPropsReplacedLog, "AnalyticsEvents: the saved set is no JSON object; first-run set", Log, kNoPlace)    \
    TEXT(AnalyticsStartFailedLog, "AnalyticsEvents: the start's sessions were not reported: ", Log, kNoPlace)         \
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
    TEXT(StatsConfigName, "stats", TextDocument, kConfigFolder)                                                       \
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
    /* The publisher settings: the game number, the key, the texts and the map's values are settings with no          \
       value here (the fourth and fifth texts are the web poster's host and key); the map's three keys */           \
    TEXT(PublisherGameIdSetting, "services.publisher.game_id", Setting, kNoPlace)                                     \
    TEXT(PublisherApiKeySetting, "services.publisher.api_key", Setting, kNoPlace)                                     \
    TEXT(PublisherTextASetting, "services.publisher.text_a", Setting, kNoPlace)                                       \
    TEXT(PublisherTextBSetting, "services.publisher.text_b", Setting, kNoPlace)                                       \
    TEXT(PublisherTextCSetting, "services.publisher.text_c", Setting, kNoPlace)                                       \
    TEXT(PublisherNumberSetting, "services.publisher.number", Setting, kNoPlace)                                      \
    TEXT(PublisherTextFSetting, "services.publisher.text_f", Setting, kNoPlace)                                       \
    TEXT(PublisherTextGSetting, "services.publisher.text_g", Setting, kNoPlace)                                       \
    TEXT(PublisherMapValue1Setting, "services.publisher.map_value_1", Setting, kNoPlace)                              \
    TEXT(PublisherMapValue2Setting, "services.publisher.map_value_2", Setting, kNoPlace)                              \
    TEXT(PublisherMapValue3Setting, "services.publisher.map_value_3", Setting, kNoPlace)                              \
    TEXT(PublisherMapKey1, "token.purchase", Key, kNoPlace)                                                           \
    TEXT(PublisherMapKey2, "token.level_up", Key, kNoPlace)                                                           \
    TEXT(PublisherMapKey3, "token.session", Key, kNoPlace)                                                            \
    /* The collider marker's prefab and name suffix */                                                                \
    TEXT(MarkerPrefabPath, "Markers/ColliderMarker", Prefab, kNoPlace)                                                \
    TEXT(MarkerNameSuffix, " Marker", Text, kNoPlace)                                                                 \
    /* JSON value trees: the bare node's text, the boolean words, the brackets and separators of the compact and      \
       indented forms (an array opens with two characters, so its first one-character element is still followed       \
       by the separator), the key-value separators (a key is written after one quote, so they close it), and the      \
       escapes, each a backslash and the character the parser reads back */                                           \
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
    TEXT(KeyValueSeparator, "\":", Text, kNoPlace)                                                                    \
    TEXT(KeyValueSeparatorIndented, "\": ", Text, kNoPlace)                                                           \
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
    /* The social kit: the prefixes that make a path a full address, the verbs' names, the mask written for a         \
       credential's value, and its log lines */                                                                       \
    TEXT(SocialHttpPrefix, "http://", Text, kNoPlace)                                                                 \
    TEXT(SocialHttpsPrefix, "https://", Text, kNoPlace)                                                               \
    TEXT(SocialVerbGet, "GET", Text, kNoPlace)                                                                        \
    TEXT(SocialVerbPost, "POST", Text, kNoPlace)                                                                      \
    TEXT(SocialVerbPut, "PUT", Text, kNoPlace)                                                                        \
    TEXT(SocialVerbDelete, "DELETE", Text, kNoPlace)                                                                  \
    TEXT(SocialKitObjectName, "SocialRestKit", Text, kNoPlace)                                                        \
    TEXT(SocialMaskText, "***", Text, kNoPlace)                                                                       \
    TEXT(SocialRequestLogPrefix, "SocialRestClient: request ", Log, kNoPlace)                                         \
    TEXT(SocialDeferredFailedMessage, "SocialRestClient: the session class cannot take the request.", Log, kNoPlace)  \
    TEXT(SocialBootstrapErrorPrefix, "SocialRestKit: the manager object cannot be made: ", Log, kNoPlace)             \
    TEXT(SocialSkippedSubscriberPrefix, "SocialRestKit: a destroyed subscriber is skipped: ", Log, kNoPlace)          \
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
    TEXT(AuxLogText4, "Social aux event 4: ", Log, kNoPlace)                                                          \
    /* The social kit's on-screen panel: its lines' labels and the token states it shows (never a token) */          \
    TEXT(SocialGuiAddressLabel, "Social API: ", Text, kNoPlace)                                                       \
    TEXT(SocialGuiUserTokenLabel, "User token: ", Text, kNoPlace)                                                     \
    TEXT(SocialGuiAppTokenLabel, "App token: ", Text, kNoPlace)                                                       \
    TEXT(SocialGuiHeldText, "held", Text, kNoPlace)                                                                   \
    TEXT(SocialGuiNoneText, "none", Text, kNoPlace)

// [The backend client, the online manager, the item catalogue, analytics events and the fight-scene services]
#define SERVICE_NAMES_GAME(TEXT, SAME)                                                                                \
    /* The fight scene's objects the services and the fight find by name; the results carrier is kept into the        \
       next scene */                                                                                                  \
    TEXT(kGameFlowObjectName, "GameFlow", Object, FightSceneName)                                                     \
    TEXT(kBossObjectName, "Boss", Object, FightSceneName)                                                             \
    TEXT(kPlayerObjectName, "Player", Object, FightSceneName)                                                         \
    /* The sound player plays at the player */                                                                        \
    SAME(SoundAnchorName, kPlayerObjectName, Object, FightSceneName)                                                  \
    TEXT(kTouchControlsObjectName, "TouchControls", Object, FightSceneName)                                           \
    TEXT(kResultsCarrierObjectName, "ResultsCarrier", Object, FightSceneName)                                         \
    TEXT(kMessageBannerObjectName, "MessageBanner", Object, FightSceneName)                                           \
    TEXT(kAttackPadObjectName, "AttackPad", Object, FightSceneName)                                                   \
    TEXT(kIntroObjectName, "FightIntro", Object, FightSceneName)                                                      \
    TEXT(kMenuBlockerObjectName, "MenuBlocker", Object, FightSceneName)                                               \
    TEXT(kLayoutObjectName, "Layout", Object, FightSceneName)                                                         \
    TEXT(kUntouchedBadgeObjectName, "UntouchedBadge", Object, FightSceneName)                                         \
    TEXT(kSpawnZoneAName, "SpawnZoneA", Object, FightSceneName)                                                       \
    TEXT(kSpawnZoneBName, "SpawnZoneB", Object, FightSceneName)                                                       \
    /* The fight's tags: the boss's units, the further unit objects a clearing removes */                             \
    TEXT(kUnitTag, "BossUnit", Tag, FightSceneName)                                                                   \
    TEXT(kLooseUnitTag, "LooseUnit", Tag, FightSceneName)                                                             \
    /* The scene the fight hands over to: the relay, which opens the screen stored as next */                         \
    TEXT(kResultsScene, "Relay", Scene, kNoPlace)                                                                     \
    /* JsonReader and JsonWriter: the characters that end a bare word (besides white space), the format of a real,    \
       which always writes a point, and the four hexadecimal digits of a code unit */                                 \
    TEXT(kJsonWordBreakChars, "{}[],:\"", Text, kNoPlace)                                                             \
    TEXT(kJsonRealFormat, "0.0###############", Text, kNoPlace)                                                       \
    TEXT(kJsonHexFormat, "X4", Text, kNoPlace)                                                                        \
    /* BackendApi: the paths below the base address; two calls share a path where they share a constant */            \
    TEXT(kPathSessionA, "session/a", Path, kNoPlace)                                                                  \
    TEXT(kPathSessionNumberA, "session/number_a", Path, kNoPlace)                                                     \
    TEXT(kPathSessionB, "session/b", Path, kNoPlace)                                                                  \
    TEXT(kPathSessionNumberB, "session/number_b", Path, kNoPlace)                                                     \
    TEXT(kPathSessionNumberC, "session/number_c", Path, kNoPlace)                                                     \
    TEXT(kPathSessionNumberD, "session/number_d", Path, kNoPlace)                                                     \
    TEXT(kPathEmptyA, "open/a", Path, kNoPlace)                                                                       \
    TEXT(kPathEmptyB, "open/b", Path, kNoPlace)                                                                       \
    TEXT(kPathStoredSessionA, "session/stored_a", Path, kNoPlace)                                                     \
    TEXT(kPathStoredSessionB, "session/stored_b", Path, kNoPlace)                                                     \
    TEXT(kPathTextA, "text/a", Path, kNoPlace)                                                                        \
    TEXT(kPathSignIn, "account/sign_in", Path, kNoPlace)                                                              \
    TEXT(kPathSignInWithId, "account/sign_in_with_id", Path, kNoPlace)                                                \
    TEXT(kPathLoadProfile, "profile/load", Path, kNoPlace)                                                            \
    TEXT(kPathSaveProfile, "profile/save", Path, kNoPlace)                                                            \
    TEXT(kPathFetchB, "ranking/rivals", Path, kNoPlace)                                                               \
    TEXT(kPathFetchUserEntryB, "ranking/standings", Path, kNoPlace)                                                   \
    TEXT(kPathFetchC, "content/version", Path, kNoPlace)                                                              \
    TEXT(kPathFetchUserEntry, "entry/fetch", Path, kNoPlace)                                                          \
    TEXT(kPathSendTextC, "text/c", Path, kNoPlace)                                                                    \
    TEXT(kPathReportEntry, "entry/report", Path, kNoPlace)                                                            \
    TEXT(kPathChangeBalance, "balance/change", Path, kNoPlace)                                                        \
    TEXT(kPathSendNumberG, "rank/set", Path, kNoPlace)                                                                \
    TEXT(kPathFetchD, "stats/fetch", Path, kNoPlace)                                                                  \
    TEXT(kPathFetchUserA, "user/fetch_a", Path, kNoPlace)                                                             \
    TEXT(kPathFetchUserB, "user/fetch_b", Path, kNoPlace)                                                             \
    TEXT(kPathSendNumberH, "number/h", Path, kNoPlace)                                                                \
    TEXT(kPathSendLongA, "long/a", Path, kNoPlace)                                                                    \
    TEXT(kPathSendLongB, "long/b", Path, kNoPlace)                                                                    \
    TEXT(kPathSendSignInText, "account/sign_in_text", Path, kNoPlace)                                                 \
    TEXT(kPathSendTextD, "text/d", Path, kNoPlace)                                                                    \
    TEXT(kPathFetchUserC, "user/fetch_c", Path, kNoPlace)                                                             \
    TEXT(kPathFetchUserEntryByText, "entry/fetch_by_text", Path, kNoPlace)                                            \
    /* BackendApi: the request's field keys; the rank key is the preferences' one, the statistics' count and level    \
       keys are the stat names', and the text of SendTextD goes under the mapper's argument name */                   \
    TEXT(kFieldSession, "session", Field, kNoPlace)                                                                   \
    TEXT(kFieldNumberA, "number_a", Field, kNoPlace)                                                                  \
    TEXT(kFieldNumberB, "number_b", Field, kNoPlace)                                                                  \
    TEXT(kStatCount, "count", Field, kNoPlace)                                                                        \
    TEXT(kFieldTextA, "text_a", Field, kNoPlace)                                                                      \
    TEXT(kFieldSignIn1, "sign_in_1", Field, kNoPlace)                                                                 \
    TEXT(kFieldSignIn2, "sign_in_2", Field, kNoPlace)                                                                 \
    TEXT(kFieldSignIn3, "sign_in_3", Field, kNoPlace)                                                                 \
    TEXT(kFieldSignIn4, "sign_in_4", Field, kNoPlace)                                                                 \
    TEXT(kFieldProfileValue2, "level2", Field, kNoPlace)                                                              \
    TEXT(kStatLevel3, "strike", Field, kNoPlace)                                                                      \
    TEXT(kStatLevel4, "budget", Field, kNoPlace)                                                                      \
    TEXT(kFieldTimedItems, "timed_items", Field, kNoPlace)                                                            \
    TEXT(kFieldProfileEntries, "entries", Field, kNoPlace)                                                            \
    TEXT(kFieldTextB, "text_b", Field, kNoPlace)                                                                      \
    TEXT(kFieldEntryNumber, "entry_number", Field, kNoPlace)                                                          \
    TEXT(kFieldTextC, "text_c", Field, kNoPlace)                                                                      \
    TEXT(kFieldEntryId, "entry_id", Field, kNoPlace)                                                                  \
    TEXT(kFieldResults, "results", Field, kNoPlace)                                                                   \
    TEXT(kFieldReportNumber, "report_number", Field, kNoPlace)                                                        \
    TEXT(kFieldAmount, "amount", Field, kNoPlace)                                                                     \
    TEXT(kPrefRank, "rank", DocumentMember, kConfigDefaultPrefs)                                                      \
    TEXT(kFieldNumberH, "number_h", Field, kNoPlace)                                                                  \
    TEXT(kFieldLongA, "long_a", Field, kNoPlace)                                                                      \
    TEXT(kValueArgName, "value", Field, kNoPlace)                                                                     \
    TEXT(kFieldTextE, "text_e", Field, kNoPlace)                                                                      \
    /* BackendReply: the reply's two members, the call errors and the error text's fallback and separator */          \
    TEXT(kReplyErrorFlag, "error", Field, kNoPlace)                                                                   \
    TEXT(kReplyData, "data", Field, kNoPlace)                                                                         \
    TEXT(kMsgNoTransport, "BackendApi: no transport is installed; the call is not sent.", Log, kNoPlace)              \
    TEXT(kMsgNoSession, "BackendApi: there is no session; the call is not sent.", Log, kNoPlace)                      \
    TEXT(kMsgTransportAlreadySet,                                                                                     \
         "BackendApi: a transport is already installed; the new one is refused.", Log, kNoPlace)                      \
    TEXT(kMsgErrorWithoutData, "BackendReply: the error reply carries no data.", Log, kNoPlace)                       \
    TEXT(kMsgErrorDataPrefix, "BackendReply: the error data is no list of messages: ", Log, kNoPlace)                 \
    TEXT(kErrorTextFallback, "The server could not be reached. Please try again.", Dialog, kNoPlace)                  \
    TEXT(kErrorTextSeparator, "\n", Text, kNoPlace)                                                                   \
    /* RecordMapper: the key rule (every lower-case letter or digit followed by a capital gets an underscore          \
       between them, then all is lower-cased), its conversion errors around the value's kind and the argument         \
       name, and the error of data that is no list */                                                                 \
    TEXT(kJsonKeyPattern, "([a-z0-9])([A-Z])", Text, kNoPlace)                                                        \
    TEXT(kJsonKeyReplacement, "$1_$2", Text, kNoPlace)                                                                \
    TEXT(kMsgCannotConvertPrefix, "RecordMapper: cannot convert a JSON ", Log, kNoPlace)                              \
    TEXT(kMsgCannotConvertSuffix, " into the field's type.", Log, kNoPlace)                                           \
    TEXT(kMsgNotAListPrefix, "RecordMapper: the reply's data is no list of ", Log, kNoPlace)                          \
    /* BackendWebTransport: the base address is a setting with a default on a reserved name, and the error of one     \
       without a scheme, and the error of an overlay or popup that fails before a report */                           \
    TEXT(kBackendBaseUrl, "backend.base_url", Setting, kNoPlace)                                                      \
    TEXT(kBackendBaseUrlDefault, "https://backend.tavix.invalid/api/", Address, kNoPlace)                             \
    TEXT(kMsgBackendUrlNoScheme, "BackendWebTransport: the backend address has no scheme: ", Log, kNoPlace)           \
    TEXT(kMsgBusyOverlayFailed, "BackendWebTransport: the busy overlay or the popup failed: ", Log, kNoPlace)         \
    /* BusyOverlay: the overlay prefab the online manager keeps hidden, and its two icons */                          \
    TEXT(kBusyOverlayPrefabName, "Services/BusyOverlay", Prefab, kNoPlace)                                            \
    TEXT(kBusyIconFirstName, "BusyIconWait", Object, kBusyOverlayPrefabName)                                          \
    TEXT(kBusyIconSecondName, "BusyIconSave", Object, kBusyOverlayPrefabName)                                         \
    /* GameServices: the persistent root and the SDK's object (made at start-up, so no scene holds them), the path    \
       separator of resources and hierarchies, the duplicate error and the configuration folder; the managers'        \
       path prefix is joined below the list */                                                                        \
    TEXT(kServicesRootName, "Services", Text, kNoPlace)                                                               \
    TEXT(kPathSeparator, "/", Text, kNoPlace)                                                                         \
    TEXT(kServicesDuplicateMessage,                                                                                   \
         "GameServices: a second instance was made; the first one stays the services' entry.", Log, kNoPlace)         \
    TEXT(kSdkObjectName, "PelladromeBootstrap", Text, kNoPlace)                                                       \
    TEXT(kConfigFolder, "Config", Text, kNoPlace)                                                                     \
    /* EventHub: its keeper's object (made on first use), the mismatch errors with their placeholders in order,       \
       and the listing's lines */                                                                                     \
    TEXT(kEventHubObjectName, "EventHub", Text, kNoPlace)                                                             \
    TEXT(kEventAddMismatchFormat,                                                                                     \
         "EventHub: the event {0} has handlers of type {1}; a handler of type {2} cannot be added.", Log, kNoPlace)   \
    TEXT(kEventRemoveNoListenersFormat, "EventHub: the event {0} has no handlers to remove.", Log, kNoPlace)          \
    TEXT(kEventRemoveMismatchFormat,                                                                                  \
         "EventHub: the event {0} has handlers of type {1}; a handler of type {2} cannot be removed.", Log, kNoPlace) \
    TEXT(kEventRemoveUnknownFormat,                                                                                   \
         "EventHub: the event {0} is not known; there is no handler to remove.", Log, kNoPlace)                       \
    TEXT(kEventBroadcastMismatchFormat,                                                                               \
         "EventHub: the event {0} was raised with arguments its handlers do not take.", Log, kNoPlace)                \
    TEXT(kEventTableHeader, "EventHub: the event table:", Log, kNoPlace)                                              \
    TEXT(kEventTableKeyPrefix, "  ", Log, kNoPlace)                                                                   \
    TEXT(kEventTableValuePrefix, ": ", Log, kNoPlace)                                                                 \
    TEXT(kEventTableFooter, "EventHub: end of the event table.", Log, kNoPlace)                                       \
    /* PooledObject: the delayed despawn, started by name */                                                          \
    TEXT(kDespawnCoroutineName, "DespawnWhenDue", Method, "TavixGame.PooledObject")                                   \
    /* DisplayProfile: the toolkit's low and high resolution platforms */                                             \
    SAME(kAssetPlatformLow, FirstPlatformName, Key, kNoPlace)                                                         \
    SAME(kAssetPlatformHigh, SecondPlatformName, Key, kNoPlace)                                                       \
    /* ConfigStore: a downloaded document's file is the data folder, the prefix, the name and the suffix */           \
    TEXT(kConfigFilePrefix, "/Config_", Text, kNoPlace)                                                               \
    TEXT(kConfigFileSuffix, ".txt", Text, kNoPlace)                                                                   \
    /* SceneLoader: the holder (made at start-up under the root), an overlay's content object as a root path, and     \
       the object an overlay brings that its adoption destroys; the holder's path is joined below the list */         \
    TEXT(kSceneHolderName, "SceneHolder", Text, kNoPlace)                                                             \
    TEXT(kSceneContentPath, "/SceneContent", Text, kNoPlace)                                                          \
    TEXT(kSceneDiscardObjectName, "SceneDiscard", Text, kNoPlace)                                                     \
    /* OnlineManager: the cached entry's player preference, the account's session key, the built-in first and         \
       third sign-in texts (settings with no value here), the connection error's two texts and the results            \
       reported for an abandoned entry */                                                                             \
    TEXT(kEntryCachePrefKey, "online.cached_entry", Key, kNoPlace)                                                    \
    TEXT(kAccountStoreKey, "online.account", Key, kNoPlace)                                                           \
    TEXT(kSignInText1, "backend.sign_in_text_1", Setting, kNoPlace)                                                   \
    TEXT(kSignInText3, "backend.sign_in_text_3", Setting, kNoPlace)                                                   \
    TEXT(kConnectionErrorTitle, "No connection", Dialog, kNoPlace)                                                    \
    TEXT(kPopupDefaultText,                                                                                           \
         "The game could not reach its server. Check the connection and try again.", Dialog, kNoPlace)                \
    TEXT(kAbandonResultFirst, "abandoned", Text, kNoPlace)                                                            \
    TEXT(kAbandonResultOther, "none", Text, kNoPlace)                                                                 \
    TEXT(kMsgCachedEntryUnreadable, "OnlineManager: the cached entry is unreadable and counts as none: ", Log,        \
         kNoPlace)                                                                                                    \
    TEXT(kMsgReportedAccountUnreadable, "OnlineManager: the abandoned entry's report carries no account: ", Log,      \
         kNoPlace)                                                                                                    \
    TEXT(kMsgOnlinePrefabMissing, "OnlineManager: the resource is missing, so it is not shown: ", Log, kNoPlace)      \
    /* AchievementReporter: the leaderboard and the log lines */                                                      \
    TEXT(kLeaderboardId, "tavix.total_score", Key, kNoPlace)                                                          \
    TEXT(kLogProgressReported, "AchievementReporter: the achievement progress was reported.", Log, kNoPlace)          \
    TEXT(kLogProgressFailed, "AchievementReporter: the achievement progress could not be reported.", Log, kNoPlace)   \
    TEXT(kLogNotSignedIn, "AchievementReporter: the player is not signed in.", Log, kNoPlace)                         \
    TEXT(kLogCannotReportNotSignedIn,                                                                                 \
         "AchievementReporter: the player is not signed in; nothing is reported.", Log, kNoPlace)                     \
    TEXT(kLogResetDone, "AchievementReporter: the achievements were reset.", Log, kNoPlace)                           \
    TEXT(kLogResetFailed, "AchievementReporter: the achievements could not be reset.", Log, kNoPlace)                 \
    TEXT(kLogNoAchievements, "AchievementReporter: there are no achievements.", Log, kNoPlace)                        \
    TEXT(kLogAchievementsLoadedPrefix, "AchievementReporter: ", Log, kNoPlace)                                        \
    TEXT(kLogAchievementsLoadedSuffix, " achievements loaded.", Log, kNoPlace)                                        \
    TEXT(kLogSignedIn, "AchievementReporter: the player is signed in.", Log, kNoPlace)                                \
    TEXT(kLogSignInFailed, "AchievementReporter: the sign-in failed.", Log, kNoPlace)                                 \
    TEXT(kLogScoreReported, "AchievementReporter: the score was reported.", Log, kNoPlace)                            \
    TEXT(kLogScoreFailed, "AchievementReporter: the score could not be reported.", Log, kNoPlace)                     \
    /* ReminderScheduler: the three reminder texts (the list is joined below) and its log lines                       \
       ("<prefix><time><middle><text>", then the count) */                                                            \
    TEXT(kReminderText1, "The boss is back. Come and fight!", Dialog, kNoPlace)                                       \
    TEXT(kReminderText2, "Your fighter is waiting for the next round.", Dialog, kNoPlace)                             \
    TEXT(kReminderText3, "A new fight is ready. Can you beat your record?", Dialog, kNoPlace)                         \
    TEXT(kLogRemindersCleared, "ReminderScheduler: the earlier reminders were cleared.", Log, kNoPlace)               \
    TEXT(kLogReminderScheduledPrefix, "ReminderScheduler: a reminder at ", Log, kNoPlace)                             \
    TEXT(kLogReminderScheduledMiddle, " says: ", Log, kNoPlace)                                                       \
    TEXT(kLogScheduledCountPrefix, "ReminderScheduler: scheduled reminders: ", Log, kNoPlace)                         \
    /* GameFlowManager: its sounds, the session keys the flow reads and writes, the challenge opponent's name, the    \
       operations it schedules by name (the finish's name is also the next screen of an ordinary fight, the score     \
       results scene) */                                                                                              \
    TEXT(kFightMusic, "fight_theme", Music, MusicFolder)                                                              \
    TEXT(kFightStartSound, "fight_start", Sound, SoundFolder)                                                         \
    TEXT(kMenuSound, "menu_open", Sound, SoundFolder)                                                                 \
    SAME(kFlowRecordedFight, SessionModeFlagKey, Key, kNoPlace)                                                       \
    TEXT(kFlowChallengeFight, "flow.challenge_fight", Key, kNoPlace)                                                  \
    TEXT(kFlowOpponentRecord, "flow.opponent_record", Key, kNoPlace)                                                  \
    TEXT(kFlowRankUp, "flow.rank_up", Key, kNoPlace)                                                                  \
    TEXT(kFlowNextScreen, "flow.next_screen", Key, kNoPlace)                                                          \
    TEXT(kChallengeOpponentName, "Challenger", Dialog, kNoPlace)                                                      \
    SAME(kGameOverName, ResultsSceneName, Method, "TavixGame.GameFlowManager")                                        \
    TEXT(kContinueOfferName, "OfferContinue", Method, "TavixGame.GameFlowManager")                                    \
    TEXT(kCameraResetName, "ResetCameraPosition", Method, "TavixGame.GameFlowManager")                                \
    /* GameFlowManager: the next screens of a fight against a recorded opponent, of a challenge and of a quit          \
       challenge (the relay opens each by its scene name), and its log lines: the fight state entered, a call        \
       scheduled by name ("<prefix><name><middle><seconds> s"), the end reason */                                    \
    SAME(kScreenRecordedFightDone, VictoryName, Scene, kNoPlace)                                                      \
    SAME(kScreenChallengeDone, RankResultsSceneName, Scene, kNoPlace)                                                 \
    SAME(kScreenChallengeQuit, RankResultsNextScene, Scene, kNoPlace)                                                 \
    TEXT(kLogFightState, "GameFlowManager: the fight state is now ", Log, kNoPlace)                                   \
    TEXT(kLogScheduledPrefix, "GameFlowManager: scheduled ", Log, kNoPlace)                                           \
    TEXT(kLogScheduledMiddle, " in ", Log, kNoPlace)                                                                  \
    TEXT(kLogEndReason, "GameFlowManager: the fight ends: ", Log, kNoPlace)                                           \
    /* GameFlowManager: the operations its panels' buttons call by name (the decline calls the finish, under its      \
       name above) */                                                                                                 \
    TEXT(kRevivePlayerMessage, "RevivePlayer", Method, "TavixGame.GameFlowManager")                                   \
    TEXT(kClosePauseMenuMessage, "ClosePauseMenu", Method, "TavixGame.GameFlowManager")                               \
    TEXT(kQuitFightMessage, "QuitFight", Method, "TavixGame.GameFlowManager")                                         \
    TEXT(kCloseControlPopupMessage, "CloseControlPopup", Method, "TavixGame.GameFlowManager")                         \
    /* GameFlowManager: the fight summary's properties and the end reasons, the start event's one property and        \
       value */                                                                                                       \
    TEXT(kPropEndReason, "end_reason", Analytics, kNoPlace)                                                           \
    TEXT(kPropFightMillis, "fight_millis", Analytics, kNoPlace)                                                       \
    TEXT(kPropSummaryA, "pause_millis", Analytics, kNoPlace)                                                          \
    TEXT(kPropSummaryB, "continues", Analytics, kNoPlace)                                                             \
    TEXT(kPropTimingAverage, "frame_rate_average", Analytics, kNoPlace)                                               \
    TEXT(kPropTimingBest, "frame_rate_minimum", Analytics, kNoPlace)                                                  \
    TEXT(kReasonDied, "died", Analytics, kNoPlace)                                                                    \
    TEXT(kReasonTimeUp, "time_up", Analytics, kNoPlace)                                                               \
    TEXT(kReasonQuit, "quit", Analytics, kNoPlace)                                                                    \
    TEXT(kPropStartInfo, "screen", Analytics, kNoPlace)                                                               \
    TEXT(kPropStartInfoValue, "fight", Analytics, kNoPlace)                                                           \
    /* Fight scoring: the sound of a step without a hit */                                                            \
    TEXT(kUntouchedSound, "step_untouched", Sound, SoundFolder)                                                       \
    /* MarkupNode: the keys of a node's text, name and attributes, and the character-data opener (nine characters) */ \
    TEXT(kTextKey, "#text", Key, kNoPlace)                                                                            \
    TEXT(kNameKey, "#name", Key, kNoPlace)                                                                            \
    TEXT(kAttributePrefix, "@", Key, kNoPlace)                                                                        \
    TEXT(kCdataOpener, "<![CDATA[", Text, kNoPlace)                                                                   \
    /* LoadoutBudget: the cleared slot's name, its events and log lines */                                            \
    TEXT(kEmptyItemName, "empty", Key, kNoPlace)                                                                      \
    TEXT(kEvtPointsChanged, "loadout.points_changed", Event, kNoPlace)                                                \
    TEXT(kEvtEntryChanged, "loadout.entry_changed", Event, kNoPlace)                                                  \
    TEXT(kLogPoints, "LoadoutBudget: points ", Log, kNoPlace)                                                         \
    TEXT(kLogNoUpgrade, "LoadoutBudget: no higher level to buy at level ", Log, kNoPlace)                             \
    TEXT(kLogNoDowngrade, "LoadoutBudget: no lower level at level ", Log, kNoPlace)                                   \
    /* ContentUpdater: its folder, the download's address (a setting), the downloaded file (the configuration         \
       store's prefix and suffix around its name), the scenes it opens, the hourly check called by name, the          \
       failure's texts and the store page (a setting) */                                                              \
    TEXT(kContentFolder, "/Content", Text, kNoPlace)                                                                  \
    TEXT(kDownloadUrlBase, "backend.download_url_base", Setting, kNoPlace)                                            \
    TEXT(kDownloadUrlBaseDefault, "https://download.tavix.invalid/content/", Address, kNoPlace)                       \
    SAME(kDownloadFilePrefix, kConfigFilePrefix, Text, kNoPlace)                                                      \
    TEXT(kContentName, "update", Text, kNoPlace)                                                                      \
    TEXT(kContentFileName, "update", Text, kNoPlace)                                                                  \
    TEXT(kRetryFileName, "update_retry", Text, kNoPlace)                                                              \
    TEXT(kDownloadPartialSuffix, ".part", Text, kNoPlace)                                                             \
    TEXT(kAppUpdateScreen, "AppUpdate", Scene, kNoPlace)                                                              \
    TEXT(kDownloadScreen, "ContentDownload", Scene, kNoPlace)                                                         \
    TEXT(kHourlyCheckName, "CheckOnce", Method, "TavixGame.ContentUpdater")                                           \
    TEXT(kDownloadFailedTitle, "Download failed", Dialog, kNoPlace)                                                   \
    TEXT(kDownloadFailedText, "The new game content could not be downloaded. Try again?", Dialog, kNoPlace)           \
    TEXT(kLogDownloadFailed, "ContentUpdater: the download failed: ", Log, kNoPlace)                                  \
    TEXT(kLogContentCheckFailed, "ContentUpdater: the check could not start: ", Log, kNoPlace)                        \
    TEXT(kStoreUrl, "backend.store_url", Setting, kNoPlace)                                                           \
    TEXT(kStoreUrlDefault, "https://store.tavix.invalid/app", Address, kNoPlace)                                      \
    /* HintMarkers: the hint objects' tag, the two hint paths (the last one ends the hints), the marker child, the    \
       done flag's player preference and its default */                                                               \
    TEXT(kHintTag, "Hint", Tag, MenuSceneName)                                                                        \
    TEXT(kHintPathA, "/UiCamera/MenuPanel/PlayButton", Text, kNoPlace)                                                \
    TEXT(kHintPathB, "/Services/SceneHolder/Loadout/SceneContent/FightButton", Text, kNoPlace)                        \
    TEXT(kHintMarkerChildName, "HintMarker", Text, kNoPlace)                                                          \
    TEXT(kPrefHintsDone, "hints.done", Key, kNoPlace)                                                                 \
    TEXT(kDefaultFalseText, "False", Text, kNoPlace)                                                                  \
    /* RatePrompt: its two texts, the reward item, the pending flag and the rating page (a setting) */                \
    TEXT(kRateTitle, "Enjoying the fight?", Dialog, kNoPlace)                                                         \
    TEXT(kRateText, "Rate the game and get a reward.", Dialog, kNoPlace)                                              \
    TEXT(kRateRewardItem, "rate_reward", DocumentMember, kConfigItems)                                                \
    TEXT(kPrefRatePending, "rate_pending", Key, kNoPlace)                                                             \
    TEXT(kRateUrl, "backend.rate_url", Setting, kNoPlace)                                                             \
    TEXT(kRateUrlDefault, "https://store.tavix.invalid/app/rate", Address, kNoPlace)                                  \
    /* MovementProbe: its start line, the delayed position log called by name, and the position line                  \
       ("<a><x><b><y>"); the left pad of numbers */                                                                   \
    TEXT(kProbeStartLog, "MovementProbe: started.", Log, kNoPlace)                                                    \
    TEXT(kProbeDelayedName, "LogPosition", Method, "TavixGame.MovementProbe")                                         \
    TEXT(kProbePositionLogA, "MovementProbe: x ", Log, kNoPlace)                                                      \
    TEXT(kProbePositionLogB, ", y ", Log, kNoPlace)                                                                   \
    TEXT(kPadText, "0", Text, kNoPlace)                                                                               \
    /* PrefsStore: the one preference of its tree (the prefix, then the store's name), the default tree and the       \
       rank table with an entry's two keys, the stored keys it names, and the five slot names of the boosts (also     \
       their items) */                                                                                                \
    TEXT(kPrefsStoreKeyPrefix, "prefs.", Key, kNoPlace)                                                               \
    TEXT(kConfigDefaultPrefs, "default_prefs", TextDocument, kConfigFolder)                                           \
    TEXT(kConfigRankTable, "ranks", TextDocument, kConfigFolder)                                                      \
    TEXT(kRankPointsNeeded, "points_needed", DocumentMember, kConfigRankTable)                                        \
    TEXT(kRankValue, "value", DocumentMember, kConfigRankTable)                                                       \
    /* The ranking panels' ladder document: its two ladders, their tiers and a tier's id */                           \
    TEXT(LadderConfigName, "ladders", TextDocument, kConfigFolder)                                                    \
    TEXT(StandingsLadderKey, "standings", DocumentMember, LadderConfigName)                                           \
    TEXT(RivalsLadderKey, "rivals", DocumentMember, LadderConfigName)                                                 \
    TEXT(LadderTiersKey, "tiers", DocumentMember, LadderConfigName)                                                   \
    TEXT(TierIdKey, "tier_id", DocumentMember, LadderConfigName)                                                      \
    TEXT(kPrefVersion, "version", DocumentMember, kConfigDefaultPrefs)                                                \
    TEXT(kPrefAccountId, "account_id", DocumentMember, kConfigDefaultPrefs)                                           \
    TEXT(kPrefCommonCurrency, "coins", DocumentMember, kConfigDefaultPrefs)                                           \
    TEXT(kPrefPremiumCurrency, "gems", DocumentMember, kConfigDefaultPrefs)                                           \
    TEXT(kPrefBoostSlots, "boost_slots", DocumentMember, kConfigDefaultPrefs)                                         \
    TEXT(kSlotName0, "boost_shield", DocumentMember, kConfigItems)                                                    \
    TEXT(kSlotName1, "boost_power_time", DocumentMember, kConfigItems)                                                \
    TEXT(kSlotName2, "boost_health", DocumentMember, kConfigItems)                                                    \
    TEXT(kSlotName3, "boost_damage", DocumentMember, kConfigItems)                                                    \
    TEXT(kSlotName4, "boost_ability", DocumentMember, kConfigItems)                                                   \
    TEXT(kLogPrefsNotAnObject, "PrefsStore: the stored progress is not a JSON object.", Log, kNoPlace)                \
    /* PrefsStore: further stored keys of the default tree the game reads and writes */                               \
    TEXT(kPrefTutorialDone, "tutorial_done", DocumentMember, kConfigDefaultPrefs)                                     \
    TEXT(kPrefBestSteps, "best_steps", DocumentMember, kConfigDefaultPrefs)                                           \
    TEXT(kPrefPowerCharges, "power_charges", DocumentMember, kConfigDefaultPrefs)                                     \
    TEXT(kPrefRankPoints, "rank_points", DocumentMember, kConfigDefaultPrefs)                                         \
    TEXT(kPrefAppVersion, "app_version", DocumentMember, kConfigDefaultPrefs)                                         \
    TEXT(kPrefContentVersion, "content_version", DocumentMember, kConfigDefaultPrefs)                                 \
    TEXT(kPrefRated, "rated", DocumentMember, kConfigDefaultPrefs)                                                    \
    TEXT(kPrefPremiumDrops, "premium_drops", DocumentMember, kConfigDefaultPrefs)                                     \
    TEXT(kPrefSelectedPower, "selected_power", DocumentMember, kConfigDefaultPrefs)                                   \
    /* SettingsManager: the five settings preferences and the marker of an absent one (no enumerator name, no         \
       boolean) */                                                                                                    \
    TEXT(kPrefSettingControlScheme, "settings.control_scheme", Key, kNoPlace)                                         \
    TEXT(kPrefSettingOptionMode, "settings.option_mode", Key, kNoPlace)                                               \
    TEXT(kPrefSettingSchemeOption, "settings.scheme_option", Key, kNoPlace)                                           \
    TEXT(kPrefSettingMusic, "settings.music", Key, kNoPlace)                                                          \
    TEXT(kPrefSettingSound, "settings.sound", Key, kNoPlace)                                                          \
    TEXT(kPrefSettingUnset, "<unset>", Text, kNoPlace)                                                                \
    /* The settings' enumerations, in value order: the control scheme, then the option mode */                        \
    TEXT(ControlSchemeDirectionPad, "DirectionPad", Member, kNoPlace)                                                 \
    TEXT(ControlSchemeFloatingStick, "FloatingStick", Member, kNoPlace)                                               \
    TEXT(ControlSchemeFixedStick, "FixedStick", Member, kNoPlace)                                                     \
    TEXT(OptionModeFirst, "OptionFirst", Member, kNoPlace)                                                            \
    TEXT(OptionModeSecond, "OptionSecond", Member, kNoPlace)                                                          \
    TEXT(OptionModeThird, "OptionThird", Member, kNoPlace)                                                            \
    /* ItemCatalog: the items document, an item's members and its level entries' members; the rank table's stat       \
       name and the local upgrade group */                                                                            \
    TEXT(kConfigItems, "items", TextDocument, kConfigFolder)                                                          \
    TEXT(kCfgLevels, "levels", DocumentMember, kConfigItems)                                                          \
    TEXT(kCfgItems, "loadout_items", DocumentMember, kConfigItems)                                                    \
    TEXT(kCfgItemTiers, "tiers", DocumentMember, kConfigItems)                                                        \
    TEXT(kItemLevelPrefix, "level_", Text, kNoPlace)                                                                  \
    TEXT(kItemCurrency, "currency", DocumentMember, kConfigItems)                                                     \
    TEXT(kItemLevelled, "levelled", DocumentMember, kConfigItems)                                                     \
    TEXT(kItemPrice, "price", DocumentMember, kConfigItems)                                                           \
    TEXT(kItemEffects, "effects", DocumentMember, kConfigItems)                                                       \
    TEXT(kItemGrantAmount, "grant_amount", DocumentMember, kConfigItems)                                              \
    TEXT(kItemKind, "kind", DocumentMember, kConfigItems)                                                             \
    TEXT(kRequiredRank, "required_rank", DocumentMember, kConfigItems)                                                \
    TEXT(kLevelValue, "value", DocumentMember, kConfigItems)                                                          \
    TEXT(kLevelPrice, "level_price", DocumentMember, kConfigItems)                                                    \
    TEXT(kLevelNumber, "level", DocumentMember, kConfigItems)                                                         \
    TEXT(kItemTitleKey, "title", DocumentMember, kConfigItems)                                                        \
    TEXT(kEffectLevelUp, "level_up", Text, kNoPlace)                                                                  \
    SAME(kEffectUnlock, BoostKind, Text, kNoPlace)                                                                    \
    TEXT(kEffectGrantCommon, "grant_coins", Text, kNoPlace)                                                           \
    TEXT(kStatRankValue, "rank_value", Statistic, kNoPlace)                                                           \
    TEXT(kUpgradeGroupLocal, "local", Text, kNoPlace)                                                                 \
    /* ItemCatalog: the items (an item's level is stored under its name); the four profile items and the three        \
       timed boosts carry the profile marker, the boosts priced by their own price the fixed-price marker; the        \
       loadout budget's stat words pick the profile's level of the first four */                                      \
    TEXT(kItemUpgradeA, "upgrade_damage", DocumentMember, kConfigItems)                                               \
    TEXT(kItemUpgradeB, "upgrade_armour", DocumentMember, kConfigItems)                                               \
    TEXT(kItemCapacity, "capacity", DocumentMember, kConfigItems)                                                     \
    TEXT(kItemUpgradeC, "gear_first", DocumentMember, kConfigItems)                                                   \
    TEXT(kItemUpgradeD, "gear_second", DocumentMember, kConfigItems)                                                  \
    TEXT(kItemUpgradeE, "gear_third", DocumentMember, kConfigItems)                                                   \
    TEXT(kItemConsumable, "power_charge", DocumentMember, kConfigItems)                                               \
    TEXT(kItemContinue, "continue", DocumentMember, kConfigItems)                                                     \
    TEXT(kItemEnergy, "profile_level", DocumentMember, kConfigItems)                                                  \
    TEXT(kItemDefence, "profile_defence", DocumentMember, kConfigItems)                                               \
    TEXT(kItemStrike, "profile_strike", DocumentMember, kConfigItems)                                                 \
    TEXT(kCfgBudget, "profile_budget", DocumentMember, kConfigItems)                                                  \
    TEXT(kItemStrikeBoost, "profile_boost_attack", DocumentMember, kConfigItems)                                      \
    TEXT(kItemDefenceBoost, "profile_boost_guard", DocumentMember, kConfigItems)                                      \
    TEXT(kItemClockOffset, "profile_boost_clock", DocumentMember, kConfigItems)                                       \
    /* The three timed boosts as the shop's consumables: the lobby's shop items, the loadout's opponent badges */     \
    SAME(ShopItemName1, kItemStrikeBoost, Text, kNoPlace)                                                             \
    SAME(ShopItemName2, kItemDefenceBoost, Text, kNoPlace)                                                            \
    SAME(ShopItemName3, kItemClockOffset, Text, kNoPlace)                                                             \
    TEXT(kItemGroupPause, "group_pause", DocumentMember, kConfigItems)                                                \
    TEXT(kItemStepCount, "step_count", DocumentMember, kConfigItems)                                                  \
    TEXT(kItemPhaseParam, "phase_param", DocumentMember, kConfigItems)                                                \
    TEXT(kProfileItemMarker, "profile_", Text, kNoPlace)                                                              \
    TEXT(kFixedPriceMarker, "boost_", Text, kNoPlace)                                                                 \
    TEXT(kStatLevel2, "defence", Text, kNoPlace)                                                                      \
    /* ItemCatalog: the profile holder, the menus' root object */                                                     \
    SAME(kMenuRootObjectName, UiCameraName, Object, MenuSceneName)                                                    \
    /* ItemCatalog: the stored totals, which are also the common properties read from the same keys, and the          \
       balances' common properties */                                                                                 \
    SAME(kStatSpentCommon, CommonPropCommonTotalA, Key, kNoPlace)                                                     \
    SAME(kStatGrantedCommon, CommonPropCommonTotalB, Key, kNoPlace)                                                   \
    SAME(kStatSpentPremium, CommonPropPremiumTotalA, Key, kNoPlace)                                                   \
    SAME(kAnalyticsBalanceCommon, CommonPropCommonBalance, Analytics, kNoPlace)                                       \
    SAME(kAnalyticsBalancePremium, CommonPropPremiumBalance, Analytics, kNoPlace)                                     \
    /* ItemCatalog: the purchase's analytics texts, the events it raises and its log lines */                         \
    TEXT(kAnalyticsItemPrefix, "item_", Analytics, kNoPlace)                                                          \
    TEXT(kAnalyticsPurchaseContext, "context", Analytics, kNoPlace)                                                   \
    TEXT(kEventConsumablesChanged, "catalog.consumables_changed", Event, kNoPlace)                                    \
    TEXT(kEventPurchaseApplied, "catalog.purchase_applied", Event, kNoPlace)                                          \
    TEXT(kLogConsumableFull, "ItemCatalog: the consumable is at its cap; nothing is bought.", Log, kNoPlace)          \
    TEXT(kLogBuyFailedPrefix, "ItemCatalog: the purchase failed: balance ", Log, kNoPlace)                            \
    TEXT(kLogBuyFailedMiddle, ", price ", Log, kNoPlace)                                                              \
    TEXT(kLogPremiumSpendOk, "ItemCatalog: the premium balance is now ", Log, kNoPlace)                               \
    TEXT(kLogPremiumSpendFailed, "ItemCatalog: the premium purchase was not confirmed.", Log, kNoPlace)               \
    TEXT(kLogNegativeBalancePrefix, "ItemCatalog: a negative premium balance is stored as 0: ", Log, kNoPlace)        \
    /* PelladromeBootstrap: the configuration class and its properties read by name, the default of the first         \
       settings text, the constant eighth one, the first-launch preference, the events it receives by name (the       \
       SDK's own) and the method the SDK calls, and its log lines */                                                  \
    TEXT(kSdkConfigClassName, "PublisherSettings", Text, kNoPlace)                                                    \
    TEXT(kSdkConfigGameId, "GameId", Text, kNoPlace)                                                                  \
    TEXT(kSdkConfigApiKey, "ApiKey", Text, kNoPlace)                                                                  \
    TEXT(kSdkConfigTextA, "TextA", Text, kNoPlace)                                                                    \
    TEXT(kSdkConfigTextB, "TextB", Text, kNoPlace)                                                                    \
    TEXT(kSdkConfigTextC, "TextC", Text, kNoPlace)                                                                    \
    TEXT(kSdkConfigTextG, "TextG", Text, kNoPlace)                                                                    \
    TEXT(kSdkConfigMap, "ExtraMap", Text, kNoPlace)                                                                   \
    TEXT(kSdkConfigTextD, "TextD", Text, kNoPlace)                                                                    \
    TEXT(kSdkConfigTextE, "TextE", Text, kNoPlace)                                                                    \
    TEXT(kSdkConfigNumber, "Number", Text, kNoPlace)                                                                  \
    TEXT(kSdkConfigTextF, "TextF", Text, kNoPlace)                                                                    \
    TEXT(kSdkDefaultTextA, "default", Text, kNoPlace)                                                                 \
    TEXT(kSdkSettingTextH, "tavix", Text, kNoPlace)                                                                   \
    TEXT(kPrefSdkLaunched, "sdk.launched", Key, kNoPlace)                                                             \
    SAME(kSdkEventReady, PELK_API_EVENT_READY, Event, kNoPlace)                                                       \
    SAME(kSdkEventUserChanged, PELK_API_EVENT_USER_CHANGED, Event, kNoPlace)                                          \
    SAME(kSdkEventLoginComplete, PELK_API_EVENT_LOGIN_COMPLETE, Event, kNoPlace)                                      \
    SAME(kSdkEventLogged1, PELK_API_EVENT_OPENING_PELLADROME, Event, kNoPlace)                                        \
    SAME(kSdkEventLogged2, PELK_API_EVENT_CLOSED_PELLADROME, Event, kNoPlace)                                         \
    SAME(kSdkEventLogged3, PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED, Event, kNoPlace)                                   \
    SAME(kSdkEventNotificationCount, PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED, Event, kNoPlace)                      \
    TEXT(kSdkEventMethodName, "OnSdkEvent", Method, "TavixGame.PelladromeBootstrap")                                  \
    TEXT(kLogSdkReturning, "PelladromeBootstrap: a returning player.", Log, kNoPlace)                                 \
    TEXT(kLogSdkFirstLaunch, "PelladromeBootstrap: the first launch.", Log, kNoPlace)                                 \
    TEXT(kLogSdkReady, "PelladromeBootstrap: the SDK is ready.", Log, kNoPlace)                                       \
    TEXT(kLogSdkAnalyticsStart, "PelladromeBootstrap: starting the SDK's analytics.", Log, kNoPlace)                  \
    TEXT(kLogSdkUserNamePrefix, "PelladromeBootstrap: the user name: ", Log, kNoPlace)                                \
    TEXT(kLogSdkNotificationCount, "PelladromeBootstrap: the notification count changed.", Log, kNoPlace)             \
    TEXT(kLogSdkEventPrefix, "PelladromeBootstrap: the event ", Log, kNoPlace)                                        \
    TEXT(kLogSdkUserIdInfix, ", user id ", Log, kNoPlace)                                                             \
    TEXT(kSdkConfigMissingMember, "PelladromeBootstrap: the SDK configuration lacks the member ", Log, kNoPlace)      \
    TEXT(kSdkConfigWrongType, "PelladromeBootstrap: the SDK configuration member has the wrong type: ", Log, kNoPlace)\
    /* ShortfallPopup: its titles by currency and its text, the shop screen's object when it is already loaded, the   \
       shop scene and the popup's prefab (the menus' message dialog) */                                               \
    TEXT(kShortfallTitleCommon, "Not enough coins", Dialog, kNoPlace)                                                 \
    TEXT(kShortfallTitlePremium, "Not enough gems", Dialog, kNoPlace)                                                 \
    TEXT(kShortfallBody, "Visit the shop to get more?", Dialog, kNoPlace)                                             \
    SAME(kShopObjectName, WalletScreenName, Text, kNoPlace)                                                           \
    SAME(kShopScene, WalletScreenName, Scene, kNoPlace)                                                               \
    SAME(kPopupPrefabName, MessagePopupResource, Prefab, kNoPlace)                                                    \
    /* RegeneratingValues: the saved records' player preference and a saved record's three members */                 \
    TEXT(kRegenPrefKey, "regen.records", Key, kNoPlace)                                                               \
    TEXT(kRegenNameKey, "value_name", Key, kNoPlace)                                                                  \
    TEXT(kRegenStampKey, "stamp_seconds", Key, kNoPlace)                                                              \
    TEXT(kRegenAmountKey, "stored_amount", Key, kNoPlace)                                                             \
    /* GameCenterSignIn: the achievement reported at sign-in and its log lines */                                     \
    TEXT(kAchievementOnSignIn, "tavix.first_launch", Key, kNoPlace)                                                   \
    TEXT(kLogReportOk, "GameCenterSignIn: the launch achievement was reported.", Log, kNoPlace)                       \
    TEXT(kLogReportFailed, "GameCenterSignIn: the launch achievement could not be reported.", Log, kNoPlace)          \
    TEXT(kLogGcSignInFailed, "GameCenterSignIn: the sign-in failed.", Log, kNoPlace)                                  \
    TEXT(kLogSignInOk, "GameCenterSignIn: signed in.", Log, kNoPlace)                                                 \
    TEXT(kLogAchievementsPrefix, "GameCenterSignIn: ", Log, kNoPlace)                                                 \
    TEXT(kLogGcNoAchievements, "GameCenterSignIn: there are no achievements.", Log, kNoPlace)                         \
    /* The small behaviours: the engine's input axes and button the sample mover reads, and a text tag's default */   \
    TEXT(kAxisHorizontal, "Horizontal", Text, kNoPlace)                                                               \
    TEXT(kAxisVertical, "Vertical", Text, kNoPlace)                                                                   \
    TEXT(kButtonJump, "Jump", Text, kNoPlace)                                                                         \
    TEXT(kAxisMouseX, "Mouse X", Text, kNoPlace)                                                                      \
    TEXT(kAxisMouseY, "Mouse Y", Text, kNoPlace)                                                                      \
    TEXT(kTextTagDefault, "Tag", Text, kNoPlace)                                                                      \
    /* The balance table's items: the player's level and the second upgrade, whose first level is worth 0 */          \
    SAME(PlayerLevelItemName, kItemEnergy, DocumentMember, kConfigItems)                                              \
    SAME(UpgradeItemName2, kItemUpgradeB, DocumentMember, kConfigItems)                                               \
    /* The developer scenes, after the flow's scenes in the build settings: no scene of the flow loads them, a        \
       bundle whose mainData starts at one plays it */                                                                \
    TEXT(DebugPanelSceneName, "DebugPanel", Scene, kNoPlace)                                                          \
    TEXT(MatchTestSceneName, "MatchTest", Scene, kNoPlace)                                                            \
    TEXT(ComboTestSceneName, "ComboTest", Scene, kNoPlace)                                                            \
    TEXT(BalanceTableSceneName, "BalanceTable", Scene, kNoPlace)


// [The backend client's own texts: the JSON reader's and writer's errors and the continuation's log line]
#define SERVICE_NAMES_CLIENT(TEXT, SAME)                                                                              \
    /* JsonReader's parse errors, each followed by the position (in code units) where it stopped, and the writer's   \
       error of a value nested past the limit */                                                                      \
    TEXT(kJsonErrorEndOfText, "JsonReader: the text ends where a token is expected, at ", Log, kNoPlace)              \
    TEXT(kJsonErrorCutEscape, "JsonReader: a \\u escape is cut off by the end of the text, at ", Log, kNoPlace)       \
    TEXT(kJsonErrorHexEscape, "JsonReader: a \\u escape holds no four hexadecimal digits, at ", Log, kNoPlace)        \
    TEXT(kJsonErrorColonInArray, "JsonReader: a colon stands where an array element is expected, at ", Log,           \
         kNoPlace)                                                                                                    \
    TEXT(kJsonErrorTooDeep, "JsonReader: the values nest deeper than the limit, at ", Log, kNoPlace)                  \
    TEXT(kJsonWriterTooDeep, "JsonWriter: the value nests deeper than the limit.", Log, kNoPlace)                     \
    /* RecordMapper: the kinds of value its conversion errors name */                                                 \
    TEXT(kJsonKindNull, "null", Text, kNoPlace)                                                                       \
    TEXT(kJsonKindBoolean, "boolean", Text, kNoPlace)                                                                 \
    TEXT(kJsonKindInteger, "integer", Text, kNoPlace)                                                                 \
    TEXT(kJsonKindReal, "real", Text, kNoPlace)                                                                       \
    TEXT(kJsonKindText, "text", Text, kNoPlace)                                                                       \
    TEXT(kJsonKindArray, "array", Text, kNoPlace)                                                                     \
    TEXT(kJsonKindObject, "object", Text, kNoPlace)                                                                   \
    TEXT(kJsonKindOther, "other value", Text, kNoPlace)                                                               \
    /* BackendApi: a reply the continuation cannot read ("<prefix><path><middle><reason>"), and the reasons */        \
    TEXT(kMsgBadReplyPrefix, "BackendApi: the reply to ", Log, kNoPlace)                                              \
    TEXT(kMsgBadReplyMiddle, " fails: ", Log, kNoPlace)                                                               \
    TEXT(kMsgBadReplyNoObject, "it is no JSON object", Log, kNoPlace)                                                 \
    TEXT(kMsgBadReplyNoFlag, "it has no boolean error flag", Log, kNoPlace)                                           \
    TEXT(kMsgBadReplyUnreadable, "it is no JSON text: ", Log, kNoPlace)                                               \
    TEXT(kMsgBadReplyNoAccount, "its data is no account: ", Log, kNoPlace)

// [The JSON value tree's limits: how deep a parsed text or a read binary form may nest, and the errors past them]
#define SERVICE_NAMES_JSON(TEXT, SAME)                                                                                \
    /* The parser's refusal of a text nested too deep, and the binary reader's refusals of a count or text length     \
       the remaining bytes cannot hold and of a form nested too deep; each is followed by the number, then the        \
       place (a character position or a stream offset) */                                                             \
    TEXT(kJsonTextTooDeep, "JsonValueNode: the text nests containers deeper than the limit; depth ", Log, kNoPlace)   \
    TEXT(kJsonBinaryTooDeep, "JsonValueNode: the binary form nests deeper than the limit; depth ", Log, kNoPlace)     \
    TEXT(kJsonBinaryNegativeCount, "JsonValueNode: a negative count in the binary form: ", Log, kNoPlace)             \
    TEXT(kJsonBinaryCountPastEnd, "JsonValueNode: a count in the binary form exceeds the bytes left: ", Log,          \
         kNoPlace)                                                                                                    \
    TEXT(kJsonBinaryLengthPastEnd, "JsonValueNode: a text length in the binary form exceeds the bytes left: ", Log,   \
         kNoPlace)                                                                                                    \
    TEXT(kJsonAtCharacter, " at character ", Log, kNoPlace)                                                           \
    TEXT(kJsonAtOffset, " at offset ", Log, kNoPlace)

// Containers a parsed text or a read binary form may nest: the text writers recurse once a level, so this bounds
// their stack; it is far above what the game's data holds.
inline constexpr int32_t kJsonDepthLimit = 512;

// [The loadout screen's items: the three gear items and the five boosts are the catalogue's own items, and an
//  item's shown name is its title]
#define SERVICE_NAMES_LOADOUT(TEXT, SAME)                                                                             \
    SAME(GearItemA, kItemUpgradeC, DocumentMember, kConfigItems)                                                      \
    SAME(GearItemB, kItemUpgradeD, DocumentMember, kConfigItems)                                                      \
    SAME(GearItemC, kItemUpgradeE, DocumentMember, kConfigItems)                                                      \
    SAME(BoostItemA, kSlotName0, DocumentMember, kConfigItems)                                                        \
    SAME(BoostItemB, kSlotName1, DocumentMember, kConfigItems)                                                        \
    SAME(BoostItemC, kSlotName2, DocumentMember, kConfigItems)                                                        \
    SAME(BoostItemD, kSlotName3, DocumentMember, kConfigItems)                                                        \
    SAME(AbilityBoostItem, kSlotName4, DocumentMember, kConfigItems)                                                  \
    SAME(ItemDisplayNameField, kItemTitleKey, DocumentMember, kConfigItems)

// [The level results' rewards: the reward popup's second boost; the account mode's third stat row and the slot-value
//  table are the lobby's below]
#define SERVICE_NAMES_LEVEL_RESULTS(TEXT, SAME)                                                                       \
    SAME(RewardBoostItemB, kSlotName1, DocumentMember, kConfigItems)

// [The lobby's items: the three slot items a roster entry levels are the budget's stats, the slot value table is the
//  budget's loadout items by tier (the level results' rewards read it too), the capacity card is the budget item and
//  the third card the profile's strike]
#define SERVICE_NAMES_LOBBY(TEXT, SAME)                                                                               \
    SAME(SlotItemAName, kItemGroupPause, DocumentMember, kConfigItems)                                                \
    SAME(SlotItemBName, kItemStepCount, DocumentMember, kConfigItems)                                                 \
    SAME(SlotItemCName, kItemPhaseParam, DocumentMember, kConfigItems)                                                \
    SAME(SlotValueTableKey, kCfgItems, DocumentMember, kConfigItems)                                                  \
    SAME(SlotValueLevelsKey, kCfgItemTiers, DocumentMember, kConfigItems)                                             \
    SAME(SlotValueKindPrefix, kItemLevelPrefix, Text, kNoPlace)                                                       \
    SAME(PointsItemName, kCfgBudget, DocumentMember, kConfigItems)                                                    \
    SAME(UpgradeItemName3, kItemStrike, DocumentMember, kConfigItems)

#define SERVICE_NAMES(TEXT, SAME)                                                                                     \
    SERVICE_NAMES_CORE(TEXT, SAME) SERVICE_NAMES_GAME(TEXT, SAME) SERVICE_NAMES_CLIENT(TEXT, SAME)                   \
    SERVICE_NAMES_JSON(TEXT, SAME) SERVICE_NAMES_LOADOUT(TEXT, SAME) SERVICE_NAMES_LEVEL_RESULTS(TEXT, SAME)         \
    SERVICE_NAMES_LOBBY(TEXT, SAME)
SERVICE_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kServiceNameTable, SERVICE_NAMES)

// The services' texts made of others, joined at compile time: a manager's object is found under the root's path
// (the root, then the separator, then the type's name), and an adopted scene under the holder's path (the root's
// path, the holder, the separator, then the scene's name).
inline constexpr JoinedText kManagerPathPrefixText(kServicesRootName, kPathSeparator);
inline constexpr const char* kManagerPathPrefix = kManagerPathPrefixText.text;
inline constexpr JoinedText kSceneHolderFullName(kManagerPathPrefixText.text, kSceneHolderName);
inline constexpr JoinedText kSceneHolderPathText(kSceneHolderFullName.text, kPathSeparator);
inline constexpr const char* kSceneHolderPath = kSceneHolderPathText.text;

// The reminders' texts, one drawn at random.
inline constexpr const char* kReminderTexts[] = {kReminderText1, kReminderText2, kReminderText3};

// JsonReader and JsonWriter: the deepest nesting of arrays and objects they take, so neither recursion can run the
// stack out on hostile input.
inline constexpr int32_t kJsonMaxDepth = 256;

// What each backend path's reply data is read as, one row a path: the stand-in serves these records, and the
// calls that share a path are named in its row.
struct BackendReplyRecord {
    const char* pathConstant;
    const char* path;
    BackendRecord record;
    const char* calls;  // the BackendApi calls sent to the path, blank-separated
};

#define GAME_NAMES_REPLY(path, record, calls) BackendReplyRecord{#path, path, BackendRecord::record, calls}
inline constexpr BackendReplyRecord kBackendReplyRecords[] = {
    GAME_NAMES_REPLY(kPathSessionA, None, "SendSessionA"),
    GAME_NAMES_REPLY(kPathSessionNumberA, None, "SendSessionNumberA"),
    GAME_NAMES_REPLY(kPathSessionB, None, "SendSessionB"),
    GAME_NAMES_REPLY(kPathSessionNumberB, None, "SendSessionNumberB"),
    GAME_NAMES_REPLY(kPathSessionNumberC, None, "SendSessionNumberC"),
    GAME_NAMES_REPLY(kPathSessionNumberD, None, "SendSessionNumberD"),
    GAME_NAMES_REPLY(kPathEmptyA, None, "SendEmptyA"),
    GAME_NAMES_REPLY(kPathEmptyB, None, "SendEmptyB"),
    GAME_NAMES_REPLY(kPathStoredSessionA, None, "SendStoredSessionA"),
    GAME_NAMES_REPLY(kPathStoredSessionB, None, "SendStoredSessionB"),
    GAME_NAMES_REPLY(kPathTextA, None, "SendTextA"),
    GAME_NAMES_REPLY(kPathSignIn, UserAccountData, "SignInWithSession SignIn"),
    GAME_NAMES_REPLY(kPathSignInWithId, UserAccountData, "SignInWithId"),
    GAME_NAMES_REPLY(kPathLoadProfile, PlayerProfileData, "LoadProfile"),
    // The lobby reads the saved profile back from the reply.
    GAME_NAMES_REPLY(kPathSaveProfile, PlayerProfileData, "SaveProfile"),
    // The rivals' and the standings' lists are pages of listed items.
    GAME_NAMES_REPLY(kPathFetchB, RecordPageData, "FetchB FetchBWithText"),
    GAME_NAMES_REPLY(kPathFetchUserEntryB, RecordPageData, "FetchUserEntryB"),
    GAME_NAMES_REPLY(kPathFetchC, NumberPairData, "FetchC"),
    GAME_NAMES_REPLY(kPathFetchUserEntry, UserEntryData, "FetchUserEntry"),
    GAME_NAMES_REPLY(kPathSendTextC, None, "SendTextC"),
    GAME_NAMES_REPLY(kPathReportEntry, UserAccountData, "ReportEntry"),
    GAME_NAMES_REPLY(kPathChangeBalance, Long, "ChangeBalance"),
    GAME_NAMES_REPLY(kPathSendNumberG, Long, "SendNumberG"),
    // The online manager's statistics reader takes the statistics record's keys.
    GAME_NAMES_REPLY(kPathFetchD, PlayerStatsData, "FetchD"),
    GAME_NAMES_REPLY(kPathFetchUserA, UserAccountData, "FetchUserA"),
    GAME_NAMES_REPLY(kPathFetchUserB, UserAccountData, "FetchUserB"),
    GAME_NAMES_REPLY(kPathSendNumberH, None, "SendNumberH"),
    GAME_NAMES_REPLY(kPathSendLongA, None, "SendLongA"),
    GAME_NAMES_REPLY(kPathSendLongB, None, "SendLongB"),
    GAME_NAMES_REPLY(kPathSendSignInText, None, "SendSignInText"),
    GAME_NAMES_REPLY(kPathSendTextD, None, "SendTextD"),
    GAME_NAMES_REPLY(kPathFetchUserC, UserAccountData, "FetchUserC"),
    GAME_NAMES_REPLY(kPathFetchUserEntryByText, UserEntryData, "FetchUserEntryByText"),
};
#undef GAME_NAMES_REPLY

// The request fields whose values are credentials: the session and the four sign-in texts. Nothing but the
// backend's own store may hold their values; a log shows each as a mark with its length.
inline constexpr const char* kBackendSecretFields[] = {kFieldSession, kFieldSignIn1, kFieldSignIn2, kFieldSignIn3,
                                                       kFieldSignIn4};

} // namespace game::names
