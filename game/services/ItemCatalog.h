// ItemCatalog: the game's shop and upgrade logic on data. Item definitions come from the items document, what the
// player owns from the preferences store and, for the profile items, from the signed-in account's profile; the
// catalogue prices an item, checks and takes the payment in the item's currency, applies its effects and answers
// gameplay's stat queries. A manager under the services' root.
#pragma once

#include "game/services/BackendTransport.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct JsonValueNode;
struct PlayerProfileData;
struct PrefsStore;

struct CatalogCallbackKind {};
using CatalogCallback = ravlex::DelegateOf<void(), CatalogCallbackKind>;

struct ItemCatalog : TavixEngine::MonoBehaviour {
    ItemCatalog() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ItemCatalog, TavixEngine::MonoBehaviour)

    JsonValueNode* items = nullptr;      // an object node keyed by item name
    PrefsStore* prefs = nullptr;
    JsonValueNode* rankTable = nullptr;  // an array node
    ravlex::String* lastItemName = nullptr;
    int32_t lastPrice = 0;
    ravlex::String* lastCurrencyKey = nullptr;
    int32_t premiumBalanceCache = 0;
    CatalogCallback* onPremiumSuccess = nullptr;
    CatalogCallback* onPremiumFailure = nullptr;

    // The level array's member, for other scripts.
    static ravlex::String* LevelsKey();

    // The seams the online manager plugs into: the signed-in account's profile (the profile holder's record), and
    // the backend's balance change, which answers through the callback. Unset, there is no profile and a balance
    // change sends nothing, as when the backend is not ready. The shortfall popup plugs into the third: it is
    // opened with the item's currency text when a price is above the balance.
    using ProfileSource = PlayerProfileData* (*)();
    using BalanceChanger = void (*)(int32_t balance, BackendCallback* reply);
    using ShortfallOpener = void (*)(ravlex::String* currencyText);
    static void SetProfileSource(ProfileSource source);
    static void SetBalanceChanger(BalanceChanger changer);
    static void SetShortfallOpener(ShortfallOpener opener);
    // The analytics a purchase joins: the spent total and the balance among the common properties, the
    // purchase's resource and upgrade events, and a grant's total and balance among the common properties. Unset,
    // as for a catalogue made outside the services, nothing is reported.
    using BalanceReporter = void (*)(ravlex::String* spentKey, int32_t spent, ravlex::String* balanceKey,
                                     int32_t balance);
    using PurchaseReporter = void (*)(ravlex::String* name, int32_t level, ravlex::String* currencyKey,
                                      bool success, int32_t price);
    static void SetAnalytics(BalanceReporter balance, PurchaseReporter purchase, BalanceReporter grant);

    void Awake();
    // The load itself, from the documents' texts and the store.
    void Load(ravlex::String* itemsDocument, ravlex::String* rankDocument, PrefsStore* store);
    void ReloadItems();
    void ReloadItemsFrom(ravlex::String* itemsDocument);

    float GetStatValue(ravlex::String* name);
    float GetLevelValue(ravlex::String* item, int32_t level);
    ravlex::String* GetLevelText(ravlex::String* item, int32_t level);
    ravlex::Object* GetLevelField(ravlex::String* item, int32_t level, ravlex::String* key);
    int32_t GetMaxLevelForRank(ravlex::String* item, int32_t rank);
    int32_t GetMaxLevelForCurrentRank(ravlex::String* item);
    bool IsLockedByRank(ravlex::String* item);
    bool IsAtLevelCap(ravlex::String* item, ravlex::String* group);
    bool NoneAtLevelCap(ravlex::String* group);
    ravlex::List<JsonValueNode*>* ItemsWithEffect(ravlex::String* effects);
    int32_t GetContinuePrice();
    void SetRank(int32_t rank);
    void SetUpgradeALevel(int32_t level);
    void SetUpgradeBLevel(int32_t level);

    int32_t LoadPremiumBalance();
    int32_t GetPremiumBalance() { return premiumBalanceCache; }
    void StorePremiumBalance();

    bool TryBuy(ravlex::String* name);
    bool TryBuyWithCallbacks(ravlex::String* name, CatalogCallback* onSuccess, CatalogCallback* onFailure);
    void OnPremiumSpendReply(int32_t code, BackendReply* reply);
    void ApplyPurchase(ravlex::String* name, ravlex::String* currencyKey, int32_t price);
    void AddTimedBoost(ravlex::String* name);
    static double UnixTimeNow();

    // The loaded document and store: a catalogue whose load failed (its Awake raised, say for a missing document)
    // raises NullReferenceException on use, which the engine logs, instead of reading through a null.
    JsonValueNode* LoadedItems();
    PrefsStore* LoadedPrefs();
    JsonValueNode* Item(ravlex::String* name);
    // An item's member and a member of one of its level entries, read again from the document each time: a
    // placeholder of a missing member attaches once, so a second read through a kept one would find it detached.
    JsonValueNode* ItemMember(ravlex::String* name, ravlex::String* key);
    JsonValueNode* LevelMember(ravlex::String* name, int32_t level, ravlex::String* key);
    // The consumable's cap: the capacity item's value at its stored level.
    int32_t ConsumableCap();
    // The profile record's level of a profile item (level1-level4), else 0; the profile's absence raises.
    int32_t ProfileLevelOf(ravlex::String* name);
    PlayerProfileData* Profile();
    void AddToTotal(const char* key, int32_t amount);
    // The payment's common properties: the amount counted as spent now and the stored balance of the currency.
    void ReportBalance(ravlex::String* currencyKey, int32_t spent);
    // The purchase's events, with the level the item now holds.
    void ReportPurchase(ravlex::String* name, ravlex::String* currencyKey, bool success, int32_t price);
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::ItemCatalog)
RAVLEX_DECLARE_CLASS(game::CatalogCallback)
