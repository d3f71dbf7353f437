// DropPlacer: the registration; its operation waits for its behaviour.
#include "game/fight/DropPlacer.h"

#include "game/fight/WaitingOperation.h"
#include "game/fight/WeightedChooser.h"

namespace game {

GAME_WAITING(void, DropPlacer, Place, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::DropPlacer, "Assembly-CSharp.dll", "TavixGame", "DropPlacer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(chooser, weight0, weight1, weight2, weight3, weight4, weight5, weight6);
    RAVLEX_METHODS(Place);
}
