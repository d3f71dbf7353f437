// sp2dUIScrollbar: the value, the thumb's placement, and the track, thumb, arrow and wheel handlers.
#include "game/sprites/sp2dUIScrollbar.h"

#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIWidgetEvents.h"
#include "game/sprites/sp2dUIHoverItem.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIProgressBar.h"
#include "game/sprites/sp2dUITouchPoint.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/StaticEvent.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>

namespace game {

namespace {

// Unchecked cast: the handlers below may be hung only with an sp2dUIScrollbar as their target.
sp2dUIScrollbar* AsScrollbar(ravlex::Object* target) { return static_cast<sp2dUIScrollbar*>(target); }
void ScrollbarTrackDown(ravlex::Object* target) { AsScrollbar(target)->HandleTrackDown(); }
void ScrollbarTrackOver(ravlex::Object* target) { AsScrollbar(target)->HandleTrackHoverOver(); }
void ScrollbarTrackOut(ravlex::Object* target) { AsScrollbar(target)->HandleTrackHoverOut(); }
void ScrollbarThumbDown(ravlex::Object* target) { AsScrollbar(target)->HandleThumbDown(); }
void ScrollbarThumbRelease(ravlex::Object* target) { AsScrollbar(target)->HandleThumbRelease(); }
void ScrollbarUpDown(ravlex::Object* target) { AsScrollbar(target)->HandleUpArrowDown(); }
void ScrollbarUpUp(ravlex::Object* target) { AsScrollbar(target)->HandleUpArrowUp(); }
void ScrollbarDownDown(ravlex::Object* target) { AsScrollbar(target)->HandleDownArrowDown(); }
void ScrollbarDownUp(ravlex::Object* target) { AsScrollbar(target)->HandleDownArrowUp(); }
void ScrollbarWheel(ravlex::Object* target, float amount) { AsScrollbar(target)->HandleWheel(amount); }
void ScrollbarFollowThumb(ravlex::Object* target) { AsScrollbar(target)->FollowThumb(); }
void ScrollbarRepeatCheck(ravlex::Object* target) { AsScrollbar(target)->RepeatCheck(); }

// Arrows are optional, and so is the hover item on them; either one missing ends as an empty
// pointer that SetOverIfPresent skips.
sp2dUIHoverItem* HoverItemOn(sp2dUIItem* arrow)
{
    if (!TavixEngine::Alive(arrow))
        return nullptr;
    return AsClass<sp2dUIHoverItem>(arrow->GetComponent(TypeOf<sp2dUIHoverItem>()));
}

void SetOverIfPresent(sp2dUIHoverItem* hover, bool over)
{
    if (TavixEngine::Alive(hover))
        hover->SetOver(over);
}

} // namespace

// Looked up once. An arrow item assigned after waking keeps the hover item found here.
void sp2dUIScrollbar::Awake()
{
    upHover = HoverItemOn(upItem);
    downHover = HoverItemOn(downItem);
}

void sp2dUIScrollbar::Start()
{
    // Shows the stored value without announcing it, so starting up triggers no scroll handler.
    PositionThumb();
}

void sp2dUIScrollbar::OnEnable() { Subscribe(true); }

// Each flag stands for one handler on the manager. The releases and hover-outs that would remove
// them no longer arrive after the unsubscribing, so they are removed here and the flags reset for
// the next enable.
void sp2dUIScrollbar::OnDisable()
{
    Subscribe(false);
    if (thumbDown)
    {
        HangOnManagerFrame(this, false, &ScrollbarFollowThumb);
        thumbDown = false;
    }
    if (trackHovered)
    {
        HangOnManagerWheel(this, false, &ScrollbarWheel);
        trackHovered = false;
    }
    if (repeatDirection != 0)
    {
        HangOnManagerFrame(this, false, &ScrollbarRepeatCheck);
        repeatDirection = 0;
    }
}

void sp2dUIScrollbar::Subscribe(bool add)
{
    // The same lists serve adding and removing, so the two cannot drift apart. The track takes no
    // release: pressing it sets the value once and starts no drag.
    SubscribeItemStatesOf(item, this, add, false, &ScrollbarTrackDown, nullptr, &ScrollbarTrackOver,
                          &ScrollbarTrackOut);
    SubscribeItemStatesOf(thumbItem, this, add, true, &ScrollbarThumbDown, &ScrollbarThumbRelease, nullptr, nullptr);
    SubscribeItemStatesOf(upItem, this, add, false, &ScrollbarUpDown, &ScrollbarUpUp, nullptr, nullptr);
    SubscribeItemStatesOf(downItem, this, add, false, &ScrollbarDownDown, &ScrollbarDownUp, nullptr, nullptr);
}

void sp2dUIScrollbar::StoreValue(float v)
{
    // NaN (a track as long as its thumb) counts as the start.
    value = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

void sp2dUIScrollbar::SetValue(float v)
{
    StoreValue(v);
    // Handlers run after the value is clamped and before the thumb is placed, so one that calls
    // SetValueQuietly, as the scrollable area does, still has its value shown. They run even if
    // the value did not change.
    if (ScrollHandlers != nullptr)
        ScrollHandlers->Invoke(this);
    PositionThumb();
}

// For an owner that moves the bar itself and must not be called back for it.
void sp2dUIScrollbar::SetValueQuietly(float v)
{
    StoreValue(v);
    PositionThumb();
}

void sp2dUIScrollbar::PositionThumb()
{
    if (TavixEngine::Alive(thumbTransform))
    {
        // The thumb's travel is the track less the thumb. Track 10 and thumb 2 leave 8, so value
        // 0.25 puts a horizontal thumb at x 2 and a vertical one at y -2.
        const float distance = (trackLength - thumbLength) * value;
        TavixEngine::Vector3 position = thumbTransform->GetLocalPosition();
        if (axis == 0)
            position.x = distance;
        else if (axis == 1)
            position.y = -distance;
        thumbTransform->SetLocalPosition(position);
    }
    // Outside the thumb's test, so a scrollbar without a thumb still drives its progress bar.
    if (TavixEngine::Alive(progressBar))
        progressBar->SetValue(value);
}

// The inverse of PositionThumb: with track 10 and thumb 2, a vertical local y of -2 gives 2 / 8 =
// 0.25. Points beyond the travel are clamped by SetValue, which also announces the change.
void sp2dUIScrollbar::SetValueFromWorldPoint(TavixEngine::Vector3 point)
{
    TavixEngine::Transform* parent = ravlex::NullCheck(thumbTransform)->GetParent();
    // A thumb without a parent has its local position in world space, so the point is used as it
    // is.
    const TavixEngine::Vector3 local = TavixEngine::Alive(parent) ? parent->InverseTransformPoint(point) : point;
    const float along = axis == 0 ? local.x : axis == 1 ? -local.y : 0.0f;
    SetValue(along / (trackLength - thumbLength));
}

// From 0.5, direction -1 gives 0.6 on a horizontal bar and 0.4 on a vertical one. At the ends
// SetValue holds the value at 0 or 1 but still announces the step.
void sp2dUIScrollbar::ScrollStep(int32_t direction)
{
    if (axis == 0)
        SetValue(value - kStepSize * static_cast<float>(direction));
    else
        SetValue(value + kStepSize * static_cast<float>(direction));
}

void sp2dUIScrollbar::AddScrollHandlers(sp2dUIScrollbarHandler* handler)
{
    TavixEngine::AddStaticHandler(ScrollHandlers, handler);
}

void sp2dUIScrollbar::RemoveScrollHandlers(sp2dUIScrollbarHandler* handler)
{
    TavixEngine::RemoveStaticHandler(ScrollHandlers, handler);
}

void sp2dUIScrollbar::HandleTrackDown()
{
    // No grab offset here: the thumb's origin jumps to the pressed point.
    SetValueFromWorldPoint(TouchWorldPoint(item));
}

void sp2dUIScrollbar::HandleTrackHoverOver()
{
    if (!allowWheel)
        return;
    // The flag keeps the wheel handler from being hung twice, which would double each step.
    if (!trackHovered)
        HangOnManagerWheel(this, true, &ScrollbarWheel);
    trackHovered = true;
}

void sp2dUIScrollbar::HandleTrackHoverOut()
{
    // Goes by the flag, so the handler comes off even if allowWheel was cleared during the hover.
    if (!trackHovered)
        return;
    HangOnManagerWheel(this, false, &ScrollbarWheel);
    trackHovered = false;
}

void sp2dUIScrollbar::HandleThumbDown()
{
    // Must be tested before the flag is set below, or FollowThumb would never be hung.
    if (!thumbDown)
        HangOnManagerFrame(this, true, &ScrollbarFollowThumb);
    thumbDown = true;
    const TavixEngine::Vector3 thumbPosition =
        ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(thumbItem)->GetTransform()))
            ->GetPosition();
    // Remembers where the thumb was grabbed: thumb at y 3 and pointer at 2.5 store 0.5, which
    // FollowThumb adds back so that the thumb does not jump to the pointer. With z at 0, the depth
    // is the pointer's own.
    thumbOffset = TavixEngine::Vector3::Subtract(thumbPosition, TouchWorldPoint(thumbItem));
    thumbOffset.z = 0.0f;
    // Both arrows show as hovered for as long as the thumb is held.
    SetOverIfPresent(upHover, true);
    SetOverIfPresent(downHover, true);
}

