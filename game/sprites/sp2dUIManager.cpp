// sp2dUIManager: picking through the physics scene, the single-pointer pass with hover, the multi-touch pass, and
// the manager's events and settings.
#include "game/sprites/sp2dUIManager.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIClock.h"
#include "game/sprites/sp2dUIItem.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/MathValueConventions.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

using TavixEngine::Alive;
using TavixEngine::Input;
using TavixEngine::Vector2;

// Turns mouse and touch input into calls on the items found by ray casts. FrameStep ticks the
// clock, runs one of two passes and then fires the frame and wheel handlers. The single-pointer
// pass keeps one pressedItem with its pressSample and also does hover; the multi-touch pass keeps
// heldItems and matches them to the frame's samples by finger. Both gather no samples while
// acceptInput is false, and a held item without a sample is cancelled and released.
Vector2 MousePosition()
{
    const TavixEngine::Vector3 mouse = Input::GetMousePosition();
    return {mouse.x, mouse.y};
}

} // namespace

sp2dUIManager* sp2dUIManager::s_current = nullptr;

sp2dUIManager::sp2dUIManager()
{
    touchSamples = ravlex::NewArray<PointerSample>(kMaxTouchSamples);
    touchHitItems = ravlex::NewArray<sp2dUIItem*>(kMaxTouchSamples);
    heldItems = ravlex::New<ravlex::List<sp2dUIItem*>>();
}

sp2dUIManager* sp2dUIManager::Current()
{
    if (!Alive(s_current))
        s_current = AsClass<sp2dUIManager>(TavixEngine::Object::FindFirstObjectOfType(TypeOf<sp2dUIManager>()));
    return Alive(s_current) ? s_current : nullptr;
}

void sp2dUIManager::Awake()
{
    // Current may have found this manager by search before it woke; then s_current is already
    // this, and Awake goes on to start the clock.
    if (!Alive(s_current))
        s_current = this;
    else if (s_current != this)
    {
        // The whole object is destroyed, with its other components, and the return keeps the
        // duplicate from starting the clock again.
        TavixEngine::Object::DestroyWithoutDelay(static_cast<TavixEngine::Object*>(GetGameObject()));
        return;
    }
    UIClock::Start();
    CheckSettings();
}

void sp2dUIManager::CheckSettings()
{
    if (!trackHover)
        hoverCheckActive = false;
    if (!Alive(pickCamera))
        TavixEngine::Debug::LogAsWarning(ravlex::StringNew(names::MissingCameraWarning));
}

void sp2dUIManager::FrameStep()
{
    // Ticks before the input check, so frames without input count too, and before the passes,
    // which read DeltaTime for mouse samples.
    UIClock::Tick();
    if (!acceptInput)
        return;
    if (multiTouchMode)
        ProcessMultiTouch();
    else
        ProcessSinglePointer();
    TavixEngine::FireStaticEvent(FrameInputHandlers);
    if (WheelHandlers != nullptr)
    {
        const float wheel = Input::GetAxis(ravlex::StringNew(names::WheelAxisName));
        if (wheel != 0.0f)
            WheelHandlers->Invoke(wheel);
    }
}

void sp2dUIManager::SetAcceptInput(bool value)
{
    const bool wasAccepting = acceptInput;
    acceptInput = value;
    if (!wasAccepting || value)
        return;
    // FrameStep skips the passes while input is off, so this one run is what lets go of held
    // items. It must follow the write to acceptInput: the pass then gathers no samples, and a
    // pressed item gets its up and release but no click.
    if (multiTouchMode)
        ProcessMultiTouch();
    else
        ProcessSinglePointer();
}

void sp2dUIManager::SetMultiTouchMode(bool value)
{
    if (value != multiTouchMode && acceptInput)
    {
        // Each mode holds its presses in its own place, pressedItem or heldItems, so they are let
        // go under the old mode before the flag changes; the other pass would not find them.
        SetAcceptInput(false);
        multiTouchMode = value;
        acceptInput = true;
        return;
    }
    multiTouchMode = value;
}

sp2dUIItem* sp2dUIManager::PressedItem()
{
    if (!multiTouchMode)
        return Alive(pressedItem) ? pressedItem : nullptr;
    // Scans from the newest sample down and stops at the first that began. With phases Began,
    // Began, Moved it stops at index 1; if that finger hit no item the answer is null, and index 0
    // is not tried.
    for (int32_t i = touchSampleCount - 1; i >= 0; --i)
        if ((*touchSamples)[i].phase == TavixEngine::Began)
            return Alive((*touchHitItems)[i]) ? (*touchHitItems)[i] : nullptr;
    return nullptr;
}

