// Tests of the tavix-data program: build from a description, dump, and the refusals of both.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Two objects of a class with no stored fields (one path ID given, one assigned) and one external file.
const char kPlainDescription[] = R"({
  "objects": [
    {"id": "first", "class": "EditorExtension"},
    {"class": "EditorExtension", "pathID": 1},
    {"class": "EditorExtension", "classID": 18}
  ],
  "externals": [{"path": "library/tavix default resources", "type": 3}]
})";

const char kPlainDump[] = R"({
  "objects": [
    {
      "pathID": 1,
      "classID": 18,
      "class": "EditorExtension",
      "fields": {}
    },
    {
      "pathID": 2,
      "classID": 18,
      "class": "EditorExtension",
      "fields": {}
    },
    {
      "pathID": 3,
      "classID": 18,
      "class": "EditorExtension",
      "fields": {}
    }
  ],
  "externals": [
    {
      "path": "library/tavix default resources",
      "type": 3,
      "guid": "00000000000000000000000000000000"
    }
  ]
}
)";
} // namespace

TEST(DataTool, BuiltFileDumpsBackAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("plain.json");
    const std::string built = TempPath("plain.assets");
    WriteWholeFile(description, kPlainDescription);
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.out, kPlainDump);
    EXPECT_EQ(dump.err, "");

    // The dump is itself a description of the same file.
    const std::string redescribed = TempPath("redescribed.json");
    const std::string rebuilt = TempPath("rebuilt.assets");
    WriteWholeFile(redescribed, dump.out);
    ASSERT_EQ(RunTool("build " + redescribed + " " + rebuilt).exitStatus, 0);
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

TEST(DataTool, RefusedDescriptionsExitOneWithTheFault)
{
    struct RefusalCase
    {
        const char* name;
        const char* description;
        const char* message;  // after "tavix-data: <path>: "
    };
    const RefusalCase cases[] = {
        {"bad json", "{\"objects\": [}", "line 1, column 14: expected a value"},
        {"unknown class", R"({"objects": [{"class": "NoSuchClass"}]})", "objects[0]: unknown class \"NoSuchClass\""},
        {"abstract class", R"({"objects": [{"class": "GameManager"}]})", "objects[0]: class \"GameManager\" is abstract"},
        {"field the class lacks", R"({"objects": [{"class": "EditorExtension", "fields": {"m_Name": "x"}}]})",
         "objects[0].fields: m_Name: no such field"},
        {"path ID twice", R"({"objects": [{"class": "EditorExtension", "pathID": 4}, {"class": "EditorExtension", "pathID": 4}]})",
         "objects[1]: path ID 4 is used twice"},
        {"class ID mismatch", R"({"objects": [{"class": "EditorExtension", "classID": 1}]})",
         "objects[0]: \"classID\" does not match class EditorExtension (18)"},
        {"unknown member", R"({"objects": [], "scenes": []})", "description: unknown member \"scenes\""},
        // A typed reference must name an object of its class (or a derived one).
        {"father that is a game object",
         R"({"objects": [{"id": "go", "class": "GameObject"}, {"class": "Transform", "fields": {"m_Father": "@go"}}]})",
         "objects[1].fields: m_Father: refers to a GameObject; the field takes a Transform"},
        {"child that is a game object",
         R"({"objects": [{"id": "go", "class": "GameObject"}, {"id": "t", "class": "Transform"},
                         {"class": "Transform", "fields": {"m_Children": ["@t", "@go"]}}]})",
         "objects[2].fields: m_Children[1]: refers to a GameObject; the field takes a Transform"},
        {"owner that is a transform",
         R"({"objects": [{"id": "t", "class": "Transform", "fields": {"m_GameObject": "@t"}}]})",
         "objects[0].fields: m_GameObject: refers to a Transform; the field takes a GameObject"},
        {"component that is a game object by path ID",
         R"({"objects": [{"class": "GameObject", "pathID": 1,
                          "fields": {"m_Component": [{"first": 4, "second": {"file": 0, "pathID": 1}}]}}]})",
         "objects[0].fields: m_Component[0].second: refers to a GameObject; the field takes a Component"},
    };
    const std::string description = TempPath("refused.json");
    const std::string output = TempPath("refused.assets");
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::remove(output.c_str());
        WriteWholeFile(description, c.description);
        const ToolRun run = RunTool("build " + description + " " + output);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "tavix-data: " + description + ": " + c.message + "\n");
        EXPECT_FALSE(std::ifstream(output).good());
    }
}

