// PersistAcrossScenes: keeps its object across scene loads.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct PersistAcrossScenes : TavixEngine::MonoBehaviour {
    PersistAcrossScenes() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PersistAcrossScenes, TavixEngine::MonoBehaviour)

    void Awake();
    void Start() {}
    void Update() {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PersistAcrossScenes)
