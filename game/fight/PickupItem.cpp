// PickupItem: its registration.
#include "game/fight/PickupItem.h"

RAVLEX_DEFINE_CLASS(game::PickupItem, "Assembly-CSharp.dll", "TavixGame", "PickupItem")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
