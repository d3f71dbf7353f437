// TouchZones: the registrations; every operation waits for its behaviour.
#include "game/fight/TouchZones.h"

#include "game/fight/PlayerAttack.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dSpriteAnimator.h"

namespace game {

GAME_WAITING(void, LeftTouchZone, Start, ())
GAME_WAITING(void, LeftTouchZone, Update, ())
GAME_WAITING(void, LeftTouchZone, EvaluateSwipe, (TavixEngine::Vector2))
GAME_WAITING(void, LeftTouchZone, SetEnabled, (bool))
GAME_WAITING(void, LeftTouchZone, SetSwipeArmed, (bool))
GAME_WAITING(void, LeftTouchZone, SetLeftSwipeAllowed, (bool))
GAME_WAITING(void, LeftTouchZone, OnTap, ())

GAME_WAITING(void, RightTouchZone, Start, ())
GAME_WAITING(void, RightTouchZone, Update, ())
GAME_WAITING(void, RightTouchZone, SetEnabled, (bool))
GAME_WAITING(void, RightTouchZone, BeginCharge, ())
GAME_WAITING(void, RightTouchZone, CancelCharge, ())
GAME_WAITING(void, RightTouchZone, ShowChargeEffect, ())
GAME_WAITING(void, RightTouchZone, HideChargeEffect, ())

GAME_WAITING(void, AttackTouchPad, Start, ())
GAME_WAITING(void, AttackTouchPad, Update, ())
GAME_WAITING(void, AttackTouchPad, SetEnabled, (bool))
GAME_WAITING(void, AttackTouchPad, ResetPad, ())
GAME_WAITING(void, AttackTouchPad, EvaluateVerticalSwipe, (float))

} // namespace game

RAVLEX_DEFINE_CLASS(game::LeftTouchZone, "Assembly-CSharp.dll", "TavixGame", "LeftTouchZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(lastTapTime, trackedFinger, touching, swipeArmed, minSwipeDistance, lastSwipeTime, startX, startY,
                  speedStartX, startTime, lastSpeed, minSwipeSpeed, leftSwipeAllowed, inputEnabled);
    RAVLEX_METHODS(Start, Update, EvaluateSwipe, SetEnabled, SetSwipeArmed, SetLeftSwipeAllowed, OnTap);
}

RAVLEX_DEFINE_CLASS(game::RightTouchZone, "Assembly-CSharp.dll", "TavixGame", "RightTouchZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(trackedFinger, touching, holdTime, chargeEffect, soundPlayer, inputEnabled, charging);
    RAVLEX_METHODS(Start, Update, SetEnabled, BeginCharge, CancelCharge, ShowChargeEffect, HideChargeEffect);
}

RAVLEX_DEFINE_CLASS(game::AttackTouchPad, "Assembly-CSharp.dll", "TavixGame", "AttackTouchPad")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(inputEnabled, knob, padBase, restX, restY, grabOffsetY, trackedFinger, tracking, dragging,
                  holdDelay, holdTimer, swipeThreshold, holdFired, playerAttack, hitRect);
    RAVLEX_METHODS(Start, Update, SetEnabled, ResetPad, EvaluateVerticalSwipe);
}
