// TweenFadeProbe: a test script component that, from its Start, creates the camera fade overlay and fades it
// linearly to the alpha of its fields over their duration, and logs after each frame's updates the frame, the
// game time, the overlay's colour and its tween count, one "TweenFade: ..." line, numbers in round-trip form.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TweenFadeProbe : TavixEngine::MonoBehaviour {
    float m_Alpha = 0;
    float m_Duration = 0;
    int32_t m_Frame = 0;

    void Start();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenFadeProbe)
