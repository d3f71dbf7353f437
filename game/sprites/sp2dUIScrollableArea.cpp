// sp2dUIScrollableArea: the lengths and the value, the swipe with its rubber band, inertia and spring-back, and the
// scrollbar, wheel and background handlers.
#include "game/sprites/sp2dUIScrollableArea.h"

#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIClock.h"
#include "game/sprites/UIWidgetEvents.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIManager.h"
#include "game/sprites/sp2dUIScrollbar.h"
#include "game/sprites/sp2dUITouchPoint.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/StaticEvent.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Seconds of the spring-back's critically damped smoothing.
constexpr float kSettleSmoothTime = 0.05f;
// The rubber band gives up this share of the overshoot per window length while held.
constexpr float kRubberBandFactor = -0.5f;
// Inertia: the last frame's movement times the UI step times this; it decays by this share per second.
constexpr float kInertiaGain = 20.0f;
// Applied as a share per frame of dt times this: a frame of 0.02 s takes 0.05 of the swipe
// velocity, so 0.2 becomes 0.19.
constexpr float kInertiaDecayPerSecond = 2.5f;

// The cast is unchecked. It holds because the handlers below are hung with an
// sp2dUIScrollableArea's this as their target; keep it that way when adding one.
sp2dUIScrollableArea* AsArea(ravlex::Object* target) { return static_cast<sp2dUIScrollableArea*>(target); }
void AreaBackgroundDown(ravlex::Object* target) { AsArea(target)->HandleBackgroundDown(); }
void AreaBackgroundRelease(ravlex::Object* target) { AsArea(target)->HandleBackgroundRelease(); }
void AreaBackgroundOver(ravlex::Object* target) { AsArea(target)->HandleBackgroundHoverOver(); }
void AreaBackgroundOut(ravlex::Object* target) { AsArea(target)->HandleBackgroundHoverOut(); }
void AreaScrollbarMoved(ravlex::Object* target, sp2dUIScrollbar* moved) { AsArea(target)->HandleScrollbarMoved(moved); }
void AreaWheel(ravlex::Object* target, float amount) { AsArea(target)->HandleWheel(amount); }
void AreaFrameUpdate(ravlex::Object* target) { AsArea(target)->FrameUpdate(); }

// NaN fails the comparison and so ends as 0 with the negative numbers; testing v < 0 instead would
// let NaN through to the content position.
float ClampUnit(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform()));
}

} // namespace

void sp2dUIScrollableArea::Start()
{
    // Brings the scrollbar's visibility in line with the lengths the object starts with. The
    // content itself is not placed here; that waits for the first SetValue or swipe.
    ShowScrollbar();
}

void sp2dUIScrollableArea::OnEnable()
{
    Subscribe(true);
}

// Once unsubscribed, the area gets no release or hover-out, so whatever those would have undone
// has to be undone here, and the flags cleared to let the next enable start afresh.
void sp2dUIScrollableArea::OnDisable()
{
    Subscribe(false);
    if (backgroundHovered)
    {
        HangOnManagerWheel(this, false, &AreaWheel);
        backgroundHovered = false;
    }
    // An after-motion still running is dropped with the press, so that a disabled area moves nothing.
    if (backgroundDown || swiping)
        HangOnManagerFrame(this, false, &AreaFrameUpdate);
    backgroundDown = false;
    swiping = false;
    swipeVelocity = 0.0f;
}

void sp2dUIScrollableArea::Subscribe(bool add)
{
    if (TavixEngine::Alive(scrollbar))
    {
        // A removal passes a newly created delegate, not the one that was added. It has to name
        // the same target and function as the addition, so both go through this one line.
        auto* moved = ravlex::ActionOf<sp2dUIScrollbar*>::Create(this, &AreaScrollbarMoved);
        if (add)
            scrollbar->AddScrollHandlers(moved);
        else
            scrollbar->RemoveScrollHandlers(moved);
    }
    SubscribeItemStatesOf(backgroundItem, this, add, true, &AreaBackgroundDown, &AreaBackgroundRelease,
                          &AreaBackgroundOver, &AreaBackgroundOut);
}

void sp2dUIScrollableArea::SetContentLength(float length)
{
    // The old length is handed over before it is overwritten, because the scrolled distance can
    // only be worked out from the old range.
    ResizeKeepingOffset(contentLength, length, visibleLength, visibleLength);
}