void sp2dUIScrollbar::HandleThumbRelease()
{
    if (thumbDown)
    {
        HangOnManagerFrame(this, false, &ScrollbarFollowThumb);
        thumbDown = false;
    }
    SetOverIfPresent(upHover, false);
    SetOverIfPresent(downHover, false);
}

// Runs on each manager frame while the thumb is held, and so announces the value even when the
// pointer rests.
void sp2dUIScrollbar::FollowThumb()
{
    SetValueFromWorldPoint(TavixEngine::Vector3::Add(TouchWorldPoint(thumbItem), thumbOffset));
}

void sp2dUIScrollbar::ArrowDown(int32_t direction)
{
    repeatStartTime = TavixEngine::Time::get_realtimeSinceStartup();
    repeatCount = 0.0f;
    // Tested before the direction is stored. If the other arrow is already held, RepeatCheck is on
    // the manager, and only the direction and the timer change.
    if (repeatDirection == 0)
        HangOnManagerFrame(this, true, &ScrollbarRepeatCheck);
    repeatDirection = direction;
    // The press itself steps at once; RepeatCheck adds the later steps.
    ScrollStep(direction);
}

// Shared by both arrows and blind to which one was let go: with both held, the first release ends
// the repeating.
void sp2dUIScrollbar::ArrowUp()
{
    if (repeatDirection == 0)
        return;
    HangOnManagerFrame(this, false, &ScrollbarRepeatCheck);
    repeatDirection = 0;
}

