// TouchZones: the left half's swipes and double taps, the right half's charged power and the attack pad, each read
// from the frame's raw touches.
#include "game/fight/TouchZones.h"

#include "game/fight/Abilities.h"
#include "game/fight/FightHud.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerLookups.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game {

// Helpers named apart: the build joins several of the folder's files into one unit.
using namespace player_lookups;

namespace {

// These are the values GetPhase is compared with. Between a press and its end a finger reports
// moved or stationary: the left zone judges swipes on moved frames, the attack pad counts its hold
// on stationary ones.
constexpr int32_t kTouchBegan = 0;
constexpr int32_t kTouchMoved = 1;
constexpr int32_t kTouchStationary = 2;
constexpr int32_t kTouchEnded = 3;
constexpr int32_t kTouchCancelled = 4;

// The middle belongs to neither half.
float ZoneMiddle()
{
    // The width becomes a float before it is halved, so an odd width keeps its half pixel: 1001
    // gives 500.5.
    return static_cast<float>(TavixEngine::Screen::get_width()) * 0.5f;
}
bool InLeftHalf(const TavixEngine::TouchPoint& touch)
{
    return touch.GetPosition().x < ZoneMiddle();
}
bool InRightHalf(const TavixEngine::TouchPoint& touch)
{
    return touch.GetPosition().x > ZoneMiddle();
}




// Screen pixels per world unit: pixels are divided by it to get world units, and world units
// multiplied by it to get pixels. It is read from the display profile at each call.
float ZoneContentScale()
{
    return ravlex::NullCheck(GameServices::Instance()->GetDisplayProfile())->GetContentScale();
}

// The fighter is looked up by object name at each move instead of being kept, so no stored pointer
// can go stale between fights.
void ZoneMoveFighter(const char* direction)
{
    Need(ComponentNamed<PlayerFighter>(names::kPlayerObjectName))->MoveToSide(ravlex::StringNew(direction));
}



} // namespace

// [LeftTouchZone]

void LeftTouchZone::Start()
{
    // The serialized speed is scaled in place, so this must run once only: 400 at a content scale
    // of 2 becomes 800 pixels per second. The distance below is already in pixels for its screen
    // class and is not scaled.
    minSwipeSpeed *= ZoneContentScale();
    const int32_t screenClass = GameServices::Instance()->GetScreenClass();
    minSwipeDistance = screenClass == 4 ? 80.0f : screenClass == 1 ? 60.0f : 120.0f;
}

void LeftTouchZone::Update()
{
    // Nothing is cleared while input is off; the tracked finger and the start point stay as they
    // were.
    if (!inputEnabled)
        return;
    const float now = TavixEngine::Time::get_time();
    // A swipe disarms the zone, and after a second it is armed again even if the finger has never
    // left the screen. SetSwipeArmed(false) relies on the same timer.
    if (now - lastSwipeTime > 1.0f)
        swipeArmed = true;
    const int32_t count = TavixEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (!InLeftHalf(touch))
            continue;
        const int32_t phase = touch.GetPhase();
        if (phase == kTouchBegan) {
            // A press sets the origin that both distance and speed are measured from. It also arms
            // the zone at once, so two quick flicks within the same second both count.
            trackedFinger = touch.GetId();
            touching = true;
            startX = touch.GetPosition().x;
            startY = touch.GetPosition().y;
            speedStartX = startX;
            startTime = now;
            swipeArmed = true;
        } else if (trackedFinger != -1) {
            if (phase == kTouchMoved) {
                EvaluateSwipe(touch.GetPosition());
            } else if (phase == kTouchEnded || phase == kTouchCancelled) {
                // The swipe is judged before the finger is forgotten, since a short flick may pass
                // the thresholds only at its last position.
                EvaluateSwipe(touch.GetPosition());
                trackedFinger = -1;
                touching = false;
                swipeArmed = true;
            }
        }
    }
    // With no touches left, tracking ends even if no end phase was seen in this half.
    if (count == 0) {
        trackedFinger = -1;
        touching = false;
    }
}