void sp2dUIManager::CancelChildPresses(sp2dUIItem* container)
{
    if (!Alive(container))
        return;
    if (multiTouchMode)
    {
        for (int32_t i = 0; i < kMaxTouchSamples; ++i)
        {
            sp2dUIItem* item = (*touchHitItems)[i];
            // Acting as if the pointer were over the container cancels the item and any pressed
            // items between the two, then stops, so the container's own press survives.
            if (Alive(item) && container->IsAncestorOf(item))
                item->TrackPointerOver(container);
        }
        return;
    }
    if (Alive(pressedItem) && container->IsAncestorOf(pressedItem))
        pressedItem->TrackPointerOver(container);
}

sp2dUIItem* sp2dUIManager::PickItem(PointerSample sample)
{
    return PickAt(sample.position);
}

sp2dUIItem* sp2dUIManager::PickAt(Vector2 screenPosition)
{
    // An unassigned camera was reported at wake; a destroyed one raises the engine's null reference below.
    if (pickCamera == nullptr) // raw null test
        return nullptr;
    lastRay = pickCamera->ScreenPointToRay({screenPosition.x, screenPosition.y, 0.0f});
    lastHit = {};
    if (!TavixEngine::Physics::RaycastRay(lastRay, &lastHit, pickCamera->get_farClipPlane(), pickLayerMask))
        return nullptr;
    // A single hit is examined, on the collider's own object: a collider without an item gives
    // null, not an item above or behind it.
    TavixEngine::Collider* collider = lastHit.get_collider();
    if (!Alive(collider))
        return nullptr;
    auto* item = AsClass<sp2dUIItem>(collider->GetComponent(TypeOf<sp2dUIItem>()));
    return Alive(item) ? item : nullptr;
}

sp2dUIManager::MouseSampleKind sp2dUIManager::ReadMouseSample(Vector2 pressPosition, bool pressKnown,
                                                              PointerSample& out)
{
    const Vector2 mouse = MousePosition();
    // The multi-touch pass hands in slot 0 of touchSamples, which may still hold a touch's finger
    // number, and it matches held items by finger.
    out.finger = 0;
    if (Input::GetMouseButtonDown(0))
    {
        out.FromValues(TavixEngine::Began, mouse, {}, 0.0f);
        return kMouseBegan;
    }
    const bool wentUp = Input::GetMouseButtonUp(0);
    if (!wentUp && !Input::GetMouseButton(0))
        return kNoMouseSample;
    // Measured from where the press began, not from the previous frame. Pressed at (100, 50) with
    // the mouse now resting at (130, 50), the squared length is 900 and the phase is Moved;
    // Stationary means the mouse is at the press point.
    const Vector2 delta = pressKnown ? Vector2::Subtract(pressPosition, mouse) : Vector2{};
    int32_t phase = TavixEngine::Moved;
    if (wentUp)
        phase = TavixEngine::Ended;
    else if (Vector2::LengthSquaredOf(delta) < TavixEngine::MathValue::kEqualityTolerance)
        phase = TavixEngine::Stationary;
    out.FromValues(phase, mouse, delta, UIClock::DeltaTime());
    return kMouseContinued;
}

