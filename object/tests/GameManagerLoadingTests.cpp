// Tests of filling the manager slots from the main data file, from code, and after level loads.
#include "object/GameManagerLoading.h"

#include "object/PostLoadQueue.h"
#include "object/TagManager.h"
#include "object/tests/ManagerFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
// Cuts each text where the file name trailer begins, so line breaks inside the message survive. A
// text without the trailer is returned unchanged.
std::vector<std::string> LoadingLogMessages(const LogCapture& capture)
{
    std::vector<std::string> messages;
    for (const std::string& text : capture.Texts())
        messages.push_back(text.substr(0, text.find("\n \n(Filename:")));
    return messages;
}
} // namespace

TEST_F(ManagerTest, PlayerLoadFillsTheGlobalSlotsAndCreatesAMissingManagerFromCode)
{
    // The list names the classes to leave out, so the file holds the global managers except the
    // tag manager.
    MakeMainData({ClassIDs::TagManager});
    LogCapture capture;
    // An empty result means success; otherwise the returned string describes the problems.
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    // The number in the text goes with the class that was missing: 78 for the tag manager here, 5
    // for the time manager in a later test.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Loading manager failed, creating from code 78\n"}));

    ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        SCOPED_TRACE(slot);
        Object* manager = context.GetManager(slot);
        // This has to be an ASSERT because the next line follows the pointer.
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), context.GetManagerClassID(slot));
        if (slot != kTagManagerSlot)
        {
            // Managers from the file carry the ID 2 * (slot + 1), so slot 0 has 2 and slot 3 has
            // 8. The tag manager is excepted because it did not come from the file.
            EXPECT_EQ(manager->GetInstanceID(), 2 * (slot + 1));
        }
    }
    // Level slots without managers stay empty and unreported.
    for (int32_t slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        EXPECT_EQ(context.GetManager(slot), nullptr);
    Object* tags = context.GetManager(kTagManagerSlot);
    // A negative ID marks an object made at run time rather than read from the file.
    EXPECT_LT(tags->GetInstanceID(), 0);
    EXPECT_STREQ(tags->GetName(), "TagManager");
    // One load for each global slot but the tag manager's, so no manager was read twice.
    EXPECT_EQ(gFakeLoadCount, kGlobalManagerCount - 1);

    // Run-time IDs continue below -10000 once the global managers are in.
    Object* later = Make(ClassIDs::Mesh);
    EXPECT_LT(later->GetInstanceID(), -10000);
}

TEST_F(ManagerTest, ManagersCreatedFromCodeAreResetThenAwakened)
{
    LogCapture capture;
    Object* manager = CreateGameManagerFromCode(ClassIDs::TimeManager);
    ASSERT_NE(manager, nullptr);
    // The reset must come first, so that the manager wakes with its default values. The awake
    // argument is 0 here, while managers brought by a level get 3.
    EXPECT_EQ(gManagerEvents, (std::vector<std::string>{"TimeManager reset", "TimeManager awake 0"}));
    // GlobalGameManager is only a base class for managers; the call returns null for it without
    // logging.
    EXPECT_EQ(CreateGameManagerFromCode(ClassIDs::GlobalGameManager), nullptr);
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(ManagerTest, VerificationListsEveryGlobalSlotProblemInSlotOrder)
{
    // A second TimeManager alive besides the one in the file.
    MakeMainData();
    // This instance is alive before the load and comes on top of the one in the file, which makes
    // two of the class.
    Object* extraTime = Make(ClassIDs::TimeManager);
    {
        LogCapture capture;
        // The problem comes back in the result and is not logged, as the empty capture shows.
        EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "PlayerLoadGlobalManagers:  Too many instances of TimeManager\n");
        EXPECT_TRUE(capture.Texts().empty());
    }
    // With two candidates the slot stays empty instead of taking either one.
    EXPECT_EQ(GetManagerContext().GetManager(kTimeManagerSlot), nullptr);
    // Once the extra instance is gone a single time manager is left, so the second load below can
    // succeed.
    DeleteObjectNow(extraTime);

    // Several level managers of one class are no problem of the global verification.
    Make(ClassIDs::HaloManager);
    Make(ClassIDs::HaloManager);
    Object* lightmaps = Make(ClassIDs::LightmapSettings);
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    // The load also looks at level managers that are alive: two halo managers leave their slot
    // empty, while the single lightmap settings object fills its own.
    EXPECT_EQ(GetManagerContext().GetManager(kHaloManagerSlot), nullptr);
    EXPECT_EQ(GetManagerContext().GetManager(kLightmapSettingsSlot), lightmaps);
}

