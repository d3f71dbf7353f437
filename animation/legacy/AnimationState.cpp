// AnimationState: the play state of one legacy clip inside one Animation component: time and wrapped time,
// speed, weight and its fade, wrap mode, and the cursor over the clip's events.
#include "animation/legacy/AnimationState.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "animation/legacy/Animation.h"
#include "animation/legacy/AnimationPlayerHooks.h"
#include "core/Log.h"
#include "object/IntrusiveList.h"
#include "scripting/ScriptingRuntime.h"

namespace
{
// Advances the play state of one clip. Update adds speed times elapsed seconds to an unwrapped
// time, maps it into the clip's range, fires the events crossed and then steps the weight fade.
// Event handlers may call the setters in the middle of that walk; the event cursor and the
// timeWrites counter tell FireEvents and Update that this happened. A state stopped by its fade
// can still be sampled at its last pose, between BeginFinalSample and EndFinalSample. Each bound
// state is linked into its clip's list, through which OnClipChanged refreshes or detaches it.
constexpr const char* kAnimationStateLogFile = "Runtime/Animation/AnimationState";
constexpr float kInstantFadeLength = 0.001f;
constexpr float kInstantFadeFactor = 100000.0f;
constexpr float kSameTargetTolerance = 0.0001f;
constexpr float kFinalSampleWeight = 1.001e-4f;   // just above the sampler's 0.0001 cut
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The script object's pointer to its state: its first field, right after the runtime's header.
constexpr size_t kScriptWrapperPointerOffset = 16;

int32_t SignOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// The pass (repetition) of the range that t falls in; 0 for an empty or endless range.
double PassNumber(double t, float start, float length)
{
    // Floor, not truncation, keeps passes before the start distinct: with range 0 to 2, t = -0.5
    // is pass -1, not pass 0.
    return length > 0.0f && std::isfinite(length) ? std::floor((t - start) / length) : 0.0;
}

bool IsOdd(double passNumber)
{
    // fmod keeps the sign of its first argument, so without fabs pass -3 would give -1 and count
    // as even.
    return std::fmod(std::fabs(passNumber), 2.0) == 1.0;
}
} // namespace

float WrapAnimationTime(float start, float stop, int32_t wrapMode, double t)
{
    // The arithmetic is in double because t grows without bound while a state repeats; a float
    // would lose the fraction within the pass.
    const double a = start;
    const double length = static_cast<double>(stop) - a;
    // A clip of one key has an empty range; repeating it would divide by zero and give NaN times. An endless range
    // (an event or key at infinity) never wraps: the time goes on as it is.
    if ((wrapMode == kWrapLoop || wrapMode == kWrapPingPong) && !(length > 0.0))
        return start;
    if ((wrapMode == kWrapLoop || wrapMode == kWrapPingPong) && !std::isfinite(length))
        return static_cast<float>(t);
    switch (wrapMode)
    {
    case kWrapOnce:
    case kWrapClampForever:
        if (t >= stop)
            return stop;
        if (t < start)
            return start;
        return static_cast<float>(t);
    case kWrapLoop:
        // Range 1 to 3: t = 3.5 gives 1 + 2.5 - 2 = 1.5, and t = 0.5 gives 1 - 0.5 + 2 = 2.5. The
        // stop itself maps to the start, so t = 3 gives 1.
        return static_cast<float>(a + (t - a) - length * std::floor((t - a) / length));
    case kWrapPingPong:
    {
        // u is the signed distance from the turning point within a period of two lengths. Range 0
        // to 2: t = 2.5 gives u = 0.5 and the result 1.5, on the way back down.
        const double u = (t - a) - 2.0 * length * std::floor((t - a) / (2.0 * length)) - length;
        return static_cast<float>(a + length - std::fabs(u));
    }
    default:
        return static_cast<float>(t);
    }
}

AnimationState::~AnimationState()
{
    if (scriptWrapper != 0)
    {
        // The script object can outlive this state, so its pointer is cleared before the handle is
        // freed; if the handle no longer has a target there is nothing to clear.
        if (ScriptingObjectPtr wrapper = ScriptingGCHandleGetTarget(scriptWrapper))
        {
            void* cleared = nullptr;
            std::memcpy(reinterpret_cast<unsigned char*>(wrapper) + kScriptWrapperPointerOffset, &cleared,
                        sizeof(cleared));
        }
        ScriptingGCHandleFree(scriptWrapper);
        scriptWrapper = 0;
    }
    UnbindClip();
    ReleaseCurveTable();
}

