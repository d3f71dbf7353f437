// The game's analytics on the services: event building and sending to recording sinks, the common properties'
// first run, refresh, save and load (bad saved texts replaced), sessions, fight tracking with its statistics events
// against a statistics document of the test's own, and the purchase events of the item catalogue.
#include "tests/services/OnlineFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/FightTracker.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonReader.h"
#include "game/services/JsonWriter.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/tests/JsonTestSupport.h"

#include "scripting/PlayerPrefsBindings.h"
#include "scripting/script/GameObject.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace analytics_test {

namespace names = game::names;
using game::AnalyticsEventType;
using json_test::RaisedBy;

// The player preferences in memory, floats included, and how often they were written to disk.
std::map<std::string, std::string> g_texts;
// Each type has its own map, so a key stored as an int isn't found by the text or float getter,
// which then give the fallback.
std::map<std::string, int32_t> g_ints;
std::map<std::string, float> g_floats;
// Counts requests to write to disk. Tests set it to 0 to count from a chosen point.
int32_t g_saves = 0;

// The functions work on the maps above and capture nothing, so a test can seed a saved value or
// read one back directly, without going through the game.
ScriptPreferenceStore MemoryPreferences()
{
    ScriptPreferenceStore store;
    store.setString = [](const std::string& key, const std::string& value) {
        g_texts[key] = value;
        return true;
    };
    store.getString = [](const std::string& key, const std::string& fallback) {
        const auto found = g_texts.find(key);
        return found != g_texts.end() ? found->second : fallback;
    };
    store.setInt = [](const std::string& key, int32_t value) {
        g_ints[key] = value;
        return true;
    };
    store.getInt = [](const std::string& key, int32_t fallback) {
        const auto found = g_ints.find(key);
        return found != g_ints.end() ? found->second : fallback;
    };
    store.setFloat = [](const std::string& key, float value) {
        g_floats[key] = value;
        return true;
    };
    store.getFloat = [](const std::string& key, float fallback) {
        const auto found = g_floats.find(key);
        return found != g_floats.end() ? found->second : fallback;
    };
    // Type doesn't matter here: a key exists if one of the maps holds it, and a delete removes it
    // from all three.
    store.hasKey = [](const std::string& key) {
        return g_texts.count(key) == 1 || g_ints.count(key) == 1 || g_floats.count(key) == 1;
    };
    store.deleteKey = [](const std::string& key) {
        g_texts.erase(key);
        g_ints.erase(key);
        g_floats.erase(key);
    };
    store.save = [] { ++g_saves; };
    return store;
}

// What the sinks heard, one line per call: "common {...}" or "event NAME {...}".
std::vector<std::string> g_sent;
// The set is turned to text at the moment of the call. Holding the pointer instead would show
// later changes to the set as if they had been sent.
void HearCommon(game::AnalyticsProperties* common)
{
    g_sent.push_back("common " + ravlex::StringToUtf8(game::JsonWriter::Serialize(common)));
}
// Shares one list with HearCommon, so the order between common properties and events can be
// checked too.
void HearEvent(ravlex::String* name, game::AnalyticsProperties* fields)
{
    g_sent.push_back("event " + ravlex::StringToUtf8(name) + " " +
                     ravlex::StringToUtf8(game::JsonWriter::Serialize(fields)));
}

// The clock the game reads, in ticks of 100 ns. It stands still unless a test moves it, so the ids
// and session numbers built from it are known in advance.
int64_t g_ticks = 0;
int64_t Ticks()
{
    return g_ticks;
}

// SHA-1 of the two sessions, in lower-case hex (computed apart from the game).
const char* const kSession = "session-7f3a";
// Ids and user fields carry the digest in place of the session text; the fight tests check that
// the session itself appears in no line sent.
const char* const kSessionDigest = "23e98a678b123322f816974c587ec37503df0ecb";
const char* const kRivalSession = "rival-session";
const char* const kRivalDigest = "adadc7a50c015f114d5b3cd5769d9442655631b6";

// 2030-01-01T00:00:00.437Z: the millisecond part is the session number.
constexpr int64_t kStartTicks = 640261152000000000 + 4370000;

// The statistics document: ids differ per kind, number, level and named value, so a lookup down the wrong path
// gives another id.
const char* const kStats =
    R"({"second_numbers":{"levels":[{"id":100},{"id":101},{"id":102},{"id":103}]},)"
    R"("third_numbers":{"levels":[{"id":200},{"id":201},{"id":202},{"id":203},{"id":204}]},)"
    R"("first_numbers":{"levels":[{"id":300},{"id":301},{"id":302}]},)"
    R"("named_values":{"by_level":[{"reach":{"value_6":{"id":400}}},)"
    R"({"reach":{"value_6":{"id":410},"value_2":{"id":412}},"guard":{"value_1":{"id":420}}}]}})";
class AnalyticsEventsTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        g_texts.clear();
        g_ints.clear();
        g_floats.clear();
        g_saves = 0;
        g_sent.clear();
        // The maps are emptied before they are installed, so the first read of the common
        // properties finds nothing saved, which makes it a first run.
        SetScriptPreferenceStore(MemoryPreferences());
        g_ticks = kStartTicks;
        ravlex::SetUtcNowTicksSource(&Ticks);
        game::AnalyticsEvents::SetSinks(&HearCommon, &HearEvent);
        // Each test begins signed out; those that need an account call SignIn themselves.
        game::OnlineManager::StoreAccount(nullptr);
        // Level values and prices differ, so a result shows which level it was read at: the energy
        // item at level 1 gives 2.25, and the upgrade at level 1 costs 23. The item boost_coins
        // costs 5 and grants 30 of the same currency.
        ListText(std::string(names::kConfigFolder) + "/" + names::kConfigItems,
                 std::string("{\"") + names::kItemEnergy +
                     "\":{\"currency\":\"gems\",\"levelled\":\"true\",\"levels\":[{\"value\":1.5},{\"value\":2.25},"
                     "{\"value\":3.75},{\"value\":6.5}]},\"" +
                     names::kItemUpgradeA +
                     "\":{\"currency\":\"coins\",\"levelled\":\"true\",\"effects\":\"level_up\",\"levels\":["
                     "{\"level_price\":11},{\"level_price\":23},{\"level_price\":47}]},\"banner\":{\"currency\":\"coins\","
                     "\"price\":500},\"boost_coins\":{\"currency\":\"coins\",\"price\":5,\"effects\":\"grant_coins\","
                     "\"grant_amount\":30}}");
        ListText(std::string(names::kConfigFolder) + "/" + names::StatsConfigName, kStats);
        // Made last, so lines logged during set-up are not counted by the tests.
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        // The sinks and the catalogue's hooks are static, so they would stay set for later tests
        // if they weren't cleared here.
        game::AnalyticsEvents::SetSinks(nullptr, nullptr);
        game::ItemCatalog::SetAnalytics(nullptr, nullptr, nullptr);
        game::ItemCatalog::SetProfileSource(nullptr);
        game::ItemCatalog::SetBalanceChanger(nullptr);
        game::ItemCatalog::SetShortfallOpener(nullptr);
        game::OnlineManager::StoreAccount(nullptr);
        ravlex::SetUtcNowTicksSource(nullptr);
        OnlineTest::TearDown();
        // Removed after the base tear-down, so a preference written while the managers go away
        // still lands in the test's maps.
        SetScriptPreferenceStore({});
    }

    // Made on the first call and found again after that, so tests can call this repeatedly and
    // still see the same pending events and counters.
    game::AnalyticsEvents* Analytics()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
    }
    game::PrefsStore* Store() { return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>(); }

    // A profile whose numbers all differ.
    static game::PlayerProfileData* Profile()
    {
        auto* profile = ravlex::New<game::PlayerProfileData>();
        // Also serves as the item level at which the energy item's value is looked up.
        profile->level1 = 1;
        profile->level2 = 12;
        profile->level3 = 13;
        profile->level4 = 14;
        profile->value5 = 55;
        profile->value6 = 66;
        profile->value7 = 77;
        profile->value8 = 0;
        return profile;
    }
    static game::UserAccountData* Account(const char* session, game::PlayerProfileData* profile)
    {
        auto* account = ravlex::New<game::UserAccountData>();
        account->session = T(session);
        // Larger than 32 bits can hold (the unsigned limit is 4294967295), so a user number cut
        // short on its way would show up as a different value.
        account->numberA = 9000000001;
        account->profile = profile;
        return account;
    }
    // The default argument is evaluated on each call, so every sign-in without an argument gets a
    // profile of its own.
    game::UserAccountData* SignIn(game::PlayerProfileData* profile = Profile())
    {
        game::UserAccountData* account = Account(kSession, profile);
        game::OnlineManager::StoreAccount(account);
        return account;
    }

    // The saved common-property set, read back as the loader does.
    game::AnalyticsProperties* Saved()
    {
        // The cast isn't checked, so this is for tests in which an object was saved. Reading
        // through operator[] also adds a missing key to the map, which is why tests for absence
        // use count instead.
        ravlex::Object* parsed = game::JsonReader::Deserialize(T(g_texts[names::CommonPropsPrefKey].c_str()));
        EXPECT_NE(parsed, nullptr);
        return static_cast<game::AnalyticsProperties*>(parsed);
    }
    // Keys come in the order the set is enumerated, which the tests compare with the order of the
    // first run.
    static std::vector<std::string> Keys(game::AnalyticsProperties* set)
    {
        std::vector<std::string> keys;
        for (auto entry : *set)
            keys.push_back(ravlex::StringToUtf8(entry.key));
        return keys;
    }
    // A null object gives the text "null", so a null property can be compared like any other.
    static std::string Json(ravlex::Object* value) { return ravlex::StringToUtf8(game::JsonWriter::Serialize(value)); }
    // Leaves out the "common" lines and cuts the six characters of "event ", so each entry reads
    // "NAME {...}".
    std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        for (const std::string& line : g_sent)
            if (line.rfind("event ", 0) == 0)
                events.push_back(line.substr(6));
        return events;
    }
    int Warnings(const std::string& text) { return log->Count(text); }

    // Held by pointer so that capturing can begin at the end of SetUp and stop at the start of
    // TearDown, instead of lasting as long as the fixture.
    std::unique_ptr<LogCapture> log;
};

