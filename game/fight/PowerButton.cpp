// PowerButton: the registration; its operation waits for its behaviour.
#include "game/fight/PowerButton.h"

#include "game/fight/WaitingOperation.h"

namespace game {

GAME_WAITING(void, PowerButton, SetState, (int32_t))

} // namespace game

RAVLEX_DEFINE_CLASS(game::PowerButton, "Assembly-CSharp.dll", "TavixGame", "PowerButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(SetState);
}
