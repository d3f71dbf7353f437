// ItemCatalog: prices by the item's kind of pricing, payment in its currency, effects in a fixed order. A refused
// purchase counts nothing as spent; a premium purchase of an ordinary item is applied only once the backend
// confirms the new balance.
#include "game/services/ItemCatalog.h"

#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/FightPause.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonValueNode.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/ShortfallPopup.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Prices, charges and applies shop purchases from a parsed items document, with levels, counts and
// balances held in the preference store or the account profile. TryBuy works out currency and
// price, takes the payment and hands over to ApplyPurchase, which changes levels and counts,
// reports and raises events. An ordinary premium item takes a detour: the backend is asked first,
// and OnPremiumSpendReply finishes the purchase from the last item, currency and price kept in
// fields. The static hooks below link this logic to the account, the popup and analytics; each may
// be null and is tested before use. Load must run before anything reads items or balances.
ItemCatalog::ProfileSource s_ProfileSource = nullptr;
ItemCatalog::BalanceChanger s_BalanceChanger = nullptr;
ItemCatalog::ShortfallOpener s_ShortfallOpener = nullptr;
ItemCatalog::BalanceReporter s_BalanceReporter = nullptr;
ItemCatalog::PurchaseReporter s_PurchaseReporter = nullptr;
ItemCatalog::BalanceReporter s_GrantReporter = nullptr;

// One day in seconds, 86400, computed in 64 bits because it is added to a Unix time.
constexpr int64_t kBoostSeconds = 24 * 60 * 60;

ravlex::String* ItemText(const char* text)
{
    return ravlex::StringNew(text);
}

// Matches the part anywhere in the text, so item names and currencies can carry markers inside
// longer strings. A null text contains nothing.
bool TextContains(ravlex::String* text, const char* part)
{
    return text != nullptr && ravlex::StringIndexOf(text, ItemText(part)) >= 0;  // raw null test: a text
}

bool TextIs(ravlex::String* text, const char* name)
{
    return ravlex::StringEquals(text, ItemText(name));
}

