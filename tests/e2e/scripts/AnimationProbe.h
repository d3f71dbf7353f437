// AnimationProbe: a script component beside an Animation component that logs the game time when it wakes, at
// every LateUpdate, and in the two methods its clip's events call.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct AnimationProbe : TavixEngine::MonoBehaviour {
    float m_Level = 0.0f;   // the clip's float curve animates it

    void Awake();
    void LateUpdate();
    void OnStep(float value);
    void OnEnd();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::AnimationProbe)
