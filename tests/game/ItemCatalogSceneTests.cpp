// The item catalogue against an items document, a default progress document and a rank table of the test's own: the
// price of each kind of item, the payment in its currency and the effects it applies, the spent totals, the premium
// purchase that waits for the backend's confirmation, the stat and cap queries and the timed boosts.
#include "game/services/ItemCatalog.h"

#include "game/services/tests/JsonTestSupport.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/EventHub.h"
#include "game/services/FightPause.h"
#include "game/services/JsonValueNode.h"
#include "game/services/PrefsStore.h"
#include "game/services/RegenTracker.h"

#include "scripting/PlayerPrefsBindings.h"
#include "scripting/ScriptBindings.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace catalog_test {

// The running fight as the catalogue sees it: its continues taken and its collected premium currency.
struct FightStandIn : TavixEngine::MonoBehaviour, game::FightPause, game::FightContinues {
    FightStandIn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightStandIn, TavixEngine::MonoBehaviour)
    int32_t continues = 0;
    // Counts towards a continue on top of the stored balance, without being part of that balance.
    int32_t collected = 0;
    // The pause half does nothing here. It is the interface through which the fight is registered;
    // the tests vary just the two numbers below it.
    bool IsPaused() override { return false; }
    void OpenPauseMenu() override {}
    int32_t GetContinuesUsed() override { return continues; }
    int32_t GetPremiumCollected() override { return collected; }
};

} // namespace catalog_test

RAVLEX_DECLARE_CLASS(catalog_test::FightStandIn)

