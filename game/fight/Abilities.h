// Abilities: the three special abilities the player pays a consumable for (a shot, a timed enlarged hit box, one
// heavy strike), their shared base, and AbilityManager on the game-flow object that owns them, pays for a use, runs
// the active one every frame and drives its repeat step by name. Declared with their stored fields; the behaviour
// is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct AudioSource;
struct BoxCollider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct AbilityManager;
struct FightController;
struct GameFlowManager;
struct PlayerFighter;
struct PrefsStore;
struct SoundPlayer;
struct sp2dAnimatedSprite;

struct Ability : ravlex::Object {
    // The three clips start as the empty text.
    Ability();
    RAVLEX_STAMP_CONSTRUCTOR(Ability, ravlex::Object)

    int32_t kindId = 0;  // 0 shot, 1 timed, 2 strike
    FightController* fightController = nullptr;
    GameFlowManager* gameFlow = nullptr;
    AbilityManager* manager = nullptr;
    PlayerFighter* player = nullptr;  // on the player object
    sp2dAnimatedSprite* startSprite = nullptr;
    sp2dAnimatedSprite* effectSprite = nullptr;
    TavixEngine::BoxCollider* hitBox = nullptr;  // its object carries the damage as a SpawnValueCarrier
    bool finished = false;
    int32_t cost = 1;
    ravlex::String* startClip = nullptr;
    ravlex::String* holdClip = nullptr;
    ravlex::String* effectClip = nullptr;
    int32_t mode = 0;  // how it ends: 0 timed (amount in seconds), 1 single (one effect), 2 charges (amount in effects)
    float power = 0;
    float amount = 0;  // seconds or effects left
    bool running = false;
    bool delayed = false;    // the repeat step runs once, interval after each begin
    bool repeating = false;  // the repeat step runs every interval while the effect lasts
    float interval = 0;
    SoundPlayer* soundPlayer = nullptr;
    TavixEngine::AudioSource* loopSound = nullptr;
    bool suppressNextBegin = false;

    // In slot order.
    virtual void Init();
    virtual void Prepare();
    virtual void Begin();
    virtual void Stop();
    virtual void Repeat() = 0;
    virtual int32_t GetCost();

    void Activate();
    void Finish();
    bool Tick();
    bool IsReadyToBegin();
    void PlaceHitBox(TavixEngine::Vector3 offset, TavixEngine::Vector2 size);
    void EnableHitBox();
    void DisableHitBox();
    bool IsHitBoxEnabled();
    void MarkFinished();
    // The sprites' animation-complete callbacks.
    void OnStartAnimationDone(sp2dAnimatedSprite* sprite, int32_t clipId);
    void OnEffectAnimationDone(sp2dAnimatedSprite* sprite, int32_t clipId);
};

struct ShotAbility : Ability {
    ShotAbility() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ShotAbility, Ability)

    TavixEngine::GameObject* projectilePrefab = nullptr;  // AbilityPrefabFolder + ShotProjectilePrefab
    TavixEngine::Vector3 projectileOffset{65, -5, 0};
    TavixEngine::Vector3 hitBoxOffset{20, 0, 0};
    TavixEngine::Vector2 hitBoxSize{25, 25};

    void Init() override;
    void Prepare() override;
    void Begin() override;
    void Repeat() override;
};

struct TimedAbility : Ability {
    TimedAbility() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TimedAbility, Ability)

    TavixEngine::Vector3 hitBoxOffset{0, 25, 0};
    TavixEngine::Vector2 hitBoxSize{60, 120};  // times the content scale at Init

    void Init() override;
    void Prepare() override;
    void Begin() override;
    void Stop() override;
    void Repeat() override;
};

struct StrikeAbility : Ability {
    StrikeAbility() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StrikeAbility, Ability)

    SoundPlayer* ownSoundPlayer = nullptr;
    TavixEngine::Vector3 hitBoxOffset{0, 25, 0};
    TavixEngine::Vector2 hitBoxSize{150, 100};
    float strength = 1.0f;  // what the boss's strike handling reads

    void Init() override;
    void Prepare() override;
    void Begin() override;
    void Repeat() override;
    float GetStrength();
};

struct AbilityManager : TavixEngine::MonoBehaviour {
    // An empty ability list.
    AbilityManager();
    RAVLEX_STAMP_CONSTRUCTOR(AbilityManager, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;
    GameFlowManager* gameFlow = nullptr;
    ravlex::List<Ability*>* abilities = nullptr;  // shot, timed, strike
    Ability* active = nullptr;
    bool stopRequested = false;  // finish the active ability after its next repeat step
    PrefsStore* prefs = nullptr;

    void Start();
    void Update();
    void InitAbilities();
    bool TryActivate(int32_t kind);
    bool BeginActiveIfReady();
    void StopActive();
    void RequestStop();
    void CancelRepeat();
    // The repeat step, invoked by the name AbilityRepeatMethod.
    void RepeatStep();
    bool IsAbilityRunning();
    bool IsAbilityRunningForGear();
    Ability* GetActive();
    void ClearActive();
    static TavixEngine::GameObject* LoadPrefab(ravlex::String* name);
    static TavixEngine::GameObject* SpawnClone(TavixEngine::GameObject* prefab);
    // A power is active, boosted by preference and by its own flag.
    bool IsBoosted();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::Ability)
RAVLEX_DECLARE_CLASS(game::ShotAbility)
RAVLEX_DECLARE_CLASS(game::TimedAbility)
RAVLEX_DECLARE_CLASS(game::StrikeAbility)
RAVLEX_DECLARE_CLASS(game::AbilityManager)
