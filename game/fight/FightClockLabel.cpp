// FightClockLabel: the registration; every operation waits for its behaviour.
#include "game/fight/FightClockLabel.h"

#include "game/fight/WaitingOperation.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"

namespace game {

GAME_WAITING(void, FightClockLabel, Start, ())
GAME_WAITING(void, FightClockLabel, SetTime, (float))
GAME_WAITING(void, FightClockLabel, PlayClipA, ())
GAME_WAITING(void, FightClockLabel, PlayClipB, ())
GAME_WAITING(void, FightClockLabel, DestroySelf, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightClockLabel, "Assembly-CSharp.dll", "TavixGame", "FightClockLabel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(text, seconds, animation);
    RAVLEX_METHODS(Start, SetTime, PlayClipA, PlayClipB, DestroySelf);
}
