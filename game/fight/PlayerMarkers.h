// PlayerMarkers: the two empty components of the player: the hit area on the player object, which contact zones
// look for to tell the player from other objects, and the component on the player's gear object.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct PlayerHitArea : TavixEngine::MonoBehaviour {
    PlayerHitArea() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerHitArea, TavixEngine::MonoBehaviour)
};

struct PlayerGear : TavixEngine::MonoBehaviour {
    PlayerGear() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerGear, TavixEngine::MonoBehaviour)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PlayerHitArea)
RAVLEX_DECLARE_CLASS(game::PlayerGear)
