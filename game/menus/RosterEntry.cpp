// RosterEntry and RosterSlotIcon: the card's looks and its icon row, made on the first Setup and refilled on later
// ones; an entry that gained values since gets the missing icons where the first Setup would have put them, and
// the icons past the entry's values are hidden rather than left with their old contents.
#include "game/menus/RosterEntry.h"

#include "game/menus/LobbyScreen.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/EventHub.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/LoadoutBudget.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace roster_parts {

using panel_parts::Text;
using IntEvent = EventCallbackOf<int32_t>;

// Turns one profile entry into a card and its values into tappable icons, and reports taps through
// EventHub. The index given to Setup ties the parts together: it places the card, picks the entry
// to read and goes with each icon into the budget's pending item. A change event brings an entry's
// index back to the subscribed cards, and the matching card runs Setup again on fresh profile
// data. An icon's Setup needs the lobby and the items document that its Init looked up, so Init
// must have run first.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

void SetActive(TavixEngine::GameObject* object, bool active)
{
    RequireAlive(object)->SetActive(active);
}

void ShowRenderer(TavixEngine::GameObject* object, bool shown)
{
    // Only drawing is switched here; the object itself stays active, unlike with SetActive above.
    RequireAlive(AsClass<TavixEngine::Renderer>(RequireAlive(object)->get_renderer()))->set_enabled(shown);
}

LobbyScreen* Lobby()
{
    // The lobby component is looked up through the UI camera's object, and the lookup is repeated
    // on each call.
    return panel_parts::ComponentOf<LobbyScreen>(TavixEngine::GameObject::Find(Text(names::UiCameraName)));
}

} // namespace roster_parts

namespace rp = roster_parts;
namespace pp = panel_parts;

// The list exists before the first Setup, so SetButtonsEnabled can walk it at any time and simply
// finds no icons.
RosterEntry::RosterEntry() : icons(ravlex::New<ravlex::List<TavixEngine::GameObject*>>()) {}

void RosterEntry::Init()
{
    // All three index looks start hidden because Setup only switches one on.
    rp::SetActive(indexLook0, false);
    rp::SetActive(indexLook1, false);
    rp::SetActive(indexLook2, false);
    rp::SetActive(selectedLookA, false);
    // The card travels as the callback's target, since the handler is static; Unsubscribe must
    // name the same pair to take it off again.
    EventHub::AddHandler(rp::Text(names::kEvtEntryChanged), rp::IntEvent::Create(this, &RosterEntry::EntryChangedOnEvent));
}

void RosterEntry::Setup(int32_t entryIndex)
{
    index = entryIndex;
    // Index 0 gives y 156, index 1 gives 93 and index 2 gives 30. Only y is written, so the
    // anchor's other offsets stay as they are.
    pp::ComponentOf<sp2dCameraAnchor>(static_cast<TavixEngine::GameObject*>(GetGameObject()))->offset.y =
        kFirstY - kRowStep * static_cast<float>(entryIndex);
    PlayerProfileData* profile = ravlex::NullCheck(rp::Lobby()->GetProfile());
    ProfileEntryData* entry = ravlex::NullCheck(profile->entries)->get_Item(entryIndex);
    // No other look is switched off here, so a card is expected to keep its index for life. A
    // refill respects that, as OnEntryChanged passes the card's own index. An index above 2 shows
    // no look.
    if (entryIndex == 2)
        rp::SetActive(indexLook2, true);
    else if (entryIndex == 1)
        rp::SetActive(indexLook1, true);
    else if (entryIndex == 0)
        rp::SetActive(indexLook0, true);

    ravlex::List<NamedValueData*>* values = ravlex::NullCheck(entry->values);
    // Counted before the loop because the loop itself appends to icons. With 2 icons and 4 values,
    // places 0 and 1 are reused and 2 and 3 are made; with 4 icons and 2 values, the last loop
    // hides 2 and 3 but keeps them in the list for a later refill.
    const int32_t existing = icons->Count();
    TavixEngine::Transform* anchor = rp::TransformOf(iconAnchor);
    for (int32_t i = 0; i < values->Count(); ++i)
    {
        TavixEngine::GameObject* icon = nullptr;
        if (i < existing)
        {
            icon = icons->get_Item(i);
            rp::SetActive(icon, true);
        }
        else
        {
            // The first Setup makes the whole row; a value gained since gets its icon at the row's next place.
            TavixEngine::Vector3 p = anchor->GetPosition();
            // The icon for i = 2 lands 110 to the right of the anchor, with z lower by 5.
            TavixEngine::Vector3 at{p.x + kIconStep * static_cast<float>(i), p.y, p.z - kIconLift};
            TavixEngine::Quaternion rotation = TavixEngine::Quaternion::GetIdentity();
            icon = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAt(RequireAlive(iconPrefab), &at, &rotation));
            rp::TransformOf(icon)->AssignParent(anchor);
            icons->Add(icon);
        }
        NamedValueData* value = values->get_Item(i);
        // The number stored with the name serves as the icon's kind, cut to a whole 32-bit value.
        // The entry index and i are passed along so that a later tap can say which place it
        // concerns.
        pp::ComponentOf<RosterSlotIcon>(icon)->Setup(value->name, static_cast<int32_t>(value->value), entryIndex, i);
    }
    // A value gone since shows no icon rather than its old contents.
    for (int32_t i = values->Count(); i < icons->Count(); ++i)
        rp::SetActive(icons->get_Item(i), false);
}

