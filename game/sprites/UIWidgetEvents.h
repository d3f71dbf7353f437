// UIWidgetEvents: how the state widgets hang their handlers on their item's events, the same way at enable and
// at disable so that the removal takes out what was added.
#pragma once

namespace ravlex {
struct Object;
}

namespace game {

struct sp2dUIBaseItemControl;

using UIWidgetCall = void (*)(ravlex::Object* widget);

// Adds (or removes) the widget's handlers: down, up or (useReleaseForUp) release, hover over and out; a null
// call is left out. Nothing without a live item.
void SubscribeItemStates(sp2dUIBaseItemControl* widget, bool add, bool useReleaseForUp, UIWidgetCall down,
                         UIWidgetCall up, UIWidgetCall hoverOver, UIWidgetCall hoverOut);
// The call on the item's click, or on its down when onPress is set.
void SubscribeClickOrPress(sp2dUIBaseItemControl* widget, bool add, bool onPress, UIWidgetCall call);

} // namespace game
