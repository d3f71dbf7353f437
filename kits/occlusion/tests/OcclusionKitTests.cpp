// OcclusionKit tests: bytes written by hand load with their counts and IDs, the portal flood through open and
// closed gates, the box, sphere and shadow-caster tests, and refusal of bad bytes.
#include "kits/occlusion/OcclusionKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace to = tavix::occlusion;

namespace {

void U32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 24));
}
void F32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(out, bits);
}
void BoxBytes(std::vector<uint8_t>& out, float x0, float y0, float z0, float x1, float y1, float z1)
{
    for (float f : {x0, y0, z0, x1, y1, z1})
        F32(out, f);
}

// Room A [0,10] and room B [10,20] along x, joined by a door at x = 10 (z in [-1, 1]). Object 0 stands in A,
// object 1 in B straight behind the door, object 2 in B far to the side of it.
constexpr size_t kObjectsAt = 24 + 2 * 24;
constexpr size_t kGatesAt = kObjectsAt + 3 * 32;
std::vector<uint8_t> TwoRoomBytes(uint32_t version = 2)
{
    std::vector<uint8_t> b = {'T', 'V', 'O', 'C'};
    U32(b, version);
    U32(b, 2);
    U32(b, 3);
    U32(b, 1);
    U32(b, 0);
    BoxBytes(b, 0, 0, -5, 10, 4, 5);
    BoxBytes(b, 10, 0, -5, 20, 4, 5);
    const int32_t userIDs[3] = {7, 3, 4};
    const int32_t cells[3] = {0, 1, 1};
    const float boxes[3][6] = {{5, 0, -1, 6, 1, 1}, {15, 0, -1, 16, 1, 1}, {15, 0, 3.5f, 16, 1, 4.5f}};
    for (int i = 0; i < 3; ++i)
    {
        U32(b, uint32_t(userIDs[i]));
        U32(b, uint32_t(cells[i]));
        BoxBytes(b, boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], boxes[i][4], boxes[i][5]);
    }
    U32(b, 3 + 0);   // the first portal
    U32(b, 0);
    U32(b, 1);
    BoxBytes(b, 9.9f, 0, -1, 10.1f, 3, 1);
    return b;
}

// Looking along +x from c with a 90 degree field of view, aspect 1, near 0.1, far 100.
to::Camera LookAlongX(float cx, float cy, float cz)
{
    to::Camera camera;
    const float f = 1.0f, n = 0.1f, far = 100.0f;
    const float a = (far + n) / (n - far), b = 2 * far * n / (n - far);
    float* m = camera.worldToClip;
    std::memset(m, 0, sizeof(camera.worldToClip));
    // view x = z - cz, view y = y - cy, view z = -(x - cx)
    m[8] = f;
    m[12] = -f * cz;
    m[5] = f;
    m[13] = -f * cy;
    m[2] = -a;
    m[14] = a * cx + b;
    m[3] = 1;
    m[15] = -cx;
    camera.position[0] = cx;
    camera.position[1] = cy;
    camera.position[2] = cz;
    return camera;
}

struct Loaded
{
    explicit Loaded(const std::vector<uint8_t>& bytes)
        : data(to::LoadOcclusionData(bytes.data(), bytes.size())),
          block((data != nullptr ? to::GetQuerySize(data) : 1) / sizeof(std::max_align_t) + 1),
          query(data != nullptr ? to::CreateQuery(block.data(), data) : nullptr),
          words(data != nullptr ? to::GetGateStateSize(data) / 4 : 0, 0u),
          gates(words.data(), to::GetGateCount(data))
    {
    }
    ~Loaded()
    {
        to::DestroyQuery(query);
        to::FreeOcclusionData(data);
    }
    // Objects and clusters the camera sees, after the gates are set.
    int Run(const to::Camera& camera, bool doorOpen)
    {
        gates.SetBit(0, doorOpen);
        to::SetGateStates(query, &gates);
        objects = to::IndexList(objectBuffer, 8);
        clusters = to::IndexList(clusterBuffer, 8);
        to::Visibility visibility{&objects, &clusters, &buffer};
        return to::QueryPortalVisibility(query, 2, &visibility, &camera, nullptr, 0, 0.0f, -1.0f, 1);
    }
    std::vector<int> Objects() const { return {objectBuffer, objectBuffer + objects.Size()}; }
    std::vector<int> Clusters() const { return {clusterBuffer, clusterBuffer + clusters.Size()}; }

