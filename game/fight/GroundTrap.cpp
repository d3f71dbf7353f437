// GroundTrap: the registration; every operation waits for its behaviour.
#include "game/fight/GroundTrap.h"

#include "game/fight/FightController.h"
#include "game/fight/WaitingOperation.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, GroundTrap, Awake, ())
GAME_WAITING(void, GroundTrap, Init, ())
GAME_WAITING(void, GroundTrap, ResetTimers, ())
GAME_WAITING(void, GroundTrap, OnDespawned, ())
GAME_WAITING(void, GroundTrap, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(bool, GroundTrap, IsPlayerLevel, ())
GAME_WAITING(void, GroundTrap, Despawn, ())
GAME_WAITING(void, GroundTrap, OnWithdrawClipDone, (sp2dAnimatedSprite*))
GAME_WAITING(void, GroundTrap, Pause, ())
GAME_WAITING(void, GroundTrap, Resume, ())
GAME_WAITING(void, GroundTrap, Update, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::GroundTrap, "Assembly-CSharp.dll", "TavixGame", "GroundTrap")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(appearTimer, armDelay, waitTimer, boss, strikeEffectPrefab, appeared, sprite, overlay, paused, triggered);
    RAVLEX_METHODS(Awake, Init, ResetTimers, OnDespawned, OnTriggerEnter, IsPlayerLevel, Despawn, OnWithdrawClipDone, Pause, Resume, Update);
}
