// sp2dUIToggleButtonGroup: membership, the selected index and the exclusive switching.
#include "game/sprites/sp2dUIToggleButtonGroup.h"

#include "game/sprites/sp2dUIToggleButton.h"

namespace game {

namespace {

// Keeps a set of toggles exclusive by listening to each member's own announcement. A member
// switched on, by the user or through ApplySelectedIndex, calls OnButtonToggle, which switches the
// others off, records the selection and then tells ChangedHandlers. Setup and Detach must stay
// paired around a change of the array, as ReplaceButtons does, so that old members stop reporting
// here.
void GroupMemberToggled(ravlex::Object* target, sp2dUIToggleButton* toggle)
{
    static_cast<sp2dUIToggleButtonGroup*>(target)->OnButtonToggle(toggle);
}

} // namespace

int32_t sp2dUIToggleButtonGroup::MemberCount()
{
    return buttons != nullptr ? buttons->Length() : 0;
}

int32_t sp2dUIToggleButtonGroup::PositionOf(sp2dUIToggleButton* toggle)
{
    if (!TavixEngine::Alive(toggle))
        return -1;
    for (int32_t i = 0; i < MemberCount(); ++i)
        if ((*buttons)[i] == toggle)
            return i;
    return -1;
}

void sp2dUIToggleButtonGroup::Setup()
{
    for (int32_t i = 0; i < MemberCount(); ++i)
    {
        sp2dUIToggleButton* member = (*buttons)[i];
        if (!TavixEngine::Alive(member))
            continue;
        member->SetInGroup(true);
        // Switched off before the handler is added, so this reset does not reach the group.
        member->SetOn(false);
        member->AddToggleHandlers(sp2dUIToggleHandler::Create(this, &GroupMemberToggled));
    }
    ApplySelectedIndex();
}

void sp2dUIToggleButtonGroup::Detach()
{
    for (int32_t i = 0; i < MemberCount(); ++i)
    {
        sp2dUIToggleButton* member = (*buttons)[i];
        if (!TavixEngine::Alive(member))
            continue;
        member->SetInGroup(false);
        // Removed before the member is switched off, again so that the group does not hear of it.
        member->RemoveToggleHandlers(sp2dUIToggleHandler::Create(this, &GroupMemberToggled));
        member->SetOn(false);
    }
}

void sp2dUIToggleButtonGroup::ApplySelectedIndex()
{
    if (0 <= selectedIndex && selectedIndex < MemberCount())
    {
        // Its announcement reaches OnButtonToggle; an unassigned slot is skipped.
        sp2dUIToggleButton* member = (*buttons)[selectedIndex];
        if (TavixEngine::Alive(member))
            member->SetOn(true);
        return;
    }
    // An index out of range becomes -1, no selection, and the null toggle switches every live
    // member off.
    selectedIndex = -1;
    OnButtonToggle(nullptr);
}

void sp2dUIToggleButtonGroup::SetSelectedIndex(int32_t value)
{
    if (value == selectedIndex)
        return;
    selectedIndex = value;
    ApplySelectedIndex();
}

void sp2dUIToggleButtonGroup::OnButtonToggle(sp2dUIToggleButton* toggle)
{
    // The loop below brings this method back in for each member it switches off; those nested
    // calls end here. With member 0 on and member 1 switched on, member 0 goes off, its call
    // returns at once, and the outer call records index 1.
    if (TavixEngine::Alive(toggle) && !toggle->GetIsOn())
        return;
    for (int32_t i = 0; i < MemberCount(); ++i)
    {
        sp2dUIToggleButton* member = (*buttons)[i];
        if (member != toggle && TavixEngine::Alive(member))
            member->SetOn(false);
    }
    // No announcement when the selection stays the same, for instance when none was selected and
    // none is asked for.
    if (toggle == selected)
        return;
    selected = toggle;
    selectedIndex = PositionOf(toggle);
    if (ChangedHandlers != nullptr)
        ChangedHandlers->Invoke(this);
}

void sp2dUIToggleButtonGroup::ReplaceButtons(ravlex::ArrayOf<sp2dUIToggleButton*>* replacement)
{
    // Needs the old array, so it runs before buttons is replaced.
    Detach();
    buttons = replacement;
    Setup();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIToggleButtonGroup, "Assembly-CSharp.dll", "Game", "sp2dUIToggleButtonGroup")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(buttons, selectedIndex, selected);
    RAVLEX_FIELD(ChangedHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetButtons, GetSelectedIndex, GetSelected, SetSelectedIndex, ReplaceButtons, OnButtonToggle);
}
