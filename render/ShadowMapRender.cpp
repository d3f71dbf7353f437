// ShadowMapRender: shadow maps of directional, spot and point lights and the drawing of their casters.
#include "render/ShadowMapRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Frustum.h"
#include "core/Intersection.h"
#include "core/Matrix4x4.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderBatcher.h"
#include "persistence/QualitySettings.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CullingPlanes.h"
#include "render/CullingScene.h"
#include "render/Renderer.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/RenderHelpers.h"
#include "render/ShadowCulling.h"
#include "render/ShadowFade.h"
#include "render/ShadowKeywords.h"
#include "render/ShadowMapPlan.h"
#include "shaders/FastPropertyName.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
constexpr uint32_t kShadowTargetFlags = 12;
constexpr int32_t kTextureFilterPoint = 0;
constexpr int32_t kTextureFilterBilinear = 1;
// The low 14 bits of a sort key hold depth. Masking them off leaves the part that decides whether
// two items may share a pass.
constexpr uint64_t kDepthBits = 0x3FFF;

// What FitDirectionalSplit works out for one split. While valid is false the view must not be
// drawn with. splitNear and splitFar are depths in the camera's view, projectionNear and
// projectionFar depths in the light's. The sphere is filled in only by the stable fit.
struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter;
    float sphereRadius = -1e9f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
};

// One part of one caster, held by index into the caster and part lists. A caster with three parts
// gives three items, which sorting may move apart.
struct ShadowCasterSortItem
{
    uint64_t key;
    int32_t caster;
    size_t part;
};

// Clip space to texture space: scale and offset 0.5 on x, y and z.
Matrix4x4f BiasMatrix()
{
    Matrix4x4f bias;
    // Only the diagonal and the translation are written; the other elements come from the
    // Matrix4x4f constructor. A clip coordinate of -1 becomes 0 and 1 stays 1.
    for (int32_t i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The right factor acts first: Multiply(projection, view) takes a point through the view and
    // then the projection.
    Matrix4x4f out;
    MultiplyMatrix4x4(a, b, out);
    return out;
}


void SetShadowProjectionParams(float nearClip, float farClip)
{
    // Without a global property sheet the parameters are silently not written.
    if (Shadekiln::PropertySheet* globals = Shadekiln::GetGlobalProperties())
        globals->SetVectorComponents(GetShadowProjectionParamsName(), 0.0f, nearClip, farClip, 0.0f);
}

void SetView(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // The planes come last, once both new matrices are set on the device.
    UpdateDeviceFrustumPlanes(device);
}

void ClearShadowTarget(GfxDevice& device)
{
    // Depth 1 is the far end, and white is the highest value of a colour map, so a texel no caster
    // covers reads as farthest away in depth maps and cube maps alike.
    const float white[4] = {1, 1, 1, 1};
    device.Clear(kGfxClearAll, white, 1.0f, 0);
}

// The camera's own projection, as the culling data would rebuild it.
Matrix4x4f StandardProjection(Camera& camera, float nearClip, float farClip)
{
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        // The orthographic size is half the view's height: size 5 with aspect 2 spans -10..10
        // across and -5..5 up.
        const float size = camera.GetOrthographicSize();
        const float aspect = camera.GetAspect();
        projection.SetOrtho(-size * aspect, size * aspect, -size, size, nearClip, farClip);
    }
    else
        projection.SetPerspective(camera.GetFov(), camera.GetAspect(), nearClip, farClip);
    return projection;
}

// The light's axes in world space; the map's width runs along right, its height along up and its
// depth along forward.
struct LightBasis
{
    Vector3f right, up, forward;
};

float ProjectOn(const Vector3f& axis, const Vector3f& point, const Vector3f& origin)
{
    // A signed distance from origin along the axis, true to scale only for an axis of unit length.
    return Dot(axis, point - origin);
}

