// SendMouseEvents: turns the (touch-emulated) mouse into messages to the game objects under it: entering,
// staying over, leaving, pressing on, dragging from, releasing and clicking. Each of three hit slots (the GUI
// elements, the 3D colliders, the 2D colliders) keeps its own pressed and previous hit.
#pragma once

#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

struct Camera;

// The messages, by role; the sender and the scripts that receive them use these texts alike.
namespace MouseMessage {
inline constexpr const char* kPress = "OnPointerPress";      // button 0 went down over the object
inline constexpr const char* kDrag = "OnPointerDrag";        // each frame button 0 stays down after a press on it
inline constexpr const char* kClick = "OnPointerClick";      // released over the object it was pressed on
inline constexpr const char* kRelease = "OnPointerRelease";  // released, wherever, after a press on it
inline constexpr const char* kOver = "OnPointerOver";        // each frame the pointer is over it
inline constexpr const char* kEnter = "OnPointerEnter";      // the pointer came over it this frame
inline constexpr const char* kExit = "OnPointerExit";        // the pointer left it this frame
} // namespace MouseMessage

// What one slot hit: the target and the camera it was hit through. Empty when both are null.
struct MouseHitRecord {
    GameObject* m_Target = nullptr;
    Object* m_Camera = nullptr;

    // Both live engine objects: a destroyed target or camera counts as not set.
    bool IsSet() const;
    // Same target and camera by engine-object equality (null and destroyed are alike).
    static bool SameAs(MouseHitRecord a, MouseHitRecord b);
    // To every script of the target that has the method; a receiver that throws is logged by the sending.
    void SendMessageToTarget(const char* message) const;
};

struct SendMouseEvents : ravlex::Object {
    static constexpr int32_t kSlotCount = 3;  // GUI elements, 3D colliders, 2D colliders

    // Per slot: the previous frame's hit, the hit button 0 went down on (empty while not pressed), this frame's.
    static ravlex::ArrayOf<MouseHitRecord>* s_PreviousHits;
    static ravlex::ArrayOf<MouseHitRecord>* s_PressedHits;
    static ravlex::ArrayOf<MouseHitRecord>* s_FrameHits;
    // The cameras visited in a frame, in the order the engine gives them; replaced when their number changes.
    static ravlex::ArrayOf<Camera*>* s_Cameras;

    // Creates the statics once; they live for the process, across level loads.
    static void InitializeStatics();
    // One frame: hit-tests through the cameras unless the GUI used the mouse, then sends each slot's messages.
    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipRenderTextureCameras);
    // The message rules of one slot for this frame's hit.
    static void SendEventsForSlot(int32_t slot, MouseHitRecord hit);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::MouseHitRecord)
RAVLEX_DECLARE_CLASS(TavixEngine::SendMouseEvents)
