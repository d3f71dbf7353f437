// Tests of the class registry, its callbacks and the derivation matrix.
#include "object/ClassRegistry.h"

#include <gtest/gtest.h>

#include "object/tests/ClassTableFixture.h"
#include "tests/support/LogCapture.h"

TEST_F(ClassTableTest, RegistersEveryTableClassWithItsBase)
{
    for (const ClassIDInfo& info : GetClassIDTable())
    {
        SCOPED_TRACE(info.name);
        const ClassRegistryEntry* entry = ClassRegistry::FindClass(info.classID);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, info.name);
        EXPECT_EQ(entry->isAbstract, info.isAbstract);
        // A registered class holds a pointer to its base, while the table holds an ID. A null base
        // is turned into -1 to match the table's value for Object.
        EXPECT_EQ(entry->base != nullptr ? entry->base->classID : -1, info.baseClassID);
        EXPECT_EQ(ClassRegistry::FindClassIDByName(info.name), info.classID);
    }
    // One more than the highest class ID, 235, so that each ID from 0 up can be used as an index.
    EXPECT_EQ(gClassDerivationMatrixDimension, 236);
}

TEST_F(ClassTableTest, DerivationMatrixFollowsTheBaseChains)
{
    // The derived class comes first and the base second. The swapped call below must give false.
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::Transform, ClassIDs::Component));
    EXPECT_FALSE(IsDerivedFrom(ClassIDs::Component, ClassIDs::Transform));
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::LevelGameManager, ClassIDs::GameManager));
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::RectTransform, ClassIDs::Component));
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::PolygonCollider2D, ClassIDs::Behaviour));
    EXPECT_FALSE(IsDerivedFrom(ClassIDs::AudioLowPassFilter, ClassIDs::AudioBehaviour));
    EXPECT_FALSE(IsDerivedFrom(ClassIDs::Texture2D, ClassIDs::Component));
    for (const ClassIDInfo& info : GetClassIDTable())
    {
        SCOPED_TRACE(info.name);
        // The relation includes the class itself, so callers can't use it to test for a strict
        // subclass.
        EXPECT_TRUE(IsDerivedFrom(info.classID, info.classID));
        EXPECT_TRUE(IsDerivedFrom(info.classID, ClassIDs::Object));
    }
    // Unregistered IDs have no bits, not even their own.
    EXPECT_FALSE(IsDerivedFrom(7, 7));
    EXPECT_FALSE(IsDerivedFrom(7, ClassIDs::Object));
}

TEST_F(ClassTableTest, MatrixBitsSitAtBasePlusDerivedTimesDimension)
{
    // With base 2 and derived 4 the bit is 2 + 4 * 236 = 946, which is bit 18 of word 29. Swapping
    // the two factors would test the opposite relation.
    const uint32_t bit = ClassIDs::Component + ClassIDs::Transform * 236;
    EXPECT_EQ((gClassDerivationMatrix[bit / 32] >> (bit % 32)) & 1u, 1u);
    // Bits past the last cell stay clear.
    const uint32_t lastBit = 236 * 236 - 1;
    // The last cell is bit 55695, which is bit 15 of word 1740. The shift by 16 leaves the unused
    // upper half of that word, which must be zero.
    EXPECT_EQ(gClassDerivationMatrix[lastBit / 32] >> (lastBit % 32 + 1), 0u);
}

TEST_F(ClassTableTest, CollectsConcreteManagersInAscendingOrder)
{
    // The entry already in the vector must survive in front, which shows that results are appended
    // and the vector is not cleared.
    std::vector<int32_t> managers = {-5};
    // With true, abstract classes are left out but still searched through: LevelGameManager (3) is
    // missing, yet NavMeshSettings (196), which derives from it, is in the list.
    ClassRegistry::CollectDerivedClassIDs(ClassIDs::GameManager, managers, true);
    const std::vector<int32_t> expected = {-5, 5, 11, 13, 19, 29, 30, 47, 55, 78, 94, 98, 104, 116, 126, 127, 129,
                                           141, 147, 149, 155, 157, 196};
    EXPECT_EQ(managers, expected);

    std::vector<int32_t> withAbstract;
    // With false, abstract classes are kept, so the list opens with the starting class itself,
    // 229, followed by 230.
    ClassRegistry::CollectDerivedClassIDs(ClassIDs::Joint2D, withAbstract, false);
    EXPECT_EQ(withAbstract, (std::vector<int32_t>{229, 230, 231, 232, 233, 234, 235}));
}

