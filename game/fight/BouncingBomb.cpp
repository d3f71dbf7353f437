// BouncingBomb: the registration; every operation waits for its behaviour.
#include "game/fight/BouncingBomb.h"

#include "game/fight/PlayerMover.h"
#include "game/fight/WaitingOperation.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, BouncingBomb, Setup, ())
GAME_WAITING(void, BouncingBomb, Launch, ())
GAME_WAITING(void, BouncingBomb, Detach, ())
GAME_WAITING(void, BouncingBomb, Pause, ())
GAME_WAITING(void, BouncingBomb, Resume, ())
GAME_WAITING(void, BouncingBomb, Update, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::BouncingBomb, "Assembly-CSharp.dll", "TavixGame", "BouncingBomb")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, shadow, markerSprite, landed, velocityX, velocityY, groundY, fuse, stepScaleX, stepScaleY,
                  bouncesLeft, explosionPrefab, paused, waiting, playerControls);
    RAVLEX_METHODS(Setup, Launch, Detach, Pause, Resume, Update);
}
