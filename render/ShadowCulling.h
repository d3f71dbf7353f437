// ShadowCulling: the per-camera shadow culling data and the shadow range test that light culling and the forward
// loop use to decide which lights and receivers take part in shadowing.
#pragma once

#include <cstdint>

#include "core/Matrix4x4.h"
#include "core/Plane.h"
#include "core/Vector3.h"
#include "render/Culling.h"

class Camera;
class Shader;

struct ShadowCullData
{
    Camera* camera = nullptr;                // borrowed for one camera render
    Matrix4x4f inverseCullingMatrix;
    Matrix4x4f cullingMatrix;                // world-to-clip used for caster volumes
    Matrix4x4f cameraWorldToClip;            // the camera's own projection times world-to-camera
    Vector3f eyePosition;
    Vector3f viewDirection;                  // unit, or zero for a degenerate camera
    float viewportWidth = 0.0f;              // pixels
    float viewportHeight = 0.0f;
    float layerCullDistances[kCullingLayerCount] = {};
    bool layerCullSpherical = false;
    float baseFarDistance = 0.0f;            // viewDirection . camera position
    Plane cameraPlanes[6];                   // left, right, bottom, top, near, far (at the far clip)
    Plane shadowPlanes[6];                   // the same with the far plane at the shadow range
    Vector3f fadeSphereCenter;
    float fadeSphereRadius = 1e15f;
    float fadeSphereRadiusSquared = 1e30f;
    int32_t fadeSphereUsed = 0;              // 1 for stable fit
    float shadowRange = 0.0f;                // min(far clip, shadow distance)
    float nearClip = 0.0f;                   // as the projection implies
    float farClip = 0.0f;
    float rangeRatio = 0.0f;                 // shadowRange / farClip
    float shadowDistance = 0.0f;             // the quality level's, as set
    uint32_t cameraCullingMask = ~0u;
    float cameraNearClip = 0.0f;             // as set on the camera
    float cameraFarClip = 0.0f;
    const CullingParameters* cullingParameters = nullptr; // the camera's, borrowed for one camera render
    Shader* replacementShader = nullptr;     // the camera's replacement shader request
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;

    // Split state a shadow map render writes into its own copy.
    int32_t splitCount = 1;
    float splitDistances[5] = {};            // split k from distance k to distance k + 1
    float splitFractions[5] = {};            // the same as fractions of the shadow range
    float splitSpheres[4][4] = {};           // centre and squared radius
    int32_t resolutionShift = 0;             // 3 minus the shadow resolution
};

// Fills every field from the camera, the culling eye position and the quality level's shadow distance and
// projection (0 close fit, 1 stable fit).
void SetupShadowCullData(Camera& camera, const Vector3f& eyePosition, float shadowDistance, int32_t shadowProjection,
                         ShadowCullData& out);
// Whether a world box can receive shadows within the shadow range.
bool IsBoxInShadowRange(const ShadowCullData& data, const AABB& box);
