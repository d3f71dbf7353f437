// SceneRelay: the scene between a finished fight and the next screen: the pools cleared, a full collection, and a
// tenth of a second later the screen the fight stored as next.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct SceneRelay : TavixEngine::MonoBehaviour {
    SceneRelay() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SceneRelay, TavixEngine::MonoBehaviour)

    static constexpr float kLoadDelaySeconds = 0.1f;

    void Start();
    // Consumes the stored next screen and loads it; the menu when none or the empty text is stored.
    void LoadNext();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SceneRelay)
