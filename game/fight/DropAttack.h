// DropAttack: the unit that rises and drops onto the player's height (or falls to a fixed height), waits on the
// ground and strikes; the player can strike it while it rests.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Component;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct BossUnit;
struct FightController;
struct SoundPlayer;
struct sp2dAnimatedSprite;
struct sp2dSprite;

struct DropAttack : TavixEngine::MonoBehaviour {
    DropAttack() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DropAttack, TavixEngine::MonoBehaviour)

    sp2dAnimatedSprite* sprite = nullptr;  // child kDropSpriteChildName
    sp2dAnimatedSprite* extra = nullptr;   // child kDropExtraChildName; may be missing
    sp2dSprite* shadow = nullptr;          // child kDropShadowChildName
    BossUnit* unit = nullptr;
    TavixEngine::Component* player = nullptr;  // only its position is read
    FightController* boss = nullptr;
    float targetY = 0;  // the landing height
    bool landed = false;
    float verticalSpeed = 0;  // positive rises
    float restDelay = 1.0f;
    float holdTime = 2.0f;  // on the ground before the strike
    bool waiting = false;
    float holdTimer = 0;
    TavixEngine::GameObject* strikeEffectPrefab = nullptr;
    bool paused = false;
    bool struck = false;
    SoundPlayer* soundPlayer = nullptr;
    bool tracksPlayer = true;
    float fixedTargetY = 100.0f;
    float dropDelay = 2.0f;

    void Awake();
    void Init();
    void OnSpawned();
    void OnDespawned();
    void Launch();
    void Detach();
    void Update();
    void OnLandClipDone(sp2dAnimatedSprite* clipSprite);
    void RefreshRestClip();
    void OnStruck();
    bool IsStruck();
    bool IsShowingRestClip();
    void Finish();
    void Pause();
    void Resume();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DropAttack)