void sp2dUIScrollableArea::SetVisibleLength(float length)
{
    ResizeKeepingOffset(contentLength, contentLength, visibleLength, length);
}

// Content 10 in a window of 4 at value 0.5 is scrolled by 3. Growing the content to 16 makes the
// range 12 and the value 3 / 12 = 0.25, still scrolled by 3. Shrinking it to 6 leaves a range of 2
// and gives 1.5, which SetValue clamps to 1, the new end.
void sp2dUIScrollableArea::ResizeKeepingOffset(float oldContentLength, float newContentLength, float oldVisibleLength,
                                               float newVisibleLength)
{
    const float newRange = newContentLength - newVisibleLength;
    const float newValue =
        newRange == 0.0f ? 0.0f : (oldContentLength - oldVisibleLength) * value / newRange;
    // The lengths are stored before the two calls below, since ShowScrollbar compares them and
    // SetValue places the content by Range().
    contentLength = newContentLength;
    visibleLength = newVisibleLength;
    ShowScrollbar();
    SetValue(newValue);
}

// Equal lengths hide the scrollbar too. HandleBackgroundDown uses the same comparison, so a swipe
// can start just when there is something to scroll.
void sp2dUIScrollableArea::ShowScrollbar()
{
    if (TavixEngine::Alive(scrollbar))
        ravlex::NullCheck(AsClass<TavixEngine::GameObject>(scrollbar->GetGameObject()))
            ->SetActive(contentLength > visibleLength);
}

void sp2dUIScrollableArea::SetValue(float v)
{
    value = ClampUnit(v);
    // The quiet setter is required: the announcing one would call HandleScrollbarMoved, which
    // calls SetValue again, without end.
    if (TavixEngine::Alive(scrollbar))
        scrollbar->SetValueQuietly(value);
    // Content 10 in a window of 4 has a range of 6, so value 0.25 scrolls by 1.5.
    const float scrolled = Range() * value;
    // A negative or NaN range places the content at the start.
    const float along = scrolled > 0.0f ? scrolled : 0.0f;
    // Starting from the current offset keeps the components off the axis where they are.
    TavixEngine::Vector3 offset = GetContentOffset();
    if (axis == 0)
        offset.x = along;
    else if (axis == 1)
        offset.y = along;
    SetContentOffset(offset);
}

// A local x of -3 reads as offset 3. SetContentOffset negates x again, so reading and writing back
// leaves the content in place; change the sign in both or in neither.
TavixEngine::Vector3 sp2dUIScrollableArea::GetContentOffset()
{
    TavixEngine::Vector3 offset = TransformOf(contentObject)->GetLocalPosition();
    offset.x = -offset.x;
    return offset;
}

void sp2dUIScrollableArea::SetContentOffset(TavixEngine::Vector3 offset)
{
    offset.x = -offset.x;
    TransformOf(contentObject)->SetLocalPosition(offset);
}

// Because backgroundDown and swiping are untouched, a later press hangs FrameUpdate on again only
// if both are false by then.
void sp2dUIScrollableArea::DetachFromManager()
{
    HangOnManagerFrame(this, false, &AreaFrameUpdate);
}

void sp2dUIScrollableArea::AddScrollHandlers(sp2dUIScrollableAreaHandler* handler)
{
    TavixEngine::AddStaticHandler(ScrollHandlers, handler);
}

void sp2dUIScrollableArea::RemoveScrollHandlers(sp2dUIScrollableAreaHandler* handler)
{
    TavixEngine::RemoveStaticHandler(ScrollHandlers, handler);
}

// Measured in the area's own space, not the content's, so that moving the content does not change
// the measured pointer point and feed back into the drag.
TavixEngine::Vector3 sp2dUIScrollableArea::PointerLocalPoint()
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()))
        ->InverseTransformPoint(TouchWorldPoint(backgroundItem));
}