// Fits split k of a directional map around the part of the camera's view it covers.
void FitDirectionalSplit(ShadowCullData& data, const LightBasis& light, const MinMaxAABB& casters,
                         const MinMaxAABB& receivers, int32_t projectionMode, int32_t k, int32_t cellWidth,
                         int32_t cellHeight, ShadowCascadeInfo& out)
{
    // Resetting first means that each early return below leaves an invalid split with an identity
    // shadow matrix.
    out = ShadowCascadeInfo{};
    out.shadowMatrix.SetIdentity();
    Camera* camera = data.camera;
    const float nearClip = data.nearClip;
    const float farClip = data.farClip;
    // Mode 1 with a camera fits a bounding sphere and mode 0 fits the receivers closely.
    // Everything else, mode 1 without a camera included, fits the corners of the slice.
    const bool stable = projectionMode == 1 && camera != nullptr;
    const bool close = projectionMode == 0;
    Matrix4x4f standard;
    Matrix4x4f standardInverse;
    float coverageScale = 1.0f;
    if (stable)
    {
        standard = StandardProjection(*camera, nearClip, farClip);
        Matrix4x4f::InvertGeneral(standard, standardInverse);
        Vector3f corner;
        if (!standardInverse.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner))
            corner = Vector3f(0, 0, 0);
        const float f = GetShadowFadeSphereOffset(camera->GetFov());
        const float c = (Magnitude(corner) / farClip) * (Magnitude(corner) / farClip);
        // With depths as shares of the shadow range, the fade sphere has its centre at f on the
        // view axis and radius 1 - f. The root is the depth at which the ray through the frustum's
        // corner leaves that sphere; c is the squared length of the ray per unit of depth. With f
        // = 0 and c = 2 the scale is about 0.707. If the corner could not be found, c is 0 and the
        // scale stays 1.
        if (c > 0.0f)
            coverageScale = (f + std::sqrt(f * f + c * (1.0f - f) * (1.0f - f) - c * f * f)) / c;
    }
    // The share of the camera's depth that shadows cover: near 1, far 101 and a scaled range of 51
    // give 0.5. It turns the split fractions, which are relative to the shadow range, into
    // fractions of the whole frustum.
    const float coverage = (data.shadowRange * coverageScale - nearClip) / (farClip - nearClip);
    // Written as a negated comparison so that a NaN, as from equal clip distances, is turned away
    // along with a range that ends before the near plane.
    if (!(coverage > 1e-5f))
        return;

    Vector3f corners[8];
    // The stable fit gets corners in view space, since it inverts the projection alone; the other
    // modes get them in world space. Code below that uses split has to respect this difference.
    GetFrustumCornersFromInverseMatrix(stable ? standardInverse : data.inverseCullingMatrix, corners);
    Vector3f split[8];
    GetFrustumSliceCorners(corners, coverage * data.splitFractions[k], coverage * data.splitFractions[k + 1], split);
    out.splitNear = nearClip + (farClip - nearClip) * coverage * data.splitFractions[k];
    out.splitFar = nearClip + (farClip - nearClip) * coverage * data.splitFractions[k + 1];

    std::vector<Vector3f> points;
    if (close)
    {
        // The slice is cut down to the receivers' box and stretched back towards the light, so the
        // map spends no texels on parts of the view without receivers. No points means no receiver
        // in this split, which then stays invalid.
        ClipFrustumToBoxAndExtrude(split, Vector3f(0, 0, 0) - light.forward, receivers, points);
        if (points.empty())
        {
            out.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            return;
        }
    }

    const AABB casterBox = casters.ToAABB();
    // A reference point on the light's side of the casters. The extents below are measured from
    // it, so they must all be taken before origin is moved.
    Vector3f origin = casterBox.m_Center - light.forward * (1.2f * Magnitude(casterBox.m_Extent));
    // The depth range takes in both boxes, as casters may stand well outside the camera's view. At
    // least one box must have content, or the range stays infinite; RenderShadowMap sees to that.
    float zMin = std::numeric_limits<float>::infinity();
    float zMax = -std::numeric_limits<float>::infinity();
    for (const MinMaxAABB* box : {&casters, &receivers})
    {
        if (box->IsEmpty())
            continue;
        Vector3f boxCorners[8];
        box->GetCorners(boxCorners);
        for (const Vector3f& p : boxCorners)
        {
            const float z = ProjectOn(light.forward, p, origin);
            zMin = std::min(zMin, z);
            zMax = std::max(zMax, z);
        }
    }
    const float halfDepth = (zMax - zMin) * 0.5f;
    const float midDepth = (zMin + zMax) * 0.5f;

    // The intervals start inside out, at plus and minus infinity, so the first point sets both of
    // their ends.
    float upMin = std::numeric_limits<float>::infinity(), upMax = -upMin;
    float rightMin = upMin, rightMax = -upMin;
    const auto extend = [&](const Vector3f& p) {
        const float u = ProjectOn(light.up, p, origin);
        const float r = ProjectOn(light.right, p, origin);
        upMin = std::min(upMin, u);
        upMax = std::max(upMax, u);
        rightMin = std::min(rightMin, r);
        rightMax = std::max(rightMax, r);
    };
    if (stable)
    {
        Vector3f center;
        float radius = 0.0f;
        // The sphere depends on the projection and the slice, not on where the camera looks. Width
        // and height therefore stay the same while the camera turns, which keeps the texel size
        // constant for the snapping below.
        BoundingSphereOfFrustumSlice(split, center, radius);
        // This reads the centre while it is still in view space, where z is depth, so it has to
        // precede the move to world space. A centre at z -10 with radius 6 and range 50 gives 16.
        out.splitFar = std::min(data.shadowRange, std::fabs(center.z) + radius);
        center = camera->GetCameraToWorldMatrix().MultiplyPoint3(center);
        out.sphereCenter = center;
        out.sphereRadius = radius;
        const float cUp = ProjectOn(light.up, center, origin);
        const float cRight = ProjectOn(light.right, center, origin);
        upMin = cUp - radius;
        upMax = cUp + radius;
        rightMin = cRight - radius;
        rightMax = cRight + radius;
    }
    else if (close)
    {
        for (const Vector3f& p : points)
            extend(p);
    }
    else
    {
        for (const Vector3f& p : split)
            extend(p);
    }
    const float height = upMax - upMin;
    const float width = rightMax - rightMin;
    // Moves origin to the middle of the fitted box; the three offsets are still relative to the
    // old origin.
    origin = origin + light.forward * midDepth + light.up * ((upMin + upMax) * 0.5f) +
             light.right * ((rightMin + rightMax) * 0.5f);

    // Whole texels only: the map does not shimmer as the camera moves.
    const double texelRight = static_cast<double>(width) / static_cast<double>(std::max(cellWidth, 1));
    const double texelUp = static_cast<double>(height) / static_cast<double>(std::max(cellHeight, 1));
    const double alongRight = static_cast<double>(Dot(light.right, origin));
    const double alongUp = static_cast<double>(Dot(light.up, origin));
    // The remainder beyond a whole number of texels is subtracted from origin: with a width of 10
    // over 1000 texels, a position of 3.456 moves back to 3.45. A texel of size zero is left out
    // because fmod would return NaN.
    const float snapRight = texelRight > 0.0 ? static_cast<float>(std::fmod(alongRight, texelRight)) : 0.0f;
    const float snapUp = texelUp > 0.0 ? static_cast<float>(std::fmod(alongUp, texelUp)) : 0.0f;
    origin = origin - light.right * snapRight - light.up * snapUp - light.forward * (1.1f * halfDepth);

    // The light's eye sits 1.1 half depths before the middle, so the box reaches from 0.1 to 2.1
    // half depths and the far plane leaves 0.1 to spare. With a half depth of 50 the box spans 5
    // to 105 and the planes are 5 and 110.
    out.projectionNear = 0.1f * halfDepth;
    out.projectionFar = 2.2f * halfDepth;
    out.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, out.projectionNear,
                            out.projectionFar);
    // The light's view is built as a placement in the world, with columns right, up, back and
    // position, and then inverted. The third column is the reversed forward because the view looks
    // down negative z.
    Matrix4x4f lookFrom;
    lookFrom.SetIdentity();
    const Vector3f back = Vector3f(0, 0, 0) - light.forward;
    for (int32_t r = 0; r < 3; ++r)
    {
        lookFrom.Get(r, 0) = (&light.right.x)[r];
        lookFrom.Get(r, 1) = (&light.up.x)[r];
        lookFrom.Get(r, 2) = (&back.x)[r];
        lookFrom.Get(r, 3) = (&origin.x)[r];
    }
    Matrix4x4f::InvertGeneral(lookFrom, out.view);
    // Takes a world position to 0..1 over this split's own map. RenderShadowMap applies the atlas
    // cell afterwards.
    out.shadowMatrix = Multiply(BiasMatrix(), Multiply(out.projection, out.view));
    out.valid = true;
}

