// Tests of tavix-data on script components: script classes from a metadata file, script fields built from JSON
// and dumped by name, and the refusals.
#include "tools/tests/DataToolRun.h"
#include "tools/tests/DataToolScriptClasses.h"

#include "kits/ravlex/MetadataFile.h"
#include "scripting/ScriptBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// A Data folder whose metadata file lists this program's script classes; the tool has none compiled in.
class DataToolScriptTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite, and all its tests then share the one Data
    // folder. A test that builds a file therefore picks a name of its own. The folder has to exist
    // before anything is written into it, and the metadata and mainData have to be in place before
    // a test builds a script component.
    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(DataFolder());
        std::string error;
        // As the player writes it: the script classes' constructors reach the engine's calls.
        RegisterAllInternalCalls();
        ASSERT_TRUE(ravlex::WriteMetadataFile(MetadataPath(), error)) << error;
        // The game's mainData: its script manager names the assemblies the script classes are found in.
        const std::string mainData = DataFolder() + "/mainData.json";
        WriteWholeFile(mainData, kMainDataDescription);
        const ToolRun build = RunTool("build " + mainData + " " + DataFolder() + "/mainData");
        ASSERT_EQ(build.exitStatus, 0) << build.err;
    }

    // Lists the assembly that the MonoScript descriptions name, Assembly-CSharp.dll. Without a
    // MonoManager beside the file the tool refuses script components, as the metadata test below
    // shows.
    static constexpr const char* kMainDataDescription =
        R"({"objects": [{"class": "MonoManager",
                         "fields": {"m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}}]})";

    // TempPath puts the process ID into the name, so repeated calls in one process give the same
    // folder and test processes running side by side do not share it.
    static std::string DataFolder() { return TempPath("Data"); }
    // The place, relative to the asset file's folder, where the tool looks when no --metadata
    // option is given.
    static std::string MetadataPath() { return DataFolder() + "/Managed/Metadata/global-metadata.dat"; }

    // Builds the description into the Data folder; the run of the build.
    static ToolRun Build(const std::string& name, const std::string& description)
    {
        // The name becomes part of a shell command in RunTool, so it must be free of spaces and
        // shell characters. Building again under the same name overwrites the description.
        const std::string descriptionPath = DataFolder() + "/" + name + ".json";
        WriteWholeFile(descriptionPath, description);
        return RunTool("build " + descriptionPath + " " + DataFolder() + "/" + name + ".assets");
    }

    // Must give the same path that Build passes to the tool as its output.
    static std::string AssetPath(const std::string& name) { return DataFolder() + "/" + name + ".assets"; }

    // The dump of the built file, built again, gives the same bytes.
    static void ExpectDumpRebuildsTheFile(const std::string& name, const ToolRun& dump)
    {
        // The second build goes into the same folder, so externals, metadata and mainData are
        // found as they were for the first. A failed ASSERT here ends only this helper; the
        // calling test goes on.
        const ToolRun again = Build(name + "-again", dump.out);
        ASSERT_EQ(again.exitStatus, 0) << again.err;
        EXPECT_EQ(ReadWholeFile(AssetPath(name + "-again")), ReadWholeFile(AssetPath(name)));
    }
};

