// UIWidgetEvents: one plain action per call and event, equal across subscriptions.
#include "game/sprites/UIWidgetEvents.h"

#include "game/sprites/sp2dUIBaseItemControl.h"
#include "game/sprites/sp2dUIItem.h"

#include "kits/ravlex/Delegate.h"

namespace game {

namespace {

using ItemEvent = void (sp2dUIItem::*)(ravlex::Action*);

void Hang(sp2dUIBaseItemControl* widget, bool add, UIWidgetCall call, ItemEvent addTo, ItemEvent removeFrom)
{
    if (call != nullptr)
        (widget->item->*(add ? addTo : removeFrom))(ravlex::Action::Create(widget, call));
}

} // namespace

void SubscribeItemStates(sp2dUIBaseItemControl* widget, bool add, bool useReleaseForUp, UIWidgetCall down,
                         UIWidgetCall up, UIWidgetCall hoverOver, UIWidgetCall hoverOut)
{
    if (!TavixEngine::Alive(widget->item))
        return;
    Hang(widget, add, down, &sp2dUIItem::AddDownHandlers, &sp2dUIItem::RemoveDownHandlers);
    if (useReleaseForUp)
        Hang(widget, add, up, &sp2dUIItem::AddReleaseHandlers, &sp2dUIItem::RemoveReleaseHandlers);
    else
        Hang(widget, add, up, &sp2dUIItem::AddUpHandlers, &sp2dUIItem::RemoveUpHandlers);
    Hang(widget, add, hoverOver, &sp2dUIItem::AddHoverOverHandlers, &sp2dUIItem::RemoveHoverOverHandlers);
    Hang(widget, add, hoverOut, &sp2dUIItem::AddHoverOutHandlers, &sp2dUIItem::RemoveHoverOutHandlers);
}

void SubscribeClickOrPress(sp2dUIBaseItemControl* widget, bool add, bool onPress, UIWidgetCall call)
{
    if (onPress)
        SubscribeItemStates(widget, add, false, call, nullptr, nullptr, nullptr);
    else if (TavixEngine::Alive(widget->item))
        Hang(widget, add, call, &sp2dUIItem::AddClickHandlers, &sp2dUIItem::RemoveClickHandlers);
}

} // namespace game