// The first-run order of the 40 keys: rows 1, 3-8, the six counters, rows 9-19, 2, 20-26, 29-31, 27, 28, 34, 32, 33.
const std::vector<std::string> kFirstRun = {
    names::CommonPropStoredText,    names::CommonPropPremiumBalance, names::CommonPropPremiumTotalA,
    names::CommonPropPremiumTotalB, names::CommonPropCommonBalance,  names::CommonPropCommonTotalA,
    names::CommonPropCommonTotalB,  names::CommonPropCounter1,       names::CommonPropCounter2,
    names::CommonPropCounter3,      names::CommonPropCounter4,       names::CommonPropCounter5,
    names::CommonPropCounter6,      names::CommonPropPlaceholder,    names::CommonPropSpareA,
    names::CommonPropLastDate,      names::CommonPropRank,           names::CommonPropProfileLevel1,
    names::CommonPropSpareB,        names::CommonPropSpareC,         names::CommonPropUserNumber,
    names::CommonPropProfileValue5, names::CommonPropSpareD,         names::CommonPropSpareE,
    names::CommonPropSessionGate,   names::CommonPropStoredFlag,     names::CommonPropStoredTextB,
    names::CommonPropStoredTextC,   names::CommonPropStoredNumberA,  names::CommonPropStoredNumberB,
    names::CommonPropStoredNumberC, names::CommonPropRankValue,      names::CommonPropStoredNumberD,
    names::CommonPropStoredNumberE, names::CommonPropStoredNumberF,  names::CommonPropProfileValue7,
    names::CommonPropItemValue,     names::CommonPropProfileLevel4,  names::CommonPropProfileLevel3,
    names::CommonPropProfileLevel2};

// Builds the exact text a first run saves: counters are 0, the placeholder holds the none text,
// and the other values are null.
std::string FirstRunText()
{
    std::string text = "{";
    for (const std::string& key : kFirstRun) {
        std::string value = "null";
        // Counters are recognised by their key's prefix, so a counter named in another way would
        // be expected as null.
        if (key.rfind("counter_", 0) == 0)
            value = "0";
        else if (key == names::CommonPropPlaceholder)
            value = std::string("\"") + names::NoneText + "\"";
        // The text starts as "{" with length 1, so the comma is left out before the first pair
        // only.
        text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
    }
    return text + "}";
}

TEST_F(AnalyticsEventsTest, AFirstRunSavesTheFortyKeysInTheirOrderAtOnce)
{
    // Guards the list itself: the text compared below is built from it, so a key lost from the
    // list should show up here first.
    ASSERT_EQ(kFirstRun.size(), 40u);
    Analytics()->LoadCommonProperties();
    EXPECT_EQ(g_texts[names::CommonPropsPrefKey], FirstRunText());
    // The set is saved once as a whole, not once per key.
    EXPECT_EQ(g_saves, 1);
}

