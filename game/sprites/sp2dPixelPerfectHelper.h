// sp2dPixelPerfectHelper: the older scene helper that gives, for the scene's camera, the sprite scale at which one
// collection texel covers one screen pixel, as scaleK x depth + scaleD.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Camera;
}

namespace game {

struct sp2dPixelPerfectHelper : TavixEngine::MonoBehaviour {
    sp2dPixelPerfectHelper() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dPixelPerfectHelper, TavixEngine::MonoBehaviour)

    TavixEngine::Camera* viewCamera = nullptr;  // the camera the values are for; own camera, else the main one
    int32_t screenPixelHeight = 640;            // screen height in pixels the sprites were made for
    float collectionOrthoSize = 1.0f;           // orthographic size the collection was made for
    float collectionPixelHeight = 640.0f;       // target height in pixels of the collection
    float scaleK = 0.0f;                        // scale per unit of depth; 0 under an orthographic camera
    float scaleD = 0.0f;                        // constant part of the scale

    // The scene's helper: the one that woke last, else the first found in the scene (computed once then).
    static sp2dPixelPerfectHelper* s_current;

    void Awake();
    // Kept for scenes that call it; it has nothing to do.
    void Start() {}
    virtual void UpdateScale();
    static sp2dPixelPerfectHelper* Current();
    bool CameraIsOrthographic();
    static float PerspectiveHalfHeight(float fieldOfViewDegrees, float distance);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dPixelPerfectHelper)
