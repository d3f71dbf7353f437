// LightCulling: the camera's visible lights (filters, view classification, main light, screen rectangles, shadow
// decisions), the per-node light lists and the additive passes' scissor rectangles.
#include "render/Light.h"
#include "render/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Intersection.h"
#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "render/BaseRenderer.h"
#include "render/Culling.h"
#include "render/OcclusionCulling.h"
#include "render/RenderHelpers.h"
#include "render/ShadowCulling.h"

namespace
{
// CullLights turns a camera's light sources into one ordered VisibleLightSet: it filters them,
// sorts spot and point lights by how their bounding spheres meet the view, drops occluded ones,
// picks the main directional light and fills in each entry. CollectNodeLights then runs per
// renderer over the finished set and writes positions in it, so its lists hold only until the set
// is refilled. ComputeLightScreenRect clips a light's volume at the near plane and projects the
// rest to fractions of the viewport, the form SetLightScissorRect turns into device pixels.
// SpotPyramid supplies the spot shape for both bounds and rectangles.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A spot or point light's bounding sphere and how the view sees it.
struct LocalLight
{
    // Index into the span of sources given to CullLights, not into the visible set.
    int32_t source;
    Vector3f center;
    float radius;
    // Becomes VisibleLight::fade: 1 when the sphere reaches the view, less when it lies outside.
    float fade;
};

float DegreesToRadians(float degrees) { return degrees * 0.017453292f; }

// The apex and the four far corners of a spot light's pyramid.
void SpotPyramid(const LightCullSource& light, Vector3f outPoints[5])
{
    const Vector3f position = light.Position();
    const Vector3f right = light.lightToWorld.GetAxisX();
    const Vector3f up = light.lightToWorld.GetAxisY();
    const Vector3f forward = light.Forward();
    // Half the width of the square far face: a 90 degree spot of range 10 gives 10 * tan(45) = 10,
    // so the face is 20 by 20. The angle has to stay below 180 degrees, where the tangent grows
    // without limit.
    const float side = light.range * std::tan(DegreesToRadians(light.spotAngle * 0.5f));
    const Vector3f farCenter = position + forward * light.range;
    outPoints[0] = position;
    // The corners go round the face in order. ComputeLightScreenRect joins each to the next to
    // form the side triangles, so another order would give it wrong faces.
    outPoints[1] = farCenter - right * side - up * side;
    outPoints[2] = farCenter + right * side - up * side;
    outPoints[3] = farCenter + right * side + up * side;
    outPoints[4] = farCenter - right * side + up * side;
}

// Copies what does not depend on the view; bounds, rectangle, fade and the screen and shadow flags
// are left to the two Fill functions.
VisibleLight MakeVisibleLight(const LightCullSource& source)
{
    VisibleLight visible;
    visible.light = source.light;
    visible.lightmappingMode = source.lightmappingMode;
    visible.cullingMask = source.cullingMask;
    visible.hasCookie = source.hasCookie;
    visible.renderMode = source.renderMode;
    visible.type = source.type;
    visible.source = source;
    return visible;
}

// A directional light reaches everything, so it gets the full viewport and no view test.
// castsShadows is set whatever the shadow type, because VisibleLightCastsShadows adds that check.
VisibleLight FillDirectionalLight(const LightCullSource& source)
{
    VisibleLight visible = MakeVisibleLight(source);
    visible.castsShadows = true;
    visible.onScreen = true;
    visible.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kInfinity, kInfinity, kInfinity));
    visible.screenRect = Rectf{0, 0, 1, 1};
    visible.offScreen = false;
    visible.fade = 1.0f;
    return visible;
}

