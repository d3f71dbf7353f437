// ConsumableShopItem: the owned count against the capacity, the next unit's price and the purchase.
#include "game/menus/ConsumableShopItem.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace consumable_item_parts {

// Keeps one shop entry in step with the stored values and buys single units for it. Refresh reads
// the managers and the items document, works out the units shown and the capacity, and from these
// sets the count, the buy button and the price. It runs on the purchase event, between Subscribe
// and Unsubscribe, and after a successful Buy. The helpers here find the entry's child objects and
// read numbers from the level tables.
inline ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

// The path is looked up from the entry's own transform. A child that is missing or renamed raises,
// so a refresh stops at that point with the earlier parts already updated.
TavixEngine::GameObject* EntryPart(TavixEngine::Component* entry, const char* path)
{
    auto* own = AsClass<TavixEngine::Transform>(entry->GetTransform());
    TavixEngine::Transform* child = ravlex::NullCheck(ravlex::NullCheck(own)->Find(Text(path)));
    return static_cast<TavixEngine::GameObject*>(child->GetGameObject());
}

ravlex::String* Decimal(int64_t value)
{
    return Text(std::to_string(value).c_str());
}

// config[item][levels][index][member] as an integer: each step a fresh lookup, so a missing member or an index
// past the table reads 0.
int32_t LevelEntryInt(JsonValueNode* config, const char* item, int32_t index, const char* member)
{
    return config->GetByKey(Text(item))->GetByKey(Text(names::kCfgLevels))->GetAt(index)->GetByKey(Text(member))->GetInt();
}

} // namespace consumable_item_parts

namespace cip = consumable_item_parts;

bool SessionModeFlag()
{
    SessionStore* store = panel_parts::Services()->GetOrCreateManager<SessionStore>();
    ravlex::String* key = cip::Text(names::SessionModeFlagKey);
    if (!store->Contains(key))
        return false;
    return ravlex::UnboxValue<bool>(store->GetValue(key));
}

void ConsumableShopItem::Subscribe()
{
    // The handler is a static method with this entry as its target; Unsubscribe builds its
    // callback from the same pair to name the entry to remove.
    EventHub::AddHandler(cip::Text(names::kEventPurchaseApplied), EventCallback::Create(this, &ConsumableShopItem::RefreshOnEvent));
}

void ConsumableShopItem::Unsubscribe()
{
    // A scene load forgets the name before the entry goes, and removing from a forgotten name raises.
    ravlex::String* event = cip::Text(names::kEventPurchaseApplied);
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, EventCallback::Create(this, &ConsumableShopItem::RefreshOnEvent));
}

void ConsumableShopItem::RefreshOnEvent(ravlex::Object* target)
{
    auto* self = static_cast<ConsumableShopItem*>(target);
    // An entry already destroyed may still be the target of a registered callback, so it is
    // skipped.
    if (TavixEngine::Alive(self))
        self->Refresh();
}

void ConsumableShopItem::Refresh()
{
    GameServices* services = panel_parts::Services();
    prefs = services->GetOrCreateManager<PrefsStore>();
    catalog = services->GetOrCreateManager<ItemCatalog>();
    config = JsonValueParser::Parse(ravlex::NullCheck(services->GetConfigStore())->GetText(cip::Text(names::kConfigItems)));

    // With the session flag set the entry works as a single slot: capacity 1, and any owned amount
    // shows as 1. With 5 owned it shows 1 of 1 and is full; with 0 owned it offers one unit.
    int32_t capacity = 1;
    // The stored capacity preference is a level, not a number of units: it is the index into the
    // capacity item's level table, whose value is the limit.
    if (!SessionModeFlag())
        capacity = cip::LevelEntryInt(config, names::kItemCapacity, prefs->GetInt(cip::Text(names::kItemCapacity)),
                                 names::kLevelValue);
    const int32_t owned = prefs->GetInt(cip::Text(names::kPrefPowerCharges));
    const int32_t shown = !SessionModeFlag() ? owned : (owned > 0 ? 1 : 0);

    panel_parts::SetMeshText(cip::EntryPart(this, names::CountTextChild),
                             ravlex::StringConcat({cip::Decimal(shown), cip::Text(names::kPathSeparator), cip::Decimal(capacity)}));
    cip::EntryPart(this, names::NoneOwnedChild)->SetActive(shown == 0);
    cip::EntryPart(this, names::SomeOwnedChild)->SetActive(shown != 0);

    ravlex::String* priceText = nullptr;
    // A capacity that reads 0, as for a level outside the table, leaves nothing to buy and shows
    // the full text.
    if (shown < capacity)
    {
        cip::EntryPart(this, names::BuyButtonChild)->SetActive(true);
        cip::EntryPart(this, names::PriceGroupChild)->SetActive(true);
        // The number shown is also the zero-based index of the next unit: with 2 owned, entry 2
        // holds the third unit's price.
        const int32_t price = cip::LevelEntryInt(config, names::kItemConsumable, shown, names::kItemPrice);
        priceText = PadNumber(cip::Decimal(price), kPriceDigits);
    }
    else
    {
        cip::EntryPart(this, names::BuyButtonChild)->SetActive(false);
        cip::EntryPart(this, names::PriceGroupChild)->SetActive(true);
        priceText = cip::Text(names::FullPriceText);
    }
    panel_parts::SetMeshText(cip::EntryPart(this, names::PriceTextChild), priceText);
}

// The catalog field is set only by Refresh, and Start merely subscribes, so a refresh must have
// come before the first purchase.
void ConsumableShopItem::Buy()
{
    if (!buyEnabled)
        return;
    // The catalogue itself answers a lack of currency.
    if (!RequireAlive(catalog)->TryBuy(cip::Text(names::kItemConsumable)))
        return;
    // The entry is redrawn before the notice goes out, so listeners run when it already shows the
    // new count. A refused purchase gets no redraw, notice or sound from here.
    Refresh();
    EventHub::Raise(cip::Text(names::PurchaseMadeEvent));
    panel_parts::Services()->GetSoundPlayer()->PlaySoundAt(cip::Text(names::PurchaseSoundName),
                                                           AsClass<TavixEngine::Transform>(GetTransform()), false,
                                                           1.0f, 1.0f);
}

ravlex::String* ConsumableShopItem::PadNumber(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ConsumableShopItem, "Assembly-CSharp.dll", "TavixGame", "ConsumableShopItem")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(catalog, prefs, config, buyEnabled);
    RAVLEX_METHODS(Start, OnDestroy, Subscribe, Unsubscribe, Refresh, Buy, SetBuyEnabled, PadNumber, Awake,
                   RefreshOnEvent);
}
