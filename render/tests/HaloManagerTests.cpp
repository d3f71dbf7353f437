// Tests of HaloManager: its class and slot, the IDs and order of its entries, and its place among the camera
// registry's custom renderers.
#include "render/HaloManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/tests/SerializeTestSupport.h"
#include "core/Matrix4x4.h"
#include "render/CameraRegistry.h"
#include "render/tests/RenderClassesTestSupport.h"

namespace
{
// Tests that need a HaloManager object use this fixture; the strip tests further down call
// BuildHaloStrip on plain entries and need no object system.
class HaloManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials();
        GetManagerContext().InitializeClassIDs();
    }
    void TearDown() override { StopRenderClassesWithMaterials(); }

    static HaloManager* Create()
    {
        return static_cast<HaloManager*>(
            Object::CreateFromClassID(ClassIDs::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Counts how often the manager is listed, so a double registration gives 2 where a plain
    // search would just find it. Each hit must also sit in queue 3000.
    static int CountInRegistry(const HaloManager* manager)
    {
        int count = 0;
        for (const auto& [queue, renderer] : GetCameraRegistry().GetCustomRenderers())
            if (renderer == manager)
            {
                EXPECT_EQ(queue, 3000);
                ++count;
            }
        return count;
    }
    // In stored order, so comparing the result also checks that deletions do not reorder the
    // entries.
    static std::vector<int32_t> IDs(const HaloManager& manager)
    {
        std::vector<int32_t> ids;
        for (const HaloEntry& entry : manager.GetEntries())
            ids.push_back(entry.id);
        return ids;
    }
};
} // namespace

TEST_F(HaloManagerTest, ClassIsTheLevelManagerOfSlotNineteenWithNoStoredFields)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("HaloManager"), 127);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::HaloManager, ClassIDs::LevelGameManager));
    EXPECT_EQ(GetManagerContext().GetManagerClassID(kHaloManagerSlot), 127);
    HaloManager* manager = Create();
    EXPECT_STREQ(manager->GetName(), "HaloManager");
    // A level manager without stored fields writes no bytes at all: halos are not saved with it
    // and have to be added again at run time.
    EXPECT_TRUE(WriteObjectToBytes(*manager, 0).empty());
    GetManagerContext().SetManager(kHaloManagerSlot, manager);
    EXPECT_EQ(GetHaloManagerPtr(), manager);
}

