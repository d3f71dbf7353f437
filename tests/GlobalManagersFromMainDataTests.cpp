// Global managers loaded through the persistent manager from a "mainData" file that tavix-data built.
#include <gtest/gtest.h>

#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "object/ManagerContext.h"
#include "object/TagManager.h"
#include "serialize/PathNamePersistentManager.h"
#include "tests/support/PersistenceTeardown.h"
#include "tests/support/LogCapture.h"

namespace
{
// The engine as the data tool sets it up, with the fixtures' built data folder as the base directory.
class GlobalManagersFromMainDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        SetBaseDirectory(TAVIX_FIXTURE_DATA);
        CreatePersistentManager();
    }

    void TearDown() override
    {
        UnloadObjectsAndPersistence();
        CleanupClasses();
        RunRegisteredCleanups();
    }
};
} // namespace

TEST_F(GlobalManagersFromMainDataTest, ManagersLoadFromTheBuiltFileAndMissingOnesAreCreatedFromCode)
{
    // The five settings managers the start-up without graphics needs are not in this file.
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could..... not preload global game manager #0   i=0");

    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Loading manager failed, creating from code 98\n"});

    ManagerContext& context = GetManagerContext();
    auto* tags = static_cast<TagManager*>(context.GetManager(kTagManagerSlot));
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->GetInstanceID(), 2);
    EXPECT_TRUE(tags->IsPersistent());
    TagManagerStoredForm stored;
    tags->WriteStoredForm(stored);
    ASSERT_GE(stored.tags.size(), 2u);
    EXPECT_EQ(stored.tags[0], "Enemy");
    EXPECT_EQ(stored.tags[1], "Pickup");
    EXPECT_EQ(stored.layers[8], "Enemies");
    ASSERT_EQ(tags->GetSortingLayers().size(), 2u);
    EXPECT_EQ(tags->GetSortingLayers()[1].name, "Front");
    EXPECT_EQ(tags->GetSortingLayers()[1].uniqueID, 123u);

    Object* delayedCalls = context.GetManager(kDelayedCallManagerSlot);
    ASSERT_NE(delayedCalls, nullptr);
    EXPECT_LT(delayedCalls->GetInstanceID(), 0);
    EXPECT_FALSE(delayedCalls->IsPersistent());

    // Once the global managers are in, file IDs continue above 10000 and run-time IDs below -10000.
    PersistentManager& manager = *PersistentManager::GetGlobal();
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("level0", 1), 10002);
    Object* later = Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(later, nullptr);
    EXPECT_LT(later->GetInstanceID(), -10000);
}
