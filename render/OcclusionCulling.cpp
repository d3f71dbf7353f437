// OcclusionCulling: the camera's portal query and the box and sphere tests against its result.
#include "render/OcclusionCulling.h"

#include <cstring>

#include "render/Culling.h"

namespace to = tavix::occlusion;

// Planes 0 to 5 are not copied; the kit gets the world-to-clip matrix instead. With planeCount 8,
// planes 6 and 7 land in extra slots 0 and 1 and extraPlaneCount ends at 2. Planes past
// kMaxExtraPlanes are left out.
to::Camera MakeOcclusionCamera(const CullingParameters& parameters)
{
    to::Camera camera;
    std::memcpy(camera.worldToClip, parameters.worldToClip.m_Data, sizeof(camera.worldToClip));
    camera.position[0] = parameters.position.x;
    camera.position[1] = parameters.position.y;
    camera.position[2] = parameters.position.z;
    camera.extraPlaneCount = 0;
    for (int32_t i = 6; i < parameters.planeCount && camera.extraPlaneCount < to::kMaxExtraPlanes; ++i)
    {
        float* plane = camera.extraPlanes[camera.extraPlaneCount++];
        plane[0] = parameters.planes[i].normal.x;
        plane[1] = parameters.planes[i].normal.y;
        plane[2] = parameters.planes[i].normal.z;
        plane[3] = parameters.planes[i].distance;
    }
    return camera;
}

// The override wins over the scene, so a caller can ask with gate states of its own without
// changing the scene's.
void ApplyOcclusionGateStates(const CullingParameters& parameters)
{
    auto* query = static_cast<to::Query*>(parameters.occlusionQuery);
    const uint32_t* words = parameters.gateStateOverride;
    if (words == nullptr)
        if (const CullingScene* scene = GetCullingScenePtr())
            words = scene->GetGateStates();
    // Neither an override nor a scene supplied gate words, so the query is handed null instead of
    // a vector over no storage.
    if (words == nullptr)
    {
        to::SetGateStates(query, nullptr);
        return;
    }
    // The kit only reads gate bits through the vector.
    const to::GateStateVector gates(const_cast<uint32_t*>(words),
                                    to::GetGateCount(static_cast<const to::OcclusionData*>(parameters.occlusionData)));
    to::SetGateStates(query, &gates);
}

namespace
{
// The kit wants corners where AABB holds centre and half size: centre 2 and extent 0.5 on an axis
// become 1.5 and 2.5. The buffer must have been filled by a portal query first.
bool BoxPassesOcclusion(const OcclusionVisibilityResult& result, const AABB& box)
{
    const Vector3f low = box.m_Center - box.m_Extent;
    const Vector3f high = box.m_Center + box.m_Extent;
    const float minCorner[3] = {low.x, low.y, low.z};
    const float maxCorner[3] = {high.x, high.y, high.z};
    return to::TestBox(&result.buffer, minCorner, maxCorner, 0) != 0;
}
} // namespace

// The order matters: gate states go in before the query, the query fills the occlusion buffer, and
// only then can the other lists be tested against that buffer. On false no visible count has been
// changed here, though the result's lists have already been set up again.
bool CullSceneWithOcclusion(CullingParameters& parameters, CullResults& results)
{
    OcclusionVisibilityResult* result = results.occlusionVisibility.get();
    auto* query = static_cast<to::Query*>(parameters.occlusionQuery);
    if (result == nullptr || query == nullptr)
        return false;
    const to::Camera camera = MakeOcclusionCamera(parameters);
    ApplyOcclusionGateStates(parameters);
    VisibleIndexList& visibleStatic = results.visible[kCullListStatic];
    // The kit writes its object indices straight into the static list's own array, so no copy is
    // needed afterwards.
    result->objects = to::IndexList(visibleStatic.indices, visibleStatic.capacity);
    // One entry more than the cluster count keeps the vector non-empty even when there are no
    // clusters. It is sized before its data pointer goes into the list below; resizing it later
    // would leave that list pointing at freed memory.
    result->clusterIndices.assign(static_cast<size_t>(to::GetClusterCount(
                                      static_cast<const to::OcclusionData*>(parameters.occlusionData))) + 1, 0);
    result->clusters = to::IndexList(result->clusterIndices.data(), static_cast<int>(result->clusterIndices.size()));
    result->visibility = to::Visibility{&result->objects, &result->clusters, &result->buffer};
    if (to::QueryPortalVisibility(query, parameters.occlusionQueryFlags | 2, &result->visibility, &camera, nullptr, 0,
                                  0.0f, -1.0f, 1) == to::kQueryFailed)
        return false;

    const RendererCullList& staticList = parameters.lists[kCullListStatic];
    // The kit's object indices are used directly as positions in the static list, so object i of
    // the occlusion data has to be entry i of that list.
    visibleStatic.count = FilterVisibleNodes(visibleStatic.indices, result->objects.Size(), staticList.nodes,
                                             staticList.bounds, parameters);
    // The kit's list shares the array that was just filtered, so its count is brought down to
    // match.
    result->objects.SetCount(visibleStatic.count);
    // The portal query returned objects for the static list only; here each entry's box is tested
    // instead. Collection stops when the index array is full, and the survivors then go through
    // the same node filter.
    for (int32_t i = kCullListDynamic; i < kCullListCount; ++i)
    {
        const RendererCullList& list = parameters.lists[i];
        VisibleIndexList& visible = results.visible[i];
        visible.count = 0;
        for (size_t j = 0; j < list.count && visible.count < visible.capacity; ++j)
            if (BoxPassesOcclusion(*result, list.bounds[j]))
                visible.indices[visible.count++] = static_cast<int32_t>(j);
        visible.count = FilterVisibleNodes(visible.indices, visible.count, list.nodes, list.bounds, parameters);
    }
    return true;
}

std::vector<int> CullSpheresWithOcclusion(const CullingParameters& parameters, const std::vector<float>& spheres)
{
    std::vector<int> kept;
    const OcclusionVisibilityResult* result =
        parameters.results != nullptr ? parameters.results->occlusionVisibility.get() : nullptr;
    // Four floats make a sphere: 12 floats give 3, and an incomplete group at the end is ignored
    // by the division.
    const int count = static_cast<int>(spheres.size() / 4);
    // A failed portal query saw nothing: it hides nothing either.
    if (result == nullptr || parameters.occlusionQuery == nullptr || !result->buffer.valid)
    {
        for (int i = 0; i < count; ++i)
            kept.push_back(i);
        return kept;
    }
    for (int i = 0; i < count; ++i)
    {
        const float* sphere = &spheres[static_cast<size_t>(i) * 4];
        const Vector3f centre(sphere[0], sphere[1], sphere[2]);
        // The box encloses the whole sphere: centre 5 and radius 2 span 3 to 7 on an axis. This
        // first test may let through a sphere that only the box's corners make visible.
        const Vector3f reach(sphere[3], sphere[3], sphere[3]);
        if (BoxPassesOcclusion(*result, AABB(centre, reach)))
            kept.push_back(i);
    }
    // The list works on kept's own storage and serves as both input and output of the query. kept
    // must not grow until the query is done; afterwards it is cut to the number that remains.
    to::IndexList list(kept.data(), static_cast<int>(kept.size()), static_cast<int>(kept.size()));
    to::QuerySphereVisibility(static_cast<const to::Query*>(parameters.occlusionQuery), &list, 0, spheres.data(), count,
                              &result->clusters, &list);
    kept.resize(static_cast<size_t>(list.Size()));
    return kept;
}