void sp2dUIManager::ProcessSinglePointer()
{
    beganSample = {};
    continuedSample = {};
    frameSample = {};
    hitItem = nullptr;
    bool began = false, continued = false, sampled = false;
    if (acceptInput)
    {
        const int32_t touchCount = Input::get_touchCount();
        if (touchCount >= 1)
        {
            for (int32_t i = 0; i < touchCount; ++i)
            {
                const TavixEngine::TouchPoint touch = Input::GetTouch(i);
                if (touch.m_Phase == TavixEngine::Began)
                {
                    beganSample.FromTouch(touch);
                    began = true;
                }
                else if (Alive(pressedItem) && touch.m_FingerId == pressSample.finger)
                {
                    continuedSample.FromTouch(touch);
                    continued = true;
                }
            }
            hoverCheckActive = false;
            // A new touch outranks the held one. If finger 0 holds an item and finger 1 lands
            // elsewhere, finger 1's sample is used, the old item is released, and finger 0 is
            // ignored from then on because pressSample holds finger 1.
            if (began)
                frameSample = beganSample;
            else if (continued)
                frameSample = continuedSample;
        }
        else
        {
            const MouseSampleKind kind = ReadMouseSample(pressSample.position, Alive(pressedItem), frameSample);
            began = kind == kMouseBegan;
            continued = kind == kMouseContinued;
        }
        sampled = began || continued;
    }
    if (sampled)
    {
        hitItem = PickItem(frameSample);
        switch (frameSample.phase)
        {
        case TavixEngine::Began:
            if (Alive(pressedItem))
            {
                pressedItem->TrackPointerOver(hitItem);
                if (pressedItem != hitItem)
                {
                    pressedItem->Release();
                    pressedItem = nullptr;
                }
                else
                    pressSample = frameSample;
            }
            // When the same item is hit while still pressed, Press returns false and sends no
            // second down; the lines below just hand the press to the new finger.
            if (Alive(hitItem))
                hitItem->Press(frameSample);
            pressedItem = hitItem;
            pressSample = frameSample;
            break;
        case TavixEngine::Ended:
            if (Alive(pressedItem))
            {
                // Must come before Release: an item the pointer has left is cancelled here, so its
                // release brings no click.
                pressedItem->TrackPointerOver(hitItem);
                pressedItem->UpdateSample(frameSample);
                pressedItem->Release();
                pressedItem = nullptr;
            }
            break;
        default:
            if (Alive(pressedItem))
            {
                pressedItem->TrackPointerOver(hitItem);
                pressedItem->UpdateSample(frameSample);
            }
            break;
        }
    }
    else if (Alive(pressedItem))
    {
        // The pointer is gone without an end: cancel, then release.
        pressedItem->TrackPointerOver(nullptr);
        pressedItem->Release();
        pressedItem = nullptr;
    }
    if (hoverCheckActive)
    {
        if (acceptInput)
        {
            // A held button clears the hit, which ends hover below. With the button up and no
            // sample taken, nothing has been picked yet, so the mouse position is picked here.
            const bool held = Input::GetMouseButton(0);
            if (held)
                hitItem = nullptr;
            else if (!sampled && !Alive(hitItem))
                hitItem = PickAt(MousePosition());
        }
        if (Alive(hitItem) && hitItem->hoverEnabled)
        {
            // The new item's hover over goes out before the old item's hover out. A covered
            // hoveredItem is the new item or an ancestor of it, so it must not be ended.
            const bool covered = hitItem->BeginHover(hoveredItem);
            if (!covered && Alive(hoveredItem))
                hoveredItem->EndHover(hitItem);
            hoveredItem = hitItem;
        }
        else if (Alive(hoveredItem))
            hoveredItem->EndHover(nullptr);
    }
    // Fired after the items have changed state, and also for a press that hit no item.
    if (began)
        TavixEngine::FireStaticEvent(AnyPressHandlers);
}

void sp2dUIManager::ProcessMultiTouch()
{
    touchSampleCount = 0;
    if (acceptInput)
    {
        const int32_t touchCount = Input::get_touchCount();
        if (touchCount >= 1)
        {
            for (int32_t i = 0; i < touchCount && touchSampleCount < kMaxTouchSamples; ++i)
                (*touchSamples)[touchSampleCount++].FromTouch(Input::GetTouch(i));
        }
        else
        {
            PointerSample& mouse = (*touchSamples)[0];
            const MouseSampleKind kind = ReadMouseSample(mousePressPosition, true, mouse);
            if (kind == kMouseBegan)
                mousePressPosition = mouse.position;
            if (kind != kNoMouseSample)
                touchSampleCount = 1;
        }
        // Hits for all samples are taken before any handler runs, so handlers can still destroy a
        // hit item; the press loop below tests Alive again for that reason.
        for (int32_t i = 0; i < touchSampleCount; ++i)
            (*touchHitItems)[i] = PickItem((*touchSamples)[i]);
    }
    // The index moves on only past a kept item, because removal shifts the next one into its
    // place: with A, B, C held, releasing A at 0 leaves B at 0.
    for (int32_t i = 0; i < heldItems->Count();)
    {
        checkedItem = heldItems->get_Item(i);
        if (!Alive(checkedItem))
        {
            heldItems->RemoveAt(i);
            continue;
        }
        int32_t found = -1;
        for (int32_t s = 0; s < touchSampleCount && found < 0; ++s)
            if ((*touchSamples)[s].finger == checkedItem->lastSample.finger)
                found = s;
        if (found < 0)
        {
            checkedItem->TrackPointerOver(nullptr);
            ReleaseHeldItemAt(i);
            continue;
        }
        scanSample = (*touchSamples)[found];
        scanItem = (*touchHitItems)[found];
        checkedItem->TrackPointerOver(scanItem);
        bool keep = true;
        // Began on a finger that already holds an item means a new press without a seen end; the
        // item stays held only if the finger landed on it again.
        if (scanSample.phase == TavixEngine::Began)
            keep = scanItem == checkedItem;
        else
        {
            checkedItem->UpdateSample(scanSample);
            keep = scanSample.phase != TavixEngine::Ended;
        }
        if (keep)
            ++i;
        else
            ReleaseHeldItemAt(i);
    }
    if (touchSampleCount == 0)
        return;
    bool began = false;
    for (int32_t i = 0; i < touchSampleCount; ++i)
    {
        const PointerSample sample = (*touchSamples)[i];
        if (sample.phase != TavixEngine::Began)
            continue;
        began = true;
        sp2dUIItem* item = (*touchHitItems)[i];
        // Press returns false for an item that is still pressed, so a second finger on it does not
        // list it twice. Items released in the loop above can be pressed anew in the same frame.
        if (Alive(item) && item->Press(sample))
            heldItems->Add(item);
    }
    if (began)
        TavixEngine::FireStaticEvent(AnyPressHandlers);
}

