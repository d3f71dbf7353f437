// Tests of the ResourceManager: its stored form, lookups by path and the recursive preload of dependencies.
#include "persistence/ResourceManager.h"

#include "object/PersistentObjectLoader.h"
#include "persistence/tests/SettingsManagerFixture.h"

namespace
{
// Each ID that reaches the load hook with a positive value is added here, so an object loaded
// twice would show up as two entries.
std::vector<InstanceID> gResourceLoads;

// Every positive ID is a loadable TextAsset; the loads are recorded in order.
Object* ResourceTestLoad(InstanceID instanceID)
{
    // Zero and negative IDs give null and leave no entry in the record.
    if (instanceID <= 0)
        return nullptr;
    gResourceLoads.push_back(instanceID);
    return Object::CreateFromClassID(ClassIDs::TextAsset, instanceID, kMemBaseObject, kCreateObjectDefault);
}

// Walks from first up to but not including second, in container order. A path that is not found
// gives an empty range and so an empty vector.
std::vector<InstanceID> ResourceRangeIDs(const ResourceManager::Range& range)
{
    std::vector<InstanceID> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

ResourceManager_Dependency ResourceDependency(InstanceID object, std::vector<InstanceID> dependencies)
{
    ResourceManager_Dependency dependency;
    dependency.m_Object.SetInstanceID(object);
    for (InstanceID id : dependencies)
        dependency.m_Dependencies.emplace_back(id);
    return dependency;
}

class ResourceManagerTest : public SettingsManagerTest
{
protected:
    void SetUp() override
    {
        SettingsManagerTest::SetUp();
        gResourceLoads.clear();
        PersistentObjectLoader loader;
        // Sends loads to ResourceTestLoad for the length of a test, so the preload can run without
        // asset files. TearDown puts an empty loader back before the base fixture goes down.
        loader.loadObject = &ResourceTestLoad;
        SetPersistentObjectLoader(loader);
    }
    void TearDown() override
    {
        SetPersistentObjectLoader({});
        SettingsManagerTest::TearDown();
    }
};
} // namespace

TEST_F(ResourceManagerTest, ReadingKeepsDuplicatePathsInStoredOrderAndSortsDependencies)
{
    // In memory form a reference is the instance ID followed by a zero word.
    std::vector<uint8_t> bytes = LittleEndianWords({3});
    AppendBytes(bytes, StoredStringBytes("sounds/hit"));
    AppendBytes(bytes, LittleEndianWords({40, 0}));
    AppendBytes(bytes, StoredStringBytes("levels/one"));
    AppendBytes(bytes, LittleEndianWords({10, 0}));
    AppendBytes(bytes, StoredStringBytes("levels/one"));
    AppendBytes(bytes, LittleEndianWords({6, 0}));
    AppendBytes(bytes, LittleEndianWords({3}));
    AppendBytes(bytes, LittleEndianWords({8, 0, 2, 2, 0, 4, 0}));   // object 8 needs 2 and 4
    AppendBytes(bytes, LittleEndianWords({4, 0, 0}));               // object 4 needs nothing
    AppendBytes(bytes, LittleEndianWords({6, 0, 1, 8, 0}));         // object 6 needs 8

    ResourceManager* manager = ReadBack<ResourceManager>(bytes);
    EXPECT_EQ(manager->GetContainer().size(), 3u);
    // The order 10, 6 is the stored order of the two equal paths; sorting by ID would have given
    // 6, 10.
    EXPECT_EQ(ResourceRangeIDs(manager->GetPathRange("levels/one")), (std::vector<InstanceID>{10, 6}));
    // The lookup lowers the requested path before it compares, so the capitals do not matter. It
    // matches whole paths: "sounds" alone finds nothing, although "sounds/hit" begins with it.
    EXPECT_EQ(ResourceRangeIDs(manager->GetPathRange("Sounds/HIT")), std::vector<InstanceID>{40});
    EXPECT_TRUE(ResourceRangeIDs(manager->GetPathRange("sounds")).empty());
    ASSERT_EQ(manager->m_DependentAssets.size(), 3u);
    // The entries were stored as 8, 4, 6 and come out ordered by object ID. Each takes its own
    // dependencies along, so object 8 still has two.
    EXPECT_EQ(manager->m_DependentAssets[0].m_Object.GetInstanceID(), 4);
    EXPECT_EQ(manager->m_DependentAssets[1].m_Object.GetInstanceID(), 6);
    EXPECT_EQ(manager->m_DependentAssets[2].m_Object.GetInstanceID(), 8);
    EXPECT_EQ(manager->m_DependentAssets[2].m_Dependencies.size(), 2u);

    // Written back, the container comes out in path order with equal paths in their order.
    std::vector<uint8_t> expected = LittleEndianWords({3});
    AppendBytes(expected, StoredStringBytes("levels/one"));
    AppendBytes(expected, LittleEndianWords({10, 0}));
    AppendBytes(expected, StoredStringBytes("levels/one"));
    AppendBytes(expected, LittleEndianWords({6, 0}));
    AppendBytes(expected, StoredStringBytes("sounds/hit"));
    // The words 40, 0 finish the container. Then come the count 3 and the sorted entries: 4, 0
    // with no dependencies; 6, 0 with one, 8, 0; and 8, 0 with two, 2, 0 and 4, 0.
    AppendBytes(expected, LittleEndianWords({40, 0, 3, 4, 0, 0, 6, 0, 1, 8, 0, 8, 0, 2, 2, 0, 4, 0}));
    EXPECT_EQ(WriteObjectToBytes(*manager, 0), expected);
    EXPECT_TRUE(manager->SkipReferenceScan());
}

TEST_F(ResourceManagerTest, StoredPathsAreNotLowered)
{
    ResourceManager* manager = Create<ResourceManager>();
    manager->m_Container.emplace("Textures/Logo", PPtr<Object>(12));
    manager->m_Container.emplace("textures/logo", PPtr<Object>(14));
    // The lookup turns this into "textures/logo" and finds 14. The entry stored with capitals is
    // not returned even for its exact spelling, so paths have to be stored in lower case to be
    // found.
    EXPECT_EQ(ResourceRangeIDs(manager->GetPathRange("Textures/Logo")), std::vector<InstanceID>{14});
    EXPECT_EQ(ResourceRangeIDs(manager->GetPathRange("TEXTURES/LOGO")), std::vector<InstanceID>{14});
}

TEST_F(ResourceManagerTest, PreloadLoadsEachDependencyOnceDepthFirst)
{
    ResourceManager* manager = Create<ResourceManager>();
    // 2 needs 4 and 6; 4 needs 8 and 2 (a cycle); 6 needs 8; 8 needs nothing listed; 10 needs 12.
    manager->m_DependentAssets = {ResourceDependency(2, {4, 6}), ResourceDependency(4, {8, 2}),
                                  ResourceDependency(6, {8}), ResourceDependency(10, {12})};
    // Object 4 comes first, then its dependency 8, then 2, which closes the cycle, and 6 last; 8
    // is not loaded again for 6. The starting object is not loaded for its own sake: 2 is in the
    // list because 4 needs it.
    manager->PreloadDependencies(2);
    EXPECT_EQ(gResourceLoads, (std::vector<InstanceID>{4, 8, 2, 6}));
    for (InstanceID id : {2, 4, 6, 8})
        EXPECT_NE(FindLoadedObject(id), nullptr) << id;
    // Only object 10 needs 12, and 10 cannot be reached from 2.
    EXPECT_EQ(FindLoadedObject(12), nullptr);

    // An object that lists nothing, or is not listed, loads nothing.
    gResourceLoads.clear();
    manager->PreloadDependencies(8);
    manager->PreloadDependencies(99);
    EXPECT_TRUE(gResourceLoads.empty());
}

TEST_F(ResourceManagerTest, TypeTreeListsContainerThenDependencies)
{
    ResourceManager* manager = Create<ResourceManager>();
    const std::string tree = TypeTreeOf(*manager);
    const size_t container = tree.find("  m_Container map ");
    const size_t dependencies = tree.find("  m_DependentAssets vector ");
    ASSERT_NE(container, std::string::npos) << tree;
    ASSERT_NE(dependencies, std::string::npos) << tree;
    // Finding both names would not prove their order, so their positions in the text are compared
    // too.
    EXPECT_LT(container, dependencies);
    const char* fragments[] = {"        first string ", "        second PPtr<Object> ",
                               "      data ResourceManager_Dependency ", "        m_Object PPtr<Object> ",
                               "        m_Dependencies vector "};
    for (const char* fragment : fragments)
        EXPECT_NE(tree.find(fragment), std::string::npos) << fragment << "\n" << tree;
}

TEST_F(ResourceManagerTest, RemappingVisitsEveryReference)
{
    ResourceManager* manager = Create<ResourceManager>();
    manager->m_Container.emplace("a", PPtr<Object>(2));
    manager->m_DependentAssets = {ResourceDependency(4, {6, 8})};

    class AddHundred : public GenerateIDFunctor
    {
    public:
        // A fixed shift gives each reference a predictable new ID, so one that was missed keeps
        // its old number and fails the comparison.
        InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t) override { return instanceID + 100; }
    } functor;
    ReferenceRemapVisitor remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    manager->SerializeRemap(remapper);
    // The three checks cover the places where references are kept: the container's values, the
    // object of an entry and its dependency list. The second dependency is the one checked, 8 +
    // 100 = 108, so stopping after the first would be noticed.
    EXPECT_EQ(manager->m_Container.begin()->second.GetInstanceID(), 102);
    EXPECT_EQ(manager->m_DependentAssets[0].m_Object.GetInstanceID(), 104);
    EXPECT_EQ(manager->m_DependentAssets[0].m_Dependencies[1].GetInstanceID(), 108);
}
