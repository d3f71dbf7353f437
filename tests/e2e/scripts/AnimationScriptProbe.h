// AnimationScriptProbe: drives its game object's Animation component from script code: plays "Walk" at double
// speed in Start, queues "Run" at its third Update, and logs the states it reads in every LateUpdate.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct AnimationScriptProbe : TavixEngine::MonoBehaviour {
    float m_Level = 0.0f;   // the clips' float curves animate it
    int32_t m_Updates = 0;

    void Start();
    void Update();
    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::AnimationScriptProbe)
