// sp2dButton: the toolkit's older button: a press is a ray from a camera through a touch or the mouse onto the
// object's collider; while the pointer is held the button follows it, switching between its down, up and pressed
// looks, playing its sounds, scaling itself and raising its four events, and a press released over it sends the
// target its message.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace TavixEngine {
struct AudioClip;
struct Camera;
struct Collider;
struct Coroutine;
struct GameObject;
struct Transform;
} // namespace TavixEngine

namespace game {

struct sp2dBaseSprite;
struct sp2dButton;

struct ButtonHandlerKind {};
// Called with the button; an event calls its handlers in the order they were added.
using sp2dButtonHandler = ravlex::DelegateOf<void(sp2dButton*), ButtonHandlerKind>;

struct sp2dButton : TavixEngine::MonoBehaviour {
    using ButtonHandler = sp2dButtonHandler;

    sp2dButton();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dButton, TavixEngine::MonoBehaviour)

    TavixEngine::Camera* viewCamera = nullptr;  // casts the press rays; found at start-up when not set
    ravlex::String* downSpriteName = nullptr;   // the registry's default down sprite unless stored
    ravlex::String* upSpriteName = nullptr;     // the registry's default up sprite unless stored
    ravlex::String* pressedSpriteName = nullptr; // the up sprite's default unless stored
    int32_t downSpriteIndex = -1;               // in the sprite's collection; -1: the look is not applied
    int32_t upSpriteIndex = -1;
    int32_t pressedSpriteIndex = -1;
    TavixEngine::AudioClip* downSound = nullptr;    // a press starts, or the pointer comes back over the button
    TavixEngine::AudioClip* upSound = nullptr;      // the pointer leaves the button while pressed
    TavixEngine::AudioClip* pressedSound = nullptr; // a press completes over the button
    TavixEngine::GameObject* targetObject = nullptr; // receives messageName on a completed press
    ravlex::String* messageName = nullptr;
    sp2dBaseSprite* sprite = nullptr;           // the toolkit sprite of this object, taken at start-up
    bool buttonDown = false;                    // a press is being handled; further presses are ignored
    float targetScale = 1.1f;                   // factor on the local scale while pressed; 1: no scale animation
    float scaleTime = 0.05f;                    // seconds of real time per scale animation
    float pressedWaitTime = 0.3f;               // seconds of real time the pressed look stays
    sp2dButtonHandler* pressedEvent = nullptr;  // a press completed over the button
    sp2dButtonHandler* autoFireEvent = nullptr; // every frame the button is held with the pointer over it
    sp2dButtonHandler* downEvent = nullptr;     // the press starts, or the pointer comes back over the button
    sp2dButtonHandler* upEvent = nullptr;       // the pointer leaves the button while held, or a press completes

    void AddPressedHandler(sp2dButtonHandler* handler);
    void RemovePressedHandler(sp2dButtonHandler* handler);
    void AddAutoFireHandler(sp2dButtonHandler* handler);
    void RemoveAutoFireHandler(sp2dButtonHandler* handler);
    void AddDownHandler(sp2dButtonHandler* handler);
    void RemoveDownHandler(sp2dButtonHandler* handler);
    void AddUpHandler(sp2dButtonHandler* handler);
    void RemoveUpHandler(sp2dButtonHandler* handler);

    void Start();
    void Update();
    // A button woken again after its press routine stopped with its object takes presses again.
    void OnEnable() { buttonDown = false; }

    void UpdateSpriteIndices();
    void PlaySound(TavixEngine::AudioClip* clip);
    ravlex::Iterator PressRoutine(int32_t fingerId);
    ravlex::Iterator ScaleRoutine(TavixEngine::Vector3 baseScale, float startFactor, float endFactor);
    ravlex::Iterator WaitRealtime(float seconds);

private:
    // The collider's distance along the camera's ray through the screen point; false when the ray misses it.
    bool HitsOwnCollider(TavixEngine::Vector3 screenPoint, float maxDistance, float* outDistance);
    // A press at the screen point: on this button and not behind another collider.
    bool PressLandsOn(TavixEngine::Vector3 screenPoint);
    // Whether the press of fingerId (-1: the mouse) is still held, and where.
    bool ReadPointer(int32_t fingerId, TavixEngine::Vector3* outPointer);
    void ShowSprite(int32_t index);
    // A transition's sound, look and event, in that order.
    void Announce(TavixEngine::AudioClip* sound, int32_t spriteIndex, sp2dButtonHandler* event);
    void Raise(sp2dButtonHandler* handler);
    TavixEngine::Transform* OwnTransform();
    // The scale animation started; null when targetScale 1 switches it off or it ended at its first step.
    TavixEngine::Coroutine* StartScale(TavixEngine::Vector3 baseScale, float startFactor, float endFactor);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dButtonHandler)
RAVLEX_DECLARE_CLASS(game::sp2dButton)
