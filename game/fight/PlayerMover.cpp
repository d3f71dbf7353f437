// PlayerMover: the registration; every operation waits for its behaviour.
#include "game/fight/PlayerMover.h"

#include "game/fight/Abilities.h"
#include "game/fight/MovementControls.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerMarkers.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SettingsManager.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, PlayerMover, Start, ())
GAME_WAITING(void, PlayerMover, Update, ())
GAME_WAITING(void, PlayerMover, Move, (float, float))
GAME_WAITING(void, PlayerMover, ApplyControlScheme, (SettingsRecord*))
GAME_WAITING(void, PlayerMover, SetBounds, (TavixEngine::BoxCollider*))
GAME_WAITING(void, PlayerMover, Pause, ())
GAME_WAITING(void, PlayerMover, Resume, ())
GAME_WAITING(void, PlayerMover, SetNormalSpeed, ())
GAME_WAITING(void, PlayerMover, SetSlowSpeed, ())
GAME_WAITING(void, PlayerMover, StopMoving, ())
GAME_WAITING(void, PlayerMover, SetMoveStyle, (ravlex::String*))
GAME_WAITING(TavixEngine::Vector2, PlayerMover, GetFootPosition, ())
GAME_WAITING(TavixEngine::Vector2, PlayerMover, GetMoveVector, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::PlayerMover, "Assembly-CSharp.dll", "TavixGame", "PlayerMover")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, bounds, speed, player, moveStyle, gear, control, controlObject, moveMode, paused,
                  smoothedVelocity, moveVector, abilities, footsteps, stepSoundA, stepSoundB, clampActive);
    RAVLEX_METHODS(Start, Update, Move, ApplyControlScheme, SetBounds, Pause, Resume, SetNormalSpeed, SetSlowSpeed,
                   StopMoving, SetMoveStyle, GetFootPosition, GetMoveVector);
}
