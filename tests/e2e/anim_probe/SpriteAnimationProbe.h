// SpriteAnimationProbe: logs every frame's delta time and the frame events and finishes of an animated sprite and an
// animator; its taps play a named clip on the animated sprite, then pause and resume every animator.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {
struct sp2dAnimatedSprite;
struct sp2dClipRecord;
struct sp2dFrameRecord;
struct sp2dSpriteAnimator;
} // namespace game

namespace e2e_scripts {

struct SpriteAnimationProbe : TavixEngine::MonoBehaviour {
    game::sp2dAnimatedSprite* m_Animated = nullptr;
    game::sp2dSpriteAnimator* m_Animator = nullptr;  // heard through its own callbacks
    game::sp2dSpriteAnimator* m_Second = nullptr;    // another animator, heard the same way; may be null
    ravlex::String* m_TapClip = nullptr;             // what the first tap plays on the animated sprite
    int32_t frameNumber = 0;                         // frames whose late update has run
    int32_t tapCount = 0;

    // The callbacks are set before any animator starts, so an event of a clip's first frame is heard too.
    void Awake();
    // After every animator's update of the frame: the frame's line, then the taps' calls, whose events carry this
    // frame's number.
    void LateUpdate();

private:
    static void SpriteEvent(ravlex::Object* target, game::sp2dAnimatedSprite* sprite, game::sp2dClipRecord* clip,
                            game::sp2dFrameRecord* frame, int32_t index);
    static void SpriteCompleted(ravlex::Object* target, game::sp2dAnimatedSprite* sprite, int32_t clipIndex);
    static void AnimatorEvent(ravlex::Object* target, game::sp2dSpriteAnimator* animator, game::sp2dClipRecord* clip,
                              int32_t index);
    static void AnimatorFinished(ravlex::Object* target, game::sp2dSpriteAnimator* animator,
                                 game::sp2dClipRecord* clip);
    void LogEvent(ravlex::String* who, game::sp2dClipRecord* clip, game::sp2dFrameRecord* frame, int32_t index);
    void Listen(game::sp2dSpriteAnimator* animator);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SpriteAnimationProbe)