// The script asset at path ID 1, then the component, whose script fields follow; one other file.
std::string ScriptComponentDescription(const std::string& className, const std::string& componentFields)
{
    return R"({"objects": [
      {"id": "script", "class": "MonoScript", "pathID": 1,
       "fields": {"m_Name": ")" + className + R"(", "m_ClassName": ")" + className +
           R"(", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
      {"id": "component", "class": "MonoBehaviour", "pathID": 2,
       "fields": {"m_Enabled": true, "m_Script": "@script")" +
           (componentFields.empty() ? std::string() : ", " + componentFields) +
           R"(}}], "externals": [{"path": "sharedassets0.assets"}]})";
}
} // namespace

// Covers one field of each kind Hero has. The component's partner is the component itself, so
// "@component" must come back as file 0, path ID 2. m_Stats gives only m_Level, and its m_Speed is
// dumped as 0. The external file does not exist, which does no harm while nothing refers to it.
TEST_F(DataToolScriptTest, ScriptFieldsBuildFromJSONAndDumpByNameAfterTheHeader)
{
    const std::string description = ScriptComponentDescription(
        "Hero", R"("m_Name": "Lead", "m_Alive": true, "m_Lives": 3, "m_Speed": 2.5, "m_Title": "Captain",
                   "m_Spawn": {"x": 1, "y": 2, "z": 3}, "m_Tint": {"r": 1, "g": 0.5, "b": 0, "a": 1},
                   "m_Area": {"x": 4, "y": 5, "width": 6, "height": 7}, "m_Mood": 1,
                   "m_Stats": {"m_Level": 7}, "m_Partner": "@component")");
    const ToolRun build = Build("hero", description);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + AssetPath("hero"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    // Compared as one block of text, so field order and indentation count. The closing brace
    // directly after m_Partner also shows that the private m_Secret is not dumped.
    const std::string expectedFields = R"("fields": {
        "m_GameObject": {
          "file": 0,
          "pathID": 0
        },
        "m_Enabled": true,
        "m_Script": {
          "file": 0,
          "pathID": 1
        },
        "m_Name": "Lead",
        "m_Alive": true,
        "m_Lives": 3,
        "m_Speed": 2.5,
        "m_Title": "Captain",
        "m_Spawn": {
          "x": 1,
          "y": 2,
          "z": 3
        },
        "m_Tint": {
          "r": 1,
          "g": 0.5,
          "b": 0,
          "a": 1
        },
        "m_Area": {
          "x": 4,
          "y": 5,
          "width": 6,
          "height": 7
        },
        "m_Mood": 1,
        "m_Stats": {
          "m_Level": 7,
          "m_Speed": 0
        },
        "m_Partner": {
          "file": 0,
          "pathID": 2
        }
      })";
    EXPECT_NE(dump.out.find(expectedFields), std::string::npos) << dump.out;

    ExpectDumpRebuildsTheFile("hero", dump);
}

// The class's initialisers, as its constructor sets them, fill what the description leaves out: whole fields of
// every kind, and the members a partly given vector or nested value leaves out; a given value wins, and an
// object reference left out stays null.
TEST_F(DataToolScriptTest, FieldsLeftOutKeepTheScriptClassDefaults)
{
    // Traced through the defaults: m_Spawn starts as 1, -2, 3.5 and only y is given, so it becomes
    // 1, 9, 3.5. m_Stats starts as 11 and 0.75 and only m_Speed is given, so it becomes 11 and 4.
    // m_Lives goes from -7 to 12.
    const ToolRun build = Build("settled", ScriptComponentDescription(
        "Settled", R"("m_Lives": 12, "m_Spawn": {"y": 9}, "m_Stats": {"m_Speed": 4})"));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    const ToolRun dump = RunTool("dump " + AssetPath("settled"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // Each value is the exact text of the dump, line breaks and indentation included. m_Gear and
    // m_Gears hold the objects made in the constructor, written out in place, while m_Partner is a
    // reference and prints as file 0, path ID 0.
    const std::pair<const char*, const char*> dumped[] = {
        {"m_Awake", "true"},
        {"m_Lives", "12"},
        {"m_Speed", "2.25"},
        {"m_Title", "\"north\""},
        {"m_Spawn", "{\n          \"x\": 1,\n          \"y\": 9,\n          \"z\": 3.5\n        }"},
        {"m_Area", "{\n          \"x\": 4,\n          \"y\": 5,\n          \"width\": 6,\n          \"height\": 8\n        }"},
        {"m_Mood", "1"},
        {"m_Stats", "{\n          \"m_Level\": 11,\n          \"m_Speed\": 4\n        }"},
        {"m_Gear", "{\n          \"m_Weight\": 9,\n          \"m_Label\": \"rope\"\n        }"},
        {"m_Steps", "[\n          5,\n          -1,\n          40\n        ]"},
        {"m_Gears", "[\n          {\n            \"m_Weight\": 2,\n            \"m_Label\": \"hook\"\n          },\n"
                    "          {\n            \"m_Weight\": -3,\n            \"m_Label\": \"net\"\n          }\n        ]"},
        {"m_Partner", "{\n          \"file\": 0,\n          \"pathID\": 0\n        }"},
    };
    for (const auto& [name, value] : dumped)
        EXPECT_NE(dump.out.find("\"" + std::string(name) + "\": " + value), std::string::npos) << name << "\n"
                                                                                                  << dump.out;
    ExpectDumpRebuildsTheFile("settled", dump);

    // Given values replace the defaults whole: an empty array and an empty text stay empty.
    const ToolRun emptied = Build("settled-empty", ScriptComponentDescription(
        "Settled", R"("m_Steps": [], "m_Gears": [], "m_Title": "", "m_Awake": false)"));
    ASSERT_EQ(emptied.exitStatus, 0) << emptied.err;
    const ToolRun emptiedDump = RunTool("dump " + AssetPath("settled-empty"));
    ASSERT_EQ(emptiedDump.exitStatus, 0) << emptiedDump.err;
    // m_Lives is not given in this description, so its -7 shows that emptying some fields leaves
    // the defaults of the others alone.
    for (const char* kept : {"\"m_Steps\": []", "\"m_Gears\": []", "\"m_Title\": \"\"", "\"m_Awake\": false",
                             "\"m_Lives\": -7"})
        EXPECT_NE(emptiedDump.out.find(kept), std::string::npos) << kept << "\n" << emptiedDump.out;
}

// Pins the stored layout byte by byte. The count 16909060 is 0x01020304, so its four bytes differ
// and a wrong byte order would show: little-endian storage gives 4, 3, 2, 1. "Hello" takes a
// length of four bytes and five characters, nine in all, and three bytes of padding bring it to
// twelve.
TEST_F(DataToolScriptTest, StoredComponentIsTheHeaderThenABoolPaddedToFourThenTheInt)
{
    const ToolRun build = Build("flag", ScriptComponentDescription("Flag", R"("m_Name": "Hello", "m_On": true, "m_Count": 16909060)"));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0, 0, 0, 0, 0,              // m_GameObject: file ID, path ID
        1, 0, 0, 0,                          // m_Enabled, padding
        0, 0, 0, 0, 1, 0, 0, 0,              // m_Script: this file, path ID 1
        5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o', // m_Name
        0, 0, 0,                             // padding to four
        1, 0, 0, 0,                          // m_On, padding
        4, 3, 2, 1,                          // m_Count
    };
    const std::string file = ReadWholeFile(AssetPath("flag"));
    // Built from the iterator range because the bytes contain zeros, at which a plain C string
    // would end.
    const std::string expectedBytes(expected.begin(), expected.end());
    // Searches the whole file, so the test does not depend on where the object data begins.
    EXPECT_NE(file.find(expectedBytes), std::string::npos);

    // Fields left out hold what a new instance holds.
    const ToolRun bare = Build("bare", ScriptComponentDescription("Flag", ""));
    ASSERT_EQ(bare.exitStatus, 0) << bare.err;
    const ToolRun dump = RunTool("dump " + AssetPath("bare"));
    // The line break after the 0, with no comma before it, shows that m_Count is the last field.
    EXPECT_NE(dump.out.find("\"m_Name\": \"\",\n        \"m_On\": false,\n        \"m_Count\": 0\n"), std::string::npos)
        << dump.out;
}

// Each case describes one component the build has to refuse, and the whole of stderr is compared.
// The component is the second object, hence objects[1] in every message.
TEST_F(DataToolScriptTest, RefusedScriptFieldsNameTheFieldAndTheFault)
{
    struct RefusalCase
    {
        const char* name;
        const char* className;
        const char* fields;
        const char* message;  // after "tavix-data: <path>: objects[1].fields: "
    };
    // A few cases need their numbers. 4294967296 is two to the power 32, one more than 32 bits can
    // hold, and its message gives the position within the text of ScriptComponentDescription. In
    // {"file": 1, "pathID": 5} file 1 means the first entry of "externals", sharedassets0.assets,
    // which this fixture does not create; file 0 would be the description's own file.
    const RefusalCase cases[] = {
        {"unknown field", "Hero", R"("m_Nope": 1)", "m_Nope: no such field"},
        {"private field", "Hero", R"("m_Secret": 1)", "m_Secret: no such field"},
        {"string for an int", "Hero", R"("m_Lives": "three")", "m_Lives: expected an integer of type int"},
        {"int out of range", "Hero", R"("m_Lives": 4294967296)", "m_Lives: 4294967296 (line 5, column 72) is not a value of type int"},
        {"number for a bool", "Hero", R"("m_Alive": 1)", "m_Alive: expected true or false"},
        {"bool for a string", "Hero", R"("m_Title": false)", "m_Title: expected a string"},
        {"text in a vector", "Hero", R"("m_Spawn": {"x": "a"})", "m_Spawn.x: expected a number"},
        {"unknown member of a struct", "Hero", R"("m_Stats": {"m_Rank": 1})", "m_Stats.m_Rank: no such field"},
        {"array for a struct", "Hero", R"("m_Stats": [])", "m_Stats: expected an object"},
        {"reference to nothing", "Hero", R"("m_Partner": "@nobody")", "m_Partner: no object has the id \"nobody\""},
        {"reference of the wrong class", "Hero", R"("m_Partner": "@script")",
         "The referenced object of type 'TextAsset' cannot be stored in field 'm_Partner' of type 'Hero'; the field "
         "is set to null."},
        {"reference to another file", "Hero", R"("m_Partner": {"file": 1, "pathID": 5})",
         "m_Partner: a script field can only reference an object of this description or of a file beside the output: "
         "\"sharedassets0.assets\" is no readable asset file beside the output"},
        {"class not in the metadata", "Ghost", "", "script class \"Game.Ghost\" is not in the metadata"},
        {"class of no component", "Helper", "",
         "script class \"Game.Helper\" derives from neither MonoBehaviour nor ScriptableObject"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one output path. Removing it first means a file found afterwards can
        // only come from this run.
        std::remove(AssetPath("refused").c_str());
        const ToolRun run = Build("refused", ScriptComponentDescription(c.className, c.fields));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "tavix-data: " + DataFolder() + "/refused.json: objects[1].fields: " + c.message + "\n");
        EXPECT_FALSE(std::ifstream(AssetPath("refused")).good());
    }
}

// Walks through the lookups one at a time: no metadata, metadata but no mainData, both present,
// then a named metadata file that is absent and one that is damaged. The steps share the folder
// "elsewhere", so their order matters.
TEST_F(DataToolScriptTest, MetadataFileIsTheNamedOneElseTheDataFolders)
{
    ASSERT_EQ(Build("moved", ScriptComponentDescription("Flag", R"("m_Count": 9)")).exitStatus, 0);

    // Away from its Data folder the file's script class is unknown, unless the metadata file is named; its classes
    // are then found in the assemblies of the mainData beside the file, and without one the dump says so.
    const std::string folder = TempPath("elsewhere");
    std::filesystem::create_directories(folder);
    const std::string elsewhere = folder + "/level.assets";
    // Overwriting is allowed because the scratch path is the same whenever this test runs again in
    // one process.
    std::filesystem::copy_file(AssetPath("moved"), elsewhere, std::filesystem::copy_options::overwrite_existing);
    // The first steps need a folder without mainData. It also clears the way for the later copy of
    // mainData, which has no overwrite option and would throw if the file were there.
    std::filesystem::remove(folder + "/mainData");
    const ToolRun unknown = RunTool("dump " + elsewhere);
    EXPECT_EQ(unknown.exitStatus, 1);
    // Nothing may be printed on stdout when a dump fails, so a caller cannot take a partial
    // document for a description.
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "tavix-data: " + elsewhere + ": objects[1]: script class \"Game.Flag\" is not in the metadata: "
                           "there is no metadata file; looked for '" + folder + "/Managed/Metadata/global-metadata.dat' "
                           "(write it with tavix-player --write-script-metadata, or name one with --metadata FILE)\n");
    // Building there says the same.
    const std::string description = folder + "/level.json";
    WriteWholeFile(description, ScriptComponentDescription("Flag", R"("m_Count": 9)"));
    // Built from a description inside the other folder and written there too, so the tool again
    // finds no metadata beside it.
    const ToolRun unknownBuild = RunTool("build " + description + " " + folder + "/built.assets");
    EXPECT_EQ(unknownBuild.exitStatus, 1);
    EXPECT_NE(unknownBuild.err.find("is not in the metadata: there is no metadata file; looked for '" + folder +
                                    "/Managed/Metadata/global-metadata.dat'"),
              std::string::npos) << unknownBuild.err;
    // Naming the metadata gets past the first refusal and reaches the next requirement, the
    // assembly list.
    const ToolRun noAssemblies = RunTool("dump --metadata " + MetadataPath() + " " + elsewhere);
    EXPECT_EQ(noAssemblies.exitStatus, 1);
    EXPECT_EQ(noAssemblies.err,
              "tavix-data: " + elsewhere + ": objects[1]: script components need the assembly list (m_AssemblyNames) "
              "of the game's MonoManager, and '" + folder + "/mainData' holds no MonoManager: build mainData first, "
              "or put the MonoManager in this description\n");
    // With mainData in place, the command that has just failed is repeated unchanged and must now
    // succeed.
    std::filesystem::copy_file(DataFolder() + "/mainData", folder + "/mainData");
    const ToolRun named = RunTool("dump --metadata " + MetadataPath() + " " + elsewhere);
    EXPECT_EQ(named.exitStatus, 0) << named.err;
    EXPECT_NE(named.out.find("\"m_On\": false,\n        \"m_Count\": 9\n"), std::string::npos) << named.out;

    const std::string missing = TempPath("missing-metadata.dat");
    // This path is never written. The message names only the metadata file, although the asset
    // file itself can be read.
    const ToolRun absent = RunTool("dump --metadata " + missing + " " + elsewhere);
    EXPECT_EQ(absent.exitStatus, 1);
    EXPECT_EQ(absent.err, "tavix-data: cannot read the metadata file '" + missing + "'\n");

    const std::string damaged = TempPath("damaged-metadata.dat");
    // Four bytes make a file that opens but is too short to be metadata, so the refusal differs
    // from the one for a file that is absent.
    WriteWholeFile(damaged, "RVMD");
    const ToolRun refused = RunTool("dump --metadata " + damaged + " " + elsewhere);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "tavix-data: metadata file '" + damaged + "': the file is damaged (it is no metadata file)\n");
}

