// Tests of the built-in asset registry: the fixed table, its order, and finding assets by exact class and name.
#include "persistence/BuiltinAssetRegistry.h"

#include <map>

#include "object/PersistentObjectLoader.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/tests/SettingsManagerFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
// The objects the fake resource file holds: instance ID to the class it loads as.
std::map<InstanceID, int32_t> gBuiltinFileObjects;
// Counts only loads that produce an object: an ID missing from gBuiltinFileObjects returns null
// before the increment.
int32_t gBuiltinLoadCount = 0;

// Stands in for the persistent manager's mapping with a rule that is easy to trace: local ID 10102
// becomes instance ID 20204. The expectation on the path runs for each ID the registry asks for.
InstanceID BuiltinTestInstanceID(const std::string& path, int32_t localID)
{
    EXPECT_EQ(path, "Library/tavix default resources");
    return 2 * localID;
}

Object* BuiltinTestLoad(InstanceID instanceID)
{
    auto found = gBuiltinFileObjects.find(instanceID);
    if (found == gBuiltinFileObjects.end())
        return nullptr;
    ++gBuiltinLoadCount;
    // The object is created under the requested instance ID, so a later lookup by that ID can find
    // it in memory without another load.
    return Object::CreateFromClassID(found->second, instanceID, kMemBaseObject, kCreateObjectDefault);
}

// Gives each test its own registry on top of the fake ID mapping and the fake loader, so the table
// and the lookups run without a real resource file. Tests choose what the file holds by filling
// gBuiltinFileObjects.
class BuiltinAssetRegistryTest : public SettingsManagerTest
{
protected:
    void SetUp() override
    {
        SettingsManagerTest::SetUp();
        // These globals outlast a test, so entries and counts left by the previous one are dropped
        // before the loader can use them.
        gBuiltinFileObjects.clear();
        gBuiltinLoadCount = 0;
        PersistentObjectLoader loader;
        loader.loadObject = &BuiltinTestLoad;
        SetPersistentObjectLoader(loader);
        registry.Initialize(&BuiltinTestInstanceID);
    }
    void TearDown() override
    {
        // The fake loader is taken out before the base fixture tears down, so nothing can load
        // through it from then on.
        SetPersistentObjectLoader({});
        SettingsManagerTest::TearDown();
    }
    // Walks the table directly instead of using registry.Find, so rows can be checked without
    // loading anything. Name and class are both needed, because "Arial.ttf" is listed under three
    // classes. The std::string conversion makes the comparison one of text rather than of
    // pointers.
    const BuiltinAssetEntry* Entry(const char* name, int32_t classID) const
    {
        for (const BuiltinAssetEntry& entry : registry.GetEntries())
            if (std::string(entry.name) == name && entry.classID == classID)
                return &entry;
        return nullptr;
    }
    BuiltinAssetRegistry registry;
};
} // namespace

TEST_F(BuiltinAssetRegistryTest, TableHoldsEveryAssetSortedByNameThenClass)
{
    const std::vector<BuiltinAssetEntry>& entries = registry.GetEntries();
    ASSERT_EQ(entries.size(), 71u);
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // strcmp orders by byte value, so upper case sorts before lower case and "Sphere.fbx"
        // comes before "pyramid.fbx". For equal names the class IDs must strictly ascend, which
        // also rules out the same name and class being listed twice.
        const int byName = strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].name;
    }
    EXPECT_EQ(registry.GetResourceFile(), "Library/tavix default resources");

    struct RowCase
    {
        const char* name;
        int32_t classID;
        int32_t localID;
    };
    const RowCase rows[] = {
        {"Internal-ErrorShader.shader", ClassIDs::Shader, 17},
        {"Soft.psd", ClassIDs::Texture2D, 10001},
        {"Internal-GUITextureBlit.shader", ClassIDs::Shader, 9003},
        {"Arial.ttf", ClassIDs::Material, 10100},
        {"Arial.ttf", ClassIDs::Font, 10102},
        {"Arial.ttf", ClassIDs::Texture2D, 10103},
        {"Font.shader", ClassIDs::Shader, 10101},
        {"Sphere.fbx", ClassIDs::Mesh, 10200},
        {"pyramid.fbx", ClassIDs::Mesh, 10213},
        {"Sprites-Default.mat", ClassIDs::Material, 10754},
        {"Sprites-Premultiplied.shader", ClassIDs::Shader, 10755},
        {"GameSkin/GameSkin.guiskin", ClassIDs::MonoBehaviour, 11000},
        {"GameSkin/box.png", ClassIDs::Texture2D, 11001},
        {"GameSkin/slidert humb hover.png", ClassIDs::Texture2D, 11012},
        {"GameSkin/textfield hover.png", ClassIDs::Texture2D, 11026},
        {"DeveloperConsole", ClassIDs::MonoScript, 11998},
        {"GUISkin", ClassIDs::MonoScript, 12001},
    };
    for (const RowCase& row : rows)
    {
        SCOPED_TRACE(row.name);
        const BuiltinAssetEntry* entry = Entry(row.name, row.classID);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->localID, row.localID);
        // Confirms that Initialize ran each local ID through the mapping function: 17 must have
        // become 34.
        EXPECT_EQ(entry->instanceID, 2 * row.localID);
    }
    // The three "Arial.ttf" entries sit together, ordered by class ID.
    auto arial = std::find_if(entries.begin(), entries.end(),
                              [](const BuiltinAssetEntry& e) { return std::string(e.name) == "Arial.ttf"; });
    // Checks that three entries remain from here on before they are read by index.
    ASSERT_LE(arial + 3, entries.end());
    EXPECT_EQ(arial[0].classID, ClassIDs::Material);
    EXPECT_EQ(arial[1].classID, ClassIDs::Texture2D);
    EXPECT_EQ(arial[2].classID, ClassIDs::Font);
}

