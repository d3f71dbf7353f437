// sp2dCameraAnchor: pins its object to a corner, an edge middle or the centre of a toolkit camera's visible area.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Transform;
}

namespace game {

struct sp2dCamera;

struct sp2dCameraAnchor : TavixEngine::MonoBehaviour {
    sp2dCameraAnchor() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dCameraAnchor, TavixEngine::MonoBehaviour)

    // 0 upper left, 1 upper centre, 2 upper right, 3 middle left ... 8 lower right; others place at the origin.
    int32_t anchor = 0;
    TavixEngine::Vector2 offset{};                       // world units added to the anchor point
    sp2dCamera* toolkitCamera = nullptr;                 // whose screenExtents place the object
    TavixEngine::Transform* cachedTransform = nullptr;   // the object's transform, looked up once

    void Start() { UpdateTransform(); }
    void Update() { UpdateTransform(); }
    void LateUpdate() { UpdateTransform(); }
    void UpdateTransform();
    TavixEngine::Transform* CachedTransform();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dCameraAnchor)