namespace catalog_test {

using json_test::RaisedBy;
using json_test::S;
using json_test::U8;

// Every price and value differs, so one read from the wrong item, level or member shows.
const char* const kItems =
    R"({"upgrade_damage":{"currency":"coins","levelled":"true","effects":"level_up","required_rank":"1","levels":[)"
    R"({"level_price":11,"value":1.5,"required_rank":0,"level":1},{"level_price":23,"value":2.5,"required_rank":0,)"
    R"("level":2},{"level_price":47,"value":4,"required_rank":1,"level":3},{"value":7,"required_rank":2}]},)"
    R"("upgrade_armour":{"currency":"coins","levelled":"true","effects":"level_up","levels":[)"
    R"({"level_price":5,"value":0.25,"required_rank":0,"level":1},{"value":0.5,"required_rank":1}]},)"
    R"("capacity":{"currency":"coins","levelled":"true","kind":"capacity","levels":[)"
    R"({"level_price":30,"value":4,"required_rank":0,"level":1},{"value":6,"required_rank":0}]},)"
    R"("power_charge":{"currency":"coins","kind":"power_charge","levels":[{"price":3},{"price":4},{"price":6},)"
    R"({"price":9},{"price":13},{"price":15}]},)"
    R"("profile_strike":{"currency":"gems","levelled":"true","levels":[{"level_price":2,"required_rank":0,"level":1},)"
    R"({"level_price":5,"required_rank":0,"level":2},{"level_price":9,"required_rank":1,"level":3}]},)"
    R"("profile_boost_attack":{"currency":"gems","price":3,"value":1.75},)"
    R"("boost_shield":{"currency":"coins","effects":"unlock","price":17,"value":2},)"
    R"("boost_health":{"currency":"coins","effects":"unlock","price":19,"value":30},)"
    R"("boost_power_time":{"currency":"coins","price":21,"value":10},"boost_damage":{"value":3},)"
    R"("rate_reward":{"currency":"coins","effects":"grant_coins","grant_amount":40,"price":0},)"
    R"("gear_first":{"currency":"gems","levelled":"true","effects":"level_up","levels":[{"level_price":6},)"
    R"({"level_price":8}]},)"
    R"("continue":{"currency":"gems","levels":[{"level_price":2},{"level_price":4}]}})";
// The starting point for the expected numbers below: 100 coins, 20 gems and 2 charges, with
// numbers and flags held as text. upgrade_armour and gear_first are left out on purpose of these
// defaults' coverage: a value without a default reads as 0.
const char* const kDefaults = R"({"version":"1","coins":"100","gems":"20","rank":"0","upgrade_damage":"0",)"
                              R"("capacity":"0","power_charges":"2",)"
                              R"("boost_slots":["False","False","False","False","False"]})";
// The position in this list is the rank: rank 1 has the value 8.
const char* const kRanks = R"([{"points_needed":"10","value":"3"},{"points_needed":"20","value":"8"},)"
                           R"({"points_needed":"0","value":"15"}])";

// Stands in for the machine's preferences. It is static because the functions of the store capture
// nothing.
std::map<std::string, std::string>& Prefs()
{
    static std::map<std::string, std::string> prefs;
    return prefs;
}
ScriptPreferenceStore MemoryPreferences()
{
    ScriptPreferenceStore store;
    store.setString = [](const std::string& key, const std::string& value) {
        Prefs()[key] = value;
        return true;
    };
    store.getString = [](const std::string& key, const std::string& fallback) {
        // A missing key gives the caller's fallback and adds no entry, as operator[] would; hasKey
        // must go on answering false for it.
        const auto found = Prefs().find(key);
        return found != Prefs().end() ? found->second : fallback;
    };
    store.hasKey = [](const std::string& key) { return Prefs().count(key) == 1; };
    store.deleteKey = [](const std::string& key) { Prefs().erase(key); };
    return store;
}

// What the seams and the hub heard.
struct Heard {
    std::vector<std::string> events;
    // The currency texts with which the popup for a missing amount was asked for.
    std::vector<std::string> shortfalls;
    // The new balances asked of the backend, in order: the balance left after the price, not the
    // price.
    std::vector<int32_t> balances;
    // The callback of the latest request. A test plays the backend by invoking it, and a new
    // request overwrites it, so a test that needs an earlier one has to copy it first.
    game::BackendCallback* reply = nullptr;
    std::vector<std::string> callbacks;
};
Heard& Seen()
{
    static Heard heard;
    return heard;
}
// Returns the pointer by reference, so SetUp can put a new profile in place while the source given
// to the catalogue stays a lambda without captures.
game::PlayerProfileData*& TheProfile()
{
    static game::PlayerProfileData* profile = nullptr;
    return profile;
}
// The time in ticks that the catalogue sees once a test installs it as the clock's source; it
// moves just when a test adds to it.
int64_t& Clock()
{
    static int64_t ticks = 0;
    return ticks;
}

class ItemCatalogTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        SetScriptPreferenceStore(MemoryPreferences());
        Prefs().clear();
        game::EventHub::PermanentEvents()->Clear();
        game::EventHub::Cleanup();
        Seen() = Heard();
        // Both events go into one list, so a test can check their order as well as their number.
        for (const char* event : {game::names::kEventPurchaseApplied, game::names::kEventConsumablesChanged}) {
            game::EventHub::AddHandler(S(event),
                                       game::EventCallback::Bind([event] { Seen().events.push_back(event); }));
        }
        TheProfile() = ravlex::New<game::PlayerProfileData>();
        game::ItemCatalog::SetProfileSource([] { return TheProfile(); });
        // Records the request and answers nothing, which leaves a premium purchase pending until
        // the test invokes the reply.
        game::ItemCatalog::SetBalanceChanger([](int32_t balance, game::BackendCallback* reply) {
            Seen().balances.push_back(balance);
            Seen().reply = reply;
        });
        game::ItemCatalog::SetShortfallOpener(
            [](ravlex::String* currency) { Seen().shortfalls.push_back(U8(currency)); });
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        // These seams are static and outlive the fixture. Left in place, they would lead a later
        // test into this one's profile and records. The clock is reset for all tests, also those
        // that never replaced it.
        game::ItemCatalog::SetProfileSource(nullptr);
        game::ItemCatalog::SetBalanceChanger(nullptr);
        game::ItemCatalog::SetShortfallOpener(nullptr);
        ravlex::SetUtcNowTicksSource(nullptr);
        game::EventHub::Cleanup();
        SetScriptPreferenceStore({});
        ScriptSceneTest::TearDown();
    }

    // A fresh store from the defaults with the given values set, and the catalogue on it.
    game::ItemCatalog* Catalog(const std::map<std::string, int32_t>& values = {})
    {
        // A test may build several catalogues; without this, texts saved by an earlier one could
        // reach the new store.
        Prefs().clear();
        store = ravlex::New<game::PrefsStore>();
        store->Load(S(kDefaults), S(kRanks));
        // The given values are set after the defaults are loaded, so they win over them.
        for (const auto& [key, value] : values)
            store->SetValue(S(key.c_str()), ravlex::BoxValue(value));
        auto* catalog = ravlex::New<game::ItemCatalog>();
        catalog->Load(S(kItems), S(kRanks), store);
        // Copies the stored gems into the catalogue's cache, so this has to follow the values
        // above. A later change to the stored gems doesn't move the cache.
        catalog->LoadPremiumBalance();
        return catalog;
    }
    int32_t Stored(const char* key) { return store->GetInt(S(key)); }
    // The catalogue's log lines since the last call.
    std::vector<std::string> Logged()
    {
        std::vector<std::string> lines;
        // The engine's other lines are dropped by the prefix, and a line is cut at its first line
        // break so that appended text doesn't matter.
        for (const std::string& text : log->Texts())
            if (text.rfind("ItemCatalog: ", 0) == 0)
                lines.push_back(text.substr(0, text.find('\n')));
        // The old capture has to end before the new one begins. Assigning the new one directly
        // would construct it while the old one is still active.
        log.reset();
        log = std::make_unique<LogCapture>();
        return lines;
    }
    // The balance comes first, then the price. The balance is the stored one, even where the
    // decision was made on another amount, such as the premium cache or the collected currency.
    static std::string Failed(int balance, int price)
    {
        return std::string(game::names::kLogBuyFailedPrefix) + std::to_string(balance) +
               game::names::kLogBuyFailedMiddle + std::to_string(price);
    }

    // Null until Catalog() is called, and replaced by each call; Stored() reads the latest store.
    game::PrefsStore* store = nullptr;
    std::unique_ptr<LogCapture> log;
};

