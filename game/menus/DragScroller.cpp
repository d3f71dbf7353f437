// DragScroller: the stacking of items and the one-finger drag on either axis.
#include "game/menus/DragScroller.h"

#include "game/names/MenuNames.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/LayoutItem.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <string>

namespace game {

namespace drag_scroller_parts {

// Compares contents as UTF-8 text. A null text matches no name, so an unset axis, layout mode or
// alignment falls through every test instead of failing.
bool Is(ravlex::String* text, const char* name)
{
    return text != nullptr && ravlex::StringToUtf8(text) == name;
}

TavixEngine::Transform* TransformOf(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(component->GetTransform()));
}

// The object itself must exist, but the answer may be null when it carries no LayoutItem, so
// AddItem checks the result before reading from it.
LayoutItem* LayoutOf(TavixEngine::GameObject* object)
{
    return AsClass<LayoutItem>(ravlex::NullCheck(object)->GetComponent(TypeOf<LayoutItem>()));
}

std::string NumberText(float value)
{
    return ravlex::StringToUtf8(ravlex::SingleToString(value));
}

} // namespace drag_scroller_parts

namespace dsp = drag_scroller_parts;

// With these defaults AddItem does no stacking, because stacking needs the vertical axis as well
// as the stack layout. Set the axis to vertical before the first item is added.
DragScroller::DragScroller()
    : scrollAxis(ravlex::StringNew(names::HorizontalAxisText)), layoutMode(ravlex::StringNew(names::StackLayoutText))
{
}

// Fixes the limits of the vertical drag from where the area stands now: at y 100 with a height of
// 320 they are 100 and -220. Moving the area later leaves them as they are.
void DragScroller::Start()
{
    viewTop = dsp::TransformOf(this)->GetPosition().y;
    viewBottom = viewTop - viewHeight;
}

// Changes the size alone. viewBottom is worked out in Start, so a height meant for the drag limits
// has to be set before Start runs.
void DragScroller::SetViewSize(float width, float height)
{
    viewWidth = width;
    viewHeight = height;
}

// Makes the next item start at the area's top again. Items added earlier stay children at their
// places, and contentBottom keeps its old value until the next stacked item or vertical drag.
void DragScroller::ResetLayout()
{
    layoutCursor = 0;
    widestItem = 0;
    contentHeight = 0;
}

// Stacks downwards, and positions are item centres. With the area's top at 100 and a spacing of
// 10, an item 40 high is centred at 100 + 0 - 20 = 80 and moves the cursor to -50. A following
// item 60 high is centred at 100 - 50 - 30 = 20, and the cursor and contentHeight end at -120 and
// 120.
void DragScroller::AddItem(TavixEngine::GameObject* item)
{
    TavixEngine::Transform* own = dsp::TransformOf(this);
    auto* itemTransform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(item)->get_transform()));
    // Becoming a child is what makes the item travel with the area when it is dragged. It happens
    // in every layout, also when the stacking below is skipped.
    itemTransform->AssignParent(own);
    LayoutItem* layout = ravlex::NullCheck(dsp::LayoutOf(item));
    const float w = layout->width;
    const float h = layout->height;
    // Under any other layout or axis the item keeps its own place, and the cursor and content
    // height do not advance.
    if (!dsp::Is(layoutMode, names::StackLayoutText) || !dsp::Is(scrollAxis, names::VerticalAxisText))
        return;
    const TavixEngine::Vector3 top = own->GetPosition();
    // The alignment comes from alignmentSource and not from the added item, so one setting rules
    // the whole stack. alignmentSource must therefore be set, with a LayoutItem, before an item is
    // stacked.
    ravlex::String* alignment = ravlex::NullCheck(dsp::LayoutOf(alignmentSource))->alignment;
    // For an area at x 10, 480 wide, and an item 100 wide, left gives 60, centre 250 and right
    // 440. An alignment that is none of the three leaves x at 0.
    float x = 0;
    if (dsp::Is(alignment, names::AlignCentreText))
        x = top.x + viewWidth * 0.5f;
    else if (dsp::Is(alignment, names::AlignLeftText))
        x = top.x + w * 0.5f;
    else if (dsp::Is(alignment, names::AlignRightText))
        x = top.x + viewWidth - w * 0.5f;
    const float y = layoutCursor + top.y - h * 0.5f;
    // One less in z than the area, so the item and the area do not share a depth.
    itemTransform->SetPosition({x, y, top.z - 1});
    const float step = h + spacing;
    layoutCursor -= step;
    contentHeight += step;
    // Measured from the top recorded by Start, not from the area's present place; a vertical drag
    // works it out again from the present place.
    contentBottom = viewTop - contentHeight;
    widestItem = std::max(widestItem, w);
}