// The level contains no MonoScript of its own. Its m_Script names file 1, the first external, and
// path ID 1, where ScriptComponentDescription puts the script asset. The fields can be built and
// dumped only once the class Flag has been found that way.
TEST_F(DataToolScriptTest, ScriptAssetOfAnotherFileOfTheDataFolderGivesTheClass)
{
    // The script assets live in one file; a level's component names one of them through its externals.
    ASSERT_EQ(Build("scripts", ScriptComponentDescription("Flag", "")).exitStatus, 0);
    const ToolRun build = Build("level", R"({"objects": [
      {"class": "MonoBehaviour", "fields": {"m_Enabled": true, "m_Script": {"file": 1, "pathID": 1},
                                            "m_On": true, "m_Count": 12}}],
      "externals": [{"path": "scripts.assets"}]})");
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const ToolRun dump = RunTool("dump " + AssetPath("level"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"m_Script\": {\n          \"file\": 1,\n          \"pathID\": 1\n        },\n"
                            "        \"m_Name\": \"\",\n        \"m_On\": true,\n        \"m_Count\": 12\n"),
              std::string::npos)
        << dump.out;

    // A path that leaves the Data folder is not followed, though a file is there.
    const std::string besideData = TempPath("scripts.assets");
    // TempPath places this copy in the same directory as the Data folder itself, so "../" and the
    // file name reach it from inside.
    std::filesystem::copy_file(AssetPath("scripts"), besideData, std::filesystem::copy_options::overwrite_existing);
    // The file name is taken from the path because TempPath adds a prefix with the process ID.
    const ToolRun outside = Build("outside", R"({"objects": [
      {"class": "MonoBehaviour", "fields": {"m_Script": {"file": 1, "pathID": 1}}}],
      "externals": [{"path": "../)" + std::filesystem::path(besideData).filename().string() + R"("}]})");
    EXPECT_EQ(outside.exitStatus, 1);
    EXPECT_EQ(outside.err, "tavix-data: " + DataFolder() +
                               "/outside.json: objects[0].fields: m_Script: the script must be a MonoScript of this "
                               "description or of a file beside the output\n");
}