using Values = std::map<std::string, int32_t>;
using Texts = std::vector<std::string>;
const char* const kApplied = game::names::kEventPurchaseApplied;
const char* const kConsumables = game::names::kEventConsumablesChanged;

TEST_F(ItemCatalogTest, EachKindOfItemIsPricedPaidAndAppliedFromTheDocument)
{
    struct PurchaseCase {
        const char* name;
        Values setup;
        const char* item;
        bool bought;
        // Just the keys listed are checked, so a case names the values it is about.
        Values after;  // stored values after the purchase
        Texts events;
        Texts logged;
        Texts shortfalls;
    };
    // The stored number is the index of the entry bought next: upgrade_damage at 2 pays levels[2],
    // 47, and power_charges at 2 pays levels[2], 6, leaving 94 coins. The cap on charges is the
    // value of the capacity item at its own level: at level 0 that is 4, so 4 charges are full.
    // Such a refusal logs a second line with price 0, and opens no popup.
    const PurchaseCase cases[] = {
        {"a levelled item at stored level 2 costs the price of entry 2", {{"upgrade_damage", 2}}, "upgrade_damage",
         true, {{"coins", 100 - 47}, {"upgrade_damage", 3}, {"common_total_a", 47}}, {kApplied}, {}, {}},
        {"a price equal to the balance leaves 0", {{"upgrade_damage", 2}, {"coins", 47}}, "upgrade_damage", true,
         {{"coins", 0}, {"upgrade_damage", 3}, {"common_total_a", 47}}, {kApplied}, {}, {}},
        {"a price one above the balance fails and counts nothing as spent", {{"upgrade_damage", 2}, {"coins", 46}},
         "upgrade_damage", false, {{"coins", 46}, {"upgrade_damage", 2}, {"common_total_a", 0}}, {},
         {Failed(46, 47)}, {"coins"}},
        {"a fixed-price item by the marker unlocks its slot", {}, "boost_shield", true,
         {{"coins", 100 - 17}, {"common_total_a", 17}}, {kApplied}, {}, {}},
        {"the consumable below its cap is priced by the count", {{"power_charges", 2}}, "power_charge", true,
         {{"coins", 100 - 6}, {"power_charges", 3}}, {kApplied}, {}, {}},
        {"the consumable at its cap is refused without payment or popup", {{"power_charges", 4}}, "power_charge",
         false, {{"coins", 100}, {"power_charges", 4}, {"common_total_a", 0}}, {},
         {game::names::kLogConsumableFull, Failed(100, 0)}, {}},
        {"the grant adds its coins to the balance and the granted total", {}, "rate_reward", true,
         {{"coins", 140}, {"common_total_b", 40}, {"common_total_a", 0}}, {kApplied}, {}, {}},
        {"a capacity item rises a level and tells of the consumables", {}, "capacity", true,
         {{"coins", 70}, {"capacity", 1}}, {kConsumables, kApplied}, {}, {}},
        {"a stored level past the document's level entries is priced 0 through the placeholders",
         {{"upgrade_armour", 2}}, "upgrade_armour", true,
         {{"coins", 100}, {"upgrade_armour", 3}, {"common_total_a", 0}}, {kApplied}, {}, {}},
    };
    for (const PurchaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        game::ItemCatalog* catalog = Catalog(c.setup);
        // Cleared after the catalogue is built, and the log emptied by the unused call below, so a
        // case sees its own purchase and nothing from the set-up.
        Seen() = Heard();
        Logged();
        EXPECT_EQ(catalog->TryBuy(S(c.item)), c.bought);
        for (const auto& [key, value] : c.after)
            EXPECT_EQ(Stored(key.c_str()), value) << key;
        EXPECT_EQ(Seen().events, c.events);
        EXPECT_EQ(Logged(), c.logged);
        EXPECT_EQ(Seen().shortfalls, c.shortfalls);
        // Holds for the refused cases too: the name is noted whether or not the purchase succeeds.
        EXPECT_EQ(U8(catalog->lastItemName), c.item);
    }
    game::ItemCatalog* catalog = Catalog();
    catalog->TryBuy(S("boost_shield"));
    // The list of slots holds bare flags, so the item's name has to lead to its own position; the
    // second check shows that the neighbour's flag was not set.
    EXPECT_TRUE(store->GetSlotFlag(S("boost_slots"), S("boost_shield")));
    EXPECT_FALSE(store->GetSlotFlag(S("boost_slots"), S("boost_health")));
}

