// sp2dUIDropDownMenu: the selection, the entry clones in their column, and folding and unfolding on a press.
#include "game/sprites/sp2dUIDropDownMenu.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIWidgetEvents.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIDropDownItem.h"
#include "game/sprites/sp2dUIUpDownButton.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/StaticEvent.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>

namespace game {

namespace {

// Runs a drop-down menu from a list of texts, a list of entry clones and one selected index.
// RebuildEntries matches the clones to the texts, and a press on the menu's item folds or unfolds
// them. A click on an entry returns through HandleEntrySelected, which folds the menu and selects.
// Both lists share their indices, but there may be more clones than texts, since surplus clones
// are kept for reuse. After a change to the texts, RebuildEntries has to run.
void MenuToggleExpand(ravlex::Object* target) { static_cast<sp2dUIDropDownMenu*>(target)->ToggleExpand(); }

void MenuEntrySelected(ravlex::Object* target, sp2dUIDropDownItem* entry)
{
    static_cast<sp2dUIDropDownMenu*>(target)->HandleEntrySelected(entry);
}

void MenuEntryHover(ravlex::Object* target, sp2dUIUpDownHoverButton* button)
{
    static_cast<sp2dUIDropDownMenu*>(target)->HandleEntryHover(button);
}

TavixEngine::GameObject* EntryObject(sp2dUIDropDownItem* entry)
{
    return AsClass<TavixEngine::GameObject>(ravlex::NullCheck(entry)->GetGameObject());
}

TavixEngine::Transform* TransformOf(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(component)->GetTransform()));
}

} // namespace

sp2dUIDropDownMenu::sp2dUIDropDownMenu()
{
    // Both lists exist from construction on, so Awake can add to them at once.
    entries = ravlex::New<ravlex::List<ravlex::String*>>();
    entryItems = ravlex::New<ravlex::List<sp2dUIDropDownItem*>>();
}

int32_t sp2dUIDropDownMenu::EntryCount()
{
    return entries != nullptr ? entries->Count() : 0;
}

void sp2dUIDropDownMenu::Awake()
{
    // The initial texts are appended, so texts already in the list stay in front of them.
    if (initialEntries != nullptr)
        for (int32_t i = 0; i < initialEntries->Length(); ++i)
            ravlex::NullCheck(entries)->Add((*initialEntries)[i]);
    // Assigned without a range check, because RebuildEntries ends in ShowSelection, which resets
    // an index outside the list to 0.
    selectedIndex = initialIndex;
    RebuildEntries();
}

void sp2dUIDropDownMenu::OnEnable()
{
    // A menu without an item raises here, when it is enabled.
    ravlex::NullCheck(item);
    SubscribeClickOrPress(this, true, true, &MenuToggleExpand);
}

void sp2dUIDropDownMenu::OnDisable()
{
    SubscribeClickOrPress(this, false, true, &MenuToggleExpand);
}

void sp2dUIDropDownMenu::OnDestroy()
{
    for (int32_t i = 0; i < entryItems->Count(); ++i)
    {
        sp2dUIDropDownItem* entry = entryItems->get_Item(i);
        if (!TavixEngine::Alive(entry))
            continue;
        // The delegate is a new one, so removal depends on it having the same target and function
        // as the one CreateEntry added. Without this step, a clone that outlives the menu would
        // still call it.
        entry->RemoveSelectedHandlers(sp2dUIDropDownItemHandler::Create(this, &MenuEntrySelected));
        if (TavixEngine::Alive(entry->hoverButton))
            TavixEngine::RemoveStaticHandler(entry->hoverButton->OverChangedHandlers,
                                             sp2dUIUpDownHoverHandler::Create(this, &MenuEntryHover));
    }
}

void sp2dUIDropDownMenu::SetSelectedIndex(int32_t value)
{
    // The inner max keeps the upper bound from falling below the lower one when the list is empty.
    // With 3 entries, 7 becomes 2 and -1 becomes 0; with none, the result is 0.
    selectedIndex = std::clamp(value, 0, std::max(EntryCount() - 1, 0));
    ShowSelection();
}