TEST_F(ClassTableTest, LooksUpNamesAndBases)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("GameObject"), 1);
    // Names are compared with case, and a miss gives -1 and not 0, which is Object's valid ID.
    EXPECT_EQ(ClassRegistry::FindClassIDByName("gameobject"), -1);
    EXPECT_EQ(ClassRegistry::FindClassIDByNameString("NoSuchClass"), -1);
    EXPECT_EQ(ClassRegistry::GetClassName(224), "RectTransform");
    // An unknown ID gives an empty name, so this call needs no null check, unlike FindClass below.
    EXPECT_EQ(ClassRegistry::GetClassName(7), "");
    EXPECT_EQ(ClassRegistry::FindClass(7), nullptr);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::RectTransform), ClassIDs::Transform);
    // A result of 0 has two meanings: the base is Object, or the class is Object itself and has no
    // base. Code that climbs the chain must stop at Object by itself.
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::EditorExtension), 0);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::Object), 0);
}

// IDs below the table bound are answered from a direct table, others from the registry's map: both must agree
// with what was registered, and the edges of the table answer nothing unregistered.
TEST_F(ClassTableTest, FindsClassesInsideAndOutsideTheIDBound)
{
    // Registered after the table classes, with an ID past the bound, so it has to be answered from
    // the map.
    ClassRegistry::AddClass(1011, ClassIDs::Object, "AboveTheBound", 8, nullptr, true);
    const ClassRegistryEntry* above = ClassRegistry::FindClass(1011);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->name, "AboveTheBound");
    EXPECT_EQ(above->base, ClassRegistry::FindClass(ClassIDs::Object));
    EXPECT_EQ(ClassRegistry::FindClass(ClassIDs::Object)->classID, ClassIDs::Object);
    // The last slot of the direct table is in use, so an off-by-one in the bound check would show
    // here.
    EXPECT_EQ(ClassRegistry::FindClass(kClassIDBound - 1)->classID, kClassIDBound - 1);
    // Covers negative IDs, a gap inside the table, the first ID past it, and the neighbour of the
    // class added above, which the map must not confuse with it.
    for (int32_t unregistered : {-1, -2, 7, kClassIDBound, 1012})
    {
        SCOPED_TRACE(unregistered);
        EXPECT_EQ(ClassRegistry::FindClass(unregistered), nullptr);
    }
}

TEST_F(ClassTableTest, SecondAddClassIsIgnored)
{
    // The second call differs in base, name and abstract flag. None of them may replace the first
    // registration, and the new name must not become findable.
    ClassRegistry::AddClass(ClassIDs::Transform, ClassIDs::Object, "Other", 4, nullptr, true);
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(ClassIDs::Transform);
    EXPECT_EQ(entry->name, "Transform");
    EXPECT_FALSE(entry->isAbstract);
    EXPECT_EQ(ClassRegistry::FindClassIDByName("Other"), -1);
}