// The state must not be linked to a clip at this point, since its single link node is overwritten;
// Init unbinds first. A null clip leaves the range and the event flag as they were.
void AnimationState::BindClip(AnimationClip* newClip)
{
    clip = newClip;
    clipLink.state = this;
    if (clip == nullptr)
        return;
    const std::pair<float, float> range = clip->GetRange();
    rangeStart = range.first;
    rangeEnd = range.second;
    // Joins the clip's list right after its head.
    AnimationClipStateNode& head = clip->GetStateList();
    clipLink.next = head.next;
    clipLink.previous = &head;
    // Must come before head.next is replaced, as it reaches the old first node through it. In an
    // empty list that node is the head itself, which closes the circle.
    head.next->previous = &clipLink;
    head.next = &clipLink;
    SetFlag(kStateHasEvents, clip->HasEvents());
}

void AnimationState::UnbindClip()
{
    UnlinkListNode(clipLink);
    clip = nullptr;
    // Update reads the clip's events only while this flag is set, so clearing it lets a state
    // without a clip keep running.
    SetFlag(kStateHasEvents, false);
}

void AnimationState::Init(Animation* ownerComponent, const std::string& stateName, AnimationClip* stateClip,
                          int32_t mode, bool isClone, double now)
{
    owner = ownerComponent;
    UnbindClip();
    // Binding comes first because the wrapped time and the stop time below are derived from the
    // clip's range.
    BindClip(stateClip);
    SetFlag(kStateIsClone, isClone);
    name = stateName;
    weight = 0.0f;
    wrappedTime = 0.0f;
    fadeLength = 0.0f;
    eventIndex = -1;
    time = 0.0;
    lastUpdateTime = now;
    layer = 0;
    speed = 1.0f;
    effectiveSpeed = 1.0f;
    flags &= ~(kStateFading | kStateEnabled | kStateStopWhenFaded | kStateAutoDestroy | kStateEndFadeStarted |
               kStateDestroy | kStateCursorMask);
    SetCursor(kCursorRelocate);
    // Needs the speed set above, whose sign decides which end of the range becomes the stop time.
    SetWrapMode(mode);
    time = 0.0;
    wrappedTime = WrapAnimationTime(rangeStart, rangeEnd, wrapMode, 0.0);
    // Both of Animation's dirty bits: 1 for rebinding and 2 for the state list.
    ownerDirtyFlags = 3;
}

void AnimationState::SetTime(double t)
{
    time = t;
    wrappedTime = WrapAnimationTime(rangeStart, rangeEnd, wrapMode, t);
    SetCursor(kCursorRelocate);
    // Tells an Update that is now firing events that a handler moved the time, so it keeps this
    // value instead of storing its own.
    ++timeWrites;
}

void AnimationState::SetSpeed(float s)
{
    if (GetCursor() != kCursorParked)
    {
        // Zero counts as a sign of its own, so pausing and resuming also relocate the cursor, not
        // just reversing.
        if (SignOf(s) != SignOf(speed))
            SetCursor(kCursorRelocate);
    }
    else if (s != 0.0f)
    {
        // A parked cursor still points at the event whose handler set the speed to zero. Moving
        // one place in the new direction keeps that event from firing again; on an odd ping-pong
        // pass the clip runs against time, so the direction is flipped.
        int32_t direction = s > 0.0f ? 1 : -1;
        const float length = rangeEnd - rangeStart;
        if (wrapMode == kWrapPingPong && IsOdd(PassNumber(time, rangeStart, length)))
            direction = -direction;
        SetCursor(kCursorValid);
        eventIndex += direction;
    }
    speed = s;
    effectiveSpeed = s;
    // Modes above once never end by themselves, so their stop time lies at infinity in the
    // direction of play.
    if (wrapMode > kWrapOnce)
        stopTime = s >= 0.0f ? kInfinity : -kInfinity;
    else
        stopTime = s >= 0.0f ? rangeEnd : rangeStart;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    wrapMode = mode;
    wrappedTime = WrapAnimationTime(rangeStart, rangeEnd, wrapMode, time);
    if (wrapMode > kWrapOnce)
        stopTime = speed >= 0.0f ? kInfinity : -kInfinity;
    else
        stopTime = speed >= 0.0f ? rangeEnd : rangeStart;
}

void AnimationState::SetEnabled(bool on)
{
    if (on == IsEnabled())
        return;
    // Otherwise the first Update after enabling would count the whole disabled period as elapsed
    // time.
    if (on)
        lastUpdateTime = GetAnimationCurTime();
    SetFlag(kStateEnabled, on);
    // An event handler that switches the state tells the firing walk through the cursor.
    SetCursor(kCursorRelocate);
}