TEST_F(AnalyticsEventsTest, ASendRefreshesTheRowsFromTheStoreTheAccountAndTheCatalogue)
{
    game::PrefsStore* store = Store();
    // Each row gets its own number, so a value read from the wrong key is noticed. The rank is 0
    // on purpose: a stored zero has to arrive as 0 and not as null, which is what a missing key
    // gives.
    const std::map<std::string, int32_t> stored = {
        {names::kPrefPremiumCurrency, 31}, {names::CommonPropPremiumTotalA, 32}, {names::CommonPropPremiumTotalB, 33},
        {names::kPrefCommonCurrency, 61},  {names::CommonPropCommonTotalA, 62},  {names::CommonPropCommonTotalB, 63},
        {names::kPrefRank, 0},             {names::kPrefBestSteps, 230},        {names::kPrefRankPoints, 240},
        {names::CommonPropStoredNumberC, 250}, {names::kPrefPowerCharges, 290}, {names::kPrefPremiumDrops, 300},
        {names::kPrefSelectedPower, 310}};
    for (const auto& [key, value] : stored)
        store->SetValue(T(key.c_str()), ravlex::BoxValue(value));
    store->SetValue(T(names::kPrefAppVersion), T("4.2"));
    store->SetValue(T(names::CommonPropStoredTextB), T("b-text"));
    store->SetValue(T(names::CommonPropStoredFlag), ravlex::BoxValue(true));
    SignIn();
    game::AnalyticsEvents* analytics = Analytics();
    // Raisers' values in refreshed rows are replaced by the next refresh.
    analytics->SetCommon(T(names::CommonPropPremiumBalance), ravlex::BoxValue(int32_t{999}));
    analytics->BeginEvent(AnalyticsEventType::MenuChoice);
    analytics->SendEvent(AnalyticsEventType::MenuChoice);

    game::AnalyticsProperties* saved = Saved();
    // Still 40: the refresh writes to keys the set already holds and adds none.
    EXPECT_EQ(saved->Count(), 40);
    // Expected values as JSON text. Rows that expect null are spare ones or, like the third stored
    // text, have nothing in the store.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {names::CommonPropStoredText, "\"4.2\""},
        {names::CommonPropSessionGate, "null"},
        {names::CommonPropPremiumBalance, "31"},
        {names::CommonPropPremiumTotalA, "32"},
        {names::CommonPropPremiumTotalB, "33"},
        {names::CommonPropCommonBalance, "61"},
        {names::CommonPropCommonTotalA, "62"},
        {names::CommonPropCommonTotalB, "63"},
        {names::CommonPropPlaceholder, "null"},
        {names::CommonPropSpareA, "null"},
        {names::CommonPropRank, "0"},
        {names::CommonPropProfileLevel1, "1"},
        {names::CommonPropSpareB, "null"},
        {names::CommonPropSpareC, "null"},
        {names::CommonPropUserNumber, "9000000001"},
        {names::CommonPropProfileValue5, "55"},
        {names::CommonPropSpareD, "null"},
        {names::CommonPropSpareE, "null"},
        {names::CommonPropStoredFlag, "true"},
        {names::CommonPropStoredTextB, "\"b-text\""},
        {names::CommonPropStoredTextC, "null"},
        {names::CommonPropStoredNumberA, "230"},
        {names::CommonPropStoredNumberB, "240"},
        {names::CommonPropStoredNumberC, "250"},
        {names::CommonPropProfileValue7, "77"},
        // The energy item's value at the level of profile number 1.
        {names::CommonPropItemValue, "2.25"},
        {names::CommonPropStoredNumberD, "290"},
        {names::CommonPropStoredNumberE, "300"},
        {names::CommonPropStoredNumberF, "310"},
        {names::CommonPropProfileLevel3, "13"},
        {names::CommonPropProfileLevel2, "12"},
        {names::CommonPropProfileLevel4, "14"},
        {names::CommonPropCounter1, "0"},
    };
    for (const auto& [key, value] : rows) {
        SCOPED_TRACE(key);
        ravlex::Object* found = nullptr;
        ASSERT_TRUE(saved->TryGetValue(T(key.c_str()), found));
        std::string text = Json(found);
        // Numbers with a decimal point are compared by value, so the writer's choice of digits
        // doesn't matter. Texts are told apart by their opening quote, so "4.2" is compared as
        // text.
        if (!value.empty() && value[0] != '"' && text.find('.') != std::string::npos)
            EXPECT_DOUBLE_EQ(std::stod(text), std::stod(value));
        else
            EXPECT_EQ(text, value);
    }
    // The saved order is still the first run's.
    EXPECT_EQ(Keys(saved), kFirstRun);
    // The SDK heard the refreshed set, then the event.
    ASSERT_EQ(g_sent.size(), 2u);
    // What the SDK heard and what was saved are the same text, so the set isn't changed between
    // the save and the send.
    EXPECT_EQ(g_sent[0], "common " + g_texts[names::CommonPropsPrefKey]);
    EXPECT_EQ(g_sent[1], std::string("event ") + names::AnalyticsEventTypeMenuChoice + " {}");
}

TEST_F(AnalyticsEventsTest, ASavedSetKeepsItsCountersAndLosesTheRetiredKeys)
{
    // Holds two retired keys, a counter that is a text and one that is written with a decimal
    // point. Each must load without the whole set being replaced.
    g_texts[names::CommonPropsPrefKey] = std::string("{\"") + names::CommonPropCounter1 + "\":5,\"" +
                                         names::CommonPropRetired3 + "\":1,\"" + names::CommonPropCounter3 + "\":7,\"" +
                                         names::CommonPropCounter4 + "\":\"many\",\"" + names::CommonPropRetired11 +
                                         "\":\"x\",\"" + names::CommonPropCounter5 + "\":2.0}";
    game::AnalyticsEvents* analytics = Analytics();
    analytics->LoadCommonProperties();
    game::AnalyticsProperties* saved = Saved();
    // The retired keys are gone, and the keys missing from the saved text are not filled in: the
    // first-run set is used only when no usable object was saved.
    EXPECT_EQ(Keys(saved), (std::vector<std::string>{names::CommonPropCounter1, names::CommonPropCounter3,
                                                     names::CommonPropCounter4, names::CommonPropCounter5}));
    // Numbers come back as the reader gives them, 64-bit; the counter operations still count.
    EXPECT_EQ(analytics->GetCommon(T(names::CommonPropCounter1))->GetClass(), ravlex::ClassOf<int64_t>());
    // The counter is a 64-bit 5 after loading and becomes 6.
    analytics->IncrementCommonCounter(T(names::CommonPropCounter1));
    // A counter read as 2.0 counts as a number: 2.0 + 4 gives 6. The same addition on the text
    // "many" in the next line changes nothing and raises nothing.
    analytics->AddToCommonCounter(T(names::CommonPropCounter5), 4);
    analytics->AddToCommonCounter(T(names::CommonPropCounter4), 4);
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter1)), 6);
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter5)), 6);
    EXPECT_EQ(Json(analytics->GetCommon(T(names::CommonPropCounter4))), "\"many\"");
    // A text counter is no number to increment.
    EXPECT_NE(RaisedBy([&] { analytics->IncrementCommonCounter(T(names::CommonPropCounter4)); })
                  .find("FormatException"),
              std::string::npos);
    // The reset covers only some of the counters: the first and fifth go back to 0, while the
    // third keeps its 7.
    analytics->ResetCommonCounters();
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter1)), 0);
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter3)), 7);
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter5)), 0);
}

TEST_F(AnalyticsEventsTest, CountersWrapAndALastDateNoCalendarHoldsIsNone)
{
    game::AnalyticsEvents* analytics = Analytics();
    // The largest 32-bit value. One more wraps round to the smallest, -2147483648, and no
    // exception is raised.
    analytics->SetCommon(T(names::CommonPropCounter1), ravlex::BoxValue(int32_t{2147483647}));
    analytics->IncrementCommonCounter(T(names::CommonPropCounter1));
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter1)), -2147483647 - 1);
    // One more than a 32-bit int can hold, stored as 64 bits. Here it is the conversion to int
    // that fails, before anything is added, so the result is an exception and not a wrap.
    analytics->SetCommon(T(names::CommonPropCounter6), ravlex::BoxValue(int64_t{2147483648}));
    EXPECT_NE(RaisedBy([&] { analytics->AddToCommonCounter(T(names::CommonPropCounter6), 1); })
                  .find("OverflowException"),
              std::string::npos);
    // A stored date a day after the epoch is a date; one past the calendar is none, and the send still goes.
    SignIn();
    // 86400 seconds are exactly one day. The other two lie far outside the years a date can hold,
    // one in each direction.
    const std::vector<std::pair<float, bool>> dates = {{86400.0f, true}, {1e30f, false}, {-1e20f, false}};
    for (const auto& [seconds, isDate] : dates) {
        SCOPED_TRACE(seconds);
        Store()->SetValue(T(names::CommonPropLastDate), ravlex::BoxValue(seconds));
        analytics->BeginEvent(AnalyticsEventType::MenuChoice);
        analytics->SendEvent(AnalyticsEventType::MenuChoice);
        const std::string date = Json(analytics->GetCommon(T(names::CommonPropLastDate)));
        EXPECT_EQ(date != "null", isDate) << date;
        if (isDate) {
            // Only the year is compared, which leaves the date's text format free. A day after the
            // epoch is still in 1970 in whatever time zone it is shown.
            EXPECT_NE(date.find("1970"), std::string::npos) << date;
        }
    }
}