    to::OcclusionData* data;
    std::vector<std::max_align_t> block;
    to::Query* query;
    std::vector<uint32_t> words;
    to::GateStateVector gates;
    int objectBuffer[8] = {};
    int clusterBuffer[8] = {};
    to::IndexList objects, clusters;
    to::OcclusionBuffer buffer;
};

} // namespace

TEST(OcclusionKit, HandWrittenBytesLoadWithCountsAndUserIDs)
{
    const std::vector<uint8_t> bytes = TwoRoomBytes();
    Loaded loaded(bytes);
    ASSERT_NE(loaded.data, nullptr);
    EXPECT_EQ(to::GetStatus(loaded.data), 0);
    EXPECT_EQ(to::GetSizeInBytes(loaded.data), 24u + 2 * 24 + 3 * 32 + 36);
    EXPECT_EQ(to::GetClusterCount(loaded.data), 2);
    EXPECT_EQ(to::GetObjectCount(loaded.data), 3);
    EXPECT_EQ(to::GetObjectUserID(loaded.data, 0), 7);
    EXPECT_EQ(to::GetObjectUserID(loaded.data, 2), 4);
    EXPECT_EQ(to::GetObjectUserID(loaded.data, 3), -1);
    EXPECT_EQ(to::GetGateCount(loaded.data), 1);
    EXPECT_EQ(to::GetGateUserID(loaded.data, 0), 3);
    EXPECT_EQ(to::GetGateStateSize(loaded.data), 4u);
    EXPECT_EQ(to::GetSizeInBytes(nullptr), 0u);

    // The writer gives the same bytes for the same level.
    to::DataDescription description;
    description.cells = {{{{0, 0, -5}, {10, 4, 5}}}, {{{10, 0, -5}, {20, 4, 5}}}};
    description.objects = {{7, 0, {{5, 0, -1}, {6, 1, 1}}},
                           {3, 1, {{15, 0, -1}, {16, 1, 1}}},
                           {4, 1, {{15, 0, 3.5f}, {16, 1, 4.5f}}}};
    description.gates = {{3, 0, 1, {{9.9f, 0, -1}, {10.1f, 3, 1}}}};
    EXPECT_EQ(to::WriteOcclusionData(description), bytes);
}

TEST(OcclusionKit, GateStateSizeIsWholeWordsOfGateBits)
{
    for (int gates : {0, 1, 32, 33, 64, 65})
    {
        to::DataDescription description;
        description.cells.resize(1);
        description.gates.assign(size_t(gates), to::DataGate{});
        const std::vector<uint8_t> bytes = to::WriteOcclusionData(description);
        to::OcclusionData* data = to::LoadOcclusionData(bytes.data(), bytes.size());
        ASSERT_NE(data, nullptr) << gates;
        EXPECT_EQ(to::GetGateStateSize(data), size_t((gates + 31) / 32 * 4)) << gates;
        to::FreeOcclusionData(data);
    }
}

TEST(OcclusionKit, ClosedDoorHidesTheRoomBehindItAndOpeningShowsIt)
{
    Loaded loaded(TwoRoomBytes());
    ASSERT_NE(loaded.query, nullptr);
    const to::Camera camera = LookAlongX(2, 2, 0);

    ASSERT_EQ(loaded.Run(camera, false), 0);
    EXPECT_EQ(loaded.Objects(), std::vector<int>({0}));
    EXPECT_EQ(loaded.Clusters(), std::vector<int>({0}));

    // Through the open door: object 1 straight behind it, not object 2 beside it (at x = 15 the door's view
    // spans z within +-13/8, object 2 starts at 3.5).
    ASSERT_EQ(loaded.Run(camera, true), 0);
    EXPECT_EQ(loaded.Objects(), std::vector<int>({0, 1}));
    EXPECT_EQ(loaded.Clusters(), std::vector<int>({0, 1}));

    // Null gate states: every gate open.
    to::SetGateStates(loaded.query, nullptr);
    to::IndexList objects(loaded.objectBuffer, 8);
    to::Visibility visibility{&objects, nullptr, &loaded.buffer};
    ASSERT_EQ(to::QueryPortalVisibility(loaded.query, 2, &visibility, &camera, nullptr, 0, 0.0f, -1.0f, 1), 0);
    EXPECT_EQ(objects.Size(), 2);

    // Looking away from the door (along -x) sees nothing behind it even when open.
    // Mirror x about the camera: x' = 2 * cx - x, so the +x view becomes a -x view.
    to::Camera mirrored = LookAlongX(8, 2, 0);
    float* m = mirrored.worldToClip;
    const float cx = 8;
    // Column 0 negated and the x terms moved into column 3.
    for (int r = 0; r < 4; ++r)
    {
        m[12 + r] += m[r] * 2 * cx;
        m[r] = -m[r];
    }
    ASSERT_EQ(loaded.Run(mirrored, true), 0);
    EXPECT_EQ(loaded.Objects(), std::vector<int>({0}));
}