void AnimationState::SetWeight(float w, bool stopWhenFaded)
{
    weight = w;
    SetFlag(kStateFading, false);
    SetFlag(kStateEndFadeStarted, false);
    SetFlag(kStateStopWhenFaded, stopWhenFaded);
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    // Weight change per second. From 0.2 to 1 over 0.4 s gives 2; at 0.001 s or less the
    // difference is multiplied by 100000 instead, avoiding a division by zero.
    const float d = length > kInstantFadeLength ? (target - weight) / length : (target - weight) * kInstantFadeFactor;
    const bool sameTarget = IsFading() && std::fabs(fadeTarget - target) < kSameTargetTolerance;
    // A repeated request for the same target keeps the faster fade. Halfway through a one-second
    // fade from 0 to 1 the new rate would be 0.5 against the running 1, and asking every frame
    // would keep delaying the end.
    if (!(sameTarget && std::fabs(fadeSpeed) > std::fabs(d)))
        fadeSpeed = d;
    // A rate near zero, as when the weight is already at the target, might never pass it; the
    // large rate makes the next step of positive length finish the fade.
    if (std::fabs(fadeSpeed) < 0.0001f)
        fadeSpeed = kInstantFadeFactor;
    fadeTarget = target;
    SetFlag(kStateFading, true);
    SetFlag(kStateEndFadeStarted, false);
    SetFlag(kStateStopWhenFaded, stopWhenFaded);
}

// Returns true only when the finished fade also stopped the state. Reaching the target without
// that request just leaves the weight there.
bool AnimationState::StepFade(bool instant, float elapsed)
{
    weight += fadeSpeed * elapsed;
    const bool complete = instant || (fadeSpeed > 0.0f && weight > fadeTarget) ||
                          (fadeSpeed <= 0.0f && weight < fadeTarget);
    if (!complete)
        return false;
    weight = fadeTarget;
    SetFlag(kStateFading, false);
    SetFlag(kStateEndFadeStarted, false);
    if ((flags & kStateStopWhenFaded) == 0)
        return false;
    // Saved before Stop rewinds the time, so BeginFinalSample can bring back the pose at which the
    // fade ended.
    savedWrappedTime = wrappedTime;
    Stop();
    return true;
}

void AnimationState::Stop()
{
    // Tested before the enabled flag is cleared, so a state that was already off is not marked. It
    // is only marked, not deleted, because StepFade and Update still use the object after this
    // returns.
    if (IsEnabled() && ShouldAutoDestroy())
        flags |= kStateDestroy;
    SetFlag(kStateEnabled, false);
    time = 0.0;
    wrappedTime = WrapAnimationTime(rangeStart, rangeEnd, wrapMode, 0.0);
    SetFlag(kStateFading, false);
    SetFlag(kStateStopWhenFaded, false);
    SetCursor(kCursorRelocate);
    ++timeWrites;
}

// The unwrapped time at which this pass touches the range start. With range 0 to 2, pass 1 played
// forward gives 2; reversed it gives 4, where the clip has run back down to 0.
double AnimationState::PassOrigin(double passNumber, bool reversed) const
{
    const double length = static_cast<double>(rangeEnd) - rangeStart;
    return rangeStart + (reversed ? passNumber + 1.0 : passNumber) * length;
}

// Fires events from the cursor up to and including bound, a clip time. False means a handler
// changed the state or the clip went away, and the caller must not continue the walk. c and d map
// an event's clip time back to unwrapped time, with flipped for reversed passes.
bool AnimationState::FireEvents(bool forward, float bound, bool flipped, float c, double d)
{
    if (clip == nullptr || owner == nullptr)
        return true;
    const std::vector<AnimationEvent>& events = clip->GetEvents();
    const int32_t count = static_cast<int32_t>(events.size());
    if (GetCursor() == kCursorRelocate)
    {
        int32_t found = -1;
        if (forward)
        {
            // The comparison includes equality, so an event exactly at the position played from
            // still fires.
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (events[i].time >= wrappedTime)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= wrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            eventIndex = found;
            SetCursor(kCursorValid);
        }
        else
        {
            SetCursor(kCursorNoEventAhead);
        }
    }
    const int32_t direction = forward ? 1 : -1;
    while (eventIndex >= 0 && eventIndex < static_cast<int32_t>(clip->GetEvents().size()))
    {
        // A copy, because the handler may change or unload the clip, while the event's time is
        // still needed afterwards. The loop condition reads the list size afresh for the same
        // reason.
        AnimationEvent event = clip->GetEvents()[static_cast<size_t>(eventIndex)];
        if (forward ? event.time > bound : event.time < bound)
            break;
        const int32_t signBefore = SignOf(speed);
        const uint32_t writesBefore = timeWrites;
        FireAnimationEvent(event, this, *owner);
        if (GetCursor() == kCursorRelocate)
        {
            // With the sign unchanged or the time written, the handler's own changes stand and the
            // walk ends.
            if (SignOf(speed) == signBefore || timeWrites != writesBefore)
                return false;
            // Only the direction changed: the state turns on the event it just fired.
            time = flipped ? d - (event.time - c) : d + (event.time - c);
            wrappedTime = event.time;
            ++timeWrites;
            if (speed == 0.0f)
            {
                SetCursor(kCursorParked);
            }
            else
            {
                // Steps back past the fired event: after event 3 going forward, the reversed state
                // continues with event 2.
                eventIndex -= direction;
                SetCursor(kCursorValid);
            }
            return false;
        }
        // Unbinding does not touch the cursor, so a clip lost during the handler has to be tested
        // for separately.
        if (clip == nullptr)
            return false;
        eventIndex += direction;
    }
    return true;
}

