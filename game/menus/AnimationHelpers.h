// AnimationHelpers: behaviours that scenes attach to animated objects: the four clip pauses a clip's event calls by
// name, the tutorial overlay's pause, the counting pause that leaves after more than five pauses, the pooled effect that gives its object back
// when its clip is over, and the watcher that switches itself off once its animation stopped.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct GameObject;
}

namespace game {

struct ClipPlayer;
struct PooledObject;
struct sp2dAnimatedSprite;

// Four separate types with one behaviour, so each clip names its own receiver.
#define GAME_ANIMATION_PAUSE(NAME)                                                                                     \
    struct NAME : TavixEngine::MonoBehaviour {                                                                         \
        NAME() = default;                                                                                              \
        RAVLEX_STAMP_CONSTRUCTOR(NAME, TavixEngine::MonoBehaviour)                                                     \
        void Start() {}                                                                                                \
        void Update() {}                                                                                               \
        void PauseAnimation();                                                                                         \
    };
GAME_ANIMATION_PAUSE(AnimationPauseA)
GAME_ANIMATION_PAUSE(AnimationPauseB)
GAME_ANIMATION_PAUSE(AnimationPauseC)
GAME_ANIMATION_PAUSE(AnimationPauseD)
#undef GAME_ANIMATION_PAUSE

// On the fight tutorial's overlay: each instruction's segment ends with its event, which stops the overlay through
// the tutorial until the next step shows.
struct OverlayAnimationEvents : TavixEngine::MonoBehaviour {
    OverlayAnimationEvents() = default;
    RAVLEX_STAMP_CONSTRUCTOR(OverlayAnimationEvents, TavixEngine::MonoBehaviour)

    void Start() {}
    void Update() {}
    void PauseTutorialOverlay();
};

struct CountedAnimationPause : TavixEngine::MonoBehaviour {
    CountedAnimationPause() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CountedAnimationPause, TavixEngine::MonoBehaviour)

    static constexpr int32_t kPausesBeforeLeaving = 5;

    TavixEngine::GameObject* textObject = nullptr;  // carries the count's text mesh
    int32_t pauseCount = 0;                         // never reset

    void Start() {}
    void Update() {}
    void PauseAndCount();
    void ResumeOrLeave();
};

struct EffectAutoDespawn : TavixEngine::MonoBehaviour {
    EffectAutoDespawn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(EffectAutoDespawn, TavixEngine::MonoBehaviour)

    sp2dAnimatedSprite* sprite = nullptr;
    TavixEngine::Animation* animation = nullptr;
    ClipPlayer* spawnSound = nullptr;

    void Init();
    // Each spawn from the pool.
    void Restart();
    void Update();

private:
    static void Spawned(ravlex::Object* target, PooledObject* pooled);
};

struct AnimationWatcher : TavixEngine::MonoBehaviour {
    AnimationWatcher() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AnimationWatcher, TavixEngine::MonoBehaviour)

    TavixEngine::Animation* animation = nullptr;

    void Init();
    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::AnimationPauseA)
RAVLEX_DECLARE_CLASS(game::AnimationPauseB)
RAVLEX_DECLARE_CLASS(game::AnimationPauseC)
RAVLEX_DECLARE_CLASS(game::AnimationPauseD)
RAVLEX_DECLARE_CLASS(game::OverlayAnimationEvents)
RAVLEX_DECLARE_CLASS(game::CountedAnimationPause)
RAVLEX_DECLARE_CLASS(game::EffectAutoDespawn)
RAVLEX_DECLARE_CLASS(game::AnimationWatcher)
