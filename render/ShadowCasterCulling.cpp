// ShadowCasterCulling: caster volumes, the light's caster cull and filter, and the caster parts.
#include "render/ShadowCasterCulling.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Intersection.h"
#include "core/Matrix4x4.h"
#include "render/BaseRenderer.h"
#include "render/CullingPlanes.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/OcclusionCulling.h"
#include "render/RenderHelpers.h"
#include "render/RenderLoop.h"
#include "render/ShadowCulling.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace
{
// Finds the renderers that can cast a light's shadow into the camera's view and turns them into
// casters with drawable parts. CullShadowCasters builds a volume from the shadow frustum extended
// towards the light, then selects renderers by those planes or, for a directional light with
// usable occlusion data, by an occlusion query. Either result is narrowed by layer, distance and
// the light's own shape. GenerateShadowCasterParts then takes the surviving index lists and
// records one part for each material slot with a shadow caster pass. Indices refer to the lists in
// the culling parameters, which must stay unchanged between the two steps.
constexpr int32_t kPlaneLeft = 0;
constexpr int32_t kPlaneNear = 4;
constexpr int32_t kPlaneFar = 5;
// Side planes in the order their edges go round the frustum: left, bottom, right, top.
constexpr int32_t kSideCycle[4] = {0, 2, 1, 3};
// A point or spot light this close to a plane lies on it.
constexpr float kOnPlaneDistance = 0.01f;

// Each plane's outward axis in normalised device space.
const Vector3f kPlaneAxes[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// Collects the planes of one caster volume straight into the caller's array. It borrows its
// pointers, so the planes and the matrix must outlive it.
struct VolumeBuilder
{
    const Plane* planes;             // the frustum planes, point-light planes already moved through the light
    const Matrix4x4f* inverse;
    Vector3f eye;
    int32_t lightType;
    Vector3f light;
    float nearScale;
    float farScale;
    Plane* out;
    int32_t count = 0;

    bool Full() const { return count >= kMaxCullingPlanes; }
    // Planes past the limit are dropped. Each plane only cuts the volume down, so a missing one
    // lets extra casters in but loses none.
    void Add(const Plane& plane)
    {
        if (!Full())
            out[count++] = plane;
    }

    // Unprojects a device-space corner and then slides it along the ray from the eye. With the eye
    // at the origin, a far corner 1000 away and farScale 0.15, the result lies 150 away.
    Vector3f EdgePoint(const Vector3f& device) const
    {
        Vector3f world;
        if (!inverse->PerspectiveMultiplyPoint3(device, world))
            world = Vector3f(0, 0, 0);
        // A negative device z marks a corner on the near plane; others take the far scale.
        const float scale = device.z < 0.0f ? nearScale : farScale;
        return eye + (world - eye) * scale;
    }

    // The plane through the edge where planes a and b meet (its end points found along the axis of plane c) and
    // the light; none when the edge runs along a directional light or, for a point light on the edge line, the
    // plane has no normal.
    void AddEdgePlane(int32_t a, int32_t b, int32_t c)
    {
        // The two outward axes add up to a point on the shared edge, and axis c gives its ends.
        // Left and bottom sum to (-1, -1, 0), and with the far axis the ends are (-1, -1, -1) and
        // (-1, -1, 1).
        const Vector3f both = kPlaneAxes[a] + kPlaneAxes[b];
        const Vector3f p0 = EdgePoint(both - kPlaneAxes[c]);
        const Vector3f p1 = EdgePoint(both + kPlaneAxes[c]);
        Vector3f edge = p1 - p0;
        Vector3f normal;
        if (lightType == kLightDirectional)
        {
            // A unit edge makes the length test below depend on the angle between edge and light
            // and not on the size of the frustum. A zero-length edge becomes a zero normal, which
            // that test rejects.
            const float length = Magnitude(edge);
            edge = length > 0.0f ? edge / length : Vector3f(0, 0, 0);
            normal = Cross(edge, light);
        }
        else
            normal = Cross(edge, light - p0);
        const float length = Magnitude(normal);
        // Written as a negated comparison so that NaN is rejected as well as short normals.
        if (!(length >= 0.001f) || !std::isfinite(length))
            return;
        normal = normal / length;
        float distance = -Dot(normal, p0);
        // The cross product's sign depends on the edge's direction, so the normal is turned to
        // agree with the two planes that meet here. Negating the distance too keeps it the same
        // plane, facing the other way.
        if (Dot(normal, planes[a].normal + planes[b].normal) < 0.0f)
        {
            normal = Vector3f(0, 0, 0) - normal;
            distance = -distance;
        }
        Add(Plane(normal, distance));
    }
};

// Inside the six planes of a view-projection: true for a box that reaches every one.
bool BoxInsideFrustumOf(const Matrix4x4f& worldToClip, const AABB& box)
{
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    return IntersectAABBFrustum(box, planes);
}

// A spot light's frustum: perspective over its cone, the light looking down its local +z.
Matrix4x4f SpotFrustumMatrix(const LightCullSource& light)
{
    // The projection looks down -z while the light looks down +z, hence the z flip between the
    // two. The order applied to a world point is worldToLight, flip, projection. The near plane
    // lies almost at the light so that casters close to it are kept.
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.spotCotangent, 0.0001f, light.range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f flippedView;
    MultiplyMatrix4x4(flip, light.worldToLight, flippedView);
    Matrix4x4f result;
    MultiplyMatrix4x4(projection, flippedView, result);
    return result;
}
} // namespace

// Keeps the frustum planes that face the light, drops the others so the volume opens towards it,
// and closes the gaps with planes through the silhouette edges. For a light shining along (0, -1,
// 0), a bottom plane with normal (0, 1, 0) gives -1 and stays; a top plane with normal (0, -1, 0)
// gives 1 and is dropped, so casters above the view are found. Returns the number of planes
// written.
int32_t CalculateShadowCasterCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& inverseCullingMatrix,
                                        const Vector3f& eyePosition, int32_t lightType, const Vector3f& lightVector,
                                        const bool planeMask[6], float nearScale, float farScale,
                                        Plane outPlanes[kMaxCullingPlanes])
{
    Plane planes[6];
    bool facing[6];
    bool valid[6];
    VolumeBuilder builder{planes, &inverseCullingMatrix, eyePosition, lightType, lightVector, nearScale, farScale,
                          outPlanes};
    for (int32_t i = 0; i < 6; ++i)
    {
        planes[i] = frustumPlanes[i];
        if (lightType == kLightDirectional)
        {
            facing[i] = Dot(planes[i].normal, lightVector) < 0.0f;
            valid[i] = true;
        }
        else
        {
            // For point and spot lights lightVector is a position, so the signed distance takes
            // the place of the direction test.
            const float s = planes[i].GetDistanceToPoint(lightVector);
            facing[i] = s > -kOnPlaneDistance;
            // On the plane the light sees neither side of it: no silhouette goes through it.
            valid[i] = std::fabs(s) >= kOnPlaneDistance;
            // Moves the plane through the light when the light is just outside it: at s = -0.005
            // the distance grows by 0.005 and the light then lies at exactly 0.
            if (facing[i] && s < 0.0f)
                planes[i].distance -= s;
        }
        if (facing[i] && !planeMask[i])
            builder.Add(planes[i]);
    }
    // Neighbouring sides share an edge that runs from near to far. It is on the silhouette when
    // just one of the two planes faces the light.
    for (int32_t k = 0; k < 4 && !builder.Full(); ++k)
    {
        const int32_t a = kSideCycle[k];
        const int32_t b = kSideCycle[(k + 1) % 4];
        if (!planeMask[a] && facing[a] != facing[b] && valid[a] && valid[b])
            builder.AddEdgePlane(a, b, kPlaneFar);
    }
    for (int32_t cap : {kPlaneNear, kPlaneFar})
    {
        if (planeMask[cap])
            continue;
        // Each cap meets all four sides. The next side in the cycle is perpendicular to b, so its
        // axis runs along the edge between cap and b and finds the corners at both ends.
        for (int32_t k = 0; k < 4 && !builder.Full(); ++k)
        {
            const int32_t b = kSideCycle[k];
            const int32_t c = kSideCycle[(k + 1) % 4];
            if (facing[cap] != facing[b] && valid[cap] && valid[b])
                builder.AddEdgePlane(cap, b, c);
        }
    }
    return builder.count;
}

