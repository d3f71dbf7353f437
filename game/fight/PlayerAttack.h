// PlayerAttack: the player's three animated attacks, whose one hit box follows the attack animation frame by frame
// from the frame tables; AttackHitTrigger and ShotProjectile: the player's attack trigger and the shot ability's
// projectile, which clear enemy objects in their lane. Declared with their stored fields; the behaviour is still
// to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Collider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct AbilityManager;
struct DepthSortItem;
struct FightController;
struct PlayerFighter;
struct SoundPlayer;
struct sp2dAnimatedSprite;
struct sp2dClipRecord;
struct sp2dFrameRecord;

// One attack's hit box per animation frame: where it sits relative to the player, its size, whether it is live.
struct AttackFrameTable {
    ravlex::List<TavixEngine::Vector2>* offsets = nullptr;
    ravlex::List<TavixEngine::Vector2>* sizes = nullptr;
    ravlex::List<bool>* live = nullptr;
};

struct PlayerAttack : TavixEngine::MonoBehaviour {
    PlayerAttack() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerAttack, TavixEngine::MonoBehaviour)

    bool enabled = true;  // stored by SetEnabled
    sp2dAnimatedSprite* sprite = nullptr;  // PlayerSpriteObjectName
    TavixEngine::GameObject* hitBoxObject = nullptr;  // carries the attack's box collider
    ravlex::ArrayOf<AttackFrameTable>* frameTables = nullptr;  // by attack type, three
    PlayerFighter* player = nullptr;  // on the same object
    SoundPlayer* soundPlayer = nullptr;
    AbilityManager* abilities = nullptr;

    void Start();
    void LoadAttackFrames();
    void Attack(int32_t type);
    // The sprite's animation-event callback.
    void OnAttackFrame(sp2dAnimatedSprite* animated, sp2dClipRecord* clip, sp2dFrameRecord* frame, int32_t frameIndex);
    void ResetHitBox();
    bool BeginAbilityIfReady();
    void StopAbility();
    ravlex::String* GetCurrentClipName();
    TavixEngine::Vector3 GetHitBoxPosition();
    void SetEnabled(bool value);
};

struct AttackHitTrigger : TavixEngine::MonoBehaviour {
    AttackHitTrigger() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackHitTrigger, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* hitEffectPrefab = nullptr;
    FightController* fightController = nullptr;
    PlayerAttack* attack = nullptr;
    DepthSortItem* playerDepth = nullptr;  // the player's lane

    void OnTriggerEnter(TavixEngine::Collider* other);
};

struct ShotProjectile : TavixEngine::MonoBehaviour {
    ShotProjectile() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ShotProjectile, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* hitEffectPrefab = nullptr;
    sp2dAnimatedSprite* sprite = nullptr;
    float speed = 300;      // units a second to the right
    float laneWidth = 40;   // an enemy object within half of it vertically is hit
    float baseDamage = 15;  // before the player's stat
    FightController* fightController = nullptr;

    void Start();
    void Update();
    void OnTriggerEnter(TavixEngine::Collider* other);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::AttackFrameTable)
RAVLEX_DECLARE_CLASS(game::PlayerAttack)
RAVLEX_DECLARE_CLASS(game::AttackHitTrigger)
RAVLEX_DECLARE_CLASS(game::ShotProjectile)
