// sp2dUIScrollableArea: scrolls a content object inside a window along one axis. A swipe on the background item
// drags it (with a rubber band beyond the ends while held), and after the release it coasts with decaying inertia
// and springs back into range on the UI clock; the scrollbar and the wheel move it too.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct sp2dUIItem;
struct sp2dUIScrollbar;
struct sp2dUIScrollableArea;
using sp2dUIScrollableAreaHandler = ravlex::ActionOf<sp2dUIScrollableArea*>;

struct sp2dUIScrollableArea : TavixEngine::MonoBehaviour {
    // Movement along the axis, in area-local units, before a press becomes a swipe.
    static constexpr float kSwipeThreshold = 0.02f;
    // The value step of a wheel notch without a scrollbar.
    static constexpr float kWheelStep = 0.1f;

    sp2dUIScrollableArea() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIScrollableArea, TavixEngine::MonoBehaviour)

    float contentLength = 1.0f;                    // world units along the axis
    float visibleLength = 1.0f;                    // the window's length
    TavixEngine::GameObject* contentObject = nullptr;  // its local position is driven
    sp2dUIScrollbar* scrollbar = nullptr;          // optional; shown only while the content overflows
    sp2dUIItem* backgroundItem = nullptr;          // takes the swipes and the hover
    int32_t axis = 1;                              // 0 horizontal, 1 vertical
    bool allowSwipe = true;
    bool allowWheel = true;
    bool backgroundDown = false;
    bool backgroundHovered = false;                // HandleWheel is on the manager's wheel event
    TavixEngine::Vector3 pressPoint{};             // area-local pointer point at the press
    TavixEngine::Vector3 contentStart{};           // content offset at the press
    TavixEngine::Vector3 contentOffset{};          // the offset being driven
    bool swiping = false;                          // a swipe or its after-motion runs
    TavixEngine::Vector3 previousPoint{};          // area-local pointer point of the previous frame
    float swipeVelocity = 0.0f;                    // last frame's movement along the axis
    float settleVelocity = 0.0f;                   // state of the spring-back smoothing
    float value = 0.0f;                            // 0 at the start, 1 at the end
    sp2dUIScrollableAreaHandler* ScrollHandlers = nullptr;  // joinable; nothing here fires it

    void Start();
    void OnEnable();
    void OnDisable();

    float GetContentLength() { return contentLength; }
    void SetContentLength(float length);
    float GetVisibleLength() { return visibleLength; }
    void SetVisibleLength(float length);
    // Stores both lengths and keeps the scrolled distance (range x value) where the new range allows.
    void ResizeKeepingOffset(float oldContentLength, float newContentLength, float oldVisibleLength,
                             float newVisibleLength);
    float GetValue() { return value; }
    // Clamped to 0 .. 1 (NaN gives 0); the scrollbar follows quietly and the content is placed.
    void SetValue(float v);
    // The content's local position with x negated: a growing offset moves content left, or up.
    TavixEngine::Vector3 GetContentOffset();
    void SetContentOffset(TavixEngine::Vector3 offset);
    // Takes FrameUpdate off a live manager; the flags stay.
    void DetachFromManager();
    void AddScrollHandlers(sp2dUIScrollableAreaHandler* handler);
    void RemoveScrollHandlers(sp2dUIScrollableAreaHandler* handler);

    void HandleBackgroundDown();
    void HandleBackgroundRelease();
    void HandleBackgroundHoverOver();
    void HandleBackgroundHoverOut();
    void HandleScrollbarMoved(sp2dUIScrollbar* moved);
    void HandleWheel(float amount);
    void FrameUpdate();

private:
    float Range() { return contentLength - visibleLength; }
    void ShowScrollbar();
    void Subscribe(bool add);
    TavixEngine::Vector3 PointerLocalPoint();
    // The offset along the axis after this frame's rubber band, spring-back or inertia; false once the
    // after-motion has ended.
    bool MoveAlongAxis(float& along);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIScrollableArea)
