// SpawnZoneSelector: the zones found and adjusted at the start, the selection and the spawn points.
#include "game/fight/SpawnZoneSelector.h"

#include "game/fight/PlayerMover.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dCameraAnchor.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// The component on the named object; a missing object or component raises NullReferenceException here.
template <class T>
T* ZoneComponentNamed(const char* objectName)
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(ravlex::StringNew(objectName));
    if (!TavixEngine::Alive(object))
        return ravlex::NullCheck<T>(nullptr);
    T* component = AsClass<T>(object->GetComponent(TypeOf<T>()));
    return TavixEngine::Alive(component) ? component : ravlex::NullCheck<T>(nullptr);
}

int32_t ZoneScreenClass()
{
    return GameServices::Instance()->GetScreenClass();
}

} // namespace

TavixEngine::Vector2 SpawnPointOf(bool inZoneB, int32_t screenClass, float zoneY, float zoneHeight, float r1, float r2)
{
    // The widths are fixed numbers, not the collider's own, so the widening done in Start does not
    // stretch this range. Zone A in class 3 with r1 = 0.5 gives x = 65 + 105 = 170.
    const float width = inZoneB ? 330.0f : 210.0f;
    const float left = screenClass == 3 ? 65.0f : 10.0f;
    // The band reaches from 30 below the lower edge to just under 55 above it: a zone at y 100, 40
    // high, with r2 = 0.2 gives 100 - 20 - 30 + 17 = 67.
    return TavixEngine::Vector2{left + width * r1, zoneY - zoneHeight / 2 - 30.0f + 85.0f * r2};
}

void SpawnZoneSelector::Start()
{
    const char* const zones[] = {names::kSpawnZoneAName, names::kSpawnZoneBName};
    if (ZoneScreenClass() == 3) {
        for (const char* zone : zones) {
            auto* box = ZoneComponentNamed<TavixEngine::BoxCollider>(zone);
            TavixEngine::Vector3 size = box->get_size();
            // Both adjustments add to the present values, so running Start twice in class 3 would
            // add them twice.
            size.x += 20.0f;
            box->set_size(size);
            ZoneComponentNamed<sp2dCameraAnchor>(zone)->offset.x += 35.0f;
        }
    }
    zoneA = ZoneComponentNamed<TavixEngine::BoxCollider>(names::kSpawnZoneAName);
    zoneB = ZoneComponentNamed<TavixEngine::BoxCollider>(names::kSpawnZoneBName);
    // Comes after the offset change above, so that the anchors update with the new offsets; the
    // other screen classes need it too.
    for (const char* zone : zones)
        ZoneComponentNamed<sp2dCameraAnchor>(zone)->UpdateTransform();
    controlLayout = ZoneComponentNamed<PlayerMover>(names::kPlayerObjectName);
    // Comes last, because the selection reads zoneA and controlLayout.
    SelectZoneA();
}

void SpawnZoneSelector::SelectZoneA()
{
    activeZone = zoneA;
    // The mover's bounds change together with activeZone; otherwise the player and the spawn
    // points would follow different zones.
    ravlex::NullCheck(controlLayout)->SetBounds(zoneA);
}

void SpawnZoneSelector::SelectZoneB()
{
    activeZone = zoneB;
    ravlex::NullCheck(controlLayout)->SetBounds(zoneB);
}

// Raises until a selection has set activeZone. The zone's y and height are read at each call, so a
// moved or resized collider counts at once.
TavixEngine::Vector2 SpawnZoneSelector::RandomSpawnPoint()
{
    TavixEngine::BoxCollider* zone = ravlex::NullCheck(activeZone);
    const float zoneY = ravlex::NullCheck(AsClass<TavixEngine::Transform>(zone->GetTransform()))->GetPosition().y;
    const float height = zone->get_size().y;
    // x's draw first, then y's.
    const float r1 = TavixEngine::Random::get_value();
    // Drawn in a statement of its own: C++ leaves the evaluation order of call arguments open, so
    // draws made inside the call could swap x and y.
    const float r2 = TavixEngine::Random::get_value();
    return SpawnPointOf(zone == zoneB, ZoneScreenClass(), zoneY, height, r1, r2);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SpawnZoneSelector, "Assembly-CSharp.dll", "TavixGame", "SpawnZoneSelector")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(zoneA, zoneB, activeZone, controlLayout);
    RAVLEX_METHODS(Start, SelectZoneA, SelectZoneB, GetActiveZone, RandomSpawnPoint);
}
