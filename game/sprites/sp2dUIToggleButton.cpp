// sp2dUIToggleButton: the switch, its state objects and its announcement.
#include "game/sprites/sp2dUIToggleButton.h"

#include "game/sprites/UIWidgetEvents.h"

#include "scripting/script/GameObject.h"

#include "scripting/script/StaticEvent.h"

namespace game {

namespace {

// Flips a two-state switch when its item is clicked or pressed. The item event runs
// ToggleFromItem, then Toggle, which applies the group rule, then SetOn, which stores the value,
// swaps the state objects and tells the handlers. Code that must switch a group member off calls
// SetOn directly, as that skips the group rule.
void ToggleFromItem(ravlex::Object* target) { static_cast<sp2dUIToggleButton*>(target)->Toggle(); }

} // namespace

void sp2dUIToggleButton::OnEnable() { Subscribe(true); }
void sp2dUIToggleButton::OnDisable() { Subscribe(false); }

void sp2dUIToggleButton::Subscribe(bool add)
{
    SubscribeClickOrPress(this, add, toggleOnPress, &ToggleFromItem);
}

void sp2dUIToggleButton::SetOn(bool value)
{
    // Setting the current value tells nobody, which also stops handlers that set each other's
    // switches from calling in circles.
    if (value == isOn)
        return;
    isOn = value;
    ShowState();
    // Told last, so a handler sees the new isOn and the objects already swapped.
    if (ToggleHandlers != nullptr)
        ToggleHandlers->Invoke(this);
}

void sp2dUIToggleButton::Toggle()
{
    // Off goes on in either case; on goes off only outside a group.
    if (!isOn || !inGroup)
        SetOn(!isOn);
}

void sp2dUIToggleButton::ShowState()
{
    SetObjectActiveIfPresent(onStateObject, isOn);
    SetObjectActiveIfPresent(offStateObject, !isOn);
}

void sp2dUIToggleButton::AddToggleHandlers(sp2dUIToggleHandler* handler)
{
    TavixEngine::AddStaticHandler(ToggleHandlers, handler);
}

void sp2dUIToggleButton::RemoveToggleHandlers(sp2dUIToggleHandler* handler)
{
    TavixEngine::RemoveStaticHandler(ToggleHandlers, handler);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIToggleButton, "Assembly-CSharp.dll", "Game", "sp2dUIToggleButton")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(offStateObject, onStateObject, toggleOnPress, isOn, inGroup);
    RAVLEX_FIELD(ToggleHandlers, Public | NotSerialized);
    RAVLEX_METHODS(SetOn, GetIsOn, GetInGroup, SetInGroup, Toggle, ShowState, AddToggleHandlers,
                   RemoveToggleHandlers);
}

RAVLEX_DEFINE_CLASS(game::sp2dUIToggleControl, "Assembly-CSharp.dll", "Game", "sp2dUIToggleControl")
{
    b.Parent<game::sp2dUIToggleButton>();
}
