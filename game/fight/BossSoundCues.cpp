// BossSoundCues: the registration; every operation waits for its behaviour.
#include "game/fight/BossSoundCues.h"

#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"

#include "scripting/script/Audio.h"

namespace game {

GAME_WAITING(void, BossSoundCues, Start, ())
GAME_WAITING(void, BossSoundCues, PlayCue1, ())
GAME_WAITING(void, BossSoundCues, PlayCue2, ())
GAME_WAITING(void, BossSoundCues, PlayCue3, ())
GAME_WAITING(void, BossSoundCues, PlayCue4, ())
GAME_WAITING(void, BossSoundCues, PlayCue5, ())
GAME_WAITING(void, BossSoundCues, StartLoopA, ())
GAME_WAITING(void, BossSoundCues, StopLoopA, ())
GAME_WAITING(void, BossSoundCues, StartLoopB, ())
GAME_WAITING(void, BossSoundCues, StopLoopB, ())
GAME_WAITING(void, BossSoundCues, StartLoopC, ())
GAME_WAITING(void, BossSoundCues, StopLoopC, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossSoundCues, "Assembly-CSharp.dll", "TavixGame", "BossSoundCues")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, loopSoundA, loopSoundB, loopSoundC);
    RAVLEX_METHODS(Start, PlayCue1, PlayCue2, PlayCue3, PlayCue4, PlayCue5, StartLoopA, StopLoopA, StartLoopB, StopLoopB, StartLoopC, StopLoopC);
}
