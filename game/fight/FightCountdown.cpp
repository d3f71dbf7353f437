// FightCountdown: the registration; every operation waits for its behaviour.
#include "game/fight/FightCountdown.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/DigitDisplay.h"

#include "scripting/script/Animation.h"

namespace game {

GAME_WAITING(void, FightCountdown, Start, ())
GAME_WAITING(void, FightCountdown, Restart, (int32_t))
GAME_WAITING(void, FightCountdown, Tick, ())
GAME_WAITING(void, FightCountdown, ExtraTick, ())
GAME_WAITING(void, FightCountdown, StartTicking, ())
GAME_WAITING(void, FightCountdown, StopTicking, ())
GAME_WAITING(void, FightCountdown, AddTime, (int32_t))
GAME_WAITING(int32_t, FightCountdown, GetCount, ())
GAME_WAITING(void, FightCountdown, PlayEndClip, ())
GAME_WAITING(void, FightCountdown, DestroySelf, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightCountdown, "Assembly-CSharp.dll", "TavixGame", "FightCountdown")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation, display, count, gameFlow, noTimeUp, warning);
    RAVLEX_METHODS(Start, Restart, Tick, ExtraTick, StartTicking, StopTicking, AddTime, GetCount, PlayEndClip,
                   DestroySelf);
}
