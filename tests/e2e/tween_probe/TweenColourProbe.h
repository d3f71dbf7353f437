// TweenColourProbe: a test script component that, from its Start, launches a linear colour tween on a light and
// its lit child (the operation reaches the subtree), a sound to-tween on one audio source and a sound from-tween on
// another, and logs after each frame's updates the two light colours, the two sources' volume and pitch and the
// registry's count, one "TweenColour: ..." line, numbers in round-trip form.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TweenColourProbe : TavixEngine::MonoBehaviour {
    TavixEngine::GameObject* m_Lamp = nullptr; // from the level data; its first child is lit too
    TavixEngine::Color m_Color{};
    float m_ColorDuration = 0;
    TavixEngine::GameObject* m_Speaker = nullptr;
    float m_Volume = 0;
    float m_Pitch = 0;
    TavixEngine::GameObject* m_Echo = nullptr;
    float m_EchoVolume = 0;
    float m_EchoPitch = 0;
    float m_SoundDuration = 0;
    int32_t m_Frame = 0;

    void Start();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenColourProbe)
