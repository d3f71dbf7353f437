// BouncingBomb: the kind-8 unit: held by the boss, thrown to the left, bouncing three times on the floor below the
// boss, then exploding after its fuse near the player and going back to its pool.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct PlayerMover;
struct sp2dAnimatedSprite;

struct BouncingBomb : TavixEngine::MonoBehaviour {
    BouncingBomb() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BouncingBomb, TavixEngine::MonoBehaviour)

    sp2dAnimatedSprite* sprite = nullptr;        // child kMainSpriteChildName
    sp2dAnimatedSprite* shadow = nullptr;        // child kShadowChildName
    sp2dAnimatedSprite* markerSprite = nullptr;  // child kMarkerChildName; optional, mirrors the main sprite
    bool landed = false;                         // settled after the last bounce
    float velocityX = 0;                         // units per second, set by Setup
    float velocityY = 0;
    float groundY = 0;  // the floor line
    float fuse = 3.0f;  // seconds left once settled
    float stepScaleX = 1.1f;
    float stepScaleY = 1.1f;
    int32_t bouncesLeft = 3;
    TavixEngine::GameObject* explosionPrefab = nullptr;
    bool paused = false;
    bool waiting = true;  // held by the boss until the launch
    PlayerMover* playerControls = nullptr;  // of kPlayerObjectName

    void Setup();
    void Launch();
    void Detach();
    void Pause();
    void Resume();
    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BouncingBomb)