// The description holds a single component. Its script and its partner are both found in other
// files of the Data folder, so the type check on m_Partner needs the class of an object the
// description does not contain.
TEST_F(DataToolScriptTest, ScriptFieldReferenceToAnObjectOfAnotherFileIsStoredWhenItsClassFits)
{
    // A hero and a flag, each at path ID 2 of a file of its own; the scripts at path ID 1.
    ASSERT_EQ(Build("heroes", ScriptComponentDescription("Hero", R"("m_Lives": 9)")).exitStatus, 0);
    ASSERT_EQ(Build("flags", ScriptComponentDescription("Flag", "")).exitStatus, 0);
    // The partner is inserted as raw JSON. External 1 is heroes.assets, which also supplies the
    // Hero script, and external 2 is flags.assets, which is there for the case of the wrong class.
    const auto follower = [](const std::string& partner) {
        return R"({"objects": [{"class": "MonoBehaviour", "fields": {"m_Enabled": true,
                 "m_Script": {"file": 1, "pathID": 1}, "m_Lives": 2, "m_Partner": )" +
               partner + R"(}}], "externals": [{"path": "heroes.assets"}, {"path": "flags.assets"}]})";
    };
    const ToolRun build = Build("follower", follower(R"({"file": 1, "pathID": 2})"));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    const ToolRun dump = RunTool("dump " + AssetPath("follower"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"m_Lives\": 2,"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"m_Partner\": {\n          \"file\": 1,\n          \"pathID\": 2\n        }"),
              std::string::npos)
        << dump.out;
    // The rebuilt file lies beside heroes.assets like the first, so the same externals resolve
    // again.
    ExpectDumpRebuildsTheFile("follower", dump);

    struct Refusal { const char* partner; std::string message; };
    // Path ID 2 of file 2 exists but is a Flag, which a Hero field cannot hold. File 1 holds only
    // path IDs 1 and 2, so 7 names nothing.
    const std::vector<Refusal> refusals = {
        // As for an object of this description of the wrong class, the read pass's own report.
        {R"({"file": 2, "pathID": 2})", "The referenced object of type 'Flag' cannot be stored in field 'm_Partner' "
                                         "of type 'Hero'; the field is set to null."},
        {R"({"file": 1, "pathID": 7})", "m_Partner: a script field can only reference an object of this description "
                                         "or of a file beside the output: \"heroes.assets\" holds no object of path "
                                         "ID 7"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.partner);
        // Both cases write to the same output, so a file left by an earlier build must not be
        // mistaken for one of this run.
        std::remove(AssetPath("refused-follower").c_str());
        const ToolRun run = Build("refused-follower", follower(r.partner));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "tavix-data: " + DataFolder() + "/refused-follower.json: objects[0].fields: " + r.message +
                               "\n");
        EXPECT_FALSE(std::filesystem::exists(AssetPath("refused-follower")));
    }
}

