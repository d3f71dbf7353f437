// Global managers loaded through the persistent manager from a "mainData" file that tavix-data built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/TagManager.h"
#include "player/PlayerStartup.h"
#include "render/GraphicsSettings.h"
#include "render/RenderHelpers.h"
#include "persistence/BuildSettings.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "tests/support/LogCapture.h"
#include "persistence/tests/PersistenceTeardown.h"

namespace
{
// The engine as the data tool sets it up, with the fixtures' built data folder as the base directory.
class GlobalManagersFromMainDataTest : public testing::Test
{
protected:
    // Callback changes come before RegisterAllClassCallbacks, and the message table is built once
    // the classes are initialized. The base directory is set before the persistent manager is
    // used, because the tests pass "mainData" without a folder. No graphics device is set up.
    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        // The script manager looks up the script API's classes as it loads; this engine starts no script runtime.
        SetCoreClassCallbacks(ClassIDs::MonoManager, {});
        // Scene objects read from a level file take their message masks from the table.
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        BuildMessageHandlerTable();
        SetBaseDirectory(TAVIX_FIXTURE_DATA);
        CreatePersistentManager();
    }

    // Loaded objects and persistence go first, while the class registry they depend on still
    // exists. The registry, the message table and the registered cleanups follow, roughly the
    // reverse of SetUp.
    void TearDown() override
    {
        UnloadObjectsAndPersistence();
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
    }

    // Lists the class IDs in preload order, which is not slot order: slot 10 comes before slot 6.
    // An empty slot gives -1 instead of being skipped, so the other entries keep their positions
    // in a comparison.
    static std::vector<int32_t> PreloadedSlotClasses()
    {
        std::vector<int32_t> classes;
        for (int32_t slot : {0, 1, 10, 6, 11})
        {
            Object* manager = GetManagerContext().GetManager(slot);
            classes.push_back(manager != nullptr ? manager->GetClassID() : -1);
        }
        return classes;
    }
};
} // namespace

TEST_F(GlobalManagersFromMainDataTest, ManagersLoadFromTheBuiltFileAndMissingOnesAreCreatedFromCode)
{
    // Start-up without graphics: the five settings managers first, in their loading order.
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "");
    // Read with the slot list, this means slot 0 holds class 129, slot 1 holds 13, slot 10 holds
    // 141, slot 6 holds 30 and slot 11 holds 47.
    EXPECT_EQ(PreloadedSlotClasses(), (std::vector<int32_t>{129, 13, 141, 30, 47}));
    auto* player = static_cast<PlayerSettings*>(GetManagerContext().GetManager(kPlayerSettingsSlot));
    EXPECT_EQ(player->productName, "Fixture");
    EXPECT_EQ(static_cast<BuildSettings*>(GetManagerContext().GetManager(kBuildSettingsSlot))->levels,
              std::vector<std::string>{"Assets/Main.scene"});
    EXPECT_EQ(static_cast<QualitySettings*>(GetManagerContext().GetManager(kQualitySettingsSlot))->m_CurrentQuality,
              2);
    // The pointer is kept to show later that the full load leaves this same object in its slot and
    // does not put a second copy there.
    const Object* preloadedGraphics = GetManagerContext().GetManager(kGraphicsSettingsSlot);

    // Then every global manager: the preloaded ones stay, the file's others load, the ones it lacks are made.
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    // The whole log is compared, so a fourth manager made from code, or a different order, fails
    // here too.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Loading manager failed, creating from code 98\n",
                                                         "Loading manager failed, creating from code 55\n",
                                                         "Loading manager failed, creating from code 155\n"}));

    ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.GetManager(kGraphicsSettingsSlot), preloadedGraphics);
    // Five of these slots were filled by the preload. Slots 2, 7 and 12 are filled by the full
    // load.
    const struct
    {
        int32_t slot;
        int32_t classID;
    } loadedSlots[] = {{0, 129}, {1, 13}, {2, 78}, {6, 30}, {7, 5}, {10, 141}, {11, 47}, {12, 147}};
    for (const auto& loaded : loadedSlots)
    {
        SCOPED_TRACE(loaded.slot);
        Object* manager = context.GetManager(loaded.slot);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), loaded.classID);
        // Being persistent tells a manager read from the file from one made in code, which is
        // checked further down with the opposite result.
        EXPECT_TRUE(manager->IsPersistent());
    }

    auto* tags = static_cast<TagManager*>(context.GetManager(kTagManagerSlot));
    EXPECT_EQ(tags->GetInstanceID(), 2);
    // Tags and layers are read through the stored form, the shape in which the manager is written
    // out. The size is asserted first because the next lines index into the list.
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
    // A manager made from code has no place in a file, so its instance ID is negative, while the
    // tag manager loaded from the file has the positive ID 2.
    EXPECT_LT(delayedCalls->GetInstanceID(), 0);
    EXPECT_FALSE(delayedCalls->IsPersistent());

    // Once the global managers are in, file IDs continue above 10000 and run-time IDs below -10000.
    PersistentManager& manager = *PersistentManager::GetGlobal();
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("level0", 1), 10002);
    // This object is made at run time after the global managers are in, so its ID must fall below
    // the range kept for them.
    Object* later = Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(later, nullptr);
    EXPECT_LT(later->GetInstanceID(), -10000);
}

