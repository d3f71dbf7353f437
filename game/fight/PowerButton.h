// PowerButton: one of the HUD's three power buttons: it shows the child object of its state (0-4) and hides the
// other four.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

inline constexpr int32_t kPowerButtonStateCount = 5;

struct PowerButton : TavixEngine::MonoBehaviour {
    PowerButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PowerButton, TavixEngine::MonoBehaviour)

    // The child of the state active, the other four inactive; a state outside 0-4 changes nothing. A missing
    // child raises NullReferenceException.
    void SetState(int32_t state);
    // The name of the state's child; null outside 0-4.
    static const char* StateChildName(int32_t state);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PowerButton)
