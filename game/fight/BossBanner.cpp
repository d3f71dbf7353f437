// BossBanner: the registration; every operation waits for its behaviour.
#include "game/fight/BossBanner.h"

#include "game/fight/WaitingOperation.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, BossBanner, Start, ())
GAME_WAITING(void, BossBanner, Update, ())
GAME_WAITING(void, BossBanner, Show, (ravlex::String*))
GAME_WAITING(void, BossBanner, Hide, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossBanner, "Assembly-CSharp.dll", "TavixGame", "BossBanner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(text, boss, animation);
    RAVLEX_METHODS(Start, Update, Show, Hide);
}