// Covers arrays and lists of numbers, text, vectors, references, structs and serializable classes.
// The values include edges: the largest 32-bit integer, negative numbers, an empty text between
// two others, a null reference and a struct with a member left out.
TEST_F(DataToolScriptTest, ArrayAndListFieldsBuildFromJSONDumpByNameAndRebuildTheSameBytes)
{
    const std::string description = ScriptComponentDescription(
        "Pack", R"("m_Ints": [1, -2, 2147483647], "m_Shorts": [1, 2, 3, 4, -5], "m_Floats": [0.5, -1.25],
                   "m_Names": ["one", "", "three"],
                   "m_Points": [{"x": 1, "y": 2, "z": 3}, {"x": -4, "y": 5.5, "z": 6}],
                   "m_Links": ["@component", null], "m_Ranks": [{"m_Level": 3, "m_Speed": 1.5}, {"m_Level": 4}],
                   "m_Gears": [{"m_Weight": 9, "m_Label": "axe"}], "m_Scores": [10, 20],
                   "m_Tags": ["red", "blue"])");
    const ToolRun build = Build("pack", description);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    // The stored ints and the five shorts: count, ten bytes, two bytes of padding.
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0,                                  // m_Name
        3, 0, 0, 0, 1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, // m_Ints
        5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0xfb, 0xff, 0, 0,                  // m_Shorts
        2, 0, 0, 0,                                  // m_Floats' count
    };
    // The expected bytes run from the empty m_Name to the count of m_Floats, so the fields have to
    // be direct neighbours. Negative numbers are stored in two's complement: -2 as fe ff ff ff in
    // an int, -5 as fb ff in a short. The shorts take 4 + 10 = 14 bytes, and two of padding make
    // 16, which puts the next count on a multiple of four.
    EXPECT_NE(ReadWholeFile(AssetPath("pack")).find(std::string(expected.begin(), expected.end())),
              std::string::npos);

    const ToolRun dump = RunTool("dump " + AssetPath("pack"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    // Each field by name, as the dump prints it.
    const std::pair<const char*, const char*> dumped[] = {
        {"m_Ints", "[\n          1,\n          -2,\n          2147483647\n        ]"},
        {"m_Shorts", "[\n          1,\n          2,\n          3,\n          4,\n          -5\n        ]"},
        {"m_Floats", "[\n          0.5,\n          -1.25\n        ]"},
        {"m_Names", "[\n          \"one\",\n          \"\",\n          \"three\"\n        ]"},
        {"m_Points", "[\n          {\n            \"x\": 1,\n            \"y\": 2,\n            \"z\": 3\n"
                     "          },\n          {\n            \"x\": -4,\n            \"y\": 5.5,\n"
                     "            \"z\": 6\n          }\n        ]"},
        {"m_Links", "[\n          {\n            \"file\": 0,\n            \"pathID\": 2\n          },\n"
                    "          {\n            \"file\": 0,\n            \"pathID\": 0\n          }\n        ]"},
        {"m_Ranks", "[\n          {\n            \"m_Level\": 3,\n            \"m_Speed\": 1.5\n          },\n"
                    "          {\n            \"m_Level\": 4,\n            \"m_Speed\": 0\n          }\n        ]"},
        {"m_Gears",
         "[\n          {\n            \"m_Weight\": 9,\n            \"m_Label\": \"axe\"\n          }\n        ]"},
        {"m_Scores", "[\n          10,\n          20\n        ]"},
        {"m_Tags", "[\n          \"red\",\n          \"blue\"\n        ]"},
    };
    // Each array is searched for by name, so a failure names the field at fault. In m_Links the
    // null prints as file 0, path ID 0, and in m_Ranks the second m_Speed, not given, prints as 0.
    for (const auto& [name, value] : dumped)
        EXPECT_NE(dump.out.find("\"" + std::string(name) + "\": " + value), std::string::npos) << name << "\n"
                                                                                                  << dump.out;

    ExpectDumpRebuildsTheFile("pack", dump);
}

// Two arrays are given as empty and the other eight are left out. Both ways must end in the same
// stored form, a count of zero with no elements after it.
TEST_F(DataToolScriptTest, ArraysLeftOutOrEmptyAreStoredAsACountOfZero)
{
    const ToolRun build = Build("empty", ScriptComponentDescription("Pack", R"("m_Ints": [], "m_Gears": [])"));
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // After m_Script (this file, path ID 1): m_Name and the ten arrays, each a count of zero.
    const std::string scriptThenZeroCounts = std::string("\0\0\0\0\1\0\0\0", 8) + std::string(11 * 4, '\0');
    // The first literal needs its explicit length of 8, since it begins with a zero byte. The
    // zeros after it are eleven counts of four bytes, 44 in all.
    EXPECT_NE(ReadWholeFile(AssetPath("empty")).find(scriptThenZeroCounts), std::string::npos);
    const ToolRun dump = RunTool("dump " + AssetPath("empty"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"m_Name\": \"\",\n        \"m_Ints\": [],\n        \"m_Shorts\": [],\n"
                            "        \"m_Floats\": [],\n        \"m_Names\": [],\n        \"m_Points\": [],\n"
                            "        \"m_Links\": [],\n        \"m_Ranks\": [],\n        \"m_Gears\": [],\n"
                            "        \"m_Scores\": [],\n        \"m_Tags\": []\n"),
              std::string::npos)
        << dump.out;
    ExpectDumpRebuildsTheFile("empty", dump);
}

// Builds a good file, raises one array count in it by hand and checks that the dump stops with an
// error instead of reading on past the object.
TEST_F(DataToolScriptTest, ArrayCountPastTheObjectsBytesIsReportedAndNotFollowed)
{
    ASSERT_EQ(Build("bounded", ScriptComponentDescription("Pack", R"("m_Ints": [1, -2, 2147483647], "m_Scores": [4])"))
                  .exitStatus,
              0);
    std::string file = ReadWholeFile(AssetPath("bounded"));
    // The start of m_Ints as stored: the count 3, then 1 and -2. The elements are part of the
    // search so that another count of 3 is not found by mistake.
    const std::string ints("\3\0\0\0\1\0\0\0\xfe\xff\xff\xff", 12);
    const size_t at = file.find(ints);
    // Replacing at npos would throw, so a pattern that is not found has to end the test here.
    ASSERT_NE(at, std::string::npos);
    // Four bytes replace four, so all offsets in the file stay as they were and only the count is
    // wrong.
    file.replace(at, 4, std::string("\0\0\0\x10", 4));  // 268435456 ints in an 80-byte object
    WriteWholeFile(AssetPath("bounded"), file);

    const ToolRun dump = RunTool("dump " + AssetPath("bounded"));
    // The numbers follow from the layout. The count claims 268435456 * 4 = 1073741824 bytes, and
    // reading stands at 236 once the count is read, which adds up to 1073742060. The count ends 28
    // bytes into the object, after 8 for m_GameObject, 4 for m_Enabled, 8 for m_Script, 4 for
    // m_Name and 4 for itself. The object therefore starts at 208 and, being 80 bytes long, ends
    // at 288.
    EXPECT_NE(dump.err.find("The file '" + AssetPath("bounded") +
                            "' is corrupted! Remove it and launch tavix again!\n"
                            "[Position out of bounds! 1073742060 > 288]\n"),
              std::string::npos)
        << dump.err;
    // The count is not followed, and the dump stops there: a corrupted file is no description to print.
    EXPECT_NE(dump.err.find("tavix-data: " + AssetPath("bounded") +
                            ": objects[1]: the data of path ID 2 (MonoBehaviour) is corrupted\n"),
              std::string::npos)
        << dump.err;
    EXPECT_EQ(dump.exitStatus, 1);
    EXPECT_EQ(dump.out, "");
}

// Every script component is bound before any script field is filled: a reference to a component described later
// is stored, and one that the field cannot hold fails the build naming the field instead of becoming null.
TEST_F(DataToolScriptTest, ReferencesToLaterScriptComponentsResolveAndUnstorableOnesNameTheirField)
{
    const std::string scriptAsset = R"({"id": "hero", "class": "MonoScript", "pathID": 1,
       "fields": {"m_Name": "Hero", "m_ClassName": "Hero", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}})";
    // The component at path ID 2 refers to "@later", which is described after it and has path ID
    // 3. Filling fields while the components are still being bound would find no instance there.
    const ToolRun forward = Build("forward", R"({"objects": [)" + scriptAsset + R"(,
      {"class": "MonoBehaviour", "pathID": 2, "fields": {"m_Script": "@hero", "m_Lives": 1, "m_Partner": "@later"}},
      {"id": "later", "class": "MonoBehaviour", "pathID": 3, "fields": {"m_Script": "@hero", "m_Partner": null}}]})");
    ASSERT_EQ(forward.exitStatus, 0) << forward.err;
    const ToolRun dump = RunTool("dump " + AssetPath("forward"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"m_Partner\": {\n          \"file\": 0,\n          \"pathID\": 3\n"), std::string::npos)
        << dump.out;
    ExpectDumpRebuildsTheFile("forward", dump);

    // A script component with no script holds no script instance, so no script field can reference it.
    const ToolRun unstorable = Build("unstorable", R"({"objects": [)" + scriptAsset + R"(,
      {"class": "MonoBehaviour", "pathID": 2, "fields": {"m_Script": "@hero", "m_Partner": "@bare"}},
      {"id": "bare", "class": "MonoBehaviour", "pathID": 3}]})");
    EXPECT_EQ(unstorable.exitStatus, 1);
    EXPECT_EQ(unstorable.err, "tavix-data: " + DataFolder() + "/unstorable.json: objects[1].fields: m_Partner: the "
                              "value could not be stored: a reference must name an object of this description that "
                              "the field's type can hold\n");
}

