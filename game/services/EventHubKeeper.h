// EventHubKeeper: the event hub's component on its own object, kept across scene loads, that empties the hub of its
// non-permanent names after every load.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct EventHubKeeper : TavixEngine::MonoBehaviour {
    EventHubKeeper() = default;
    RAVLEX_STAMP_CONSTRUCTOR(EventHubKeeper, TavixEngine::MonoBehaviour)

    void Awake();
    void OnLevelWasLoaded(int32_t level);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::EventHubKeeper)
