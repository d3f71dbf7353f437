// PeriodicSpawner: one ground trap from its pool every period while enabled, placed at a random point of the spawn
// area; a frame longer than the period spawns once and carries the rest; without a positive period it spawns nothing. A pool that gives nothing (its limit
// reached) places nothing and the period goes on.
#include "game/fight/PeriodicSpawner.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/UnitKindParts.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ObjectPool.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

void PeriodicSpawner::Start() { spawnArea = unit_parts::OnNamed<SpawnZoneSelector>(names::kLayoutObjectName); }

void PeriodicSpawner::Update()
{
    // Enabled before any period was set (the scene's own state): no period, no spawn, or it would spawn every frame.
    if (!(period > 0))
        return;
    elapsed += TavixEngine::Time::get_deltaTime();
    if (!(elapsed > period))
        return;
    elapsed -= period;
    TavixEngine::GameObject* trap = ObjectPool::SpawnByName(ravlex::StringNew(names::kPeriodicPoolName));
    if (!TavixEngine::Alive(trap))
        return;
    const TavixEngine::Vector2 at = player_lookups::Need(spawnArea)->RandomSpawnPoint();
    player_lookups::TransformOfObject(trap)->SetPosition({at.x, at.y, 0});
}

void PeriodicSpawner::SetPeriod(float seconds)
{
    period = seconds;
    set_enabled(seconds > 0);
}

void PeriodicSpawner::Disable() { set_enabled(false); }

float PeriodicSpawner::ReadValueAttribute(ravlex::XmlNode* node)
{
    return ravlex::SingleParse(AttributeNamed(node, names::kAttrValue));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PeriodicSpawner, "Assembly-CSharp.dll", "TavixGame", "PeriodicSpawner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(period, elapsed, spawnArea);
    RAVLEX_METHODS(Start, Update, SetPeriod, Disable, ReadValueAttribute);
}
