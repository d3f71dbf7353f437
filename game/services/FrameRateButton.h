// FrameRateButton: a button in the top-left corner labelled with the average frame rate since the component
// started, counted at every GUI pass.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct FrameRateButton : TavixEngine::MonoBehaviour {
    FrameRateButton() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FrameRateButton, TavixEngine::MonoBehaviour)

    float total = 0;     // sum of the passes' frame rates
    int32_t frames = 0;  // GUI passes counted

    // Counts the pass, then draws the button labelled with the average.
    void OnGUI();
    // Adds the pass's scaled rate; a pass without game time is left out.
    void CountPass();
    // total / frames as text (a float 0 / 0 before the first counted pass).
    ravlex::String* AverageText();

    static constexpr TavixEngine::Rect kButtonRect{10, 10, 100, 30};  // GUI points
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FrameRateButton)