void sp2dUIManager::AddAnyPressHandlers(ravlex::Action* handler)
{
    TavixEngine::AddStaticHandler(AnyPressHandlers, handler);
}

void sp2dUIManager::RemoveAnyPressHandlers(ravlex::Action* handler)
{
    TavixEngine::RemoveStaticHandler(AnyPressHandlers, handler);
}

void sp2dUIManager::AddFrameInputHandlers(ravlex::Action* handler)
{
    TavixEngine::AddStaticHandler(FrameInputHandlers, handler);
}

void sp2dUIManager::RemoveFrameInputHandlers(ravlex::Action* handler)
{
    TavixEngine::RemoveStaticHandler(FrameInputHandlers, handler);
}

void sp2dUIManager::AddWheelHandlers(ravlex::ActionOf<float>* handler)
{
    TavixEngine::AddStaticHandler(WheelHandlers, handler);
}

void sp2dUIManager::RemoveWheelHandlers(ravlex::ActionOf<float>* handler)
{
    TavixEngine::RemoveStaticHandler(WheelHandlers, handler);
}

void sp2dUIManager::ReleaseHeldItemAt(int32_t index)
{
    sp2dUIItem* item = heldItems->get_Item(index);
    // Taken out before Release runs handlers: one that switches input off starts a nested pass
    // over heldItems, which would otherwise release this item a second time.
    heldItems->RemoveAt(index);
    item->Release();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIManager, "Assembly-CSharp.dll", "Game", "sp2dUIManager")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(pickCamera, pickLayerMask, acceptInput, trackHover);
    RAVLEX_FIELD(pressedItem, Public | NotSerialized);
    RAVLEX_FIELD(hoveredItem, Public | NotSerialized);
    RAVLEX_FIELD(pressSample, Public | NotSerialized);
    RAVLEX_FIELD(hoverCheckActive, Public | NotSerialized);
    // Registered without NotSerialized, like the settings above it and unlike the per-frame and
    // press state around it.
    RAVLEX_FIELD(multiTouchMode);
    RAVLEX_FIELD(touchSamples, Public | NotSerialized);
    RAVLEX_FIELD(heldItems, Public | NotSerialized);
    RAVLEX_FIELD(touchHitItems, Public | NotSerialized);
    RAVLEX_FIELD(touchSampleCount, Public | NotSerialized);
    RAVLEX_FIELD(mousePressPosition, Public | NotSerialized);
    RAVLEX_FIELD(beganSample, Public | NotSerialized);
    RAVLEX_FIELD(continuedSample, Public | NotSerialized);
    RAVLEX_FIELD(frameSample, Public | NotSerialized);
    RAVLEX_FIELD(hitItem, Public | NotSerialized);
    RAVLEX_FIELD(lastHit, Public | NotSerialized);
    RAVLEX_FIELD(lastRay, Public | NotSerialized);
    RAVLEX_FIELD(scanSample, Public | NotSerialized);
    RAVLEX_FIELD(scanItem, Public | NotSerialized);
    RAVLEX_FIELD(checkedItem, Public | NotSerialized);
    RAVLEX_FIELD(AnyPressHandlers, Public | NotSerialized);
    RAVLEX_FIELD(FrameInputHandlers, Public | NotSerialized);
    RAVLEX_FIELD(WheelHandlers, Public | NotSerialized);
    b.StaticField("Current", &game::sp2dUIManager::s_current);
    RAVLEX_METHODS(FrameStep, CheckSettings, GetPickCamera, SetPickCamera, GetAcceptInput, SetAcceptInput,
                   GetMultiTouchMode, SetMultiTouchMode, PressedItem, HitItems, CancelChildPresses, PickItem,
                   AddAnyPressHandlers, RemoveAnyPressHandlers, AddFrameInputHandlers, RemoveFrameInputHandlers,
                   AddWheelHandlers, RemoveWheelHandlers, ProcessSinglePointer, ProcessMultiTouch);
    // The name Current is taken by the static field above, which exposes the raw pointer; this
    // entry exposes the function that also searches for a manager.
    b.Method("GetCurrent", &game::sp2dUIManager::Current);
}