int32_t CalculateLightShadowCasterCullPlanes(const ShadowCullData& data, const LightCullSource& light,
                                             Plane outPlanes[kMaxCullingPlanes])
{
    const bool noMask[6] = {};
    // The meaning follows the type: a direction for directional lights, a position for the others.
    // CalculateShadowCasterCullPlanes branches on the same type.
    const Vector3f lightVector = light.type == kLightDirectional ? light.Forward() : light.Position();
    return CalculateShadowCasterCullPlanes(data.shadowPlanes, data.inverseCullingMatrix, data.eyePosition, light.type,
                                           lightVector, noMask, 1.0f, data.rangeRatio, outPlanes);
}

bool IsShadowCasterCandidate(const ShadowCullData& data, uint32_t lightCullingMask, bool excludeLightmapped,
                             const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    // The mask keeps the layer in 0 to 31, both for the shift and for the index into
    // layerCullDistances.
    const uint32_t layer = static_cast<uint32_t>(node.layer) & 31u;
    // The layer must be in the light's mask and the camera's: layer 8 needs bit 0x100 set in both.
    if (((lightCullingMask & data.cameraCullingMask) & (1u << layer)) == 0)
        return false;
    // Zero means the layer has no distance limit of its own.
    const float distance = data.layerCullDistances[layer];
    if (distance == 0.0f)
        return true;
    // The spherical mode measures from the eye to the centre of the box, so the box's size plays
    // no part. Squared values save the square root.
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - data.eyePosition) <= distance * distance;
    // Uses a plane parallel to the shadow frustum's far plane, with the layer's distance added to
    // baseFarDistance.
    return BoxReachesPlane(bounds, Plane(data.shadowPlanes[kPlaneFar].normal, distance + data.baseFarDistance));
}

