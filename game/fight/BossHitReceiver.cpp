// BossHitReceiver: the registration; every operation waits for its behaviour.
#include "game/fight/BossHitReceiver.h"

#include "game/fight/Abilities.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEffects.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/DepthSortItem.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

namespace game {

GAME_WAITING(void, BossHitReceiver, Start, ())
GAME_WAITING(void, BossHitReceiver, Update, ())
GAME_WAITING(void, BossHitReceiver, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(void, BossHitReceiver, OnTriggerExit, (TavixEngine::Collider*))
GAME_WAITING(void, BossHitReceiver, HandleHit, (TavixEngine::Collider*))
GAME_WAITING(void, BossHitReceiver, ShowCombo, (int32_t))
GAME_WAITING(void, BossHitReceiver, UpdateComboDisplay, ())
GAME_WAITING(void, BossHitReceiver, SpawnHitEffect, ())
GAME_WAITING(void, BossHitReceiver, SpawnSecondEffect, ())
GAME_WAITING(PickupSpawner*, BossHitReceiver, GetReactionSpawner, ())
GAME_WAITING(int32_t, BossHitReceiver, GetComboCount, ())
GAME_WAITING(bool, BossHitReceiver, GetHitsEnabled, ())
GAME_WAITING(void, BossHitReceiver, SetHitsEnabled, (bool))
GAME_WAITING(void, BossHitReceiver, ResetKindOneHit, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossHitReceiver, "Assembly-CSharp.dll", "TavixGame", "BossHitReceiver")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(comboCount, lastComboTime, kindOneHitSeen, hitEffectPrefab, secondEffectPrefab, effectAnchor,
                  gameFlow, fightController, soundPlayer, reactionSpawner, powerLauncher, tutorial, playerDepth,
                  comboDisplay, prefs, hitsEnabled, defenceFactor);
    RAVLEX_METHODS(Start, Update, OnTriggerEnter, OnTriggerExit, HandleHit, ShowCombo, UpdateComboDisplay,
                   SpawnHitEffect, SpawnSecondEffect, GetReactionSpawner, GetComboCount, GetHitsEnabled,
                   SetHitsEnabled, ResetKindOneHit);
}
