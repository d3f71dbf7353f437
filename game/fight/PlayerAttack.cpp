// PlayerAttack, AttackHitTrigger, ShotProjectile: the registration; every operation waits for its behaviour.
#include "game/fight/PlayerAttack.h"

#include "game/fight/Abilities.h"
#include "game/fight/FightController.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/DepthSortItem.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, PlayerAttack, Start, ())
GAME_WAITING(void, PlayerAttack, LoadAttackFrames, ())
GAME_WAITING(void, PlayerAttack, Attack, (int32_t))
GAME_WAITING(void, PlayerAttack, OnAttackFrame, (sp2dAnimatedSprite*, sp2dClipRecord*, sp2dFrameRecord*, int32_t))
GAME_WAITING(void, PlayerAttack, ResetHitBox, ())
GAME_WAITING(bool, PlayerAttack, BeginAbilityIfReady, ())
GAME_WAITING(void, PlayerAttack, StopAbility, ())
GAME_WAITING(ravlex::String*, PlayerAttack, GetCurrentClipName, ())
GAME_WAITING(TavixEngine::Vector3, PlayerAttack, GetHitBoxPosition, ())
GAME_WAITING(void, PlayerAttack, SetEnabled, (bool))
GAME_WAITING(void, AttackHitTrigger, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(void, ShotProjectile, Start, ())
GAME_WAITING(void, ShotProjectile, Update, ())
GAME_WAITING(void, ShotProjectile, OnTriggerEnter, (TavixEngine::Collider*))

} // namespace game

RAVLEX_DEFINE_CLASS(game::AttackFrameTable, "Assembly-CSharp.dll", "TavixGame", "AttackFrameTable")
{
    RAVLEX_FIELDS(offsets, sizes, live);
}

RAVLEX_DEFINE_CLASS(game::PlayerAttack, "Assembly-CSharp.dll", "TavixGame", "PlayerAttack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(enabled, sprite, hitBoxObject, frameTables, player, soundPlayer, abilities);
    RAVLEX_METHODS(Start, LoadAttackFrames, Attack, OnAttackFrame, ResetHitBox, BeginAbilityIfReady, StopAbility,
                   GetCurrentClipName, GetHitBoxPosition, SetEnabled);
}

RAVLEX_DEFINE_CLASS(game::AttackHitTrigger, "Assembly-CSharp.dll", "TavixGame", "AttackHitTrigger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(hitEffectPrefab, fightController, attack, playerDepth);
    RAVLEX_METHODS(OnTriggerEnter);
}

RAVLEX_DEFINE_CLASS(game::ShotProjectile, "Assembly-CSharp.dll", "TavixGame", "ShotProjectile")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(hitEffectPrefab, sprite, speed, laneWidth, baseDamage, fightController);
    RAVLEX_METHODS(Start, Update, OnTriggerEnter);
}