void RosterEntry::OnEntryChanged(int32_t changed)
{
    // The event reaches the cards of other entries too, so each one compares the index before
    // refilling.
    if (changed == index)
        Setup(changed);
}

void RosterEntry::EntryChangedOnEvent(ravlex::Object* target, int32_t changed)
{
    // The cast is unchecked and relies on the handler being registered with a RosterEntry as its
    // target. A card already destroyed but still registered is skipped by the test below.
    auto* entry = static_cast<RosterEntry*>(target);
    if (TavixEngine::Alive(entry))
        entry->OnEntryChanged(changed);
}

void RosterEntry::OnTap()
{
    // The flag blocks taps only; Select called from code works regardless.
    if (!buttonsEnabled)
        return;
    pp::PlayClick();
    Select();
}

void RosterEntry::ShowSelected(bool shown)
{
    rp::SetActive(selectedLookA, shown);
    rp::SetActive(selectedLookB, shown);
    rp::SetActive(selectedLookF, shown);
    rp::SetActive(unselectedLookC, !shown);
    rp::SetActive(unselectedLookD, !shown);
    rp::SetActive(unselectedLookE, !shown);
}

void RosterEntry::Select()
{
    // The looks change before the event goes out, so its handlers find this card already marked.
    // Nothing here deselects the other cards.
    ShowSelected(true);
    EventHub::Raise(rp::Text(names::RosterSelectEvent), index);
}

void RosterEntry::Deselect()
{
    // Unlike Select, this raises no event.
    ShowSelected(false);
}

void RosterEntry::SetButtonsEnabled(bool value)
{
    buttonsEnabled = value;
    // Hidden icons are included, so one that a refill shows again carries the current setting.
    for (int32_t i = 0; i < icons->Count(); ++i)
        pp::ComponentOf<RosterSlotIcon>(icons->get_Item(i))->SetButtonsEnabled(value);
}

void RosterEntry::Unsubscribe()
{
    // A scene load forgets the name before the card goes, and removing from a forgotten name raises.
    ravlex::String* event = rp::Text(names::kEvtEntryChanged);
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, rp::IntEvent::Create(this, &RosterEntry::EntryChangedOnEvent));
}

void RosterSlotIcon::Init()
{
    GameServices* services = pp::Services();
    pool = pp::ComponentOf<LoadoutBudget>(TavixEngine::GameObject::Find(rp::Text(names::PointsPoolObjectName)));
    // The document is parsed once per icon and kept, so a text stored later does not reach icons
    // that already exist.
    config = JsonValueParser::Parse(ravlex::NullCheck(services->GetConfigStore())->GetText(rp::Text(names::kConfigItems)));
    catalog = services->GetOrCreateManager<ItemCatalog>();
    lobby = rp::Lobby();
}

