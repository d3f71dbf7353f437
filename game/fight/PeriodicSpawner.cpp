// PeriodicSpawner: the registration; every operation waits for its behaviour.
#include "game/fight/PeriodicSpawner.h"

#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/WaitingOperation.h"

#include "kits/ravlex/Xml.h"

namespace game {

GAME_WAITING(void, PeriodicSpawner, Start, ())
GAME_WAITING(void, PeriodicSpawner, Update, ())
GAME_WAITING(void, PeriodicSpawner, SetPeriod, (float))
GAME_WAITING(void, PeriodicSpawner, Disable, ())
GAME_WAITING(float, PeriodicSpawner, ReadValueAttribute, (ravlex::XmlNode*))

} // namespace game

RAVLEX_DEFINE_CLASS(game::PeriodicSpawner, "Assembly-CSharp.dll", "TavixGame", "PeriodicSpawner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(period, elapsed, spawnArea);
    RAVLEX_METHODS(Start, Update, SetPeriod, Disable, ReadValueAttribute);
}
