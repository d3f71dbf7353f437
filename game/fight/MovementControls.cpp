// MovementControls: the direction pad (buttons found by a ray under the finger), the floating joystick (follows the
// finger, drags its base, fades when untouched), the fixed joystick, and the settings panel that picks the control.
#include "game/fight/MovementControls.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerLookups.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/SettingsManager.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <cstring>

namespace game {

// Helpers named apart: the build joins several of the folder's files into one unit.
using namespace player_lookups;

namespace {

// The phases the controls act on. A touch reporting any other phase leaves the last direction
// standing, so a finger that neither moves nor lifts keeps steering.
constexpr int32_t kControlBegan = 0;
constexpr int32_t kControlMoved = 1;
constexpr int32_t kControlEnded = 3;
constexpr int32_t kControlCancelled = 4;
// The ray starts this far before the screen, so every button of the pad lies ahead of it.
constexpr float kPadRayDepth = -400.0f;
// Depth of a dragged joystick's parts, in front of the fight's sprites.
constexpr float kHeldDepth = -700.0f;
// Side of the square around the base, in world units: a press up to 43 units from its centre on
// both axes takes the stick.
constexpr float kJoystickHitSize = 86.0f;
constexpr float kJoystickFadeSeconds = 0.25f;

// Compares raw screen pixels, before the content scale is applied. The middle itself is outside:
// on a screen 1000 wide, x 499 belongs to the controls and x 500 does not.
bool InControlHalf(const TavixEngine::TouchPoint& touch)
{
    return touch.GetPosition().x < static_cast<float>(TavixEngine::Screen::get_width()) * 0.5f;
}

float ControlContentScale()
{
    return ravlex::NullCheck(GameServices::Instance()->GetDisplayProfile())->GetContentScale();
}

TavixEngine::Vector2 ControlWorldPoint(const TavixEngine::TouchPoint& touch)
{
    const float scale = ControlContentScale();
    // Pixel (300, 200) at scale 2 becomes world point (150, 100).
    return {touch.GetPosition().x / scale, touch.GetPosition().y / scale};
}

float ControlLength(TavixEngine::Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Zero stays zero.
TavixEngine::Vector2 ControlNormalised(TavixEngine::Vector2 v)
{
    const float length = ControlLength(v);
    // Negated rather than written as length <= 0, so a length that is not a number also ends in
    // zero instead of spreading through the division.
    if (!(length > 0.0f))
        return {0, 0};
    return {v.x / length, v.y / length};
}

bool ControlNameIs(ravlex::String* name, const char* text)
{
    // A null name matches no text, so callers may pass a name that was never set.
    return name != nullptr && ravlex::StringToUtf8(name) == text;
}

TavixEngine::Vector2 PlanarPosition(TavixEngine::GameObject* object)
{
    // Depth is dropped here, so whoever moves a part with PlaceAt has to supply its z again.
    const TavixEngine::Vector3 p = TransformOfObject(object)->GetPosition();
    return {p.x, p.y};
}

void PlaceAt(TavixEngine::GameObject* object, TavixEngine::Vector2 at, float z)
{
    TransformOfObject(object)->SetPosition({at.x, at.y, z});
}

void ShowParts(TavixEngine::GameObject* knob, TavixEngine::GameObject* base, bool shown)
{
    // Only the renderers are switched. The objects keep their positions, which the floating
    // joystick goes on reading while hidden.
    Need(RendererOf(Need(knob)))->set_enabled(shown);
    Need(RendererOf(Need(base)))->set_enabled(shown);
}

ravlex::ArrayOf<ravlex::String*>* LabelArray(const char* a, const char* b, const char* c)
{
    // Three labels for the three columns of the settings grids. Their order matters, as the chosen
    // cell's index is what gets stored.
    auto* labels = ravlex::NewArray<ravlex::String*>(3);
    (*labels)[0] = ravlex::StringNew(a);
    (*labels)[1] = ravlex::StringNew(b);
    (*labels)[2] = ravlex::StringNew(c);
    return labels;
}

// The stored second option and the panel's grid cell swap 1 and 2; 0 stays.
int32_t SwapOptionCell(int32_t value)
{
    // The swap undoes itself, so one function serves both loading and saving: a stored 2 shows as
    // cell 1, and cell 1 is saved as 2. A value outside 0 to 2 becomes 0.
    return value == 2 ? 1 : value == 1 ? 2 : 0;
}

} // namespace

// [MovementControl]

TavixEngine::Vector2 MovementControl::GetDirection()
{
    // The base has no input of its own: only the three controls give a direction.
    return {0, 0};
}

int32_t MovementControl::GetKind()
{
    // No kind: the pad answers 0, the floating joystick 1 and the fixed one 2.
    return -1;
}

ravlex::String* MovementControl::GetName()
{
    // Set by the control's own Start, so it should not be relied on before that has run.
    return controlName;
}

// The anchor is optional, and an object without one is left as it is. The camera is read once, at
// the call, so an instance set afterwards does not reach the anchor from here.
void MovementControl::AttachToToolkitCamera()
{
    auto* anchor = ComponentOn<sp2dCameraAnchor>(ObjectOf(this));
    if (TavixEngine::Alive(anchor))
        anchor->toolkitCamera = sp2dCamera::s_instance;
}

// [DirectionPad]

DirectionPad::DirectionPad() : lastHitName(ravlex::StringEmpty()) {}

void DirectionPad::Start()
{
    // The steering finger must be reported while another finger is down elsewhere on the screen.
    TavixEngine::Input::set_multiTouchEnabled(true);
    controlName = ravlex::StringNew(names::kPadName);
    direction = {0, 0};
    for (const char* name : names::kDirectionNames)
        PlaceButton(ravlex::StringNew(name));
    AttachToToolkitCamera();
}

// Scales the button's present position and collider in place, so it must run once for a button: a
// second call would scale the already scaled values again.
void DirectionPad::PlaceButton(ravlex::String* directionName)
{
    // The button is looked up as a child path beginning with this object's own name, so renaming
    // the pad or a button in the scene has to keep that path matching the direction names.
    const std::string path = ravlex::StringToUtf8(ObjectOf(this)->get_name()) + names::kPathSeparator +
                             ravlex::StringToUtf8(ravlex::NullCheck(directionName));
    TavixEngine::GameObject* button = Need(TavixEngine::GameObject::Find(ravlex::StringNew(path.c_str())));
    auto* collider = Need(ComponentOn<TavixEngine::BoxCollider>(button));
    const TavixEngine::Vector2 reference =
        ravlex::NullCheck(GameServices::Instance()->GetDisplayProfile())->GetReferenceSize();
    TavixEngine::Transform* transform = TransformOfObject(button);
    const TavixEngine::Vector3 at = transform->GetLocalPosition();
    // The layout is stretched from the reference size to the real screen on each axis separately:
    // with a reference 500 wide and a screen 1000 wide, x 100 moves to 200. Depth is flattened to
    // 0.
    transform->SetLocalPosition({at.x * static_cast<float>(TavixEngine::Screen::get_width()) / reference.x,
                                 at.y * static_cast<float>(TavixEngine::Screen::get_height()) / reference.y, 0});
    // The touch area follows the content scale, not the screen ratio used for the position: at
    // scale 2 a box of 40 by 40 becomes 80 by 80.
    const float scale = ControlContentScale();
    const TavixEngine::Vector3 size = collider->get_size();
    collider->set_size({size.x * scale, size.y * scale, size.z * scale});
}

void DirectionPad::Update()
{
    // Touches are taken in list order and all write the same direction, so with two active fingers
    // in the control half the later one decides.
    const int32_t count = TavixEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (!InControlHalf(touch))
            continue;
        const int32_t phase = touch.GetPhase();
        if (phase == kControlEnded || phase == kControlCancelled) {
            direction = {0, 0};
            continue;
        }
        if (phase != kControlBegan && phase != kControlMoved)
            continue;
        TavixEngine::RaycastHit hit{};
        // From the touch's world point, as the sticks take it: a pixel on a screen of scale 2 is half a unit, so a
        // ray from the pixel itself missed every button there.
        const TavixEngine::Vector2 point = ControlWorldPoint(touch);
        const TavixEngine::Vector3 origin{point.x, point.y, kPadRayDepth};
        // The ray follows the pad's own forward axis, so turning the pad's object turns the ray
        // with it.
        const TavixEngine::Vector3 forward = TransformOf(this)->GetForwardAxis();
        if (!TavixEngine::Physics::RaycastOriginDirectionHit(origin, forward, &hit) ||
            !TavixEngine::Alive(hit.get_collider())) {
            // A finger that slides off the buttons stops the movement without having to lift.
            direction = {0, 0};
            continue;
        }
        lastHitName = hit.get_collider()->get_name();
        // The vertical and horizontal chains each clear their axis when the name is not theirs.
        // Sliding from right to up therefore gives (0, 1), not a leftover (1, 1), and a collider
        // with an unknown name gives zero.
        if (ControlNameIs(lastHitName, names::kDirUp))
            SetY(1);
        else if (ControlNameIs(lastHitName, names::kDirDown))
            SetY(-1);
        else
            SetY(0);
        if (ControlNameIs(lastHitName, names::kDirRight))
            SetX(1);
        else if (ControlNameIs(lastHitName, names::kDirLeft))
            SetX(-1);
        else
            SetX(0);
        // A diagonal's name matched neither chain above, so both axes are 0 by now and the pair is
        // set whole. This has to stay after the chains, which would otherwise wipe it.
        if (ControlNameIs(lastHitName, names::kDirUpLeft))
            direction = {-0.75f, 0.75f};
        else if (ControlNameIs(lastHitName, names::kDirDownLeft))
            direction = {-0.75f, -0.75f};
        else if (ControlNameIs(lastHitName, names::kDirUpRight))
            direction = {0.75f, 0.75f};
        else if (ControlNameIs(lastHitName, names::kDirDownRight))
            direction = {0.75f, -0.75f};
    }
}

void DirectionPad::SetX(float x)
{
    direction.x = x;
}

void DirectionPad::SetY(float y)
{
    direction.y = y;
}

TavixEngine::Vector2 DirectionPad::Direction()
{
    return GetDirection();
}

TavixEngine::Vector2 DirectionPad::GetDirection()
{
    // Returned as set, not normalised: a diagonal of 0.75 and 0.75 has a length of about 1.06,
    // where a straight direction has 1. Both joysticks return unit length or zero.
    return direction;
}

int32_t DirectionPad::GetKind()
{
    return 0;
}

// [FixedJoystick]

void FixedJoystick::Start()
{
    TavixEngine::Input::set_multiTouchEnabled(true);
    controlName = ravlex::StringEmpty();
}

void FixedJoystick::Update()
{
    // Shared by the finger's lift and by the empty touch list. The origin is left alone, since the
    // next press sets it anew.
    const auto release = [this] {
        trackedFinger = -1;
        active = false;
        output = {0, 0};
    };
    const int32_t count = TavixEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (!InControlHalf(touch))
            continue;
        // Stored for every touch in the control half, whatever its phase, because Recentre uses
        // the last point between updates.
        touchPos = ControlWorldPoint(touch);
        const int32_t phase = touch.GetPhase();
        if (phase == kControlBegan) {
            // No hit test here: the stick starts wherever in the control half the finger lands.
            origin = touchPos;
            trackedFinger = touch.GetId();
            active = true;
        } else if (trackedFinger != -1) {
            // Moves count only after a press that began in the control half, as before that there
            // is no origin to measure from.
            if (phase == kControlMoved) {
                const float scale = ControlContentScale();
                const TavixEngine::Vector2 d{touchPos.x - origin.x, touchPos.y - origin.y};
                const float length = Length(d.x, d.y);
                // Between the two limits the output keeps its last value. With a dead zone of 10,
                // a maximum radius of 20 and scale 2, a drag of 8 gives zero, one of 30 changes
                // nothing and one of 41 becomes the output.
                if (length <= deadZone)
                    output = {0, 0};
                if (length > maxRadius * scale)
                    output = d;
                // Far enough from the screen's corner, the stick comes under the finger.
                const float reach = Length((origin.x + recentreOffset.x) * scale, (origin.y + recentreOffset.y) * scale);
                // Both distances run from the screen's corner, not from the origin. With origin
                // (100, 0), offset (20, 0) and scale 1 the reach is 120, so a finger at (125, 0)
                // takes the origin along. The output was already measured from the old origin.
                if (Length(touchPos.x, touchPos.y) >= reach)
                    origin = touchPos;
            } else if (phase == kControlEnded || phase == kControlCancelled) {
                release();
            }
        }
    }
    // Also catches a finger that slid over the middle and lifted there, whose end the half test
    // above skipped.
    if (count == 0)
        release();
}