// Returns true when a fade completed in this update and stopped the state; a Stop made by an event
// handler does not count.
bool AnimationState::Update(double now)
{
    const float elapsed = static_cast<float>(now - lastUpdateTime);
    lastUpdateTime = now;
    const float step = effectiveSpeed * elapsed;
    if (step != 0.0f)
    {
        const uint32_t writesBefore = timeWrites;
        const double oldTime = time;
        const float a = rangeStart;
        const float b = rangeEnd;
        const float length = b - a;
        const float w = wrappedTime;
        const bool fire = (flags & kStateHasEvents) != 0;
        const bool forward = speed >= 0.0f;
        time += step;
        float t = w + step;
        switch (wrapMode)
        {
        case kWrapDefault:
            if (fire)
                FireEvents(forward, t, false, a, a);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            t = WrapAnimationTime(a, b, wrapMode, time);
            if (fire)
                FireEvents(forward, static_cast<float>(time), false, a, a);
            break;
        case kWrapLoop:
        {
            const bool wrapsForward = w + step >= b;
            const bool wrapsBackward = w + step < a;
            if (wrapsForward || wrapsBackward)
                t = WrapAnimationTime(a, b, wrapMode, time);
            if (!fire)
                break;
            // Range 0 to 2, time 5.9 to 6.2: the new pass starts at 6 and the old one at 4. An
            // event at 1.95 thus maps to time 5.95 in the first walk, and one at 0.1 to 6.1 in the
            // second.
            const double newOrigin = PassOrigin(PassNumber(time, a, length), false);
            if (wrapsForward)
            {
                if (FireEvents(true, b, false, a, newOrigin - length))
                {
                    eventIndex = 0;
                    SetCursor(kCursorValid);
                    FireEvents(true, t, false, a, newOrigin);
                }
            }
            else if (wrapsBackward)
            {
                if (FireEvents(false, a, false, a, newOrigin + length))
                {
                    eventIndex = static_cast<int32_t>(clip->GetEvents().size()) - 1;
                    SetCursor(kCursorValid);
                    FireEvents(false, t, false, a, newOrigin);
                }
            }
            else
            {
                FireEvents(forward, t, false, a, newOrigin);
            }
            break;
        }
        case kWrapPingPong:
        {
            t = WrapAnimationTime(a, b, wrapMode, time);
            if (!fire)
                break;
            const double oldPass = PassNumber(oldTime, a, length);
            const double newPass = PassNumber(time, a, length);
            const bool oldReversed = IsOdd(oldPass);
            const bool newReversed = IsOdd(newPass);
            // On odd passes the clip runs against time. Range 0 to 2, time 1.8 to 2.3: pass 0
            // becomes the reversed pass 1, so events fire up to 2 and then down to 1.7.
            const bool clipForward = forward != newReversed;
            if (oldPass == newPass)
            {
                FireEvents(clipForward, t, newReversed, a, PassOrigin(newPass, newReversed));
            }
            else if (clipForward)
            {
                // Turned at the start: down to it, then up again; an event exactly there fires once.
                if (FireEvents(false, a, oldReversed, a, PassOrigin(oldPass, oldReversed)))
                {
                    const std::vector<AnimationEvent>& events = clip->GetEvents();
                    eventIndex = !events.empty() && events.front().time == a ? 1 : 0;
                    SetCursor(kCursorValid);
                    FireEvents(true, t, newReversed, a, PassOrigin(newPass, newReversed));
                }
            }
            else
            {
                // Turned at the end.
                if (FireEvents(true, b, oldReversed, a, PassOrigin(oldPass, oldReversed)))
                {
                    const std::vector<AnimationEvent>& events = clip->GetEvents();
                    const int32_t last = static_cast<int32_t>(events.size()) - 1;
                    eventIndex = !events.empty() && events.back().time == b ? last - 1 : last;
                    SetCursor(kCursorValid);
                    FireEvents(false, t, newReversed, a, PassOrigin(newPass, newReversed));
                }
            }
            break;
        }
        default:
            WriteLogEntry("Unknown wrapMode", 0, kAnimationStateLogFile, __LINE__, kLogModeError, 0, 0);
            if (fire)
                FireEvents(forward, t, false, a, a);
            break;
        }
        // If a handler set, stopped or turned the state, wrappedTime already holds the right value
        // and t is out of date.
        if (timeWrites == writesBefore)
            wrappedTime = t;
    }

    bool stopped = false;
    bool fadeAdvanced = false;
    if ((wrapMode == kWrapDefault || wrapMode == kWrapOnce) && (flags & kStateEndFadeStarted) == 0 && IsEnabled())
    {
        const float fade = fadeLength;
        // With stop time 2 and a fade of 0.3 s, the end fade begins once time passes 1.7; at 1.8
        // the overshoot is 0.1, so a weight of 1 drops to about 0.67 at once.
        const double overshoot = speed >= 0.0f ? time - (static_cast<double>(stopTime) - fade)
                                               : (static_cast<double>(stopTime) + fade) - time;
        if (overshoot > 0.0)
        {
            FadeTo(0.0f, fade, true);
            // Set after FadeTo, which clears it. It keeps later updates from starting the end fade
            // again.
            flags |= kStateEndFadeStarted;
            // The overshoot is the part of this update's elapsed time that lies inside the fade.
            stopped = StepFade(fade == 0.0f, static_cast<float>(overshoot));
            fadeAdvanced = true;
        }
    }
    // Skipped when the end fade has just been stepped, so one update never advances a fade twice.
    if (!fadeAdvanced && IsFading())
        stopped = StepFade(false, elapsed) || stopped;
    return stopped;
}