void sp2dUIScrollbar::HandleUpArrowDown() { ArrowDown(-1); }
void sp2dUIScrollbar::HandleUpArrowUp() { ArrowUp(); }
void sp2dUIScrollbar::HandleDownArrowDown() { ArrowDown(1); }
void sp2dUIScrollbar::HandleDownArrowUp() { ArrowUp(); }

// The amount's size is ignored, and 0 or NaN matches neither branch and does nothing.
void sp2dUIScrollbar::HandleWheel(float amount)
{
    if (amount > 0.0f)
        ScrollStep(-1);
    else if (amount < 0.0f)
        ScrollStep(1);
}

void sp2dUIScrollbar::RepeatCheck()
{
    if (repeatDirection == 0)
        return;
    // The start time stays that of the press, so once the first repeat is due every frame repeats.
    const float held = TavixEngine::Time::get_realtimeSinceStartup() - repeatStartTime;
    // Pressed at 10.0 s: at 10.5 the 0.5 s held is short of 0.55 and nothing happens; at 10.56 the
    // first repeat steps, and from then on the limit is 0.45, still counted from the press.
    if (held > (repeatCount == 0.0f ? kFirstRepeatSeconds : kLaterRepeatSeconds))
    {
        // Counted before the step, so scroll handlers that read it see the current repeat
        // included. Here it matters only whether it is 0.
        repeatCount += 1.0f;
        ScrollStep(repeatDirection);
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIScrollbar, "Assembly-CSharp.dll", "Game", "sp2dUIScrollbar")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    // Has to match the base in the header, which supplies the track item used in Subscribe.
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(trackLength, thumbItem, thumbTransform, thumbLength, upItem, upHover, downItem, downHover,
                  spareFactor, allowWheel, axis, progressBar, thumbDown, trackHovered, value, thumbOffset,
                  repeatDirection, repeatStartTime, repeatCount);
    // Kept out of serialization, unlike the fields listed above.
    RAVLEX_FIELD(ScrollHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetValue, SetValue, SetValueQuietly, PositionThumb, SetValueFromWorldPoint, ScrollStep, StepUp,
                   StepDown, GetStepSize, AddScrollHandlers, RemoveScrollHandlers, HandleTrackDown,
                   HandleTrackHoverOver, HandleTrackHoverOut, HandleThumbDown, HandleThumbRelease, HandleUpArrowDown,
                   HandleUpArrowUp, HandleDownArrowDown, HandleDownArrowUp, HandleWheel, FollowThumb, RepeatCheck);
}
