// sp2dAnimatedSprite: the older animated sprite: a plain sprite with a library, a clip index and an auto-play flag
// of its own that forwards every animation call to an animator on its object, made on first use.
#pragma once

#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace game {

struct sp2dAnimatedSprite;

struct AnimationCompletedHandlerKind {};
struct AnimationEventHandlerKind {};
// (sprite, clip index): the animator finished a clip; -1 when the clip is not in its library.
using sp2dAnimationCompletedHandler =
    ravlex::DelegateOf<void(sp2dAnimatedSprite*, int32_t), AnimationCompletedHandlerKind>;
// (sprite, clip, frame, frame index): a frame event of the animator.
using sp2dAnimationEventHandler = ravlex::DelegateOf<void(sp2dAnimatedSprite*, sp2dClipRecord*, sp2dFrameRecord*, int32_t),
                                                     AnimationEventHandlerKind>;

struct sp2dAnimatedSprite : sp2dSprite {
    sp2dAnimatedSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dAnimatedSprite, sp2dSprite)

    sp2dSpriteAnimator* animatorCache = nullptr;
    // Only seed an animator this sprite makes; never written back.
    sp2dSpriteAnimation* legacyLibrary = nullptr;
    int32_t legacyClipIndex = 0;
    bool legacyAutoPlay = false;
    bool legacyFlag = false; // stored; nothing reads it
    sp2dAnimationCompletedHandler* onCompleted = nullptr;
    sp2dAnimationEventHandler* onAnimationEvent = nullptr;

    void EnsureAnimator();
    sp2dSpriteAnimator* get_Animator();
    sp2dSpriteAnimation* get_Library();
    void set_Library(sp2dSpriteAnimation* value);
    int32_t get_DefaultClipIndex();
    void set_DefaultClipIndex(int32_t value);
    static bool get_AllPaused() { return sp2dSpriteAnimator::get_AllPaused(); }
    static void set_AllPaused(bool value) { sp2dSpriteAnimator::set_AllPaused(value); }
    bool get_IsHeld();
    void set_IsHeld(bool value);
    bool get_LegacyFlag() { return legacyFlag; }
    void PlayDefaultClip();
    void PlayDefaultClipAt(float startSeconds);
    void PlayDefaultClipFromFrame(int32_t frame);
    void PlayClipNamed(ravlex::String* name);
    void PlayClipNamedFromFrame(ravlex::String* name, int32_t frame);
    void PlayClipNamedAt(ravlex::String* name, float startSeconds);
    void PlayClipAt(sp2dClipRecord* clip, float startSeconds);
    void PlayClipFull(sp2dClipRecord* clip, float startSeconds, float fpsOverride);
    sp2dClipRecord* ActiveClip();
    float ClipSeconds();
    float get_CurrentFps();
    void set_CurrentFps(float value);
    void StopAnimation();
    void StopAndShowFirstFrame();
    bool get_IsAnimating();
    bool get_Animating() { return get_IsAnimating(); }
    bool IsPlayingClip(sp2dClipRecord* clip);
    int32_t ClipIndexByName(ravlex::String* name);
    sp2dClipRecord* ClipByName(ravlex::String* name);
    static float get_DefaultFps() { return sp2dSpriteAnimator::get_DefaultFps(); }
    void HoldAnimation();
    void ContinueAnimation();
    void ShowFrameNumber(int32_t frame, bool raiseEvent);
    void ShowFrameNumber(int32_t frame) { ShowFrameNumber(frame, true); }
    void AdvanceBy(float seconds);
    // Stops where it is, then shows frame n of the active (or default) clip.
    void SetFrame(int32_t frame);

    void ConnectAnimator();
    void DisconnectAnimator();
    void PrepareAnimator() { EnsureAnimator(); }
    static sp2dAnimatedSprite* AddAnimatedSprite(TavixEngine::GameObject* object, sp2dSpriteAnimation* library,
                                                 int32_t clipIndex);

    void Awake();
    void OnEnable() { ConnectAnimator(); }
    void OnDisable() { DisconnectAnimator(); }

private:
    static void ClipFinished(ravlex::Object* target, sp2dSpriteAnimator* animator, sp2dClipRecord* clip);
    static void FrameEvent(ravlex::Object* target, sp2dSpriteAnimator* animator, sp2dClipRecord* clip, int32_t index);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dAnimationCompletedHandler)
RAVLEX_DECLARE_CLASS(game::sp2dAnimationEventHandler)
RAVLEX_DECLARE_CLASS(game::sp2dAnimatedSprite)