// A swipe must be both fast and long enough. Speed is the average since the press: from x 200 at
// 2.0 s to x 320 at 2.1 s is 120 pixels at 1200 per second, which moves right when the minimums
// are 80 and 800.
void LeftTouchZone::EvaluateSwipe(TavixEngine::Vector2 position)
{
    const float now = TavixEngine::Time::get_time();
    lastSpeed = (position.x - speedStartX) / (now - startTime);
    // Written as a negated comparison so that a NaN speed, from no distance over no time, is
    // turned away as well.
    if (!swipeArmed || !(std::fabs(lastSpeed) > minSwipeSpeed))
        return;
    const float dx = position.x - startX;
    const char* direction = nullptr;
    // The sign of the distance picks the side. A left swipe that is not allowed leaves direction
    // null, so it neither disarms the zone nor restarts the one-second timer.
    if (dx > minSwipeDistance)
        direction = names::kMoveRight;
    else if (dx < -minSwipeDistance && leftSwipeAllowed)
        direction = names::kMoveLeft;
    if (direction == nullptr)
        return;
    // Disarming keeps later moved frames of the same drag from sending the fighter on again.
    swipeArmed = false;
    lastSwipeTime = now;
    ZoneMoveFighter(direction);
}

void LeftTouchZone::SetEnabled(bool enabled)
{
    inputEnabled = enabled;
}

void LeftTouchZone::SetSwipeArmed(bool armed)
{
    swipeArmed = armed;
    // Stamping the time makes the disarming last about a second; without it, an old lastSwipeTime
    // would let the next Update arm the zone again. A new press in the left half ends it sooner.
    if (!armed)
        lastSwipeTime = TavixEngine::Time::get_time();
}

void LeftTouchZone::SetLeftSwipeAllowed(bool allowed)
{
    leftSwipeAllowed = allowed;
}

void LeftTouchZone::OnTap()
{
    const float now = TavixEngine::Time::get_time();
    // The time is stored after a switch too, so taps at 1.0, 1.2 and 1.4 s switch at the second
    // and again at the third.
    if (now - lastTapTime < 0.25f)
        ZoneMoveFighter(names::kMoveSwitch);
    lastTapTime = now;
}

// [RightTouchZone]

void RightTouchZone::Start()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    TavixEngine::GameObject* effect = ChildOrNamed(this, names::kChargeEffectObjectName);
    chargeEffect = ComponentOn<sp2dSpriteAnimator>(effect);
    // A sprite that plays its library's clips makes its animator when first asked.
    if (!TavixEngine::Alive(chargeEffect))
    {
        sp2dAnimatedSprite* sprite = ComponentOn<sp2dAnimatedSprite>(effect);
        if (TavixEngine::Alive(sprite))
            chargeEffect = sprite->get_Animator();
    }
    // An effect with neither an animator nor an animated sprite fails here, at the start, rather
    // than during a hold.
    Need(chargeEffect)->Halt();
}

// One clock, holdTime, runs through two stages. Past 0.3 s of charging the effect starts, and past
// 0.7 s in total, about 0.4 s later, the selected power is used. The effect has to be still
// running at that point; halting it earlier cancels the power.
void RightTouchZone::Update()
{
    // Shared by a lifted finger and by a frame without touches. It zeroes the clock, so each new
    // hold starts from nothing.
    const auto release = [this] {
        trackedFinger = -1;
        touching = false;
        holdTime = 0;
        HideChargeEffect();
        charging = false;
    };
    const int32_t count = TavixEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (!InRightHalf(touch))
            continue;
        const int32_t phase = touch.GetPhase();
        if (phase == kTouchBegan) {
            trackedFinger = touch.GetId();
            touching = true;
            charging = true;
        } else if ((phase == kTouchEnded || phase == kTouchCancelled) && trackedFinger != -1) {
            release();
        }
    }
    if (count == 0)
        release();
    // This stage stands before the charging stage so that the frame which starts the effect adds
    // its time only once.
    if (Need(chargeEffect)->get_IsRunning()) {
        holdTime += TavixEngine::Time::get_deltaTime();
        if (holdTime > 0.7f) {
            // The effect is halted before the power is used, so the next frame does not enter this
            // branch and use it again.
            HideChargeEffect();
            Need(ComponentNamed<FightHud>(names::kTouchControlsObjectName))->UseSelectedPower();
        }
    }
    if (charging && inputEnabled) {
        holdTime += TavixEngine::Time::get_deltaTime();
        if (holdTime > 0.3f) {
            // Cleared before the effect is tried: if ShowChargeEffect declines, it is not tried
            // again until charging is set anew.
            charging = false;
            ShowChargeEffect();
        }
    }
}

// The flag gates only the charging stage. Touches are still tracked, and an effect already running
// can still reach 0.7 s and use the power.
void RightTouchZone::SetEnabled(bool enabled)
{
    inputEnabled = enabled;
}

void RightTouchZone::BeginCharge()
{
    charging = true;
}