TEST_F(AnalyticsEventsTest, ASavedTextThatIsNoObjectIsReplacedByTheFirstRunSet)
{
    // Well-formed JSON, but a text and not an object, so its size alone mustn't stop the
    // replacement.
    const std::string big = "\"" + std::string(16 * 1024 * 1024, 'a') + "\"";
    // Some of these fail to parse, others parse into something that isn't a set of properties.
    // Both kinds must end in the same replacement and one log line.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no JSON", "not json at all"}, {"an array", "[1,2,3]"}, {"a text", "\"{}\""},
        {"cut short", "{\"counter_1\":"}, {"16 MB", big}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        g_texts[names::CommonPropsPrefKey] = text;
        log->Clear();
        // The same component is used in each pass, so the load also has to replace what the pass
        // before left in memory.
        game::AnalyticsEvents* analytics = Analytics();
        analytics->LoadCommonProperties();
        EXPECT_EQ(Warnings(names::CommonPropsReplacedLog), 1);
        EXPECT_EQ(g_texts[names::CommonPropsPrefKey], FirstRunText());
        // Analytics goes on working.
        analytics->IncrementCommonCounter(T(names::CommonPropCounter2));
        // Would be 2 from the second pass on if the counter raised in the pass before had survived
        // the load.
        EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter2)), 1);
    }
}

TEST_F(AnalyticsEventsTest, EventsAreBuiltPerKindAndSentOnce)
{
    SignIn();
    game::AnalyticsEvents* analytics = Analytics();
    // Items and steps stay pending and reach nothing until begun again.
    for (AnalyticsEventType kept : {AnalyticsEventType::FightItem, AnalyticsEventType::Step}) {
        analytics->BeginEvent(kept);
        analytics->SetProperty(kept, T("a"), ravlex::BoxValue(int32_t{1}));
        // Sending these two kinds neither raises nor takes the event away. BeginEvent is what
        // empties it.
        analytics->SendEvent(kept);
        EXPECT_EQ(Json(analytics->GetPendingEvent(kept)), "{\"a\":1}");
        analytics->BeginEvent(kept);
        EXPECT_EQ(Json(analytics->GetPendingEvent(kept)), "{}");
    }
    EXPECT_TRUE(g_sent.empty());
    // Such a send doesn't refresh the common properties either, so nothing has been saved. The
    // test uses count because operator[] would create the key.
    EXPECT_EQ(g_texts.count(names::CommonPropsPrefKey), 0u);

    const AnalyticsEventType type = AnalyticsEventType::StoreReport;
    analytics->BeginEvent(type);
    analytics->SetProperty(type, T("count"), ravlex::BoxValue(int32_t{2}));
    analytics->SetProperty(type, T("rate"), ravlex::BoxValue(0.5f));
    // 2 + 5 gives the 7 expected below, and 0.5 + 0.25 gives 0.75, which a float holds exactly.
    analytics->AddToIntProperty(type, T("count"), 5);
    analytics->AddToFloatProperty(type, T("rate"), 0.25f);
    // The property doesn't exist yet. Unlike the two add operations, an increment creates it, so
    // two calls give 2.
    analytics->IncrementProperty(type, T("seen"));
    analytics->IncrementProperty(type, T("seen"));
    analytics->ReplaceProperty(type, T("label"), T("first"));
    analytics->ReplaceProperty(type, T("label"), T("second"));
    EXPECT_EQ(Warnings(names::DuplicatePropertyText1), 0);
    // Setting a property that is already there logs a warning and still stores the new value, so
    // "third" is what gets sent. ReplaceProperty above does the same without the warning.
    analytics->SetProperty(type, T("label"), T("third"));
    EXPECT_EQ(Warnings(std::string(names::DuplicatePropertyText1) + names::AnalyticsEventTypeStoreReport +
                       names::DuplicatePropertyText2 + "label"),
              1);
    // The add operations keep to the property's type.
    EXPECT_NE(RaisedBy([&] { analytics->AddToIntProperty(type, T("rate"), 1); }).find("InvalidCastException"),
              std::string::npos);
    EXPECT_NE(RaisedBy([&] { analytics->AddToFloatProperty(type, T("count"), 1.0f); }).find("InvalidCastException"),
              std::string::npos);
    EXPECT_NE(RaisedBy([&] { analytics->AddToIntProperty(type, T("missing"), 1); }).find("KeyNotFoundException"),
              std::string::npos);
    // Counted from here, so the save found below was made by the send.
    g_saves = 0;
    analytics->SendEvent(type);
    EXPECT_EQ(Events(), (std::vector<std::string>{std::string(names::AnalyticsEventTypeStoreReport) +
                                                  " {\"count\":7,\"rate\":0.75,\"seen\":2,\"label\":\"third\"}"}));
    EXPECT_GE(g_saves, 1);
    EXPECT_EQ(g_sent[0], "common " + g_texts[names::CommonPropsPrefKey]);
    // The send removes the pending event, so the kind must be begun again before it can be used.
    EXPECT_NE(RaisedBy([&] { analytics->GetPendingEvent(type); }).find("KeyNotFoundException"), std::string::npos);
}

