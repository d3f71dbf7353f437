// TweenTilesProbe: a test script component that, from its Start, launches a linear colour tween on an object whose
// renderer has three materials and whose child's renderer has one, and logs after each frame's updates the colour
// of every material of both, one "TweenTiles: ..." line, numbers in round-trip form.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TweenTilesProbe : TavixEngine::MonoBehaviour {
    TavixEngine::GameObject* m_Tiles = nullptr; // from the level data; its first child has a renderer too
    TavixEngine::Color m_Color{};
    float m_Duration = 0;
    int32_t m_Frame = 0;

    void Start();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenTilesProbe)