TEST_F(ItemCatalogTest, ProfileItemsArePaidFromThePremiumCacheAndChangeTheProfile)
{
    game::ItemCatalog* catalog = Catalog();
    // The level of profile_strike lives in the profile, not in the store. At 1 the price is
    // levels[1], 5, so the cache falls from 20 to 15.
    TheProfile()->level3 = 1;
    EXPECT_TRUE(catalog->TryBuy(S("profile_strike")));
    EXPECT_EQ(TheProfile()->level3, 2);
    EXPECT_EQ(catalog->GetPremiumBalance(), 20 - 5);
    EXPECT_EQ(Stored("gems"), 20);  // only the cache until it is stored
    EXPECT_EQ(Stored("premium_total_a"), 5);
    EXPECT_EQ(U8(catalog->lastCurrencyKey), "gems");
    // Unlike gear_first in the next test, a profile item is applied at once, without a request to
    // the backend.
    EXPECT_TRUE(Seen().balances.empty());
    catalog->StorePremiumBalance();
    EXPECT_EQ(Stored("gems"), 15);

    // Above the cache: refused, the popup with the premium currency's text.
    catalog->premiumBalanceCache = 8;
    Logged();
    EXPECT_FALSE(catalog->TryBuy(S("profile_strike")));
    EXPECT_EQ(TheProfile()->level3, 2);
    EXPECT_EQ(Logged(), Texts{Failed(15, 9)});
    EXPECT_EQ(Seen().shortfalls, Texts{"gems"});

    // A negative cache is stored as 0.
    catalog->premiumBalanceCache = -4;
    catalog->StorePremiumBalance();
    EXPECT_EQ(Logged(), Texts{std::string(game::names::kLogNegativeBalancePrefix) + "-4"});
    EXPECT_EQ(catalog->GetPremiumBalance(), 0);
    EXPECT_EQ(Stored("gems"), 0);
}

TEST_F(ItemCatalogTest, APremiumPurchaseIsAppliedOnlyWhenTheBackendConfirmsTheBalance)
{
    game::ItemCatalog* catalog = Catalog();
    Texts& callbacks = Seen().callbacks;
    auto note = [](const char* what) {
        return game::CatalogCallback::Bind([what] { Seen().callbacks.push_back(what); });
    };
    // True here means that the request was sent. The price is levels[0], 6, so 14 is asked for,
    // and until the reply comes the store, the level and the events stay as they were.
    EXPECT_TRUE(catalog->TryBuyWithCallbacks(S("gear_first"), note("first ok"), note("first failed")));
    EXPECT_EQ(Seen().balances, std::vector<int32_t>{20 - 6});
    EXPECT_EQ(Stored("gems"), 20);
    EXPECT_EQ(Stored("gear_first"), 0);
    EXPECT_TRUE(Seen().events.empty());

    // The balance the backend confirms is stored, not the one asked for; then the purchase is applied.
    Logged();
    // The confirmed 13 differs from the requested 14 so that the two can be told apart. The spent
    // total rises by the price, 6, and not by the 7 that the stored balance fell.
    Seen().reply->Invoke(1, game::BackendReply::Create(S(R"({"error":false,"data":13})")));
    EXPECT_EQ(Stored("gems"), 13);
    EXPECT_EQ(Stored("gear_first"), 1);
    EXPECT_EQ(Stored("premium_total_a"), 6);
    EXPECT_EQ(callbacks, Texts{"first ok"});
    EXPECT_EQ(Seen().events, Texts{kApplied});
    EXPECT_EQ(Logged(), Texts{std::string(game::names::kLogPremiumSpendOk) + "13"});

    // Two purchases before the reply: it runs the callbacks stored last. An error applies nothing.
    callbacks.clear();
    // Nothing is reserved while a request is open: both purchases start from the stored 13 and the
    // level 1 price of 8, so both ask for 5.
    catalog->TryBuyWithCallbacks(S("gear_first"), note("second ok"), note("second failed"));
    game::BackendCallback* firstReply = Seen().reply;
    catalog->TryBuyWithCallbacks(S("gear_first"), note("third ok"), note("third failed"));
    EXPECT_EQ(Seen().balances, (std::vector<int32_t>{14, 13 - 8, 13 - 8}));
    firstReply->Invoke(0, game::BackendReply::Create(S(R"({"error":true,"data":"refused"})")));
    EXPECT_EQ(callbacks, Texts{"third failed"});
    EXPECT_EQ(Stored("gems"), 13);
    EXPECT_EQ(Stored("gear_first"), 1);
    EXPECT_EQ(Stored("premium_total_a"), 6);
    EXPECT_EQ(Logged(), Texts{game::names::kLogPremiumSpendFailed});

    // A success without a record is an error, and nothing is applied: no reply, or a reply without its data.
    EXPECT_NE(RaisedBy([&] { Seen().reply->Invoke(1, nullptr); }), "nothing");
    EXPECT_NE(RaisedBy([&] { Seen().reply->Invoke(1, game::BackendReply::Create(S(R"({"error":false})"))); }),
              "nothing");
    EXPECT_EQ(Stored("gear_first"), 1);
    EXPECT_EQ(Stored("gems"), 13);
    EXPECT_EQ(Stored("premium_total_a"), 6);

    // Above the balance nothing is asked of the backend.
    Seen().balances.clear();
    // The price is 8 and the stored balance now 7. The cache was not reloaded, so this shows that
    // the item is checked against the store, unlike the profile items.
    store->SetValue(S("gems"), ravlex::BoxValue(7));
    EXPECT_FALSE(catalog->TryBuy(S("gear_first")));
    EXPECT_TRUE(Seen().balances.empty());
}

