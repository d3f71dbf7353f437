// FrameRateButton: the scaled frame rate summed per GUI pass and shown as the button's label.
#include "game/services/FrameRateButton.h"

#include "scripting/script/GUI.h"
#include "scripting/script/Time.h"

namespace game {

void FrameRateButton::OnGUI()
{
    total += TavixEngine::Time::get_timeScale() / TavixEngine::Time::get_deltaTime();
    frames += 1;
    TavixEngine::GUI::ButtonText(kButtonRect, ravlex::SingleToString(total / static_cast<float>(frames)));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FrameRateButton, "Assembly-CSharp.dll", "TavixGame", "FrameRateButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(total, frames);
    RAVLEX_METHODS(OnGUI);
}
