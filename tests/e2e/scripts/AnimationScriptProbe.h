// AnimationScriptProbe: drives its game object's Animation component from script code: plays "Walk" at double
// speed in Start, queues "Run" at its third Update, and logs the states it reads in every LateUpdate. Beside it a
// logger of every state, for games whose states come from the network.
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

// Logs, in every LateUpdate, each state of its game object's Animation as the state enumerator gives them:
// "AnimationStates <Time.time>: <name> <enabled> <time>; ...".
struct AnimationStateLogger : TavixEngine::MonoBehaviour {
    float m_Level = 0.0f;   // the clips' float curves animate it

    void LateUpdate();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::AnimationScriptProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::AnimationStateLogger)
