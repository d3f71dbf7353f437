// GearCard: the looks of the two modes, the selection, the touch and the select requests.
#include "game/menus/GearCard.h"

#include "game/menus/LoadoutTiles.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/EventHub.h"

namespace game {

namespace gear_card_parts {

using panel_parts::Text;
using TextEvent = EventCallbackOf<ravlex::String*>;

// Compares the contents of the two strings, so a mode text built elsewhere still matches the name.
bool Is(ravlex::String* text, const char* name)
{
    return ravlex::StringEquals(text, Text(name));
}

} // namespace gear_card_parts

namespace gcp = gear_card_parts;
namespace pp = panel_parts;

// Runs each time the card is enabled and is undone by Unsubscribe on disable; keep the two paired,
// or one request would reach the card more than once.
void GearCard::Subscribe()
{
    EventHub::AddHandler(gcp::Text(names::GearCardSelectRequestEvent),
                         gcp::TextEvent::Create(this, &GearCard::SelectRequestOnEvent));
}

void GearCard::Unsubscribe()
{
    // A scene load forgets the name before the card goes, and removing from a forgotten name raises.
    ravlex::String* event = gcp::Text(names::GearCardSelectRequestEvent);
    // The callback is not kept as a field, so it is built again here from the same target and
    // method that Subscribe used.
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, gcp::TextEvent::Create(this, &GearCard::SelectRequestOnEvent));
}

void GearCard::SelectRequestOnEvent(ravlex::Object* target, ravlex::String* item)
{
    auto* self = static_cast<GearCard*>(target);
    // The event hands back a plain object, and the card behind it may already have been destroyed.
    if (TavixEngine::Alive(self))
        self->OnSelectRequest(item);
}

// Stores the state, hides the parts of both modes, shows those of the given mode and ends with the
// selection look. It may be called again on the same card, also with another mode.
void GearCard::Setup(ravlex::String* cardMode, ravlex::String* item, bool isLocked, bool isSelected)
{
    itemName = item;
    mode = cardMode;
    locked = isLocked;
    selected = isSelected;

    // Starting from everything hidden keeps marks of an earlier mode or item from staying on a
    // card that is set up again.
    pp::ShowChild(this, names::LockMarkName, false);
    pp::ShowChild(this, names::CardFrameName, false);
    pp::ShowChild(this, names::SelectedFrameName, false);
    pp::ChildPart(this, names::CardIconName)->SetActive(false);
    for (const char* hidden : {names::SelectGlowName, names::HiddenChildName, names::ModeBLockedName,
                               names::FrameAltName, names::HighlightChild, names::CardBackName,
                               names::ShopIconSpriteChild, names::CheckMarkName})
        pp::ShowChild(this, hidden, false);

    if (gcp::Is(mode, names::UpgradeCardMode))
    {
        // The gear items' sprites are the loadout tile's.
        ravlex::String* sprite = GearTile::IconSpriteOf(itemName);
        pp::ShowChildSprite(this, names::CardIconName, sprite);
        pp::ShowChildSprite(this, names::CardIconBName, sprite);
        pp::ShowChild(this, names::LockMarkName, locked);
        pp::ShowChild(this, names::ModeBLockedName, false);
        pp::ShowChild(this, names::SelectGlowName, false);
        pp::ShowChild(this, names::CardFrameName, true);
        // The lock mark takes the icons' place: a locked gear card shows the mark and its frame,
        // an unlocked one the frame and its icons.
        pp::ChildPart(this, names::IconGroupName)->SetActive(!locked);
        pp::ChildPart(this, names::CardIconName)->SetActive(!locked);
        pp::ChildPart(this, names::CardIconBName)->SetActive(!locked);
    }
    if (gcp::Is(mode, names::BoostKind))
    {
        // A boost card uses one fixed sprite whatever its item is; itemName matters here only for
        // select requests.
        pp::ShowChildSprite(this, names::ShopIconSpriteChild, gcp::Text(names::ModeBIconSprite));
        pp::ShowChild(this, names::LockMarkName, false);
        pp::ShowChild(this, names::ModeBLockedName, locked);
        // When locked, the icon stays hidden from the reset above and the blocked mark stands
        // alone.
        if (!locked)
            pp::ShowChild(this, names::ShopIconSpriteChild, true);
    }
    // Going through these methods draws the marks for the mode without announcing anything, since
    // the announcement is made in OnTap.
    if (selected)
        Select();
    else
        Deselect();
}

// Does not look at the lock; a caller that must refuse locked cards tests that first, as
// OnSelectRequest does. With a mode that is neither of the two, the flag changes and nothing is
// drawn.
void GearCard::Select()
{
    selected = true;
    if (gcp::Is(mode, names::UpgradeCardMode))
    {
        pp::ShowChild(this, names::SelectedFrameName, true);
        pp::ShowChild(this, names::FrameAltName, false);
        pp::ShowChild(this, names::SelectGlowName, false);
    }
    else if (gcp::Is(mode, names::BoostKind))
    {
        pp::ShowChild(this, names::HighlightChild, true);
        pp::ShowChild(this, names::CheckMarkName, true);
    }
}

// Takes back the marks that Select shows. The glow needs no line here because Setup and Select
// both leave it hidden.
void GearCard::Deselect()
{
    selected = false;
    if (gcp::Is(mode, names::UpgradeCardMode))
    {
        pp::ShowChild(this, names::SelectedFrameName, false);
        pp::ShowChild(this, names::FrameAltName, false);
    }
    else if (gcp::Is(mode, names::BoostKind))
    {
        pp::ShowChild(this, names::HighlightChild, false);
        pp::ShowChild(this, names::CheckMarkName, false);
    }
}

void GearCard::OnTap()
{
    // A second touch on the selected card does nothing, so the item is not announced twice in a
    // row.
    if (selected)
        return;
    if (gcp::Is(mode, names::UpgradeCardMode))
    {
        // A locked item is announced too: the screen shows its details with the locked look.
        EventHub::Raise(gcp::Text(names::GearCardSelectedEvent), itemName, locked);
        // Comes after the announcement, so a listener that deselects cards while it handles the
        // event does not undo this selection. A locked gear card is selected too.
        Select();
    }
    else if (gcp::Is(mode, names::BoostKind) && !locked)
    {
        // A locked boost ignores the touch, and choosing an unlocked one raises no event here.
        Select();
    }
}

// Every enabled card hears the request and compares the name; cards of other items keep their
// selection as it is. No event is raised, so answering a request cannot start another
// announcement.
void GearCard::OnSelectRequest(ravlex::String* item)
{
    if (ravlex::StringEquals(item, itemName) && !locked)
        Select();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::GearCard, "Assembly-CSharp.dll", "TavixGame", "GearCard")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemName, mode, selected, locked);
    RAVLEX_METHODS(OnEnable, OnDisable, Subscribe, Unsubscribe, Setup, Select, Deselect, OnTap, OnSelectRequest, Start,
                   SelectRequestOnEvent);
}
