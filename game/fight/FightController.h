// FightController: the boss during a fight: its state machine and phase sequencer, its energy and the four damage
// stages, tints, freeze, pause and stun, remarks, and the attack side (units at spawn points, the units waiting for
// their release, flashes, the thrown object, moves and the follower, the second body, clip and timer helpers). The
// operations are declared here with their stored fields; their behaviour is still to come.
#pragma once

#include "game/fight/VerticalFollower.h"
#include "game/services/StateMachine.h"

#include "scripting/script/Color.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
// Declared by name only: this header holds these types through pointers, which need no full
// definition. Code that reads their members has to include the defining headers itself. Color
// differs, as it is stored by value and needs its complete type here.
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
struct BoxCollider;
struct Component;
struct GameObject;
struct Transform;
} // namespace TavixEngine

namespace game {

// These stay incomplete types for anyone who includes just this header, so a returned pointer such
// as a BossAttackPhase can be passed on or compared with null, but not dereferenced.
struct BossAttackPhase;
struct BossPhaseSequencer;
struct BossPursuitPhase;
struct BossUnit;
struct ComboChallenge;
struct FightClockLabel;
struct MinionWavePhase;
struct PickupSpawner;
struct PlayerHitArea;
struct SetPiecePhase;
struct SoundPlayer;
struct sp2dAnimatedSprite;
struct BossPhase;

// One of the boss's four damage stages: the energy fraction that reaches it and the objects it shows.
struct DamageStage : ravlex::Object {
    // Spelled out because declaring any other constructor in a class suppresses the implicit
    // default one.
    DamageStage() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DamageStage, ravlex::Object)

    bool reached = false;
    // A fraction, not an energy amount: with maxEnergy at 100, a threshold of 0.5 stands for 50
    // energy, and the default 0 for none left.
    float threshold = 0;  // energy / maxEnergy
    // Null until a list is assigned; default construction allocates nothing.
    ravlex::List<ravlex::String*>* objectNames = nullptr;
    float puffPeriod = 0;  // seconds between puffs once reached

    // Pass energy divided by maxEnergy, in the same unit as threshold: 40 energy out of 100 is
    // 0.4, not 40.
    bool TryReach(float fraction);
    void Reset();
};

// Every pointer field starts null, so code that can run before the fight is set up has to allow
// for unfilled references.
struct FightController : TavixEngine::MonoBehaviour {
    FightController();
    RAVLEX_STAMP_CONSTRUCTOR(FightController, TavixEngine::MonoBehaviour)

