// TouchZones: the three components that turn the raw touches of the two screen halves into the fight's actions: the
// left half's swipes and double taps move the fighter between lanes, the right half's hold charges and fires the
// selected power, and the attack pad on the right turns taps, holds and vertical swipes into attacks. Declared with
// their stored fields; the behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct PlayerAttack;
struct SoundPlayer;
struct sp2dBaseSprite;
struct sp2dSpriteAnimator;

// Positions are screen pixels from the bottom left; times are seconds of Time.time.
struct LeftTouchZone : TavixEngine::MonoBehaviour {
    LeftTouchZone() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LeftTouchZone, TavixEngine::MonoBehaviour)

    float lastTapTime = 0;
    int32_t trackedFinger = -1;  // the finger of the followed swipe; -1 = none
    bool touching = false;
    bool swipeArmed = true;
    float minSwipeDistance = 60;  // pixels; chosen by screen class at start
    float lastSwipeTime = 0;      // the last swipe, or the last disarming
    float startX = 0;
    float startY = 0;
    float speedStartX = 0;
    float startTime = 0;
    float lastSpeed = 0;        // pixels per second
    float minSwipeSpeed = 400;  // pixels per second; times the content scale at start
    bool leftSwipeAllowed = true;
    bool inputEnabled = true;

    void Start();
    void Update();
    void EvaluateSwipe(TavixEngine::Vector2 position);
    void SetEnabled(bool enabled);
    void SetSwipeArmed(bool armed);
    void SetLeftSwipeAllowed(bool allowed);
    void OnTap();
};

struct RightTouchZone : TavixEngine::MonoBehaviour {
    RightTouchZone() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RightTouchZone, TavixEngine::MonoBehaviour)

    int32_t trackedFinger = -1;  // -1 = none
    bool touching = false;
    float holdTime = 0;  // seconds held, from Time.deltaTime
    sp2dSpriteAnimator* chargeEffect = nullptr;  // of kChargeEffectObjectName
    SoundPlayer* soundPlayer = nullptr;
    bool inputEnabled = true;
    bool charging = false;  // waiting for the 0.3 s charge threshold

    void Start();
    void Update();
    void SetEnabled(bool enabled);
    void BeginCharge();
    void CancelCharge();
    void ShowChargeEffect();
    void HideChargeEffect();
};

// The knob's and base's positions are world units (pixels divided by the content scale).
struct AttackTouchPad : TavixEngine::MonoBehaviour {
    AttackTouchPad() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackTouchPad, TavixEngine::MonoBehaviour)

    bool inputEnabled = true;
    sp2dBaseSprite* knob = nullptr;     // kPadKnobObjectName
    sp2dBaseSprite* padBase = nullptr;  // kPadBaseObjectName
    float restX = 0;
    float restY = 0;
    float grabOffsetY = 0;       // knob y minus touch y at the grab
    int32_t trackedFinger = -1;  // -1 = none
    bool tracking = false;
    bool dragging = false;  // moved more than 5 units from the rest height
    float holdDelay = 0.1f;  // seconds held still before the hold attack
    float holdTimer = 0;
    float swipeThreshold = 20;  // pixels
    bool holdFired = false;
    PlayerAttack* playerAttack = nullptr;  // of kPlayerObjectName
    TavixEngine::Rect hitRect{};  // the grab square around the base

    void Start();
    void Update();
    void SetEnabled(bool enabled);
    void ResetPad();
    void EvaluateVerticalSwipe(float touchYPixels);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LeftTouchZone)
RAVLEX_DECLARE_CLASS(game::RightTouchZone)
RAVLEX_DECLARE_CLASS(game::AttackTouchPad)
