// TimedHitZone: a hit of 3 with a key 35 below the object, whose collider goes off for good half a second after its
// start, so only an early contact hurts.
#include "game/fight/TimedHitZone.h"

#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/UnitKindParts.h"
#include "game/names/FightNames.h"
#include "game/services/DepthSortItem.h"

#include "scripting/script/Collision.h"

#include "kits/ravlex/String.h"

namespace game {

namespace {

constexpr float kZoneHitValue = 3.0f;
constexpr float kZoneSortKey = -35.0f;
constexpr float kZoneLiveSeconds = 0.5f;

} // namespace

void TimedHitZone::Awake()
{
    collider = unit_parts::Own<TavixEngine::Collider>(this);
    unit_parts::Own<DepthSortItem>(this)->SetFixedKey(false, kZoneSortKey);
    unit_parts::Own<SpawnValueCarrier>(this)->SetFloatValue(kZoneHitValue);
}

void TimedHitZone::Start() { Invoke(ravlex::StringNew(names::kZoneDisableMethod), kZoneLiveSeconds); }

void TimedHitZone::DisableCollider() { player_lookups::Need(collider)->set_enabled(false); }

} // namespace game

RAVLEX_DEFINE_CLASS(game::TimedHitZone, "Assembly-CSharp.dll", "TavixGame", "TimedHitZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(collider);
    RAVLEX_METHODS(Awake, Start, DisableCollider);
}
