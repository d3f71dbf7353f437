// PickupSpawner: drops pickups by category, the rare ones from a shuffle bag and the premium one at most once a
// fight.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct GameFlowManager;
struct PickupItem;
struct ShuffleBag;
struct WeightedChooser;

// The kind a category outside 0 to 7 stands for: no sprite, label or effect.
inline constexpr int32_t kPickupKindNone = 11;

struct PickupSpawner : TavixEngine::MonoBehaviour {
    PickupSpawner() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PickupSpawner, TavixEngine::MonoBehaviour)

    GameFlowManager* gameFlow = nullptr;
    // The prefabs of categories 0 (two coin forms) to 7.
    TavixEngine::GameObject* prefabCategory0A = nullptr;
    TavixEngine::GameObject* prefabCategory0B = nullptr;
    TavixEngine::GameObject* prefabCategory1 = nullptr;
    TavixEngine::GameObject* prefabCategory2 = nullptr;
    TavixEngine::GameObject* prefabCategory3 = nullptr;
    TavixEngine::GameObject* prefabCategory4 = nullptr;
    TavixEngine::GameObject* prefabCategory5 = nullptr;
    TavixEngine::GameObject* prefabCategory6 = nullptr;
    TavixEngine::GameObject* prefabCategory7 = nullptr;
    bool premiumCollected = false;
    bool premiumSpawned = false;
    int32_t premiumDropsAtStart = 0;
    ShuffleBag* rareBag = nullptr;
    WeightedChooser* chooser = nullptr;

    void Start();
    // None, logged, for a category outside 0 to 7; an empty prefab slot raises the pool's null reference.
    PickupItem* Spawn(int32_t category);
    PickupItem* SpawnRandomPickup();
    void MaybeSpawnOnHit();
    void MaybeSpawnRarePickup();
    void MaybeSpawnPremiumByChance();
    void OnPremiumCollected();
    void SpawnTimeBonus(float seconds);
    static int32_t CategoryToPickupKind(int32_t category);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PickupSpawner)
