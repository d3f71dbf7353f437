// PoseProbe: a script component beside an Animation component whose clip moves and turns the first child and
// drives m_Level; it logs the game time when it wakes and, at every LateUpdate, the time, the child's local
// position and rotation and the field.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct PoseProbe : TavixEngine::MonoBehaviour {
    float m_Level = 0.0f;   // the clip's float curve animates it

    void Awake();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PoseProbe)