// Which splits each caster is drawn into.
void CullShadowCastersPerSplit(ShadowCasterList& casters, const ShadowCascadeInfo* cascades, int32_t splitCount,
                               const LightBasis& light, int32_t projectionMode, const ShadowCullData& data)
{
    // A single close-fit split needs no sorting out, and the masks stay as the caster list was
    // built with them.
    if (projectionMode == 0 && splitCount == 1)
        return;
    // Every caster starts in all splits, 15 for four of them, and the tests below only clear bits.
    // An invalid split keeps its bits, which does no harm as RenderShadowMap skips it.
    for (ShadowCaster& caster : casters)
        caster.splitMask = (1 << splitCount) - 1;
    for (int32_t k = 0; k < splitCount; ++k)
    {
        const ShadowCascadeInfo& cascade = cascades[k];
        if (!cascade.valid)
            continue;
        const int32_t bit = 1 << k;
        if (projectionMode == 1)
        {
            // The stable test compares positions across the light's direction and ignores depth
            // along it, since a caster anywhere up the light can still shadow the sphere. With a
            // caster radius of 3 and a sphere radius of 5, a distance of 9 is out because 81
            // exceeds 64.
            const float cRight = Dot(light.right, cascade.sphereCenter);
            const float cUp = Dot(light.up, cascade.sphereCenter);
            for (ShadowCaster& caster : casters)
            {
                const float dRight = Dot(light.right, caster.bounds->m_Center) - cRight;
                const float dUp = Dot(light.up, caster.bounds->m_Center) - cUp;
                const float reach = Magnitude(caster.bounds->m_Extent) + cascade.sphereRadius;
                if (dRight * dRight + dUp * dUp > reach * reach)
                    caster.splitMask &= ~bit;
            }
        }
        if (splitCount > 1)
        {
            // A copy of the camera's shadow planes, with the near plane moved to where the split
            // starts and the far plane to where it ends. The copy is renewed for each split, so no
            // split's distances leak into the next.
            Plane planes[6];
            std::copy(data.shadowPlanes, data.shadowPlanes + 6, planes);
            planes[4].distance = -Dot(planes[4].normal, data.eyePosition) - cascade.splitNear;
            planes[5].distance = data.baseFarDistance + cascade.splitFar;
            const bool mask[6] = {true, true, true, true, k == 0, k == splitCount - 1};
            Plane volume[kMaxCullingPlanes];
            // The split's depths relative to the camera's clip distances: a split starting at 10
            // with a camera near plane of 0.5 gives 20. A clip distance of 0 falls back to 1
            // instead of dividing by zero.
            const float nearScale = data.cameraNearClip != 0.0f ? cascade.splitNear / data.cameraNearClip : 1.0f;
            const float farScale = data.cameraFarClip != 0.0f ? cascade.splitFar / data.cameraFarClip : 1.0f;
            const int32_t count =
                CalculateShadowCasterCullPlanes(planes, data.inverseCullingMatrix, data.eyePosition, kLightDirectional,
                                                light.forward, mask, nearScale, farScale, volume);
            // One plane that the box does not reach is enough to drop the caster from this split;
            // casters the sphere test already dropped are passed over.
            for (ShadowCaster& caster : casters)
            {
                if ((caster.splitMask & bit) == 0)
                    continue;
                for (int32_t p = 0; p < count; ++p)
                    if (!BoxReachesPlane(*caster.bounds, volume[p]))
                    {
                        caster.splitMask &= ~bit;
                        break;
                    }
            }
        }
    }
}

