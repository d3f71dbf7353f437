// HeightIndicators: the registration; every operation waits for its behaviour.
#include "game/fight/HeightIndicators.h"

#include "game/fight/WaitingOperation.h"

#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, HeightIndicators, Start, ())
GAME_WAITING(void, HeightIndicators, Update, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::HeightIndicators, "Assembly-CSharp.dll", "TavixGame", "HeightIndicators")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(player, upper, lower);
    RAVLEX_METHODS(Start, Update);
}