void sp2dUIDropDownMenu::ShowSelection()
{
    // An index outside the list goes back to the first entry, not to the nearest: 5 in a list of 3
    // becomes 0.
    if (selectedIndex < 0 || selectedIndex >= EntryCount())
        selectedIndex = 0;
    ravlex::NullCheck(selectedLabel)->ChangeText(SelectedText());
    selectedLabel->RebuildMesh();
    // Fired on each call, even when the index has not changed, and so at the end of every rebuild
    // too. The label is already up to date when listeners run.
    TavixEngine::FireStaticEvent(SelectionChangedHandlers);
}

ravlex::String* sp2dUIDropDownMenu::SelectedText()
{
    // In an empty list the index is 0, which fails the second test and gives the empty string.
    if (selectedIndex >= 0 && selectedIndex < EntryCount())
        return entries->get_Item(selectedIndex);
    return ravlex::StringEmpty();
}

void sp2dUIDropDownMenu::RebuildEntries()
{
    const int32_t count = EntryCount();
    // Clones beyond the texts are switched off, not destroyed. Going from 5 texts to 3 hides
    // clones 3 and 4, and going back to 5 uses them again without a new clone.
    for (int32_t i = count; i < entryItems->Count(); ++i)
        if (TavixEngine::Alive(entryItems->get_Item(i)))
            SetObjectActive(EntryObject(entryItems->get_Item(i)), false);
    // CreateEntry adds one clone or raises, so this loop comes to an end.
    while (entryItems->Count() < count)
        CreateEntry();
    for (int32_t i = 0; i < count; ++i)
    {
        sp2dUIDropDownItem* entry = entryItems->get_Item(i);
        // A destroyed clone keeps its slot, so the other clones still line up with their texts.
        if (!TavixEngine::Alive(entry))
            continue;
        TavixEngine::Transform* place = TransformOf(entry);
        TavixEngine::Vector3 position = place->GetLocalPosition();
        // Entries run downwards from below the button. With a button height of 30 and an item
        // height of 20, the first three sit at -30, -50 and -70. The x and z of the clone are
        // kept.
        position.y = -buttonHeight - static_cast<float>(i) * entry->itemHeight;
        place->SetLocalPosition(position);
        if (TavixEngine::Alive(entry->label))
            entry->SetLabelText(entries->get_Item(i));
        // HandleEntrySelected reads this index to learn which text was chosen.
        entry->index = i;
    }
    ShowSelection();
}

void sp2dUIDropDownMenu::CreateEntry()
{
    sp2dUIDropDownItem* source = ravlex::NullCheck(entryTemplate);
    auto* clone = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(
        static_cast<TavixEngine::Object*>(ravlex::NullCheck(source->GetGameObject()))));
    ravlex::NullCheck(clone)->set_name(ravlex::StringNew(names::DropDownEntryName));
    TavixEngine::Transform* from = TransformOf(source);
    TavixEngine::Transform* to = ravlex::NullCheck(AsClass<TavixEngine::Transform>(clone->get_transform()));
    // The parent is set first, because the local position, rotation and scale copied from the
    // template below are relative to it.
    to->AssignParent(TransformOf(this));
    to->SetLocalPosition(from->GetLocalPosition());
    to->SetLocalRotation(from->GetLocalRotation());
    to->SetLocalScale(from->GetLocalScale());
    // A template without the entry component raises here, before anything is added to the list.
    auto* entry = ravlex::NullCheck(AsClass<sp2dUIDropDownItem>(clone->GetComponent(TypeOf<sp2dUIDropDownItem>())));
    entryItems->Add(entry);
    entry->AddSelectedHandlers(sp2dUIDropDownItemHandler::Create(this, &MenuEntrySelected));
    // The hover button is optional: without one the entry can still be clicked but does not light
    // up.
    entry->hoverButton = AsClass<sp2dUIUpDownHoverButton>(clone->GetComponent(TypeOf<sp2dUIUpDownHoverButton>()));
    if (TavixEngine::Alive(entry->hoverButton))
        TavixEngine::AddStaticHandler(entry->hoverButton->OverChangedHandlers,
                                      sp2dUIUpDownHoverHandler::Create(this, &MenuEntryHover));
}

