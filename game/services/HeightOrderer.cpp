// HeightOrderer: the key from the sprite's world height, truncated toward zero.
#include "game/services/HeightOrderer.h"

#include "game/services/DepthSortItem.h"
#include "game/services/SiblingLookup.h"
#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Transform.h"

#include <cmath>

namespace game {

// Copies the sprite's world height into the depth sort item beside it as a fixed key, once per
// call.
void HeightOrderer::Apply()
{
    sp2dBaseSprite* sprite = RequireSibling<sp2dBaseSprite>(this);
    DepthSortItem* item = RequireSibling<DepthSortItem>(this);
    auto* transform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(sprite->GetTransform()));
    // Truncation drops the fraction on both sides of zero: 12.9 gives 12 and -3.7 gives -3, so
    // heights between -1 and 1 share key 0.
    const float key = std::trunc(transform->GetPosition().y);
    item->SetFixedKey(true, key);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::HeightOrderer, "Assembly-CSharp.dll", "TavixGame", "HeightOrderer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Apply);
}