void CullShadowCasters(const LightCullSource& light, const ShadowCullData& data, bool excludeLightmapped,
                       VisibleIndexList outLists[kCullListCount])
{
    // Cleared before the first early return, so a call without culling parameters yields empty
    // lists and not leftover counts.
    for (int32_t i = 0; i < kCullListCount; ++i)
        outLists[i].count = 0;
    if (data.cullingParameters == nullptr)
        return;
    // A copy, because the planes, layer mode and light direction are replaced for this light while
    // the camera's parameters must stay as they are.
    CullingParameters parameters = *data.cullingParameters;
    parameters.planeCount = CalculateLightShadowCasterCullPlanes(data, light, parameters.planes);
    // Layer distances are left to IsShadowCasterCandidate, which measures them with the shadow
    // data.
    parameters.layerCullMode = kLayerCullNone;
    // Reversed to point towards the light, which is how the occlusion query is given it.
    if (light.type == kLightDirectional)
        parameters.lightDirection = Vector3f(0, 0, 0) - light.Forward();

    const Matrix4x4f spotFrustum = light.type == kLightSpot ? SpotFrustumMatrix(light) : Matrix4x4f();
    Plane spotPlanes[6];
    if (light.type == kLightSpot)
        ExtractFrustumPlanes(spotFrustum, spotPlanes);
    // If the occlusion path declines, it has written nothing to the lists and the loop below culls
    // by planes instead.
    const bool byOcclusion = light.type == kLightDirectional && parameters.occlusionUsable &&
                             CullShadowCastersWithOcclusion(parameters, outLists);
    for (int32_t i = 0; i < kCullListCount; ++i)
    {
        const RendererCullList& list = parameters.lists[i];
        VisibleIndexList& out = outLists[i];
        // The plane cull may report every box, so a list is processed only with a buffer that can
        // hold all its indices.
        if (out.indices == nullptr || list.count == 0 || static_cast<size_t>(out.capacity) < list.count)
            continue;
        if (!byOcclusion)
        {
            out.count =
                CullBoundsByPlanes(list.bounds, list.count, parameters.planes, parameters.planeCount, out.indices);
            out.count = FilterVisibleNodes(out.indices, out.count, list.nodes, list.bounds, parameters);
        }
        // Compacts in place: kept does not overtake v, so no index is overwritten before it is
        // read. From 3, 5, 9 with 5 rejected, the list becomes 3, 9 with a count of 2.
        int32_t kept = 0;
        for (int32_t v = 0; v < out.count; ++v)
        {
            const int32_t index = out.indices[v];
            const SceneNode& node = list.nodes[index];
            const AABB& bounds = list.bounds[index];
            if (!IsShadowCasterCandidate(data, light.cullingMask, excludeLightmapped, node, bounds))
                continue;
            if (light.type == kLightPoint && !IntersectAABBSphere(bounds, light.Position(), light.range))
                continue;
            if (light.type == kLightSpot)
            {
                // The test on the world box comes first because it needs no matrix work; only
                // boxes that pass get the closer test below.
                if (!IntersectAABBFrustum(bounds, spotPlanes))
                    continue;
                BaseRenderer& renderer = *node.renderer;
                // The world matrix and local box are read next, so pending changes must be applied
                // before that.
                if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
                    renderer.UpdateTransformInfo();
                // Planes taken from this combined matrix lie in the renderer's own space. The
                // local box can then be tested directly, which is tighter than the world box for a
                // rotated object.
                Matrix4x4f localToSpot;
                MultiplyMatrix4x4(spotFrustum, renderer.GetWorldMatrix(), localToSpot);
                if (!BoxInsideFrustumOf(localToSpot, renderer.GetLocalAABB()))
                    continue;
            }
            out.indices[kept++] = index;
        }
        out.count = kept;
    }
}

