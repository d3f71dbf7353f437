// WalkingAttack: the units that walk left across the stage once released, and the three kinds with their own turn:
// the walker the player can send back at the boss, the one that steers toward the player's height and the one
// that bobs.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct BoxCollider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct BossUnit;
struct FightController;
struct SoundPlayer;
struct sp2dAnimatedSprite;
struct sp2dSprite;

struct WalkingAttack : TavixEngine::MonoBehaviour {
    WalkingAttack() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WalkingAttack, TavixEngine::MonoBehaviour)

    float speed = 0;  // leftward, units per second; negative moves right
    float savedSpeed = 0;
    float walked = 0;  // since the launch; the release comes at 40
    BossUnit* unit = nullptr;
    FightController* boss = nullptr;
    sp2dAnimatedSprite* sprite = nullptr;  // child kWalkerSpriteChildName
    sp2dSprite* shadow = nullptr;          // child kWalkerShadowChildName

    virtual void Init();
    virtual void Deactivate();
    void Launch();
    void Pause();
    void Resume();
    void Update();

    // Walked this far the walker leaves the boss.
    static constexpr float kReleaseDistance = 40.0f;

protected:
    // One frame of the walk up to the release (the shadow shown at it when asked); true once the walker walks free,
    // when the caller makes its own move. releasedNow tells the frame that crossed the mark.
    bool Walk(bool showShadowAtRelease, bool& releasedNow);
};

struct ReturnableWalker : WalkingAttack {
    ReturnableWalker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ReturnableWalker, WalkingAttack)

    SoundPlayer* soundPlayer = nullptr;
    bool returned = false;
    TavixEngine::GameObject* returnEffectPrefab = nullptr;
    float returnSpeed = 1.0f;
    float returnDamage = 1.0f;

    void Start();
    void Init() override;
    void Deactivate() override;
    void Update();
    void SendBack();
    void OnReturnClipDone(sp2dAnimatedSprite* clipSprite);
};

struct HomingWalker : WalkingAttack {
    HomingWalker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(HomingWalker, WalkingAttack)

    TavixEngine::GameObject* target = nullptr;  // kPlayerObjectName
    float verticalSpeed = 5.0f;

    void Init() override;
    void Update();
};

struct BobbingWalker : WalkingAttack {
    BobbingWalker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BobbingWalker, WalkingAttack)

    float bobStart = 0;  // time of the release
    float bobPeriod = 0;
    float bobAmplitude = 0;
    TavixEngine::BoxCollider* box = nullptr;
    TavixEngine::Vector3 spriteHome{0, 0, 0};  // the sprite's local position

    void Start();
    void Deactivate() override;
    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WalkingAttack)
RAVLEX_DECLARE_CLASS(game::ReturnableWalker)
RAVLEX_DECLARE_CLASS(game::HomingWalker)
RAVLEX_DECLARE_CLASS(game::BobbingWalker)