// Measures the light's depth range along the view direction and decides plane contact and shadows
// from it. It can still switch off a light passed in as on screen, so readers of the set must look
// at onScreen and not only at the entry's place.
VisibleLight FillLocalLight(const ShadowCullData& data, const LocalLight& local, const LightCullSource& source,
                            bool onScreen, const Rectf& rect)
{
    VisibleLight visible = MakeVisibleLight(source);
    visible.onScreen = onScreen;
    visible.offScreen = !onScreen;
    visible.screenRect = rect;
    visible.fade = local.fade;
    const Vector3f direction = data.viewDirection;
    // Depth along the view direction, not straight-line distance, so it compares directly with the
    // clip distances.
    auto distance = [&](const Vector3f& p) { return Dot(direction, p - data.eyePosition); };
    const float nearClip = data.cameraNearClip;
    const float farClip = data.cameraFarClip;
    const float t = distance(local.center);
    float nearest = t - local.radius;
    if (source.type == kLightPoint)
    {
        const float r = local.radius;
        visible.bounds = AABB(local.center, Vector3f(r, r, r));
        // The radius is widened and the planes are shifted by a thousandth, so both flags lean
        // towards true. With r = 10, t = 12.5 and a near clip of 0.3, 12.5 - 12.7 = -0.2 counts as
        // touching although the sphere starts at 2.5.
        visible.intersectsNear = t - 1.27f * r <= 1.001f * nearClip;
        visible.intersectsFar = t + 1.27f * r >= 0.999f * farClip;
    }
    else
    {
        Vector3f points[5];
        SpotPyramid(source, points);
        float dmin = kInfinity;
        float dmax = -kInfinity;
        MinMaxAABB box(points[0], points[0]);
        for (const Vector3f& p : points)
        {
            dmin = std::min(dmin, distance(p));
            dmax = std::max(dmax, distance(p));
            box.Encapsulate(p);
        }
        visible.intersectsNear = dmin <= 1.001f * nearClip;
        visible.intersectsFar = dmax >= 0.999f * farClip;
        // Pyramid and sphere each give a nearest depth, and the larger is used. For a spot at
        // depth 20 with radius 15 that points away from the camera, the pyramid starts at 20 and
        // the sphere at 5, so 20 counts.
        nearest = std::max(dmin, t - local.radius);
        visible.bounds = box.ToAABB();
        if (nearest > farClip)
        {
            visible.onScreen = false;
            visible.screenRect = Rectf{};
        }
    }
    // A light that begins at or past the shadow distance casts no shadows. A nearer one also needs
    // the shadow distance to lie beyond the near clip, or no visible point could be in range.
    if (nearest >= data.shadowDistance)
        visible.castsShadows = false;
    else
    {
        visible.castsShadows = data.shadowDistance > nearClip;
        if (visible.castsShadows && data.fadeSphereUsed != 0)
        {
            // Sphere against sphere, compared squared to spare a root: with a light radius of 5
            // and a fade sphere of 50, a centre more than 55 away is out of range. The box test
            // then applies to what passes.
            const float reach = local.radius + data.fadeSphereRadius;
            if (SqrMagnitude(local.center - data.fadeSphereCenter) > reach * reach ||
                !IsBoxInShadowRange(data, visible.bounds))
                visible.castsShadows = false;
        }
    }
    // An auto light stays on screen only while it can cast shadows. CullLights still appends and
    // counts it, so the set's counts include such lights.
    if (visible.lightmappingMode == kLightmappingAuto && !visible.castsShadows)
    {
        visible.onScreen = false;
        visible.screenRect = Rectf{};
    }
    return visible;
}

// The part of a convex polygon in front of a plane.
int32_t ClipPolygon(const Vector3f* in, int32_t count, const Plane& plane, Vector3f* out)
{
    // Each edge can write its start corner and one crossing. A convex outline crosses a plane at
    // most twice, so a quad with three corners in front yields 3 + 2 = 5 points, and `out` needs
    // room for them.
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = plane.GetDistanceToPoint(a);
        const float db = plane.GetDistanceToPoint(b);
        if (da >= 0.0f)
            out[written++] = a;
        // One distance is negative and the other is not, so da - db cannot be zero. With da = 1
        // and db = -3 the new point lies 1/4 of the way from a to b.
        if ((da >= 0.0f) != (db >= 0.0f))
            out[written++] = a + (b - a) * (da / (da - db));
    }
    return written;
}
} // namespace

// Area lights count as baked whatever their setting. Other types follow their setting only once a
// bake has covered them; until then they stay realtime, so an unbaked light is not lost.
int32_t EffectiveLightmappingMode(int32_t type, int32_t lightmapping, bool actuallyLightmapped)
{
    if (type == kLightArea)
        return kLightmappingBakedOnly;
    return actuallyLightmapped ? lightmapping : kLightmappingRealtimeOnly;
}

float LightLuminanceImportance(const LightCullSource& source)
{
    // The weights add up to 1, so a white light's importance equals its intensity; pure green at
    // intensity 2 gives 1.18.
    return source.intensity * (0.3f * source.color.r + 0.59f * source.color.g + 0.11f * source.color.b);
}

bool VisibleLightCastsShadows(const VisibleLight& light)
{
    return light.castsShadows && !light.destroyed && light.light != nullptr && light.source.shadowType != kShadowNone;
}

VisibleLightSet::VisibleLightSet() : lights(kMemRenderer) {}