TEST_F(AnalyticsEventsTest, AKindNotBegunIsAMissingKeyInEveryOperation)
{
    SignIn();
    game::AnalyticsEvents* analytics = Analytics();
    const AnalyticsEventType type = AnalyticsEventType::PanelReward;
    // Each operation looks up the pending event of a kind that was never begun. The value or
    // amount passed plays no part in the failure.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"set", [&] { analytics->SetProperty(type, T("k"), nullptr); }},
        {"replace", [&] { analytics->ReplaceProperty(type, T("k"), nullptr); }},
        {"add int", [&] { analytics->AddToIntProperty(type, T("k"), 1); }},
        {"add float", [&] { analytics->AddToFloatProperty(type, T("k"), 1.0f); }},
        {"increment", [&] { analytics->IncrementProperty(type, T("k")); }},
        {"pending", [&] { analytics->GetPendingEvent(type); }},
        {"copy", [&] { analytics->CopyCommonInto(type); }},
        {"send", [&] { analytics->SendEvent(type); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_NE(RaisedBy(operation).find("KeyNotFoundException"), std::string::npos);
    }
    // The send failed after the common properties went out; no event did.
    EXPECT_EQ(g_sent.size(), 1u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(AnalyticsEventsTest, CopyCommonIntoLeavesOutTheLastDateAndRefusesAKeyTheSetHolds)
{
    game::AnalyticsEvents* analytics = Analytics();
    analytics->BeginEvent(AnalyticsEventType::GameplayEntry);
    // No load is called by this test, yet the set already holds the first-run keys, so they can be
    // copied in their order with only the last date missing.
    std::vector<std::string> expected = kFirstRun;
    expected.erase(std::find(expected.begin(), expected.end(), names::CommonPropLastDate));
    EXPECT_EQ(Keys(analytics->CopyCommonInto(AnalyticsEventType::GameplayEntry)), expected);
    analytics->BeginEvent(AnalyticsEventType::GameplayEntry);
    // A key with a null value counts as present. The copy adds keys and doesn't overwrite, so it
    // stops with an exception at the first one the event already has.
    analytics->SetProperty(AnalyticsEventType::GameplayEntry, T(names::CommonPropRank), nullptr);
    EXPECT_NE(RaisedBy([&] { analytics->CopyCommonInto(AnalyticsEventType::GameplayEntry); })
                  .find("ArgumentException"),
              std::string::npos);
}

TEST_F(AnalyticsEventsTest, ASendBeforeAnAccountIsStoredReachesNothing)
{
    game::AnalyticsEvents* analytics = Analytics();
    analytics->BeginEvent(AnalyticsEventType::MenuChoice);
    // The common properties are refreshed from the account before either sink is called, so a
    // failing refresh leaves both unheard.
    EXPECT_NE(RaisedBy([&] { analytics->SendEvent(AnalyticsEventType::MenuChoice); }).find("NullReference"),
              std::string::npos);
    // An account without a profile stops after the first rows.
    game::OnlineManager::StoreAccount(Account(kSession, nullptr));
    EXPECT_NE(RaisedBy([&] { analytics->SendEvent(AnalyticsEventType::MenuChoice); }).find("NullReference"),
              std::string::npos);
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(AnalyticsEventsTest, ASavedCounterThatIsATextIsCarriedAndSendsStillGo)
{
    // Both counters are texts, but only "41" reads as a number.
    g_texts[names::CommonPropsPrefKey] = std::string("{\"") + names::CommonPropCounter2 + "\":\"twelve\",\"" +
                                         names::CommonPropCounter6 + "\":\"41\"}";
    SignIn();
    game::AnalyticsEvents* analytics = Analytics();
    analytics->LoadCommonProperties();
    EXPECT_EQ(Warnings(names::CommonPropsReplacedLog), 0);
    // A digit text counts as its number; any other text is left as it is by an addition.
    analytics->IncrementCommonCounter(T(names::CommonPropCounter6));
    analytics->AddToCommonCounter(T(names::CommonPropCounter2), 3);
    // 41 + 1. The result is stored as a number, which is why the sent text further down has 42
    // without quotes.
    EXPECT_EQ(analytics->GetCommonInt(T(names::CommonPropCounter6)), 42);
    analytics->BeginEvent(AnalyticsEventType::MenuChoice);
    analytics->SendEvent(AnalyticsEventType::MenuChoice);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_NE(g_sent[0].find(std::string("\"") + names::CommonPropCounter2 + "\":\"twelve\""), std::string::npos)
        << g_sent[0];
    EXPECT_NE(g_sent[0].find(std::string("\"") + names::CommonPropCounter6 + "\":42"), std::string::npos) << g_sent[0];
    EXPECT_EQ(Events(), (std::vector<std::string>{std::string(names::AnalyticsEventTypeMenuChoice) + " {}"}));
}

TEST_F(AnalyticsEventsTest, LongKeysAndTextsAreCarriedWhole)
{
    SignIn();
    game::AnalyticsEvents* analytics = Analytics();
    const std::string key(64 * 1024, 'k');
    const std::string text(64 * 1024, 't');
    analytics->BeginEvent(AnalyticsEventType::MenuChoice);
    // 64 KB each for key and value. The same pair also goes into the common set, so it passes
    // through both sinks, the save and the load.
    analytics->SetProperty(AnalyticsEventType::MenuChoice, T(key.c_str()), T(text.c_str()));
    analytics->SetCommon(T(key.c_str()), T(text.c_str()));
    analytics->SendEvent(AnalyticsEventType::MenuChoice);
    EXPECT_EQ(Events(), (std::vector<std::string>{std::string(names::AnalyticsEventTypeMenuChoice) + " {\"" + key +
                                                  "\":\"" + text + "\"}"}));
    // Reads back the text saved by the send, so the long pair has made the round trip through the
    // preferences.
    analytics->LoadCommonProperties();
    EXPECT_EQ(Json(analytics->GetCommon(T(key.c_str()))), "\"" + text + "\"");
}

TEST_F(AnalyticsEventsTest, SessionsAreReportedAtStartUp)
{
    SignIn();
    const std::string session = names::AnalyticsEventTypeSession;
    // Builds the expected properties of one session event. With no length the key is left out
    // entirely, as for the session that has just begun.
    const auto report = [](bool previous, const std::string& number, const char* length) {
        std::string text = std::string("{\"") + names::SessionPreviousKey + "\":" + (previous ? "true" : "false") +
                           ",\"" + names::SessionNumberKey + "\":" + number;
        if (length != nullptr)
            text += std::string(",\"") + names::SessionLengthKey + "\":" + length;
        return text + ",\"" + names::SessionFlagKey + "\":false}";
    };
    game::AnalyticsEvents* analytics = Analytics();
    analytics->StartUp();
    EXPECT_EQ(Events(), (std::vector<std::string>{session + " " + report(false, "437.0", nullptr)}));
    EXPECT_FLOAT_EQ(analytics->sessionNumber, 437.0f);

    // The session's end stores its number and the time since start-up; the next start reports it first.
    analytics->RecordSessionEnd();
    EXPECT_FLOAT_EQ(g_floats[names::SessionNumberKey], 437.0f);
    EXPECT_FLOAT_EQ(g_floats[names::SessionLengthKey], TavixEngine::Time::get_realtimeSinceStartup());
    // Replaces the measured time, which can't be known in advance, with a fixed length for the
    // next start to report.
    g_floats[names::SessionLengthKey] = 12.5f;
    g_sent.clear();
    // 4370000 + 5010000 = 9380000 ticks past the second, and at 10000 ticks per millisecond that
    // is session number 938.
    g_ticks = kStartTicks + 5010000;  // 938 ms past the second
    analytics->StartUp();
    // The stored session comes first, with its old number and its length; the new one follows with
    // neither a length nor the previous mark.
    EXPECT_EQ(Events(), (std::vector<std::string>{session + " " + report(true, "437.0", "12.5"),
                                                  session + " " + report(false, "938.0", nullptr)}));

    // The gate value stored: no session at all.
    Store()->SetValue(T(names::SessionGateKey), T(names::SessionGateValue));
    g_sent.clear();
    analytics->StartUp();
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(AnalyticsEventsTest, AStartThatCannotReportItsSessionsLogsInsteadOfRaising)
{
    // No account is stored: the session's common properties cannot be read.
    game::AnalyticsEvents* analytics = Analytics();
    // Start keeps the failure to itself and logs it, where a send made directly without an account
    // raises.
    analytics->Start();
    EXPECT_EQ(Warnings(names::AnalyticsStartFailedLog), 1);
    EXPECT_TRUE(g_sent.empty());
    // The common set was loaded and saved all the same, and a later start signed in reports the session.
    EXPECT_EQ(g_texts[names::CommonPropsPrefKey], FirstRunText());
    SignIn();
    analytics->Start();
    // The count is still 1, so the second start added no failure of its own.
    EXPECT_EQ(Warnings(names::AnalyticsStartFailedLog), 1);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].rfind(names::AnalyticsEventTypeSession, 0), 0u) << Events()[0];
}

TEST_F(AnalyticsEventsTest, GoingToTheBackgroundEndsTheSession)
{
    game::AnalyticsEvents* analytics = Analytics();
    analytics->sessionNumber = 211.0f;
    analytics->OnApplicationPause(false);
    // Returning to the foreground stores nothing.
    EXPECT_EQ(g_floats.count(names::SessionNumberKey), 0u);
    analytics->OnApplicationPause(true);
    // The number stored is the one the component holds, not a new reading of the clock.
    EXPECT_FLOAT_EQ(g_floats[names::SessionNumberKey], 211.0f);
    EXPECT_EQ(g_texts[names::CommonPropsPrefKey], FirstRunText());
}

// The header of a fight event: id, mode, user, the two numbers, the two flags.
std::string Header(const std::string& id, const char* mode, const std::string& user, const std::string& a,
                   const std::string& b, bool flagB)
{
    // The two numbers are pasted in as they are, so a caller passes -1 bare but the none text with
    // its quotes. The first flag is false in every header expected here.
    return std::string("{\"") + names::TrackerIdKey + "\":\"" + id + "\",\"" + names::TrackerModeKey + "\":\"" + mode +
           "\",\"" + names::TrackerUserKey + "\":\"" + user + "\",\"" + names::TrackerNumberAKey + "\":" + a + ",\"" +
           names::TrackerNumberBKey + "\":" + b + ",\"" + names::TrackerFlagAKey + "\":false,\"" +
           names::TrackerFlagBKey + "\":" + (flagB ? "true" : "false") + "}";
}

TEST_F(AnalyticsEventsTest, EachStartSendsItsHeaderAndLeavesTheEndPending)
{
    SignIn();
    const std::string ticks = std::to_string(kStartTicks);
    const std::string none = std::string("\"") + names::NoneText + "\"";
    auto* rivalProfile = Profile();
    // The number is cut to 32 bits and not refused: 0x180000000 becomes 0x80000000, which is
    // written as the none text. The -1 in the next line is an ordinary value and is sent as -1.
    rivalProfile->level1 = (int64_t{1} << 32) + 0x80000000LL;  // low 32 bits: the none sentinel
    rivalProfile->value5 = -1;
    auto* data = ravlex::New<game::UserEntryData>();
    data->account = Account(kRivalSession, rivalProfile);
    struct StartCase {
        const char* name;
        std::function<void(game::AnalyticsEvents*)> start;
        std::string header;
        bool keepsProfile;
    };
    const std::string me = kSessionDigest;
    // In each case the id is the user's digest, a middle part and the ticks, joined by
    // underscores. The middle part is the rival's digest when there is fight data and a fixed text
    // otherwise.
    const StartCase cases[] = {
        {"from fight data", [&](game::AnalyticsEvents* a) { a->StartFightTracking(data); },
         Header(me + "_" + kRivalDigest + "_" + ticks, names::FightStartText1, kRivalDigest, none, "-1", true), true},
        {"by default", [](game::AnalyticsEvents* a) { a->StartFightTracking(nullptr); },
         Header(me + "_" + names::FightStartText2 + "_" + ticks, names::FightStartText3, names::NoneText, "-1", "-1",
                false),
         false},
        {"from the profile", [](game::AnalyticsEvents* a) { a->StartFightTrackingFromProfile(); },
         Header(me + "_" + names::FightStartText4 + "_" + ticks, names::FightStartText5, names::NoneText, "1", "55",
                false),
         false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_sent.clear();
        game::AnalyticsEvents* analytics = Analytics();
        c.start(analytics);
        EXPECT_EQ(Events(), (std::vector<std::string>{std::string(names::AnalyticsEventTypeFightStart) + " " +
                                                      c.header}));
        // The end event is begun at the start with the same header, so the game can still change
        // its properties before the fight is finished.
        EXPECT_EQ(Json(analytics->GetPendingEvent(AnalyticsEventType::FightEnd)), c.header);
        // Only a start from fight data keeps a profile, and without one the finish sends no
        // statistics.
        EXPECT_EQ(analytics->GetFightTracker()->profile != nullptr, c.keepsProfile);
    }
    // The credential itself never leaves.
    for (const std::string& line : g_sent)
        EXPECT_EQ(line.find(kSession), std::string::npos);
}

TEST_F(AnalyticsEventsTest, AStartThatCannotReadItsNumbersSendsNothing)
{
    game::PlayerProfileData* profile = Profile();
    // 2 to the power 33 doesn't fit in 32 bits. This path raises instead of cutting the number
    // short.
    profile->value5 = int64_t{1} << 33;
    SignIn(profile);
    game::AnalyticsEvents* analytics = Analytics();
    EXPECT_NE(RaisedBy([&] { analytics->StartFightTrackingFromProfile(); }).find("OverflowException"),
              std::string::npos);
    auto* data = ravlex::New<game::UserEntryData>();
    // The data has no account yet; the next step gives it one without a profile. Both fail before
    // the start event goes out.
    EXPECT_NE(RaisedBy([&] { analytics->StartFightTracking(data); }).find("NullReference"), std::string::npos);
    data->account = Account(kRivalSession, nullptr);
    EXPECT_NE(RaisedBy([&] { analytics->StartFightTracking(data); }).find("NullReference"), std::string::npos);
    EXPECT_TRUE(g_sent.empty());
    // Without an account there is no id.
    game::OnlineManager::StoreAccount(nullptr);
    EXPECT_NE(RaisedBy([&] { analytics->StartFightTracking(nullptr); }).find("NullReference"), std::string::npos);
    EXPECT_TRUE(g_sent.empty());
}

// A profile of two entries, the second with two named values, at level 1 of the named values' document.
game::PlayerProfileData* StatsProfile()
{
    auto* profile = ravlex::New<game::PlayerProfileData>();
    // Picks the element of by_level in the statistics document, here the second one.
    profile->level1 = 1;
    profile->value5 = 5;
    profile->value8 = 2;
    // Each number is an index into the levels of its own section. The first row, 2, 3, 1, leads to
    // ids 302, 103 and 201, and the second, 0, 2, 4, to 300, 102 and 204.
    const int64_t numbers[2][3] = {{2, 3, 1}, {0, 2, 4}};  // first, second, third
    for (const auto& row : numbers) {
        auto* entry = ravlex::New<game::ProfileEntryData>();
        entry->valueA = row[0];
        entry->valueB = row[1];
        entry->valueC = row[2];
        profile->entries->Add(entry);
    }
    // Added to the second entry only. At level 1 of the document, "reach" with 2 gives id 412 and
    // "guard" with 1 gives 420; the level 0 element has neither.
    for (const auto& [name, value] : std::vector<std::pair<const char*, int64_t>>{{"reach", 2}, {"guard", 1}}) {
        auto* named = ravlex::New<game::NamedValueData>();
        named->name = ravlex::StringNew(name);
        named->value = value;
        profile->entries->get_Item(1)->values->Add(named);
    }
    return profile;
}

// The index is the position of the profile entry the value belongs to, so entries of several kinds
// share one index.
std::string Entry(const char* kind, const std::string& text, int index, int id)
{
    return std::string("{\"") + names::EntryKindKey + "\":\"" + kind + "\",\"" + names::EntryTextKey + "\":\"" + text +
           "\",\"" + names::EntryIndexKey + "\":" + std::to_string(index) + ",\"" + names::EntryConfigIdKey +
           "\":" + std::to_string(id) + "}";
}

TEST_F(AnalyticsEventsTest, AFightWithAProfileSendsOneStatisticsEventPerSegmentThenItsEnd)
{
    SignIn();
    auto* data = ravlex::New<game::UserEntryData>();
    data->account = Account(kRivalSession, StatsProfile());
    game::AnalyticsEvents* analytics = Analytics();
    analytics->StartFightTracking(data);
    const std::string fightId = std::string(kSessionDigest) + "_" + kRivalDigest + "_" + std::to_string(kStartTicks);
    // The three items become three statistics events. The middle one isn't completed and still
    // counts.
    for (int i = 0; i < 3; ++i) {
        game::FightItemRecord* item = analytics->AddFightItem();
        EXPECT_EQ(analytics->GetLastFightItem(), item);
        EXPECT_EQ(item->index, i);
        EXPECT_EQ(ravlex::StringToUtf8(item->id), fightId);
        item->completed = i != 1;
        // Gives 10.5, 21 and 31.5. Only the last item's values, 31.5 and number 5, are seen at the
        // end of the test.
        item->damageTotal = 10.5f * static_cast<float>(i + 1);
        item->number1 = i + 3;
    }
    // The profile's 5 becomes 15 in the pending end event, which shows that a change made during
    // the fight reaches the event sent at its end.
    analytics->AddToIntProperty(AnalyticsEventType::FightEnd, T(names::TrackerNumberBKey), 10);
    g_sent.clear();
    // Moves the clock so that the report id, made at the finish, can be told from the fight id,
    // made at the start.
    g_ticks += 1000;
    // RaisedBy gives the text "nothing" when the call returns without an exception.
    EXPECT_EQ(RaisedBy([&] { analytics->FinishFightTracking(); }), "nothing");

    // Entries of kinds 1-3 per profile entry (second, third, first number), then the named values.
    const std::string list = "[" + Entry(names::StatKindText1, "3", 0, 103) + "," +
                             Entry(names::StatKindText2, "1", 0, 201) + "," + Entry(names::StatKindText3, "2", 0, 302) +
                             "," + Entry(names::StatKindText1, "2", 1, 102) + "," +
                             Entry(names::StatKindText2, "4", 1, 204) + "," + Entry(names::StatKindText3, "0", 1, 300) +
                             "," + Entry(names::StatKindText4, "reach:2", 1, 412) + "," +
                             Entry(names::StatKindText4, "guard:1", 1, 420) + "]";
    // Ties the event to its fight through the fight id. The index is null in each, and since
    // neither the profile nor the clock changes during the finish, the three events are equal.
    const std::string stats = std::string(names::AnalyticsEventTypeProfileStats) + " {\"" + names::StatsFightIdKey +
                              "\":\"" + fightId + "\",\"" + names::StatsIndexKey + "\":null,\"" +
                              names::StatsListKey + "\":" + list + ",\"" + names::StatsReportIdKey + "\":\"" +
                              kSessionDigest + "_" + std::to_string(kStartTicks + 1000) + "\"}";
    const std::string end = std::string(names::AnalyticsEventTypeFightEnd) + " " +
                            Header(fightId, names::FightStartText1, kRivalDigest, "1", "15", true);
    // The order counts too: the statistics go out first and the end of the fight last.
    EXPECT_EQ(Events(), (std::vector<std::string>{stats, stats, stats, end}));
    // The last item's record stays pending, never sent.
    const std::string item = Json(analytics->GetPendingEvent(AnalyticsEventType::FightItem));
    // The item is at index 2 and holds the values set in the loop; those the test didn't set are
    // sent as zero or false.
    EXPECT_EQ(item, std::string("{\"") + names::ItemIdKey + "\":\"" + fightId + "\",\"" + names::ItemFlag1Key +
                        "\":true,\"" + names::ItemIndexKey + "\":2,\"" + names::ItemValue1Key + "\":31.5,\"" +
                        names::ItemValue2Key + "\":0.0,\"" + names::ItemValue3Key + "\":0.0,\"" + names::ItemFlag2Key +
                        "\":false,\"" + names::ItemNumber1Key + "\":5,\"" + names::ItemNumber2Key + "\":0,\"" +
                        names::ItemNumber3Key + "\":0,\"" + names::ItemNumber4Key + "\":0,\"" +
                        names::ItemNumber5Key + "\":0,\"" + names::ItemNumber6Key + "\":0}");
}

TEST_F(AnalyticsEventsTest, AFightWithoutItemsOrProfileSendsOnlyItsEnd)
{
    // The player's own profile has statistics to report, yet none are sent: they come from the
    // profile kept by the tracker, and a default start keeps none.
    SignIn(StatsProfile());
    game::AnalyticsEvents* analytics = Analytics();
    analytics->StartFightTracking(nullptr);
    g_sent.clear();
    analytics->FinishFightTracking();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].rfind(names::AnalyticsEventTypeFightEnd, 0), 0u);
    // A tracker that keeps no profile sends no statistics, items or not.
    analytics->StartFightTrackingFromProfile();
    // Two items, so it is the lack of a profile that holds the statistics back and not an empty
    // list.
    analytics->AddFightItem();
    analytics->AddFightItem();
    g_sent.clear();
    analytics->FinishFightTracking();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].rfind(names::AnalyticsEventTypeFightEnd, 0), 0u);
    // No items: the last one is out of range.
    analytics->StartFightTracking(nullptr);
    EXPECT_NE(RaisedBy([&] { analytics->GetLastFightItem(); }).find("OutOfRange"), std::string::npos);
}

