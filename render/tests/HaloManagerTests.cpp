// Tests of HaloManager: its class and slot, the IDs and order of its entries, and its place among the camera
// registry's custom renderers.
#include "render/HaloManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/tests/SerializeTestSupport.h"
#include "render/CameraRegistry.h"
#include "render/tests/RenderClassesTestSupport.h"

namespace
{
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
    EXPECT_TRUE(WriteObjectToBytes(*manager, 0).empty());
    GetManagerContext().SetManager(kHaloManagerSlot, manager);
    EXPECT_EQ(GetHaloManagerPtr(), manager);
}

TEST_F(HaloManagerTest, EntriesTakeIDsPastTheLastAndKeepTheirOrder)
{
    HaloManager* manager = Create();
    EXPECT_EQ(manager->AddHalo(), 1);
    EXPECT_EQ(manager->AddHalo(), 2);
    EXPECT_EQ(manager->AddHalo(), 3);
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
    manager->DeleteHalo(4);
    EXPECT_EQ(manager->AddHalo(), 4);
    manager->DeleteHalo(42);
    EXPECT_EQ(IDs(*manager), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(HaloManagerTest, LoadingJoinsQueue3000OnceAndDestructionLeaves)
{
    HaloManager* manager = Create();
    EXPECT_EQ(CountInRegistry(manager), 0);
    manager->OnAfterLoad(0);
    manager->OnAfterLoad(0);
    EXPECT_EQ(CountInRegistry(manager), 1);
    DeleteObjectNow(manager);
    EXPECT_EQ(GetCameraRegistry().GetCustomRenderers().size(), 0u);
}