void VisibleLightSet::Clear()
{
    lights.ResizeDown(0);
    // The flag and counts describe ranges of the array, so they are reset together with it.
    hasMainLight = false;
    directionalCount = onScreenSpotCount = onScreenPointCount = offScreenSpotCount = offScreenPointCount = 0;
}

// Appends in a fixed order: main light, other directional lights, on-screen spots, on-screen
// points, off-screen spots, off-screen points. The counts mark these ranges, so the order and the
// counts must change together.
void CullLights(const CullingParameters& parameters, const ShadowCullData& shadowData,
                std::span<const LightCullSource> lights, VisibleLightSet& out)
{
    out.Clear();
    std::vector<int32_t> directional;
    std::vector<LocalLight> candidates;
    directional.reserve(lights.size());
    candidates.reserve(lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
    {
        const LightCullSource& light = lights[i];
        // Lights that add nothing for this camera leave before any geometry is tested. An
        // intensity below 0.01, negative ones included, counts as dark.
        if (light.type == kLightArea || light.lightmappingMode == kLightmappingBakedOnly ||
            (light.cullingMask & shadowData.cameraCullingMask) == 0 || light.intensity < 0.01f || !light.hasEffect)
            continue;
        const int32_t index = static_cast<int32_t>(i);
        switch (light.type)
        {
        case kLightDirectional: directional.push_back(index); break;
        // The sphere is centred on the apex, not on the middle of the cone.
        case kLightSpot: candidates.push_back({index, light.Position(), light.range * light.spotSecant, 1.0f}); break;
        case kLightPoint: candidates.push_back({index, light.Position(), light.range, 1.0f}); break;
        default: ErrorStringObject("Unsupported light type", light.instanceID); break;
        }
    }

    // Off screen: outside the view but within one radius of it, fading out over that radius.
    std::vector<LocalLight> onScreen;
    std::vector<LocalLight> offScreen;
    onScreen.reserve(candidates.size());
    offScreen.reserve(candidates.size());
    for (const LocalLight& candidate : candidates)
    {
        const float outside = DistanceBehindPlanes(candidate.center, parameters.planes, parameters.planeCount);
        const float r = candidate.radius;
        // With r = 10, a centre 4 outside the view is on screen, one 15 outside is off screen, and
        // one 20 or more outside is dropped.
        if (r > outside)
            onScreen.push_back(candidate);
        else if (outside < 2.0f * r)
        {
            LocalLight off = candidate;
            // With r = 10 and a centre 15 outside, the fade is 1 - 5 / 10 = 0.5. The radius cannot
            // be zero here, since outside is at least r and still below 2r.
            off.fade = 1.0f - (outside - r) / r;
            offScreen.push_back(off);
        }
    }
    // Only on-screen lights take the occlusion test. Spheres go in as groups of four floats and
    // indices come back, so onScreen must keep its order until the survivors are copied out.
    if (parameters.occlusionUsableForLights && !onScreen.empty())
    {
        std::vector<float> spheres;
        spheres.reserve(onScreen.size() * 4);
        for (const LocalLight& light : onScreen)
            spheres.insert(spheres.end(), {light.center.x, light.center.y, light.center.z, light.radius});
        std::vector<LocalLight> seen;
        seen.reserve(onScreen.size());
        for (int index : CullSpheresWithOcclusion(parameters, spheres))
            seen.push_back(onScreen[static_cast<size_t>(index)]);
        onScreen.swap(seen);
    }

    // An upper bound, because a light is appended at most once.
    out.lights.Reserve(directional.size() + onScreen.size() + offScreen.size());
    int32_t mainLight = -1;
    float bestImportance = 0.0f;
    for (int32_t index : directional)
    {
        const LightCullSource& light = lights[static_cast<size_t>(index)];
        float importance = 0.0f;
        // Shadows multiply importance by 16, so a shadowed light of intensity 1 beats an
        // unshadowed one of intensity 10 in the same colour. Lights that are never per pixel keep
        // 0 and cannot win the strict comparison below; on a tie the earlier light stays.
        if (light.renderMode != kLightRenderNeverPerPixel)
            importance = LightLuminanceImportance(light) * (light.shadowType != 0 ? 16.0f : 1.0f);
        if (importance > bestImportance)
        {
            bestImportance = importance;
            mainLight = index;
        }
    }
    if (mainLight >= 0)
    {
        out.lights.PushBack(FillDirectionalLight(lights[static_cast<size_t>(mainLight)]));
        out.hasMainLight = true;
    }
    for (int32_t index : directional)
        if (index != mainLight)
            out.lights.PushBack(FillDirectionalLight(lights[static_cast<size_t>(index)]));
    out.directionalCount = directional.size();

    // Off-screen lights are sorted by type first because the on-screen pass below may add to both
    // lists. They are appended only after it, which keeps each on-screen range unbroken.
    std::vector<LocalLight> offSpots;
    std::vector<LocalLight> offPoints;
    for (const LocalLight& local : offScreen)
        (lights[static_cast<size_t>(local.source)].type == kLightSpot ? offSpots : offPoints).push_back(local);
    for (int32_t type : {int32_t{kLightSpot}, int32_t{kLightPoint}})
    {
        uint64_t added = 0;
        for (const LocalLight& local : onScreen)
        {
            const LightCullSource& light = lights[static_cast<size_t>(local.source)];
            if (light.type != type)
                continue;
            Rectf rect;
            if (!ComputeLightScreenRect(shadowData, light, rect))
            {
                // Wholly behind the near plane: the light may still reach what the camera sees.
                LocalLight moved = local;
                moved.fade = 1.0f;
                (type == kLightSpot ? offSpots : offPoints).push_back(moved);
                continue;
            }
            // A light that passed the plane test can still project beside the viewport, where the
            // clamped width or height is zero or negative. It is then dropped altogether, not
            // moved to the off-screen lists.
            if (rect.width > 1e-5f && rect.height > 1e-5f)
            {
                out.lights.PushBack(FillLocalLight(shadowData, local, light, true, rect));
                ++added;
            }
        }
        (type == kLightSpot ? out.onScreenSpotCount : out.onScreenPointCount) = added;
    }
    for (const LocalLight& local : offSpots)
        out.lights.PushBack(FillLocalLight(shadowData, local, lights[static_cast<size_t>(local.source)], false,
                                           Rectf{}));
    for (const LocalLight& local : offPoints)
        out.lights.PushBack(FillLocalLight(shadowData, local, lights[static_cast<size_t>(local.source)], false,
                                           Rectf{}));
    out.offScreenSpotCount = offSpots.size();
    out.offScreenPointCount = offPoints.size();
}

// Directional lights need only pass the mode and layer tests; spot and point lights also need
// their boxes to meet. Off-screen lights are listed too, and `out` is appended to, never cleared.
void CollectNodeLights(const VisibleLightSet& lights, const NodeLightQuery& node, LabeledArray<int32_t>& out)
{
    for (uint64_t i = 0; i < lights.lights.Size(); ++i)
    {
        const VisibleLight& light = lights.lights[i];
        if (node.excludeAutoLights && !node.dualLightmaps && light.lightmappingMode == kLightmappingAuto)
            continue;
        if ((light.cullingMask & node.layerBit) == 0)
            continue;
        const LightCullSource& source = light.source;
        if (light.type == kLightSpot)
        {
            if (!IntersectAABBAABB(light.bounds, *node.worldAABB))
                continue;
            const float cotangent = 1.0f / std::tan(DegreesToRadians(source.spotAngle * 0.5f));
            Matrix4x4f projection;
            // A perspective matrix needs a near distance above zero: range 50 gives 0.0005, and
            // small ranges stop at 0.0001.
            projection.SetPerspectiveCotan(cotangent, std::max(0.00001f * source.range, 0.0001f), source.range);
            Matrix4x4f flip;
            // The light shines along its own +z; the mirror turns that into the -z the projection
            // looks along.
            flip.SetScale(Vector3f(1, 1, -1));
            Matrix4x4f lightSpace;
            MultiplyMatrix4x4(projection, flip, lightSpace);
            Matrix4x4f toLight;
            MultiplyMatrix4x4(lightSpace, source.worldToLight, toLight);
            Matrix4x4f local;
            // With the node's world matrix chained in, the extracted planes lie in the node's
            // local space, where its box is tighter than the world box.
            MultiplyMatrix4x4(toLight, *node.worldMatrix, local);
            Plane planes[6];
            ExtractFrustumPlanes(local, planes);
            if (!IntersectAABBFrustum(*node.localAABB, planes))
                continue;
        }
        else if (light.type == kLightPoint)
        {
            if (!IntersectAABBAABB(light.bounds, *node.worldAABB))
                continue;
            // A sprite is flat and close to its box: the box overlap is test enough.
            if (node.rendererKind != kRendererSprite)
            {
                const Matrix4x4f& world = *node.worldMatrix;
                const Vector3f offset = source.Position() - world.GetPosition();
                // Undoes the node's transform without inverting a matrix. An axis has the length
                // of the scale, so each dot product holds the local coordinate times the scale
                // squared: at scale 2, an offset of 6 along x gives 12 * 0.25 = 3, and a range of
                // 10 becomes 5. This holds for uniform scale only.
                const float scaleSquared = node.inverseScale * node.inverseScale;
                const Vector3f center(Dot(world.GetAxisX(), offset) * scaleSquared,
                                      Dot(world.GetAxisY(), offset) * scaleSquared,
                                      Dot(world.GetAxisZ(), offset) * scaleSquared);
                const float radius = source.range * node.inverseScale;
                if (SqrDistancePointAABB(center, *node.localAABB) >= radius * radius)
                    continue;
            }
        }
        out.PushBack(static_cast<int32_t>(i));
    }
}

// Faces are clipped before projection because a point behind the eye would come out of the
// perspective divide mirrored and spoil the rectangle. Types other than spot and point produce no
// faces and so return false.
bool ComputeLightScreenRect(const ShadowCullData& data, const LightCullSource& light, Rectf& outRect)
{
    // Faces of the light's volume, at most six of at most four corners.
    Vector3f faces[6][4];
    int32_t sizes[6] = {};
    int32_t faceCount = 0;
    if (light.type == kLightPoint)
    {
        const Vector3f c = light.Position();
        const float r = light.range;
        Vector3f corners[8];
        for (int32_t i = 0; i < 8; ++i)
            corners[i] = c + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        // Bit 0 of a corner number picks x, bit 1 y and bit 2 z. Each row goes round the edge of
        // its face, hence 0, 1, 3, 2; the order 0, 1, 2, 3 would cross over itself.
        const int32_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& quad : quads)
        {
            for (int32_t k = 0; k < 4; ++k)
                faces[faceCount][k] = corners[quad[k]];
            sizes[faceCount++] = 4;
        }
    }
    else if (light.type == kLightSpot)
    {
        Vector3f p[5];
        SpotPyramid(light, p);
        for (int32_t k = 0; k < 4; ++k)
            faces[0][k] = p[1 + k];
        sizes[faceCount++] = 4;
        for (int32_t k = 0; k < 4; ++k)
        {
            faces[faceCount][0] = p[0];
            faces[faceCount][1] = p[1 + k];
            faces[faceCount][2] = p[1 + (k + 1) % 4];
            sizes[faceCount++] = 3;
        }
    }

    // Slightly in front of the near plane, so a face lying on it still clips to something drawable.
    const Vector3f direction = data.viewDirection;
    const Vector3f nearPoint = data.eyePosition + direction * data.cameraNearClip;
    const float f = Dot(nearPoint, direction);
    // The margin grows with the range and the plane's own coordinate, since floats get coarser far
    // from the origin: range 10 and f = 100 push the plane 0.011 forward.
    const Plane clipPlane(direction, -(f + 0.0001f * (light.range + std::fabs(f))));

    float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    for (int32_t face = 0; face < faceCount; ++face)
    {
        Vector3f clipped[8];
        const int32_t count = ClipPolygon(faces[face], sizes[face], clipPlane, clipped);
        for (int32_t k = 0; k < count; ++k)
        {
            Vector3f projected;
            data.cameraWorldToClip.PerspectiveMultiplyPoint3(clipped[k], projected);
            minX = std::min(minX, projected.x);
            minY = std::min(minY, projected.y);
            maxX = std::max(maxX, projected.x);
            maxY = std::max(maxY, projected.y);
        }
    }
    // When nothing survived the clipping, the minima are still +infinity and the maxima -infinity.
    // The clamps leave them so, both comparisons at the end fail, and outRect holds nothing
    // usable.
    minX = std::max(minX, -1.0f);
    minY = std::max(minY, -1.0f);
    maxX = std::min(maxX, 1.0f);
    maxY = std::min(maxY, 1.0f);
    // Maps -1..1 to 0..1: an extent from -0.5 to 0.5 gives position 0.25 and size 0.5.
    outRect = Rectf{(minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f};
    return minX < maxX || minY < maxY;
}

void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool noOffset, int32_t screenHeight,
                         GfxDevice& device)
{
    Rectf pixels{rect.x * viewport.width, rect.y * viewport.height, rect.width * viewport.width,
                 rect.height * viewport.height};
    if (!noOffset)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    // Rounding happens in bottom-left coordinates, before the flip, which needs the height of the
    // whole screen and not that of the viewport.
    GfxRectInt scissor = RoundRectToPixelRect(pixels);
    FlipRectToDeviceY(device, screenHeight, scissor);
    device.SetScissorRect(scissor);
}

void SetOrClearScissor(bool enable, const GfxRectInt& rect, GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
