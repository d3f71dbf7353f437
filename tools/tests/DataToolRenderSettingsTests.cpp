// Tests of render settings, skyboxes and the halo manager through tavix-data: a description under the old ambient
// name builds the settings, the dump lists the stored fields in order with the class defaults, the halo manager
// stores nothing, and each dump builds the same bytes.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// Builds scene-wide settings and a few ordinary objects from JSON with the real tool, then checks
// the dumped document by object index, field order and single values. The first test covers a
// renamed ambient colour and the defaults of fields left out. The second covers a manager class
// without fields, both in the tool's field listing and in a built file. Each test uses its own
// scratch names, so neither depends on the other having run.
TEST(DataToolRenderSettings, OldAmbientNameBuildsAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("render-settings.json");
    const std::string built = TempPath("render-settings.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "rs", "class": "RenderSettings", "pathID": 1, "fields": {"m_Fog": true, "m_FogMode": 1,
         "m_Ambient": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1}}},
        {"id": "go", "class": "GameObject", "pathID": 2, "fields": {"m_Name": "Eye", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 45, "second": "@sky"}]}},
        {"id": "t", "class": "Transform", "pathID": 3, "fields": {"m_GameObject": "@go"}},
        {"id": "sky", "class": "Skybox", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Enabled": false}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // m_Ambient is taken without a warning; its colour is looked for under m_AmbientLight below.
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "render-settings-rebuilt");
    // The lookups below dereference what Find returns, so a dump that failed inside the helper
    // must end the test here.
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 4u);
    EXPECT_EQ(objects[0].Find("class")->GetText(), "RenderSettings");
    const JSONValue& fields = *objects[0].Find("fields");
    // The whole list is compared in order, so a field added, dropped or moved in the class has to
    // be changed here too. Only three of these thirteen were described.
    EXPECT_EQ(MemberNames(fields), (std::vector<std::string>{"m_Fog", "m_FogColor", "m_FogMode", "m_FogDensity",
                                                             "m_LinearFogStart", "m_LinearFogEnd", "m_AmbientLight",
                                                             "m_SkyboxMaterial", "m_HaloStrength", "m_FlareStrength",
                                                             "m_FlareFadeSpeed", "m_HaloTexture", "m_SpotCookie"}));
    EXPECT_TRUE(fields.Find("m_Fog")->GetBool());
    double green = 0.0;
    // Green is 0.5 while red is 0.25 and blue 0.75, so a swapped channel would show.
    ASSERT_TRUE(fields.Find("m_AmbientLight")->Find("g")->GetDouble(green));
    EXPECT_EQ(green, 0.5);
    double end = 0.0;
    ASSERT_TRUE(fields.Find("m_LinearFogEnd")->GetDouble(end));
    // No fog end was described: 300 is the class default.
    EXPECT_EQ(end, 300.0);
    EXPECT_EQ(objects[3].Find("class")->GetText(), "Skybox");
    // The skybox is described as disabled, so this fails if the given value is lost to an enabled
    // default.
    EXPECT_FALSE(objects[3].Find("fields")->Find("m_Enabled")->GetBool());
}

// The manager is described without a "fields" member at all, which the build has to accept, and it
// must still come back with its own class and path ID.
TEST(DataToolRenderSettings, HaloManagerBuildsAndDumpsAsAFieldlessLevelManager)
{
    const ToolRun fields = RunTool("fields HaloManager");
    ASSERT_EQ(fields.exitStatus, 0) << fields.err;
    // The heading line is the entire output, as there is no field to list after it.
    EXPECT_EQ(fields.out, "HaloManager (engine class 127):\n");

    const std::string description = TempPath("halo-manager.json");
    const std::string built = TempPath("halo-manager.assets");
    WriteWholeFile(description, R"({"objects": [
        {"class": "RenderSettings", "pathID": 7, "fields": {"m_HaloStrength": 0.25}},
        {"class": "HaloManager", "pathID": 8}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "halo-manager-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 2u);
    // Expected objects in description order. The path IDs start at 7 rather than 1, so a tool that
    // renumbered the objects would be caught.
    const struct
    {
        const char* className;
        int64_t classID;
        int64_t pathID;
    } expected[] = {{"RenderSettings", 104, 7}, {"HaloManager", 127, 8}};
    for (size_t i = 0; i < 2; ++i)
    {
        // Names the class in a failure message, since both passes run the same checks.
        SCOPED_TRACE(expected[i].className);
        EXPECT_EQ(objects[i].Find("class")->GetText(), expected[i].className);
        int64_t classID = 0, pathID = 0;
        ASSERT_TRUE(objects[i].Find("classID")->GetInteger(classID));
        ASSERT_TRUE(objects[i].Find("pathID")->GetInteger(pathID));
        EXPECT_EQ(classID, expected[i].classID);
        EXPECT_EQ(pathID, expected[i].pathID);
    }
    double strength = 0.0;
    ASSERT_TRUE(objects[0].Find("fields")->Find("m_HaloStrength")->GetDouble(strength));
    EXPECT_EQ(strength, 0.25);
    // The halo manager stores nothing: its dump has no field.
    const JSONValue* haloFields = objects[1].Find("fields");
    EXPECT_TRUE(haloFields == nullptr || haloFields->Size() == 0u);
}
