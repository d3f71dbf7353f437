// sp2dUIUpDownButton: the up/down and the up/down/hover widgets on their item's events.
#include "game/sprites/sp2dUIUpDownButton.h"

#include "game/sprites/UIWidgetEvents.h"

#include "scripting/script/GameObject.h"

namespace game {

namespace {

// Shows a button's state by switching objects on and off as its item reports events. CallWidget
// turns a member function into the plain function a subscription takes, so enabling and disabling
// name the same functions. The plain widget follows a single flag, isDown. The hover widget
// combines isDown and isHover into one over state and tells OverChangedHandlers after its objects
// have been updated.
template <class W, void (W::*Call)()>
void CallWidget(ravlex::Object* target)
{
    (static_cast<W*>(target)->*Call)();
}

} // namespace

void sp2dUIUpDownButton::OnEnable()
{
    // useReleaseForUp is passed again in OnDisable, so it should keep its value while the widget
    // is enabled.
    SubscribeItemStates(this, true, useReleaseForUp, &CallWidget<sp2dUIUpDownButton, &sp2dUIUpDownButton::OnDown>,
                        &CallWidget<sp2dUIUpDownButton, &sp2dUIUpDownButton::OnUp>, nullptr, nullptr);
}

void sp2dUIUpDownButton::OnDisable()
{
    SubscribeItemStates(this, false, useReleaseForUp, &CallWidget<sp2dUIUpDownButton, &sp2dUIUpDownButton::OnDown>,
                        &CallWidget<sp2dUIUpDownButton, &sp2dUIUpDownButton::OnUp>, nullptr, nullptr);
}

void sp2dUIUpDownButton::OnDown()
{
    isDown = true;
    ShowState();
}

void sp2dUIUpDownButton::OnUp()
{
    isDown = false;
    ShowState();
}

void sp2dUIUpDownButton::ShowState()
{
    SetObjectActiveIfPresent(upStateObject, !isDown);
    SetObjectActiveIfPresent(downStateObject, isDown);
}

using HoverButton = sp2dUIUpDownHoverButton;

void sp2dUIUpDownHoverButton::OnEnable()
{
    SubscribeItemStates(this, true, useReleaseForUp, &CallWidget<HoverButton, &HoverButton::OnDown>,
                        &CallWidget<HoverButton, &HoverButton::OnUp>, &CallWidget<HoverButton, &HoverButton::OnHoverOver>,
                        &CallWidget<HoverButton, &HoverButton::OnHoverOut>);
}

void sp2dUIUpDownHoverButton::OnDisable()
{
    SubscribeItemStates(this, false, useReleaseForUp, &CallWidget<HoverButton, &HoverButton::OnDown>,
                        &CallWidget<HoverButton, &HoverButton::OnUp>, &CallWidget<HoverButton, &HoverButton::OnHoverOver>,
                        &CallWidget<HoverButton, &HoverButton::OnHoverOut>);
}

// Each handler announces only when the other flag is clear, that is when IsOver changed.
void sp2dUIUpDownHoverButton::OnDown()
{
    // A repeated event changes nothing and tells nobody.
    if (isDown)
        return;
    isDown = true;
    ShowState();
    // Hovering, pressing, leaving while held and then letting go announces twice: at the hover,
    // when the first flag is set, and at the release, when the last one clears. The two events
    // between leave the other flag set and stay silent.
    if (!isHover)
        Announce();
}

void sp2dUIUpDownHoverButton::OnUp()
{
    if (!isDown)
        return;
    isDown = false;
    ShowState();
    if (!isHover)
        Announce();
}

void sp2dUIUpDownHoverButton::OnHoverOver()
{
    if (isHover)
        return;
    isHover = true;
    ShowState();
    if (!isDown)
        Announce();
}

void sp2dUIUpDownHoverButton::OnHoverOut()
{
    if (!isHover)
        return;
    isHover = false;
    ShowState();
    if (!isDown)
        Announce();
}

void sp2dUIUpDownHoverButton::SetOver(bool value)
{
    if (value == isDown && !isHover)
        return;
    if (value)
    {
        isHover = true;
    }
    else
    {
        // Not over means neither held nor hovered, so both flags go; the other branch sets only
        // isHover and leaves isDown as it was.
        isDown = false;
        isHover = false;
    }
    ShowState();
    Announce();
}

void sp2dUIUpDownHoverButton::ShowState()
{
    SetObjectActiveIfPresent(upStateObject, !isDown && !isHover);
    // One object may serve both states. Two separate calls would then clash: with isDown set and
    // isHover clear, the first would switch it on and the second off again. A single call with
    // either flag avoids that.
    if (downStateObject == hoverStateObject)
    {
        SetObjectActiveIfPresent(downStateObject, isDown || isHover);
        return;
    }
    SetObjectActiveIfPresent(downStateObject, isDown);
    SetObjectActiveIfPresent(hoverStateObject, isHover);
}

void sp2dUIUpDownHoverButton::Announce()
{
    if (OverChangedHandlers != nullptr)
        OverChangedHandlers->Invoke(this);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIUpDownButton, "Assembly-CSharp.dll", "Game", "sp2dUIUpDownButton")
{
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(upStateObject, downStateObject, useReleaseForUp, isDown);
    RAVLEX_METHODS(GetUseReleaseForUp, SetUseReleaseForUp, ShowState);
}

RAVLEX_DEFINE_CLASS(game::sp2dUIUpDownHoverButton, "Assembly-CSharp.dll", "Game", "sp2dUIUpDownHoverButton")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    // The parent is the item control, not the up/down button, so the fields both widgets have in
    // common are registered again here.
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(upStateObject, downStateObject, hoverStateObject, useReleaseForUp, isDown, isHover);
    RAVLEX_FIELD(OverChangedHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetUseReleaseForUp, SetUseReleaseForUp, IsOver, SetOver, ShowState);
}