// The finger stays tracked, but with charging off the hold does not start over until a new press
// or BeginCharge.
void RightTouchZone::CancelCharge()
{
    holdTime = 0;
    HideChargeEffect();
    charging = false;
}

void RightTouchZone::ShowChargeEffect()
{
    // A running clip is left alone, as starting it again would send it back to its beginning.
    // While an ability is active no charge is shown, and so no power follows from the hold.
    if (Need(chargeEffect)->get_IsRunning())
        return;
    AbilityManager* abilities = Need(ComponentNamed<AbilityManager>(names::kGameFlowObjectName));
    if (abilities->GetActive() != nullptr)
        return;
    auto* object = Need(AsClass<TavixEngine::GameObject>(chargeEffect->GetGameObject()));
    Need(AsClass<TavixEngine::Renderer>(object->get_renderer()))->set_enabled(true);
    chargeEffect->StartDefaultClip();
}

// Halting stops the clip and the renderer is switched off separately; ShowChargeEffect reverses
// both.
void RightTouchZone::HideChargeEffect()
{
    Need(chargeEffect)->Halt();
    auto* object = Need(AsClass<TavixEngine::GameObject>(chargeEffect->GetGameObject()));
    Need(AsClass<TavixEngine::Renderer>(object->get_renderer()))->set_enabled(false);
}

// [AttackTouchPad]

namespace {

TavixEngine::Transform* PadTransformOf(sp2dBaseSprite* sprite)
{
    return TransformOf(Need(sprite));
}

// The knob at the world x and y and at a depth in front of the pad it belongs to: at rest just before the base, held
// in front of everything the fight draws.
void PadPlaceKnob(sp2dBaseSprite* knob, float x, float y, float depth)
{
    TavixEngine::Transform* transform = PadTransformOf(knob);
    // The world position goes first, because the local position read afterwards must already hold
    // the new x and y. Only its z is then replaced, which makes depth relative to the parent.
    transform->SetPosition({x, y, transform->GetPosition().z});
    TavixEngine::Vector3 local = transform->GetLocalPosition();
    local.z = depth;
    transform->SetLocalPosition(local);
}

} // namespace

void AttackTouchPad::Start()
{
    knob = Need(ComponentOn<sp2dBaseSprite>(ChildOrNamed(this, names::kPadKnobObjectName)));
    const TavixEngine::Vector3 rest = PadTransformOf(knob)->GetPosition();
    restX = rest.x;
    restY = rest.y;
    padBase = ComponentOn<sp2dBaseSprite>(ChildOrNamed(this, names::kPadBaseObjectName));
    playerAttack = ComponentNamed<PlayerAttack>(names::kPlayerObjectName);
    TavixEngine::Transform* own = TransformOf(this);
    const TavixEngine::Vector3 at = own->GetPosition();
    // Puts the pad 75 world units from the right edge: 1920 pixels at a content scale of 2 are 960
    // units, so x becomes 885.
    own->SetPosition({static_cast<float>(TavixEngine::Screen::get_width()) / ZoneContentScale() - 75.0f, at.y, at.z});
}

