// MovementControls: the constructors and the registrations; every other operation waits for its behaviour.
#include "game/fight/MovementControls.h"

#include "game/fight/WaitingOperation.h"
#include "game/services/SettingsManager.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(TavixEngine::Vector2, MovementControl, GetDirection, ())
GAME_WAITING(int32_t, MovementControl, GetKind, ())
GAME_WAITING(ravlex::String*, MovementControl, GetName, ())
GAME_WAITING(void, MovementControl, AttachToToolkitCamera, ())

DirectionPad::DirectionPad() : lastHitName(ravlex::StringEmpty()) {}

GAME_WAITING(void, DirectionPad, Start, ())
GAME_WAITING(void, DirectionPad, Update, ())
GAME_WAITING(void, DirectionPad, SetX, (float))
GAME_WAITING(void, DirectionPad, SetY, (float))
GAME_WAITING(void, DirectionPad, PlaceButton, (ravlex::String*))
GAME_WAITING(TavixEngine::Vector2, DirectionPad, Direction, ())
GAME_WAITING(TavixEngine::Vector2, DirectionPad, GetDirection, ())
GAME_WAITING(int32_t, DirectionPad, GetKind, ())

GAME_WAITING(void, FixedJoystick, Start, ())
GAME_WAITING(void, FixedJoystick, Update, ())
GAME_WAITING(void, FixedJoystick, Recentre, (ravlex::String*))
GAME_WAITING(float, FixedJoystick, Length, (float, float))
GAME_WAITING(TavixEngine::Vector2, FixedJoystick, Direction, ())
GAME_WAITING(TavixEngine::Vector2, FixedJoystick, GetDirection, ())
GAME_WAITING(int32_t, FixedJoystick, GetKind, ())

GAME_WAITING(void, FloatingJoystick, Start, ())
GAME_WAITING(void, FloatingJoystick, Update, ())
GAME_WAITING(void, FloatingJoystick, SetFloating, (bool))
GAME_WAITING(TavixEngine::Rect, FloatingJoystick, ComputeHitRect, ())
GAME_WAITING(float, FloatingJoystick, Length, (float, float))
GAME_WAITING(TavixEngine::Vector2, FloatingJoystick, Direction, ())
GAME_WAITING(TavixEngine::Vector2, FloatingJoystick, GetDirection, ())
GAME_WAITING(int32_t, FloatingJoystick, GetKind, ())

GAME_WAITING(void, ControlSettingsPanel, Start, ())
GAME_WAITING(void, ControlSettingsPanel, OnGUI, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::MovementControl, "Assembly-CSharp.dll", "TavixGame", "MovementControl")
{
    b.Parent<TavixEngine::MonoBehaviour>();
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
    RAVLEX_FIELDS(origin, touchPos, output, maxRadius, deadZone, recentreOffset, trackedFinger, active);
    RAVLEX_METHODS(Start, Update, Recentre, Length, Direction, GetDirection, GetKind);
}

RAVLEX_DEFINE_CLASS(game::FloatingJoystick, "Assembly-CSharp.dll", "TavixGame", "FloatingJoystick")
{
    b.Parent<game::MovementControl>();
    RAVLEX_FIELDS(knob, base, rest, trackedFinger, active, hitRect, radius, deadZone, floating, fadeTimer, moved);
    RAVLEX_METHODS(Start, Update, SetFloating, ComputeHitRect, Length, Direction, GetDirection, GetKind);
}

RAVLEX_DEFINE_CLASS(game::ControlSettingsPanel, "Assembly-CSharp.dll", "TavixGame", "ControlSettingsPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(settingsManager, settings, kindLabels, optionLabels, kindChoice, optionChoice);
    RAVLEX_METHODS(Start, OnGUI);
}