TEST_F(AnalyticsEventsTest, AStatisticsDocumentWithoutTheLookedUpSectionEndsTheFinishAndTheNextFightIsTracked)
{
    SignIn();
    auto* data = ravlex::New<game::UserEntryData>();
    data->account = Account(kRivalSession, StatsProfile());
    // A named value the document has no section for.
    auto* unknown = ravlex::New<game::NamedValueData>();
    unknown->name = T("speed");
    unknown->value = 1;
    // Put in the first entry. The document has no "speed" at this level, so the lookup fails
    // partway through the list.
    data->account->profile->entries->get_Item(0)->values->Add(unknown);
    game::AnalyticsEvents* analytics = Analytics();
    analytics->StartFightTracking(data);
    analytics->AddFightItem();
    g_sent.clear();
    EXPECT_NE(RaisedBy([&] { analytics->FinishFightTracking(); }).find("KeyNotFoundException"), std::string::npos);
    // The list is built before anything is sent, so the failure holds back the statistics and the
    // end event alike.
    EXPECT_TRUE(g_sent.empty());
    analytics->StartFightTracking(nullptr);
    analytics->AddFightItem();
    analytics->FinishFightTracking();
    const std::vector<std::string> events = Events();
    // Only the new fight's start and end are here; nothing left over from the failed fight is sent
    // along with them.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind(names::AnalyticsEventTypeFightStart, 0), 0u);
    EXPECT_EQ(events[1].rfind(names::AnalyticsEventTypeFightEnd, 0), 0u);
}