// Moves the origin under the last touch on the named axis or on both; another name, or null, does
// nothing. The output stays as it is until the next move.
void FixedJoystick::Recentre(ravlex::String* axis)
{
    if (ControlNameIs(axis, names::kAxisY))
        origin.y = touchPos.y;
    else if (ControlNameIs(axis, names::kAxisX))
        origin.x = touchPos.x;
    else if (ControlNameIs(axis, names::kAxisBoth))
        origin = touchPos;
}

float FixedJoystick::Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

TavixEngine::Vector2 FixedJoystick::Direction()
{
    return GetDirection();
}

TavixEngine::Vector2 FixedJoystick::GetDirection()
{
    // How far the finger was dragged is lost on purpose of direction alone: (30, 40) gives (0.6,
    // 0.8).
    return ControlNormalised(output);
}

int32_t FixedJoystick::GetKind()
{
    return 2;
}

// [FloatingJoystick]

void FloatingJoystick::Start()
{
    TavixEngine::Input::set_multiTouchEnabled(true);
    // The rest point is the neutral position: the direction is always the knob's offset from it,
    // so it must be set before anything reads the direction.
    rest = PlanarPosition(Need(knob));
    trackedFinger = -1;
    active = false;
    hitRect = ComputeHitRect();
    controlName = ravlex::StringNew(names::kJoystickName);
    const bool small = GameServices::Instance()->GetScreenClass() == 4;
    // The radius exceeds the dead zone on both settings, 8 over 5 and 15 over 10, so the knob can
    // give a direction before the base begins to follow.
    radius = small ? 8.0f : 15.0f;
    deadZone = small ? 5.0f : 10.0f;
    // Starting full keeps the joystick visible for the first quarter of a second.
    fadeTimer = kJoystickFadeSeconds;
}