// Both commands take the Data folder as an argument and read the script classes from the metadata
// in it.
TEST_F(DataToolScriptTest, ScriptClassesAndTheirFieldsAreListedFromTheDataFolder)
{
    const ToolRun classes = RunTool("classes " + DataFolder());
    ASSERT_EQ(classes.exitStatus, 0) << classes.err;
    EXPECT_NE(classes.out.find("Script classes (a MonoBehaviour whose m_Script names one):\n"), std::string::npos);
    // The line breaks on both sides make each name match a whole line, not part of a longer name.
    for (const char* name : {"\n  Game.Hero\n", "\n  Game.Flag\n", "\n  Game.Pack\n"})
        EXPECT_NE(classes.out.find(name), std::string::npos) << name << "\n" << classes.out;
    // Helper is in the metadata but derives from neither component base, so it must not be offered
    // as a script class.
    EXPECT_EQ(classes.out.find("Game.Helper"), std::string::npos) << classes.out;

    const ToolRun fields = RunTool("fields Game.Flag " + DataFolder());
    ASSERT_EQ(fields.exitStatus, 0) << fields.err;
    // Compared in full, so no other field may be listed. A bool appears under its stored type
    // UInt8 and an int32_t as int, in the order the class registered them.
    EXPECT_EQ(fields.out, "Game.Flag (script class; its fields follow the MonoBehaviour's own):\n"
                          "  m_On: UInt8\n"
                          "  m_Count: int\n");
}