TEST_F(AnalyticsEventsTest, IdsMadeInOneTickForOneUserAndPartAreEqual)
{
    SignIn();
    // An id is made of the user, the part and the time, with no counter, so two calls within one
    // tick can't be told apart.
    EXPECT_EQ(ravlex::StringToUtf8(game::FightTracker::MakeId(T("p"))),
              ravlex::StringToUtf8(game::FightTracker::MakeId(T("p"))));
    // The report's id has no middle part, only the digest and the ticks.
    EXPECT_EQ(ravlex::StringToUtf8(game::ProfileStatsBuilder::MakeId()),
              std::string(kSessionDigest) + "_" + std::to_string(kStartTicks));
    // A single tick, 100 ns, is enough to make the ids differ.
    g_ticks += 1;
    EXPECT_EQ(ravlex::StringToUtf8(game::FightTracker::MakeId(T("p"))),
              std::string(kSessionDigest) + "_p_" + std::to_string(kStartTicks + 1));
}

TEST_F(AnalyticsEventsTest, APurchaseSendsItsResourceEventThenTheUpgradeReferringToIt)
{
    SignIn();
    game::PrefsStore* store = Store();
    store->SetValue(T(names::kPrefCommonCurrency), ravlex::BoxValue(int32_t{40}));
    // The item's level is stored under the item's own name, so this starts the upgrade at level 1.
    store->SetValue(T(names::kItemUpgradeA), ravlex::BoxValue(int32_t{1}));
    game::ItemCatalog* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
    // Done after the catalogue is made, so the refused purchases below have no opener to call.
    game::ItemCatalog::SetShortfallOpener(nullptr);
    // The clock stands still throughout the test, so every purchase gets this same id.
    const std::string id = std::string(kSessionDigest) + "_" + std::to_string(kStartTicks);
    // Takes the level after the attempt, which the event sends as its amount.
    const auto resource = [&](int level) {
        return std::string(names::AnalyticsEventTypeResourceChange) + " {\"" + names::ResourceIdKey + "\":\"" + id +
               "\",\"" + names::ResourceListKey + "\":[{\"" + names::ResourceEntryNameKey + "\":\"" +
               names::kItemUpgradeA + "\",\"" + names::ResourceEntrySecondKey + "\":null,\"" +
               names::ResourceEntryAmountKey + "\":" + std::to_string(level) + "}]}";
    };
    // Refers to the resource event through the shared id, so the resource event has to come first.
    // The price is the one asked, also when the purchase was refused.
    const auto upgrade = [&](int price, bool success) {
        return std::string(names::AnalyticsEventTypeItemUpgrade) + " {\"" + names::UpgradeItemKey + "\":\"" +
               names::kAnalyticsItemPrefix + names::kItemUpgradeA + "\",\"" + names::UpgradeLinkedIdKey + "\":\"" +
               id + "\",\"" + names::UpgradeCommonPriceKey + "\":" + std::to_string(price) + ",\"" +
               names::UpgradeFlagKey + "\":" + (success ? "true" : "false") + ",\"" + names::UpgradeDetailKey +
               "\":\"" + names::kAnalyticsPurchaseContext + "\"}";
    };
    // Level 1 costs 23 of the 40: bought, the item now at level 2.
    EXPECT_TRUE(catalog->TryBuy(T(names::kItemUpgradeA)));
    // The level is the new one, 2, while the price, 23, is that of the level it was bought at.
    EXPECT_EQ(Events(), (std::vector<std::string>{resource(2), upgrade(23, true)}));
    game::AnalyticsEvents* analytics = Analytics();
    // 40 less the price of 23.
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kAnalyticsBalanceCommon))), "17");
    // The spent total was added before the events, whose refresh read the store's total: counted once.
    EXPECT_EQ(store->GetInt(T(names::kStatSpentCommon)), 23);
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kStatSpentCommon))), "23");
    // Level 2 costs 47 of the 17 left: refused, reported with success false at the level it holds.
    g_sent.clear();
    EXPECT_FALSE(catalog->TryBuy(T(names::kItemUpgradeA)));
    EXPECT_EQ(Events(), (std::vector<std::string>{resource(2), upgrade(47, false)}));
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kAnalyticsBalanceCommon))), "17");
    // An item never bought reports level 0, and the report leaves the store without a key for it.
    g_sent.clear();
    EXPECT_FALSE(catalog->TryBuy(T("banner")));
    // A refused purchase also sends both events; the 17 left are far below the banner's price of
    // 500.
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_NE(Events()[0].find(std::string("\"") + names::ResourceEntryAmountKey + "\":0}"), std::string::npos);
    // Null shows that reading the level for the report didn't write a 0 into the store.
    EXPECT_EQ(store->GetString(T("banner")), nullptr);
    // Signed out, a purchase is still applied and reports nothing.
    game::OnlineManager::StoreAccount(nullptr);
    store->SetValue(T(names::kPrefCommonCurrency), ravlex::BoxValue(int32_t{100}));
    g_sent.clear();
    EXPECT_TRUE(catalog->TryBuy(T(names::kItemUpgradeA)));
    // 100 covers the level 2 price of 47, so the item moves on to level 3 although no account is
    // stored.
    EXPECT_EQ(store->GetInt(T(names::kItemUpgradeA)), 3);
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(AnalyticsEventsTest, AGrantSetsTheGrantedTotalAndTheBalanceAmongTheCommonProperties)
{
    SignIn();
    game::PrefsStore* store = Store();
    store->SetValue(T(names::kPrefCommonCurrency), ravlex::BoxValue(int32_t{40}));
    // A total from earlier grants, which shows that the new grant is added to it and doesn't
    // replace it.
    store->SetValue(T(names::kStatGrantedCommon), ravlex::BoxValue(int32_t{4}));
    game::ItemCatalog* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
    game::ItemCatalog::SetShortfallOpener(nullptr);
    // 40 less the price 5, then the grant of 30; the granted total 4 + 30.
    EXPECT_TRUE(catalog->TryBuy(T("boost_coins")));
    EXPECT_EQ(store->GetInt(T(names::kPrefCommonCurrency)), 65);
    game::AnalyticsEvents* analytics = Analytics();
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kStatGrantedCommon))), "34");
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kAnalyticsBalanceCommon))), "65");
    // Both events went with those values.
    std::vector<std::string> commons;
    for (const std::string& line : g_sent)
        if (line.rfind("common ", 0) == 0)
            commons.push_back(line);
    // One set of common properties per event sent, as each send refreshes them and passes them on
    // first.
    ASSERT_EQ(commons.size(), 2u);
    for (const std::string& common : commons) {
        EXPECT_NE(common.find(std::string("\"") + names::kStatGrantedCommon + "\":34"), std::string::npos) << common;
        EXPECT_NE(common.find(std::string("\"") + names::kAnalyticsBalanceCommon + "\":65"), std::string::npos)
            << common;
    }
    // Signed out, the grant is still applied and no common property changes.
    game::OnlineManager::StoreAccount(nullptr);
    EXPECT_TRUE(catalog->TryBuy(T("boost_coins")));
    // 65 - 5 + 30 = 90, and the granted total goes from 34 to 64. The common properties checked
    // below stay at 34 and 65, since they follow the store only while an account is there.
    EXPECT_EQ(store->GetInt(T(names::kPrefCommonCurrency)), 90);
    EXPECT_EQ(store->GetInt(T(names::kStatGrantedCommon)), 64);
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kStatGrantedCommon))), "34");
    EXPECT_EQ(Json(analytics->GetCommon(T(names::kAnalyticsBalanceCommon))), "65");
}

