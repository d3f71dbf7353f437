// sp2dUITouchPoint: the pick camera's screen-to-world conversion of a sample at a transform's depth.
#include "game/sprites/sp2dUITouchPoint.h"

#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIManager.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

// Converts an item's last pointer sample from screen to world through the manager's pick camera,
// on the plane of constant z that runs through a chosen transform, by default the item's own.
TavixEngine::Vector3 TouchWorldPoint(sp2dUIItem* item)
{
    ravlex::NullCheck(item);
    return TouchWorldPointAt(item, AsClass<TavixEngine::Transform>(item->GetTransform()));
}

TavixEngine::Vector3 TouchWorldPointAt(sp2dUIItem* item, TavixEngine::Transform* at)
{
    ravlex::NullCheck(item);
    TavixEngine::Camera* camera = ravlex::NullCheck(sp2dUIManager::Current())->GetPickCamera();
    auto* cameraTransform = AsClass<TavixEngine::Transform>(ravlex::NullCheck(camera)->GetTransform());
    const float z = ravlex::NullCheck(at)->GetPosition().z;
    // The distance along world z from the camera to the target: a target at z 5 and a camera at z
    // -10 give 15.
    const float depth = z - ravlex::NullCheck(cameraTransform)->GetPosition().z;
    const PointerSample sample = item->GetLastSample();
    TavixEngine::Vector3 point = camera->ScreenToWorldPoint({sample.position.x, sample.position.y, depth});
    // Puts the point exactly on the target's z, whatever the conversion returned there.
    point.z = z;
    return point;
}

} // namespace game
