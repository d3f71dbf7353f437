// SpawnValueCarrier: its registration; the accessors are plain.
#include "game/fight/SpawnValueCarrier.h"

RAVLEX_DEFINE_CLASS(game::SpawnValueCarrier, "Assembly-CSharp.dll", "TavixGame", "SpawnValueCarrier")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(floatValue, intValue);
    RAVLEX_METHODS(SetFloatValue, GetFloatValue, SetIntValue, GetIntValue);
}
