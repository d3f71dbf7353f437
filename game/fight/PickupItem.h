// PickupItem: a pickup dropped in the fight: its fall, its label and what collecting it gives. Its stored fields
// and operations are declared here; the behaviour comes with its issue.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct Collider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct FightController;
struct GameFlowManager;
struct LevelProgress;
struct PlayerFighter;
struct SetPiecePhase;
struct SoundPlayer;
struct SpawnZoneSelector;
struct sp2dAnimatedSprite;
struct sp2dSprite;

struct PickupItem : TavixEngine::MonoBehaviour {
    PickupItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PickupItem, TavixEngine::MonoBehaviour)

    int32_t kind = 0;                                  // 0 to 10; kind 8 is re-rolled at initialisation
    TavixEngine::GameObject* body = nullptr;           // the falling part
    TavixEngine::GameObject* labelObject = nullptr;
    TavixEngine::GameObject* shadowObject = nullptr;
    sp2dAnimatedSprite* sprite = nullptr;              // on body
    sp2dAnimatedSprite* label = nullptr;               // on labelObject
    sp2dSprite* shadow = nullptr;                      // on shadowObject
    TavixEngine::Animation* bodyAnimation = nullptr;   // on body
    float spawnTime = 0;                               // seconds of the engine's clock at initialisation
    int32_t groundY = 0;                               // the landing height, the depth key
    bool landed = false;
    GameFlowManager* gameFlow = nullptr;
    PlayerFighter* player = nullptr;
    float lifetime = 0;                                // seconds left, 7 at initialisation
    TavixEngine::GameObject* collectEffectPrefab = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    bool fixedGround = false;                          // groundY comes from presetGroundY
    int32_t presetGroundY = 0;
    int32_t hitsLeft = 0;                              // 5 at initialisation; a breakable pickup bursts at 0
    FightController* boss = nullptr;
    SetPiecePhase* setPiecePhase = nullptr;
    LevelProgress* levelProgress = nullptr;
    SpawnZoneSelector* spawnArea = nullptr;
    bool collected = false;

    void Awake();
    void OnSpawned();
    void Initialize();
    void Update();
    void OnTriggerEnter(TavixEngine::Collider* other);
    TavixEngine::Vector3 RandomDropPoint();
    void RefreshSprite();
    void DropFrom(int32_t ground, float x, float y, float z);
    void PlaceForDrop(float x, float y);
    void ShowLabel(float time);
    void RefreshLabel();
    void TakeHit();
    void Despawn();
    bool InPlayerWindow();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PickupItem)
