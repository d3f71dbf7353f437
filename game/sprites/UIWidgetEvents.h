// UIWidgetEvents: how the state widgets hang their handlers on their item's events, the same way at enable and
// at disable so that the removal takes out what was added.
#pragma once

namespace ravlex {
struct Object;
}

namespace game {

struct sp2dUIBaseItemControl;
struct sp2dUIItem;

using UIWidgetCall = void (*)(ravlex::Object* widget);
using UIWheelCall = void (*)(ravlex::Object* widget, float amount);

// Adds (or removes) the widget's handlers: down, up or (useReleaseForUp) release, hover over and out; a null
// call is left out. Nothing without a live item.
void SubscribeItemStates(sp2dUIBaseItemControl* widget, bool add, bool useReleaseForUp, UIWidgetCall down,
                         UIWidgetCall up, UIWidgetCall hoverOver, UIWidgetCall hoverOut);
// The same on any item of the widget's (a scrollbar's thumb and arrows).
void SubscribeItemStatesOf(sp2dUIItem* item, ravlex::Object* widget, bool add, bool useReleaseForUp,
                           UIWidgetCall down, UIWidgetCall up, UIWidgetCall hoverOver, UIWidgetCall hoverOut);
// The call on the item's click, or on its down when onPress is set.
void SubscribeClickOrPress(sp2dUIBaseItemControl* widget, bool add, bool onPress, UIWidgetCall call);
// The call on the current manager's frame input (or wheel) event. Adding without a manager raises the null
// reference; removing leaves a missing or destroyed manager alone.
void HangOnManagerFrame(ravlex::Object* widget, bool add, UIWidgetCall call);
void HangOnManagerWheel(ravlex::Object* widget, bool add, UIWheelCall call);

} // namespace game
