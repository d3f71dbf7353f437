// SpawnZoneSelector: the two spawn zones of the layout object and the random points inside the active one. Registered
// so the fight's classes and the scene can refer to it; its stored fields and operations come with its behaviour.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct SpawnZoneSelector : TavixEngine::MonoBehaviour {
    SpawnZoneSelector() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SpawnZoneSelector, TavixEngine::MonoBehaviour)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SpawnZoneSelector)