// Puts the device's wireframe flag back on every way out of the map's drawing.
class WireframeOffScope
{
public:
    // The flag is saved in the initialiser list, before the body switches it off.
    explicit WireframeOffScope(GfxDevice& scopedDevice) : device(scopedDevice), saved(scopedDevice.GetWireframe())
    {
        device.SetWireframe(false);
    }
    ~WireframeOffScope() { device.SetWireframe(saved); }
    WireframeOffScope(const WireframeOffScope&) = delete;
    WireframeOffScope& operator=(const WireframeOffScope&) = delete;

private:
    GfxDevice& device;
    bool saved;
};

// The component renderer of a scene node; 0 for an intermediate renderer, which no script can destroy.
InstanceID CasterRendererID(const SceneNode& node)
{
    if (node.renderer == nullptr || node.renderer->GetRendererKind() == kRendererIntermediate)
        return 0;
    // The cast relies on the kind test above, which has already turned away intermediate
    // renderers.
    return static_cast<Renderer*>(node.renderer)->GetInstanceID();
}
} // namespace

// Returns true only after UpdateVisibility has reported a change and the lists have been filtered.
// The caller must then assume that callbacks ran and look up again whatever objects it holds. On
// false the lists are as they were passed in.
bool ReportShadowCastersVisible(const ShadowCullData& data, VisibleIndexList lists[kCullListCount])
{
    CullingScene* scene = GetCullingScenePtr();
    const CullingParameters* parameters = data.cullingParameters;
    if (scene == nullptr || parameters == nullptr)
        return false;
    // Only lists over the scene's own nodes are the scene's to mark.
    const RendererCullList& staticList = parameters->lists[kCullListStatic];
    const RendererCullList& dynamicList = parameters->lists[kCullListDynamic];
    const bool sceneLists = (staticList.count == 0 || staticList.nodes == scene->GetNodes()) &&
                            (dynamicList.count == 0 || dynamicList.nodes == scene->GetDynamicNodes()) &&
                            staticList.count <= static_cast<size_t>(scene->GetStaticCount()) &&
                            dynamicList.count <= static_cast<size_t>(scene->GetDynamicCount());
    if (!sceneLists || (lists[kCullListStatic].count == 0 && lists[kCullListDynamic].count == 0))
        return false;

    // Became-visible callbacks may destroy or disable any renderer: every listed caster is known by instance ID
    // across them, never by its renderer pointer.
    std::vector<InstanceID> ids[kCullListCount];
    for (int32_t i = 0; i < kCullListCount; ++i)
    {
        ids[i].reserve(static_cast<size_t>(lists[i].count));
        for (int32_t v = 0; v < lists[i].count; ++v)
            ids[i].push_back(CasterRendererID(parameters->lists[i].nodes[lists[i].indices[v]]));
    }
    // The IDs above have to be gathered before this call, because afterwards a renderer pointer in
    // a node may no longer be valid.
    if (!scene->UpdateVisibility(lists[kCullListStatic].indices, lists[kCullListStatic].count,
                                 lists[kCullListDynamic].indices, lists[kCullListDynamic].count))
        return false;

    // Removals wait while callbacks run, so the indices still name the same nodes; a gone or leaving renderer
    // is dropped from the lists, and from the camera's cull records the render loop reads next.
    for (int32_t i = 0; i < kCullListCount; ++i)
    {
        const SceneNode* nodes = parameters->lists[i].nodes;
        int32_t kept = 0;
        for (int32_t v = 0; v < lists[i].count; ++v)
        {
            const int32_t index = lists[i].indices[v];
            const InstanceID id = ids[i][static_cast<size_t>(v)];
            // ID 0 stands for a caster that callbacks cannot remove, so it is kept without a
            // lookup.
            if (id != 0 && (FindLoadedObject(id) == nullptr || nodes[index].removalPending))
                continue;
            // The list is compacted in place. kept does not run ahead of v, so no index is
            // overwritten before it has been read; dropping the second of three entries leaves the
            // first and third.
            lists[i].indices[kept++] = index;
        }
        lists[i].count = kept;
    }
    if (parameters->results != nullptr)
        DropDestroyedCullObjects(*parameters->results);
    return true;
}

