// PlayerMover: moves the player over the arena from the movement control of the player's control scheme, keeps it
// inside the arena's box, picks the idle and walking clips and plays alternating footsteps.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct AudioClip;
struct AudioSource;
struct BoxCollider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct AbilityManager;
struct MovementControl;
struct PlayerFighter;
struct PlayerGear;
struct SettingsRecord;
struct sp2dAnimatedSprite;

struct PlayerMover : TavixEngine::MonoBehaviour {
    PlayerMover() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PlayerMover, TavixEngine::MonoBehaviour)

    sp2dAnimatedSprite* sprite = nullptr;  // PlayerSpriteObjectName
    TavixEngine::BoxCollider* bounds = nullptr;  // the arena
    TavixEngine::Vector2 speed{230, 150};  // units a second at full input
    PlayerFighter* player = nullptr;  // on the same object
    ravlex::String* moveStyle = nullptr;  // VariantThreeValue smooths the steps
    PlayerGear* gear = nullptr;
    MovementControl* control = nullptr;  // the movement control of the current scheme
    TavixEngine::GameObject* controlObject = nullptr;  // the control prefab's clone
    int32_t moveMode = 0;  // how movement combines with attacks: 0, 1 or 2
    bool paused = false;
    TavixEngine::Vector2 smoothedVelocity{0, 0};  // units a frame
    TavixEngine::Vector2 moveVector{0, 0};        // the control's direction of the last frame
    AbilityManager* abilities = nullptr;
    TavixEngine::AudioSource* footsteps = nullptr;
    TavixEngine::AudioClip* stepSoundA = nullptr;
    TavixEngine::AudioClip* stepSoundB = nullptr;
    bool clampActive = false;  // the bounds hold from the second step on

    void Start();
    void Update();
    void Move(float x, float y);
    void ApplyControlScheme(SettingsRecord* settings);
    void SetBounds(TavixEngine::BoxCollider* collider);
    void Pause();
    void Resume();
    void SetNormalSpeed();
    void SetSlowSpeed();
    void StopMoving();
    void SetMoveStyle(ravlex::String* style);
    TavixEngine::Vector2 GetFootPosition();
    TavixEngine::Vector2 GetMoveVector();

private:
    // The feet 34 below the position, on the object's depth item when it has one.
    void SetGroundOffset();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PlayerMover)
