// Tests of the Halo component: its class, its stored form with the packed colour, and its entry in the scene's halo
// manager while enabled on an active game object.
#include "render/Halo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "render/HaloManager.h"
#include "render/tests/RenderClassesTestSupport.h"

namespace
{
// Each test gets freshly started render classes and a HaloManager of its own, so entries counted
// by one test cannot come from another.
class HaloTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials();
        GetManagerContext().InitializeClassIDs();
        // The manager is created by class ID, so the classes have to be started first. Putting it
        // in its slot in the manager context lets an enabled Halo reach it.
        halos = static_cast<HaloManager*>(
            Object::CreateFromClassID(ClassIDs::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kHaloManagerSlot, halos);
    }
    void TearDown() override
    {
        // The slot is emptied before the classes stop, so the context no longer hands out this
        // manager during the shutdown.
        GetManagerContext().SetManager(kHaloManagerSlot, nullptr);
        StopRenderClassesWithMaterials();
    }
    static Halo* CreateLoose()
    {
        return static_cast<Halo*>(Object::CreateFromClassID(ClassIDs::Halo, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Builds the expected bytes by hand instead of with the writer under test: 8 for the object
    // reference, 4 for the flag, 4 for the colour and 4 for the size, 20 in all.
    static std::vector<uint8_t> Stored(bool enabled, uint32_t rgba, float size)
    {
        // m_GameObject (file ID, path ID), then m_Enabled and its alignment.
        std::vector<uint8_t> bytes(8, 0);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(enabled ? 1 : 0), 0, 0, 0});
        // The shifts fix the byte order whatever the host: 0x40302010 becomes 10 20 30 40, red
        // first.
        const uint8_t color[4] = {static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                                  static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)};
        bytes.insert(bytes.end(), color, color + 4);
        uint8_t sizeBytes[4];
        std::memcpy(sizeBytes, &size, 4);
        bytes.insert(bytes.end(), sizeBytes, sizeBytes + 4);
        return bytes;
    }
    HaloManager* halos = nullptr;
};
} // namespace

TEST_F(HaloTest, ClassesAreBehavioursAndTheHaloStartsGreyWithRadiusFive)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("Halo"), 122);
    EXPECT_EQ(ClassRegistry::FindClassIDByName("HaloLayer"), 125);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::Halo, ClassIDs::Behaviour));
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::HaloLayer, ClassIDs::Behaviour));
    Halo* halo = CreateLoose();
    EXPECT_TRUE(halo->GetEnabled());
    EXPECT_EQ(halo->m_Color, PackedColorRGBA(128, 128, 128, 255));
    EXPECT_EQ(halo->m_Size, 5.0f);
    // A halo without a game object has no entry in the manager although it is enabled, and ID 0
    // stands for that.
    EXPECT_EQ(halo->GetHaloID(), 0);
    // Every value differs from its default, so a Reset that skipped a field or a channel would
    // show.
    halo->m_Color = PackedColorRGBA(1, 2, 3, 4);
    halo->m_Size = 0.5f;
    halo->Reset();
    EXPECT_EQ(halo->m_Color, PackedColorRGBA(128, 128, 128, 255));
    EXPECT_EQ(halo->m_Size, 5.0f);
}

TEST_F(HaloTest, StoredFormPacksTheColourRedInTheLowestByte)
{
    Halo* halo = CreateLoose();
    // 128, 128, 128, 255 packed: 0xFF808080.
    EXPECT_EQ(WriteObjectToBytes(*halo, 0), Stored(true, 0xFF808080u, 5.0f));

    // Four different channel bytes reveal any swap, the disabled flag differs from a new halo's,
    // and 2.25 is exact in binary.
    const std::vector<uint8_t> bytes = Stored(false, 0x40302010u, 2.25f);
    Halo* copy = CreateLoose();
    // The reader must consume all 20 bytes; the field checks mean little after a short read.
    ASSERT_EQ(ReadObjectFromBytes(bytes, *copy, 8, 0), bytes.size());
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(copy->m_Color, PackedColorRGBA(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(copy->m_Size, 2.25f);
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), bytes);

    const std::string tree = DumpStoredTypeTree(*halo);
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(tree.rfind("Base Halo ", 0), 0u) << tree;
    // The child's own flag is 1; the plain-field mark of its parent is recorded beside it.
    EXPECT_NE(tree.find("  m_Color ColorRGBA 4 0x800 v2\n    rgba unsigned int 4 0x801\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("  m_Size float 4 0x800\n"), std::string::npos) << tree;
}

TEST_F(HaloTest, EntryFollowsEnableTransformAndLayer)
{
    GameObject* owner = CreateGameObjectWithComponents("glow", {"Transform", "Halo"});
    auto* halo = static_cast<Halo*>(owner->FindComponentOfExactClass(ClassIDs::Halo));
    ASSERT_NE(halo, nullptr);
    ASSERT_EQ(halos->GetEntries().size(), 1u);
    EXPECT_EQ(halo->GetHaloID(), halos->GetEntries()[0].id);

    // Layer, colour, size and position all change after the entry was made, so GetEntries has to
    // deliver the current values.
    owner->SetLayer(6);
    halo->m_Color = PackedColorRGBA(10, 20, 30, 40);
    halo->m_Size = 1.5f;
    owner->FindTransform()->SetWorldPosition(Vector3f(3.0f, -2.0f, 7.0f));
    // This reference points into the manager's list and is used only until the halo is disabled,
    // which removes the entry.
    const HaloEntry& entry = halos->GetEntries()[0];
    EXPECT_EQ(entry.position, Vector3f(3.0f, -2.0f, 7.0f));
    EXPECT_EQ(entry.color, PackedColorRGBA(10, 20, 30, 40));
    EXPECT_EQ(entry.size, 1.5f);
    // The entry holds a mask, not the layer number: layer 6 gives 64.
    EXPECT_EQ(entry.layerMask, 1u << 6);

    halo->SetEnabled(false);
    EXPECT_TRUE(halos->GetEntries().empty());
    EXPECT_EQ(halo->GetHaloID(), 0);
    halo->SetEnabled(true);
    ASSERT_EQ(halos->GetEntries().size(), 1u);
    EXPECT_EQ(halos->GetEntries()[0].position, Vector3f(3.0f, -2.0f, 7.0f));
    // The component itself stays enabled here; an inactive game object is enough to remove the
    // entry.
    owner->SetActiveRecursively(false);
    EXPECT_TRUE(halos->GetEntries().empty());
}
