// Tests of BuildSettings: the stored form, the scenes' file names and the lookups by index and name.
#include "persistence/BuildSettings.h"

#include "core/StringUtilities.h"
#include "persistence/tests/SettingsManagerFixture.h"

namespace
{
// The fifteen flags of a default object and the padding byte after them.
const std::vector<uint8_t> kBuildDefaultFlags = {0, 0, 0, 0, 0,   // reserved 1-5
                                                 0,               // isEmbedded
                                                 0,               // reserved 6
                                                 1, 1, 1,         // hasShadows, hasSoftShadows, hasLocalLightShadows
                                                 0,               // reserved 7
                                                 1, 1,            // enableDynamicBatching, isDebugBuild
                                                 0, 0,            // usesOnMouseEvents, hasOculusPlugin
                                                 0};              // padding
} // namespace

using BuildSettingsTest = SettingsManagerTest;

// The size adds up from 4 bytes for the scene count, 16 for the fifteen flags with their padding
// byte, and 12 for the three zero words at the end.
TEST_F(BuildSettingsTest, EmptySettingsStoreIn32Bytes)
{
    BuildSettings* settings = Create<BuildSettings>();
    // A new object carries the version "1.6.0", whose characters would add to the size, so it is
    // emptied first.
    settings->m_Version.clear();

    std::vector<uint8_t> expected = LittleEndianWords({0});   // no scenes
    AppendBytes(expected, kBuildDefaultFlags);
    AppendBytes(expected, LittleEndianWords({0, 0, 0}));    // empty version, empty reserved text, no hashes
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*settings, 0);
    EXPECT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes, expected);

    // The two flags have different defaults, so a reader that left all flags at one value would
    // fail one of the checks.
    BuildSettings* copy = ReadBack<BuildSettings>(bytes);
    EXPECT_TRUE(copy->levels.empty());
    EXPECT_EQ(copy->m_Version, "");
    EXPECT_TRUE(copy->hasShadows);
    EXPECT_FALSE(copy->usesOnMouseEvents);
}

TEST_F(BuildSettingsTest, FilledSettingsWriteAndReadBackInStoredOrder)
{
    BuildSettings* settings = Create<BuildSettings>();
    settings->levels = {"Assets/Menu.scene", "Fight"};
    settings->hasSoftShadows = false;
    settings->usesOnMouseEvents = true;
    settings->reservedVersion = "abc";
    // The key 114 stands before 1, so a container or writer that sorted by key would change the
    // stored bytes.
    settings->runtimeClassHashes.pairs = {{114, 0xDEADBEEF}, {1, 7}};   // kept unsorted

    std::vector<uint8_t> expected = LittleEndianWords({2});
    AppendBytes(expected, StoredStringBytes("Assets/Menu.scene"));
    AppendBytes(expected, StoredStringBytes("Fight"));
    std::vector<uint8_t> flags = kBuildDefaultFlags;
    // Indexes count through kBuildDefaultFlags: five reserved flags take 0 to 4, isEmbedded is 5,
    // the next reserved flag 6 and hasShadows 7, which puts hasSoftShadows at 8. Counting on,
    // usesOnMouseEvents is at 13.
    flags[8] = 0;
    flags[13] = 1;
    AppendBytes(expected, flags);
    AppendBytes(expected, StoredStringBytes("1.6.0"));
    AppendBytes(expected, StoredStringBytes("abc"));
    // The pair count comes first, then each key followed by its value, in the order in which the
    // pairs were added.
    AppendBytes(expected, LittleEndianWords({2, 114, 0xDEADBEEF, 1, 7}));
    const std::vector<uint8_t> bytes = WriteObjectToBytes(*settings, 0);
    EXPECT_EQ(bytes, expected);

    BuildSettings* copy = ReadBack<BuildSettings>(bytes);
    EXPECT_EQ(copy->levels, settings->levels);
    EXPECT_FALSE(copy->hasSoftShadows);
    EXPECT_TRUE(copy->usesOnMouseEvents);
    EXPECT_EQ(copy->m_Version, "1.6.0");
    EXPECT_EQ(copy->reservedVersion, "abc");
    EXPECT_EQ(copy->runtimeClassHashes.pairs, settings->runtimeClassHashes.pairs);
}

