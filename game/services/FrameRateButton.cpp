// FrameRateButton: the scaled frame rate summed per GUI pass and shown as the button's label.
#include "game/services/FrameRateButton.h"

#include "scripting/script/GUI.h"
#include "scripting/script/Time.h"

namespace game {

void FrameRateButton::OnGUI()
{
    CountPass();
    TavixEngine::GUI::ButtonText(kButtonRect, AverageText());
}

void FrameRateButton::CountPass()
{
    const float delta = TavixEngine::Time::get_deltaTime();
    // A paused pass (time scale 0) has no game time to measure a rate over: its 0 / 0 would turn the total, and the
    // label with it, not-a-number for the rest of the run.
    if (!(delta > 0))
        return;
    total += TavixEngine::Time::get_timeScale() / delta;
    frames += 1;
}

ravlex::String* FrameRateButton::AverageText()
{
    return ravlex::SingleToString(total / static_cast<float>(frames));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FrameRateButton, "Assembly-CSharp.dll", "TavixGame", "FrameRateButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(total, frames);
    RAVLEX_METHODS(OnGUI, CountPass, AverageText);
}
