// SpawnZoneSelector: the two spawn zones of the layout object, one of them active: the player's mover is bound to
// the active one, and gameplay draws random spawn points relative to it. The largest screen class widens both.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct BoxCollider;
} // namespace TavixEngine

namespace game {

struct PlayerMover;

struct SpawnZoneSelector : TavixEngine::MonoBehaviour {
    SpawnZoneSelector() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SpawnZoneSelector, TavixEngine::MonoBehaviour)

    TavixEngine::BoxCollider* zoneA = nullptr;       // on kSpawnZoneAName
    TavixEngine::BoxCollider* zoneB = nullptr;       // on kSpawnZoneBName
    TavixEngine::BoxCollider* activeZone = nullptr;  // zoneA or zoneB
    PlayerMover* controlLayout = nullptr;            // on kPlayerObjectName

    void Start();
    void SelectZoneA();
    void SelectZoneB();
    TavixEngine::BoxCollider* GetActiveZone() { return activeZone; }
    TavixEngine::Vector2 RandomSpawnPoint();
};

// A spawn point from two uniform draws r1 (x) and r2 (y) in [0, 1): x over the zone's width (330 for zone B, else
// 210) from the screen class's left edge (65 in class 3, else 10); y from 30 below the zone's lower edge over 85.
TavixEngine::Vector2 SpawnPointOf(bool inZoneB, int32_t screenClass, float zoneY, float zoneHeight, float r1, float r2);

} // namespace game

RAVLEX_DECLARE_CLASS(game::SpawnZoneSelector)