TEST(OcclusionKit, CameraInNoCellFails)
{
    Loaded loaded(TwoRoomBytes());
    EXPECT_EQ(loaded.Run(LookAlongX(-5, 2, 0), true), to::kQueryFailed);
    EXPECT_EQ(loaded.Run(LookAlongX(5, 9, 0), true), to::kQueryFailed);
}

TEST(OcclusionKit, VersionsOtherThanTheCurrentOne)
{
    const std::vector<uint8_t> older = TwoRoomBytes(1);
    to::OcclusionData* data = to::LoadOcclusionData(older.data(), older.size());
    ASSERT_NE(data, nullptr);
    EXPECT_NE(to::GetStatus(data), 0);
    EXPECT_EQ(to::GetObjectCount(data), 0);
    to::FreeOcclusionData(data);
    for (uint32_t version : {0u, 3u})
    {
        const std::vector<uint8_t> bytes = TwoRoomBytes(version);
        EXPECT_EQ(to::LoadOcclusionData(bytes.data(), bytes.size()), nullptr) << version;
    }
}

TEST(OcclusionKit, BadBytesLoadAsNothing)
{
    struct Case
    {
        const char* name;
        size_t offset;     // where a 32-bit value is replaced; SIZE_MAX for none
        uint32_t value;
        int sizeChange;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    const Case cases[] = {
        {"truncated", SIZE_MAX, 0, -1},
        {"trailing byte", SIZE_MAX, 0, +1},
        {"header only", SIZE_MAX, 0, -int(TwoRoomBytes().size() - 24)},
        {"too short for a header", SIZE_MAX, 0, -int(TwoRoomBytes().size() - 23)},
        {"object count past the end", 12, 4, 0},
        {"huge cell count", 8, 0xFFFFFFFFu, 0},
        {"huge gate count wrapping the size", 16, 0x80000000u, 0},
        {"object cell past the cells", kObjectsAt + 4, 2, 0},
        {"negative object cell", kObjectsAt + 4, 0xFFFFFFFFu, 0},
        {"gate cell B past the cells", kGatesAt + 8, 5, 0},
        {"gate cell A negative", kGatesAt + 4, 0x80000000u, 0},
        {"NaN in a cell box", 24, nanBits, 0},
        {"cell min above max", 24, 0x41A00000u /* 20.0 */, 0},
        {"bad magic", 0, 0x434F5658u, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = TwoRoomBytes();
        if (c.offset != SIZE_MAX)
            for (int i = 0; i < 4; ++i)
                bytes[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
        bytes.resize(size_t(int(bytes.size()) + c.sizeChange));
        EXPECT_EQ(to::LoadOcclusionData(bytes.data(), bytes.size()), nullptr) << c.name;
    }
    EXPECT_EQ(to::LoadOcclusionData(nullptr, 100), nullptr);
}

TEST(OcclusionKit, BoxTestAgainstTheReachedCells)
{
    Loaded loaded(TwoRoomBytes());
    const to::Camera camera = LookAlongX(2, 2, 0);
    struct Case
    {
        const char* name;
        float min[3], max[3];
        bool open, visible;
    };
    const Case cases[] = {
        {"in the camera's room", {6, 0, 0}, {7, 1, 1}, false, true},
        {"behind the closed door", {14, 0, -0.5f}, {15, 1, 0.5f}, false, false},
        {"behind the open door", {14, 0, -0.5f}, {15, 1, 0.5f}, true, true},
        {"behind the open door, off to the side", {14, 0, 3.8f}, {15, 1, 4.8f}, true, false},
        {"outside every cell, in view", {30, 0, -1}, {31, 1, 1}, false, true},
        {"behind the camera", {0.5f, 0, -1}, {1, 1, 1}, true, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(loaded.Run(camera, c.open), 0);
        EXPECT_EQ(to::TestBox(&loaded.buffer, c.min, c.max, 0) != 0, c.visible) << c.name;
    }
}

TEST(OcclusionKit, SphereQueryDropsLightsWhollyInUnreachedRooms)
{
    Loaded loaded(TwoRoomBytes());
    ASSERT_EQ(loaded.Run(LookAlongX(2, 2, 0), false), 0);
    // 0 in room A, 1 wholly in room B, 2 straddling the wall, 3 outside every cell.
    const float spheres[4][4] = {{6, 2, 0, 1}, {15, 2, 0, 2}, {10.5f, 2, 0, 1}, {40, 2, 0, 1}};
    int buffer[4] = {0, 1, 2, 3};
    to::IndexList indices(buffer, 4, 4);
    to::QuerySphereVisibility(loaded.query, &indices, 0, &spheres[0][0], 4, &loaded.clusters, &indices);
    EXPECT_EQ(std::vector<int>(buffer, buffer + indices.Size()), std::vector<int>({0, 2, 3}));

    // Open: every sphere reaches a reached cell or none.
    ASSERT_EQ(loaded.Run(LookAlongX(2, 2, 0), true), 0);
    int again[3] = {1, 3, 9};   // 9: past the spheres, skipped
    to::IndexList list(again, 3, 3);
    to::QuerySphereVisibility(loaded.query, &list, 0, &spheres[0][0], 4, &loaded.clusters, &list);
    EXPECT_EQ(std::vector<int>(again, again + list.Size()), std::vector<int>({1, 3}));
}

TEST(OcclusionKit, ShadowCastersReachingTheView)
{
    Loaded loaded(TwoRoomBytes());
    ASSERT_EQ(loaded.Run(LookAlongX(2, 2, 0), false), 0);
    to::Visibility visibility{&loaded.objects, &loaded.clusters, &loaded.buffer};
    // Dynamic boxes: 0 in room A, 1 in room B next to the wall, 2 deep in room B.
    const to::Box boxes[3] = {{{3, 0, 0}, {4, 1, 1}}, {{11, 2, 0}, {12, 3, 1}}, {{18, 0, 0}, {19, 1, 1}}};
    int candidateBuffer[1] = {0};
    to::IndexList candidates(candidateBuffer, 1, 1);
    struct Case
    {
        const char* name;
        float towardsLight[3];
        std::vector<int> statics, dynamics;
    };
    // The level is 20 x 4 x 10: a shadow reaches sqrt(516) units away from the light.
    const Case cases[] = {
        // Sun overhead: shadows fall straight down, no caster of room B darkens room A.
        {"overhead", {0, 1, 0}, {0}, {0}},
        // Sun low in +x: shadows run towards -x, into room A, from every caster of room B.
        {"low from +x", {1, 0.1f, 0}, {0, 1, 2}, {0, 1, 2}},
        // Sun low in -x: shadows run away from room A.
        {"low from -x", {-1, 0.1f, 0}, {0}, {0}},
    };
    for (const Case& c : cases)
    {
        alignas(16) unsigned char block[256];
        ASSERT_LE(to::GetShadowCasterQuerySize(loaded.data), sizeof(block));
        to::ShadowCasterQuery* casters = to::PrepareShadowCasters(block, loaded.data, &visibility, c.towardsLight,
                                                                  boxes, 3, &candidates, nullptr);
        ASSERT_NE(casters, nullptr);
        int staticBuffer[3], dynamicBuffer[3];
        to::IndexList statics(staticBuffer, 3), dynamics(dynamicBuffer, 3);
        to::QueryStaticShadowCasters(loaded.query, casters, &statics, 0, 1);
        to::QueryDynamicShadowCasters(loaded.query, casters, &dynamics, boxes, 3);
        EXPECT_EQ(std::vector<int>(staticBuffer, staticBuffer + statics.Size()), c.statics) << c.name;
        EXPECT_EQ(std::vector<int>(dynamicBuffer, dynamicBuffer + dynamics.Size()), c.dynamics) << c.name;
        to::DestroyShadowCasterQuery(casters);
    }
    alignas(16) unsigned char block[256];
    const float up[3] = {0, 1, 0};
    EXPECT_EQ(to::PrepareShadowCasters(block + 4, loaded.data, &visibility, up, boxes, 3, &candidates, nullptr),
              nullptr);
}

TEST(OcclusionKit, IndexListSizeIsBoundedByCapacity)
{
    Loaded loaded(TwoRoomBytes());
    int one[1];
    to::IndexList objects(one, 1);
    to::Visibility visibility{&objects, nullptr, &loaded.buffer};
    to::SetGateStates(loaded.query, nullptr);
    const to::Camera camera = LookAlongX(2, 2, 0);
    ASSERT_EQ(to::QueryPortalVisibility(loaded.query, 2, &visibility, &camera, nullptr, 0, 0.0f, -1.0f, 1), 0);
    EXPECT_EQ(objects.count, 2);
    EXPECT_EQ(objects.Size(), 1);
    EXPECT_EQ(one[0], 0);
}
