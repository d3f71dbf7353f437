// FightTutorial: the registration; every operation waits for its behaviour.
#include "game/fight/FightTutorial.h"

#include "game/fight/FightController.h"
#include "game/fight/WaitingOperation.h"

#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, FightTutorial, Start, ())
GAME_WAITING(void, FightTutorial, Update, ())
GAME_WAITING(void, FightTutorial, AdvanceStep, ())
GAME_WAITING(void, FightTutorial, ShowStep, ())
GAME_WAITING(void, FightTutorial, EnableLeftZone, ())
GAME_WAITING(void, FightTutorial, Finish, ())
GAME_WAITING(void, FightTutorial, PauseOverlay, ())
GAME_WAITING(void, FightTutorial, OnLeftZoneMove, ())
GAME_WAITING(void, FightTutorial, NotifyContactA, ())
GAME_WAITING(void, FightTutorial, NotifyContactB, ())
GAME_WAITING(void, FightTutorial, OnRightZoneHit, ())
GAME_WAITING(void, FightTutorial, OnTargetsCleared, ())
GAME_WAITING(int32_t, FightTutorial, GetStep, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightTutorial, "Assembly-CSharp.dll", "TavixGame", "FightTutorial")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(overlay, overlayObject, player, fightController, rightHitCount, contactCount, moveFrames, step);
    RAVLEX_METHODS(Start, Update, AdvanceStep, ShowStep, EnableLeftZone, Finish, PauseOverlay, OnLeftZoneMove,
                   NotifyContactA, NotifyContactB, OnRightZoneHit, OnTargetsCleared, GetStep);
}