TEST_F(BuiltinAssetRegistryTest, FindTakesTheExactClassAndName)
{
    // The keys are instance IDs, twice the local IDs of the table: 20204 is the font with 10102
    // and 20206 the texture with 10103.
    gBuiltinFileObjects = {{20204, ClassIDs::Font}, {20206, ClassIDs::Texture2D}};
    LogCapture capture;
    Object* font = registry.Find(ClassIDs::Font, "Arial.ttf");
    Object* texture = registry.Find(ClassIDs::Texture2D, "Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(font, texture);
    EXPECT_EQ(font->GetInstanceID(), 20204);
    EXPECT_EQ(texture->GetCachedClassID(), ClassIDs::Texture2D);
    // Loaded once, then found in memory.
    EXPECT_EQ(registry.Find(ClassIDs::Font, "Arial.ttf"), font);
    // Three successful lookups but two loads, since the second request for the font reuses the
    // object.
    EXPECT_EQ(gBuiltinLoadCount, 2);

    // Base classes, other letter case and unlisted names are not in the table: null without a message.
    EXPECT_EQ(registry.Find(ClassIDs::Texture, "Arial.ttf"), nullptr);
    EXPECT_EQ(registry.Find(ClassIDs::Font, "arial.ttf"), nullptr);
    EXPECT_EQ(registry.Find(ClassIDs::Font, "Nothing"), nullptr);
    EXPECT_EQ(registry.Find(ClassIDs::Font, ""), nullptr);
    // The capture spans the successful lookups too, so neither those nor the four misses may log
    // anything.
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(BuiltinAssetRegistryTest, ListedAssetThatCannotBeLoadedIsReported)
{
    // The error shader is missing from the file; the halo shader loads as a mesh.
    gBuiltinFileObjects = {{210, ClassIDs::Mesh}};
    LogCapture capture;
    // The shader's instance ID is 34, which the fake file does not hold, so the loader returns
    // null.
    EXPECT_EQ(registry.Find(ClassIDs::Shader, "Internal-ErrorShader.shader"), nullptr);
    // Here the load succeeds but yields a mesh. An object of the wrong class counts as not loaded
    // and gets the same message.
    EXPECT_EQ(registry.Find(ClassIDs::Shader, "Internal-Halo.shader"), nullptr);
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{
                  "The resource Internal-ErrorShader.shader could not be loaded from the resource file!",
                  "The resource Internal-Halo.shader could not be loaded from the resource file!"}));
}

TEST_F(BuiltinAssetRegistryTest, ProcessWideRegistryExistsFromEngineStart)
{
    // This is the process-wide registry, not the fixture's own member that the other tests here
    // use.
    ASSERT_NE(GetBuiltinAssetRegistry(), nullptr);
}

namespace
{
// The global persistent manager with the built-in resource path remapped to a file of the test's choice.
class BuiltinResourceFileTest : public SettingsPersistentTest
{
protected:
    // The remap is set before the registry is initialized, so anything opened under the built-in
    // path from then on comes from the given file. The registry keeps using the built-in path;
    // only the file behind it changes.
    void UseResourceFile(const std::string& path)
    {
        PersistentManager::GetGlobal()->SetPathRemap("library/tavix default resources", path);
        InitializeBuiltinResources();
    }
};
} // namespace

