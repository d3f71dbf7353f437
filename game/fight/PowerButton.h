// PowerButton: one of the HUD's three power buttons: it shows the child object of its state (0-4). Declared; the
// behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct PowerButton : TavixEngine::MonoBehaviour {
    PowerButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PowerButton, TavixEngine::MonoBehaviour)

    void SetState(int32_t state);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PowerButton)
