// sp2dSpriteAnimator: plays the clips of an animation library on its object's sprite, one clip at a time, raising
// an event for every frame it passes and a finish when a clip ends; one static flag pauses every animator.
#pragma once

#include "game/sprites/sp2dSpriteAnimation.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct sp2dBaseSprite;
struct sp2dSpriteAnimator;

// Empty tags used only as template arguments: they keep the two callbacks distinct types whatever
// their signatures.
struct ClipFinishedHandlerKind {};
struct FrameEventHandlerKind {};
// (animator, clip): the clip finished.
using sp2dClipFinishedHandler = ravlex::DelegateOf<void(sp2dSpriteAnimator*, sp2dClipRecord*), ClipFinishedHandlerKind>;
// (animator, clip, frame index): a passed frame raises its event.
using sp2dFrameEventHandler =
    ravlex::DelegateOf<void(sp2dSpriteAnimator*, sp2dClipRecord*, int32_t), FrameEventHandlerKind>;

// A start sets the clip, rate and position; Advance then moves the position, derives a frame from
// the play mode, shows it and raises the events between the last frame shown and the new one.
struct sp2dSpriteAnimator : TavixEngine::MonoBehaviour {
    sp2dSpriteAnimator() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteAnimator, TavixEngine::MonoBehaviour)

    // playState bits.
    static constexpr int32_t kPlaying = 1;
    // Separate from kPlaying, so a held clip still counts as running and Continue picks it up
    // where it stopped.
    static constexpr int32_t kHeld = 2;

    sp2dSpriteAnimation* animationLibrary = nullptr;
    int32_t defaultClipIndex = 0;
    // Read once, in Start; setting it later does not begin playback.
    bool autoPlay = false;
    // Kept after Halt and after a finish, so a non-null value does not mean that a clip is
    // playing.
    sp2dClipRecord* activeClip = nullptr;
    // Keeps growing while a clip repeats; wrapping happens when a frame index is derived.
    float clipPosition = 0;  // in frames, not seconds
    // Not positive until the first start, which makes get_ClipSeconds use the clip's own rate.
    float activeFps = -1;
    // -1 when no frame counts as shown; the next event walk then begins at frame 0.
    int32_t lastFrameShown = -1;
    sp2dClipFinishedHandler* onClipFinished = nullptr;
    sp2dFrameEventHandler* onFrameEvent = nullptr;
    int32_t playState = 0;   // kPlaying | kHeld
    sp2dBaseSprite* spriteCache = nullptr;

    static int32_t globalPlayState; // 0, or kHeld: every animator paused

    // Frames reach the sprite through ApplySpriteFrame, so a subclass can override this pair to
    // drive something else. Awake disables the animator if AnimatedSprite returns nothing alive.
    virtual sp2dBaseSprite* AnimatedSprite();
    virtual void ApplySpriteFrame(sp2dSpriteCollectionData* collection, int32_t spriteIndex);

    static bool get_AllPaused() { return (globalPlayState & kHeld) != 0; }
    // Touches only the shared flag, so animators held one by one stay held after the global pause
    // ends.
    static void set_AllPaused(bool paused) { globalPlayState = paused ? kHeld : 0; }
    bool get_IsHeld() { return (playState & kHeld) != 0; }
    void set_IsHeld(bool held) { playState = held ? (playState | kHeld) : (playState & ~kHeld); }
    sp2dSpriteAnimation* get_animationLibrary() { return animationLibrary; }
    void set_animationLibrary(sp2dSpriteAnimation* value) { animationLibrary = value; }
    int32_t get_defaultClipIndex() { return defaultClipIndex; }
    void set_defaultClipIndex(int32_t value) { defaultClipIndex = value; }
    sp2dClipRecord* get_DefaultClip() { return ClipAtIndex(defaultClipIndex); }
    sp2dClipRecord* ClipAtIndex(int32_t id);
    sp2dClipRecord* FindClipQuiet(ravlex::String* name);
    int32_t FindClipIndex(ravlex::String* name);
    sp2dClipRecord* FindClip(ravlex::String* name);
    bool get_IsRunning() { return (playState & kPlaying) != 0; }
    bool IsPlayingClip(sp2dClipRecord* clip) { return get_IsRunning() && activeClip == clip; }
    bool IsPlayingClipNamed(ravlex::String* name);
    sp2dClipRecord* get_activeClip() { return activeClip; }
    float get_ClipSeconds();
    float get_CurrentFps() { return activeFps; }
    void set_CurrentFps(float value);
    int32_t get_CurrentFrameIndex();
    // StartClip accepts only positive overrides, so 0 selects the clip's own rate.
    static float get_DefaultFps() { return 0; }
    static void ReportFrameError(int32_t frame);

    void StartClip(sp2dClipRecord* clip, float startSeconds, float fpsOverride);
    void StartClipAt(sp2dClipRecord* clip, float startSeconds) { StartClip(clip, startSeconds, get_DefaultFps()); }
    void StartClipDefault(sp2dClipRecord* clip) { StartClip(clip, 0, get_DefaultFps()); }
    void StartDefaultClip() { StartClipDefault(get_DefaultClip()); }
    // An unknown name logs in FindClip, then reaches StartClip as null, which raises the finish
    // callback and halts the current clip.
    void StartClipNamed(ravlex::String* name) { StartClipDefault(FindClip(name)); }
    void StartClipNamedAt(ravlex::String* name, float startSeconds);
    void StartClipFromFrame(sp2dClipRecord* clip, int32_t frame);
    // An unknown name raises here, since StartClipFromFrame reads the clip's rate.
    void StartClipNamedFromFrame(ravlex::String* name, int32_t frame) { StartClipFromFrame(FindClip(name), frame); }
    // Leaves the clip, position and shown frame in place and raises no finish callback.
    void Halt() { playState &= ~kPlaying; }
    void HaltAndShowFirstFrame();
    void Hold() { playState |= kHeld; }
    void Continue() { playState &= ~kHeld; }
    void ShowFrame(int32_t frame, bool raiseEvent);
    void ShowFrame(int32_t frame) { ShowFrame(frame, true); }
    void Advance(float seconds);
    static sp2dSpriteAnimator* AttachAnimator(TavixEngine::GameObject* object, sp2dSpriteAnimation* library,
                                              int32_t clipIndex);

    void Awake();
    void Start();
    void Update();

private:
    // Sets the position outright and shows its frame, even if that frame is already on show;
    // Advance uses ShowFrameIndex instead.
    void PlaceAtClipTime(sp2dClipRecord* clip, float position);
    void ShowFrameIndex(int32_t index);
    // from is left out and to is included; the sign of step is turned if it points away from to.
    void RaiseFrameEvents(int32_t from, int32_t to, int32_t step);
    void FinishClip();
    void LogMissingClip(const char* prefix, ravlex::String* name);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dClipFinishedHandler)
RAVLEX_DECLARE_CLASS(game::sp2dFrameEventHandler)
RAVLEX_DECLARE_CLASS(game::sp2dSpriteAnimator)
