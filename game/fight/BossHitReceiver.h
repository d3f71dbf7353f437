// BossHitReceiver: the boss's side of the player's hits: the contacts of returned units, the player's strike and the
// powers, checked against a height window, counted, turned into damage, stuns and the combo display.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>
#include <string>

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

// Whether a hit counts at the boss's own height: above the reference less 50 (large) or 25, below it plus 90 (large)
// or 40, both bounds exclusive.
bool InBossHitWindow(float own, float reference, bool large);
// The level counter a hit of that name raises: 1 returned units, 2 large hits, for the powers' hit boxes 3 on a
// kind-1 power's first hit (which marks kindOneSeen), 4 on a kind-2 power's, else 0; 0 for any other name.
// activeKind is -1 while no power is active.
int32_t BossHitCounter(const std::string& name, int32_t activeKind, bool& kindOneSeen);

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossHitReceiver)
