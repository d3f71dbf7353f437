// sp2dUIScaleTweenItem: shrinks its object to the down scale while its item is held and grows it back at the up,
// tweened on the UI clock so that it keeps moving while the game is paused; one that is not holdable goes down
// and straight back up on each press.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"

namespace TavixEngine {
struct Transform;
}

namespace game {

struct sp2dUIScaleTweenItem : sp2dUIBaseItemControl {
    sp2dUIScaleTweenItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIScaleTweenItem, sp2dUIBaseItemControl)

    TavixEngine::Vector3 upScale{};                   // the object's own scale, taken at wake
    TavixEngine::Vector3 downScale{0.9f, 0.9f, 0.9f};
    float duration = 0.1f;                            // seconds; 0 or less jumps
    bool holdable = true;                             // read at enable and at disable: keep it while enabled
    bool useReleaseForUp = false;
    bool tweening = false;                            // a ScaleTween is running
    TavixEngine::Vector3 targetScale{1.0f, 1.0f, 1.0f};
    TavixEngine::Vector3 startScale{1.0f, 1.0f, 1.0f};
    float elapsed = 0.0f;

    void Awake();
    void OnEnable();
    void OnDisable();

    bool GetUseReleaseForUp() { return useReleaseForUp; }
    void SetUseReleaseForUp(bool value) { useReleaseForUp = value; }
    void OnDown();
    void OnUp();

private:
    // A running tween takes the new target and keeps its elapsed time.
    void TweenTo(TavixEngine::Vector3 target);
    ravlex::Iterator ScaleTween();
    TavixEngine::Transform* OwnTransform();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIScaleTweenItem)
