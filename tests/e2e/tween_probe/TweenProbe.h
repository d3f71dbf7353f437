// TweenProbe: a test script component that calls the tween engine's curves, punch decay and path utilities from
// script code inside tavix-player and logs every result, one "Tween: ..." line each, values in round-trip form.
#pragma once

#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TweenProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Transform* m_First = nullptr;  // the path's transforms, from the level data
    TavixEngine::Transform* m_Second = nullptr;
    TavixEngine::Transform* m_Third = nullptr;
    TavixEngine::GameObject* m_Mover = nullptr; // placed on the path
    int32_t m_Frame = 0;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenProbe)
