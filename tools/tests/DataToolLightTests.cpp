// Tests of lights through tavix-data: a description builds a light, the dump lists its stored fields in order with
// the class defaults, and the dump builds the same bytes.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// The light is read at index 2 because its path ID is 3 and the dump goes by path ID. Range,
// lightmapping and shadow resolution are left out of the description, so their checks show
// defaults.
TEST(DataToolLight, LightBuildsDumpsWithItsDefaultsAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("light.json");
    const std::string built = TempPath("light.assets");
    // m_Type occurs twice, as 0 on the light and as 2 inside m_Shadows. The values differ so that
    // reading one in place of the other would fail.
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Lamp", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 108, "second": "@light"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "light", "class": "Light", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_Type": 0, "m_Color": {"r": 1, "g": 0.5, "b": 0.25, "a": 1}, "m_SpotAngle": 45, "m_DrawHalo": true,
         "m_Shadows": {"m_Type": 2, "m_Softness": 2}, "m_CullingMask": {"m_Bits": 48}}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "light-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 3u);
    EXPECT_EQ(objects[2].Find("class")->GetText(), "Light");
    const JSONValue& fields = *objects[2].Find("fields");
    EXPECT_EQ(MemberNames(fields),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Type", "m_Color", "m_Intensity", "m_Range",
                                        "m_SpotAngle", "m_CookieSize", "m_Shadows", "m_Cookie", "m_DrawHalo",
                                        "m_ActuallyLightmapped", "m_Flare", "m_RenderMode", "m_CullingMask",
                                        "m_Lightmapping"}));
    // A failed read returns -1, which is also the resolution expected below. The EXPECT_TRUE
    // inside is what tells the two apart.
    const auto number = [](const JSONValue& value) {
        double out = -1.0;
        EXPECT_TRUE(value.GetDouble(out));
        return out;
    };
    EXPECT_EQ(number(*fields.Find("m_Type")), 0.0);
    // Red, green and blue were given as 1, 0.5 and 0.25, so the blue check would notice swapped
    // channels. All three are exact in binary.
    EXPECT_EQ(number(*fields.Find("m_Color")->Find("b")), 0.25);
    EXPECT_EQ(number(*fields.Find("m_SpotAngle")), 45.0);
    EXPECT_EQ(number(*fields.Find("m_Range")), 10.0);
    EXPECT_EQ(number(*fields.Find("m_Lightmapping")), 1.0);
    EXPECT_TRUE(fields.Find("m_DrawHalo")->GetBool());
    EXPECT_EQ(number(*fields.Find("m_Shadows")->Find("m_Type")), 2.0);
    EXPECT_EQ(number(*fields.Find("m_Shadows")->Find("m_Softness")), 2.0);
    EXPECT_EQ(number(*fields.Find("m_Shadows")->Find("m_Resolution")), -1.0);
    // 48 is 0x30, the mask with bits 4 and 5 set.
    EXPECT_EQ(number(*fields.Find("m_CullingMask")->Find("m_Bits")), 48.0);
}
