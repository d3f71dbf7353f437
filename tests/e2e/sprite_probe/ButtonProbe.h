// ButtonProbe: the older button's target in the player: logs the message the button sends it and, through handlers
// it adds at start-up, each of the button's down, up and pressed events, with the game time they came at.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {
struct sp2dButton;
}

namespace e2e_scripts {

struct ButtonProbe : TavixEngine::MonoBehaviour {
    game::sp2dButton* m_Button = nullptr; // whose events are logged

    void Start();
    // The button's message.
    void OnButtonPressed();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ButtonProbe)
