// HeightOrderer: at start, gives the depth sort item on its object a fixed key of the toolkit sprite's height
// (its whole part), so things stand in front of what is higher on the screen.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct HeightOrderer : TavixEngine::MonoBehaviour {
    HeightOrderer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(HeightOrderer, TavixEngine::MonoBehaviour)

    void Start() { Apply(); }
    // NullReferenceException without a sprite or a depth sort item on the object, nothing changed.
    void Apply();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::HeightOrderer)
