// sp2dUIHoverItem: the item's hover over and out set the state; each change is announced.
#include "game/sprites/sp2dUIHoverItem.h"

#include "game/sprites/UIWidgetEvents.h"

#include "scripting/script/GameObject.h"

namespace game {

namespace {

// Turns an item's hover callbacks into a stored flag and a pair of objects, one active at a time.
// Enabling subscribes two plain functions that call SetOver, and disabling unsubscribes them.
// SetOver updates the flag and the objects before it invokes the handlers, so a handler already
// sees the new state.
void HoverItemOver(ravlex::Object* target) { static_cast<sp2dUIHoverItem*>(target)->SetOver(true); }
void HoverItemOut(ravlex::Object* target) { static_cast<sp2dUIHoverItem*>(target)->SetOver(false); }

} // namespace

void sp2dUIHoverItem::OnEnable() { Subscribe(true); }
void sp2dUIHoverItem::OnDisable() { Subscribe(false); }
// SetOver returns early on an equal value, so without this call the two objects would keep their
// loaded activity until the first hover change.
void sp2dUIHoverItem::Start() { ShowState(); }

void sp2dUIHoverItem::Subscribe(bool add)
{
    SubscribeItemStates(this, add, false, nullptr, nullptr, &HoverItemOver, &HoverItemOut);
}

void sp2dUIHoverItem::SetOver(bool value)
{
    if (value == isOver)
        return;
    isOver = value;
    ShowState();
    if (OverChangedHandlers != nullptr)
        OverChangedHandlers->Invoke(this);
}

void sp2dUIHoverItem::ShowState()
{
    SetObjectActiveIfPresent(overStateObject, isOver);
    SetObjectActiveIfPresent(outStateObject, !isOver);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIHoverItem, "Assembly-CSharp.dll", "Game", "sp2dUIHoverItem")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(outStateObject, overStateObject, isOver);
    RAVLEX_FIELD(OverChangedHandlers, Public | NotSerialized);
    RAVLEX_METHODS(SetOver, GetIsOver, ShowState);
}