// Returns false when the query cannot run, and each such return comes before outLists is written,
// so the caller can fall back to plane culling. On true the lists are already filtered by node.
bool CullShadowCastersWithOcclusion(const CullingParameters& parameters, VisibleIndexList outLists[kCullListCount])
{
    namespace to = tavix::occlusion;
    const CullResults* camera = parameters.results;
    const OcclusionVisibilityResult* seen = camera != nullptr ? camera->occlusionVisibility.get() : nullptr;
    auto* query = static_cast<to::Query*>(parameters.occlusionQuery);
    const auto* data = static_cast<const to::OcclusionData*>(parameters.occlusionData);
    if (seen == nullptr || query == nullptr || data == nullptr || !seen->buffer.valid)
        return false;
    for (int32_t i = 0; i < kCullListCount; ++i)
        if (outLists[i].indices == nullptr && parameters.lists[i].count > 0)
            return false;
    ApplyOcclusionGateStates(parameters);

    // Lists 1 to 4 in one numbering: list k starts after every renderer of the lists before it.
    int32_t starts[kCullListCount] = {};
    int32_t dynamicCount = 0;
    // With counts 10, 4, 0 and 6 the lists start at 0, 10, 14 and 14, and the total is 20.
    for (int32_t i = kCullListDynamic; i < kCullListCount; ++i)
    {
        starts[i] = dynamicCount;
        dynamicCount += static_cast<int32_t>(parameters.lists[i].count);
    }
    std::vector<to::Box> boxes(static_cast<size_t>(dynamicCount));
    std::vector<int> candidates;
    for (int32_t i = kCullListDynamic; i < kCullListCount; ++i)
    {
        const RendererCullList& list = parameters.lists[i];
        for (size_t j = 0; j < list.count; ++j)
        {
            const Vector3f low = list.bounds[j].GetMin();
            const Vector3f high = list.bounds[j].GetMax();
            // Every dynamic renderer gets a box, visible or not, because a box's position in this
            // array is its index in the shared numbering.
            boxes[static_cast<size_t>(starts[i]) + j] = {{low.x, low.y, low.z}, {high.x, high.y, high.z}};
        }
        const VisibleIndexList& visible = camera->visible[i];
        // The candidates are the dynamic renderers that the camera's own cull found visible, moved
        // from list indices to the shared numbering.
        for (int32_t v = 0; v < visible.count; ++v)
            candidates.push_back(starts[i] + visible.indices[v]);
    }
    to::IndexList candidateList(candidates.data(), static_cast<int>(candidates.size()),
                                static_cast<int>(candidates.size()));

    // The dynamic output stays on the stack while it is small.
    constexpr size_t kStackBytes = 2000;
    int stackBuffer[kStackBytes / sizeof(int)];
    std::vector<int> heapBuffer;
    int* dynamicBuffer = stackBuffer;
    // With 4-byte ints, 499 renderers take 1996 bytes and stay on the stack; 500 reach 2000 and go
    // to the heap.
    if (static_cast<size_t>(dynamicCount) * sizeof(int) >= kStackBytes)
    {
        heapBuffer.resize(static_cast<size_t>(dynamicCount));
        dynamicBuffer = heapBuffer.data();
    }
    VisibleIndexList& staticOut = outLists[kCullListStatic];
    // Static results go straight into the caller's list; dynamic ones need a buffer of their own
    // because they must still be split by list.
    to::IndexList statics(staticOut.indices, staticOut.capacity);
    to::IndexList dynamics(dynamicBuffer, dynamicCount);

    const size_t blockSize = to::GetShadowCasterQuerySize(data);
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 is rounded up to 112.
    void* block = std::aligned_alloc(16, (blockSize + 15u) & ~static_cast<size_t>(15u));
    if (block == nullptr)
        return false;
    const float towardsLight[3] = {parameters.lightDirection.x, parameters.lightDirection.y,
                                   parameters.lightDirection.z};
    // The block provides the storage for the prepared query, so it is freed only after the query
    // is destroyed.
    to::ShadowCasterQuery* casters = to::PrepareShadowCasters(block, data, &seen->visibility, towardsLight,
                                                              boxes.data(), dynamicCount, &candidateList, nullptr);
    if (casters == nullptr)
    {
        std::free(block);
        return false;
    }
    to::QueryStaticShadowCasters(query, casters, &statics, 0, 1);
    to::QueryDynamicShadowCasters(query, casters, &dynamics, boxes.data(), dynamicCount);
    to::DestroyShadowCasterQuery(casters);
    std::free(block);

    staticOut.count = statics.Size();
    for (int32_t i = kCullListDynamic; i < kCullListCount; ++i)
        outLists[i].count = 0;
    for (int d = 0; d < dynamics.Size(); ++d)
    {
        const int index = dynamicBuffer[d];
        // Searches from the last list down to the first whose start is not above the index. With
        // the starts 0, 10, 14 and 14, index 12 falls in the second dynamic list as 2, and index
        // 14 in the fourth as 0, passing over the empty third.
        int32_t list = kCullListCount - 1;
        while (list > kCullListDynamic && starts[list] > index)
            --list;
        VisibleIndexList& out = outLists[list];
        if (out.count < out.capacity)
            out.indices[out.count++] = index - starts[list];
    }
    for (int32_t i = 0; i < kCullListCount; ++i)
    {
        const RendererCullList& list = parameters.lists[i];
        // CullShadowCasters filters nodes only on its plane path, so the same filter is applied
        // here.
        outLists[i].count =
            FilterVisibleNodes(outLists[i].indices, outLists[i].count, list.nodes, list.bounds, parameters);
    }
    return true;
}

