// Animation: the script classes of legacy animation: clips, the Animation component with its state enumerator,
// the states, the animator's clip-information value and the animator's name hash. Animation and AnimationClip
// members raise NullReferenceException (empty message) for a destroyed object; AnimationState members raise
// NullReferenceException "GetRef" once their state is gone.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

// How Play treats the other states: StopSameLayer stops those of the state's layer, StopAll every state.
enum class PlayMode : int32_t { StopSameLayer = 0, StopAll = 4 };

struct Motion : Object {
    Motion() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Motion, Object)
};

struct AnimationClip : Motion {
    AnimationClip() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AnimationClip, Motion)

    // Seconds: the end of the clip's range.
    float get_length();
};

// The play state of one clip inside one Animation component; the engine makes it, one per state.
struct AnimationState : ravlex::Object {
    void* m_Ptr = nullptr;   // the native state, null once it is destroyed

    bool get_enabled();
    float get_time();
    void set_time(float value);
    // Time over the length; setting it sets the time (the event cursor follows).
    float get_normalizedTime();
    void set_normalizedTime(float value);
    float get_speed();
    void set_speed(float value);
    // Speed over the length; setting it stores the speed only: the event cursor stays where it is.
    float get_normalizedSpeed();
    void set_normalizedSpeed(float value);
    float get_length();
    AnimationClip* get_clip();
    ravlex::String* get_name();
};

struct Animation;

// Walks the component's states by index; the count is read again at every step.
struct AnimationStateEnumerator : ravlex::Object, ravlex::IEnumerator {
    Animation* m_Outer = nullptr;
    int32_t m_CurrentIndex = -1;

    AnimationStateEnumerator() = default;
    explicit AnimationStateEnumerator(Animation* outer) : m_Outer(outer) {}

    bool MoveNext() override;
    ravlex::Object* get_Current() override;
    void Reset() override;
};

struct Animation : Behaviour, ravlex::IEnumerable {
    Animation() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Animation, Behaviour)

    // The default clip with StopSameLayer; false without one.
    bool Play();
    // False, with an error in the log, when no state has the name.
    bool PlayNamed(ravlex::String* name);
    bool Play(ravlex::String* name, int32_t mode);
    bool PlayDefaultAnimation(int32_t mode);
    void Blend(ravlex::String* name, float targetWeight, float fadeLength);
    void Stop();
    void RewindNamed(ravlex::String* name);
    bool get_isPlaying();
    bool IsPlaying(ravlex::String* name);
    // The same script object for one state while it lives; null when no state has the name.
    AnimationState* get_Item(ravlex::String* name);
    AnimationState* GetState(ravlex::String* name);
    // TavixException "Animation State out of bounds!" outside 0 to count - 1.
    AnimationState* GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
    ravlex::IEnumerator* GetEnumerator() override;
};

// A clip's share in an animator's pose: the clip by instance ID and its weight.
struct AnimationInfo {
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0;

    // Null for instance ID 0 without asking the engine.
    AnimationClip* get_clip() const;
    float get_weight() const { return m_Weight; }
};

struct Animator : Behaviour {
    Animator() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Animator, Behaviour)

    // 0 for null and ""; otherwise the CRC-32 of the name's UTF-8 bytes as a signed value.
    static int32_t StringToHash(ravlex::String* name);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::PlayMode)
RAVLEX_DECLARE_CLASS(TavixEngine::Motion)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimationClip)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimationState)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimationStateEnumerator)
RAVLEX_DECLARE_CLASS(TavixEngine::Animation)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimationInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::Animator)
