// sp2dUIItem: presses, releases and hover along the item chain, and the outputs of each event.
#include "game/sprites/sp2dUIItem.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/PressNotice.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dUIManager.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Carries presses, releases and hover from one item up through its parentItem links and sends each
// event out through Fire. A press climbs by recursion through PressFrom, while sample updates,
// releases and cancels walk the chain in a loop, with pressed telling which items are owed an up
// or a click. Leaving an item has to be reported through TrackPointerOver before Release, because
// Release clicks whatever is still pressed. Hover keeps its own hovered flag and climbs only
// through parents with hoverEnabled.
bool IsEmpty(ravlex::String* text)
{
    return text == nullptr || text->Length() == 0;
}

} // namespace

sp2dUIItem::sp2dUIItem()
{
    downMessage = ravlex::StringNew("");
    upMessage = ravlex::StringNew("");
    clickMessage = ravlex::StringNew("");
    releaseMessage = ravlex::StringNew("");
    transformsA = ravlex::NewArray<TavixEngine::Transform*>(0);
    transformsB = ravlex::NewArray<TavixEngine::Transform*>(0);
}

void sp2dUIItem::Awake()
{
    if (isChildItem)
        parentItem = FindParentItem();
}

void sp2dUIItem::Start()
{
    if (!TavixEngine::Alive(sp2dUIManager::Current()))
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::MissingManagerError));
    // Looks again when Awake found no item above or the one it found is gone; a parent set
    // meanwhile through SetParentItem is kept while it is alive.
    if (isChildItem && !TavixEngine::Alive(parentItem))
        parentItem = FindParentItem();
}

// True means the press was not turned away as a repeat, not that pressed was set: a disabled item,
// or one that ignores child presses, still stores the sample, passes the press up and returns
// true.
bool sp2dUIItem::PressFrom(PointerSample sample, sp2dUIItem* child)
{
    if (pressed)
        return false;
    lastSample = sample;
    if ((acceptChildPresses || !TavixEngine::Alive(child)) && get_enabled())
    {
        // Set before the handlers run, so a handler that presses this item again gets false
        // instead of a second down event.
        pressed = true;
        Fire(DownHandlers, DownItemHandlers, downMessage, true);
    }
    if (TavixEngine::Alive(parentItem))
        parentItem->PressFrom(sample, this);
    return true;
}

void sp2dUIItem::UpdateSample(PointerSample sample)
{
    for (sp2dUIItem* item = this; TavixEngine::Alive(item); item = item->parentItem)
        item->lastSample = sample;
}

void sp2dUIItem::Release()
{
    for (sp2dUIItem* item = this; TavixEngine::Alive(item); item = item->parentItem)
    {
        if (item->pressed)
        {
            // Cleared before the handlers run, so a nested Release or CancelPress finds no press
            // left to end here and sends no second up or click.
            item->pressed = false;
            item->Fire(item->UpHandlers, item->UpItemHandlers, item->upMessage, true);
            item->Fire(item->ClickHandlers, item->ClickItemHandlers, item->clickMessage, true);
        }
        item->Fire(item->ReleaseHandlers, item->ReleaseItemHandlers, item->releaseMessage, true);
    }
}

void sp2dUIItem::CancelPress()
{
    if (!pressed)
        return;
    pressed = false;
    Fire(UpHandlers, UpItemHandlers, upMessage, false);
}

void sp2dUIItem::TrackPointerOver(sp2dUIItem* over)
{
    if (TavixEngine::Object::EqualityOperator(over, this))
        return;
    // Say a button inside a panel is pressed, and the panel with it. Moving onto a sibling in the
    // panel cancels the button and stops at the panel, which contains the sibling. Moving onto the
    // panel itself cancels the button and stops at the comparison of next with over. With over
    // null both are cancelled.
    for (sp2dUIItem* item = this; TavixEngine::Alive(item);)
    {
        if (item->pressed)
        {
            if (item->IsAncestorOf(over))
                return;
            item->CancelPress();
        }
        sp2dUIItem* next = item->parentItem;
        if (TavixEngine::Object::EqualityOperator(next, over))
            return;
        item = next;
    }
}

bool sp2dUIItem::IsAncestorOf(sp2dUIItem* other)
{
    if (!TavixEngine::Alive(other))
        return false;
    // Starts at the parent, so an item is not its own ancestor, and follows parentItem rather than
    // transforms, so an item without that link is contained by nothing.
    for (sp2dUIItem* item = other->parentItem; TavixEngine::Alive(item); item = item->parentItem)
        if (item == this)
            return true;
    return false;
}

bool sp2dUIItem::BeginHover(sp2dUIItem* previous)
{
    if (!hovered)
    {
        Fire(HoverOverHandlers, HoverOverItemHandlers, nullptr, false);
        hovered = true;
    }
    bool covered = TavixEngine::Object::EqualityOperator(previous, this);
    // The call must stay left of the ||: with the operands swapped, a true covered would skip it
    // and the parents would get no hover over.
    if (TavixEngine::Alive(parentItem) && parentItem->hoverEnabled)
        covered = parentItem->BeginHover(previous) || covered;
    return covered;
}