void FloatingJoystick::Update()
{
    const int32_t count = TavixEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i) {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (!InControlHalf(touch))
            continue;
        // Refilled in any phase, so the joystick does not fade under a finger that is held still.
        fadeTimer = kJoystickFadeSeconds;
        const TavixEngine::Vector2 w = ControlWorldPoint(touch);
        const int32_t phase = touch.GetPhase();
        if (phase == kControlBegan) {
            ShowParts(knob, base, true);
            // The base comes to the finger and the hit square is rebuilt around it before the test
            // below, which the press then passes. Without floating, the press has to land in the
            // square around the base.
            if (floating) {
                PlaceAt(Need(base), w, 0);
                rest = w;
                PlaceAt(Need(knob), rest, TransformOfObject(Need(knob))->GetPosition().z);
                hitRect = ComputeHitRect();
            }
            if (hitRect.ContainsPoint(w)) {
                trackedFinger = touch.GetId();
                active = true;
                // The press point becomes neutral even when it is off the base's centre, so a
                // press alone gives no direction.
                rest = w;
                PlaceAt(Need(knob), rest, TransformOfObject(Need(knob))->GetPosition().z);
            }
        } else if (trackedFinger != -1) {
            if (phase == kControlEnded || phase == kControlCancelled) {
                trackedFinger = -1;
                // Returning the knob to rest is what zeroes the direction, as GetDirection reads
                // the objects' positions.
                PlaceAt(Need(knob), rest, TransformOfObject(Need(knob))->GetPosition().z);
                active = false;
            } else if (phase == kControlMoved) {
                PlaceAt(Need(knob), w, TransformOfObject(Need(knob))->GetPosition().z);
                const TavixEngine::Vector2 at = PlanarPosition(knob);
                const TavixEngine::Vector2 d{at.x - rest.x, at.y - rest.y};
                const float length = Length(d.x, d.y);
                // With radius 15 and the base and rest at (0, 0), a knob at (30, 0) is clamped to
                // (15, 0), and the base moves by the remaining 15 to (15, 0). Rest moves there
                // too, leaving the knob exactly one radius away, so the direction holds.
                if (length > radius) {
                    // The base follows by what the knob is past its reach.
                    const TavixEngine::Vector2 clamped{d.x * radius / length, d.y * radius / length};
                    const TavixEngine::Vector2 from = PlanarPosition(Need(base));
                    PlaceAt(base, {from.x + d.x - clamped.x, from.y + d.y - clamped.y}, kHeldDepth);
                    rest = PlanarPosition(base);
                }
                moved = true;
            }
        }
    }
    // The same reset as a lift, repeated on each frame without touches, for a finger whose end was
    // reported outside the control half.
    if (count == 0) {
        trackedFinger = -1;
        PlaceAt(Need(knob), rest, TransformOfObject(Need(knob))->GetPosition().z);
        active = false;
    }
    // The placements above pass the knob's own depth through; this one brings it forward after
    // them all.
    PlaceAt(Need(knob), PlanarPosition(knob), kHeldDepth);
    // Runs after the touches, so one from this frame has already refilled the timer. Counting
    // stops once it is below zero, and the parts then stay hidden until the next press.
    if (fadeTimer >= 0)
        fadeTimer -= TavixEngine::Time::get_deltaTime();
    if (fadeTimer < 0)
        ShowParts(knob, base, false);
}

