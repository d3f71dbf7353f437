// AnimationState: the play state of one legacy clip inside one Animation component: time and wrapped time,
// speed, weight and its fade, wrap mode, and the cursor over the clip's events.
#pragma once

#include <cstdint>
#include <string>

#include "animation/clips/AnimationClip.h"
#include "scripting/ScriptingTypes.h"

class Animation;
// A curve table entry: the clip curve driving one binding (its kind follows the binding's type), or null.
using StateCurveEntry = const void*;

// The state's flag bits.
enum AnimationStateFlags : uint16_t
{
    kStateFading = 0x1,
    kStateEnabled = 0x2,
    kStateStopWhenFaded = 0x4,
    kStateAutoDestroy = 0x8,      // a queued clone, destroyed after it is stopped while enabled
    kStateOwnsCurveTable = 0x10,
    kStateEndFadeStarted = 0x20,
    kStateDestroy = 0x40,         // deleted at its component's next step
    kStateHasEvents = 0x80,
    kStateIsClone = 0x100,
    kStateCursorMask = 0x600,
};

// Where the event cursor stands (the bits of kStateCursorMask).
enum AnimationEventCursor : uint16_t
{
    kCursorValid = 0,
    kCursorRelocate = 0x200,      // find the index again from the wrapped time
    kCursorNoEventAhead = 0x400,
    kCursorParked = 0x600,        // on an event, the speed having become 0
};

// Wrap modes; any other value is unknown.
enum AnimationWrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The time inside [start, stop] that t maps to under the wrap mode.
float WrapAnimationTime(float start, float stop, int32_t wrapMode, double t);

class AnimationState
{
public:
    AnimationState() = default;
    // Leaves the clip's list, frees an owned curve table; a script object of the state loses its pointer.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Binds the clip (range, clip list, event flag), then the defaults, the wrap mode, time 0.
    void Init(Animation* owner, const std::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone,
              double now);

    void SetTime(double t);
    void SetSpeed(float s);
    // Speed and effective speed as they are given, leaving the event cursor and the stop time alone.
    void SetSpeedOnly(float s)
    {
        speed = s;
        effectiveSpeed = s;
    }
    void SetWrapMode(int32_t mode);
    // Enabling a disabled state restarts its elapsed time from the current time.
    void SetEnabled(bool on);
    void SetWeight(float w, bool stopWhenFaded);
    // The weight alone: a running fade goes on from it, none is started or stopped.
    void SetWeightOnly(float w) { weight = w; }
    void FadeTo(float target, float length, bool stopWhenFaded);
    void Stop();
    // Advances an enabled state to now; true when it stopped in this update (end reached or faded out).
    bool Update(double now);
    void BeginFinalSample();
    void EndFinalSample();

    // The per-binding curve table of the owner's bound curves.
    void AllocateCurveTable(int32_t count);
    void ReleaseCurveTable();
    void ShareCurveTable(const AnimationState& other);
    StateCurveEntry* GetCurveTable() const { return curveTable; }

    // The clip hook: reloaded refreshes the range and event flag, else the states drop the clip.
    static void OnClipChanged(bool reloaded, AnimationClipStateNode& stateList);

    // The record a script object of the state points at: the handle of that object, the state's first field.
    ScriptingGCHandle* GetScriptWrapperRecord() { return &scriptWrapper; }
    static AnimationState* FromScriptWrapperRecord(void* record) { return static_cast<AnimationState*>(record); }

