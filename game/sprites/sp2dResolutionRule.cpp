// sp2dResolutionRule: the toolkit camera's rule, as scenes store it.
#include "game/sprites/sp2dResolutionRule.h"

#include "kits/ravlex/String.h"

// Registers the scale modes by name and number and the resolution rule as a serializable record,
// whose scaleMode is a plain integer, so renumbering a mode would change the meaning of rules that
// scenes already store.
RAVLEX_DEFINE_CLASS(game::CameraScaleMode, "Assembly-CSharp.dll", "Game", "CameraScaleMode")
{
    b.Value("Fixed", game::CameraScaleMode::Fixed);
    b.Value("FitWidth", game::CameraScaleMode::FitWidth);
    b.Value("FitHeight", game::CameraScaleMode::FitHeight);
    b.Value("FitInside", game::CameraScaleMode::FitInside);
    b.Value("Stretch", game::CameraScaleMode::Stretch);
    b.Value("PixelSteps", game::CameraScaleMode::PixelSteps);
}

RAVLEX_DEFINE_CLASS(game::sp2dResolutionRule, "Assembly-CSharp.dll", "Game", "sp2dResolutionRule")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(ruleName, matchWidth, matchHeight, fixedScale, fixedOffset, scaleMode, placement);
}
