// GameObjectNameLogger: a test script component that logs, on Start, the name of its transform's game object.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

// Logs "GameObjectNameLogger: transform's game object is <name>".
struct GameObjectNameLogger : TavixEngine::MonoBehaviour {
    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::GameObjectNameLogger)