// The position of the name in the registry's ordered list, or -1.
template <size_t N>
int32_t IndexIn(ravlex::String* name, const char* const (&list)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (TextIs(name, list[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// The order here is a contract with ProfileLevel: an index found in this list selects level1 to
// level4, so defence at index 1 means level2 and strike at index 2 means level3. Reordering one
// without the other would raise the wrong level.
const char* const kProfileItems[] = {names::kItemEnergy, names::kItemDefence, names::kItemStrike, names::kCfgBudget};
// These are looked up in ApplyPurchase after the profile marker test, and get an expiry in the
// profile instead of a level.
const char* const kTimedBoosts[] = {names::kItemStrikeBoost, names::kItemDefenceBoost, names::kItemClockOffset};
// Stats whose value depends on the stored level: GetStatValue uses that level as an index into the
// item's level entries.
const char* const kLevelledStats[] = {names::kItemUpgradeA, names::kItemUpgradeB, names::kItemCapacity,
                                      names::kItemUpgradeC, names::kItemUpgradeD, names::kItemUpgradeE};
// Stats with one value written on the item itself, whatever has been bought. The boosts appear
// here for their strength, while kTimedBoosts covers how long they run.
const char* const kFixedStats[] = {names::kSlotName0,       names::kSlotName1,         names::kSlotName2,
                                   names::kSlotName3,       names::kSlotName4,         names::kItemStrikeBoost,
                                   names::kItemDefenceBoost, names::kItemClockOffset};

// Substitutes an empty object for a document that does not parse to one, so the readers never have
// to test the root for null.
JsonValueNode* ParsedObject(ravlex::String* text)
{
    JsonValueNode* parsed = JsonValueNode::Parse(ravlex::NullCheck(text));
    // A document that opens no object has no items: every price and value reads 0.
    if (parsed == nullptr || parsed->AsObject() == nullptr)  // raw null tests: plain objects
        return ravlex::New<JsonObjectNode>();
    return parsed;
}

// A member of a node; a text leaf has none and reads as an empty object that nothing holds, so a document of the
// wrong shape reads 0 instead of failing.
JsonValueNode* MemberOf(JsonValueNode* node, ravlex::String* key)
{
    JsonValueNode* member = node->GetByKey(key);
    return member != nullptr ? member : ravlex::New<JsonObjectNode>();  // raw null test: a plain object
}

// The profile holder stands for the signed-in account: with the menus' root in the scene, the profile is the one
// the online manager keeps and sends on a save; without it there is none.
PlayerProfileData* AccountProfile()
{
    // The scene is searched by name on each call, so the answer can change from one call to the
    // next as scenes load and unload.
    if (!TavixEngine::Alive(TavixEngine::GameObject::Find(ItemText(names::kMenuRootObjectName))))
        return nullptr;
    return OnlineManager::GetAccountProfile();
}

void ChangeAccountBalance(int32_t balance, BackendCallback* reply)
{
    GameServices::Instance()->GetOrCreateManager<OnlineManager>()->ChangeBalance(balance, reply);
}

// Analytics needs the signed-in account and the SDK: a purchase made without them (signed out, or the SDK not
// started) is still applied, only not reported, rather than stopped half-way by the analytics' error.
bool AnalyticsReady()
{
    return AnalyticsEvents::CanSend();
}

// The spent amount is added to a running counter while the balance overwrites the previous one, so
// a call with 0 spent refreshes the balance and leaves the counter as it was.
void ReportBalanceAnalytics(ravlex::String* spentKey, int32_t spent, ravlex::String* balanceKey, int32_t balance)
{
    if (!AnalyticsReady())
        return;
    AnalyticsEvents* analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    analytics->AddToCommonCounter(spentKey, spent);
    analytics->SetCommon(balanceKey, ravlex::BoxValue(balance));
}

// The grant's common properties: the granted total and the balance, both as the store now holds them.
void ReportGrantAnalytics(ravlex::String* grantedKey, int32_t granted, ravlex::String* balanceKey, int32_t balance)
{
    if (!AnalyticsReady())
        return;
    // Unlike the spent counter, the granted figure is a total already summed in the store, so it
    // is set rather than added; adding it would count earlier grants again.
    AnalyticsEvents* analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    analytics->SetCommon(grantedKey, ravlex::BoxValue(granted));
    analytics->SetCommon(balanceKey, ravlex::BoxValue(balance));
}

void ReportPurchaseAnalytics(ravlex::String* name, int32_t level, ravlex::String* currencyKey, bool success,
                             int32_t price)
{
    if (!AnalyticsReady())
        return;
    // Two events go out per purchase: the resource change first, then the item upgrade, which
    // carries the first one's id so that the two can be matched.
    auto* resource = ravlex::New<ResourceChangeEvent>(name, level);
    resource->Send();
    ravlex::New<ItemUpgradeEvent>(ravlex::StringConcat(ItemText(names::kAnalyticsItemPrefix), name), currencyKey,
                                  success, ItemText(names::kAnalyticsPurchaseContext), resource->GetId(),
                                  static_cast<float>(price))
        ->Send();
}

// Returns a reference so that a caller can raise the level in place, as ApplyPurchase does with +=
// 1. The default branch serves index 3, and callers rule out -1 before calling.
int64_t& ProfileLevel(PlayerProfileData* profile, int32_t index)
{
    switch (index) {
    case 0: return profile->level1;
    case 1: return profile->level2;
    case 2: return profile->level3;
    default: return profile->level4;
    }
}

}  // namespace

// The item lookups go through this accessor, which is why Load or ReloadItems has to come before
// any of them.
JsonValueNode* ItemCatalog::LoadedItems()
{
    return ravlex::NullCheck(items);
}

PrefsStore* ItemCatalog::LoadedPrefs()
{
    return ravlex::NullCheck(prefs);
}

ravlex::String* ItemCatalog::LevelsKey()
{
    return ItemText(names::kCfgLevels);
}

void ItemCatalog::SetProfileSource(ProfileSource source)
{
    s_ProfileSource = source;
}

void ItemCatalog::SetBalanceChanger(BalanceChanger changer)
{
    s_BalanceChanger = changer;
}

void ItemCatalog::SetShortfallOpener(ShortfallOpener opener)
{
    s_ShortfallOpener = opener;
}

// The three reporters are set together. The balance and grant reporters share a signature but not
// a meaning: the first number is an amount just spent for one and a stored total for the other, so
// swapping them would compile and give wrong figures.
void ItemCatalog::SetAnalytics(BalanceReporter balance, PurchaseReporter purchase, BalanceReporter grant)
{
    s_BalanceReporter = balance;
    s_PurchaseReporter = purchase;
    s_GrantReporter = grant;
}

// Picks the spent counter and balance property that belong to the currency, then reads the balance
// from the store. A payment written to the store must therefore come before this call, or the old
// balance is reported.
void ItemCatalog::ReportBalance(ravlex::String* currencyKey, int32_t spent)
{
    if (s_BalanceReporter == nullptr)
        return;
    const bool premium = TextIs(currencyKey, names::kPrefPremiumCurrency);
    s_BalanceReporter(ItemText(premium ? names::kStatSpentPremium : names::kStatSpentCommon), spent,
                      ItemText(premium ? names::kAnalyticsBalancePremium : names::kAnalyticsBalanceCommon),
                      LoadedPrefs()->GetInt(currencyKey));
}

void ItemCatalog::ReportPurchase(ravlex::String* name, ravlex::String* currencyKey, bool success, int32_t price)
{
    if (s_PurchaseReporter == nullptr)
        return;
    // The level the item holds: a profile item's from the profile when there is one, any other's from the store.
    const int32_t profileIndex = IndexIn(name, kProfileItems);
    // The hook is called directly instead of through Profile(), so that a missing profile gives
    // level 0 in the report and does not stop the purchase.
    PlayerProfileData* profile = profileIndex >= 0 && s_ProfileSource != nullptr ? s_ProfileSource() : nullptr;
    int32_t level = 0;
    if (profileIndex < 0) {
        // Read without adding the key: an item never bought has no stored level, and the store keeps none for it.
        if (LoadedPrefs()->GetString(name) != nullptr)  // raw null test: a text
            level = LoadedPrefs()->GetInt(name);
    } else if (profile != nullptr)  // raw null test: a plain object
        level = static_cast<int32_t>(ProfileLevel(profile, profileIndex));
    s_PurchaseReporter(name, level, currencyKey, success, price);
}

// Replaces any hooks set earlier, then loads both documents and the store. Code that wants its own
// hooks has to set them after this has run.
void ItemCatalog::Awake()
{
    SetAnalytics(&ReportBalanceAnalytics, &ReportPurchaseAnalytics, &ReportGrantAnalytics);
    SetProfileSource(&AccountProfile);
    SetBalanceChanger(&ChangeAccountBalance);
    SetShortfallOpener(&ShortfallPopup::Open);
    ConfigStore* config = GameServices::Instance()->GetConfigStore();
    Load(config->GetText(ItemText(names::kConfigItems)), config->GetText(ItemText(names::kConfigRankTable)),
         GameServices::Instance()->GetOrCreateManager<PrefsStore>());
}

void ItemCatalog::Load(ravlex::String* itemsDocument, ravlex::String* rankDocument, PrefsStore* store)
{
    ReloadItemsFrom(itemsDocument);
    prefs = store;
    // The rank table is kept as parsed, without the empty-object substitute the items get, so it
    // may be null; GetStatValue tests for that.
    rankTable = JsonValueNode::Parse(ravlex::NullCheck(rankDocument));
}

// Swaps the items document alone. The store, the rank table and the premium working copy stay as
// they are.
void ItemCatalog::ReloadItems()
{
    ReloadItemsFrom(GameServices::Instance()->GetConfigStore()->GetText(ItemText(names::kConfigItems)));
}

void ItemCatalog::ReloadItemsFrom(ravlex::String* itemsDocument)
{
    items = ParsedObject(itemsDocument);
}

JsonValueNode* ItemCatalog::Item(ravlex::String* name)
{
    return LoadedItems()->GetByKey(name);
}

JsonValueNode* ItemCatalog::ItemMember(ravlex::String* name, ravlex::String* key)
{
    return MemberOf(Item(name), key);
}

// The level is a position in the item's list of entries, counted from 0, not the level number
// written inside an entry. A null entry becomes an empty object, so its members read 0.
JsonValueNode* ItemCatalog::LevelMember(ravlex::String* name, int32_t level, ravlex::String* key)
{
    JsonValueNode* levels = ItemMember(name, LevelsKey());
    JsonValueNode* entry = levels->GetAt(level);
    return MemberOf(entry != nullptr ? entry : ravlex::New<JsonObjectNode>(), key);  // raw null test: a plain object
}

// Resolves a stat by name in four steps: the value the rank table gives for the stored rank, the
// rank itself, a levelled stat at its stored level, then a fixed stat. An unknown name gives 0,
// which cannot be told apart from a real value of 0.
float ItemCatalog::GetStatValue(ravlex::String* name)
{
    ravlex::String* rankKey = ItemText(names::kPrefRank);
    if (TextIs(name, names::kStatRankValue)) {
        const int32_t stored = LoadedPrefs()->GetInt(rankKey);
        JsonValueNode* rank = rankTable != nullptr ? rankTable->GetAt(stored) : nullptr;  // raw
        return rank != nullptr ? MemberOf(rank, ItemText(names::kRankValue))->GetFloat() : 0.0f;  // null tests: plain
    }
    if (TextIs(name, names::kPrefRank))
        return static_cast<float>(LoadedPrefs()->GetInt(rankKey));
    if (IndexIn(name, kLevelledStats) >= 0)
        return GetLevelValue(name, LoadedPrefs()->GetInt(name));
    if (IndexIn(name, kFixedStats) >= 0)
        return ItemMember(name, ItemText(names::kLevelValue))->GetFloat();
    return 0.0f;
}

float ItemCatalog::GetLevelValue(ravlex::String* item, int32_t level)
{
    return LevelMember(item, level, ItemText(names::kLevelValue))->GetFloat();
}

ravlex::String* ItemCatalog::GetLevelText(ravlex::String* item, int32_t level)
{
    return JsonValueNode::ToText(LevelMember(item, level, ItemText(names::kLevelValue)));
}

// The member is read as a float whatever its type in the document, so callers unbox a float even
// for whole numbers such as prices.
ravlex::Object* ItemCatalog::GetLevelField(ravlex::String* item, int32_t level, ravlex::String* key)
{
    return ravlex::BoxValue(LevelMember(item, level, key)->GetFloat());
}

// Counts just the entries whose required rank equals the given rank, not those of lower ranks.
// With levels 1, 2 and 3 requiring ranks 1, 1 and 2, rank 1 gives 2 and rank 2 gives 3, while rank
// 3 matches nothing and gives 0. The highest level number wins, so the order of the entries does
// not matter.
int32_t ItemCatalog::GetMaxLevelForRank(ravlex::String* item, int32_t rank)
{
    const int32_t count = ItemMember(item, LevelsKey())->Count();
    int32_t best = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (LevelMember(item, i, ItemText(names::kRequiredRank))->GetInt() == rank)
            best = std::max(best, LevelMember(item, i, ItemText(names::kLevelNumber))->GetInt());
    }
    return best;
}

int32_t ItemCatalog::GetMaxLevelForCurrentRank(ravlex::String* item)
{
    return GetMaxLevelForRank(item, LoadedPrefs()->GetInt(ItemText(names::kPrefRank)));
}

// The required rank is itself enough: rank 3 opens an item that requires 3. An item with no
// required rank reads 0 and is open from rank 0 on.
bool ItemCatalog::IsLockedByRank(ravlex::String* item)
{
    return LoadedPrefs()->GetInt(ItemText(names::kPrefRank)) <
           ItemMember(item, ItemText(names::kRequiredRank))->GetInt();
}

// The group decides where the level lives: the local group compares the level in the store, any
// other group the level in the profile. Reaching the cap counts as capped, so a level of 3 with a
// cap of 3 returns true.
bool ItemCatalog::IsAtLevelCap(ravlex::String* item, ravlex::String* group)
{
    if (TextIs(group, names::kUpgradeGroupLocal))
        return LoadedPrefs()->GetInt(item) >= GetMaxLevelForCurrentRank(item);
    // The profile's strike, defence and budget levels; any other item is capped when its rank allows no level.
    const char* const capped[] = {names::kItemStrike, names::kItemDefence, names::kCfgBudget};
    // The cases follow the order of the list just above, which differs from kProfileItems: strike
    // comes first here and maps to level3.
    switch (IndexIn(item, capped)) {
    case 0: return Profile()->level3 >= GetMaxLevelForCurrentRank(item);
    case 1: return Profile()->level2 >= GetMaxLevelForCurrentRank(item);
    case 2: return Profile()->level4 >= GetMaxLevelForCurrentRank(item);
    default: return GetMaxLevelForCurrentRank(item) <= 0;
    }
}

// Returns false at the first item of the group that has reached its cap. An item with no level for
// the current rank has a cap of 0 and so counts as capped too.
bool ItemCatalog::NoneAtLevelCap(ravlex::String* group)
{
    const bool local = TextIs(group, names::kUpgradeGroupLocal);
    // Both lists must keep the same length, because the loop's conditional picks one of them as an
    // array and needs a single array type.
    const char* const localItems[] = {names::kItemUpgradeA, names::kItemUpgradeB, names::kItemCapacity};
    const char* const profileItems[] = {names::kItemStrike, names::kItemDefence, names::kCfgBudget};
    ravlex::String* tested = local ? group : ItemText(names::kProfileItemMarker);
    for (const char* item : local ? localItems : profileItems)
        if (IsAtLevelCap(ItemText(item), tested))
            return false;
    return true;
}

// The whole effects text has to match, so an item that combines the wanted effect with another is
// not found. ApplyPurchase, by contrast, looks for each effect inside the text.
ravlex::List<JsonValueNode*>* ItemCatalog::ItemsWithEffect(ravlex::String* effects)
{
    auto* found = ravlex::New<ravlex::List<JsonValueNode*>>();
    for (int32_t i = 0; i < LoadedItems()->Count(); ++i) {
        JsonValueNode* item = LoadedItems()->GetAt(i);
        if (ravlex::StringEquals(JsonValueNode::ToText(MemberOf(item, ItemText(names::kItemEffects))), effects))
            found->Add(item);
    }
    return found;
}

// Reads the first entry, the price before any continue has been taken. TryBuy picks the entry by
// the continues used in the running fight, so later ones may cost a different amount.
int32_t ItemCatalog::GetContinuePrice()
{
    return LevelMember(ItemText(names::kItemContinue), 0, ItemText(names::kLevelPrice))->GetInt();
}

void ItemCatalog::SetRank(int32_t rank)
{
    LoadedPrefs()->SetValue(ItemText(names::kPrefRank), ravlex::BoxValue(rank));
}

void ItemCatalog::SetUpgradeALevel(int32_t level)
{
    LoadedPrefs()->SetValue(ItemText(names::kItemUpgradeA), ravlex::BoxValue(level));
}

void ItemCatalog::SetUpgradeBLevel(int32_t level)
{
    LoadedPrefs()->SetValue(ItemText(names::kItemUpgradeB), ravlex::BoxValue(level));
}

// Starts a working copy of the stored premium balance. Profile item purchases are paid from this
// copy, and the store sees the result when StorePremiumBalance runs.
int32_t ItemCatalog::LoadPremiumBalance()
{
    premiumBalanceCache = LoadedPrefs()->GetInt(ItemText(names::kPrefPremiumCurrency));
    return premiumBalanceCache;
}

void ItemCatalog::StorePremiumBalance()
{
    // A negative working copy is logged and raised to 0 before it is stored: -5 is written as 0,
    // and the copy itself becomes 0 too.
    if (premiumBalanceCache < 0) {
        TavixEngine::Debug::Log(ravlex::StringConcat(ItemText(names::kLogNegativeBalancePrefix),
                                                     ravlex::Int32ToString(premiumBalanceCache, nullptr)));
        premiumBalanceCache = 0;
    }
    LoadedPrefs()->SetValue(ItemText(names::kPrefPremiumCurrency), ravlex::BoxValue(premiumBalanceCache));
}

// For callers that cannot go on without a profile. ReportPurchase, which can, asks the hook
// itself.
PlayerProfileData* ItemCatalog::Profile()
{
    return ravlex::NullCheck(s_ProfileSource != nullptr ? s_ProfileSource() : nullptr);
}

int32_t ItemCatalog::ProfileLevelOf(ravlex::String* name)
{
    const int32_t index = IndexIn(name, kProfileItems);
    return index >= 0 ? static_cast<int32_t>(ProfileLevel(Profile(), index)) : 0;
}

// The value of the capacity item at its stored level, with any fraction dropped: 5.9 allows 5
// charges.
int32_t ItemCatalog::ConsumableCap()
{
    ravlex::String* capacity = ItemText(names::kItemCapacity);
    return static_cast<int32_t>(GetLevelValue(capacity, LoadedPrefs()->GetInt(capacity)));
}

// Reads, adds and writes back through the store, so it builds on whatever was written just before.
// It serves balances as well as statistics.
void ItemCatalog::AddToTotal(const char* key, int32_t amount)
{
    ravlex::String* total = ItemText(key);
    LoadedPrefs()->SetValue(total, ravlex::BoxValue(LoadedPrefs()->GetInt(total) + amount));
}

// True means the payment was taken or, for an ordinary premium item, that the price was covered
// and the backend asked; the effects may still be to come. False means nothing was paid. The price
// is settled first because both payment and failure handling depend on it.
bool ItemCatalog::TryBuy(ravlex::String* name)
{
    lastItemName = name;
    // Each read goes through the document again: a placeholder of a missing item attaches once, so a second read
    // through the same one would find it detached.
    ravlex::String* currency = JsonValueNode::ToText(ItemMember(name, ItemText(names::kItemCurrency)));
    // Any currency text that does not contain the premium key counts as common, including the text
    // of an item that names no currency.
    const bool premium = TextContains(currency, names::kPrefPremiumCurrency);
    ravlex::String* currencyKey = ItemText(premium ? names::kPrefPremiumCurrency : names::kPrefCommonCurrency);
    const int32_t balance = LoadedPrefs()->GetInt(currencyKey);
    lastCurrencyKey = currencyKey;

    // The price.
    bool refused = false;
    int32_t price = 0;
    const bool profileItem = TextContains(name, names::kProfileItemMarker);
    // The pricing tests run from general to particular and the first match wins, so a levelled
    // item is priced by level even if its name also carries the fixed price marker. The current
    // level is the index of the next price: at level 2 the entry at position 2 is charged.
    if (ItemMember(name, ItemText(names::kItemLevelled))->GetBool()) {
        const int32_t level = profileItem ? ProfileLevelOf(name) : LoadedPrefs()->GetInt(name);
        price = LevelMember(name, level, ItemText(names::kLevelPrice))->GetInt();
    } else if (TextContains(name, names::kFixedPriceMarker)) {
        price = ItemMember(name, ItemText(names::kItemPrice))->GetInt();
    } else if (TextIs(name, names::kItemConsumable)) {
        // The price follows the charges already held: with 3 held, the entry at position 3 is
        // charged. At the cap there is nothing to sell, so the purchase is refused with the price
        // left at 0.
        const int32_t count = LoadedPrefs()->GetInt(ItemText(names::kPrefPowerCharges));
        if (TextIs(JsonValueNode::ToText(ItemMember(name, ItemText(names::kItemKind))), names::kItemConsumable) &&
            count < ConsumableCap()) {
            price = LevelMember(name, count, ItemText(names::kItemPrice))->GetInt();
        } else {
            TavixEngine::Debug::Log(ItemText(names::kLogConsumableFull));
            refused = true;
        }
    } else if (TextIs(name, names::kItemContinue)) {
        // By the continues already taken in the running fight.
        price = LevelMember(name, CurrentFightContinues()->GetContinuesUsed(), ItemText(names::kLevelPrice))->GetInt();
    } else {
        price = ItemMember(name, ItemText(names::kItemPrice))->GetInt();
    }
    // Stored before the payment, because OnPremiumSpendReply takes the amount from this field and
    // would find the previous purchase's price if the reply came first.
    lastPrice = price;

    // The payment.
    bool bought = !refused;
    if (bought && !premium) {
        bought = price <= balance;
        if (bought) {
            // The reduced balance must be written before ApplyPurchase, which may grant common
            // currency on top of it. With 100 held, a price of 30 and a grant of 50, the store
            // goes to 70 and then 120; writing the payment last would overwrite the grant.
            LoadedPrefs()->SetValue(currencyKey, ravlex::BoxValue(balance - price));
            AddToTotal(names::kStatSpentCommon, price);
            ReportBalance(currencyKey, price);
            ApplyPurchase(name, currencyKey, price);
        }
    } else if (bought && TextIs(name, names::kItemContinue)) {
        // The fight's collected premium currency counts too, so the stored balance may go below 0 here; the
        // fight's end banks the collected amount. Nothing is applied.
        bought = price <= balance + CurrentFightContinues()->GetPremiumCollected();
        // With a balance of 3, 4 collected in the fight and a price of 5, the test 5 <= 7 passes
        // and -2 is stored. The early return skips ApplyPurchase and the second balance report
        // below.
        if (bought) {
            LoadedPrefs()->SetValue(currencyKey, ravlex::BoxValue(balance - price));
            AddToTotal(names::kStatSpentPremium, price);
            ReportBalance(currencyKey, price);
            return true;
        }
    } else if (bought && profileItem) {
        // Profile items are checked against the working copy, not the stored balance, so several
        // purchases in a row each see what the earlier ones left.
        bought = price <= premiumBalanceCache;
        if (bought) {
            premiumBalanceCache -= price;
            AddToTotal(names::kStatSpentPremium, price);
            ReportBalance(currencyKey, price);
            ApplyPurchase(name, currencyKey, price);
        }
    } else if (bought) {
        bought = price <= balance;
        // The backend sets the balance; the purchase is applied, and counted, when it confirms.
        if (bought && s_BalanceChanger != nullptr) {
            // The reply brings a code and a balance but not the item, so the handler relies on the
            // item, currency and price fields set above.
            ItemCatalog* catalog = this;
            s_BalanceChanger(balance - price, BackendCallback::Bind([catalog](int32_t code, BackendReply* reply) {
                                 catalog->OnPremiumSpendReply(code, reply);
                             }));
        }
    }
    // The payment's common properties go before the purchase's events, whose refresh then reads the store's
    // totals; a purchase the backend confirms counts once confirmed, a refused one counts nothing.
    if (!bought || (premium && !profileItem))
        ReportBalance(currencyKey, 0);
    if (bought)
        return true;

    // The failure.
    TavixEngine::Debug::Log(ravlex::StringConcat({ItemText(names::kLogBuyFailedPrefix),
                                                  ravlex::Int32ToString(balance, nullptr),
                                                  ItemText(names::kLogBuyFailedMiddle),
                                                  ravlex::SingleToString(static_cast<float>(price))}));
    // Only a price above the balance opens the popup, not a refusal for another reason. A refused continue opens
    // none: the menus' premium working copy says nothing in a fight, and the continue offer opens the shop itself.
    const bool shortfall =
        !TextIs(name, names::kItemContinue) && (premium ? price > premiumBalanceCache : price > balance);
    // The popup gets the item's own currency text, not the store key derived from it. A full
    // consumable leaves the price at 0, so with a balance of 0 or more it does not count as a
    // shortfall.
    if (shortfall && s_ShortfallOpener != nullptr)
        s_ShortfallOpener(currency);
    ReportPurchase(name, currencyKey, false, price);
    return false;
}

// The callbacks are stored first so that they are in place whenever the reply arrives. They are
// called from OnPremiumSpendReply alone: a common currency purchase, a profile item or a refusal
// calls neither, and the caller has to use the returned value.
bool ItemCatalog::TryBuyWithCallbacks(ravlex::String* name, CatalogCallback* onSuccess, CatalogCallback* onFailure)
{
    onPremiumSuccess = onSuccess;
    onPremiumFailure = onFailure;
    return TryBuy(name);
}

// Second half of an ordinary premium purchase. Any code other than 1 leaves store, totals and item
// untouched, since nothing was deducted when the request went out.
void ItemCatalog::OnPremiumSpendReply(int32_t code, BackendReply* reply)
{
    if (code != 1) {
        if (onPremiumFailure != nullptr)  // raw null test: a delegate
            onPremiumFailure->Invoke();
        TavixEngine::Debug::Log(ItemText(names::kLogPremiumSpendFailed));
        return;
    }
    const int64_t confirmed = ravlex::NullCheck(reply)->GetData<int64_t>();
    TavixEngine::Debug::Log(
        ravlex::StringConcat(ItemText(names::kLogPremiumSpendOk), ravlex::Int64ToString(confirmed, nullptr)));
    // The store takes the balance the backend confirms, not the one computed when asking. It is
    // written before the reports and effects so that they read the new figure.
    LoadedPrefs()->SetValue(ItemText(names::kPrefPremiumCurrency), ravlex::BoxValue(confirmed));
    AddToTotal(names::kStatSpentPremium, lastPrice);
    ReportBalance(lastCurrencyKey, lastPrice);
    ApplyPurchase(lastItemName, lastCurrencyKey, lastPrice);
    // Called last, so the callback finds the balance, level and counts already updated.
    if (onPremiumSuccess != nullptr)  // raw null test: a delegate
        onPremiumSuccess->Invoke();
}

// Applies an item that is already paid for; it does not check price or balance. Profile items take
// a short path of their own, and for the rest the effects are independent tests, so one item may
// raise a level, unlock a slot and grant currency together. The applied event comes last on both
// paths, once the changes are in place.
void ItemCatalog::ApplyPurchase(ravlex::String* name, ravlex::String* currencyKey, int32_t price)
{
    ravlex::String* effects = JsonValueNode::ToText(ItemMember(name, ItemText(names::kItemEffects)));
    ravlex::String* kind = JsonValueNode::ToText(ItemMember(name, ItemText(names::kItemKind)));
    ravlex::String* applied = ItemText(names::kEventPurchaseApplied);
    ravlex::String* consumablesChanged = ItemText(names::kEventConsumablesChanged);

    // A profile item changes the profile and returns, so its effects text and kind play no part.
    if (TextContains(name, names::kProfileItemMarker)) {
        const int32_t profileIndex = IndexIn(name, kProfileItems);
        if (profileIndex >= 0)
            ProfileLevel(Profile(), profileIndex) += 1;
        else if (IndexIn(name, kTimedBoosts) >= 0)
            AddTimedBoost(name);
        ReportPurchase(name, currencyKey, true, price);
        EventHub::Raise(applied);
        return;
    }
    if (ItemMember(name, ItemText(names::kItemLevelled))->GetBool()) {
        const bool consumable = TextIs(kind, names::kItemConsumable);
        // A levelled item goes up by default; a consumable one does so if its effects ask for it.
        if (TextContains(effects, names::kEffectLevelUp) || !consumable)
            LoadedPrefs()->SetValue(name, ravlex::BoxValue(LoadedPrefs()->GetInt(name) + 1));
        // Tells listeners that the charges or their cap may have changed. An item with the
        // level-up effect does not raise this event, whatever its kind.
        if (!TextContains(effects, names::kEffectLevelUp) && (consumable || TextIs(kind, names::kItemCapacity)))
            EventHub::Raise(consumablesChanged);
    }
    if (TextContains(effects, names::kEffectUnlock))
        LoadedPrefs()->SetSlotValue(ItemText(names::kPrefBoostSlots), name, ravlex::BoxValue(true));
    if (TextContains(effects, names::kEffectGrantCommon)) {
        const int32_t amount = ItemMember(name, ItemText(names::kItemGrantAmount))->GetInt();
        // The balance and the granted total are both updated before the report, which reads them
        // back from the store.
        AddToTotal(names::kPrefCommonCurrency, amount);
        AddToTotal(names::kStatGrantedCommon, amount);
        ravlex::String* grantedKey = ItemText(names::kStatGrantedCommon);
        if (s_GrantReporter != nullptr)
            s_GrantReporter(grantedKey, LoadedPrefs()->GetInt(grantedKey), ItemText(names::kAnalyticsBalanceCommon),
                            LoadedPrefs()->GetInt(ItemText(names::kPrefCommonCurrency)));
    }
    if (TextIs(kind, names::kItemConsumable)) {
        ravlex::String* countKey = ItemText(names::kPrefPowerCharges);
        const int32_t count = LoadedPrefs()->GetInt(countKey);
        // The cap is tested again here because TryBuy checks it just for the item priced by
        // charges held, while this branch serves any item of the consumable kind. At the cap the
        // count stays as it is.
        if (count < ConsumableCap())
            LoadedPrefs()->SetValue(countKey, ravlex::BoxValue(count + 1));
    }
    // One report per applied purchase, whichever effects it had.
    ReportPurchase(name, currencyKey, true, price);
    EventHub::Raise(applied);
}

// Buying a boost again restarts its day instead of adding to it: with 10 hours left, the new
// expiry is 24 hours from now, not 34.
void ItemCatalog::AddTimedBoost(ravlex::String* name)
{
    // The cast drops the fraction of a second: a time of 1000.7 gives an expiry of 87400.
    const int64_t expiry = static_cast<int64_t>(UnixTimeNow() + static_cast<double>(kBoostSeconds));
    ravlex::List<NameEntryData*>* timed = Profile()->timedItems;
    bool found = false;
    for (int32_t i = 0; i < timed->Count(); ++i) {
        NameEntryData* entry = timed->get_Item(i);
        if (ravlex::StringEquals(entry->name, name)) {
            entry->expiry = expiry;
            found = true;
        }
    }
    // The profile keeps one entry per boost name: a new one is added when the loop found none to
    // renew.
    if (!found) {
        auto* entry = ravlex::New<NameEntryData>();
        entry->name = name;
        entry->expiry = expiry;
        timed->Add(entry);
    }
}

// Both operands are converted before dividing, so fractions of a second survive: ticks worth a
// second and a half give 1.5.
double ItemCatalog::UnixTimeNow()
{
    const int64_t ticks = ravlex::DateTime::UtcNow().Ticks() - ravlex::DateTime::kUnixEpochTicks;
    return static_cast<double>(ticks) / static_cast<double>(ravlex::TimeSpan::kTicksPerSecond);
}

}  // namespace game

// The class is described under TavixGame, not under the C++ namespace game. The hook setters and
// helpers such as Profile and ConsumableCap are not in the method list, so they are reachable from
// C++ but not through this description.
RAVLEX_DEFINE_CLASS(game::ItemCatalog, "Assembly-CSharp.dll", "TavixGame", "ItemCatalog")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(items, prefs, rankTable, lastItemName, lastPrice, lastCurrencyKey, premiumBalanceCache,
                  onPremiumSuccess, onPremiumFailure);
    RAVLEX_METHODS(Awake, Load, ReloadItems, GetStatValue, GetLevelValue, GetLevelText, GetLevelField,
                   GetMaxLevelForRank, GetMaxLevelForCurrentRank, IsLockedByRank, IsAtLevelCap, NoneAtLevelCap,
                   ItemsWithEffect, GetContinuePrice, SetRank, SetUpgradeALevel, SetUpgradeBLevel, LoadPremiumBalance,
                   GetPremiumBalance, StorePremiumBalance, TryBuy, TryBuyWithCallbacks, OnPremiumSpendReply,
                   ApplyPurchase, AddTimedBoost, UnixTimeNow);
}

namespace ravlex {
Class* ClassDecl<game::CatalogCallback>::Get()
{
    return BuildClass<game::CatalogCallback>("Assembly-CSharp.dll", "TavixGame", "CatalogCallback",
                                             &game::CatalogCallback::Describe);
}
}  // namespace ravlex

namespace {
// A constant at namespace scope, so its constructor runs during static initialization. It receives
// the address of Get, not its result.
const ravlex::ClassAutoRegister kCatalogCallbackRegistration(&ravlex::ClassDecl<game::CatalogCallback>::Get);
}  // namespace