TEST_F(BuildSettingsTest, TypeTreeNamesTheStoredFields)
{
    BuildSettings* settings = Create<BuildSettings>();
    const std::string tree = TypeTreeOf(*settings);
    // Only the first line of the tree is searched, and position 0 means that it must begin with
    // this text.
    EXPECT_EQ(tree.substr(0, tree.find('\n')).find("Base BuildSettings"), 0u) << tree;
    EXPECT_NE(tree.find(" v2\n"), std::string::npos) << tree;
    // The leading spaces are part of the match and show the nesting: two for a field of the object
    // itself, eight for the members of a map pair.
    const char* fragments[] = {"  levels vector ", "  hasOculusPlugin bool 1 ", "  m_Version string ",
                               "  runtimeClassHashes map ", "        first int 4 ", "        second unsigned int 4 "};
    for (const char* fragment : fragments)
        EXPECT_NE(tree.find(fragment), std::string::npos) << fragment << "\n" << tree;
}

TEST_F(BuildSettingsTest, ScenesAreStoredInMainDataThenLevelFiles)
{
    BuildSettings* settings = Create<BuildSettings>();
    // Before loading there is no scene at all.
    EXPECT_EQ(settings->GetLevelPathName(0), "");

    // Loading an empty scene list adds one scene with an empty name, so there is always a scene 0
    // stored in mainData after a load.
    settings->OnAfterLoad(0);
    ASSERT_EQ(settings->GetLevelCount(), 1);
    EXPECT_EQ(settings->GetLevelPathName(0), "mainData");
    EXPECT_EQ(settings->GetLevelName(0), "");
    EXPECT_EQ(settings->levels, std::vector<std::string>{""});

    settings->levels = {"Assets/Scenes/Menu.scene", "Assets/Scenes/Fight.scene", "Credits.scene"};
    settings->OnAfterLoad(0);
    struct LevelCase
    {
        int32_t index;
        const char* pathName;
        const char* levelName;
    };
    // Scene 0 lives in mainData, and scene i above it in the file numbered i - 1, so index 2 gives
    // "level1". The level name is the scene path without directory and extension. Indexes outside
    // the list, here -1 and 3, give empty strings.
    const LevelCase cases[] = {
        {0, "mainData", "Menu"}, {1, "level0", "Fight"}, {2, "level1", "Credits"}, {-1, "", ""}, {3, "", ""},
    };
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(settings->GetLevelPathName(c.index), c.pathName);
        EXPECT_EQ(settings->GetLevelName(c.index), c.levelName);
    }
}

TEST_F(BuildSettingsTest, LevelIndexByNameIgnoresCaseButNotDirectoryOrExtension)
{
    BuildSettings* settings = Create<BuildSettings>();
    // Without any scene the lookup answers -1 rather than failing.
    EXPECT_EQ(settings->GetLevelIndexByName("Menu"), -1);
    settings->levels = {"Assets/Scenes/Menu.scene", "Assets/Fight.scene", "Other/fight.scene"};
    settings->OnAfterLoad(0);
    struct NameCase
    {
        const char* name;
        int32_t index;
    };
    // The given name is compared with the whole bare scene name. "Menu.scene" and "Scenes/Menu"
    // therefore miss although they are parts of a stored path, and so does the prefix "Men".
    // "FIGHT" fits scenes 1 and 2 and gets 1.
    const NameCase cases[] = {
        {"Menu", 0},         {"mENU", 0},  {"FIGHT", 1},         // the first match wins
        {"Menu.scene", -1},  {"Scenes/Menu", -1},                 {"Assets/Fight.scene", -1},
        {"", -1},            {"Men", -1},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings->GetLevelIndexByName(c.name), c.index);
    }
}

TEST_F(BuildSettingsTest, PackedVersionFollowsTheStoredVersion)
{
    BuildSettings* settings = Create<BuildSettings>();
    EXPECT_EQ(settings->GetPackedVersion(), PackVersionNumber("1.6.0"));
    // Assigning the field is a plain write, so OnAfterLoad runs before the packed form is read
    // again. In the result 7, 2 and 5 show up as the leading digits 07, 2 and 5, and the 3 after
    // the "f" as the last digit.
    settings->m_Version = "7.2.5f3";
    settings->OnAfterLoad(0);
    EXPECT_EQ(settings->GetPackedVersion(), 0x07258003u);
}

TEST_F(BuildSettingsTest, FoundThroughSlotTen)
{
    // The Find form answers null while the slot is empty. GetBuildSettings returns a reference and
    // has no such answer, so it is called only after the slot is filled.
    EXPECT_EQ(FindBuildSettings(), nullptr);
    BuildSettings* settings = Create<BuildSettings>();
    GetManagerContext().SetManager(kBuildSettingsSlot, settings);
    EXPECT_EQ(FindBuildSettings(), settings);
    EXPECT_EQ(&GetBuildSettings(), settings);
    EXPECT_STREQ(settings->GetName(), "BuildSettings");
}
