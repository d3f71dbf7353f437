// DebugPanel: a developer panel drawn with the immediate-mode GUI, scaled by the display's content scale from the
// top left. It shows the stored versions, two raw preferences and two stat values, sets the rank and the two
// upgrades' levels from three rows of eleven buttons, edits the common currency in a field of nine characters
// and jumps to the menu. It keeps no state: each pass reads the stores afresh.
#pragma once

#include "game/menus/DeveloperGui.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct DebugPanel : TavixEngine::MonoBehaviour {
    DebugPanel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DebugPanel, TavixEngine::MonoBehaviour)

    static constexpr int32_t kButtonsPerRow = 11;
    static constexpr int32_t kCurrencyMaxLength = 9;

    void Start() {}
    void Update() {}
    void OnGUI() { Draw(DeveloperGui::Engine()); }
    void Draw(DeveloperGui& gui);

    // The number the field's text stands for: 0 for the empty text; false for text that is no decimal integer.
    static bool ReadCurrency(ravlex::String* text, int32_t& number);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DebugPanel)
