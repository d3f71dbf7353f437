// UIWidgetEvents: one plain action per call and event, equal across subscriptions.
#include "game/sprites/UIWidgetEvents.h"

#include "game/sprites/sp2dUIBaseItemControl.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIManager.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

using ItemEvent = void (sp2dUIItem::*)(ravlex::Action*);

// Builds a new action on each call, for adding and removing alike. Removal finds the earlier one
// because actions with the same widget and the same function are equal, so both calls must be
// given the same pair.
void Hang(sp2dUIItem* item, ravlex::Object* widget, bool add, UIWidgetCall call, ItemEvent addTo,
          ItemEvent removeFrom)
{
    if (call != nullptr)
        (item->*(add ? addTo : removeFrom))(ravlex::Action::Create(widget, call));
}

} // namespace

void SubscribeItemStates(sp2dUIBaseItemControl* widget, bool add, bool useReleaseForUp, UIWidgetCall down,
                         UIWidgetCall up, UIWidgetCall hoverOver, UIWidgetCall hoverOut)
{
    SubscribeItemStatesOf(widget->item, widget, add, useReleaseForUp, down, up, hoverOver, hoverOut);
}

void SubscribeItemStatesOf(sp2dUIItem* item, ravlex::Object* widget, bool add, bool useReleaseForUp,
                           UIWidgetCall down, UIWidgetCall up, UIWidgetCall hoverOver, UIWidgetCall hoverOut)
{
    // Lets a widget be disabled after its item has been destroyed without raising anything.
    if (!TavixEngine::Alive(item))
        return;
    Hang(item, widget, add, down, &sp2dUIItem::AddDownHandlers, &sp2dUIItem::RemoveDownHandlers);
    // The flag has to be the same at removal as it was at adding; otherwise the removal looks in
    // the other event and the handler stays hung.
    if (useReleaseForUp)
        Hang(item, widget, add, up, &sp2dUIItem::AddReleaseHandlers, &sp2dUIItem::RemoveReleaseHandlers);
    else
        Hang(item, widget, add, up, &sp2dUIItem::AddUpHandlers, &sp2dUIItem::RemoveUpHandlers);
    Hang(item, widget, add, hoverOver, &sp2dUIItem::AddHoverOverHandlers, &sp2dUIItem::RemoveHoverOverHandlers);
    Hang(item, widget, add, hoverOut, &sp2dUIItem::AddHoverOutHandlers, &sp2dUIItem::RemoveHoverOutHandlers);
}

void SubscribeClickOrPress(sp2dUIBaseItemControl* widget, bool add, bool onPress, UIWidgetCall call)
{
    // A press is the item's down event alone, so the other three calls are null and Hang skips
    // them. The live-item test is made inside on this path, while the click path needs its own.
    if (onPress)
        SubscribeItemStates(widget, add, false, call, nullptr, nullptr, nullptr);
    else if (TavixEngine::Alive(widget->item))
        Hang(widget->item, widget, add, call, &sp2dUIItem::AddClickHandlers, &sp2dUIItem::RemoveClickHandlers);
}

void HangOnManagerFrame(ravlex::Object* widget, bool add, UIWidgetCall call)
{
    // The manager is looked up anew on each call, so a removal reaches the handler only while the
    // manager it was added to is still the current one.
    if (add)
        ravlex::NullCheck(sp2dUIManager::Current())->AddFrameInputHandlers(ravlex::Action::Create(widget, call));
    else if (TavixEngine::Alive(sp2dUIManager::Current()))
        sp2dUIManager::Current()->RemoveFrameInputHandlers(ravlex::Action::Create(widget, call));
}

void HangOnManagerWheel(ravlex::Object* widget, bool add, UIWheelCall call)
{
    using WheelAction = ravlex::ActionOf<float>;
    // The wheel event passes an amount, so it needs an action type with a float; adding and
    // removing must both use that type for the two to be equal.
    if (add)
        ravlex::NullCheck(sp2dUIManager::Current())->AddWheelHandlers(WheelAction::Create(widget, call));
    else if (TavixEngine::Alive(sp2dUIManager::Current()))
        sp2dUIManager::Current()->RemoveWheelHandlers(WheelAction::Create(widget, call));
}

} // namespace game
