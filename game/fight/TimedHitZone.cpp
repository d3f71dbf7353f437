// TimedHitZone: the registration; every operation waits for its behaviour.
#include "game/fight/TimedHitZone.h"

#include "game/fight/WaitingOperation.h"

#include "scripting/script/Collision.h"

namespace game {

GAME_WAITING(void, TimedHitZone, Awake, ())
GAME_WAITING(void, TimedHitZone, Start, ())
GAME_WAITING(void, TimedHitZone, DisableCollider, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::TimedHitZone, "Assembly-CSharp.dll", "TavixGame", "TimedHitZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(collider);
    RAVLEX_METHODS(Awake, Start, DisableCollider);
}