TEST_F(AnalyticsEventsTest, SigningInMakesTheAnalyticsComponent)
{
    const std::string path = std::string(names::kManagerPathPrefix) + "AnalyticsEvents";
    TavixEngine::GameObject* before = TavixEngine::GameObject::Find(T(path.c_str()));
    // The component may exist already, so it is removed first; otherwise finding it later would
    // prove nothing about signing in.
    if (TavixEngine::Alive(before))
        TavixEngine::Object::DestroyImmediate(before, false);
    // Signing out makes nothing.
    game::OnlineManager::StoreAccount(nullptr);
    EXPECT_FALSE(TavixEngine::Alive(TavixEngine::GameObject::Find(T(path.c_str()))));
    SignIn();
    TavixEngine::GameObject* made = TavixEngine::GameObject::Find(T(path.c_str()));
    ASSERT_TRUE(TavixEngine::Alive(made));
    // The object's name alone doesn't show what it carries, so the component is looked up by its
    // type as well.
    EXPECT_NE(made->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<game::AnalyticsEvents>())), nullptr);
}

TEST_F(AnalyticsEventsTest, TheUpgradePriceGoesUnderThePayingCurrencysKey)
{
    SignIn();
    struct PriceCase {
        const char* currency;
        float price;
        std::string priceProperties;
    };
    // The price is cut towards zero, neither rounded nor floored: 12.9 gives 12 and -3.7 gives -3.
    // A currency that is neither of the two known ones sends two other price keys, both null, and
    // the amount isn't sent.
    const PriceCase cases[] = {
        {names::kPrefPremiumCurrency, 12.9f, std::string("\"") + names::UpgradePremiumPriceKey + "\":12"},
        {names::kPrefCommonCurrency, -3.7f, std::string("\"") + names::UpgradeCommonPriceKey + "\":-3"},
        {"tickets", 5.0f,
         std::string("\"") + names::UpgradeOtherPriceKeyA + "\":null,\"" + names::UpgradeOtherPriceKeyB + "\":null"},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.currency);
        g_sent.clear();
        // Built and sent directly, without the catalogue, so the currency and price can be ones
        // that no item in the test's catalogue has.
        ravlex::New<game::ItemUpgradeEvent>(T("item_x"), T(c.currency), true, T("d"), T("link"), c.price)->Send();
        EXPECT_EQ(Events(), (std::vector<std::string>{std::string(names::AnalyticsEventTypeItemUpgrade) + " {\"" +
                                                      names::UpgradeItemKey + "\":\"item_x\",\"" +
                                                      names::UpgradeLinkedIdKey + "\":\"link\"," + c.priceProperties +
                                                      ",\"" + names::UpgradeFlagKey + "\":true,\"" +
                                                      names::UpgradeDetailKey + "\":\"d\"}"}));
    }
}

} // namespace analytics_test
