// BalanceTableScreen: a developer screen that tabulates ten steps of three items' level values and, for three
// durations, the first item's value times the duration over the third's, in display-only buttons.
#pragma once

#include "game/menus/DeveloperGui.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct BalanceTableScreen : TavixEngine::MonoBehaviour {
    BalanceTableScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BalanceTableScreen, TavixEngine::MonoBehaviour)

    static constexpr int32_t kRowCount = 10;
    static constexpr float kCellWidth = 45;
    static constexpr float kCellHeight = 30;
    static constexpr double kNoteValue = 4.8;

    ravlex::ArrayOf<float>* durations = nullptr;  // seconds; made at start-up

    void Init();
    void Update() {}
    void OnGUI() { Draw(DeveloperGui::Engine()); }
    // A pass before start-up has no durations: it stops with the null-reference error after the first cell.
    void Draw(DeveloperGui& gui);

    // The column's left edge, 0 to 7.
    static float ColumnX(int32_t column) { return 5.0f + 45.0f * static_cast<float>(column); }
    // s x duration / u in single precision, in the ratio format.
    static ravlex::String* RatioText(float s, float duration, float u);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BalanceTableScreen)