namespace
{
// The light's casters and their parts, with the directional casters' bounds. False as well when a callback the
// casters' visibility ran destroyed the light or the camera.
bool CollectCasters(const LightCullSource& light, const ShadowCullData& data, bool excludeLightmapped,
                    MinMaxAABB& castersBounds, ShadowCasterList& casters, ShadowCasterPartList& parts)
{
    if (data.cullingParameters == nullptr)
        return false;
    // Taken before any callback can run, since the camera pointer itself cannot be relied on
    // afterwards.
    const InstanceID cameraID = data.camera != nullptr ? data.camera->GetInstanceID() : 0;
    VisibleIndexList lists[kCullListCount];
    for (int32_t i = 0; i < kCullListCount; ++i)
        lists[i].Allocate(static_cast<int32_t>(data.cullingParameters->lists[i].count));
    CullShadowCasters(light, data, excludeLightmapped, lists);
    // The light and camera are looked up again only when callbacks may have run. A data.camera of
    // null gives ID 0 and does not count as destroyed.
    if (ReportShadowCastersVisible(data, lists) &&
        (FindLoadedObject(light.instanceID) == nullptr || (cameraID != 0 && FindLoadedObject(cameraID) == nullptr)))
    {
        for (VisibleIndexList& list : lists)
            list.Free();
        return false;
    }
    casters.Reserve(64);
    parts.Reserve(64);
    // The parts are generated after the callbacks and from the filtered lists, so they are not
    // built for renderers that have just gone. Each way out after the allocation has to free the
    // index lists.
    GenerateShadowCasterParts(light, data, lists, castersBounds, casters, parts);
    for (VisibleIndexList& list : lists)
        list.Free();
    return !casters.Empty();
}
} // namespace

uint64_t ShadowCasterSortKey(uint32_t casterStateKey, uint32_t batchingKey, int32_t transformType,
                             const Vector3f& boundsCenter, const Matrix4x4f& cullingMatrix)
{
    Vector3f clip;
    float depth = 0.0f;
    // A centre that cannot be projected, or that falls before the near end, sorts as depth 0.
    if (cullingMatrix.PerspectiveMultiplyPoint3(boundsCenter, clip))
        depth = std::max(clip.z, 0.0f);
    // Depth 0.5 gives 8191, and anything beyond 1 takes the highest value, 16383, instead of
    // spilling into the bits above.
    const uint64_t depthKey = depth > 1.0f ? kDepthBits : static_cast<uint64_t>(depth * 16383.0f) & kDepthBits;
    // From the top: 32 bits of caster state, the low 16 bits of the batching key, 2 bits of
    // transform type and 14 bits of depth. Sorting upwards therefore groups equal state first and
    // orders by depth, nearest first, only within a group.
    return (static_cast<uint64_t>(casterStateKey) << 32) | (static_cast<uint64_t>(batchingKey & 0xFFFFu) << 16) |
           (static_cast<uint64_t>(transformType & 3) << 14) | depthKey;
}