void FloatingJoystick::SetFloating(bool enabled)
{
    // Takes effect at the next press, the one place where Update reads it.
    floating = enabled;
}

TavixEngine::Rect FloatingJoystick::ComputeHitRect()
{
    // A base at (100, 100) gives a square from (57, 57) to (143, 143). The result is a copy, so it
    // has to be computed again after the base moves.
    const TavixEngine::Vector2 centre = PlanarPosition(Need(base));
    TavixEngine::Rect rect{};
    rect.Set(centre.x - kJoystickHitSize / 2, centre.y - kJoystickHitSize / 2, kJoystickHitSize, kJoystickHitSize);
    return rect;
}

float FloatingJoystick::Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

TavixEngine::Vector2 FloatingJoystick::Direction()
{
    return GetDirection();
}

TavixEngine::Vector2 FloatingJoystick::GetDirection()
{
    const TavixEngine::Vector2 at = PlanarPosition(Need(knob));
    const TavixEngine::Vector2 d{at.x - rest.x, at.y - rest.y};
    // The limit itself still counts as neutral: with a dead zone of 10, an offset of (10, 0) gives
    // zero and (12, 0) gives (1, 0).
    if (Length(d.x, d.y) <= deadZone)
        return {0, 0};
    return ControlNormalised(d);
}