// Two script classes work together here. Skin derives from ScriptableObject and is described as a
// MonoBehaviour without a game object, and the Looks component refers to it through m_Skin, which
// must come back as path ID 3.
TEST_F(DataToolScriptTest, WrappedEngineValuesAndAScriptableObjectAssetKeepTheirValuesAndRebuild)
{
    // The colour 4278190335 is 0xFF0000FF, above the largest signed 32-bit integer, so it survives
    // only if it is read and written as unsigned. Most members of the wrapped values are left out,
    // and the two m_Offsets entries show the result: the missing sides are dumped as 0.
    const std::string description = R"({"objects": [
      {"id": "looksScript", "class": "MonoScript", "pathID": 1,
       "fields": {"m_Name": "Looks", "m_ClassName": "Looks", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
      {"id": "skinScript", "class": "MonoScript", "pathID": 2,
       "fields": {"m_Name": "Skin", "m_ClassName": "Skin", "m_Namespace": "Game", "m_AssemblyName": "Assembly-CSharp.dll"}},
      {"id": "skin", "class": "MonoBehaviour", "pathID": 3,
       "fields": {"m_Enabled": true, "m_Script": "@skinScript", "m_Name": "Red", "m_Level": 7,
                  "m_Fade": {"key1": {"rgba": 4278190335}, "ctime1": 32768, "m_NumColorKeys": 3, "m_NumAlphaKeys": 2}}},
      {"id": "component", "class": "MonoBehaviour", "pathID": 4,
       "fields": {"m_Enabled": true, "m_Script": "@looksScript",
                  "m_Gradient": {"atime1": 100, "m_NumColorKeys": 2, "m_NumAlphaKeys": 3},
                  "m_Curve": {"m_Curve": [{"time": 0, "value": 1, "inSlope": 0, "outSlope": 2},
                                          {"time": 1, "value": 3, "inSlope": 2, "outSlope": 0}],
                              "m_PreInfinity": 2, "m_PostInfinity": 1},
                  "m_Offset": {"m_Left": 1, "m_Right": -2, "m_Top": 3, "m_Bottom": -4},
                  "m_Style": {"m_Name": "button", "m_FontSize": 14},
                  "m_Gradients": [{"m_NumColorKeys": 4, "m_NumAlphaKeys": 2}, {"m_NumColorKeys": 2, "m_NumAlphaKeys": 5}],
                  "m_Curves": [{"m_Curve": [{"time": 0.5, "value": 5, "inSlope": 0, "outSlope": 0}]}],
                  "m_Offsets": [{"m_Left": 9}, {"m_Bottom": 8}],
                  "m_Styles": [{"m_Name": "label"}],
                  "m_Skin": "@skin"}}]})";
    const ToolRun build = Build("looks", description);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    const ToolRun dump = RunTool("dump " + AssetPath("looks"));
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    std::string compact = dump.out;
    // Removes spaces and line breaks so that the expected texts below need no indentation. This
    // works because none of the expected strings contains a space.
    compact.erase(std::remove_if(compact.begin(), compact.end(), [](char c) { return c == ' ' || c == '\n'; }),
                  compact.end());
    // Each value came through its wrapper's native value, single and as array elements.
    const char* const kept[] = {
        R"("m_Level":7,"m_Fade":{"key0":)",
        R"("key1":{"rgba":4278190335})",
        R"("ctime1":32768)",
        R"("atime1":100)",
        R"("m_Curve":{"m_Curve":[{"time":0,"value":1,"inSlope":0,"outSlope":2},{"time":1,"value":3,"inSlope":2,"outSlope":0}],"m_PreInfinity":2,"m_PostInfinity":1})",
        R"("m_Offset":{"m_Left":1,"m_Right":-2,"m_Top":3,"m_Bottom":-4})",
        R"("m_Name":"button")",
        R"("m_FontSize":14)",
        R"("m_NumColorKeys":4)",
        R"("m_NumAlphaKeys":5)",
        R"("time":0.5,"value":5)",
        R"("m_Offsets":[{"m_Left":9,"m_Right":0,"m_Top":0,"m_Bottom":0},{"m_Left":0,"m_Right":0,"m_Top":0,"m_Bottom":8}])",
        R"("m_Name":"label")",
        R"("m_Skin":{"file":0,"pathID":3})",
    };
    // The texts are searched for one by one, so a failure prints the value that was lost next to
    // the full dump with its layout intact.
    for (const char* value : kept)
        EXPECT_NE(compact.find(value), std::string::npos) << value << "\n" << dump.out;
    // The search covers only chosen values. Comparing the rebuilt bytes also covers the members
    // that were left to their defaults.
    ExpectDumpRebuildsTheFile("looks", dump);
}