int32_t RenderShadowCasters(int32_t split, const ShadowCasterList& casters, const ShadowCasterPartList& parts,
                            const ShadowCullData& data)
{
    if (!IsGfxDevicePresent())
        return 0;
    GfxDevice& device = GetMainGfxDevice();
    std::vector<ShadowCasterSortItem> items;
    items.reserve(parts.Size());
    const int32_t bit = 1 << split;
    for (size_t c = 0; c < casters.Size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        if ((caster.splitMask & bit) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        // Brings stale transforms up to date before the bounds and the transform kind go into the
        // sort key.
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
            renderer.UpdateTransformInfo();
        for (size_t p = caster.firstPart; p < caster.endPart; ++p)
        {
            Material& material = *parts[p].material;
            // The properties are built before the hash is read, so the key reflects the material
            // as it will be drawn.
            material.BuildProperties();
            const uint64_t key =
                ShadowCasterSortKey(static_cast<uint32_t>(material.GetShadowCasterHash()), renderer.GetMeshSortID(),
                                    renderer.GetTransformKind(), caster.bounds->m_Center, data.cullingMatrix);
            items.push_back({key, static_cast<int32_t>(c), p});
        }
    }
    // Leaves before any device state is touched when no caster has this split's bit.
    if (items.empty())
        return 0;
    std::sort(items.begin(), items.end(),
              [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
    // Counts parts, not casters; a caster drawn into several splits or cube faces counts in each.
    device.GetFrameStats().shadowCasters += static_cast<int32_t>(items.size());

    DeviceMatrixScope matrices(device);
    device.SetInverseScale(1.0f);
    RenderBatcher batcher;
    const ShadowCasterPart& first = parts[items[0].part];
    const VertexChannelBindings* pass = first.material->SetShadowCasterPass(first.shader, first.subShaderIndex);
    // Depth is masked off, so items that differ only in depth go on in the same batch.
    uint64_t previousKey = items[0].key & ~kDepthBits;
    uint32_t previousHash = 0;
    for (const ShadowCasterSortItem& item : items)
    {
        const ShadowCaster& caster = casters[static_cast<size_t>(item.caster)];
        const ShadowCasterPart& part = parts[item.part];
        BaseRenderer& renderer = *caster.node->renderer;
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
            renderer.UpdateTransformInfo();
        const Shadekiln::IntShader* intShader = part.shader != nullptr ? part.shader->GetIntShader() : nullptr;
        if (renderer.GetCustomProperties() != nullptr && intShader != nullptr)
            renderer.ApplyPropertiesToMaterial(*part.material, *intShader, 0);
        const uint64_t materialKey = item.key & ~kDepthBits;
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        if (materialKey != previousKey || hash != previousHash)
        {
            // The queued renderers are flushed before the pass changes, or they would be drawn
            // with the next material's state. A new property hash breaks the batch too, even with
            // an equal key, because the renderer's own properties may differ.
            batcher.Flush();
            pass = part.material->SetShadowCasterPass(part.shader, part.subShaderIndex);
            previousKey = materialKey;
            previousHash = hash;
        }
        // A part without a usable caster pass is not drawn, though the returned count still
        // includes it.
        if (pass != nullptr)
            batcher.Add(&renderer, part.subsetIndex, pass, renderer.GetWorldMatrix(), renderer.GetTransformKind());
    }
    batcher.Flush();
    return static_cast<int32_t>(items.size());
}

// Plans the map, takes it from the pool, collects the casters and draws them by light type. A
// returned map has not been released, so the caller has to give it back to the pool; each failure
// after the Get releases it here. data receives the split layout even when planning fails, and a
// point light leaves the matrices at zero.
RenderTexture* RenderShadowMap(ShadowCullData& data, const VisibleLight& visible, const MinMaxAABB& receiverBounds,
                               bool excludeLightmapped, Matrix4x4f outWorldToShadow[4])
{
    // Cleared ahead of every exit, so the caller can read the matrices after a null result too.
    for (int32_t k = 0; k < 4; ++k)
        for (float& value : outWorldToShadow[k].m_Data)
            value = 0.0f;
    const Light* lightObject = visible.light;
    if (receiverBounds.IsEmpty() || lightObject == nullptr || visible.destroyed || !IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetMainGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const LightCullSource& light = visible.source;
    // A copy: the casters' became-visible callbacks may destroy the light.
    const ShadowSettings shadows = lightObject->GetShadows();
    const QualitySettings* quality = FindQualitySettings();
    // Without quality settings the stable fit is used, with a single split below.
    const int32_t projectionMode = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;

    ShadowMapRequest request;
    request.lightType = light.type;
    request.resolution = lightObject->GetShadowResolution();
    request.qualityCascades = quality != nullptr ? quality->GetCurrent().shadowCascades : 1;
    request.orthographicCamera = data.camera != nullptr && data.camera->GetOrthographic();
    request.viewportWidth = data.viewportWidth;
    request.viewportHeight = data.viewportHeight;
    request.lightRect = visible.screenRect;
    request.usedTextureBytes = device.GetRegisteredGpuMemory() + device.GetRenderTextureMemory();

    data.resolutionShift = 3 - std::clamp(request.resolution, 0, 3);
    data.splitCount = ShadowSplitCount(request, caps);
    // The split layout goes into data before the fitting, which reads the fractions from there.
    CalculateShadowSplitDistances(data.splitCount, data.splitDistances, data.splitFractions, data.cameraNearClip,
                                  data.shadowRange);
    for (float(&sphere)[4] : data.splitSpheres)
    {
        sphere[0] = sphere[1] = sphere[2] = 0.0f;
        // A negative infinite value in place of a squared radius marks a split that has no sphere;
        // only the splits of a directional light are overwritten later.
        sphere[3] = -std::numeric_limits<float>::infinity();
    }

    ShadowMapPlan plan;
    if (!PlanShadowMap(request, caps, plan))
        return nullptr;
    TempRenderTextureDesc desc;
    desc.width = plan.width;
    desc.height = plan.height;
    desc.depthFormat = kRTDepth16;
    desc.format = plan.format;
    desc.flags = plan.cube ? kTempBufferCube : 0u;
    desc.readWrite = kTempBufferReadWriteLinear;
    desc.antiAliasing = 1;
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* map = pool.Get(desc);
    if (map == nullptr)
        return nullptr;
    // Bilinear filtering needs the native shadow format, a device that allows it, and either
    // screen-space collection or soft shadows. Otherwise the raw depth or packed colour is read
    // point by point, since blending packed values would garble them.
    const bool filtered = plan.format == kRTFormatShadowMap &&
                          (UsesScreenSpaceShadows(caps) || shadows.m_Type == kShadowSoft) && !caps.noShadowMapFiltering;
    map->SetFilterMode(filtered ? kTextureFilterBilinear : kTextureFilterPoint);
    map->ApplySamplerSettings();
    // A pooled texture may exist already, and is then used without being created again.
    if (!map->IsCreated() && !map->Create())
    {
        pool.Release(map);
        return nullptr;
    }

    MinMaxAABB castersBounds;
    ShadowCasterList casters(kMemTempAlloc);
    ShadowCasterPartList parts(kMemTempAlloc);
    if (!CollectCasters(light, data, excludeLightmapped, castersBounds, casters, parts))
    {
        pool.Release(map);
        return nullptr;
    }
    WireframeOffScope wireframe(device);
    // The directional fit needs a finite box for its casters, so the receivers' box stands in for
    // an empty one.
    if (castersBounds.IsEmpty())
        castersBounds = receiverBounds;

    if (light.type == kLightPoint)
    {
        const Vector3f position = light.Position();
        SetBuiltinVectorByName(device, "_LightPositionRange", position.x, position.y, position.z, 1.0f / light.range);
        float nearClip = 0.0f;
        float farClip = 0.0f;
        PointShadowNearFar(light.range, nearClip, farClip);
        Matrix4x4f projection;
        // Six square views of 90 degrees meet at their edges and together cover every direction
        // around the light.
        projection.SetPerspective(90.0f, 1.0f, nearClip, farClip);
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, 0, face, kShadowTargetFlags);
            ClearShadowTarget(device);
            Matrix4x4f view;
            PointShadowFaceView(face, position, view);
            SetView(device, view, projection);
            SetShadowProjectionParams(nearClip, farClip);
            Plane planes[6];
            ExtractFrustumPlanes(Multiply(projection, view), planes);
            // The split mask serves here as a flag for the current face, set anew for each one,
            // and RenderShadowCasters(0) draws bit 0. Mask 0xF tests the first four planes, the
            // sides, and leaves near and far out. A caster lying across an edge is drawn into each
            // face it touches.
            for (ShadowCaster& caster : casters)
                caster.splitMask = IntersectAABBPlanesMasked(*caster.bounds, planes, 0xFu) ? 1 : 0;
            RenderShadowCasters(0, casters, parts, data);
        }
        return map;
    }
    if (light.type == kLightSpot)
    {
        RenderTexture::SetActive(map, 0, -1, kShadowTargetFlags);
        ClearShadowTarget(device);
        Matrix4x4f flip;
        // Light space looks along positive z and view space along negative z, so a point 5 units
        // ahead of the light has to end up at -5.
        flip.SetScale(Vector3f(1, 1, -1));
        const Matrix4x4f view = Multiply(flip, light.worldToLight);
        float nearClip = 0.0f;
        float farClip = 0.0f;
        SpotShadowNearFar(light.range, nearClip, farClip);
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.spotCotangent, nearClip, farClip);
        SetView(device, view, projection);
        SetBuiltinVectorByName(device, "tavix_LightShadowBias", shadows.m_Bias, 0, 0, 0);
        // A spot map has no atlas cells, so the bias matrix is the last step.
        outWorldToShadow[0] = Multiply(BiasMatrix(), Multiply(projection, view));
        SetShadowProjectionParams(nearClip, farClip);
        RenderShadowCasters(0, casters, parts, data);
        return map;
    }

    LightBasis basis{light.lightToWorld.GetAxisX(), light.lightToWorld.GetAxisY(), light.lightToWorld.GetAxisZ()};
    ShadowCascadeInfo cascades[4];
    // All splits are fitted before any is drawn, because the per-split culling that follows needs
    // their spheres and depth limits.
    for (int32_t k = 0; k < plan.splitCount; ++k)
    {
        FitDirectionalSplit(data, basis, castersBounds, receiverBounds, projectionMode, k, plan.cellWidth,
                            plan.cellHeight, cascades[k]);
        outWorldToShadow[k] = cascades[k].shadowMatrix;
        data.splitSpheres[k][0] = cascades[k].sphereCenter.x;
        data.splitSpheres[k][1] = cascades[k].sphereCenter.y;
        data.splitSpheres[k][2] = cascades[k].sphereCenter.z;
        // The fourth component is the squared radius, 36 for a radius of 6, to be compared with
        // squared distances.
        data.splitSpheres[k][3] = cascades[k].sphereRadius * cascades[k].sphereRadius;
    }
    RenderTexture::SetActive(map, 0, -1, kShadowTargetFlags);
    // One clear covers the whole atlas, so it belongs before the loop that narrows the viewport to
    // a cell.
    ClearShadowTarget(device);
    CullShadowCastersPerSplit(casters, cascades, plan.splitCount, basis, projectionMode, data);
    for (int32_t k = 0; k < plan.splitCount; ++k)
    {
        const ShadowCascadeInfo& cascade = cascades[k];
        if (!cascade.valid)
        {
            // Nothing is drawn for an invalid split: its cell keeps the cleared, farthest depth.
            outWorldToShadow[k].SetIdentity();
            continue;
        }
        SetView(device, cascade.view, cascade.projection);
        const Matrix4x4f& deviceProjection = device.GetDeviceProjectionMatrix();
        // In an orthographic projection this element shrinks as the distance between near and far
        // grows, so the product turns a bias in world units into one in map depth. It is read
        // after SetView, which has just set this split's projection.
        SetBuiltinVectorByName(device, "tavix_LightShadowBias", -shadows.m_Bias * deviceProjection.Get(2, 2), 1, 0, 0);
        SetShadowProjectionParams(cascade.projectionNear, cascade.projectionFar);
        Matrix4x4f cell;
        ShadowAtlasCellMatrix(k, plan.columns, plan.rows, cell);
        // The cell matrix acts last, on coordinates already brought to 0..1.
        outWorldToShadow[k] = Multiply(cell, cascade.shadowMatrix);
        // In a 2048 x 2048 atlas of four, split 3 starts at 1024, 1024, the same cell that
        // ShadowAtlasCellMatrix gives it.
        const int32_t x = (k % plan.columns) * plan.cellWidth;
        const int32_t y = (k / plan.columns) * plan.cellHeight;
        GfxRectInt viewport{x, y, plan.cellWidth, plan.cellHeight};
        // A lone split is drawn one texel in from each side, 4094 of 4096, so the border keeps the
        // cleared depth and lookups at the rim find no caster there.
        if (plan.splitCount == 1)
            viewport = GfxRectInt{x + 1, y + 1, plan.cellWidth - 2, plan.cellHeight - 2};
        device.SetViewport(viewport);
        RenderShadowCasters(k, casters, parts, data);
    }
    return map;
}
