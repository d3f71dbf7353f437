// Input: the frame's touches, the mouse emulated from them, and the named axes and buttons of the input settings,
// as script code reads them. Every value is the engine's and changes only between frames.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

enum TouchPointPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One touch of the frame, by value; the engine's touch record byte for byte, so it crosses as a plain copy.
struct TouchPoint {
    int32_t m_FingerId = 0;
    Vector2 m_Position;        // screen pixels, origin at the bottom left
    Vector2 m_RawPosition;     // platform points, origin at the top left
    Vector2 m_PositionDelta;   // pixels moved since the previous frame
    float m_TimeDelta = 0;
    int32_t m_TapCount = 0;
    int32_t m_Phase = Began;

    int32_t GetId() const { return m_FingerId; }
    Vector2 GetPosition() const { return m_Position; }
    Vector2 GetPositionDelta() const { return m_PositionDelta; }
    int32_t GetPhase() const { return m_Phase; }
};

static_assert(sizeof(TouchPoint) == 40);
static_assert(offsetof(TouchPoint, m_FingerId) == 0);
static_assert(offsetof(TouchPoint, m_Position) == 4);
static_assert(offsetof(TouchPoint, m_RawPosition) == 12);
static_assert(offsetof(TouchPoint, m_PositionDelta) == 20);
static_assert(offsetof(TouchPoint, m_TimeDelta) == 28);
static_assert(offsetof(TouchPoint, m_TapCount) == 32);
static_assert(offsetof(TouchPoint, m_Phase) == 36);

// Static members only.
struct Input : ravlex::Object {
    static float GetAxis(ravlex::String* name);
    static float GetAxisRaw(ravlex::String* name);
    static bool GetButton(ravlex::String* name);
    // Only key-and-button axes go down; a name carried only by mouse or joystick axes never does.
    static bool GetButtonDown(ravlex::String* name);
    // Held, or gone down this frame; a button outside -323..246 answers false.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 GetMousePosition();
    static Vector3 GetMouseScrollDelta();
    static ravlex::String* get_inputString();
    static int32_t get_touchCount();
    // TavixException "Index out of bounds." outside 0..touchCount-1.
    static TouchPoint GetTouch(int32_t index);
    static ravlex::ArrayOf<TouchPoint>* GetAllTouches();
    static bool get_multiTouchEnabled();
    static void set_multiTouchEnabled(bool enabled);
    static void set_imeCompositionMode(int32_t mode);
    static ravlex::String* get_compositionString();
    static void SetCompositionCursorPos(Vector2 position);
    // The mouse is emulated from touches on this platform.
    static bool IsMouseAvailable() { return false; }
    static bool IsTouchAvailable() { return true; }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::TouchPoint)
RAVLEX_DECLARE_CLASS(TavixEngine::Input)
