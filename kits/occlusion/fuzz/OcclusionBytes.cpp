// Fuzz target: arbitrary bytes as occlusion data: loaded and, when they load, flooded from a few camera positions
// with every gate closed and then open, and the box, sphere and shadow-caster tests run over the result.
#include "kits/occlusion/OcclusionKit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes the loader refuses end the run at once with 0, since refusal is a normal outcome. Loaded
// data gets one query, shared by both gate passes and all camera positions. Each flood that
// succeeds fills a visibility whose buffer and lists feed the later tests in turn. Failures show
// up as a trap on a broken size or index check, or as a crash inside the kit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    namespace to = tavix::occlusion;
    to::OcclusionData* data = to::LoadOcclusionData(bytes, size);
    if (data == nullptr)
        return 0;
    if (to::GetSizeInBytes(data) != size)
        __builtin_trap();
    alignas(16) static unsigned char queryBlock[1024];
    alignas(16) static unsigned char casterBlock[1024];
    to::Query* query = to::CreateQuery(queryBlock, data);
    const int objects = to::GetObjectCount(data);
    const int clusters = to::GetClusterCount(data);
    // At most 8 cameras per pass; with zero cells the camera loop does not run.
    const int cellsToTry = clusters < 8 ? clusters : 8;
    if (query != nullptr && objects <= 4096)
    {
        // The size is in bytes, so 33 gates give 8 bytes and 2 words. The query refers to these
        // words, so they are declared outside the passes.
        std::vector<uint32_t> words(to::GetGateStateSize(data) / 4, 0u);
        to::GateStateVector gates(words.data(), to::GetGateCount(data));
        std::vector<int> objectBuffer(size_t(objects) + 1), clusterBuffer(size_t(clusters) + 1);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int g = 0; g < to::GetGateCount(data); ++g)
                gates.SetBit(g, pass == 1);
            to::SetGateStates(query, &gates);
            for (int c = 0; c < cellsToTry; ++c)
            {
                to::IndexList objectList(objectBuffer.data(), objects + 1);
                to::IndexList clusterList(clusterBuffer.data(), clusters + 1);
                to::OcclusionBuffer buffer;
                to::Visibility visibility{&objectList, &clusterList, &buffer};
                to::Camera camera;
                // c is an x coordinate, not a cell index, so the point may lie in no cell and the
                // flood then fails. worldToClip stays the identity for every c.
                camera.position[0] = float(c);
                if (to::QueryPortalVisibility(query, 2, &visibility, &camera, nullptr, 0, 0.0f, -1.0f, 1) != 0)
                    continue;
                for (int i = 0; i < objectList.Size(); ++i)
                    if (objectBuffer[size_t(i)] < 0 || objectBuffer[size_t(i)] >= objects)
                        __builtin_trap();
                const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
                to::TestBox(&buffer, lo, hi, 0);
                const float spheres[4] = {0, 0, 0, 1};
                int sphereIndex[1] = {0};
                to::IndexList sphereList(sphereIndex, 1, 1);
                // The list is filtered in place, leaving 0 or 1 entries, and then serves as the
                // caster candidates.
                to::QuerySphereVisibility(query, &sphereList, 0, spheres, 1, &clusterList, &sphereList);
                const float towards[3] = {0.3f, 1, 0.2f};
                const to::Box boxes[1] = {{{-1, -1, -1}, {1, 1, 1}}};
                if (to::ShadowCasterQuery* casters =
                        to::PrepareShadowCasters(casterBlock, data, &visibility, towards, boxes, 1, &sphereList, nullptr))
                {
                    // Shares objectBuffer with the visible objects, so their range check has to
                    // come first.
                    to::IndexList statics(objectBuffer.data(), objects + 1);
                    to::QueryStaticShadowCasters(query, casters, &statics, 0, 1);
                    int dynamicBuffer[1];
                    to::IndexList dynamics(dynamicBuffer, 1);
                    to::QueryDynamicShadowCasters(query, casters, &dynamics, boxes, 1);
                    // Destroyed within the iteration because the next camera builds its casters in
                    // the same block.
                    to::DestroyShadowCasterQuery(casters);
                }
            }
        }
        to::DestroyQuery(query);
    }
    to::FreeOcclusionData(data);
    return 0;
}
