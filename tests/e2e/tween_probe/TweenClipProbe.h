// TweenClipProbe: a test script component that plays a clip once through PlayClipShot on an object without an
// audio source, after a start delay, from its Start, and logs after each frame's updates the game time, how many
// audio sources and tween components the object carries, whether its source plays, and the tween's duration once
// it has begun, one "TweenClip: ..." line, numbers in round-trip form.
#pragma once

#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct AudioClip;
}

namespace e2e_scripts {

struct TweenClipProbe : TavixEngine::MonoBehaviour {
    TavixEngine::GameObject* m_Shot = nullptr; // from the level data, without an audio source
    TavixEngine::AudioClip* m_Clip = nullptr;
    float m_Delay = 0;
    int32_t m_Frame = 0;

    void Start();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenClipProbe)
