// PickupSpawner: the registration; every operation waits for its behaviour.
#include "game/fight/PickupSpawner.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/PickupItem.h"
#include "game/fight/WaitingOperation.h"
#include "game/fight/WeightedChooser.h"
#include "game/services/ShuffleBag.h"

#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, PickupSpawner, Start, ())
GAME_WAITING(PickupItem*, PickupSpawner, Spawn, (int32_t))
GAME_WAITING(PickupItem*, PickupSpawner, SpawnRandomPickup, ())
GAME_WAITING(void, PickupSpawner, MaybeSpawnOnHit, ())
GAME_WAITING(void, PickupSpawner, MaybeSpawnRarePickup, ())
GAME_WAITING(void, PickupSpawner, MaybeSpawnPremiumByChance, ())
GAME_WAITING(void, PickupSpawner, OnPremiumCollected, ())
GAME_WAITING(void, PickupSpawner, SpawnTimeBonus, (float))
GAME_WAITING(int32_t, PickupSpawner, CategoryToPickupKind, (int32_t))

} // namespace game

RAVLEX_DEFINE_CLASS(game::PickupSpawner, "Assembly-CSharp.dll", "TavixGame", "PickupSpawner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(gameFlow, prefabCategory0A, prefabCategory0B, prefabCategory1, prefabCategory2, prefabCategory3,
                  prefabCategory4, prefabCategory5, prefabCategory6, prefabCategory7, premiumCollected, premiumSpawned,
                  premiumDropsAtStart, rareBag, chooser);
    RAVLEX_METHODS(Start, Spawn, SpawnRandomPickup, MaybeSpawnOnHit, MaybeSpawnRarePickup, MaybeSpawnPremiumByChance,
                   OnPremiumCollected, SpawnTimeBonus, CategoryToPickupKind);
}
