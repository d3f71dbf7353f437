// GroundTrap: the trap the periodic spawner lays: it shows after a delay, strikes when the player steps on it at
// its level, and withdraws when nobody comes. Its overlay's clips carry the current stage dressing's name.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Collider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct FightController;
struct sp2dAnimatedSprite;

struct GroundTrap : TavixEngine::MonoBehaviour {
    GroundTrap() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GroundTrap, TavixEngine::MonoBehaviour)

    float appearTimer = 2.0f;  // seconds until shown
    float armDelay = 0.4f;     // from the trigger to the strike
    float waitTimer = 5.0f;    // before it withdraws
    FightController* boss = nullptr;
    TavixEngine::GameObject* strikeEffectPrefab = nullptr;
    bool appeared = false;
    sp2dAnimatedSprite* sprite = nullptr;   // child kMainSpriteChildName
    sp2dAnimatedSprite* overlay = nullptr;  // child kTrapOverlayChildName
    bool paused = false;
    bool triggered = false;

    void Awake();
    void Init();
    void ResetTimers();
    void OnDespawned();
    void OnTriggerEnter(TavixEngine::Collider* other);
    bool IsPlayerLevel();
    void Despawn();
    void OnWithdrawClipDone(sp2dAnimatedSprite* clipSprite);
    void Pause();
    void Resume();
    void Update();

    // The pool's name, the dressing's name with its first character upper-cased, then the suffix.
    static ravlex::String* ThemedClipName(ravlex::String* dressingName, const char* suffix);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GroundTrap)