TEST_F(ItemCatalogTest, StatsAndCapsReadTheStoredLevelsAndTheRank)
{
    game::ItemCatalog* catalog = Catalog({{"rank", 1}, {"upgrade_damage", 2}});
    struct StatCase {
        const char* name;
        float value;
    };
    // "rank_value" looks the rank up in the rank table, 8 at rank 1, while "rank" is the stored
    // number itself. A levelled item gives the value of its current entry: upgrade_damage at 2
    // gives 4, and upgrade_armour, never stored, gives entry 0, 0.25. A fixed item gives its own
    // value, and an unknown name 0.
    const StatCase stats[] = {{"rank_value", 8},    {"rank", 1},           {"upgrade_damage", 4},
                              {"upgrade_armour", 0.25f}, {"boost_health", 30}, {"profile_boost_attack", 1.75f},
                              {"no_such_stat", 0}};
    for (const StatCase& s : stats)
        EXPECT_FLOAT_EQ(catalog->GetStatValue(S(s.name)), s.value) << s.name;
    // The number is an index from 0, not the "level" member: 1 gives the second entry. Past the
    // end the text is null and the number 0, with no error.
    EXPECT_EQ(U8(catalog->GetLevelText(S("upgrade_damage"), 1)), "2.5");
    EXPECT_EQ(catalog->GetLevelText(S("upgrade_damage"), 9), nullptr);
    EXPECT_FLOAT_EQ(catalog->GetLevelValue(S("upgrade_armour"), 5), 0);
    // The field arrives boxed as a float although the document writes 47 without a fraction;
    // unboxing has to name that exact type.
    EXPECT_FLOAT_EQ(ravlex::UnboxValue<float>(catalog->GetLevelField(S("upgrade_damage"), 2, S("level_price"))), 47);

    // The cap of a rank: the largest level number among its entries.
    EXPECT_EQ(catalog->GetMaxLevelForRank(S("upgrade_damage"), 0), 2);
    EXPECT_EQ(catalog->GetMaxLevelForRank(S("upgrade_damage"), 1), 3);
    EXPECT_EQ(catalog->GetMaxLevelForRank(S("upgrade_damage"), 2), 0);
    EXPECT_EQ(catalog->GetMaxLevelForCurrentRank(S("upgrade_damage")), 3);
    EXPECT_FALSE(catalog->IsLockedByRank(S("upgrade_damage")));
    // The item asks for rank 1, and so does its entry at index 2, so it is open at rank 1 and
    // locked at 0. The lower rank also lowers the cap to 2, which the stored level 2 has already
    // reached.
    catalog->SetRank(0);
    EXPECT_TRUE(catalog->IsLockedByRank(S("upgrade_damage")));
    EXPECT_TRUE(catalog->IsAtLevelCap(S("upgrade_damage"), S("local")));
    // One item of the group at its cap is enough for a false answer, whatever the others have.
    EXPECT_FALSE(catalog->NoneAtLevelCap(S("local")));
    catalog->SetUpgradeALevel(1);
    EXPECT_FALSE(catalog->IsAtLevelCap(S("upgrade_damage"), S("local")));
    // The armour at 0 is below its rank-0 cap of 1; the capacity at 0 below its 1.
    EXPECT_TRUE(catalog->NoneAtLevelCap(S("local")));
    catalog->SetUpgradeBLevel(1);
    EXPECT_FALSE(catalog->NoneAtLevelCap(S("local")));

    // The profile group reads the profile's levels; strike's rank-0 cap is 2.
    TheProfile()->level3 = 1;
    EXPECT_FALSE(catalog->IsAtLevelCap(S("profile_strike"), S("profile_")));
    TheProfile()->level3 = 2;
    EXPECT_TRUE(catalog->IsAtLevelCap(S("profile_strike"), S("profile_")));
    EXPECT_FALSE(catalog->NoneAtLevelCap(S("profile_")));

    // Items by their effects text, in the document's order.
    ravlex::List<game::JsonValueNode*>* unlocking = catalog->ItemsWithEffect(S("unlock"));
    ASSERT_EQ(unlocking->Count(), 2);
    // Compared by address: the list holds the document's own nodes, not copies. boost_power_time
    // has no effects text and so is not among them.
    EXPECT_EQ(unlocking->get_Item(0), catalog->items->GetByKey(S("boost_shield")));
    EXPECT_EQ(unlocking->get_Item(1), catalog->items->GetByKey(S("boost_health")));
    EXPECT_EQ(catalog->GetContinuePrice(), 2);
    EXPECT_EQ(U8(game::ItemCatalog::LevelsKey()), "levels");
}

