// sp2dUIScrollbar: a position between 0 and 1 along one axis, shown by a thumb on a track and set by dragging the
// thumb, pressing the track, holding the arrows (one step at the press, repeats from 0.55 s on) and the wheel over
// the track. It can drive a progress bar as its fill.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace TavixEngine {
struct Transform;
}

namespace game {

struct sp2dUIHoverItem;
struct sp2dUIProgressBar;
struct sp2dUIScrollbar;
using sp2dUIScrollbarHandler = ravlex::ActionOf<sp2dUIScrollbar*>;

// The base item is the track.
struct sp2dUIScrollbar : sp2dUIBaseItemControl {
    // The arrows' step, and their first repeat and later repeat times after the press, in real seconds.
    static constexpr float kStepSize = 0.1f;
    static constexpr float kFirstRepeatSeconds = 0.55f;
    static constexpr float kLaterRepeatSeconds = 0.45f;

    sp2dUIScrollbar() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIScrollbar, sp2dUIBaseItemControl)

    float trackLength = 0.0f;                      // local units of the thumb's parent
    sp2dUIItem* thumbItem = nullptr;
    TavixEngine::Transform* thumbTransform = nullptr;
    float thumbLength = 0.0f;
    sp2dUIItem* upItem = nullptr;                  // steps with direction -1
    sp2dUIHoverItem* upHover = nullptr;            // found at wake
    sp2dUIItem* downItem = nullptr;                // steps with direction +1
    sp2dUIHoverItem* downHover = nullptr;
    float spareFactor = 1.0f;                      // stored with the scrollbar; nothing here reads it
    bool allowWheel = true;
    int32_t axis = 1;                              // 0 horizontal, 1 vertical
    sp2dUIProgressBar* progressBar = nullptr;      // optional fill that follows the value
    bool thumbDown = false;                        // FollowThumb is on the manager's frame event
    bool trackHovered = false;                     // HandleWheel is on the manager's wheel event
    float value = 0.0f;                            // 0 .. 1
    TavixEngine::Vector3 thumbOffset{};            // thumb position minus pointer point at the thumb press, z 0
    int32_t repeatDirection = 0;                   // -1 up arrow held, +1 down arrow held; RepeatCheck is on
    float repeatStartTime = 0.0f;                  // real seconds since start-up at the arrow press
    float repeatCount = 0.0f;                      // repeats since the arrow press
    sp2dUIScrollbarHandler* ScrollHandlers = nullptr;  // on every SetValue

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();

    float GetValue() { return value; }
    // Clamped to 0 .. 1 (NaN gives 0); announced, then the thumb placed.
    void SetValue(float v);
    void SetValueQuietly(float v);
    // The thumb along the track by the value (down the track for a vertical bar); the progress bar follows.
    void PositionThumb();
    // The value whose thumb origin lies at the point, measured in the thumb parent's space.
    void SetValueFromWorldPoint(TavixEngine::Vector3 point);
    // A horizontal bar's direction -1 raises the value, a vertical one's lowers it.
    void ScrollStep(int32_t direction);
    void StepUp() { ScrollStep(-1); }
    void StepDown() { ScrollStep(1); }
    float GetStepSize() { return kStepSize; }
    void AddScrollHandlers(sp2dUIScrollbarHandler* handler);
    void RemoveScrollHandlers(sp2dUIScrollbarHandler* handler);

    void HandleTrackDown();
    void HandleTrackHoverOver();
    void HandleTrackHoverOut();
    void HandleThumbDown();
    void HandleThumbRelease();
    void HandleUpArrowDown();
    void HandleUpArrowUp();
    void HandleDownArrowDown();
    void HandleDownArrowUp();
    void HandleWheel(float amount);
    void FollowThumb();
    void RepeatCheck();

private:
    void Subscribe(bool add);
    void ArrowDown(int32_t direction);
    void ArrowUp();
    void StoreValue(float v);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIScrollbar)