// FrameUpdate hangs on the manager while backgroundDown or swiping is set. Each handler that
// changes these flags adds or removes it on that rule, so a change to one must be checked against
// the others.
void sp2dUIScrollableArea::HandleBackgroundDown()
{
    if (!allowSwipe || !(contentLength > visibleLength))
        return;
    // A press during a coast finds FrameUpdate already hung, and must not hang it twice. As
    // swiping stays true, such a press drags at once, without passing the threshold again.
    if (!backgroundDown && !swiping)
        HangOnManagerFrame(this, true, &AreaFrameUpdate);
    pressPoint = PointerLocalPoint();
    previousPoint = pressPoint;
    // Taken from where the content is now, so content caught in mid-coast is dragged on from there
    // without a jump.
    contentStart = GetContentOffset();
    contentOffset = contentStart;
    backgroundDown = true;
    // Stops the inertia of an earlier swipe.
    swipeVelocity = 0.0f;
}

void sp2dUIScrollableArea::HandleBackgroundRelease()
{
    if (!allowSwipe)
        return;
    // A press that never became a swipe ends here. After a swipe FrameUpdate stays hung to run the
    // inertia and spring-back, and takes itself off when they are done.
    if (backgroundDown && !swiping)
        HangOnManagerFrame(this, false, &AreaFrameUpdate);
    backgroundDown = false;
}

void sp2dUIScrollableArea::HandleBackgroundHoverOver()
{
    if (!allowWheel)
        return;
    // Guards against a second registration, which would scroll twice per notch.
    if (!backgroundHovered)
        HangOnManagerWheel(this, true, &AreaWheel);
    backgroundHovered = true;
}

void sp2dUIScrollableArea::HandleBackgroundHoverOut()
{
    // Tests the flag and not allowWheel, so the handler still comes off if the wheel was
    // disallowed during the hover.
    if (!backgroundHovered)
        return;
    HangOnManagerWheel(this, false, &AreaWheel);
    backgroundHovered = false;
}

void sp2dUIScrollableArea::HandleScrollbarMoved(sp2dUIScrollbar* moved)
{
    SetValue(ravlex::NullCheck(moved)->GetValue());
    // The scrollbar takes over from a coasting swipe: its after-motion ends here, with its frame handler.
    if (swiping && !backgroundDown)
        HangOnManagerFrame(this, false, &AreaFrameUpdate);
    // Must be cleared before the release below, which takes the frame handler off only when no
    // swipe is running.
    swiping = false;
    if (backgroundDown)
        HandleBackgroundRelease();
}

void sp2dUIScrollableArea::HandleWheel(float amount)
{
    if (amount == 0.0f || std::isnan(amount))
        return;
    // The amount's sign alone counts, not its size: a positive amount is one step of -1, which
    // without a scrollbar takes value 0.5 to 0.4.
    const int32_t step = amount > 0.0f ? -1 : 1;
    // The scrollbar announces its step, and the area's value and content follow through
    // HandleScrollbarMoved, so nothing is set here.
    if (TavixEngine::Alive(scrollbar))
        scrollbar->ScrollStep(step);
    else
        SetValue(value + kWheelStep * static_cast<float>(step));
}

void sp2dUIScrollableArea::FrameUpdate()
{
    if (backgroundDown)
    {
        const TavixEngine::Vector3 point = PointerLocalPoint();
        const TavixEngine::Vector3 moved = TavixEngine::Vector3::Subtract(point, pressPoint);
        // The signs match the content offset: on a horizontal area, a pointer going from x 0.5 to
        // 0.2 gives +0.3 and moves the content left with it.
        const float along = axis == 0 ? -moved.x : moved.y;
        // Distance per frame, not per second. It is replaced every frame, so a pointer held still
        // before the release leaves 0 and no coast.
        swipeVelocity = axis == 0 ? -(point.x - previousPoint.x) : point.y - previousPoint.y;
        if (!swiping && std::fabs(along) > kSwipeThreshold)
        {
            swiping = true;
            // Told once per swipe, as swiping is already true on the following frames.
            ravlex::NullCheck(sp2dUIManager::Current())->CancelChildPresses(backgroundItem);
        }
        if (swiping)
        {
            // The offset is rebuilt each frame from the press position plus the whole movement.
            // Adding to last frame's result instead would apply the rubber band to an already
            // reduced overshoot again and again.
            contentOffset = GetContentOffset();
            if (axis == 0)
                contentOffset.x = contentStart.x + along;
            else if (axis == 1)
                contentOffset.y = contentStart.y + along;
            else
            {
                contentOffset.x = contentStart.x - moved.x;
                contentOffset.y = contentStart.y + moved.y;
            }
        }
        previousPoint = point;
    }
    if (!swiping)
        return;
    float along = axis == 0 ? contentOffset.x : contentOffset.y;
    // False comes only after the release, so no press still needs FrameUpdate when it is taken
    // off. The final position is still written below.
    if (!MoveAlongAxis(along))
    {
        swiping = false;
        HangOnManagerFrame(this, false, &AreaFrameUpdate);
    }
    if (axis == 0)
        contentOffset.x = along;
    else
        contentOffset.y = along;
    SetContentOffset(contentOffset);
    if (TavixEngine::Alive(scrollbar))
    {
        const float range = Range();
        // Quiet, because an announced change would reach HandleScrollbarMoved and end the swipe.
        // Overshoot shows as the nearest end: with range 6, offset -0.5 gives 0 and 1.5 gives
        // 0.25. A zero range gives NaN, which the scrollbar stores as 0.
        scrollbar->SetValueQuietly(std::clamp(along, 0.0f, std::max(range, 0.0f)) / range);
    }
}

