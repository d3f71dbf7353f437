// ColliderMarker: shows its object's box collider as a toolkit sprite that follows the box every frame, in front
// of the scene (z -600). The marker lives under the services' root, so it outlives its owner and scene loads.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ColliderMarker : TavixEngine::MonoBehaviour {
    ColliderMarker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ColliderMarker, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* marker = nullptr;  // the prefab's copy, named after the owner
    TavixEngine::GameObject* owner = nullptr;   // this component's object

    void Start() { StartUp(); }
    void Update() { Follow(); }

    // NullReferenceException when the prefab is missing, is no game object or has no toolkit sprite: then no
    // marker is made.
    void StartUp();
    // Over the box's centre at z kMarkerDepth, scaled to half the box's size (the prefab's sprite is two units
    // wide). NullReferenceException without a box collider on the owner or without the marker.
    void Follow();
    // The marker sprite opaque black.
    void Darken();

    static constexpr float kMarkerDepth = -600.0f;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ColliderMarker)