// Follows one function through three states: no quality manager gives 0, level 2 gives 0, and
// level 3 gives the soft vegetation flag.
TEST_F(GlobalManagersFromMainDataTest, RenderOptionsFollowTheLoadedQualityLevel)
{
    EXPECT_EQ(GetQualityRenderOptions(), 0u) << "nothing is allowed before quality settings load";
    ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
    // The file's level 2 is the stored list's (default) "Simple" level, without soft vegetation; "Good" has it.
    auto* quality = static_cast<QualitySettings*>(GetManagerContext().GetManager(kQualitySettingsSlot));
    // Checking the name first shows that the 0 on the next line comes from a loaded level without
    // the flag, not from a missing manager.
    ASSERT_EQ(quality->GetCurrent().name, "Simple");
    EXPECT_EQ(GetQualityRenderOptions(), 0u);
    // Writing the index directly is enough: the next call reads the current level again, with no
    // separate step to apply it.
    quality->m_CurrentQuality = 3;
    EXPECT_EQ(GetQualityRenderOptions(), static_cast<uint32_t>(kQualityRenderOptionSoftVegetation));
}

TEST_F(GlobalManagersFromMainDataTest, ShaderListKeepsAReferenceThatResolvesToNothing)
{
    ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
    auto* graphics = static_cast<GraphicsSettings*>(GetManagerContext().GetManager(kGraphicsSettingsSlot));
    ASSERT_EQ(graphics->m_AlwaysIncludedShaders.size(), 2u);
    // The built-in resources file of the entry is not there: the entry stays a reference, and only the null one
    // reads as null.
    const PPtr<Shader> missing = graphics->m_AlwaysIncludedShaders[0];
    EXPECT_NE(missing.GetInstanceID(), 0);
    EXPECT_EQ(graphics->m_AlwaysIncludedShaders[1].GetInstanceID(), 0);
    // The capture starts just before the lookup, so the empty log shows that resolving a reference
    // to a missing file returns null without a message.
    LogCapture capture;
    EXPECT_EQ(ResolveObjectRef(missing.GetInstanceID()), nullptr);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}

// Builds five files, each lacking one settings manager, and expects the preload to name the one
// left out. Both arrays are in loading order. In the messages, the number after # is the slot and
// i is the position in that order: leaving out BuildSettings gives #10 and i=2.
TEST_F(GlobalManagersFromMainDataTest, MissingSettingsManagerStopsThePreloadAtItsSlot)
{
    const char* const kSettingsObjects[] = {
        R"({"class": "PlayerSettings"})", R"({"class": "InputManager"})", R"({"class": "BuildSettings"})",
        R"({"class": "GraphicsSettings"})", R"({"class": "QualitySettings"})"};
    const char* const kExpected[] = {
        "Could..... not preload global game manager #0   i=0", "Could..... not preload global game manager #1   i=1",
        "Could..... not preload global game manager #10   i=2", "Could..... not preload global game manager #6   i=3",
        "Could..... not preload global game manager #11   i=4"};
    const std::string folder = testing::TempDir() + "tavix_preload_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // All passes share one engine. Because the missing position rises, each earlier pass stopped
    // before reaching the slot now under test, so that slot is still empty.
    for (int left = 0; left < 5; ++left)
    {
        SCOPED_TRACE(kExpected[left]);
        std::string description = R"({"objects": [)";
        // A comma is added unless the text still ends with the opening bracket. With left = 0 the
        // first object written is i = 1, and it correctly gets no comma.
        for (int i = 0; i < 5; ++i)
            if (i != left)
                description += std::string(description.back() == '[' ? "" : ", ") + kSettingsObjects[i];
        description += "]}";
        const std::string stem = folder + "/without" + std::to_string(left);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(stem + ".json") << description;
        const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + stem + ".json " + stem;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(PreloadGlobalManagers(stem.c_str()), kExpected[left]);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(GlobalManagersFromMainDataTest, GameDataHoldsEveryGlobalManagerAndTwoScenes)
{
    const std::string mainData = std::string(TAVIX_DEFAULT_SCENE_DATA) + "/mainData";
    EXPECT_EQ(PreloadGlobalManagers(mainData.c_str()), "");
    EXPECT_EQ(PreloadedSlotClasses(), (std::vector<int32_t>{129, 13, 141, 30, 47}));

    // Nothing is made from code: every manager this engine knows is in the file.
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers(mainData.c_str()), "");
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    // An empty slot is accepted, but a manager that is present must have come from the file.
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const Object* manager = GetManagerContext().GetManager(slot);
        EXPECT_TRUE(manager == nullptr || manager->IsPersistent()) << slot;
    }

    const BuildSettings& build = *static_cast<BuildSettings*>(GetManagerContext().GetManager(kBuildSettingsSlot));
    // Level indices and file names are offset by one: level 0 is stored in mainData and level 1 in
    // level0.
    EXPECT_EQ(build.GetLevelCount(), 2);
    EXPECT_EQ(build.GetLevelPathName(0), "mainData");
    EXPECT_EQ(build.GetLevelName(0), "Main");
    EXPECT_EQ(build.GetLevelPathName(1), "level0");
    EXPECT_EQ(build.GetLevelName(1), "Arena");

    // The second scene's file is there and reads: its root object and that object's transform.
    PersistentManager& persistent = *PersistentManager::GetGlobal();
    const std::string level0 = std::string(TAVIX_DEFAULT_SCENE_DATA) + "/level0";
    // The level is never loaded as a scene here. Resolving the ID reads the single object from the
    // file, where local ID 1 is the root object and 2 its transform.
    Object* root = ResolveObjectRef(persistent.InstanceIDFromPathAndLocalID(level0, 1));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetClassID(), ClassIDs::GameObject);
    EXPECT_STREQ(root->GetName(), "Arena");
    Object* transform = ResolveObjectRef(persistent.InstanceIDFromPathAndLocalID(level0, 2));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetClassID(), ClassIDs::Transform);
}
