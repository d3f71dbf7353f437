// DropAttack: the registration; every operation waits for its behaviour.
#include "game/fight/DropAttack.h"

#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, DropAttack, Awake, ())
GAME_WAITING(void, DropAttack, Init, ())
GAME_WAITING(void, DropAttack, OnSpawned, ())
GAME_WAITING(void, DropAttack, OnDespawned, ())
GAME_WAITING(void, DropAttack, Launch, ())
GAME_WAITING(void, DropAttack, Detach, ())
GAME_WAITING(void, DropAttack, Update, ())
GAME_WAITING(void, DropAttack, OnLandClipDone, (sp2dAnimatedSprite*))
GAME_WAITING(void, DropAttack, RefreshRestClip, ())
GAME_WAITING(void, DropAttack, OnStruck, ())
GAME_WAITING(bool, DropAttack, IsStruck, ())
GAME_WAITING(bool, DropAttack, IsShowingRestClip, ())
GAME_WAITING(void, DropAttack, Finish, ())
GAME_WAITING(void, DropAttack, Pause, ())
GAME_WAITING(void, DropAttack, Resume, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::DropAttack, "Assembly-CSharp.dll", "TavixGame", "DropAttack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, extra, shadow, unit, player, boss, targetY, landed, verticalSpeed, restDelay, holdTime, waiting, holdTimer, strikeEffectPrefab, paused, struck, soundPlayer, tracksPlayer, fixedTargetY, dropDelay);
    RAVLEX_METHODS(Awake, Init, OnSpawned, OnDespawned, Launch, Detach, Update, OnLandClipDone, RefreshRestClip, OnStruck, IsStruck, IsShowingRestClip, Finish, Pause, Resume);
}
