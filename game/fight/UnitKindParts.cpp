// UnitKindParts: the lookups, the stat, the strike and the effect placement the boss's non-walking units share.
#include "game/fight/UnitKindParts.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/names/FightNames.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game::unit_parts {

FightController* BossController() { return OnNamed<FightController>(names::kBossObjectName); }

// Kind and tier come from the unit and the numbers from the boss, so one unit can get another
// value once the boss's table changes.
float UnitStat(FightController* boss, BossUnit* unit, const char* stat)
{
    BossUnit* own = player_lookups::Need(unit);
    return player_lookups::Need(boss)->GetTableValue(own->kind, own->tier, ravlex::StringNew(stat));
}

void ShowRendererOf(TavixEngine::Component* component, bool shown)
{
    player_lookups::Need(player_lookups::RendererOf(player_lookups::ObjectOf(component)))->set_enabled(shown);
}

// The mover is found by name at each call; a caller testing several units in one frame can pass
// one result to them all.
TavixEngine::Vector2 PlayerFoot() { return OnNamed<PlayerMover>(names::kPlayerObjectName)->GetFootPosition(); }

bool StrikePlayerWithin(TavixEngine::Component* unit, TavixEngine::Vector2 foot, TavixEngine::Vector3 at,
                        float radius)
{
    // Only x and y count, so a unit's drawing depth does not affect the hit. With a radius of 5, a
    // foot 3 across and 4 down is exactly 5 away and is not struck.
    const float dx = foot.x - at.x;
    const float dy = foot.y - at.y;
    if (!(std::sqrt(dx * dx + dy * dy) < radius))
        return false;
    // The carrier is needed only once the strike lands; a unit without one fails here, not on a
    // miss.
    const float damage = Own<SpawnValueCarrier>(unit)->GetFloatValue();
    OnNamed<GameFlowManager>(names::kGameFlowObjectName)->DamagePlayer(false, damage, 0);
    return true;
}

TavixEngine::GameObject* PlaceEffect(TavixEngine::GameObject* prefab, TavixEngine::Vector3 at)
{
    TavixEngine::GameObject* effect = ObjectPool::Spawn(prefab);
    // Checked before the transform is touched, so callers must expect null. Only the position is
    // set here.
    if (!TavixEngine::Alive(effect))
        return nullptr;
    player_lookups::TransformOfObject(effect)->SetPosition(at);
    return effect;
}

ravlex::ArrayOf<TavixEngine::Component*>* ChildSprites(TavixEngine::Component* self)
{
    // The cast changes only the array's static type; its elements come from a search for
    // sp2dSprite.
    return static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        player_lookups::Need(self)->GetComponentsInChildrenOfType(TypeOf<sp2dSprite>()));
}

std::string NameOf(TavixEngine::Component* component)
{
    return ravlex::StringToUtf8(player_lookups::Need(component)->get_name());
}

sp2dAnimatedSprite* AnimatedSprite(TavixEngine::Component* sprite)
{
    return static_cast<sp2dAnimatedSprite*>(ravlex::CastClass(sprite, ravlex::ClassOf<sp2dAnimatedSprite>()));
}

} // namespace game::unit_parts