TEST_F(ItemCatalogTest, ABoostBoughtTwiceExpiresADayAfterTheSecondPurchase)
{
    game::ItemCatalog* catalog = Catalog();
    // A fixed time makes the expiry an exact number. The clock counts ticks and the profile's
    // expiry is in Unix seconds, hence the conversion through the epoch.
    const int64_t start = 1893456000;  // 2030-01-01T00:00:00Z
    Clock() = ravlex::DateTime::kUnixEpochTicks + start * ravlex::TimeSpan::kTicksPerSecond;
    ravlex::SetUtcNowTicksSource([] { return Clock(); });
    EXPECT_TRUE(catalog->TryBuy(S("profile_boost_attack")));
    Clock() += 3600 * ravlex::TimeSpan::kTicksPerSecond;
    EXPECT_TRUE(catalog->TryBuy(S("profile_boost_attack")));
    ravlex::List<game::NameEntryData*>* timed = TheProfile()->timedItems;
    ASSERT_EQ(timed->Count(), 1);
    EXPECT_EQ(U8(timed->get_Item(0)->name), "profile_boost_attack");
    // The second purchase sets the expiry anew, a day from its own time. Adding a day to the first
    // expiry would give start + 172800, and keeping the first would give start + 86400.
    EXPECT_EQ(timed->get_Item(0)->expiry, start + 3600 + 86400);
    // The second purchase is paid in full although the first boost had 23 hours left.
    EXPECT_EQ(catalog->GetPremiumBalance(), 20 - 3 - 3);
    EXPECT_EQ(Seen().events, (Texts{kApplied, kApplied}));
}

TEST_F(ItemCatalogTest, UnknownItemsAndTheContinueBuyNothing)
{
    game::ItemCatalog* catalog = Catalog();
    const std::string longName(64 * 1024, 'x');
    // An unknown item is priced 0 through the placeholders: bought for nothing, with no effect.
    EXPECT_EQ(RaisedBy([&] { catalog->TryBuy(S(longName.c_str())); }), "nothing");
    EXPECT_EQ(Stored("coins"), 100);
    EXPECT_FLOAT_EQ(catalog->GetStatValue(S(longName.c_str())), 0);
    // The continue is priced by the running fight's continues: with no fight there is none to price it by.
    EXPECT_NE(RaisedBy([&] { catalog->TryBuy(S("continue")); }).find("NullReferenceException"), std::string::npos);
    EXPECT_EQ(Stored("gems"), 20);
    EXPECT_TRUE(Seen().balances.empty());
    // A document that is no object has no items; items and level lists of the wrong shape read 0.
    catalog->ReloadItemsFrom(S("[1,2]"));
    EXPECT_FLOAT_EQ(catalog->GetStatValue(S("upgrade_damage")), 0);
    // Three wrong shapes at once: an item that is a text instead of an object, a level list that
    // is a text, and a level entry that is a text.
    catalog->ReloadItemsFrom(S(R"({"upgrade_damage":"5","capacity":{"levelled":"true","levels":"x"},)"
                               R"("power_charge":{"kind":"power_charge","levels":["y"]}})"));
    EXPECT_FLOAT_EQ(catalog->GetStatValue(S("upgrade_damage")), 0);
    EXPECT_EQ(catalog->GetMaxLevelForRank(S("capacity"), 0), 0);
    // The inner check needs the purchase to succeed, the outer one needs it to raise nothing; a
    // price that can't be read counts as 0, so it is bought for nothing.
    EXPECT_EQ(RaisedBy([&] { EXPECT_TRUE(catalog->TryBuy(S("upgrade_damage"))); }), "nothing");
    EXPECT_EQ(RaisedBy([&] { EXPECT_TRUE(catalog->TryBuy(S("capacity"))); }), "nothing");
    EXPECT_EQ(Stored("capacity"), 1);
    // The capacity's value is 0 now, so the consumable is at its cap.
    EXPECT_EQ(RaisedBy([&] { EXPECT_FALSE(catalog->TryBuy(S("power_charge"))); }), "nothing");
    EXPECT_EQ(Stored("coins"), 100);
}

