// LoadoutTiles: the gear tile's looks, touch and select requests; the boost tile's looks, selection and its one
// purchase.
#include "game/menus/LoadoutTiles.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace loadout_tile_parts {

using panel_parts::Text;

using TextEvent = EventCallbackOf<ravlex::String*>;

// The sprite name paired with the item in the table, compared in the table's order; the empty text otherwise.
template <size_t N>
ravlex::String* SpriteFromTable(ravlex::String* item, const char* const (&table)[N][2])
{
    // A linear scan where the first matching row wins, so an item listed twice would always give
    // its earlier sprite. For GearItemB in the gear table, the GearItemC row fails to match and
    // the second row returns GearBSpriteName. An unlisted item runs through the whole table.
    for (const auto& row : table)
        if (ravlex::StringEquals(item, Text(row[0])))
            return Text(row[1]);
    return ravlex::StringEmpty();
}

// Builds a new callback from the target and handler instead of keeping the one that was
// subscribed, so callers must pass the same pair they gave to AddHandler.
void RemoveTextHandler(const char* event, ravlex::Object* target, void (*handler)(ravlex::Object*, ravlex::String*))
{
    // A scene load forgets the name before the tile goes, and removing from a forgotten name raises.
    ravlex::String* name = Text(event);
    if (EventHub::Table()->ContainsKey(name))
        EventHub::RemoveHandler(name, TextEvent::Create(target, handler));
}

} // namespace loadout_tile_parts

namespace ltp = loadout_tile_parts;

// --- GearTile ---

void GearTile::Subscribe()
{
    EventHub::AddHandler(ltp::Text(names::GearCardSelectRequestEvent), ltp::TextEvent::Create(this, &GearTile::SelectRequestOnEvent));
}

void GearTile::Unsubscribe()
{
    ltp::RemoveTextHandler(names::GearCardSelectRequestEvent, this, &GearTile::SelectRequestOnEvent);
}

void GearTile::SelectRequestOnEvent(ravlex::Object* target, ravlex::String* name)
{
    // The cast is unchecked and relies on Subscribe passing this as the target. The hub may still
    // hold the callback after the engine object is destroyed, so the tile is tested before any of
    // its members are used.
    auto* self = static_cast<GearTile*>(target);
    if (TavixEngine::Alive(self))
        self->OnSelectRequest(name);
}

ravlex::String* GearTile::IconSpriteOf(ravlex::String* item)
{
    static const char* const table[][2] = {{names::GearItemC, names::GearCSpriteName},
                                           {names::GearItemB, names::GearBSpriteName},
                                           {names::GearItemA, names::GearASpriteName}};
    return ltp::SpriteFromTable(item, table);
}

// Stores the state first, because the later steps read the fields, then puts the children into a
// known look before applying lock and selection. Setup raises no event, and it applies isSelected
// even to a locked tile, so the caller decides that combination.
void GearTile::Setup(ravlex::String* item, bool isLocked, bool isSelected)
{
    itemName = item;
    locked = isLocked;
    selected = isSelected;
    panel_parts::ShowChild(this, names::LockMarkName, false);
    panel_parts::ShowChild(this, names::CardFrameName, true);
    panel_parts::ShowChild(this, names::SelectedFrameName, false);
    panel_parts::ShowChild(this, names::CardIconName, false);
    panel_parts::ShowChild(this, names::CardIconBName, false);
    panel_parts::ShowChild(this, names::HiddenChildName, false);
    panel_parts::ShowChild(this, names::ModeBLockedName, false);
    panel_parts::ShowChild(this, names::FrameAltName, false);
    ravlex::String* icon = IconSpriteOf(itemName);
    panel_parts::ShowChildSprite(this, names::CardIconName, icon);
    panel_parts::ShowChildSprite(this, names::CardIconBName, icon);
    // The lock flag drives four children together: a locked tile shows the lock mark, hides both
    // icons and switches off the icon group, and an unlocked one does the reverse. Both cases are
    // written out, so a repeated Setup can change the state either way.
    panel_parts::ShowChild(this, names::LockMarkName, locked);
    panel_parts::ShowChild(this, names::CardIconName, !locked);
    panel_parts::ShowChild(this, names::CardIconBName, !locked);
    panel_parts::ChildPart(this, names::IconGroupName)->SetActive(!locked);
    if (selected)
        Select();
    else
        Deselect();
}

void GearTile::Select()
{
    selected = true;
    panel_parts::ShowChild(this, names::SelectedFrameName, true);
    panel_parts::ShowChild(this, names::FrameAltName, true);
}

void GearTile::Deselect()
{
    selected = false;
    panel_parts::ShowChild(this, names::SelectedFrameName, false);
    panel_parts::ShowChild(this, names::FrameAltName, false);
}

// Only a tap that changes the selection is announced; a tap on a selected or locked tile just
// plays the click.
void GearTile::OnTap()
{
    if (!selected && !locked)
    {
        // Raised before Select, while this tile still counts as unselected. If a listener
        // deselects the whole row in response, this tile still ends up selected; in the opposite
        // order it would lose its frame.
        EventHub::Raise(ltp::Text(names::GearSelectedEvent), itemName);
        Select();
    }
    panel_parts::PlayClick();
}

// Selects without raising GearSelectedEvent, unlike a tap. A tile whose name differs does nothing,
// so a request does not clear the earlier selection; that takes a separate Deselect call.
void GearTile::OnSelectRequest(ravlex::String* name)
{
    if (ravlex::StringEquals(name, itemName) && !locked)
        Select();
}

