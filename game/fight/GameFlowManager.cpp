// GameFlowManager: the registration; every operation waits for its behaviour.
#include "game/fight/GameFlowManager.h"

#include "game/fight/WaitingOperation.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, GameFlowManager, FinishFight, ())
GAME_WAITING(void, GameFlowManager, OfferContinue, ())
GAME_WAITING(void, GameFlowManager, QuitFight, ())
GAME_WAITING(void, GameFlowManager, RevivePlayer, ())
GAME_WAITING(void, GameFlowManager, ClosePauseMenu, ())
GAME_WAITING(void, GameFlowManager, CloseControlPopup, ())
GAME_WAITING(void, GameFlowManager, ResetCameraPosition, ())
GAME_WAITING(int32_t, GameFlowManager, GetMode, ())
GAME_WAITING(int32_t, GameFlowManager, GetPowerCharges, ())
GAME_WAITING(void, GameFlowManager, NotePowerUsed, ())
GAME_WAITING(bool, GameFlowManager, UsePower, (int32_t))
GAME_WAITING(void, GameFlowManager, OnTimeUp, ())
GAME_WAITING(void, GameFlowManager, ShowBanner, (ravlex::String*))
GAME_WAITING(int32_t, GameFlowManager, GetContinuesUsed, ())
GAME_WAITING(int32_t, GameFlowManager, GetPremiumCollected, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::GameFlowManager, "Assembly-CSharp.dll", "TavixGame", "GameFlowManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(FinishFight, OfferContinue, QuitFight, RevivePlayer, ClosePauseMenu, CloseControlPopup, ResetCameraPosition,
                   GetMode, GetPowerCharges, NotePowerUsed, UsePower, OnTimeUp, ShowBanner);
}
