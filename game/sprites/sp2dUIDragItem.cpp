// sp2dUIDragItem: the press and release handlers and the per-frame follow on the manager's frame event.
#include "game/sprites/sp2dUIDragItem.h"

#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIWidgetEvents.h"
#include "game/sprites/sp2dUITouchPoint.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Moves an object with the pointer while its item is held. OnEnable subscribes to press and
// release: a press hangs FollowPointer on the manager's frame event, and a release takes it off.
// The dragging flag records that subscription, so it is neither added nor removed twice.
void DragItemDown(ravlex::Object* target) { static_cast<sp2dUIDragItem*>(target)->HandleDown(); }
void DragItemRelease(ravlex::Object* target) { static_cast<sp2dUIDragItem*>(target)->HandleRelease(); }
void DragItemFollow(ravlex::Object* target) { static_cast<sp2dUIDragItem*>(target)->FollowPointer(); }

} // namespace

void sp2dUIDragItem::OnEnable()
{
    SubscribeItemStates(this, true, true, &DragItemDown, &DragItemRelease, nullptr, nullptr);
}

void sp2dUIDragItem::OnDisable()
{
    // The handlers match those of OnEnable, so the same subscriptions are taken off.
    SubscribeItemStates(this, false, true, &DragItemDown, &DragItemRelease, nullptr, nullptr);
    // Once unsubscribed, the release would not arrive, so a drag in progress ends here.
    HandleRelease();
}

TavixEngine::Vector3 sp2dUIDragItem::PointerPoint()
{
    return TouchWorldPointAt(item, AsClass<TavixEngine::Transform>(GetTransform()));
}

void sp2dUIDragItem::HandleDown()
{
    // A second press without a release does not subscribe again, but the offset below is measured
    // afresh.
    if (!dragging)
        HangOnManagerFrame(this, true, &DragItemFollow);
    dragging = true;
    const TavixEngine::Vector3 pointer = PointerPoint();
    // With the object at x = 5 and the pointer at 3 the offset is 2, so a pointer moved to 10 puts
    // the object at 12.
    dragOffset = TavixEngine::Vector3::Subtract(
        ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()))->GetPosition(), pointer);
}

void sp2dUIDragItem::HandleRelease()
{
    if (!dragging)
        return;
    HangOnManagerFrame(this, false, &DragItemFollow);
    dragging = false;
}

void sp2dUIDragItem::FollowPointer()
{
    const TavixEngine::Vector3 pointer = PointerPoint();
    ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()))
        ->SetPosition(TavixEngine::Vector3::Add(pointer, dragOffset));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIDragItem, "Assembly-CSharp.dll", "Game", "sp2dUIDragItem")
{
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(dragOffset, dragging);
    RAVLEX_METHODS(HandleDown, HandleRelease, FollowPointer);
}