void sp2dUIItem::EndHover(sp2dUIItem* current)
{
    for (sp2dUIItem* item = this;;)
    {
        if (item->hovered)
        {
            item->Fire(item->HoverOutHandlers, item->HoverOutItemHandlers, nullptr, false);
            item->hovered = false;
        }
        sp2dUIItem* parent = item->parentItem;
        if (!TavixEngine::Alive(parent) || !parent->hoverEnabled)
            return;
        // Going from one button to another in the same hover-enabled panel ends the first button
        // and returns here, since the panel contains the second; the panel stays hovered and fires
        // nothing.
        if (TavixEngine::Alive(current) && (parent->IsAncestorOf(current) || parent == current))
            return;
        item = parent;
    }
}

sp2dUIItem* sp2dUIItem::FindParentItem()
{
    auto* transform = AsClass<TavixEngine::Transform>(GetTransform());
    // The search begins one transform above, otherwise the item would find itself.
    for (TavixEngine::Transform* above = ravlex::NullCheck(transform)->GetParent(); TavixEngine::Alive(above);
         above = above->GetParent())
    {
        auto* found = AsClass<sp2dUIItem>(above->GetComponent(TypeOf<sp2dUIItem>()));
        if (TavixEngine::Alive(found))
            return found;
    }
    return nullptr;
}

void sp2dUIItem::FireFullClick()
{
    Fire(DownHandlers, DownItemHandlers, downMessage, false);
    Fire(UpHandlers, UpItemHandlers, upMessage, false);
    Fire(ClickHandlers, ClickItemHandlers, clickMessage, false);
    Fire(ReleaseHandlers, ReleaseItemHandlers, releaseMessage, false);
}

void sp2dUIItem::Fire(ravlex::Action* handlers, UIItemHandler* itemHandlers, ravlex::String* message, bool notify)
{
    TavixEngine::FireStaticEvent(handlers);
    if (itemHandlers != nullptr)
        itemHandlers->Invoke(this);
    if (IsEmpty(message) || !TavixEngine::Alive(messageTarget))
        return;
    if (notify)
    {
        NoticePress(static_cast<TavixEngine::GameObject*>(GetGameObject()));
        // The receiver may have destroyed the target.
        if (!TavixEngine::Alive(messageTarget))
            return;
    }
    messageTarget->SendMessage(message, nullptr,
                               static_cast<int32_t>(TavixEngine::SendMessageOptions::RequireReceiver));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIItem, "Assembly-CSharp.dll", "Game", "sp2dUIItem")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(messageTarget, downMessage, upMessage, clickMessage, releaseMessage, isChildItem,
                  acceptChildPresses, hoverEnabled, transformsA, transformsB);
    // NotSerialized keeps run-time state out of the saved item, which is why the parent link is
    // looked up in Awake and Start instead of being loaded.
    RAVLEX_FIELD(pressed, Public | NotSerialized);
    RAVLEX_FIELD(hovered, Public | NotSerialized);
    RAVLEX_FIELD(lastSample, Public | NotSerialized);
    RAVLEX_FIELD(parentItem, Public | NotSerialized);
    RAVLEX_FIELD(DownHandlers, Public | NotSerialized);
    RAVLEX_FIELD(UpHandlers, Public | NotSerialized);
    RAVLEX_FIELD(ClickHandlers, Public | NotSerialized);
    RAVLEX_FIELD(ReleaseHandlers, Public | NotSerialized);
    RAVLEX_FIELD(HoverOverHandlers, Public | NotSerialized);
    RAVLEX_FIELD(HoverOutHandlers, Public | NotSerialized);
    RAVLEX_FIELD(DownItemHandlers, Public | NotSerialized);
    RAVLEX_FIELD(UpItemHandlers, Public | NotSerialized);
    RAVLEX_FIELD(ClickItemHandlers, Public | NotSerialized);
    RAVLEX_FIELD(ReleaseItemHandlers, Public | NotSerialized);
    RAVLEX_FIELD(HoverOverItemHandlers, Public | NotSerialized);
    RAVLEX_FIELD(HoverOutItemHandlers, Public | NotSerialized);
    RAVLEX_METHODS(Press, PressFrom, UpdateSample, Release, CancelPress, TrackPointerOver, IsAncestorOf, BeginHover,
                   EndHover, FindParentItem, RefreshParentItem, SetParentItem, ClearParentItem, FireFullClick,
                   GetPressed, GetLastSample, GetParentItem, GetIsChildItem, SetIsChildItem, AddDownHandlers,
                   RemoveDownHandlers, AddUpHandlers, RemoveUpHandlers, AddClickHandlers, RemoveClickHandlers,
                   AddReleaseHandlers, RemoveReleaseHandlers, AddHoverOverHandlers, RemoveHoverOverHandlers,
                   AddHoverOutHandlers, RemoveHoverOutHandlers, AddDownItemHandlers, RemoveDownItemHandlers,
                   AddUpItemHandlers, RemoveUpItemHandlers, AddClickItemHandlers, RemoveClickItemHandlers,
                   AddReleaseItemHandlers, RemoveReleaseItemHandlers, AddHoverOverItemHandlers,
                   RemoveHoverOverItemHandlers, AddHoverOutItemHandlers, RemoveHoverOutItemHandlers);
}
