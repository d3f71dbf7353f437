// ShadowFade: the stable-fit fade sphere and the receivers' fade constants.
#include "render/ShadowFade.h"

#include <algorithm>
#include <limits>

#include "render/Camera.h"

// Derives the fade sphere and the linear fade constants from a small view record, so the maths
// needs no camera once MakeShadowFadeView has filled it. CalculateLightShadowFade starts from a
// sphere around the eye, which CalculateShadowFadeSphere replaces under stable fit.
ShadowFadeView MakeShadowFadeView(Camera& camera, float shadowDistance, int32_t shadowProjection)
{
    ShadowFadeView view;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    view.position = cameraToWorld.GetPosition();
    view.forward = Normalize(-cameraToWorld.GetAxisZ());
    view.fieldOfView = camera.GetFov();
    view.farClip = camera.GetFar();
    view.shadowDistance = shadowDistance;
    view.shadowProjection = shadowProjection;
    return view;
}

// Narrower views push the centre further forward: 90 degrees gives 0.2, 45 gives 0.3. The result
// stays within 0 to 0.4.
float GetShadowFadeSphereOffset(float fieldOfView)
{
    const float x = 1.0f - fieldOfView / 180.0f;
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 0.4f;
    return 0.4f * x;
}

bool CalculateShadowFadeSphere(const ShadowFadeView& view, Vector3f& inOutCenter, float& inOutRadius)
{
    if (view.shadowProjection == 0)
        return false;
    inOutCenter = view.position;
    inOutRadius = std::min(view.farClip, view.shadowDistance);
    const float offset = GetShadowFadeSphereOffset(view.fieldOfView);
    inOutCenter = inOutCenter + view.forward * (offset * inOutRadius);
    // Shrinking by the same share that moved the centre keeps the far edge at the range: 20
    // forward plus radius 80 is still 100.
    inOutRadius *= 1.0f - offset;
    return true;
}

bool CalculateLightShadowFade(const ShadowFadeView& view, float strength, float outData[4], float outFade[4])
{
    const float range = std::min(view.farClip, view.shadowDistance);
    Vector3f center = view.position;
    float radius = range;
    const bool used = CalculateShadowFadeSphere(view, center, radius);
    outData[0] = 1.0f - strength;
    if (radius > 0.0f)
    {
        outData[1] = view.farClip / range;
        // The fade covers the last fifth of the range. With close fit and range 100 it starts at
        // 80, giving scale 0.05 and offset -4: distance 80 maps to 0, 100 to 1.
        const float fadeStart = radius - 0.2f * range;
        outData[2] = 1.0f / (radius - fadeStart);
        outData[3] = -fadeStart * outData[2];
    }
    else
    {
        outData[1] = std::numeric_limits<float>::infinity();
        outData[2] = 0.0f;
        outData[3] = 1.0f;
    }
    outFade[0] = center.x;
    outFade[1] = center.y;
    outFade[2] = center.z;
    outFade[3] = used ? 1.0f : 0.0f;
    return used;
}