// A TagManager class whose factory makes nothing, so a missing tag manager cannot be created from code.
class ManagerWithoutTagFactoryTest : public ManagerTest
{
protected:
    std::vector<std::pair<int32_t, ClassCallback>> ExtraClasses() override
    {
        // The base fixture's classes are kept and one registration is added. The null after the
        // size stands in the place of the factory.
        auto classes = ManagerTest::ExtraClasses();
        classes.push_back({ClassIDs::TagManager, [] {
                               ClassRegistry::AddClass(ClassIDs::TagManager, ClassIDs::GlobalGameManager, "TagManager",
                                                       sizeof(TagManager), nullptr, false);
                           }});
        return classes;
    }
};

TEST_F(ManagerWithoutTagFactoryTest, MissingAndDoubledManagersMakeTheLoadFail)
{
    MakeMainData({ClassIDs::TagManager});
    Make(ClassIDs::TimeManager);
    LogCapture capture;
    // Both problems share one prefix and one line. The missing manager makes the load fail only
    // because creating it from code failed too.
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"),
              "PlayerLoadGlobalManagers:  Missing TagManager Too many instances of TimeManager\n");
    // The message is logged before the attempt, so it appears even though no manager results.
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Loading manager failed, creating from code 78\n"}));
}

TEST_F(ManagerTest, PreloadStopsAtTheFirstMissingOrMisclassedSettingsManager)
{
    struct PreloadCase
    {
        const char* name;
        std::vector<int32_t> leftOut;
        bool misclassQuality;
        const char* expected;
    };
    // The i in the texts counts along the preload order player, input, build, graphics and quality
    // settings. Missing build settings therefore stop at i=2, and misclassed quality settings at
    // i=4.
    const PreloadCase cases[] = {
        {"no file", {ClassIDs::PlayerSettings, ClassIDs::InputManager}, false,
         "Could..... not preload global game manager #0   i=0"},
        {"no build settings", {ClassIDs::BuildSettings}, false, "Could..... not preload global game manager #10   i=2"},
        {"quality settings of another class", {}, true, "Could..... not preload global game manager #11   i=4"},
        {"all five", {}, false, ""},
    };
    for (const PreloadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fake files and classes are shared by all cases, so each case starts from empty ones.
        gFakeFiles.clear();
        gFakeLoadedClasses.clear();
        // The first case makes no file at all, so its list of left-out classes has no effect.
        if (std::string(c.name) != "no file")
            MakeMainData(c.leftOut);
        // The key is the ID of the quality settings in the file, so an object is found there but
        // has the wrong class.
        if (c.misclassQuality)
            gFakeLoadedClasses[2 * (kQualitySettingsSlot + 1)] = ClassIDs::TimeManager;
        EXPECT_EQ(PreloadGlobalManagers("mainData"), c.expected);

        // A preload that stops midway leaves the managers it already loaded alive. They are
        // deleted so that the next case does not find them.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::GameManager, &live, false);
        for (Object* object : live)
            DeleteObjectNow(object);
    }
    // The cases above loaded managers too, so the count restarts for the check of exactly five
    // loads.
    gFakeLoadCount = 0;
    MakeMainData();
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "");
    ManagerContext& context = GetManagerContext();
    for (int32_t slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                         kQualitySettingsSlot})
        EXPECT_EQ(context.GetManager(slot)->GetInstanceID(), 2 * (slot + 1));
    // Preloading handles only the five settings managers; the time manager is in the file but
    // stays unloaded.
    EXPECT_EQ(context.GetManager(kTimeManagerSlot), nullptr);
    EXPECT_EQ(gFakeLoadCount, 5);
}