TEST_F(ItemCatalogTest, RegeneratingValuesRefillOverTimeUpToTheCatalogueCap)
{
    game::ItemCatalog* catalog = Catalog();
    const int64_t second = ravlex::TimeSpan::kTicksPerSecond;
    const int64_t start = 1893456000;  // 2030-01-01T00:00:00Z
    Clock() = ravlex::DateTime::kUnixEpochTicks + start * second;
    ravlex::SetUtcNowTicksSource([] { return Clock(); });
    auto* tracker = ravlex::New<game::RegenTracker>();
    // The tracker is wired by hand with the two fields it works on, the catalogue for the caps and
    // the list of records.
    tracker->catalog = catalog;
    tracker->records = ravlex::New<ravlex::List<game::RegenRecord*>>();
    for (const char* name : {"boost_power_time", "boost_damage"}) {
        auto* record = ravlex::New<game::RegenRecord>();
        record->name = S(name);
        // Kept in ticks here, though the saved form below holds Unix seconds. The amount is not
        // set and starts at 0.
        record->stamp = Clock();
        tracker->records->Add(record);
    }
    ravlex::String* timed = S("boost_power_time");  // its cap: the catalogue's value 10
    const std::string key = game::names::kRegenPrefKey;
    // A stored text that is no Base64 is never read back: the first save replaces it.
    Prefs()[key] = "%% not base64 %%";

    // The saved records: the Base64 text of the tree's binary form, each record's name, Unix seconds and amount.
    auto saved = [&] {
        // Reads the preference back the way a later session would have to, and writes it as
        // "name@seconds=amount" with a space between records. at() throws if nothing was saved,
        // instead of decoding an empty text.
        game::JsonValueNode* tree = game::JsonValueNode::LoadFromBase64(S(Prefs().at(key).c_str()));
        std::string text;
        for (int32_t i = 0; i < tree->Count(); ++i) {
            game::JsonValueNode* entry = tree->GetAt(i);
            text += (i > 0 ? " " : "") + U8(entry->GetByKey(S(game::names::kRegenNameKey))->GetText()) + "@" +
                    U8(entry->GetByKey(S(game::names::kRegenStampKey))->GetText()) + "=" +
                    U8(entry->GetByKey(S(game::names::kRegenAmountKey))->GetText());
        }
        return text;
    };
    struct RefillCase {
        const char* name;
        float amount;
        int64_t waited;
        float expected;
    };
    // The refill is 0.1 a second. 2 after 30 seconds gives 5; 9.5 after 60 would give 15.5 and
    // stops at 10. The last case waits 0 seconds, so its fall from 14 to 10 comes from the cap
    // alone.
    const RefillCase cases[] = {
        {"a refill under the cap", 2, 30, 2 + 30 * 0.1f},
        {"a refill reaching the cap", 9.5f, 60, 10},
        {"an amount above the cap falls to it", 14, 0, 10},
    };
    // Follows the clock in seconds. The cases share one tracker, so a case starts at the time
    // where the one before it ended.
    int64_t now = start;
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(c.name);
        tracker->SetAmount(timed, c.amount);
        const std::string written = saved();
        // SetAmount saves the amount as given, even 14 over a cap of 10; the cap is applied on
        // reading. It stamps just the record it changes, so boost_damage keeps the starting time
        // and its 0.
        EXPECT_EQ(written, "boost_power_time@" + std::to_string(now) + "=" + U8(ravlex::SingleToString(c.amount)) +
                               " boost_damage@" + std::to_string(start) + "=0");
        Clock() += c.waited * second;
        now += c.waited;
        EXPECT_FLOAT_EQ(tracker->GetAmount(timed), c.expected);
        EXPECT_EQ(tracker->Find(timed)->stamp, Clock());
        EXPECT_EQ(saved(), written);  // a read re-stamps without saving
    }
    // The other record has its own cap, 3, and refills from its own stamp.
    tracker->SetAmount(S("boost_damage"), 1);
    Clock() += 10 * second;
    // 1 + 10 * 0.1 = 2. SetAmount stamped the record 10 seconds ago; counted from its first stamp,
    // 100 seconds ago, the amount would have reached its cap of 3.
    EXPECT_FLOAT_EQ(tracker->GetAmount(S("boost_damage")), 2);
    EXPECT_FLOAT_EQ(tracker->GetAmount(timed), 10);
    // A name without a record raises.
    EXPECT_EQ(tracker->Find(S("boost_shield")), nullptr);
    EXPECT_EQ(RaisedBy([&] { tracker->GetAmount(S("boost_shield")); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(RaisedBy([&] { tracker->SetAmount(S("boost_shield"), 1); }).rfind("System.NullReferenceException", 0),
              0u);
}

}  // namespace catalog_test

namespace catalog_test {

TEST_F(ItemCatalogTest, TheContinueIsPricedByTheFightsContinuesAndPaidWithTheCollectedPremiumCurrency)
{
    ::GameObject* flowObject = MakeGameObject(game::names::kGameFlowObjectName);
    auto* fight = static_cast<FightStandIn*>(
        GetOrCreateScriptingObject(AddScript(flowObject, ravlex::ClassOf<FightStandIn>())));
    game::RegisterFightPause(fight);
    // The document's continue costs 2, then 4; a third continue has no entry and costs 0 through the placeholder.
    struct ContinueCase {
        const char* name;
        int32_t gems;
        int32_t continues;
        int32_t collected;
        bool bought;
        // May be negative: the full price is taken from the stored gems, and the collected
        // currency covers the gap without being reduced here.
        int32_t gemsAfter;
        int32_t spentAfter;
    };
    // What must reach the price is stored plus collected. With 1 gem, 3 collected and a price of
    // 4, the sum is just enough and 1 - 4 leaves -3; with 2 collected the sum is 3 and nothing is
    // taken. From -2 with 5 collected, a price of 2 leaves -4.
    const ContinueCase cases[] = {
        {"the first from the stored balance", 20, 0, 0, true, 18, 2},
        {"the second costs the second price", 20, 1, 0, true, 16, 4},
        {"exactly the balance", 4, 1, 0, true, 0, 4},
        {"the collected currency makes up the rest, below 0", 1, 1, 3, true, -3, 4},
        {"one short with what was collected", 1, 1, 2, false, 1, 0},
        {"a negative balance and enough collected", -2, 0, 5, true, -4, 2},
        {"past the price list: free", 0, 2, 0, true, 0, 0},
    };
    for (const ContinueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so the spent total starts from 0 and the expected one is the
        // price of this purchase alone.
        game::ItemCatalog* catalog = Catalog({{"gems", c.gems}});
        fight->continues = c.continues;
        fight->collected = c.collected;
        Seen() = Heard();
        Logged();
        EXPECT_EQ(catalog->TryBuy(S("continue")), c.bought);
        EXPECT_EQ(Stored("gems"), c.gemsAfter);
        // The whole price counts as spent, including the part that the collected currency covers:
        // 4 in the case that ends at -3.
        EXPECT_EQ(Stored(game::names::kStatSpentPremium), c.spentAfter);
        EXPECT_TRUE(Seen().events.empty()) << "nothing is applied";
        EXPECT_TRUE(Seen().balances.empty()) << "the backend is not asked";
        // The price in the line is 2 for the first continue and 4 for the second, and the balance
        // is the stored one without the collected part. For a bought case this text is built but
        // not used, so its 0 has no meaning.
        const Texts failed{Failed(c.gems, c.bought ? 0 : (c.continues == 0 ? 2 : 4))};
        EXPECT_EQ(Logged(), c.bought ? Texts{} : failed);
        EXPECT_TRUE(Seen().shortfalls.empty()) << "the continue offer opens the shop itself";
        EXPECT_EQ(catalog->GetContinuePrice(), 2) << "the first entry whatever was taken";
    }
    // The registration outlives the test, and the test of a continue without a fight relies on
    // finding none. The checks above don't stop at a failure, so a failed one still leads here.
    game::UnregisterFightPause(fight);
}

} // namespace catalog_test

// Tells the script runtime the same parent and the same two interfaces that the struct has as C++
// bases; a change to one list needs the same change in the other.
RAVLEX_DEFINE_CLASS(catalog_test::FightStandIn, "Assembly-CSharp.dll", "CatalogTest", "FightStandIn")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Interface<game::FightPause>();
    b.Interface<game::FightContinues>();
    RAVLEX_FIELDS(continues, collected);
}
