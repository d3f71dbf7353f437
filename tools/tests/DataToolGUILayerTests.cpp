// Tests of GUI layers through tavix-data: a camera's game object carries one, the dump lists the behaviour's stored
// fields with the class default and builds the same bytes again.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

TEST(DataToolGUILayer, LayersOnCamerasBuildAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("gui-layer.json");
    const std::string built = TempPath("gui-layer.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "cam", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Camera", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 20, "second": "@c"}, {"first": 92, "second": "@on"},
                         {"first": 92, "second": "@off"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@cam"}},
        {"id": "c", "class": "Camera", "pathID": 3, "fields": {"m_GameObject": "@cam"}},
        {"id": "on", "class": "GUILayer", "pathID": 4, "fields": {"m_GameObject": "@cam"}},
        {"id": "off", "class": "GUILayer", "pathID": 5, "fields": {"m_GameObject": "@cam", "m_Enabled": false}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "gui-layer-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 5u);
    std::vector<bool> enabled;
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        if (objects[i].Find("class")->GetText() != "GUILayer")
            continue;
        double classID = 0.0;
        ASSERT_TRUE(objects[i].Find("classID")->GetDouble(classID));
        EXPECT_EQ(classID, 92.0);
        const JSONValue& fields = *objects[i].Find("fields");
        EXPECT_EQ(MemberNames(fields), (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
        double gameObject = 0.0;
        ASSERT_TRUE(fields.Find("m_GameObject")->Find("pathID")->GetDouble(gameObject));
        EXPECT_EQ(gameObject, 1.0);
        enabled.push_back(fields.Find("m_Enabled")->GetBool());
    }
    // Objects dump in path ID order: the default layer is enabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
}

TEST(DataToolGUILayer, TheElementBaseCannotBeDescribed)
{
    const std::string description = TempPath("gui-element.json");
    WriteWholeFile(description, R"({"objects": [{"class": "GUIElement", "pathID": 1}]})");
    const ToolRun build = RunTool("build " + description + " " + TempPath("gui-element.assets"));
    EXPECT_NE(build.exitStatus, 0);
    EXPECT_NE(build.err.find("GUIElement"), std::string::npos) << build.err;
}
