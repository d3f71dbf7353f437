// sp2dUIManager: the one component per scene that turns the frame's touches, or the mouse, into presses, drags,
// releases and hover on the UI items its camera's rays hit first in the physics scene. It also ticks the UI clock.
#pragma once

#include "game/sprites/PointerSample.h"

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/StaticEvent.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace TavixEngine {
struct Camera;
}

namespace game {

struct sp2dUIItem;

struct sp2dUIManager : TavixEngine::MonoBehaviour {
    // Samples and hit items a multi-touch frame keeps; touches past the fifth are not read.
    static constexpr int32_t kMaxTouchSamples = 5;

    sp2dUIManager();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIManager, TavixEngine::MonoBehaviour)

    TavixEngine::Camera* pickCamera = nullptr;        // its screen points become the pick rays
    int32_t pickLayerMask = -1;                        // layers the pick ray may hit
    bool acceptInput = true;
    bool trackHover = true;                            // clear: hover checks are off from wake on
    sp2dUIItem* pressedItem = nullptr;                 // single pointer: the held item
    sp2dUIItem* hoveredItem = nullptr;                 // the item last reported hovered
    PointerSample pressSample{};                       // what pressedItem was pressed with
    bool hoverCheckActive = true;                      // once cleared, never set again
    bool multiTouchMode = false;
    ravlex::ArrayOf<PointerSample>* touchSamples = nullptr;  // kMaxTouchSamples, this frame's samples
    ravlex::List<sp2dUIItem*>* heldItems = nullptr;          // multi-touch: items held now
    ravlex::ArrayOf<sp2dUIItem*>* touchHitItems = nullptr;   // kMaxTouchSamples; slots past the count are stale
    int32_t touchSampleCount = 0;
    TavixEngine::Vector2 mousePressPosition{};         // multi-touch: the mouse at its last button-down
    PointerSample beganSample{};                       // single-pointer scratch
    PointerSample continuedSample{};
    PointerSample frameSample{};
    sp2dUIItem* hitItem = nullptr;                     // found this frame
    TavixEngine::RaycastHit lastHit{};                 // of the last pick
    TavixEngine::Ray lastRay{};
    PointerSample scanSample{};                        // multi-touch scratch
    sp2dUIItem* scanItem = nullptr;
    sp2dUIItem* checkedItem = nullptr;
    ravlex::Action* AnyPressHandlers = nullptr;        // after a frame in which a pointer began
    ravlex::Action* FrameInputHandlers = nullptr;      // after every processed frame's pointer pass
    ravlex::ActionOf<float>* WheelHandlers = nullptr;  // the wheel axis, when not at rest

    static sp2dUIManager* s_current;

    // The stored manager, else the first live one in the scene (then stored); none creates nothing.
    static sp2dUIManager* Current();

    void Awake();
    void Update() { FrameStep(); }
    void FrameStep();
    void CheckSettings();

    TavixEngine::Camera* GetPickCamera() { return pickCamera; }
    void SetPickCamera(TavixEngine::Camera* camera) { pickCamera = camera; }
    bool GetAcceptInput() { return acceptInput; }
    // Switching input off releases and cancels at once.
    void SetAcceptInput(bool value);
    bool GetMultiTouchMode() { return multiTouchMode; }
    // While input is on, everything held under the old mode is released first.
    void SetMultiTouchMode(bool value);
    // Single pointer: the held item. Multi-touch: the item under the last sample that began this frame, none
    // when none began or it hit nothing.
    sp2dUIItem* PressedItem();
    ravlex::ArrayOf<sp2dUIItem*>* HitItems() { return touchHitItems; }
    // Cancels, without a click, the presses of the container's descendants; the container's own stays.
    void CancelChildPresses(sp2dUIItem* container);
    // The item on the nearest collider the camera's ray through the sample meets, or none.
    sp2dUIItem* PickItem(PointerSample sample);

    // The callback lists: adding appends, removing takes out the last equal entry.
    void AddAnyPressHandlers(ravlex::Action* handler);
    void RemoveAnyPressHandlers(ravlex::Action* handler);
    void AddFrameInputHandlers(ravlex::Action* handler);
    void RemoveFrameInputHandlers(ravlex::Action* handler);
    void AddWheelHandlers(ravlex::ActionOf<float>* handler);
    void RemoveWheelHandlers(ravlex::ActionOf<float>* handler);

    void ProcessSinglePointer();
    void ProcessMultiTouch();

private:
    sp2dUIItem* PickAt(TavixEngine::Vector2 screenPosition);
    enum MouseSampleKind : int32_t { kNoMouseSample = 0, kMouseBegan = 1, kMouseContinued = 2 };
    // Button 0 down this frame gives a began sample; held or up, one whose delta is pressPosition minus the
    // mouse (zero when the press is not known).
    MouseSampleKind ReadMouseSample(TavixEngine::Vector2 pressPosition, bool pressKnown, PointerSample& out);
    void ReleaseHeldItemAt(int32_t index);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIManager)
