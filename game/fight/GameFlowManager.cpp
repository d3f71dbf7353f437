// GameFlowManager: the registration; every operation waits for its behaviour.
#include "game/fight/GameFlowManager.h"

#include "game/fight/WaitingOperation.h"

namespace game {

GAME_WAITING(void, GameFlowManager, FinishFight, ())
GAME_WAITING(void, GameFlowManager, OfferContinue, ())
GAME_WAITING(void, GameFlowManager, QuitFight, ())
GAME_WAITING(void, GameFlowManager, RevivePlayer, ())
GAME_WAITING(void, GameFlowManager, ClosePauseMenu, ())
GAME_WAITING(void, GameFlowManager, CloseControlPopup, ())
GAME_WAITING(void, GameFlowManager, ResetCameraPosition, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::GameFlowManager, "Assembly-CSharp.dll", "TavixGame", "GameFlowManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(FinishFight, OfferContinue, QuitFight, RevivePlayer, ClosePauseMenu, CloseControlPopup, ResetCameraPosition);
}