    const std::string& GetName() const { return name; }
    const std::string& GetParentName() const { return parentName; }
    void SetParentName(const std::string& parent) { parentName = parent; }
    AnimationClip* GetClip() const { return clip; }
    Animation* GetOwner() const { return owner; }
    bool IsEnabled() const { return (flags & kStateEnabled) != 0; }
    bool IsFading() const { return (flags & kStateFading) != 0; }
    bool IsClone() const { return (flags & kStateIsClone) != 0; }
    bool ShouldAutoDestroy() const { return (flags & kStateAutoDestroy) != 0; }
    void SetAutoDestroy(bool on) { SetFlag(kStateAutoDestroy, on); }
    bool IsMarkedForDestroy() const { return (flags & kStateDestroy) != 0; }
    void MarkForDestroy() { flags |= kStateDestroy; }
    uint16_t GetFlags() const { return flags; }
    AnimationEventCursor GetCursor() const { return static_cast<AnimationEventCursor>(flags & kStateCursorMask); }
    int32_t GetEventIndex() const { return eventIndex; }
    double GetTime() const { return time; }
    float GetWrappedTime() const { return wrappedTime; }
    float GetWeight() const { return weight; }
    float GetSpeed() const { return speed; }
    float GetStopTime() const { return stopTime; }
    float GetFadeLength() const { return fadeLength; }
    void SetFadeLength(float seconds) { fadeLength = seconds; }
    float GetFadeSpeed() const { return fadeSpeed; }
    int32_t GetWrapMode() const { return wrapMode; }
    int32_t GetLayer() const { return layer; }
    void SetLayer(int32_t value) { layer = value; }
    float GetRangeStart() const { return rangeStart; }
    float GetRangeEnd() const { return rangeEnd; }
    // Length, normalised time and speed over the range end; a range end of 0 divides by zero.
    float GetLength() const { return rangeEnd; }
    float GetNormalizedTime() const { return static_cast<float>(time / rangeEnd); }
    float GetNormalizedSpeed() const { return speed / rangeEnd; }
    double GetLastUpdateTime() const { return lastUpdateTime; }
    int32_t TakeOwnerDirtyFlags()
    {
        const int32_t taken = ownerDirtyFlags;
        ownerDirtyFlags = 0;
        return taken;
    }

private:
    void SetFlag(uint16_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    void SetCursor(AnimationEventCursor cursor) { flags = (flags & ~kStateCursorMask) | cursor; }
    void BindClip(AnimationClip* newClip);
    void UnbindClip();
    bool StepFade(bool instant, float elapsed);
    // Fires the events from the cursor up to the bound; false when a handler changed the state and firing stops
    // for this update. c is the range start, d the unwrapped time matching c in the pass being fired.
    bool FireEvents(bool forward, float bound, bool flipped, float c, double d);
    // The unwrapped time at which the pass holding t starts (or ends, for the reversed passes of ping-pong).
    double PassOrigin(double passNumber, bool reversed) const;

    // Must stay the first field: the script object's pointer to it is the state's address.
    ScriptingGCHandle scriptWrapper = 0;       // GC handle of the script object, 0 while none exists
    StateCurveEntry* curveTable = nullptr;     // one entry per bound curve of the owner
    float weight = 0.0f;
    float wrappedTime = 0.0f;                  // seconds inside [rangeStart, rangeEnd]; what is sampled
    double time = 0.0;                         // unwrapped play time in seconds
    double lastUpdateTime = 0.0;               // time-manager seconds of the previous update
    int32_t layer = 0;
    float speed = 1.0f;
    float effectiveSpeed = 1.0f;
    float stopTime = 0.0f;                     // seconds; infinite for wrap modes above once
    float fadeLength = 0.0f;                   // seconds of the automatic fade-out at the end
    float fadeTarget = 0.0f;
    uint16_t flags = kCursorRelocate;
    int32_t eventIndex = -1;
    int32_t ownerDirtyFlags = 0;               // bit 0 rebind, bit 1 state list changed
    int32_t wrapMode = kWrapDefault;
    float fadeSpeed = 0.0f;                    // weight per second, signed
    float savedWrappedTime = 0.0f;
    float savedWeight = 0.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    AnimationClip* clip = nullptr;             // null after the clip was destroyed
    AnimationClipStateNode clipLink;
    std::string name;
    std::string parentName;                    // a queued clone's source state
    Animation* owner = nullptr;
    uint32_t timeWrites = 0;                   // counts writes of the wrapped time from outside Update
};
