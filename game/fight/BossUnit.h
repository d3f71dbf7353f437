// BossUnit: the common part of every attack the boss sends: kind and tier, the serial taken from the boss, the
// combo marker, the stats from the current phase's table, the loot, and spawn, launch, pause and resume passed on
// to the kind behaviour.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct FightController;
struct PickupSpawner;
struct WeightedChooser;
struct sp2dAnimatedSprite;
struct sp2dSprite;

struct BossUnit : TavixEngine::MonoBehaviour {
    BossUnit() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossUnit, TavixEngine::MonoBehaviour)

    int32_t tier = 0;  // 0, 1 and 2 their own suffix, any other the fourth
    int32_t kind = 0;  // an AttackKind, set on the prefab
    int32_t groupNumber = 0;
    bool idle = true;  // not yet launched
    FightController* boss = nullptr;
    bool seen = false;  // has been inside the main camera's pixel rectangle
    int32_t serial = 0;
    WeightedChooser* dropChooser = nullptr;
    PickupSpawner* dropSpawner = nullptr;
    sp2dSprite* marker = nullptr;  // child kMarkerChildName
    sp2dAnimatedSprite* tierBadge = nullptr;
    sp2dAnimatedSprite* tierBody = nullptr;

    void Awake();
    void OnSpawned();
    void OnDespawned();
    void Init();
    void Launch();
    void SetTier(int32_t newTier);
    void Pause();
    void Resume();
    void DropLoot();
    void Update();
    int32_t GetGroupNumber();
    int32_t GetSerial();
    bool IsIdle();
    bool IsDetached();
    bool WasSeen();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossUnit)