    StateMachine<FightController>* stateMachine = nullptr;
    bool transitionLocked = false;
    int32_t groupCounter = 0;
    // Starts with alpha 0, unlike the tints below, which start opaque.
    TavixEngine::Color groupColour{0, 0, 0, 0};
    int32_t unitSerial = 0;
    ComboChallenge* comboChallenge = nullptr;
    PlayerHitArea* playerHitArea = nullptr;
    TavixEngine::GameObject* moverObject = nullptr;
    TavixEngine::GameObject* secondBody = nullptr;
    TavixEngine::Animation* secondAnimation = nullptr;
    TavixEngine::Animation* bossAnimation = nullptr;
    ravlex::List<BossUnit*>* liveAttacks = nullptr;
    TavixEngine::GameObject* pendingPrefab = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    TavixEngine::GameObject* hudObject = nullptr;
    BossPhaseSequencer* sequencer = nullptr;
    bool energyDepleted = false;
    // The unit prefabs by attack kind and the points they are placed at.
    TavixEngine::GameObject* unitPrefabA = nullptr;  // kinds 0-2
    // The letters do not follow kind / 3. Kind 4 gives 1 and is indeed B, but kind 12 gives 4,
    // which would point at E although 11-13 belong to C. Select by the listed ranges, not by
    // division.
    TavixEngine::GameObject* unitPrefabB = nullptr;  // 3-5
    TavixEngine::GameObject* unitPrefabC = nullptr;  // 11-13
    TavixEngine::GameObject* unitPrefabD = nullptr;  // 14-16
    TavixEngine::GameObject* unitPrefabE = nullptr;  // 17-19
    TavixEngine::GameObject* unitPrefabF = nullptr;  // 20-22
    TavixEngine::GameObject* spawnPointA = nullptr;
    TavixEngine::GameObject* spawnPointB = nullptr;
    TavixEngine::GameObject* unitPrefab6 = nullptr;
    TavixEngine::GameObject* unitPrefab7 = nullptr;
    TavixEngine::GameObject* pendingSpawnPoint = nullptr;
    TavixEngine::GameObject* unitPrefab8 = nullptr;
    TavixEngine::GameObject* spawnPointC = nullptr;
    // Typed as a Component, so it cannot stand in for the GameObject prefabs above without first
    // going through its game object.
    TavixEngine::Component* throwPrefab = nullptr;  // kind 9: its game object is spawned
    TavixEngine::GameObject* throwPoint = nullptr;
    VerticalFollower* follower = nullptr;
    float moveRange = 25.0f;
    TavixEngine::BoxCollider* moveArea = nullptr;
    // Kept apart from savedNormalizedSpeed, so storing one never overwrites the other.
    float savedAnimationSpeed = 0;
    float throwWaitTime = 3.5f;
    bool paused = false;
    // Full red with green and blue halved: a light red that stays opaque.
    TavixEngine::Color hurtTint{1, 0.5f, 0.5f, 1};
    float secondBodyStartX = 0;
    float attackClipLength = 0;
    int32_t attackLevel = 0;
    sp2dAnimatedSprite* flashA = nullptr;
    sp2dAnimatedSprite* flashB = nullptr;
    TavixEngine::Color normalTint{1, 1, 1, 1};
    // Held by value and equal to normalTint at first; changing it leaves normalTint intact as the
    // colour to return to.
    TavixEngine::Color currentTint{1, 1, 1, 1};
    bool frozen = false;
    TavixEngine::Color frozenTint{0.54f, 0.78f, 1.0f, 1};
    // Normalized time counts clip lengths rather than seconds: 0.25 in a 4-second clip is 1 second
    // in. It means little without the clip it was taken from, so keep it together with
    // savedClipName.
    float savedNormalizedTime = 0;
    float savedNormalizedSpeed = 0;
    ravlex::String* savedClipName = nullptr;
    State<FightController>* savedState = nullptr;
    // The divisor of the energy fraction, so it must not be zero. Raising it alone lowers the
    // fraction: 100 energy is 1.0 of 100 but 0.5 of 200, which is enough to correspond to a stage
    // threshold of 0.5.
    float maxEnergy = 100.0f;
    float energy = 100.0f;
    TavixEngine::GameObject* extraPrefab = nullptr;
    TavixEngine::GameObject* extraObject = nullptr;
    bool stunned = false;
    TavixEngine::BoxCollider* blockCollider = nullptr;
    TavixEngine::GameObject* markerPrefab = nullptr;
    TavixEngine::GameObject* markerObject = nullptr;
    // Null before Start, so nothing may walk the stages earlier.
    ravlex::List<DamageStage*>* damageStages = nullptr;  // four, built at Start
    TavixEngine::GameObject* puffPrefab = nullptr;
    float strikeFactor = 1.0f;
    float defenceFactor = 1.0f;
    int32_t clockOffset = 0;
    float remarkTimer = 99.0f;
    ravlex::List<ravlex::String*>* remarks = nullptr;
    bool remarksEnabled = false;

    // Lifecycle and states.
    void Start();
    void Update();
    void ChangeState(State<FightController>* state);
    State<FightController>* GetCurrentState();
    StateMachine<FightController>* GetStateMachine();
    void SetTransitionLocked(bool locked);
    bool IsTransitionLocked();
    void PlayIdleAnimation();

    // Energy and damage.
    void SetEnergy(float value);
    void TakeDamage(float amount);
    void BuildDamageStages();
    void ResetDamageStages();
    void RestartPuffs(float period);
    void EmitPuff();
    float GetEnergy();
    bool IsEnergyDepleted();
    bool AdvanceIfDepleted();

    // Tint.
    void SetTint(TavixEngine::Color colour);
    void FlashHurt();
    void RestoreTint();
    void BlinkFrozenTint();
    void ClearTint();
    static bool IsTintable(ravlex::String* name);
    // Static, so it cannot reach any controller's stages; the names have to be passed in, and a
    // stage's objectNames has the matching type.
    static void ShowNamedRenderers(ravlex::List<ravlex::String*>* names);
    static void HideNamedRenderers(ravlex::List<ravlex::String*>* names);

    // Freeze, pause and stun.
    void Freeze(float duration);
    void Unfreeze();
    void PauseAnimations();
    void ResumeAnimations();
    bool IsPaused();
    void Stun(float duration);
    void KnockDown();
    void Recover();
    void SetStunnedAndStop();
    bool IsStunned();
    void AdvanceSequencer();
    void StopTimers();

    // Remarks.
    void EnableRemarks();
    void DisableRemarks();

    // Relays to the phases.
    void OnEngage();
    void ReleaseBusy();
    void OnCue();
    void RelayCue();
    void OnNextAction();
    // Whatever the named entry represents, it comes back as a float; a caller that needs a count
    // has to convert it.
    float GetTableValue(int32_t kind, int32_t level, ravlex::String* name);
    int32_t GetGroupSize();
    bool IsGroupMarked();
    bool IsAttackPhaseCurrent();
    bool IsPursuitPhaseCurrent();
    bool IsWavePhaseCurrent();
    bool IsNotWavePhaseCurrent();
    BossPhaseSequencer* GetSequencer();
    // No phase has a field of its own in this class; the sequencer is the phase-related object
    // stored here.
    BossAttackPhase* GetAttackPhase();
    BossPursuitPhase* GetPursuitPhase();
    MinionWavePhase* GetWavePhase();
    SetPiecePhase* GetSetPiecePhase();

