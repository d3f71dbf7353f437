// Tests of lightmap settings and light probe groups through tavix-data: a description builds the settings with
// their lightmaps referring to textures of the same file, the dump lists the stored fields in order with the class
// defaults and builds the same bytes again, and a lightmap that is not a texture is refused.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// The texture is described first but has path ID 2, while the settings come second with path ID 1.
// The checks therefore find the objects by class and not by position.
TEST(DataToolLightmapSettings, DescriptionBuildsAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("lightmap-settings.json");
    const std::string built = TempPath("lightmap-settings.assets");
    // Both lightmap entries refer to the same texture, and only the second also names it as its
    // indirect map. This covers a shared reference and one that is left out.
    WriteWholeFile(description, R"({"objects": [
        {"id": "map", "class": "Texture2D", "pathID": 2, "fields": {"m_Name": "Baked", "m_Width": 1, "m_Height": 1,
         "m_CompleteImageSize": 4, "m_TextureFormat": 4, "m_ImageCount": 1, "m_TextureDimension": 2,
         "image data": {"bytes": [10, 20, 30, 255]}}},
        {"id": "lm", "class": "LightmapSettings", "pathID": 1, "fields": {"m_LightmapsMode": 2,
         "m_Lightmaps": [{"m_Lightmap": "@map"}, {"m_Lightmap": "@map", "m_IndirectLightmap": "@map"}]}},
        {"id": "go", "class": "GameObject", "pathID": 3, "fields": {"m_Name": "Probes", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 220, "second": "@group"}]}},
        {"id": "t", "class": "Transform", "pathID": 4, "fields": {"m_GameObject": "@go"}},
        {"id": "group", "class": "LightProbeGroup", "pathID": 5, "fields": {"m_GameObject": "@go"}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "lightmap-settings-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 5u);
    const JSONValue* settings = nullptr;
    const JSONValue* group = nullptr;
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const std::string className = objects[i].Find("class")->GetText();
        if (className == "LightmapSettings")
            settings = objects[i].Find("fields");
        else if (className == "LightProbeGroup")
            group = objects[i].Find("fields");
    }
    // Either pointer is null when its class is absent from the dump, so both are checked before
    // anything is read through them.
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(group, nullptr);
    // m_LightProbes leads the stored order although the description leaves it out, and
    // m_BakedColorSpace is listed in the same way.
    EXPECT_EQ(MemberNames(*settings), (std::vector<std::string>{"m_LightProbes", "m_Lightmaps", "m_LightmapsMode",
                                                                "m_BakedColorSpace", "m_UseDualLightmapsInForward"}));
    double mode = 0.0;
    ASSERT_TRUE(settings->Find("m_LightmapsMode")->GetDouble(mode));
    EXPECT_EQ(mode, 2.0);
    EXPECT_FALSE(settings->Find("m_UseDualLightmapsInForward")->GetBool());
    const JSONValue& lightmaps = *settings->Find("m_Lightmaps");
    ASSERT_EQ(lightmaps.Size(), 2u);
    // Each entry must list both members, even the first, which gave no indirect map. "@map" has to
    // come back as path ID 2 in both; the starting 0 could not pass for it.
    for (size_t i = 0; i < lightmaps.Size(); ++i)
    {
        EXPECT_EQ(MemberNames(lightmaps[i]), (std::vector<std::string>{"m_Lightmap", "m_IndirectLightmap"}));
        double pathID = 0.0;
        ASSERT_TRUE(lightmaps[i].Find("m_Lightmap")->Find("pathID")->GetDouble(pathID));
        EXPECT_EQ(pathID, 2.0);
    }
    EXPECT_EQ(MemberNames(*group), (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
    // The group was described with its GameObject alone, so the true here is the default.
    EXPECT_TRUE(group->Find("m_Enabled")->GetBool());
}

// "@go" names an object that exists, so the reference itself resolves and the refusal can only be
// about its class.
TEST(DataToolLightmapSettings, LightmapThatIsNotATextureIsRefused)
{
    const std::string description = TempPath("lightmap-not-texture.json");
    WriteWholeFile(description, R"({"objects": [{"id": "go", "class": "GameObject"},
        {"class": "LightmapSettings", "fields": {"m_Lightmaps": [{"m_Lightmap": "@go"}]}}]})");
    const ToolRun build = RunTool("build " + description + " " + TempPath("lightmap-not-texture.assets"));
    EXPECT_NE(build.exitStatus, 0);
    // The message has to name both the class that was found and the class the field accepts. The
    // exit status need only be nonzero.
    EXPECT_NE(build.err.find("refers to a GameObject; the field takes a Texture2D"), std::string::npos) << build.err;
}