void AttackTouchPad::Update()
{
    if (!inputEnabled)
        return;
    DisplayProfile* display = ravlex::NullCheck(GameServices::Instance()->GetDisplayProfile());
    const int32_t count = TavixEngine::Input::get_touchCount();
    // The grab: a press on the right half, the pad brought under the finger in the lower right.
    for (int32_t i = 0; i < count; ++i) {
        // One finger at a time: while one is held, further presses are not looked at.
        if (trackedFinger != -1)
            break;
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (!InRightHalf(touch) || touch.GetPhase() != kTouchBegan)
            continue;
        const TavixEngine::Vector2 world = display->ScreenToWorld(touch.GetPosition().x, touch.GetPosition().y);
        // Called for a right-half press wherever it lands, before it is known whether the pad is
        // hit.
        Need(playerAttack)->BeginAbilityIfReady();
        TavixEngine::Transform* knobTransform = PadTransformOf(knob);
        TavixEngine::Transform* baseTransform = PadTransformOf(padBase);
        if (world.x > 300 && world.y < 250) {
            PadPlaceKnob(knob, world.x, world.y, -700);
            baseTransform->SetPosition({world.x, world.y, baseTransform->GetPosition().z});
            const TavixEngine::Vector3 moved = knobTransform->GetPosition();
            // The new place becomes the rest point, which ResetPad and the 5-unit drag test use
            // from now on.
            restX = moved.x;
            restY = moved.y;
        }
        const TavixEngine::Vector3 base = baseTransform->GetPosition();
        // A square of 32 units centred on the base: with the base at (400, 100) it spans 384 to
        // 416 and 84 to 116. A pad just moved under the finger is hit at its centre.
        hitRect = TavixEngine::Rect{base.x - 16, base.y - 16, 32, 32};
        if (hitRect.ContainsPoint(world)) {
            // Keeps the knob from jumping when it is grabbed off its centre: the follow below adds
            // this offset to the finger's height.
            grabOffsetY = knobTransform->GetPosition().y - world.y;
            trackedFinger = touch.GetId();
            tracking = true;
            dragging = false;
            holdTimer = holdDelay;
        }
    }
    // The follow of the finger that holds the pad.
    if (trackedFinger != -1) {
        bool present = false;
        TavixEngine::TouchPoint held{};
        for (int32_t i = 0; i < count && !present; ++i) {
            const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
            // A finger that slides into the left half counts as gone, just like one that is no
            // longer reported.
            if (InRightHalf(touch) && touch.GetId() == trackedFinger) {
                held = touch;
                present = true;
            }
        }
        if (present) {
            const TavixEngine::Vector2 world = display->ScreenToWorld(held.GetPosition().x, held.GetPosition().y);
            if (std::fabs(restY - world.y) > 5) {
                dragging = true;
                // The swipe is judged before the knob moves, since it compares the finger with
                // where the knob was last placed. Moving the knob first would leave only the grab
                // offset to measure.
                EvaluateVerticalSwipe(held.GetPosition().y);
                PadPlaceKnob(knob, PadTransformOf(knob)->GetPosition().x, world.y + grabOffsetY, 0);
            }
            // A swipe has ended the press: the same finger's end in this frame is no second attack.
            if (trackedFinger != -1) {
                const int32_t phase = held.GetPhase();
                if (phase == kTouchCancelled) {
                    ResetPad();
                    Need(playerAttack)->StopAbility();
                } else if (phase == kTouchStationary) {
                    // The countdown runs on stationary frames only and pauses while the finger
                    // moves. From 0.1 s with frames of 0.03 s it reaches -0.02 on the fourth, and
                    // holdFired then limits the hold to one attack.
                    holdTimer -= TavixEngine::Time::get_deltaTime();
                    if (holdTimer < 0 && !holdFired) {
                        Need(playerAttack)->Attack(0);
                        holdFired = true;
                    }
                } else if (phase == kTouchEnded) {
                    // A short tap attacks on release; a press whose hold attack has gone off only
                    // stops the ability.
                    if (!holdFired)
                        Need(playerAttack)->Attack(0);
                    Need(playerAttack)->StopAbility();
                    ResetPad();
                }
            }
        } else {
            // A finger lost without an end phase in this half is treated as a released tap.
            Need(playerAttack)->Attack(0);
            Need(playerAttack)->StopAbility();
            ResetPad();
        }
    }
    const TavixEngine::Vector3 at = PadTransformOf(knob)->GetPosition();
    // Whichever depth was set above, an enabled frame ends with the knob at local depth -700, its
    // x and y unchanged.
    PadPlaceKnob(knob, at.x, at.y, -700);
}

void AttackTouchPad::SetEnabled(bool enabled)
{
    inputEnabled = enabled;
}

// Makes the pad ready for the next grab. It does not stop the ability, so the callers in this
// class pair it with StopAbility.
void AttackTouchPad::ResetPad()
{
    dragging = false;
    tracking = false;
    trackedFinger = -1;
    holdFired = false;
    PadPlaceKnob(knob, restX, restY, -1);
}

// The knob's height is turned into pixels to match the touch. At a content scale of 2 a knob at
// 100 stands at 200 pixels: a touch at 225 gives 25 and attack kind 1, one at 175 gives kind 2.
// Exactly 20 either way is no swipe.
void AttackTouchPad::EvaluateVerticalSwipe(float touchYPixels)
{
    const float d = touchYPixels - ZoneContentScale() * PadTransformOf(knob)->GetPosition().y;
    int32_t kind = -1;
    if (d > swipeThreshold)
        kind = 1;
    else if (d < -swipeThreshold)
        kind = 2;
    if (kind < 0)
        return;
    Need(playerAttack)->Attack(kind);
    Need(playerAttack)->StopAbility();
    // Clearing the tracked finger here is what tells Update that the press is over.
    ResetPad();
}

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
