// Tests of the manager slots, the manager base classes and slot clearing on destruction.
#include "object/ManagerContext.h"

#include "object/TagManager.h"
#include "object/tests/ManagerFixture.h"

TEST(ManagerContext, SlotsStartEmptyAndClassIDsAreUnknownWithoutRegisteredClasses)
{
    // Static storage is zeroed before any constructor runs, a guarantee an automatic variable
    // would not have, so the null slots checked below can rest on it.
    static ManagerContext context;   // static storage, as the process-wide one
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        EXPECT_EQ(context.GetManager(slot), nullptr);
        EXPECT_FALSE(context.HasManager(slot));
    }
    // The registry exists from here on but this test adds no class to it, so the ID lookup has
    // nothing to match and each slot must report -1.
    CreateClassRegistry();
    context.InitializeClassIDs();
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        EXPECT_EQ(context.GetManagerClassID(slot), -1);
    EXPECT_TRUE(IsPlayModeActive());
}

TEST_F(ManagerTest, ClassIDsFollowTheSlotTable)
{
    // The index is the slot number, so order matters: slot 0 expects 129 and slot 8 expects 98,
    // the ID that DelayedCallManager reports in the next test. A list shorter than kManagerCount
    // would be padded with zeros, and the comparison would then expect class ID 0.
    const int32_t expected[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 98, 55, 141,
                                             47,  147, 149, 155, 126, 19, 29, 104, 127, 157, 196};
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        EXPECT_EQ(GetManagerContext().GetManagerClassID(slot), expected[slot]) << "slot " << slot;
    EXPECT_STREQ(GetManagerSlotClassName(kTimeManagerSlot), "TimeManager");
    EXPECT_STREQ(GetManagerSlotClassName(kNavMeshSettingsSlot), "NavMeshSettings");
}

TEST_F(ManagerTest, ManagerBasesRegisterAbstractAndNameManagersAfterTheirClass)
{
    for (int32_t classID : {ClassIDs::GameManager, ClassIDs::LevelGameManager, ClassIDs::GlobalGameManager})
    {
        const ClassRegistryEntry* entry = ClassRegistry::FindClass(classID);
        // ASSERT rather than EXPECT, because the next lines dereference entry and must not run on
        // null.
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isAbstract);
        EXPECT_EQ(entry->factory, nullptr);
        EXPECT_EQ(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    }
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::GameManager), ClassIDs::Object);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::DelayedCallManager), ClassIDs::GlobalGameManager);

    Object* time = Make(ClassIDs::TimeManager);
    Object* halo = Make(ClassIDs::HaloManager);
    Object* delayed = Make(ClassIDs::DelayedCallManager);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_STREQ(halo->GetName(), "HaloManager");
    EXPECT_STREQ(delayed->GetName(), "DelayedCallManager");
    EXPECT_EQ(delayed->GetClassID(), 98);

    // The stored form of a manager base carries no fields: only the root node.
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0, delayed, sizeof(DelayedCallManager));
    delayed->SerializeTypeTree(builder);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "DelayedCallManager");
    EXPECT_TRUE(tree.m_Children.empty());
}

TEST_F(ManagerTest, DestroyingAManagerEmptiesEverySlotHoldingIt)
{
    ManagerContext& context = GetManagerContext();
    Object* time = Make(ClassIDs::TimeManager);
    Object* tags = Make(ClassIDs::TagManager);
    context.SetManager(kTimeManagerSlot, time);
    // SetManager accepts a TimeManager object in the halo slot, which lets one pointer occupy two
    // slots.
    context.SetManager(kHaloManagerSlot, time);   // a manager in two slots leaves both
    context.SetManager(kTagManagerSlot, tags);
    EXPECT_TRUE(context.HasManager(kTimeManagerSlot));
    EXPECT_EQ(context.PeekManager(kTimeManagerSlot), time);

    // From here time dangles and must not be dereferenced. Clearing has to go through all slots,
    // since stopping at the first match would leave the halo slot pointing at freed memory.
    DeleteObjectNow(time);
    EXPECT_EQ(context.GetManager(kTimeManagerSlot), nullptr);
    EXPECT_EQ(context.GetManager(kHaloManagerSlot), nullptr);
    // Clearing goes by pointer, so a slot holding another manager keeps it.
    EXPECT_EQ(context.GetManager(kTagManagerSlot), tags);
    DeleteObjectNow(tags);
    EXPECT_FALSE(context.HasManager(kTagManagerSlot));
}
