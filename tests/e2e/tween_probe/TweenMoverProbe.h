// TweenMoverProbe: a test script component that moves its own game object with TweenPositionTo from its Start,
// the target, duration, start delay and easing name taken from its fields, and logs after each frame's updates
// the object's position, the frame's delta time and how many tween components the object still carries, one
// "TweenMover: NAME ..." line each, numbers in round-trip form.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
}

namespace e2e_scripts {

struct TweenMoverProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Target{};
    float m_Duration = 0;
    float m_StartDelay = 0;
    ravlex::String* m_Ease = nullptr;
    int32_t m_Frame = 0;

    void Start();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenMoverProbe)
