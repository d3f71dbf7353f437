// UnitKindParts: what the boss's drop attacks, bombs, traps and the timed zones share: their own components, the
// fight's named objects, the unit's stat from the current phase's table, a renderer switched on or off, the strike
// at the player's foot within a radius and the pooled effect placed at a point. A missing object or component is
// the null reference where it is used.
#pragma once

#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/PlayerLookups.h"

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"

#include <string>

namespace TavixEngine {
struct Component;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct sp2dAnimatedSprite;

namespace unit_parts {

// The component of class C on the same object as self.
template <class C>
C* Own(TavixEngine::Component* self)
{
    return player_lookups::Need(player_lookups::ComponentOn<C>(player_lookups::ObjectOf(self)));
}

// The component of class C on the fight's object of that name.
template <class C>
C* OnNamed(const char* objectName)
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(ravlex::StringNew(objectName));
    return player_lookups::Need(player_lookups::ComponentOn<C>(player_lookups::Need(object)));
}

FightController* BossController();

// The unit's stat for its kind and tier from the boss's current table.
float UnitStat(FightController* boss, BossUnit* unit, const char* stat);

void ShowRendererOf(TavixEngine::Component* component, bool shown);

// The player's ground point: the foot position of the player's mover.
TavixEngine::Vector2 PlayerFoot();

// The player takes the unit's hit value when its foot is strictly within radius of the point (x and y of at).
// Answers whether it did.
bool StrikePlayerWithin(TavixEngine::Component* unit, TavixEngine::Vector2 foot, TavixEngine::Vector3 at,
                        float radius);

// A copy of prefab from its pool (or a clone) placed at the point; none when the pool gives none.
TavixEngine::GameObject* PlaceEffect(TavixEngine::GameObject* prefab, TavixEngine::Vector3 at);

// The child components of class C (components of sp2dSprite or a derived class), in hierarchy order, with their
// object names.
ravlex::ArrayOf<TavixEngine::Component*>* ChildSprites(TavixEngine::Component* self);
std::string NameOf(TavixEngine::Component* component);

// The child sprite as an animated sprite; any other sprite is the invalid cast at the assignment.
sp2dAnimatedSprite* AnimatedSprite(TavixEngine::Component* sprite);

} // namespace unit_parts

} // namespace game
