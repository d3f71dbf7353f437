// DropPlacer: a kind drawn by the seven weights for the pickup on the same object, dropped from above where it is.
#include "game/fight/DropPlacer.h"

#include "game/fight/PickupItem.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/WeightedChooser.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

void DropPlacer::Place()
{
    chooser = ravlex::New<WeightedChooser>(0, weight0, weight1, weight2, weight3, weight4, weight5, weight6);
    auto* item = ravlex::NullCheck(AsClass<PickupItem>(GetComponent(TypeOf<PickupItem>())));
    const int32_t category = chooser->Next();
    // A draw of no category (weights summing below 1) gives the pickup back to its pool, its kind left at 8.
    if (category < 0 || category >= kChooserCategoryCount) {
        PickupSpawner::CategoryToPickupKind(category);  // logs the unknown category
        item->Despawn();
        return;
    }
    item->kind = PickupSpawner::CategoryToPickupKind(category);
    const TavixEngine::Vector3 position = AsClass<TavixEngine::Transform>(GetTransform())->GetPosition();
    item->PlaceForDrop(position.x, position.y);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DropPlacer, "Assembly-CSharp.dll", "TavixGame", "DropPlacer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(chooser, weight0, weight1, weight2, weight3, weight4, weight5, weight6);
    RAVLEX_METHODS(Place);
}