void sp2dUIDropDownMenu::ToggleExpand()
{
    if (expanded)
        Collapse();
    else
        Expand();
}

void sp2dUIDropDownMenu::SetEntriesActive(int32_t count, bool active)
{
    // The second bound matters when texts were added since the last rebuild and there are fewer
    // clones than the count asks for.
    for (int32_t i = 0; i < count && i < entryItems->Count(); ++i)
        if (TavixEngine::Alive(entryItems->get_Item(i)))
            SetObjectActive(EntryObject(entryItems->get_Item(i)), active);
}

// Only the entries that have a text unfold: a surplus one kept for reuse would show a stale text, and its press,
// clamped to the list, would select the last entry.
void sp2dUIDropDownMenu::Expand()
{
    expanded = true;
    SetEntriesActive(EntryCount(), true);
    // The index has to fit both lists, because it may point at a text that has no clone yet.
    if (selectedIndex < 0 || selectedIndex >= EntryCount() || selectedIndex >= entryItems->Count())
        return;
    sp2dUIDropDownItem* lit = entryItems->get_Item(selectedIndex);
    if (TavixEngine::Alive(lit) && TavixEngine::Alive(lit->hoverButton))
        lit->hoverButton->SetOver(true);
}

void sp2dUIDropDownMenu::Collapse()
{
    expanded = false;
    // This goes over all clones, not just those with a text, so surplus ones are switched off as
    // well.
    SetEntriesActive(entryItems->Count(), false);
}

void sp2dUIDropDownMenu::HandleEntrySelected(sp2dUIDropDownItem* entry)
{
    // Folding comes first, so listeners told of the new selection find the menu already closed.
    if (expanded)
        Collapse();
    SetSelectedIndex(ravlex::NullCheck(entry)->index);
}

void sp2dUIDropDownMenu::HandleEntryHover(sp2dUIUpDownHoverButton* button)
{
    // Only a button that has just lit up matters. One going dark is ignored, so the SetOver(false)
    // calls below cannot start another round if they raise this event.
    if (!TavixEngine::Alive(button) || !button->IsOver())
        return;
    for (int32_t i = 0; i < entryItems->Count(); ++i)
    {
        sp2dUIDropDownItem* entry = entryItems->get_Item(i);
        // Every other entry goes dark, which leaves at most one lit, including when the selected
        // entry was lit by Expand.
        if (TavixEngine::Alive(entry) && TavixEngine::Alive(entry->hoverButton) && entry->hoverButton != button)
            entry->hoverButton->SetOver(false);
    }
}

void sp2dUIDropDownMenu::AddSelectionChangedHandlers(ravlex::Action* handler)
{
    TavixEngine::AddStaticHandler(SelectionChangedHandlers, handler);
}

void sp2dUIDropDownMenu::RemoveSelectionChangedHandlers(ravlex::Action* handler)
{
    TavixEngine::RemoveStaticHandler(SelectionChangedHandlers, handler);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIDropDownMenu, "Assembly-CSharp.dll", "Game", "sp2dUIDropDownMenu")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(selectedLabel, buttonHeight, entryTemplate, initialEntries, initialIndex);
    // The texts, selection, clones and folded state are not stored: Awake builds them anew from
    // initialEntries and initialIndex.
    RAVLEX_FIELD(entries, Public | NotSerialized);
    RAVLEX_FIELD(selectedIndex, Public | NotSerialized);
    RAVLEX_FIELD(entryItems, Public | NotSerialized);
    RAVLEX_FIELD(expanded, Public | NotSerialized);
    RAVLEX_FIELD(SelectionChangedHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetEntries, SetEntries, GetSelectedIndex, SetSelectedIndex, ShowSelection, SelectedText,
                   RebuildEntries, ToggleExpand, Expand, Collapse, HandleEntrySelected, HandleEntryHover);
}