bool sp2dUIScrollableArea::MoveAlongAxis(float& along)
{
    const float range = Range();
    // With a window of 4 the band is -0.125: an offset of -2 is shown at -1.75, and with range 6
    // an offset of 8 is shown at 7.75. A window of 0.25 gives -2, which would throw the content
    // past the end, hence the min and max below.
    const float band = kRubberBandFactor / visibleLength;
    if (backgroundDown)
    {
        // A window of no length has no band: the content stops at the end. The band never crosses the end.
        if (along < 0.0f)
            along = std::isfinite(band) ? std::min(along + along * band, 0.0f) : 0.0f;
        else if (along > range)
            along = std::isfinite(band) ? std::max(along + (along - range) * band, range) : range;
        return true;
    }
    const float dt = UIClock::DeltaTime();
    if (along < 0.0f || along > range)
    {
        // settleVelocity carries the smoothing from frame to frame. Clearing the swipe velocity
        // below keeps the inertia from resuming once the content is back in range.
        along = TavixEngine::Mathf::SpringDamp(along, along < 0.0f ? 0.0f : range, settleVelocity, kSettleSmoothTime,
                                               std::numeric_limits<float>::infinity(), dt);
        swipeVelocity = 0.0f;
        return true;
    }
    if (swipeVelocity != 0.0f)
    {
        // Velocity 0.2 in a frame of 0.02 s moves the content by 0.2 * 0.02 * 20 = 0.08. The
        // result may pass an end; the next frame then springs it back.
        const float coasted = along + swipeVelocity * dt * kInertiaGain;
        float decayed = swipeVelocity == 0.1f
                            ? 0.0f
                            : TavixEngine::Mathf::Interpolate(swipeVelocity, 0.0f, dt * kInertiaDecayPerSecond);
        // The decay alone never reaches 0 in floats (it sticks a few steps above the smallest one), so the coast
        // ends once a step of time no longer moves the content or slows it.
        if (dt > 0.0f && (coasted == along || decayed == swipeVelocity))
            decayed = 0.0f;
        along = coasted;
        swipeVelocity = decayed;
        return true;
    }
    // Released, in range and without velocity: the caller takes FrameUpdate off.
    return false;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIScrollableArea, "Assembly-CSharp.dll", "Game", "sp2dUIScrollableArea")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    // Has to name the same base as the struct in the header.
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(contentLength, visibleLength, contentObject, scrollbar, backgroundItem, axis, allowSwipe,
                  allowWheel, backgroundDown, backgroundHovered, pressPoint, contentStart, contentOffset, swiping,
                  previousPoint, swipeVelocity, settleVelocity, value);
    // Registered apart from the other fields so that the handlers are left out of serialization.
    RAVLEX_FIELD(ScrollHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetContentLength, SetContentLength, GetVisibleLength, SetVisibleLength, ResizeKeepingOffset,
                   GetValue, SetValue, GetContentOffset, SetContentOffset, DetachFromManager, AddScrollHandlers,
                   RemoveScrollHandlers, HandleBackgroundDown, HandleBackgroundRelease, HandleBackgroundHoverOver,
                   HandleBackgroundHoverOut, HandleScrollbarMoved, HandleWheel, FrameUpdate);
}