// Call only after StepFade has returned true, and pair it with EndFinalSample: the swap parks the
// rewound time in savedWrappedTime, and the second swap puts it back.
void AnimationState::BeginFinalSample()
{
    std::swap(wrappedTime, savedWrappedTime);
    savedWeight = weight;
    weight = kFinalSampleWeight;
    SetFlag(kStateEnabled, true);
}

void AnimationState::EndFinalSample()
{
    std::swap(wrappedTime, savedWrappedTime);
    weight = savedWeight;
    SetFlag(kStateEnabled, false);
}

void AnimationState::AllocateCurveTable(int32_t count)
{
    ReleaseCurveTable();
    // The trailing parentheses value-initialize the entries, so they do not start with
    // indeterminate contents.
    curveTable = new StateCurveEntry[static_cast<size_t>(count)]();
    flags |= kStateOwnsCurveTable;
}

void AnimationState::ReleaseCurveTable()
{
    if ((flags & kStateOwnsCurveTable) != 0)
        delete[] curveTable;
    curveTable = nullptr;
    SetFlag(kStateOwnsCurveTable, false);
}

void AnimationState::ShareCurveTable(const AnimationState& other)
{
    ReleaseCurveTable();
    // Borrowed without the ownership flag, so releasing it here only drops the pointer. The other
    // state must keep its table for as long as this one uses it.
    curveTable = other.curveTable;
}

void AnimationState::OnClipChanged(bool reloaded, AnimationClipStateNode& stateList)
{
    AnimationClipStateNode* node = stateList.next;
    while (node != &stateList)
    {
        // Read before the state is handled, because UnbindClip takes the node out of the list.
        AnimationClipStateNode* next = node->next;
        AnimationState& state = *node->state;
        if (reloaded)
        {
            const std::pair<float, float> range = state.clip->GetRange();
            state.rangeStart = range.first;
            state.rangeEnd = range.second;
            state.SetFlag(kStateHasEvents, state.clip->HasEvents());
        }
        else
        {
            state.UnbindClip();
        }
        // Marks the owner's bindings for rebuilding in both cases, since a reload can change the
        // clip as much as its removal does.
        state.ownerDirtyFlags |= 1;
        node = next;
    }
    if (!reloaded)
        InitListHead(stateList);
}
