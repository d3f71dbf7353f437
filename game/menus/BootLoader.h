// BootLoader: the component of the boot scene that starts the game: normal speed, the services, the account scene.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct BootLoader : TavixEngine::MonoBehaviour {
    BootLoader() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BootLoader, TavixEngine::MonoBehaviour)

    // The time scale back to 1, the services' root made when missing, then the account scene as the only scene.
    void Start();
    void Update() {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BootLoader)