// Takes the left edge and stores the middle: x 0 with a width of 480 puts the transform at 240.
// Its y and z stay.
void DragScroller::PlaceAtX(float x)
{
    TavixEngine::Transform* own = dsp::TransformOf(this);
    TavixEngine::Vector3 position = own->GetPosition();
    position.x = CentreX(x);
    own->SetPosition(position);
}

// Takes a left and an upper edge and moves the transform half the view size to the right and down:
// (0, 320) with a 480 by 320 view gives (240, 160). The depth stays.
void DragScroller::PlaceAt(float x, float y)
{
    TavixEngine::Transform* own = dsp::TransformOf(this);
    const TavixEngine::Vector3 position = own->GetPosition();
    own->SetPosition({CentreX(x), CentreYBelow(y), position.z});
}

void DragScroller::Update()
{
    const int32_t count = TavixEngine::Input::get_touchCount();
    if (count != 1)
        return;
    // The touches are fetched separately from the count, so an absent or empty array is ruled out
    // before the first one is read.
    ravlex::ArrayOf<TavixEngine::TouchPoint>* touches = TavixEngine::Input::GetAllTouches();
    if (touches == nullptr || touches->length < 1)
        return;
    DisplayProfile* display = ravlex::NullCheck(GameServices::Instance())->GetDisplayProfile();
    DragWith(count, (*touches)[0], ravlex::NullCheck(display)->GetContentScale());
}

// Works from its arguments and the transform alone, without asking the input, so it repeats the
// count test for callers other than Update.
void DragScroller::DragWith(int32_t touchCount, TavixEngine::TouchPoint touch, float contentScale)
{
    if (touchCount != 1)
        return;
    const TavixEngine::Vector2 point = touch.GetPosition();
    // Brings the touch into the area's units: 960 at a content scale of 2 becomes 480.
    const float px = point.x / contentScale;
    const float py = point.y / contentScale;
    TavixEngine::Transform* own = dsp::TransformOf(this);
    TavixEngine::Vector3 position = own->GetPosition();
    const float x0 = position.x;
    const float y0 = position.y;
    // Strict on every edge; a position that is not a number fails every test and is ignored.
    const bool inside = x0 < px && px < x0 + viewWidth && y0 - viewHeight < py && py < y0;
    // The test looks at where the finger is now, not where it went down, so a finger that slides
    // in from outside starts dragging. A touch that has just begun, rests or has ended moves
    // nothing.
    if (!inside || touch.GetPhase() != TavixEngine::Moved)
        return;
    const TavixEngine::Vector2 delta = touch.GetPositionDelta();
    if (dsp::Is(scrollAxis, names::HorizontalAxisText))
    {
        // A step that would break either limit is dropped whole, not shortened. With a width of
        // 960 and the area at -100, a step of 90 is taken (left edge -10, right edge 950), while
        // 100 is refused because the left edge would reach 0. At a width of 480 both conditions
        // cannot hold together, so the area stays put.
        if (x0 + delta.x < 0 && x0 + viewWidth + delta.x > kCoveredStripWidth)
        {
            position.x = x0 + delta.x;
            own->SetPosition(position);
        }
        return;
    }
    if (!dsp::Is(scrollAxis, names::VerticalAxisText))
        return;
    // Both values describe the area before this step; the test below and the log line rely on
    // that.
    lastTop = y0;
    contentBottom = y0 - contentHeight;
    const std::string line = std::string(names::ScrollLogLabelA) + dsp::NumberText(lastTop) + names::ScrollLogLabelB +
                             dsp::NumberText(contentBottom) + names::ScrollLogLabelC + dsp::NumberText(viewTop) +
                             names::ScrollLogLabelD + dsp::NumberText(viewBottom);
    TavixEngine::Debug::LogInfo(ravlex::StringNew(line.c_str()));
    float y = y0;
    // The step counts only while the content still reaches the lower limit and the top is not
    // below the upper one. Otherwise y stays at y0, and the clamps below alone bring the area back
    // into range.
    if (contentBottom <= viewBottom && lastTop >= viewTop)
        y = y0 + delta.y;
    // The lower bound first; for content shorter than the view the upper bound is below it and wins.
    y = std::max(y, viewTop);
    // With limits 100 and -220 and content 500 high, y may go up to 280, where the content's lower
    // edge meets -220. Content only 200 high gives -20 here, so short content rests on the lower
    // limit.
    y = std::min(y, viewBottom + contentHeight);
    position.y = y;
    own->SetPosition(position);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DragScroller, "Assembly-CSharp.dll", "TavixGame", "DragScroller")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(alignmentSource, scrollAxis, layoutMode, viewWidth, viewHeight, spacing, viewTop, viewBottom, lastTop,
                  contentBottom, layoutCursor, widestItem, contentHeight);
    RAVLEX_METHODS(Start, SetViewSize, ResetLayout, AddItem, PlaceAtX, PlaceAt, CentreX, CentreYBelow, Update);
}
