// FightHud: the constructor and the registration; every other operation waits for its behaviour.
#include "game/fight/FightHud.h"

#include "game/fight/FightCountdown.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PowerButton.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/AnimatedRendererToggle.h"
#include "game/services/DigitDisplay.h"
#include "game/services/JsonValueNode.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/sp2dSlicedSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

// The button list starts empty; Start fills it with the three buttons.
FightHud::FightHud() : powerButtons(ravlex::New<ravlex::List<PowerButton*>>()) {}

GAME_WAITING(void, FightHud, Start, ())
GAME_WAITING(void, FightHud, SetScore, (int64_t))
GAME_WAITING(void, FightHud, SetTally, (int32_t))
GAME_WAITING(void, FightHud, SetMultiplier, (int32_t, bool))
GAME_WAITING(void, FightHud, SetPlayerHealth, (float))
GAME_WAITING(void, FightHud, SetBossHealth, (float))
GAME_WAITING(void, FightHud, ShowStage, (int32_t, bool, bool))
GAME_WAITING(void, FightHud, SetPowerButtonState, (int32_t, int32_t))
GAME_WAITING(void, FightHud, ShowPopupA, ())
GAME_WAITING(void, FightHud, ShowPopupB, ())
GAME_WAITING(void, FightHud, PlayFlash, ())
GAME_WAITING(void, FightHud, PlayAlertA, ())
GAME_WAITING(void, FightHud, PlayAlertB, ())
GAME_WAITING(void, FightHud, UseSelectedPower, ())
GAME_WAITING(void, FightHud, LaunchPower, (int32_t))
GAME_WAITING(void, FightHud, RefreshMeter, ())
GAME_WAITING(int32_t, FightHud, GetCharges, ())
GAME_WAITING(void, FightHud, StartCountdown, (int32_t))
GAME_WAITING(void, FightHud, AddCountdownTime, (int32_t))
GAME_WAITING(void, FightHud, StartCountdownTicking, ())
GAME_WAITING(void, FightHud, StopCountdownTicking, ())
GAME_WAITING(int32_t, FightHud, GetCountdown, ())
GAME_WAITING(void, FightHud, ShowCaption, (ravlex::String*))

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightHud, "Assembly-CSharp.dll", "TavixGame", "FightHud")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(scoreCounter, tallyCounter, chargesCounter, multiplierCounter, stageCounter, playerBar, bossBar,
                  alertAnimation, powerButtons, flashAnimation, multiplierAnimation, storedRecord, gameFlow, countdown,
                  selectedPower, stagePopup, prefs, meterCapacity, meterFill, gameConfig);
    RAVLEX_METHODS(Start, SetScore, SetTally, SetMultiplier, SetPlayerHealth, SetBossHealth, ShowStage,
                   SetPowerButtonState, ShowPopupA, ShowPopupB, PlayFlash, PlayAlertA, PlayAlertB, UseSelectedPower,
                   LaunchPower, RefreshMeter, GetCharges, StartCountdown, AddCountdownTime, StartCountdownTicking,
                   StopCountdownTicking, GetCountdown, ShowCaption);
}
