// ContactZones: the trigger zones that resolve the fight's hits: the player's strike zone (units struck, sent back,
// paid and counted), the player's body (units and the boss's strike that hurt the player), the miss zone behind the
// player, and the boss's extra object that falls, lands and stuns the boss when the boss's own strike meets it.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct Collider;
struct GameObject;
struct Renderer;
} // namespace TavixEngine

namespace game {

struct DepthSortItem;
struct FightController;
struct GameFlowManager;
struct PrefsStore;
struct SoundPlayer;
struct sp2dAnimatedSprite;
struct sp2dTextMesh;

// Depths are DepthSortItem sort keys; two objects are aligned when their keys differ by less than half a width.
struct PlayerStrikeZone : TavixEngine::MonoBehaviour {
    PlayerStrikeZone() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerStrikeZone, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* player = nullptr;  // kPlayerObjectName
    GameFlowManager* gameFlow = nullptr;
    FightController* boss = nullptr;  // of kBossObjectName
    float catchWidth = 36;
    TavixEngine::GameObject* effectPrefab = nullptr;
    PrefsStore* prefs = nullptr;
    TavixEngine::MonoBehaviour* analytics = nullptr;  // the services' AnalyticsEvents

    void Start();
    void OnTriggerEnter(TavixEngine::Collider* other);
    bool IsAligned(TavixEngine::Collider* other);
    void Kill(TavixEngine::GameObject* unit);
};

struct PlayerHitReceiver : TavixEngine::MonoBehaviour {
    PlayerHitReceiver() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerHitReceiver, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* player = nullptr;
    float widthNormal = 25;
    float widthStrike = 40;  // the boss's strike
    float widthWide = 50;    // kHitNameWide contacts
    bool firstStrikeSeen = false;
    TavixEngine::GameObject* effectPrefab = nullptr;
    FightController* boss = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    TavixEngine::MonoBehaviour* analytics = nullptr;  // the services' AnalyticsEvents

    void Start();
    void OnTriggerEnter(TavixEngine::Collider* other);
    // The contact's end: ClearStrikeSeen.
    void OnTriggerExit(TavixEngine::Collider* other);
    void ClearStrikeSeen(TavixEngine::Collider* other);
};

struct MissZone : TavixEngine::MonoBehaviour {
    MissZone() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MissZone, TavixEngine::MonoBehaviour)

    TavixEngine::Animation* animation = nullptr;  // set in the scene
    sp2dTextMesh* label = nullptr;                // set in the scene
    int32_t counter = 20;
    FightController* boss = nullptr;

    void Start();
    void OnTriggerEnter(TavixEngine::Collider* other);
    void AddToCounter(int32_t amount);
    void AddFour();
};

struct ExtraObject : TavixEngine::MonoBehaviour {
    ExtraObject() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ExtraObject, TavixEngine::MonoBehaviour)

    FightController* boss = nullptr;     // of kBossObjectName
    DepthSortItem* bossDepth = nullptr;  // the boss object's
    float widthAbove = 22;
    float widthBelow = 22;
    TavixEngine::Renderer* restSprite = nullptr;  // child kExtraRestChild
    sp2dAnimatedSprite* landSprite = nullptr;     // child kExtraLandChild
    sp2dAnimatedSprite* fallSprite = nullptr;     // child kExtraFallChild
    bool landed = false;
    int32_t landingY = 60;
    float gravity = 100.8f;  // units per second squared
    float fallTime = 0;      // seconds since the fall began

    void Start();
    void Update();
    void OnTriggerEnter(TavixEngine::Collider* other);
    bool IsAligned();
    void Finish();
    void DestroyAndRenew();
    void DestroySelf();
    void ShowRest();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PlayerStrikeZone)
RAVLEX_DECLARE_CLASS(game::PlayerHitReceiver)
RAVLEX_DECLARE_CLASS(game::MissZone)
RAVLEX_DECLARE_CLASS(game::ExtraObject)
