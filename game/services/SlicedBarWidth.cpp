// SlicedBarWidth: the sliced sprite's new width at its current height.
#include "game/services/SlicedBarWidth.h"

#include "game/services/SiblingLookup.h"
#include "game/sprites/sp2dSlicedSprite.h"

namespace game {

void SlicedBarWidth::SetFraction(float fraction)
{
    sp2dSlicedSprite* bar = RequireSibling<sp2dSlicedSprite>(this);
    bar->ChangeSize(TavixEngine::Vector2{baseWidth * fraction, bar->get_PanelSize().y});
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SlicedBarWidth, "Assembly-CSharp.dll", "TavixGame", "SlicedBarWidth")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(baseWidth);
    RAVLEX_METHODS(SetFraction);
}
