// The game services' texts keep what the backend, the stand-in and the services' readers rely on: the key rule
// and the records' keys, one path per call except where calls share one, the request fields of a call apart, the
// joined paths, the stated equalities as one text, the names of scheduled operations, and the words the item
// catalogue and the loadout budget find by "contains".
#include "game/names/BackendKeys.h"
#include "game/names/NameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace names = game::names;
using names::BackendRecord;

std::string RegexKey(const std::string& name)
{
    // The rule as the mapper applies it at run time: the registry's pattern and replacement, then lower case.
    std::string key = std::regex_replace(name, std::regex(names::kJsonKeyPattern), names::kJsonKeyReplacement);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

TEST(BackendKeys, TheCompiledKeyRuleIsTheMappersPatternAndReplacement)
{
    struct Case {
        const char* name;
        const char* key;
    };
    // Asymmetric names: a capital after a digit, two capitals in a row, a name already in lower case.
    const Case cases[] = {
        {"valueA", "value_a"}, {"timedItems", "timed_items"}, {"stat9", "stat9"},     {"level1Max", "level1_max"},
        {"aBC", "a_bc"},       {"XY", "xy"},                  {"numberE", "number_e"}, {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names::BackendKeyFromName(c.name).View(), c.key);
        EXPECT_EQ(RegexKey(c.name), c.key);
    }
    for (const names::BackendField& field : names::kBackendFields)
        EXPECT_EQ(std::string(field.key.View()), RegexKey(field.field))
            << names::BackendRecordName(field.record) << "." << field.field;
}

TEST(BackendKeys, EveryRecordsKeysAreApartAndEveryRecordHasItsFields)
{
    std::map<BackendRecord, std::set<std::string_view>> keys;
    std::map<BackendRecord, size_t> counts;
    for (const names::BackendField& field : names::kBackendFields)
    {
        EXPECT_TRUE(keys[field.record].insert(field.key.View()).second)
            << names::BackendRecordName(field.record) << " gives two fields the key " << field.key.View();
        ++counts[field.record];
        const bool nested = field.type == names::BackendFieldType::Record ||
                            field.type == names::BackendFieldType::RecordList;
        EXPECT_EQ(nested, field.element != BackendRecord::None) << field.field;
    }
    const std::map<BackendRecord, size_t> expected = {
        {BackendRecord::ErrorListData, 1},   {BackendRecord::NamedValueData, 2},  {BackendRecord::ProfileEntryData, 5},
        {BackendRecord::NameEntryData, 2},   {BackendRecord::PlayerProfileData, 10},
        {BackendRecord::UserAccountData, 7}, {BackendRecord::UserEntryData, 5},   {BackendRecord::PlayerStatsData, 10},
        {BackendRecord::RecordPageData, 3},  {BackendRecord::PageItemData, 10},   {BackendRecord::NumberTextsData, 4},
        {BackendRecord::NumberPairData, 2},
    };
    EXPECT_EQ(counts, expected);
}

TEST(BackendKeys, EveryPathHasOneRowAndOnlyTheSharedCallsShareOne)
{
    // Every path constant of the registry is served, by exactly one row, and no two rows hold one text.
    std::set<std::string> pathConstants;
    for (const names::NameEntry& entry : names::kServiceNameTable)
        if (entry.kind == names::NameKind::Path && std::string_view(entry.constant).substr(0, 5) == "kPath")
            pathConstants.insert(entry.constant);
    std::set<std::string> served;
    std::set<std::string_view> texts;
    std::map<std::string, std::string> sharing;
    for (const names::BackendReplyRecord& row : names::kBackendReplyRecords)
    {
        EXPECT_TRUE(served.insert(row.pathConstant).second) << row.pathConstant;
        EXPECT_TRUE(texts.insert(row.path).second) << row.pathConstant << " shares its text " << row.path;
        if (std::string_view(row.calls).find(' ') != std::string_view::npos)
            sharing[row.pathConstant] = row.calls;
    }
    EXPECT_EQ(served, pathConstants);
    const std::map<std::string, std::string> shared = {{"kPathSignIn", "SignInWithSession SignIn"},
                                                       {"kPathFetchB", "FetchB FetchBWithText"}};
    EXPECT_EQ(sharing, shared);
    EXPECT_EQ(std::size(names::kBackendReplyRecords), 33u) << "35 calls, two pairs of which share a path";
}

TEST(BackendKeys, TheRecordsTheCallersReadAreTheOnesTheNamesMapSettles)
{
    std::map<std::string_view, BackendRecord> records;
    for (const names::BackendReplyRecord& row : names::kBackendReplyRecords)
        records[row.path] = row.record;
    struct Case {
        const char* path;
        BackendRecord record;
    };
    const Case cases[] = {
        {names::kPathSignIn, BackendRecord::UserAccountData},
        {names::kPathFetchUserEntryB, BackendRecord::RecordPageData},
        {names::kPathFetchB, BackendRecord::RecordPageData},
        {names::kPathFetchD, BackendRecord::PlayerStatsData},
        {names::kPathFetchUserA, BackendRecord::UserAccountData},
        {names::kPathFetchC, BackendRecord::NumberPairData},
        {names::kPathChangeBalance, BackendRecord::Long},
        {names::kPathSaveProfile, BackendRecord::PlayerProfileData},
        {names::kPathFetchUserEntryByText, BackendRecord::UserEntryData},
        {names::kPathSendTextD, BackendRecord::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(records.at(c.path), c.record) << c.path;
}

// The credential fields are the session and the four sign-in texts, each one of the request's field constants.
TEST(BackendKeys, TheSecretFieldsAreTheSessionAndTheSignInTexts)
{
    const std::set<std::string_view> secret(std::begin(names::kBackendSecretFields),
                                            std::end(names::kBackendSecretFields));
    const std::set<std::string_view> expected = {names::kFieldSession, names::kFieldSignIn1, names::kFieldSignIn2,
                                                 names::kFieldSignIn3, names::kFieldSignIn4};
    EXPECT_EQ(secret, expected);
    EXPECT_EQ(secret.size(), std::size(names::kBackendSecretFields)) << "no field is named twice";
    for (const char* field : names::kBackendSecretFields)
    {
        const auto isField = [field](const names::NameEntry& row) { return std::string_view(row.text) == field; };
        const auto entry = std::find_if(std::begin(names::kServiceNameTable), std::end(names::kServiceNameTable),
                                        isField);
        ASSERT_NE(entry, std::end(names::kServiceNameTable)) << field;
        EXPECT_EQ(entry->kind, names::NameKind::Field) << field;
    }
}

TEST(BackendKeys, EachCallsRequestFieldsAreApart)
{
    // A call's fields go into one map: two equal keys would drop a field.
    const std::vector<std::vector<std::string_view>> calls = {
        {names::kFieldSession, names::kFieldSignIn1, names::kFieldSignIn2, names::kFieldSignIn3,
         names::kFieldSignIn4},
        {names::kFieldSession, names::kFieldProfileValue2, names::kStatLevel3, names::kStatLevel4,
         names::kFieldTimedItems, names::kFieldProfileEntries},
        {names::kFieldSession, names::kFieldEntryId, names::kFieldResults, names::kFieldReportNumber},
        {names::kFieldSession, names::kFieldNumberA},
        {names::kFieldSession, names::kFieldNumberB},
        {names::kFieldSession, names::kStatCount},
        {names::kFieldSession, names::kFieldTextB},
        {names::kFieldSession, names::kFieldEntryNumber},
        {names::kFieldSession, names::kFieldTextC},
        {names::kFieldSession, names::kFieldAmount},
        {names::kFieldSession, names::kPrefRank},
        {names::kFieldSession, names::kFieldNumberH},
        {names::kFieldSession, names::kValueArgName},
        {names::kFieldSession, names::kFieldTextE},
    };
    for (const auto& fields : calls)
    {
        const std::set<std::string_view> distinct(fields.begin(), fields.end());
        EXPECT_EQ(distinct.size(), fields.size()) << fields[1];
    }
    // The reply's two members are apart, and an error list's key is the one its record gives.
    EXPECT_STRNE(names::kReplyErrorFlag, names::kReplyData);
}

TEST(ServiceGameNames, JoinedPathsAreTheirPartsOnTheEnginesSeparator)
{
    const std::string separator = names::kPathSeparator;
    EXPECT_EQ(separator, "/") << "the engine's resource and hierarchy separator";
    EXPECT_EQ(std::string(names::kManagerPathPrefix), std::string(names::kServicesRootName) + separator);
    EXPECT_EQ(std::string(names::kSceneHolderPath),
              std::string(names::kServicesRootName) + separator + names::kSceneHolderName + separator);
    // The content path finds a root object alone and the adopted content after the holder's path and a name.
    const std::string_view content = names::kSceneContentPath;
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.substr(0, 1), separator);
    EXPECT_EQ(content.find(separator, 1), std::string_view::npos) << "one object below the scene's object";
    // A document's file and a downloaded one are the same name between the data folder and the suffix.
    EXPECT_EQ(static_cast<const void*>(names::kDownloadFilePrefix), static_cast<const void*>(names::kConfigFilePrefix));
    EXPECT_EQ(std::string_view(names::kBackendBaseUrlDefault).back(), '/') << "a call's path is appended as text";
}

TEST(ServiceGameNames, StatedEqualitiesAreOneText)
{
    struct Case {
        const char* what;
        const char* text;
        const char* same;
    };
    const Case cases[] = {
        {"the low platform is the toolkit's first", names::kAssetPlatformLow, names::FirstPlatformName},
        {"the high platform is the toolkit's second", names::kAssetPlatformHigh, names::SecondPlatformName},
        {"the ready event is the SDK's", names::kSdkEventReady, names::PELK_API_EVENT_READY},
        {"the user event is the SDK's", names::kSdkEventUserChanged, names::PELK_API_EVENT_USER_CHANGED},
        {"the login event is the SDK's", names::kSdkEventLoginComplete, names::PELK_API_EVENT_LOGIN_COMPLETE},
        {"the count event is the SDK's", names::kSdkEventNotificationCount,
         names::PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED},
        {"the spent coins are the common property of that key", names::kStatSpentCommon,
         names::CommonPropCommonTotalA},
        {"the granted coins likewise", names::kStatGrantedCommon, names::CommonPropCommonTotalB},
        {"the spent gems likewise", names::kStatSpentPremium, names::CommonPropPremiumTotalA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<const void*>(c.text), static_cast<const void*>(c.same)) << c.what;
    // The logged-only events are three apart of the SDK's, none of the ones handled otherwise.
    const std::set<std::string_view> events = {names::kSdkEventReady,   names::kSdkEventUserChanged,
                                               names::kSdkEventLoginComplete, names::kSdkEventLogged1,
                                               names::kSdkEventLogged2, names::kSdkEventLogged3,
                                               names::kSdkEventNotificationCount};
    EXPECT_EQ(events.size(), 7u);
}

TEST(ServiceGameNames, ScheduledOperationsAreNamedByTheirOwnNames)
{
    struct Case {
        const char* constant;
        const char* text;
        const char* operation;
    };
    const Case cases[] = {
        {"kGameOverName", names::kGameOverName, "FinishFight"},
        {"kContinueOfferName", names::kContinueOfferName, "OfferContinue"},
        {"kCameraResetName", names::kCameraResetName, "ResetCameraPosition"},
        {"kHourlyCheckName", names::kHourlyCheckName, "CheckOnce"},
        {"kProbeDelayedName", names::kProbeDelayedName, "LogPosition"},
        {"kSdkEventMethodName", names::kSdkEventMethodName, "OnSdkEvent"},
        {"kDespawnCoroutineName", names::kDespawnCoroutineName, "DespawnWhenDue"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, c.operation) << c.constant;
}

// The loadout budget's level of a stat name: the first of these words the name contains, in the order tested.
std::string BudgetLevelOf(std::string_view stat)
{
    const std::pair<const char*, const char*> words[] = {
        {names::kItemGroupPause, "valueA"}, {names::kItemStepCount, "valueB"}, {names::kItemPhaseParam, "valueC"},
        {names::kStatLevel3, "level3"},     {names::kStatLevel2, "level2"},    {names::kLevelNumber, "level1"},
        {names::kStatLevel4, "level4"},     {names::kFieldNumberB, "value5"},
    };
    for (const auto& [word, level] : words)
        if (stat.find(word) != std::string_view::npos)
            return level;
    return "none";
}

TEST(ServiceGameNames, TheBudgetsWordsPickEachProfileItemsOwnLevel)
{
    // The profile items' levels are the profile's level1 to level4 in this order, as the catalogue stores them.
    struct Case {
        const char* item;
        const char* level;
    };
    const Case cases[] = {
        {names::kItemEnergy, "level1"},     {names::kItemDefence, "level2"},    {names::kItemStrike, "level3"},
        {names::kCfgBudget, "level4"},      {names::kItemGroupPause, "valueA"}, {names::kItemStepCount, "valueB"},
        {names::kItemPhaseParam, "valueC"}, {names::kItemUpgradeA, "none"},     {names::kSlotName0, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BudgetLevelOf(c.item), c.level) << c.item;
}

TEST(ServiceGameNames, TheCataloguesMarkersFindTheirItemsOnly)
{
    auto contains = [](std::string_view text, std::string_view word) { return text.find(word) != text.npos; };
    const std::string_view profileItems[] = {names::kItemEnergy,       names::kItemDefence,
                                             names::kItemStrike,       names::kCfgBudget,
                                             names::kItemStrikeBoost,  names::kItemDefenceBoost,
                                             names::kItemClockOffset};
    const std::string_view otherItems[] = {names::kItemUpgradeA, names::kItemUpgradeB, names::kItemCapacity,
                                           names::kItemUpgradeC, names::kItemUpgradeD, names::kItemUpgradeE,
                                           names::kItemConsumable, names::kItemContinue, names::kRateRewardItem,
                                           names::kItemGroupPause, names::kItemStepCount, names::kItemPhaseParam,
                                           names::kSlotName0, names::kSlotName1, names::kSlotName2,
                                           names::kSlotName3, names::kSlotName4};
    for (std::string_view item : profileItems)
        EXPECT_TRUE(contains(item, names::kProfileItemMarker)) << item;
    for (std::string_view item : otherItems)
        EXPECT_FALSE(contains(item, names::kProfileItemMarker)) << item;
    // The five boosts are priced by their own price; no levelled item carries that marker.
    const std::string_view slots[] = {names::kSlotName0, names::kSlotName1, names::kSlotName2, names::kSlotName3,
                                      names::kSlotName4};
    for (std::string_view slot : slots)
        EXPECT_TRUE(contains(slot, names::kFixedPriceMarker)) << slot;
    EXPECT_EQ(std::set<std::string_view>(std::begin(slots), std::end(slots)).size(), 5u);
    for (std::string_view item : {names::kItemUpgradeA, names::kItemCapacity, names::kItemConsumable,
                                  names::kItemContinue})
        EXPECT_FALSE(contains(item, names::kFixedPriceMarker)) << item;
    // The currency test: an item is paid in gems when its currency text contains the premium key.
    EXPECT_FALSE(contains(names::kPrefCommonCurrency, names::kPrefPremiumCurrency));
    // The effects are tested as substrings of one text: none may contain another.
    const std::string_view effects[] = {names::kEffectLevelUp, names::kEffectUnlock, names::kEffectGrantCommon};
    for (std::string_view a : effects)
        for (std::string_view b : effects)
        {
            if (a != b)
            {
                EXPECT_FALSE(contains(a, b)) << a << " contains " << b;
            }
        }
}

TEST(ServiceGameNames, TheReadersFixedTextsFitTheirReaders)
{
    // The word reader stops at these, so numbers and words in arrays and objects read back.
    const std::string_view breaks = names::kJsonWordBreakChars;
    for (char c : {',', ':', '}', ']', '"'})
        EXPECT_NE(breaks.find(c), std::string_view::npos) << c;
    // A real is always written with a point, and a code unit with exactly four hexadecimal digits.
    const std::string_view real = names::kJsonRealFormat;
    EXPECT_EQ(real.substr(0, 2), "0.");
    EXPECT_EQ(real.substr(2, 1), "0");
    EXPECT_TRUE(std::string_view(names::kJsonHexFormat) == "X4" || std::string_view(names::kJsonHexFormat) == "x4");
    EXPECT_EQ(std::string_view(names::kCdataOpener).size(), 9u);
    EXPECT_EQ(std::string_view(names::kCdataOpener).substr(0, 2), "<!");
    EXPECT_EQ(std::string_view(names::kPadText).size(), 1u) << "a padded number gets the width asked for";
    // The absent marker is neither a boolean's text nor empty.
    const std::string_view unset = names::kPrefSettingUnset;
    EXPECT_FALSE(unset.empty());
    EXPECT_NE(unset, "True");
    EXPECT_NE(unset, "False");
    EXPECT_EQ(std::size(names::kReminderTexts), 3u);
    EXPECT_EQ(std::set<std::string_view>(std::begin(names::kReminderTexts), std::end(names::kReminderTexts)).size(),
              3u);
}

} // namespace