int32_t FloatingJoystick::GetKind()
{
    return 1;
}

// [ControlSettingsPanel]

void ControlSettingsPanel::Start()
{
    settingsManager = Need(GameServices::Instance()->GetOrCreateManager<SettingsManager>());
    settings = ravlex::NullCheck(settingsManager->GetSettings());
    // The choices are working copies: the grids change them freely, and the record is written only
    // when the button is pressed.
    kindChoice = settings->controlScheme;
    optionChoice = SwapOptionCell(settings->optionMode);
    // Built once and kept, so drawing the panel does not allocate label arrays on each call.
    kindLabels = LabelArray(names::kKindLabel0, names::kKindLabel1, names::kKindLabel2);
    optionLabels = LabelArray(names::kOptionLabel0, names::kOptionLabel1, names::kOptionLabel2);
}

void ControlSettingsPanel::OnGUI()
{
    TavixEngine::Rect optionRect{}, kindRect{}, applyRect{};
    // Three rows without gaps: options from 5 to 45, kinds from 45 to 85, and the button from 85.
    optionRect.Set(5, 5, 460, 40);
    kindRect.Set(5, 45, 460, 40);
    applyRect.Set(10, 85, 100, 40);
    // The grid takes the current cell and returns the chosen one, so it must be assigned back for
    // the choice to last until the next call.
    optionChoice = TavixEngine::GUI::ChoiceGridTexts(optionRect, optionChoice, optionLabels, 3);
    kindChoice = TavixEngine::GUI::ChoiceGridTexts(kindRect, kindChoice, kindLabels, 3);
    if (!TavixEngine::GUI::ButtonText(applyRect, ravlex::StringNew(names::kApplyLabel)))
        return;
    SettingsRecord* record = ravlex::NullCheck(settings);
    record->controlScheme = kindChoice;
    record->optionMode = SwapOptionCell(optionChoice);
    // The record is complete before it is handed over, and the flow gets the manager only after
    // that, with the menu closed last.
    Need(settingsManager)->SetSettings(record);
    TavixEngine::Debug::LogInfo(ravlex::StringNew(names::kSettingsAppliedLog));
    GameFlowManager* flow = Need(ComponentNamed<GameFlowManager>(names::kGameFlowObjectName));
    flow->SetSettingsManager(settingsManager);
    flow->ClosePauseMenu();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MovementControl, "Assembly-CSharp.dll", "TavixGame", "MovementControl")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // A new field that holds a reference belongs in this list as well, so the collector sees it.
    RAVLEX_FIELDS(controlName);
    RAVLEX_METHODS(GetDirection, GetKind, GetName, AttachToToolkitCamera);
}