// Appends to both output lists without clearing them. The casters keep pointers to nodes and
// bounds in the cull lists, so those arrays must not move while the casters are in use.
void GenerateShadowCasterParts(const LightCullSource& light, const ShadowCullData& data,
                               const VisibleIndexList lists[kCullListCount], MinMaxAABB& inOutCastersBounds,
                               ShadowCasterList& outCasters, ShadowCasterPartList& outParts)
{
    if (data.cullingParameters == nullptr)
        return;
    Shader* replacement = data.replacementShader;
    for (int32_t i = 0; i < kCullListCount; ++i)
    {
        const RendererCullList& list = data.cullingParameters->lists[i];
        for (int32_t v = 0; v < lists[i].count; ++v)
        {
            const int32_t index = lists[i].indices[v];
            const SceneNode& node = list.nodes[index];
            const AABB& bounds = list.bounds[index];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            // Only directional casters inside the camera's view widen the caster bounds; for other
            // light types the bounds are left as passed in.
            const bool inCameraView =
                light.type == kLightDirectional && IntersectAABBFrustum(bounds, data.cameraPlanes);
            const size_t firstPart = outParts.Size();
            for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                Material* material = renderer->GetMaterial(slot).Resolve();
                if (material == nullptr)
                    continue;
                Shader* shader = material->GetShader();
                if (shader == nullptr)
                    shader = Shader::GetErrorShader();
                int32_t subShader = 0;
                Shader* passShader = shader;
                if (replacement != nullptr)
                {
                    // The slot's own shader is matched against the replacement by tag. A negative
                    // index means there is no match, and the slot casts nothing.
                    subShader = ReplacementSubShaderIndex(shader, *replacement, data.replacementTagSet,
                                                          data.replacementTagID);
                    if (subShader < 0)
                        continue;
                    passShader = replacement;
                }
                else
                    subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
                // A slot whose chosen subshader has no shadow caster pass adds no part, though
                // other slots of the renderer still can.
                if (passShader == nullptr || passShader->GetShadowCasterPass(subShader) == nullptr)
                    continue;
                ShadowCasterPart* part = outParts.AppendSlot();
                if (part == nullptr)
                    return;
                *part = ShadowCasterPart{renderer->GetSubsetIndex(slot), subShader, passShader, material};
            }
            // A renderer without a single part is not recorded, so each caster has a non-empty
            // range.
            if (outParts.Size() == firstPart)
                continue;
            // The caster's parts run from firstPart up to, but not including, the current size: 5
            // and 8 mean parts 5, 6 and 7. It must be appended before the next renderer adds its
            // parts.
            ShadowCaster* caster = outCasters.AppendSlot();
            if (caster == nullptr)
                return;
            *caster = ShadowCaster{&node, &bounds, firstPart, outParts.Size(), 1};
            // Reached only once the renderer is recorded as a caster, so objects without a usable
            // pass do not stretch the bounds.
            if (inCameraView)
            {
                inOutCastersBounds.Encapsulate(bounds.GetMin());
                inOutCastersBounds.Encapsulate(bounds.GetMax());
            }
        }
    }
}