// --- BoostTile ---

void BoostTile::Start()
{
    // The catalogue is fetched before the subscription, so a buy request arriving through the hub
    // finds it set.
    catalog = panel_parts::Services()->GetOrCreateManager<ItemCatalog>();
    EventHub::AddHandler(ltp::Text(names::BuyBoostEvent), ltp::TextEvent::Create(this, &BoostTile::BuyRequestOnEvent));
}

// Paired with Start, so the subscription lasts for the life of the object and not just while it is
// enabled.
void BoostTile::OnDestroy()
{
    ltp::RemoveTextHandler(names::BuyBoostEvent, this, &BoostTile::BuyRequestOnEvent);
}

void BoostTile::BuyRequestOnEvent(ravlex::Object* target, ravlex::String* item)
{
    auto* self = static_cast<BoostTile*>(target);
    if (TavixEngine::Alive(self))
        self->OnBuyRequest(item);
}

ravlex::String* BoostTile::IconSpriteOf(ravlex::String* item)
{
    static const char* const table[][2] = {{names::BoostItemA, names::ShopItemASprite},
                                           {names::BoostItemB, names::ShopItemBSprite},
                                           {names::BoostItemC, names::ShopItemCSprite},
                                           {names::BoostItemD, names::ShopItemDSprite},
                                           {names::AbilityBoostItem, names::AbilityBoostSprite}};
    return ltp::SpriteFromTable(item, table);
}

void BoostTile::Setup(ravlex::String* item, bool isLocked, bool isSelected)
{
    itemName = item;
    locked = isLocked;
    selected = isSelected;
    panel_parts::ShowChild(this, names::HiddenChildName, false);
    panel_parts::ShowChild(this, names::HighlightChild, false);
    panel_parts::ShowChild(this, names::CardBackName, true);
    panel_parts::ShowChild(this, names::TileIconName, false);
    panel_parts::ShowChild(this, names::CheckMarkName, false);
    panel_parts::ShowChild(this, names::TileUnavailableName, false);
    ravlex::String* icon = IconSpriteOf(itemName);
    panel_parts::ShowChildSprite(this, names::TileIconName, icon);
    panel_parts::ShowChildSprite(this, names::TileIconBName, icon);
    if (locked)
    {
        panel_parts::ShowChild(this, names::TileUnavailableName, true);
        panel_parts::ChildPart(this, names::IconGroupName)->SetActive(false);
    }
    else
    {
        panel_parts::ShowChild(this, names::TileUnavailableName, false);
        panel_parts::ShowChild(this, names::TileIconName, true);
        panel_parts::ShowChild(this, names::TileIconBName, true);
    }
    // Setting up a boost tile as selected raises BoostSelectedEvent through Select, so listeners
    // that need this first selection must be subscribed before Setup runs.
    if (selected)
        Select();
    else
        Deselect();
}

void BoostTile::Select()
{
    // Raised on every call, even when the tile is already selected, and carries the current bought
    // and locked flags. It comes before the highlight, so a listener that deselects all tiles does
    // not undo this selection.
    EventHub::Raise(ltp::Text(names::BoostSelectedEvent), itemName, bought, locked);
    selected = true;
    panel_parts::ShowChild(this, names::HighlightChild, true);
}

void BoostTile::Deselect()
{
    selected = false;
    panel_parts::ShowChild(this, names::HighlightChild, false);
}

void BoostTile::OnTap()
{
    // Locked and bought tiles can be selected too; the event's flags tell the listener which case
    // it has.
    Select();
    panel_parts::PlayClick();
}

// Every subscribed boost tile receives the request, and the name test leaves it to the matching
// one. The bought flag stops a second purchase: after one success, further requests return before
// reaching the catalogue.
void BoostTile::OnBuyRequest(ravlex::String* item)
{
    if (!ravlex::StringEquals(item, itemName) || bought)
        return;
    // The catalogue itself answers a lack of currency.
    bought = RequireAlive(catalog)->TryBuy(itemName);
    // A refused purchase leaves bought false and the look unchanged, so a later request can try
    // again.
    if (!bought)
        return;
    panel_parts::ShowChild(this, names::CheckMarkName, true);
    // Selecting again sends BoostSelectedEvent with bought now true, which tells listeners that
    // this boost has been purchased. It must therefore follow the assignment of bought.
    Select();
    panel_parts::Services()->GetSoundPlayer()->PlaySoundAt(ltp::Text(names::PurchaseSoundName),
                                                           AsClass<TavixEngine::Transform>(GetTransform()), false,
                                                           1.0f, 1.0f);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::GearTile, "Assembly-CSharp.dll", "TavixGame", "GearTile")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemName, selected, locked);
    RAVLEX_METHODS(OnEnable, OnDisable, Subscribe, Unsubscribe, Setup, Select, Deselect, OnTap, OnSelectRequest,
                   IconSpriteOf, SelectRequestOnEvent);
}

RAVLEX_DEFINE_CLASS(game::BoostTile, "Assembly-CSharp.dll", "TavixGame", "BoostTile")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Of the methods in this file, only OnBuyRequest changes bought; Setup leaves it as it was.
    RAVLEX_FIELDS(itemName, selected, bought, locked, catalog);
    RAVLEX_METHODS(Start, OnDestroy, Setup, Select, Deselect, OnTap, OnBuyRequest, GetItemName, IconSpriteOf,
                   BuyRequestOnEvent);
}
