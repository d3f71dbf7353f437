// ShadowCulling: the camera's shadow culling data (planes, culling matrix, fade sphere) and the shadow range test.
#include "render/ShadowCulling.h"

#include <algorithm>
#include <cmath>

#include "core/Intersection.h"
#include "render/Camera.h"
#include "render/RenderHelpers.h"
#include "render/ShadowFade.h"

namespace
{
// Corners of the normalised-device cube through an inverse world-to-clip, near corners first.
void FrustumCorners(const Matrix4x4f& inverse, Vector3f outNear[4], Vector3f outFar[4])
{
    // The corners go round the square in the same order for both depths, so near[i] and far[i] are
    // the ends of one frustum edge. IsRegularFrustum depends on that pairing.
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        // A corner that cannot be projected becomes the origin, so the caller never reads an unset
        // vector.
        if (!inverse.PerspectiveMultiplyPoint3(Vector3f(xy[i][0], xy[i][1], -1.0f), outNear[i]))
            outNear[i] = Vector3f(0, 0, 0);
        if (!inverse.PerspectiveMultiplyPoint3(Vector3f(xy[i][0], xy[i][1], 1.0f), outFar[i]))
            outFar[i] = Vector3f(0, 0, 0);
    }
}

// An oblique or off-centre projection does not fan out from the eye: its far corners are not the near corners
// pushed along their rays.
bool IsRegularFrustum(const Matrix4x4f& inverse, const Vector3f& eye, float nearClip, float farClip)
{
    Vector3f nearCorners[4];
    Vector3f farCorners[4];
    FrustumCorners(inverse, nearCorners, farCorners);
    // Along a ray from the eye, distance grows with depth: near 0.5 and far 500 put each far
    // corner 1000 times as far out as its near corner. Orthographic corners do not spread like
    // this, so such views normally fail the test and take the orthographic rebuild in
    // SetupShadowCullData.
    const float ratio = nearClip != 0.0f ? farClip / nearClip : 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f predicted = eye + (nearCorners[i] - eye) * ratio;
        const Vector3f edge = farCorners[i] - nearCorners[i];
        // Both sides are squared, so 0.01 allows an error of a tenth of the edge length: 10 units
        // on an edge of 100.
        if (SqrMagnitude(predicted - farCorners[i]) > 0.01f * SqrMagnitude(edge))
            return false;
    }
    return true;
}
} // namespace

// The culling parameters, replacement shader fields and split state are not written here and keep
// what out already held. eyePosition is only stored; the planes and the fade sphere use the
// position in the camera's matrix.
void SetupShadowCullData(Camera& camera, const Vector3f& eyePosition, float shadowDistance, int32_t shadowProjection,
                         ShadowCullData& out)
{
    out.camera = &camera;
    out.eyePosition = eyePosition;
    const Rectf pixels = camera.GetPixelRect();
    out.viewportWidth = pixels.width;
    out.viewportHeight = pixels.height;
    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + kCullingLayerCount,
              out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.cameraCullingMask = camera.GetCullingMask();
    out.cameraNearClip = camera.GetNear();
    out.cameraFarClip = camera.GetFar();
    out.shadowDistance = shadowDistance;
    out.shadowRange = std::min(camera.GetFar(), shadowDistance);
    out.nearClip = camera.GetProjectionNear();
    out.farClip = camera.GetProjectionFar();
    // With a far clip of 1000 and a shadow distance of 150 the range is 150 and the ratio 0.15. A
    // zero far clip gives ratio 0 instead of a division by zero.
    out.rangeRatio = out.farClip != 0.0f ? out.shadowRange / out.farClip : 0.0f;

    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks down its negative z axis.
    const Vector3f forward = Vector3f(0, 0, 0) - cameraToWorld.GetAxisZ();
    const float length = Magnitude(forward);
    out.viewDirection = length > 1e-5f ? forward / length : Vector3f(0, 0, 0);

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.cullingMatrix = out.cameraWorldToClip;
    Matrix4x4f::InvertGeneral(out.cullingMatrix, out.inverseCullingMatrix);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    // An irregular projection is replaced, for culling only, by a plain one built from the
    // camera's settings; cameraWorldToClip keeps the real one.
    if (!IsRegularFrustum(out.inverseCullingMatrix, cameraPosition, camera.GetNear(), camera.GetFar()))
    {
        Matrix4x4f projection;
        if (camera.GetOrthographic())
        {
            const float size = camera.GetOrthographicSize();
            const float aspect = camera.GetAspect();
            projection.SetOrtho(-size * aspect, size * aspect, -size, size, camera.GetNear(), camera.GetFar());
        }
        else
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear(), camera.GetFar());
        MultiplyMatrix4x4(projection, camera.GetWorldToCameraMatrix(), out.cullingMatrix);
        // The inverse is recomputed so that it still matches the replaced culling matrix.
        Matrix4x4f::InvertGeneral(out.cullingMatrix, out.inverseCullingMatrix);
    }

    // Only the four side planes survive from this call; near and far are overwritten below.
    ExtractFrustumPlanes(out.cullingMatrix, out.shadowPlanes);
    const Vector3f direction = out.viewDirection;
    out.baseFarDistance = Dot(direction, cameraPosition);
    // Points between near and far give positive values on both planes. With the camera at 10 along
    // the view direction, near 0.5 and range 150, the distances are -10.5 and 160, so a point at
    // 100 yields 89.5 and 60.
    out.shadowPlanes[4] = Plane(direction, -Dot(direction, cameraPosition) - camera.GetNear());
    out.shadowPlanes[5] = Plane(Vector3f(0, 0, 0) - direction, out.baseFarDistance + out.shadowRange);
    std::copy(out.shadowPlanes, out.shadowPlanes + 6, out.cameraPlanes);
    // The normals are shared with the shadow planes, so moving the far plane out to the far clip
    // needs only a new distance.
    out.cameraPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    out.fadeSphereCenter = Vector3f(0, 0, 0);
    // Close fit leaves centre and radius untouched, so these defaults remain; the squared radius,
    // 1e30, still fits in a float.
    out.fadeSphereRadius = 1e15f;
    const ShadowFadeView view = MakeShadowFadeView(camera, shadowDistance, shadowProjection);
    out.fadeSphereUsed = CalculateShadowFadeSphere(view, out.fadeSphereCenter, out.fadeSphereRadius) ? 1 : 0;
    out.fadeSphereRadiusSquared = out.fadeSphereRadius * out.fadeSphereRadius;
}

bool IsBoxInShadowRange(const ShadowCullData& data, const AABB& box)
{
    // Passing the far plane's address makes it plane 0 of the call, so mask 1 tests that plane
    // alone.
    if (data.fadeSphereUsed == 0)
        return IntersectAABBPlanesMasked(box, &data.shadowPlanes[5], 1u);
    // A centre inside the sphere settles the answer without the box distance.
    if (SqrMagnitude(box.m_Center - data.fadeSphereCenter) < data.fadeSphereRadiusSquared)
        return true;
    // With radius 10, a box centred 12 away and reaching 3 towards the sphere has its nearest
    // point at 9, and 81 < 100 keeps it. A box that only touches the surface is out.
    return SqrDistancePointAABB(data.fadeSphereCenter, box) < data.fadeSphereRadiusSquared;
}
