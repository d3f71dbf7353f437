// Tests of GraphicsSettings: its class registration, stored form, reference remap and type tree, and the camera
// registry its class carries.
#include "render/GraphicsSettings.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "render/CameraRegistry.h"
#include "render/RenderClasses.h"
#include "scripting/MonoBehaviour.h"
#include "shaders/PassApply.h"
#include "textures/RenderTexture.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeBuilder.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Adds 1000 to every ID it sees.
class GraphicsSettingsShiftFunctor : public GenerateIDFunctor
{
public:
    // Logs the ID before shifting it, so seen holds what the list contained and the return value
    // what a write-back stores. Null gets no special treatment: 0 becomes 1000, which makes a
    // visit to a null reference visible.
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<InstanceID> seen;
};

// The object system with the render layer's classes handed over, as the game and the data tool do.
class GraphicsSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the object system comes first, and the render callbacks are handed
        // over before RegisterAllClassCallbacks and the class initialisation that follow, so
        // GraphicsSettings takes part in both.
        InitializeObjectSystem();
        RecordMainThread();
        HandOverRenderClassCallbacks();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
    }
    void TearDown() override
    {
        // The live objects are gathered first and deleted afterwards, so the search is not
        // disturbed by deletions. They have to go before CleanupClasses, while their classes still
        // exist; the tests rely on this and delete nothing themselves.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        // The camera registry test has already called this once by the time it gets here, so
        // CleanupClasses has to accept a second call.
        CleanupClasses();
        CleanupObjectSystem();
    }

    static GraphicsSettings* Create()
    {
        return static_cast<GraphicsSettings*>(
            Object::CreateFromClassID(ClassIDs::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // Keeps list order and gives a null reference as 0, so a comparison with a plain vector checks
    // order, count and nulls at once.
    static std::vector<InstanceID> IDsOf(const GraphicsSettings::ShaderList& list)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<Shader>& shader : list)
            ids.push_back(shader.GetInstanceID());
        return ids;
    }
};
} // namespace

// The ID is written as the number 30 and reached by three routes, the class name, the manager slot
// and a created object, so a renumbering or a wrong slot entry shows up.
TEST_F(GraphicsSettingsTest, HandedOverClassIsTheGlobalManagerOfSlotSix)
{
    EXPECT_EQ(ClassRegistry::FindClassIDByName("GraphicsSettings"), 30);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::GraphicsSettings, ClassIDs::GlobalGameManager));
    EXPECT_EQ(GetManagerContext().GetManagerClassID(kGraphicsSettingsSlot), 30);

    GraphicsSettings* settings = Create();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetClassID(), 30);
    EXPECT_STREQ(settings->GetName(), "GraphicsSettings");
    EXPECT_TRUE(settings->m_AlwaysIncludedShaders.empty());
}