TEST_F(BuiltinResourceFileTest, BuiltDefaultResourcesFileOpensThroughTheRemappedPath)
{
    UseResourceFile(std::string(TAVIX_BUILT_DATA_DIR) + "/tavix default resources");
    PersistentManager& manager = *PersistentManager::GetGlobal();
    const BuiltinAssetRegistry& registry = *GetBuiltinAssetRegistry();
    ASSERT_EQ(registry.GetEntries().size(), 71u);
    // The registry's IDs are the persistent manager's for (resource file, local ID), in any letter case.
    for (const BuiltinAssetEntry& entry : registry.GetEntries())
        EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("library/TAVIX default resources", entry.localID),
                  entry.instanceID)
            << entry.name;
    // Filling the table and computing the IDs need no file access, so the resource file is still
    // closed here.
    EXPECT_FALSE(manager.IsFileOpen(kBuiltinResourcePath));

    // The lookup of the loaded file is made between Lock and Unlock. A non-null result shows that
    // the remapped path leads to a file that can be read.
    manager.Lock();
    EXPECT_NE(manager.FindLoadedAssetFile(kBuiltinResourcePath), nullptr);
    manager.Unlock();

    // A listed asset the file does not hold is reported, an unlisted one is not.
    LogCapture capture;
    // Cube.fbx is in the table, so failing to load it is an error worth a message. Courier.ttf is
    // not listed, and the lookup ends before any load.
    EXPECT_EQ(registry.Find(ClassIDs::Mesh, "Cube.fbx"), nullptr);
    EXPECT_EQ(registry.Find(ClassIDs::Font, "Courier.ttf"), nullptr);
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{"The resource Cube.fbx could not be loaded from the resource file!"});
}

TEST_F(BuiltinResourceFileTest, AssetsLoadFromTheFileOnFirstUse)
{
    {
        // The inner scope keeps these source objects apart from the loaded ones below, which reuse
        // the names font and glyphs.
        Object* font = Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault);
        Object* glyphs = Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
        Object* notAShader = Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        AssetFileWriter writer;
        // The local IDs have to be those of the registry's table, because assets are looked up in
        // the file by them: 10102 is the font and 10103 the texture of "Arial.ttf".
        ASSERT_TRUE(writer.AddObject(*font, 10102));
        ASSERT_TRUE(writer.AddObject(*glyphs, 10103));
        // 17 is the local ID listed for Internal-ErrorShader.shader, so the lookup at the end
        // finds an object there, but of the wrong class.
        ASSERT_TRUE(writer.AddObject(*notAShader, 17));
        ASSERT_TRUE(writer.WriteToFile(folder + "/builtin.assets"));
        // The originals are deleted once written, so what the lookups return below has to come
        // from the file.
        for (Object* object : {font, glyphs, notAShader})
            DeleteObjectNow(object);
    }
    UseResourceFile(folder + "/builtin.assets");
    const BuiltinAssetRegistry& registry = *GetBuiltinAssetRegistry();

    LogCapture capture;
    Object* font = registry.Find(ClassIDs::Font, "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetCachedClassID(), ClassIDs::Font);
    EXPECT_TRUE(font->IsPersistent());
    EXPECT_EQ(font->GetHideFlags(), 0xF);   // objects of the built-in file carry every hide flag
    // The object carries the ID that the persistent manager assigns to the file and local ID,
    // which is what lets the repeated lookup below return the same object.
    EXPECT_EQ(font->GetInstanceID(),
              PersistentManager::GetGlobal()->InstanceIDFromPathAndLocalID(kBuiltinResourcePath, 10102));
    EXPECT_EQ(registry.Find(ClassIDs::Font, "Arial.ttf"), font);
    Object* glyphs = registry.Find(ClassIDs::Texture2D, "Arial.ttf");
    ASSERT_NE(glyphs, nullptr);
    EXPECT_NE(glyphs, font);
    // Checked before the failing lookup, so the single message expected at the end can only come
    // from that one.
    EXPECT_TRUE(capture.Texts().empty());

    EXPECT_EQ(registry.Find(ClassIDs::Shader, "Internal-ErrorShader.shader"), nullptr);
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{
                  "The resource Internal-ErrorShader.shader could not be loaded from the resource file!"});
}
