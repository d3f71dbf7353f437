// Tests of asset bundles through tavix-data: the stored fields of a described bundle survive dump and build, the
// short form's container, preload slices and main asset equal a hand-written plain description of the same
// bundle, and an asset of another file is refused by name.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>

#include "serialize/JSONValue.h"

namespace
{
// A prefab of two children and a text asset, path IDs 2 to 8 after the bundle's 1. The children's transforms list
// their fields in opposite orders, so a walk that does not follow field order shows.
const char* const kPrefabObjects = R"(
    {"id": "hero", "class": "GameObject", "pathID": 2, "fields": {"m_Name": "Hero", "m_Component": [{"component": "@heroT"}]}},
    {"id": "heroT", "class": "Transform", "pathID": 3, "fields": {"m_GameObject": "@hero"}},
    {"id": "left", "class": "GameObject", "pathID": 4, "fields": {"m_Name": "Left", "m_Component": [{"component": "@leftT"}]}},
    {"id": "leftT", "class": "Transform", "pathID": 5, "fields": {"m_GameObject": "@left", "m_Father": "@heroT"}},
    {"id": "right", "class": "GameObject", "pathID": 6, "fields": {"m_Name": "Right", "m_Component": [{"component": "@rightT"}]}},
    {"id": "rightT", "class": "Transform", "pathID": 7, "fields": {"m_Father": "@heroT", "m_GameObject": "@right"}},
    {"id": "note", "class": "TextAsset", "pathID": 8, "fields": {"m_Name": "Note", "m_Script": "read me"}})";

std::string Describe(const std::string& bundleFields)
{
    return std::string(R"({"objects": [{"id": "bundle", "class": "AssetBundle", "pathID": 1, "fields": )") +
           bundleFields + "}," + kPrefabObjects + "]}";
}

ToolRun Build(const std::string& name, const std::string& description, std::string& outBuilt)
{
    const std::string path = TempPath(name + ".json");
    outBuilt = TempPath(name + ".assets");
    WriteWholeFile(path, description);
    return RunTool("build " + path + " " + outBuilt);
}
} // namespace

TEST(DataToolAssetBundle, StoredFieldsDumpAndBuildBackToTheSameBytes)
{
    std::string built;
    const ToolRun build = Build("bundle-plain", Describe(R"({"m_Name": "arena",
        "m_PreloadTable": ["@hero", "@heroT", "@note"],
        "m_Container": [{"first": "hero", "second": {"preloadIndex": 0, "preloadSize": 2, "asset": "@hero"}},
                        {"first": "hero", "second": {"preloadIndex": 2, "preloadSize": 1, "asset": "@note"}}],
        "m_MainAsset": {"preloadIndex": 2, "preloadSize": 1, "asset": "@note"},
        "m_ScriptCompatibility": [{"className": "Probe", "nameSpace": "Game", "assemblyName": "Assembly-CSharp.dll",
                                   "hash": 3000000000}],
        "m_ClassCompatibility": [{"first": 1, "second": 2}, {"first": 114, "second": 7}],
        "m_RuntimeCompatibility": 5})"),
                                built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "bundle-plain-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& fields = *(*document.Find("objects"))[0].Find("fields");
    EXPECT_EQ(MemberNames(fields),
              (std::vector<std::string>{"m_Name", "m_PreloadTable", "m_Container", "m_MainAsset",
                                        "m_ScriptCompatibility", "m_ClassCompatibility", "m_RuntimeCompatibility"}));
    const JSONValue& container = *fields.Find("m_Container");
    ASSERT_EQ(container.Size(), 2u);
    double pathID = 0;
    EXPECT_TRUE(container[1].Find("second")->Find("asset")->Find("pathID")->GetDouble(pathID));
    EXPECT_EQ(pathID, 8.0) << "equal keys keep their described order";
    double runtime = 0;
    EXPECT_TRUE(fields.Find("m_RuntimeCompatibility")->GetDouble(runtime));
    EXPECT_EQ(runtime, 5.0);
}

TEST(DataToolAssetBundle, ShortFormBuildsTheSameBytesAsItsPlainDescription)
{
    // Hero's slice, depth first in field order: hero, its transform, the transform's children in description order
    // (left's transform names its game object first; right's names its father first, already seen), each child's
    // game object after its transform. The note's slice follows; the main asset shares the hero's slice.
    std::string shortBuilt;
    const ToolRun shortBuild = Build("bundle-short",
                                     Describe(R"({"m_Name": "arena", "assets": {"Hero": "@hero", "UI/Note": "@note"},
                                                 "mainAsset": "@hero"})"),
                                     shortBuilt);
    ASSERT_EQ(shortBuild.exitStatus, 0) << shortBuild.err;
    std::string plainBuilt;
    const ToolRun plainBuild = Build("bundle-short-plain", Describe(R"({"m_Name": "arena",
        "m_PreloadTable": ["@hero", "@heroT", "@leftT", "@left", "@rightT", "@right", "@note"],
        "m_Container": [{"first": "hero", "second": {"preloadIndex": 0, "preloadSize": 6, "asset": "@hero"}},
                        {"first": "ui/note", "second": {"preloadIndex": 6, "preloadSize": 1, "asset": "@note"}}],
        "m_MainAsset": {"preloadIndex": 0, "preloadSize": 6, "asset": "@hero"}})"),
                                     plainBuilt);
    ASSERT_EQ(plainBuild.exitStatus, 0) << plainBuild.err;
    EXPECT_EQ(ReadWholeFile(shortBuilt), ReadWholeFile(plainBuilt));
}

TEST(DataToolAssetBundle, ShortFormRefusesAnAssetOfAnotherFileAndMixedForms)
{
    struct Case
    {
        const char* name;
        std::string bundleFields;
        std::string expectedError;
    };
    const Case cases[] = {
        {"another file", R"({"assets": {"Hero": "@hero", "Far": {"file": 1, "pathID": 5}}})",
         "assets \"Far\" names {\"file\": 1, \"pathID\": 5}, which is not an object of this file"},
        {"an unknown id", R"({"assets": {"Hero": "@nobody"}})", "assets \"Hero\" names \"@nobody\""},
        {"a main asset elsewhere", R"({"assets": {"Hero": "@hero"}, "mainAsset": {"file": 1, "pathID": 2}})",
         "mainAsset names {\"file\": 1, \"pathID\": 2}"},
        {"both forms", R"({"assets": {"Hero": "@hero"}, "m_Container": []})", "(m_Container is given)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string description = Describe(c.bundleFields);
        description.insert(description.size() - 1,
                           R"(, "externals": [{"path": "library/other.assets", "type": 0, "guid": "00000000000000000000000000000000"}])");
        std::string built;
        const ToolRun build = Build("bundle-refused", description, built);
        EXPECT_NE(build.exitStatus, 0);
        EXPECT_NE(build.err.find(c.expectedError), std::string::npos) << build.err;
    }
}
