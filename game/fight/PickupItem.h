// PickupItem: a pickup dropped in the fight: its fall, its label and what collecting it gives. Registered so the
// fight's classes and the scene can refer to it; its stored fields and operations come with its behaviour.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct PickupItem : TavixEngine::MonoBehaviour {
    PickupItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PickupItem, TavixEngine::MonoBehaviour)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PickupItem)