RAVLEX_DEFINE_CLASS(game::DirectionPad, "Assembly-CSharp.dll", "TavixGame", "DirectionPad")
{
    b.Parent<game::MovementControl>();
    RAVLEX_FIELDS(direction, lastHitName);
    RAVLEX_METHODS(Start, Update, SetX, SetY, PlaceButton, Direction, GetDirection, GetKind);
}

RAVLEX_DEFINE_CLASS(game::FixedJoystick, "Assembly-CSharp.dll", "TavixGame", "FixedJoystick")
{
    b.Parent<game::MovementControl>();
    // The maximum radius, dead zone and recentre offset are read above but never assigned there,
    // so they must hold their values before the first Update.
    RAVLEX_FIELDS(origin, touchPos, output, maxRadius, deadZone, recentreOffset, trackedFinger, active);
    RAVLEX_METHODS(Start, Update, Recentre, Length, Direction, GetDirection, GetKind);
}

RAVLEX_DEFINE_CLASS(game::FloatingJoystick, "Assembly-CSharp.dll", "TavixGame", "FloatingJoystick")
{
    b.Parent<game::MovementControl>();
    // The knob and base must be set before Start, which reads both positions. Start overwrites the
    // radius and dead zone, so values given to them earlier do not last.
    RAVLEX_FIELDS(knob, base, rest, trackedFinger, active, hitRect, radius, deadZone, floating, fadeTimer, moved);
    RAVLEX_METHODS(Start, Update, SetFloating, ComputeHitRect, Length, Direction, GetDirection, GetKind);
}

RAVLEX_DEFINE_CLASS(game::ControlSettingsPanel, "Assembly-CSharp.dll", "TavixGame", "ControlSettingsPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(settingsManager, settings, kindLabels, optionLabels, kindChoice, optionChoice);
    RAVLEX_METHODS(Start, OnGUI);
}