TEST_F(ManagerTest, FileObjectsThatAreNotGlobalManagersOrHaveBadClassIDsAreIgnored)
{
    MakeMainData({ClassIDs::TimeManager});
    AddFileObject("mainData", 5000, 500);                       // out of range
    AddFileObject("mainData", -3, 502);                         // negative
    AddFileObject("mainData", ClassIDs::Mesh, 504);             // not a manager
    AddFileObject("mainData", ClassIDs::HaloManager, 506);      // a level manager
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Loading manager failed, creating from code 5\n"}));
    // The Mesh and the level manager were not even loaded, which is more than being kept out of a
    // slot. The log shows that skipping them is silent.
    EXPECT_EQ(FindLoadedObject(504), nullptr);
    EXPECT_EQ(FindLoadedObject(506), nullptr);
}

TEST_F(ManagerTest, RebindAwakensLevelManagersFirstAndFillsEverySlot)
{
    MakeMainData();
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    gManagerEvents.clear();

    // The level brings its managers, two render settings among them, but no lightmap settings.
    PostLoadQueue queue(kMemTempAlloc);
    std::vector<Object*> loaded;
    // The objects are queued out of ID order on purpose of the check: they must wake by ascending
    // ID, from the halo manager with 20002 to the navigation settings with 20010.
    for (auto [classID, instanceID] : std::vector<std::pair<int32_t, InstanceID>>{
             {ClassIDs::NavMeshSettings, 20010}, {ClassIDs::SceneSettings, 20004}, {ClassIDs::RenderSettings, 20008},
             {ClassIDs::RenderSettings, 20006}, {ClassIDs::HaloManager, 20002}})
    {
        Object* manager = Object::CreateFromClassID(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        loaded.push_back(manager);
        queue.Add(manager);
    }
    // Of two render settings the one at the lower address gets the slot, and which ID that is
    // depends on the allocation. std::less orders unrelated pointers reliably, which the plain
    // operator does not promise.
    Object* firstRender = std::min(loaded[2], loaded[3], std::less<Object*>());

    LogCapture capture;
    RebindManagersAfterLoad(queue);
    // Only the duplicate is reported; the missing lightmap settings are created without a message.
    EXPECT_EQ(LoadingLogMessages(capture),
              (std::vector<std::string>{"Multiple managers are loaded of type: RenderSettings"}));
    EXPECT_TRUE(queue.GetQueue(0).Empty());
    // The lightmap settings come last because they are made from code only after the loaded
    // managers are awake.
    EXPECT_EQ(gManagerEvents,
              (std::vector<std::string>{"HaloManager awake 3", "SceneSettings awake 3", "RenderSettings awake 3",
                                        "RenderSettings awake 3", "NavMeshSettings awake 3",
                                        "LightmapSettings reset", "LightmapSettings awake 0"}));

    ManagerContext& context = GetManagerContext();
    // The rebind must leave the global managers from the file in their slots.
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
        EXPECT_EQ(context.GetManager(slot)->GetInstanceID(), 2 * (slot + 1));
    EXPECT_EQ(context.GetManager(kSceneSettingsSlot), loaded[1]);
    EXPECT_EQ(context.GetManager(kRenderSettingsSlot), firstRender);
    EXPECT_EQ(context.GetManager(kHaloManagerSlot), loaded[4]);
    EXPECT_EQ(context.GetManager(kNavMeshSettingsSlot), loaded[0]);
    Object* lightmaps = context.GetManager(kLightmapSettingsSlot);
    ASSERT_NE(lightmaps, nullptr);
    EXPECT_LT(lightmaps->GetInstanceID(), 0);

    // Level teardown: the level managers in the slots go, the globals stay.
    LabeledArray<InstanceID> levelIDs(kMemDynamicArray);
    // The IDs are collected before the teardown, since DestroyLevelManagers empties the slots they
    // are read from.
    CollectLevelManagerIDs(levelIDs);
    EXPECT_EQ(std::vector<InstanceID>(levelIDs.begin(), levelIDs.end()),
              (std::vector<InstanceID>{20004, firstRender->GetInstanceID(), 20002, lightmaps->GetInstanceID(), 20010}));
    DestroyLevelManagers();
    for (int32_t slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        EXPECT_EQ(context.GetManager(slot), nullptr) << slot;
    for (InstanceID instanceID : levelIDs)
        EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
    EXPECT_NE(context.GetManager(kTimeManagerSlot), nullptr);
    // The second render settings was in no slot, so it stays.
    EXPECT_NE(FindLoadedObject(firstRender == loaded[2] ? 20006 : 20008), nullptr);
}
