// PlayerMarkers: the registration of the player's two empty components.
#include "game/fight/PlayerMarkers.h"

RAVLEX_DEFINE_CLASS(game::PlayerHitArea, "Assembly-CSharp.dll", "TavixGame", "PlayerHitArea")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

RAVLEX_DEFINE_CLASS(game::PlayerGear, "Assembly-CSharp.dll", "TavixGame", "PlayerGear")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
