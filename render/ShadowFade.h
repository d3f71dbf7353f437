// ShadowFade: where real-time shadows fade out, as a sphere in front of the camera (stable fit) or the far shadow
// plane (close fit), and the fade constants the receivers read.
#pragma once

#include <cstdint>

#include "core/Vector3.h"

class Camera;

// What the fade needs of a camera, so it can be computed for any view.
struct ShadowFadeView
{
    Vector3f position;
    Vector3f forward;              // unit
    float fieldOfView = 60.0f;     // degrees
    float farClip = 1000.0f;
    float shadowDistance = 15.0f;  // the quality level's
    int32_t shadowProjection = 1;  // 0 close fit, 1 stable fit
};
ShadowFadeView MakeShadowFadeView(Camera& camera, float shadowDistance, int32_t shadowProjection);

float GetShadowFadeSphereOffset(float fieldOfView);
// Stable fit moves the sphere forward and shrinks it; close fit leaves both and answers false.
bool CalculateShadowFadeSphere(const ShadowFadeView& view, Vector3f& inOutCenter, float& inOutRadius);
// outData: (1 - strength, far / range, 1 / fade length, -fade start / fade length); outFade: (centre, used).
bool CalculateLightShadowFade(const ShadowFadeView& view, float strength, float outData[4], float outFade[4]);
