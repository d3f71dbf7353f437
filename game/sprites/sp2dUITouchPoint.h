// sp2dUITouchPoint: the world point under an item's last pointer sample, as the widgets that follow a held pointer
// read it.
#pragma once

#include "scripting/script/Vector3.h"

namespace TavixEngine {
struct Transform;
}

namespace game {

struct sp2dUIItem;

// The point under the item's last sample at the item's own depth from the current manager's pick camera, with the
// item's world z. No manager, camera or item raises the null reference.
TavixEngine::Vector3 TouchWorldPoint(sp2dUIItem* item);
// The same sample, with depth and z taken from `at` instead of the item.
TavixEngine::Vector3 TouchWorldPointAt(sp2dUIItem* item, TavixEngine::Transform* at);

} // namespace game
