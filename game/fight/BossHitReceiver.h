// BossHitReceiver: the boss's side of the player's hits: the contacts of returned units, the player's strike and the
// powers, checked against a height window, counted, turned into damage, stuns and the combo display. Declared with
// its stored fields; the behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Collider;
struct GameObject;
struct Transform;
} // namespace TavixEngine

namespace game {

struct AbilityManager;
struct ComboPopup;
struct DepthSortItem;
struct FightController;
struct FightTutorial;
struct GameFlowManager;
struct PickupSpawner;
struct PrefsStore;
struct SoundPlayer;

struct BossHitReceiver : TavixEngine::MonoBehaviour {
    BossHitReceiver() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossHitReceiver, TavixEngine::MonoBehaviour)

    int32_t comboCount = 0;     // hits of the current combo; 0 when none
    float lastComboTime = 0;    // engine time of the last combo hit
    bool kindOneHitSeen = false;  // a hit of a kind-1 power was already counted
    TavixEngine::GameObject* hitEffectPrefab = nullptr;
    TavixEngine::GameObject* secondEffectPrefab = nullptr;
    TavixEngine::Transform* effectAnchor = nullptr;
    GameFlowManager* gameFlow = nullptr;
    FightController* fightController = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    PickupSpawner* reactionSpawner = nullptr;
    AbilityManager* powerLauncher = nullptr;  // on the game-flow object
    FightTutorial* tutorial = nullptr;        // on the game-flow object
    DepthSortItem* playerDepth = nullptr;
    ComboPopup* comboDisplay = nullptr;  // of kComboDisplayObjectName; hidden at start
    PrefsStore* prefs = nullptr;
    bool hitsEnabled = true;     // false: contacts of the object named exactly kHitNameExempt are ignored
    float defenceFactor = 1.0f;  // divides every hit's damage

    void Start();
    void Update();
    void OnTriggerEnter(TavixEngine::Collider* other);
    void OnTriggerExit(TavixEngine::Collider* other);
    void HandleHit(TavixEngine::Collider* other);
    void ShowCombo(int32_t count);
    void UpdateComboDisplay();
    void SpawnHitEffect();
    void SpawnSecondEffect();

    PickupSpawner* GetReactionSpawner();
    int32_t GetComboCount();
    bool GetHitsEnabled();
    void SetHitsEnabled(bool enabled);
    void ResetKindOneHit();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossHitReceiver)
