// PlayerFighter: the player's fighter: health and defence, the shield, the timed power effect, the two lanes and the
// tweened moves between them, the hurt, stun, death and revive sequences, and the small bar the powers fill.
// Declared with its stored fields; the behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
struct GameObject;
struct Renderer;
} // namespace TavixEngine

namespace game {

struct LeftTouchZone;
struct PlayerRankProgress;
struct SoundPlayer;
struct sp2dAnimatedSprite;
struct sp2dSlicedSprite;

struct PlayerFighter : TavixEngine::MonoBehaviour {
    PlayerFighter() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerFighter, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;
    float maxHealth = 1.0f;  // scaled by the rank's stat and the health boost
    float health = 0;        // alive while above 0
    float defence = 1.0f;    // divides every damage value
    bool canAct = true;      // false while stunned
    sp2dAnimatedSprite* animSprite = nullptr;    // kFighterSpriteObjectName
    TavixEngine::Animation* animation = nullptr;  // own: the hurt blink
    float shieldStrength = 2.0f;  // hits a full shield absorbs
    float shieldRemaining = 0;
    bool shieldActive = false;
    bool busy = false;  // a hurt sequence runs
    float powerEffectTime = 10.0f;  // seconds
    int32_t counter = 0;            // kept for the game-flow manager
    TavixEngine::Animation* effectAnimation = nullptr;  // of kFighterEffectObjectName
    TavixEngine::Renderer* powerGlowA = nullptr;
    TavixEngine::Renderer* powerGlowB = nullptr;
    bool powerEffectOn = false;
    TavixEngine::Renderer* shieldSpriteA = nullptr;
    TavixEngine::Renderer* shieldSpriteB = nullptr;
    sp2dSlicedSprite* bar = nullptr;            // kBarFillObjectName
    TavixEngine::GameObject* barFrame = nullptr;  // kBarFrameObjectName
    float barMax = 0;                             // the value that fills the bar
    PlayerRankProgress* rankProgress = nullptr;   // the fight's rank record
    LeftTouchZone* leftZone = nullptr;
    TavixEngine::GameObject* stunEffectPrefab = nullptr;

    void Start();
    void Configure(PlayerRankProgress* record);
    void MoveToSide(ravlex::String* direction);
    void OnMoveDone();  // the lane and knock-back tweens' completion (kMoveDoneMethod)
    void KnockBack(float dx);
    void TakeHit(float damage);
    void Heal();
    void RaiseShield();
    void DropShield();
    void StartPowerEffect();
    void StopPowerEffect();
    void Stun();
    void Revive();
    void Die();
    void StartHurt();
    void EndHurt();
    void SetBusy();
    void ClearBusy();
    void EnableHurtBox();
    void PlayEffectAnimation();
    void PlayFighterSound();
    void PlayClip(ravlex::String* name);
    void PlayClipAt(ravlex::String* name, float x, float y, float z);
    void ShowSprite();
    void HideSprite();
    void ShowBar(float max);
    void SetBar(float value);
    void HideBar();
    void DelayFollowUp();
    // The death and revive clips' completion callbacks: (sprite, clip index).
    void OnSequenceDone(sp2dAnimatedSprite* sprite, int32_t clipIndex);
    void OnReviveDone(sp2dAnimatedSprite* sprite, int32_t clipIndex);
    void EnableCanAct();

    float GetHealth();
    float GetMaxHealth();
    bool IsAlive();
    bool CanAct();
    bool IsBusy();
    bool IsShieldActive();
    bool IsPowerEffectOn();
    int32_t GetCounter();
    void SetCounter(int32_t value);
    sp2dAnimatedSprite* GetAnimSprite();
    PlayerRankProgress* GetRankProgress();
    float GetRankStat(ravlex::String* name);
    // Two getters no caller names; each answers 1.0.
    float GetSpareFactorA();
    float GetSpareFactorB();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PlayerFighter)