ravlex::String* RosterSlotIcon::SpriteNameOf(ravlex::String* name)
{
    static const char* const table[][2] = {
        {names::SlotValueName1, names::SlotValueSprite1}, {names::SlotValueName2, names::SlotValueSprite2},
        {names::SlotValueName3, names::SlotValueSprite3}, {names::SlotValueName4, names::SlotValueSprite4},
        {names::SlotValueName5, names::SlotValueSprite5}, {names::SlotValueName6, names::SlotValueSprite6},
        {names::SlotValueName7, names::SlotValueSprite7}, {names::SlotValueName8, names::SlotValueSprite8},
        {names::SlotValueName9, names::SlotValueSprite9}};
    for (const auto& row : table)
        if (ravlex::StringEquals(name, rp::Text(row[0])))
            return rp::Text(row[1]);
    return rp::Text("");
}

void RosterSlotIcon::Setup(ravlex::String* name, int32_t valueKind, int32_t entry, int32_t place)
{
    valueName = name;
    kind = valueKind;
    entryIndex = entry;
    position = place;
    pp::ShowChildSprite(this, names::SlotIconSpriteChild, SpriteNameOf(name));
    // Kind 1 draws kindMark1 alone. A kind outside 0 to 2 leaves the three marks as they were.
    if (kind >= 0 && kind <= 2)
    {
        rp::ShowRenderer(kindMark0, kind == 0);
        rp::ShowRenderer(kindMark1, kind == 1);
        rp::ShowRenderer(kindMark2, kind == 2);
    }
    // The profile is fetched anew on each Setup, so the number shown reflects the level at the
    // last Setup and does not follow a level change by itself.
    const int32_t cost = CostOf(config, RequireAlive(lobby)->GetProfile(), name, kind);
    pp::SetMeshText(numberText, ravlex::Int32ToString(cost, nullptr));
}

int32_t RosterSlotIcon::CostOf(JsonValueNode* config, PlayerProfileData* profile, ravlex::String* name, int32_t kind)
{
    // The kind's key is the prefix with the number appended, so kind 2 ends in "2".
    ravlex::String* kindKey = ravlex::StringConcat(rp::Text(names::SlotValueKindPrefix), ravlex::Int32ToString(kind, nullptr));
    // The path runs from table to levels, level record, value name, kind and price. The profile's
    // level is used as the position without an offset, and no step is tested before the next, so
    // the document must hold the whole path for the given name and kind.
    return ravlex::NullCheck(config)
        ->GetByKey(rp::Text(names::SlotValueTableKey))
        ->GetByKey(rp::Text(names::SlotValueLevelsKey))
        ->GetAt(static_cast<int32_t>(ravlex::NullCheck(profile)->level1))
        ->GetByKey(name)
        ->GetByKey(kindKey)
        ->GetByKey(rp::Text(names::kItemPrice))
        ->GetInt();
}

void RosterSlotIcon::OnTap()
{
    if (!buttonsEnabled)
        return;
    // The pending item is set before the event is raised because the event carries no argument; a
    // handler can learn the chosen value only from the budget.
    RequireAlive(pool)->SetPendingItem(valueName, kind, entryIndex, position);
    EventHub::Raise(rp::Text(names::ShowSelectionEvent));
    pp::PlayClick();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::RosterEntry, "Assembly-CSharp.dll", "TavixGame", "RosterEntry")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(iconPrefab, indexLook0, indexLook1, indexLook2, selectedLookA, selectedLookB, unselectedLookC,
                  unselectedLookD, unselectedLookE, selectedLookF, iconAnchor, index, buttonsEnabled, icons);
    RAVLEX_METHODS(Init, Awake, Setup, OnEntryChanged, OnTap, Select, Deselect, ShowSelected, GetIndex, SetButtonsEnabled,
                   Unsubscribe, OnDestroy, EntryChangedOnEvent);
}

RAVLEX_DEFINE_CLASS(game::RosterSlotIcon, "Assembly-CSharp.dll", "TavixGame", "RosterSlotIcon")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(pool, config, catalog, lobby, numberText, kindMark0, kindMark1, kindMark2, valueName, kind,
                  entryIndex, position, buttonsEnabled);
    RAVLEX_METHODS(Init, Awake, Setup, SetupForward, OnTap, SetButtonsEnabled, SpriteNameOf, CostOf);
}
