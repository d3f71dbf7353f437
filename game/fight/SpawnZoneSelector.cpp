// SpawnZoneSelector: its registration.
#include "game/fight/SpawnZoneSelector.h"

RAVLEX_DEFINE_CLASS(game::SpawnZoneSelector, "Assembly-CSharp.dll", "TavixGame", "SpawnZoneSelector")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