    // Configuration and accessors.
    void SetProfileValues(int32_t newClockOffset, float newStrikeFactor, float newDefenceFactor);
    int32_t GetClockOffset();
    float GetStrikeFactor();
    float GetDefenceFactor();
    TavixEngine::Color GetGroupColour();
    float GetThrowWaitTime();
    TavixEngine::Animation* GetBossAnimation();
    TavixEngine::GameObject* GetMoverObject();
    ComboChallenge* GetComboChallenge();
    void ResetGroupColour();
    PickupSpawner* GetReactionSpawner();
    void SetGroupCounter(int32_t count);
    int32_t GetGroupCounter();
    void NextUnitSerial();
    int32_t GetUnitSerial();

    // Attacks.
    TavixEngine::GameObject* GetUnitPrefab(int32_t kind);
    void LaunchAttack(int32_t kind, int32_t level);
    void PlayAttackAnimation(int32_t kind, float time);
    // Takes a Transform, while the spawn points are stored as GameObjects, so the caller passes
    // the point's transform.
    BossUnit* SpawnUnit(TavixEngine::GameObject* prefab, int32_t level, TavixEngine::Transform* point);
    // Has no parameters, so what to fire must already be stored when it runs; pendingPrefab and
    // pendingSpawnPoint are the fields for that.
    void FirePending();
    void ReleaseUnits();
    void ReleaseUnitsAgain();
    void DespawnUnits();
    void ClearLiveAttacks();
    void ThrowObject();
    // Static, with no controller to read from: throwPoint and the other instance fields are out of
    // reach here, whereas CancelThrow has them.
    static void FinishThrow();
    static void EnableThrownCollider();
    void CancelThrow();
    void BlendIn(ravlex::String* name);
    void PlayThrowEnd();

    // Flashes.
    void ShowFlashA();
    void ShowFlashB();
    void ShowBothFlashes();
    void HideFlashA(sp2dAnimatedSprite* sprite);
    void HideFlashB(sp2dAnimatedSprite* sprite);
    void DisableBlockCollider();

    // Moves.
    void MoveRandomly(float time);
    // Duration comes before height. Both are floats, so the compiler will not notice them swapped.
    void MoveVertically(bool absolute, float time, float y);
    // The config is passed by value, so later edits to the caller's own FollowConfig do not change
    // the one handed over.
    void StartFollower(FollowConfig config);
    bool IsFollowerActive();
    void StopFollower();
    void StopFollowing();
    void RunSecondBody();
    void CloseRangeStrike(float amount);
    float GetGroundReference();

    // Extra object and marker.
    void CreateExtraObject();
    void DestroyExtraObject();
    void RemoveExtraOnContact();
    void FinishExtraObject();
    void ForgetExtraObject();
    // Returns the label rather than the marker's GameObject, which has its own field,
    // markerObject.
    FightClockLabel* SpawnMarker();
    void PlayMarker();

    // Clip and timer helpers.
    void PlayUnlessStunned(ravlex::String* name);
    void PlayEngage();
    void PlayWindUp();
    void PlayGroupPause();
    bool IsBossAnimationPlaying(ravlex::String* name);
    void PlayBossAnimationAtSpeed(ravlex::String* name, float speed);
    void StopSecondAnimation();
    void PlaySecondAnimation(ravlex::String* name);
    void PlaySecondAnimationAtSpeed(ravlex::String* name, float speed);
    bool IsSecondAnimationPlaying(ravlex::String* name);
    // The method is identified by a string, so the compiler cannot check it. Renaming a method
    // that is started this way means updating the string here and in any matching CancelTimer
    // call.
    void InvokeUnlessStunned(ravlex::String* method, float delay);
    void CancelTimer(ravlex::String* method);
    void EnterStepPause();
    void SendChildrenAway(ravlex::String* name);
    void BringChildrenBack(ravlex::String* name);
    static void EnableBossHits();
    static void DisableBossHits();

    // Combo relays.
    void ComboHit(int32_t key, int32_t serial);
    // Key first, then serial, as in ComboHit; both are int32_t, so a swap compiles. ComboContains
    // takes the serial alone.
    void ComboMiss(int32_t key, int32_t serial);
    bool ComboContains(int32_t serial);
    void ComboCountDown();
    bool IsComboActive();
};

} // namespace game

// Stands outside the namespaces, hence the qualified names, and after both structs are complete.
// Each stamped class has its own line here.
RAVLEX_DECLARE_CLASS(game::DamageStage)
RAVLEX_DECLARE_CLASS(game::FightController)
