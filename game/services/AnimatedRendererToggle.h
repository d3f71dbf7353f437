// AnimatedRendererToggle: shows its object's renderer while the object's animation plays and hides it once the
// animation has ended, so a one-shot effect appears only for its clip.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Animation;
}

namespace game {

struct AnimatedRendererToggle : TavixEngine::MonoBehaviour {
    AnimatedRendererToggle() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AnimatedRendererToggle, TavixEngine::MonoBehaviour)

    TavixEngine::Animation* animation = nullptr;  // cached at start; null when the object has none

    void Start();
    void Update() { HideWhenIdle(); }
    // Every idle frame: the renderer off. NullReferenceException without an animation or a renderer.
    void HideWhenIdle();
    // The renderer on at once, then the default clip from its start (play mode 0).
    void Play();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::AnimatedRendererToggle)