// Each entry takes two 32-bit words after the count, so the three-entry case is 4 + 3 x 8 = 28
// bytes. Null entries are stored like the others, not dropped, and -12 is kept as its two's
// complement word.
TEST_F(GraphicsSettingsTest, ListStoresItsCountThenEachReference)
{
    const struct
    {
        const char* name;
        std::vector<InstanceID> shaders;
        std::vector<uint32_t> words;   // count, then file ID and path ID per entry (instance IDs in memory form)
    } cases[] = {
        {"empty", {}, {0}},
        {"one", {1001}, {1, 1001, 0}},
        {"with a null and a run-time entry", {1001, 0, -12}, {3, 1001, 0, 0, 0, static_cast<uint32_t>(-12), 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsSettings* settings = Create();
        for (InstanceID id : c.shaders)
            settings->m_AlwaysIncludedShaders.push_back(PPtr<Shader>(id));
        std::vector<uint8_t> expected;
        for (uint32_t word : c.words)
        {
            // The expected bytes are built one word at a time in little-endian order, whatever the
            // byte order of the machine.
            const std::vector<uint8_t> bytes = LittleEndianWords({word});
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        const std::vector<uint8_t> bytes = WriteObjectToBytes(*settings, 0);
        EXPECT_EQ(bytes, expected);

        // Read over a list that already holds an entry: the stored list replaces it.
        GraphicsSettings* copy = Create();
        copy->m_AlwaysIncludedShaders.push_back(PPtr<Shader>(77));
        EXPECT_EQ(ReadObjectFromBytes(bytes, *copy, 8, 0), bytes.size());
        EXPECT_EQ(IDsOf(copy->m_AlwaysIncludedShaders), c.shaders);
    }
}

// A count is checked against the bytes that remain before the list is sized; otherwise 2^30
// entries would be allocated for one stored reference. The entry put in beforehand must be gone
// too: a failed read empties the list instead of leaving the old one.
TEST_F(GraphicsSettingsTest, CountBeyondTheStoredBytesReadsAnEmptyList)
{
    GraphicsSettings* copy = Create();
    copy->m_AlwaysIncludedShaders.push_back(PPtr<Shader>(77));
    // Has to exist before the read, since both messages are logged during it.
    LogCapture capture;
    ReadObjectFromBytes(LittleEndianWords({0x40000000, 1001, 0}), *copy, 64, 0);
    EXPECT_TRUE(copy->m_AlwaysIncludedShaders.empty());
    // 2^30 entries of 8 bytes after the 4-byte count, against 12 stored bytes; the end check repeats it.
    const std::string corrupted = "The file 'none' is corrupted! Remove it and launch tavix again!\n"
                                  "[Position out of bounds! 8589934596 > 12]";
    EXPECT_EQ(LogMessages(capture.Texts()), (std::vector<std::string>{corrupted, corrupted}));
}

TEST_F(GraphicsSettingsTest, RemapVisitsEveryShaderReference)
{
    GraphicsSettings* settings = Create();
    for (InstanceID id : {1001, 0, -12})
        settings->m_AlwaysIncludedShaders.push_back(PPtr<Shader>(id));
    // The pass without write-back comes first. The second pass then sees the same three IDs, which
    // proves that the first changed nothing; only the second leaves 1001 + 1000, 0 + 1000 and -12
    // + 1000 in the list.
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        GraphicsSettingsShiftFunctor functor;
        ReferenceRemapVisitor remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        settings->SerializeRemap(remapper);
        EXPECT_EQ(functor.seen, (std::vector<InstanceID>{1001, 0, -12}));
    }
    EXPECT_EQ(IDsOf(settings->m_AlwaysIncludedShaders), (std::vector<InstanceID>{2001, 1000, 988}));
}

// In the dump a size of -1 marks a node of variable length and an offset of -1 one with no fixed
// place in the object. The reference has size 8, the sum of its two 4-byte IDs, and the # numbers
// count the nodes depth first.
TEST_F(GraphicsSettingsTest, TypeTreeIsVersionTwoWithAVectorOfShaderReferences)
{
    GraphicsSettings* settings = Create();
    TypeTree tree;
    GenerateTypeTree(*settings, tree, 0);
    // The list's node records its byte offset in the object.
    const std::string listOffset = std::to_string(reinterpret_cast<const char*>(&settings->m_AlwaysIncludedShaders) -
                                                  reinterpret_cast<const char*>(settings));
    EXPECT_EQ(DumpTypeTree(tree), "Base GraphicsSettings -1 #0 0x0 @0 v2\n"
                                  "  m_AlwaysIncludedShaders vector -1 #1 0x0 @" + listOffset + "\n"
                                  "    Array Array -1 #2 0x0 @-1 array\n"
                                  "      size int 4 #3 0x0 @-1\n"
                                  "      data PPtr<Shader> 8 #4 0x0 @-1\n"
                                  "        m_FileID int 4 #5 0x1 @-1\n"
                                  "        m_PathID int 4 #6 0x1 @-1\n");
}

TEST_F(GraphicsSettingsTest, ClassLifeCarriesTheCameraRegistryAndTheCurrentCameraHooks)
{
    // No settings object is loaded: the class's initialisation alone made the registry.
    CameraRegistry* registry = GetCameraRegistryPtr();
    // An assertion, because the lines below dereference the registry.
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(&GetCameraRegistry(), registry);
    // The behaviour list head points into the registry itself, so it is valid only as long as the
    // registry lives.
    EXPECT_EQ(GetMonoBehaviourListHeads().renderObjectBehaviours, &registry->GetRenderObjectBehaviours());
    EXPECT_NE(GetRenderTextureCameraQueries().currentCameraPixelSize, nullptr);
    EXPECT_NE(Shadekiln::GetGrabPassHost(), nullptr);
    EXPECT_NE(registry->GetRenderSteps(), nullptr);

    // Run by hand to look at the state afterwards. The list head and the hooks must be null along
    // with the registry, or later calls would go through pointers to a destroyed object.
    CleanupClasses();
    EXPECT_EQ(GetCameraRegistryPtr(), nullptr);
    EXPECT_EQ(GetMonoBehaviourListHeads().renderObjectBehaviours, nullptr);
    EXPECT_EQ(GetRenderTextureCameraQueries().currentCameraPixelSize, nullptr);
    EXPECT_EQ(Shadekiln::GetGrabPassHost(), nullptr);
}