TEST(DataTool, DumpOfARejectedFileGivesTheEnginesMessageAndExitsOne)
{
    // Version 9, big-endian header; little-endian metadata naming target platform 5.
    const std::vector<uint8_t> bytes = {
        0, 0, 0, 24,           // metadata size
        0, 0, 0, 44,           // file size
        0, 0, 0, 9,            // version
        0, 0, 0, 44,           // data offset
        0, 0, 0, 0,            // little-endian metadata, reserved
        '1', '.', '0', '.', '0', 'f', '1', 0,  // engine version
        5, 0, 0, 0,            // target platform
        0, 0, 0, 0,            // no type trees
        0, 0, 0, 0,            // narrow local IDs
        0, 0, 0, 0,            // no objects
    };
    const std::string path = TempPath("foreign.assets");
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    const ToolRun run = RunTool("dump " + path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("The file can not be loaded because it was created for another build target that is not "
                           "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                           "target platform that it is used by.\nFile's Build target is: 5\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Failed to read file '" + path + "' because it is corrupted."), std::string::npos);
    EXPECT_NE(run.err.find("tavix-data: '" + path + "' is not a readable asset file\n"), std::string::npos);

    const ToolRun missing = RunTool("dump " + TempPath("missing.assets"));
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("Could not open file " + TempPath("missing.assets") + " for read"), std::string::npos);
}

TEST(DataTool, WrongArgumentsPrintTheUsage)
{
    const ToolRun run = RunTool("convert a b");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "usage: tavix-data dump [--metadata FILE] FILE\n"
                       "       tavix-data build [--metadata FILE] DESC.json OUT\n"
                       "       tavix-data shader --tokens FILE\n"
                       "       tavix-data classes   (the engine classes it knows, as \"ID Name\" lines)\n"
                       "Script components' fields are known from a metadata file: the one given with --metadata, else\n"
                       "\"Managed/Metadata/global-metadata.dat\" in the folder of the asset file dumped or built, when it "
                       "exists.\n");
}

TEST(DataTool, GameObjectWithTransformBuildsAndDumpsItsFields)
{
    const std::string description = TempPath("hero.json");
    const std::string built = TempPath("hero.assets");
    WriteWholeFile(description, R"({"objects": [
      {"id": "hero", "class": "GameObject", "pathID": 1,
       "fields": {"m_Name": "Hero", "m_Layer": 5, "m_Component": [{"first": 4, "second": "@heroT"}]}},
      {"id": "heroT", "class": "Transform",
       "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 3}, "m_GameObject": "@hero"}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    const char* expectedFragments[] = {
        "\"class\": \"GameObject\"",
        "\"m_Component\": [\n          {\n            \"first\": 4,\n            \"second\": {\n              \"file\": 0,\n"
        "              \"pathID\": 2\n",
        "\"m_Layer\": 5,\n        \"m_Name\": \"Hero\"",
        "\"class\": \"Transform\"",
        "\"m_LocalPosition\": {\n          \"x\": 1,\n          \"y\": 2,\n          \"z\": 3\n        }",
        "\"m_GameObject\": {\n          \"file\": 0,\n          \"pathID\": 1\n        }",
    };
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment << "\n" << dump.out;
}

TEST(DataTool, SettingsManagersBuildFromJSONAndDumpTheirFields)
{
    const std::string description = TempPath("settings.json");
    const std::string built = TempPath("settings.assets");
    WriteWholeFile(description, R"({"objects": [
      {"id": "player", "class": "PlayerSettings",
       "fields": {"companyName": "Studio", "targetIOSGraphics": 9000, "m_SupportedAspectRatios": {"Others": false}}},
      {"id": "build", "class": "BuildSettings",
       "fields": {"levels": ["Assets/Menu.scene", "Assets/Fight.scene"], "runtimeClassHashes": [{"first": 114, "second": 7}]}},
      {"class": "QualitySettings", "fields": {"m_CurrentQuality": 1}},
      {"class": "GraphicsSettings", "fields": {"m_AlwaysIncludedShaders": [{"file": 1, "pathID": 7}]}},
      {"class": "ResourceManager",
       "fields": {"m_Container": [{"first": "settings/build", "second": "@build"}],
                  "m_DependentAssets": [{"m_Object": "@build", "m_Dependencies": ["@player"]}]}}],
      "externals": [{"path": "library/tavix default resources", "type": 3}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    const char* expectedFragments[] = {
        "\"class\": \"PlayerSettings\"",
        "\"targetIOSGraphics\": 4,",   // converted on the way in
        "\"companyName\": \"Studio\",\n        \"productName\": \"\",",
        "\"16:9\": true,\n          \"Others\": false\n",
        "\"iPhoneBundleIdentifier\": \"com.Company.ProductName\",",
        "\"class\": \"BuildSettings\"",
        "\"levels\": [\n          \"Assets/Menu.scene\",\n          \"Assets/Fight.scene\"\n        ],",
        "\"m_Version\": \"1.6.0\",",
        "\"runtimeClassHashes\": [\n          {\n            \"first\": 114,\n            \"second\": 7\n",
        "\"class\": \"QualitySettings\"",
        "\"m_CurrentQuality\": 1,",
        "\"name\": \"Fantastic\",",     // the six default levels of a class reset
        "\"class\": \"GraphicsSettings\",\n      \"fields\": {\n        \"m_AlwaysIncludedShaders\": [\n          {\n"
        "            \"file\": 1,\n            \"pathID\": 7\n          }\n        ]\n",
        "\"class\": \"ResourceManager\"",
        "\"first\": \"settings/build\",\n            \"second\": {\n              \"file\": 0,\n"
        "              \"pathID\": 2\n",
    };
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment << "\n" << dump.out;

    // The dump rebuilds the same bytes.
    const std::string redescribed = TempPath("settings-again.json");
    const std::string rebuilt = TempPath("settings-again.assets");
    WriteWholeFile(redescribed, dump.out);
    ASSERT_EQ(RunTool("build " + redescribed + " " + rebuilt).exitStatus, 0);
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

TEST(DataTool, DefaultResourcesFileIsBuiltIntoTheDataFolder)
{
    const std::string path = std::string(TAVIX_BUILT_DATA_DIR) + "/tavix default resources";
    const ToolRun dump = RunTool("dump '" + path + "'");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.out, "{\n  \"objects\": [],\n  \"externals\": []\n}\n");
}