// A new ID is the last entry's plus one, starting at 1. This keeps IDs unique and ascending, but
// the ID of a deleted last entry is given out again, so a caller must drop an ID once it has
// deleted it.
TEST_F(HaloManagerTest, EntriesTakeIDsPastTheLastAndKeepTheirOrder)
{
    HaloManager* manager = Create();
    EXPECT_EQ(manager->AddHalo(), 1);
    EXPECT_EQ(manager->AddHalo(), 2);
    EXPECT_EQ(manager->AddHalo(), 3);
    // This reference and the one below are read before the next AddHalo or DeleteHalo, either of
    // which can move the entries.
    const HaloEntry& fresh = manager->GetEntries()[1];
    EXPECT_EQ(fresh.position, Vector3f(0, 0, 0));
    EXPECT_EQ(fresh.color, PackedColorRGBA(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);

    manager->UpdateHalo(2, PackedColorRGBA(10, 20, 30, 40), 1u << 5, Vector3f(1, 2, 3), 7.5f);
    manager->UpdateHalo(99, PackedColorRGBA(1, 1, 1, 1), 2, Vector3f(9, 9, 9), 9.0f);   // unknown: nothing
    const HaloEntry& updated = manager->GetEntries()[1];
    EXPECT_EQ(updated.color, PackedColorRGBA(10, 20, 30, 40));
    EXPECT_EQ(updated.layerMask, 1u << 5);
    EXPECT_EQ(updated.position, Vector3f(1, 2, 3));
    EXPECT_EQ(updated.size, 7.5f);
    EXPECT_EQ(manager->GetEntries()[0].size, 1.0f);

    manager->DeleteHalo(2);
    EXPECT_EQ(IDs(*manager), (std::vector<int32_t>{1, 3}));
    // The last entry holds the highest ID, so IDs stay unique after a deletion in the middle.
    EXPECT_EQ(manager->AddHalo(), 4);
    // With 4 gone the last entry is 3 again, so the next halo is 4 once more.
    manager->DeleteHalo(4);
    EXPECT_EQ(manager->AddHalo(), 4);
    manager->DeleteHalo(42);
    EXPECT_EQ(IDs(*manager), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(HaloManagerTest, LoadingJoinsQueue3000OnceAndDestructionLeaves)
{
    HaloManager* manager = Create();
    // Creating the object is not enough; it joins the registry in OnAfterLoad.
    EXPECT_EQ(CountInRegistry(manager), 0);
    manager->OnAfterLoad(0);
    manager->OnAfterLoad(0);
    EXPECT_EQ(CountInRegistry(manager), 1);
    // The registry holds a bare pointer to the manager, so the destructor has to take it out, or
    // the next camera render would call a dead object.
    DeleteObjectNow(manager);
    EXPECT_EQ(GetCameraRegistry().GetCustomRenderers().size(), 0u);
}

namespace
{
// The id is not set, as the strip follows the order of the entries and not their IDs.
HaloEntry MakeEntry(const Vector3f& position, float size, PackedColorRGBA color, uint32_t layerMask = 1)
{
    HaloEntry entry;
    entry.position = position;
    entry.size = size;
    entry.color = color;
    entry.layerMask = layerMask;
    return entry;
}

// As a view matrix this makes world and camera space the same, so a negative z lies in front of
// the camera.
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Camera at (0, 0, 5) looking down -z: world z maps to camera z - 5.
Matrix4x4f CameraAtZ5()
{
    Matrix4x4f m = Identity();
    // Row 2, column 3 is the z translation.
    m.Get(2, 3) = -5.0f;
    return m;
}

std::vector<HaloVertex> Build(const std::vector<HaloEntry>& entries, const Matrix4x4f& view, uint32_t mask,
                              int32_t& written)
{
    // BuildHaloStrip gets a bare pointer and no size, so the buffer must have the full capacity
    // beforehand. Capacity counts entries before culling: only the first 21 x written vertices are
    // filled, and the rest keep their initial values.
    std::vector<HaloVertex> vertices(HaloStripCapacity(entries));
    written = BuildHaloStrip(entries, view, mask, vertices.data());
    return vertices;
}
} // namespace

// The strip alternates between the centre and the rim, so each real triangle spans the centre and
// two neighbouring rim points, eight in all. The others repeat a vertex and have no area. The
// centre is doubled at both ends so that the triangles joining one halo to the next are empty as
// well.
TEST(HaloStripTest, OneHaloWritesTwentyOneVerticesFromTheCentreRoundTheRim)
{
    const PackedColorRGBA color(200, 100, 50, 255);
    // World (2, -1, -7) is camera (2, -1, -12); radius 1.5 puts it far beyond 2r, so the colour is unchanged.
    const float r = 1.5f;
    int32_t written = 0;
    const auto v = Build({MakeEntry(Vector3f(2.0f, -1.0f, -7.0f), r, color)}, CameraAtZ5(), ~0u, written);
    ASSERT_EQ(written, 1);
    ASSERT_EQ(v.size(), 21u);
    const float x = 2.0f, y = -1.0f, z = -12.0f;
    struct Expected { float x, y, z, u, v; const char* name; };
    // The centre is raised towards the camera by a third of the radius: -12 + 0.333 x 1.5 =
    // -11.5005, while the rim stays at -12.
    const Expected C{x, y, z + 0.333f * r, 0.5f, 0.5f, "C"};
    const Expected L{x - r, y, z, 0.0f, 0.5f, "L"}, BL{x - r, y - r, z, 0.0f, 0.0f, "BL"};
    const Expected B{x, y - r, z, 0.5f, 0.0f, "B"}, BR{x + r, y - r, z, 1.0f, 0.0f, "BR"};
    const Expected R{x + r, y, z, 1.0f, 0.5f, "R"}, TR{x + r, y + r, z, 1.0f, 1.0f, "TR"};
    const Expected T{x, y + r, z, 0.5f, 1.0f, "T"}, TL{x - r, y + r, z, 0.0f, 1.0f, "TL"};
    const Expected order[21] = {C, C, L, C, BL, C, B, C, BR, C, R, C, TR, C, T, C, TL, C, L, C, C};
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_NEAR(v[i].position.x, order[i].x, 1e-5f) << i << " " << order[i].name;
        EXPECT_NEAR(v[i].position.y, order[i].y, 1e-5f) << i << " " << order[i].name;
        EXPECT_NEAR(v[i].position.z, order[i].z, 1e-5f) << i << " " << order[i].name;
        EXPECT_EQ(v[i].u, order[i].u) << i << " " << order[i].name;
        EXPECT_EQ(v[i].v, order[i].v) << i << " " << order[i].name;
        EXPECT_EQ(v[i].color, color) << i;
    }
}

// Below r, k is negative and the halo is dropped: -1.9 gives about -12. At 2r, k = 255 and c x 256
// / 256 returns c unchanged. Further out k must be held at 255, since at -40 the formula gives
// 4845 and the channels would overflow.
TEST(HaloStripTest, FadesByDistanceInUnitsOfItsRadius)
{
    const PackedColorRGBA color(200, 255, 10, 1);
    const float r = 2.0f;
    struct Case { float z; bool drawn; PackedColorRGBA expected; const char* what; };
    // k = int(-255 z / r - 255 + 0.5); each channel c -> floor(c (k + 1) / 256).
    // z = -r: k = 0, so every channel is c / 256, floored to 0.
    // z = -1.5r: k = int(382.5 - 255 + 0.5) = 128: 200*129/256 = 100.7, 255*129/256 = 128.4, 10*129/256 = 5.03.
    const Case cases[] = {
        {-2.0f, true, PackedColorRGBA(0, 0, 0, 0), "exactly r in front"},
        {-3.0f, true, PackedColorRGBA(100, 128, 5, 0), "one and a half r"},
        {-4.0f, true, color, "exactly 2r"},
        {-40.0f, true, color, "far"},
        {-1.9f, false, color, "nearer than r"},
        {3.0f, false, color, "behind the camera"},
    };
    for (const Case& c : cases)
    {
        int32_t written = 0;
        const auto v = Build({MakeEntry(Vector3f(0.5f, 0.25f, c.z), r, color)}, Identity(), ~0u, written);
        ASSERT_EQ(written, c.drawn ? 1 : 0) << c.what;
        if (c.drawn)
            for (int i = 0; i < 21; ++i)
                EXPECT_EQ(v[i].color.GetWord(), c.expected.GetWord()) << c.what << " vertex " << i;
    }
}

// The count is in halos, not vertices. A culled halo leaves no gap: green is skipped, so blue
// starts at vertex 21 and its left rim point is 21 + 2 = 23, at x = 4 - 1 = 3.
TEST(HaloStripTest, SkipsHalosOutsideTheCullingMaskAndKeepsTheOthersInOrder)
{
    const PackedColorRGBA red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    const std::vector<HaloEntry> entries = {MakeEntry(Vector3f(-3.0f, 0.0f, -20.0f), 1.0f, red, 1u << 4),
                                            MakeEntry(Vector3f(1.0f, 0.0f, -20.0f), 1.0f, green, 1u << 9),
                                            MakeEntry(Vector3f(4.0f, 0.0f, -20.0f), 1.0f, blue, 1u << 0)};
    int32_t written = 0;
    const auto v = Build(entries, Identity(), (1u << 0) | (1u << 4), written);
    ASSERT_EQ(written, 2);
    EXPECT_EQ(v[0].color, red);
    EXPECT_NEAR(v[2].position.x, -4.0f, 1e-5f);   // red's L
    EXPECT_EQ(v[21].color, blue);
    EXPECT_NEAR(v[23].position.x, 3.0f, 1e-5f);   // blue's L

    Build(entries, Identity(), 1u << 5, written);
    EXPECT_EQ(written, 0);
}

// The cap applies to the entries before any culling, so halos that are not drawn still use up
// places.
TEST(HaloStripTest, OnlyTheFirst3120EntriesAreEverDrawn)
{
    // The first 3120 are behind the camera; the 3121st is in plain view and still not drawn.
    std::vector<HaloEntry> entries(3120, MakeEntry(Vector3f(0.0f, 0.0f, 10.0f), 1.0f, PackedColorRGBA(9, 9, 9, 9)));
    entries.push_back(MakeEntry(Vector3f(0.0f, 0.0f, -10.0f), 1.0f, PackedColorRGBA(255, 255, 255, 255)));
    // 21 x 3120 = 65520 vertices; one more halo would make 65541 and pass the 65536 that a 16-bit
    // index can reach.
    EXPECT_EQ(HaloStripCapacity(entries), 21u * 3120u);
    // Starts at -1 so that the 0 expected below can only come from the call.
    int32_t written = -1;
    Build(entries, Identity(), ~0u, written);
    EXPECT_EQ(written, 0);

    // Index 3119 is the last entry within the cap, so moving it into view gives exactly one halo
    // while the entry after it is still left out.
    entries[3119].position = Vector3f(0.0f, 0.0f, -10.0f);
    Build(entries, Identity(), ~0u, written);
    EXPECT_EQ(written, 1);
}
