// Tests of network views and the network manager through tavix-data: a description builds both, the prefab map
// comes out in GUID order, and the dump builds the same bytes.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// Builds a described network manager, game object, transform and network view into a file with the
// tool, then reads the file back as JSON and checks it object by object. Control runs one way:
// write the description, build, dump, compare, and a failure in any of the first three ends the
// test before the JSON is read. The "@" names in the description come back as path IDs, which is
// how the links between objects are checked.
TEST(DataToolNetwork, ViewAndManagerBuildInGUIDOrderAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("network.json");
    const std::string built = TempPath("network.assets");
    // The map's elements are given with the larger GUID first; the second word decides.
    WriteWholeFile(description, R"({"objects": [
        {"class": "NetworkManager", "pathID": 1, "fields": {"m_DebugLevel": 2, "m_Sendrate": 30,
         "m_AssetToPrefab": [{"first": {"data[0]": 1, "data[1]": 4000000000, "data[2]": 0, "data[3]": 0}, "second": "@go"},
                             {"first": {"data[0]": 1, "data[1]": 7, "data[2]": 5, "data[3]": 0}, "second": "@go"}]}},
        {"id": "go", "class": "GameObject", "pathID": 2, "fields": {"m_Name": "Mover",
         "m_Component": [{"component": "@t"}, {"component": "@view"}]}},
        {"id": "t", "class": "Transform", "pathID": 3, "fields": {"m_GameObject": "@go"}},
        {"id": "view", "class": "NetworkView", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_StateSynchronization": 2, "m_Observed": "@t", "m_ViewID": {"m_ID": 12, "m_Type": 1}}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    JSONValue document;
    DumpBuiltFile(built, document, "network-rebuilt");
    // A fatal failure inside a called function returns only from that function, so without this
    // check the test would go on to read an unfilled document.
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 4u);
    // EXPECT is used because ASSERT needs a function returning void. The starting -1.0 matches
    // none of the values expected below.
    const auto number = [](const JSONValue& value) {
        double out = -1.0;
        EXPECT_TRUE(value.GetDouble(out));
        return out;
    };
    const JSONValue& manager = *objects[0].Find("fields");
    EXPECT_EQ(MemberNames(manager), (std::vector<std::string>{"m_DebugLevel", "m_Sendrate", "m_AssetToPrefab"}));
    const JSONValue& prefabs = *manager.Find("m_AssetToPrefab");
    ASSERT_EQ(prefabs.Size(), 2u);
    // Both keys have 1 in data[0], so 7 against 4000000000 settles the order. Compared as signed
    // 32-bit numbers, 4000000000 would be -294967296 and come first; compared from the last word,
    // data[2] (0 against 5) would also put it first.
    EXPECT_EQ(number(*prefabs[0].Find("first")->Find("data[1]")), 7.0);
    EXPECT_EQ(number(*prefabs[1].Find("first")->Find("data[1]")), 4000000000.0);
    EXPECT_EQ(number(*prefabs[1].Find("second")->Find("pathID")), 2.0);

    EXPECT_EQ(objects[3].Find("class")->GetText(), "NetworkView");
    const JSONValue& view = *objects[3].Find("fields");
    EXPECT_EQ(MemberNames(view), (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_StateSynchronization",
                                                           "m_Observed", "m_ViewID"}));
    EXPECT_EQ(number(*view.Find("m_StateSynchronization")), 2.0);
    EXPECT_EQ(number(*view.Find("m_Observed")->Find("pathID")), 3.0);
    EXPECT_EQ(number(*view.Find("m_ViewID")->Find("m_ID")), 12.0);
    EXPECT_EQ(number(*view.Find("m_ViewID")->Find("m_Type")), 1.0);
}