namespace
{
// Slots 0 and 1 count the two register callbacks, slot 2 the initialize callback and slot 3 the
// cleanup. The callbacks take no arguments, so the counts have to be global.
int gRegistryCallbackLog[4];
void RegistryFirstRegister() { ++gRegistryCallbackLog[0]; }
void RegistrySecondRegister() { ++gRegistryCallbackLog[1]; }
void RegistryInitialize() { ++gRegistryCallbackLog[2]; }
void RegistryCleanup() { ++gRegistryCallbackLog[3]; }

// Filled by the three recorders below, each adding its own class ID, so the vector shows the order
// in which they were called.
std::vector<int32_t> gRegistryOrder;
void RegistryRecord5() { gRegistryOrder.push_back(5); }
void RegistryRecord9() { gRegistryOrder.push_back(9); }
void RegistryRecord200() { gRegistryOrder.push_back(200); }
} // namespace

TEST(ClassRegistryCallbacks, DuplicateIDIsReportedAndLaterCallbacksWin)
{
    // The counters outlive a single test, so they are reset before use.
    std::fill(std::begin(gRegistryCallbackLog), std::end(gRegistryCallbackLog), 0);
    InitializeObjectSystem();
    LogCapture capture;
    ClassRegistry::AddClassCallbacks(40, RegistryFirstRegister, nullptr, nullptr, nullptr);
    // Unlike a repeated AddClass, a repeated AddClassCallbacks replaces what was there. The second
    // and third calls each log one message, which makes two.
    ClassRegistry::AddClassCallbacks(40, RegistrySecondRegister, RegistryInitialize, nullptr, RegistryCleanup);
    ClassRegistry::AddClassCallbacks(40, RegistrySecondRegister, RegistryInitialize, nullptr, RegistryCleanup);
    EXPECT_EQ(capture.Count("ClassID: 40 is already registered. ClassID's have to be unique"), 2);

    InitializeClasses();
    InitializeClassesAfterStartup();
    // No callback was given for one of the stages, and the walks must pass over that null.
    InitializeClassesWithGraphics();
    CleanupClasses();
    EXPECT_EQ(gRegistryCallbackLog[0], 0);
    // One and not two: the third registration replaced the second instead of being added to it.
    EXPECT_EQ(gRegistryCallbackLog[1], 1);
    EXPECT_EQ(gRegistryCallbackLog[2], 1);
    EXPECT_EQ(gRegistryCallbackLog[3], 1);
    // The table is gone: nothing runs again.
    InitializeClassesAfterStartup();
    EXPECT_EQ(gRegistryCallbackLog[2], 1);
    CleanupObjectSystem();
}

TEST(ClassRegistryCallbacks, WalksRunByAscendingClassID)
{
    gRegistryOrder.clear();
    InitializeObjectSystem();
    // Registered from the highest ID to the lowest, so the ascending result below can't come from
    // the order of registration.
    ClassRegistry::AddClassCallbacks(200, RegistryRecord200, nullptr, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(9, RegistryRecord9, nullptr, nullptr, nullptr);
    ClassRegistry::AddClassCallbacks(5, RegistryRecord5, nullptr, nullptr, nullptr);
    InitializeClasses();
    EXPECT_EQ(gRegistryOrder, (std::vector<int32_t>{5, 9, 200}));
    CleanupClasses();
    CleanupObjectSystem();
}

TEST(ClassRegistryCallbacks, ClassRegisteredBeforeItsBaseDerivesOnlyFromItself)
{
    InitializeObjectSystem();
    // The base is looked up when the class is added. Component is not there yet, so the pointer
    // stays null, and adding Component afterwards does not repair it. Bases must be registered
    // before the classes that derive from them.
    ClassRegistry::AddClass(ClassIDs::Transform, ClassIDs::Component, "Transform", 8, nullptr, false);
    ClassRegistry::AddClass(ClassIDs::Component, ClassIDs::Object, "Component", 8, nullptr, false);
    InitializeClasses();
    EXPECT_EQ(ClassRegistry::FindClass(ClassIDs::Transform)->base, nullptr);
    // Even without a base the class gets its own bit in the matrix, as it is registered.
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::Transform, ClassIDs::Transform));
    EXPECT_FALSE(IsDerivedFrom(ClassIDs::Transform, ClassIDs::Component));
    CleanupClasses();
    CleanupObjectSystem();
}
