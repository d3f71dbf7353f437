// PickupItem: the registration; every operation waits for its behaviour.
#include "game/fight/PickupItem.h"

#include "game/fight/BossPhases.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, PickupItem, Awake, ())
GAME_WAITING(void, PickupItem, OnSpawned, ())
GAME_WAITING(void, PickupItem, Initialize, ())
GAME_WAITING(void, PickupItem, Update, ())
GAME_WAITING(void, PickupItem, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(TavixEngine::Vector3, PickupItem, RandomDropPoint, ())
GAME_WAITING(void, PickupItem, RefreshSprite, ())
GAME_WAITING(void, PickupItem, DropFrom, (int32_t, float, float, float))
GAME_WAITING(void, PickupItem, PlaceForDrop, (float, float))
GAME_WAITING(void, PickupItem, ShowLabel, (float))
GAME_WAITING(void, PickupItem, RefreshLabel, ())
GAME_WAITING(void, PickupItem, TakeHit, ())
GAME_WAITING(void, PickupItem, Despawn, ())
GAME_WAITING(bool, PickupItem, InPlayerWindow, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::PickupItem, "Assembly-CSharp.dll", "TavixGame", "PickupItem")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(kind, body, labelObject, shadowObject, sprite, label, shadow, bodyAnimation, spawnTime, groundY,
                  landed, gameFlow, player, lifetime, collectEffectPrefab, soundPlayer, fixedGround, presetGroundY,
                  hitsLeft, boss, setPiecePhase, levelProgress, spawnArea, collected);
    RAVLEX_METHODS(Awake, OnSpawned, Initialize, Update, OnTriggerEnter, RandomDropPoint, RefreshSprite, DropFrom,
                   PlaceForDrop, ShowLabel, RefreshLabel, TakeHit, Despawn, InPlayerWindow);
}
