// GameFlowManager: its registration.
#include "game/fight/GameFlowManager.h"

RAVLEX_DEFINE_CLASS(game::GameFlowManager, "Assembly-CSharp.dll", "TavixGame", "GameFlowManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
