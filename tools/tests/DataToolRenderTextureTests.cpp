// Tests of render textures through tavix-data: a description builds the stored fields in their order, omitted
// fields keep the class's defaults (clamped sampling), and the dump builds the same bytes again.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// Takes a render texture through build, dump and a second build with the real tool. The first
// build gets five fields, the dump must list ten in stored order, and the text of that dump then
// serves unchanged as the description for the second build. Equal bytes from both builds show that
// the dump left out nothing the file holds.
TEST(DataToolRenderTexture, FieldsBuildInTheirOrderWithTheClassDefaultsAndTheDumpRebuildsThem)
{
    const std::string description = TempPath("render-texture.json");
    const std::string built = TempPath("render-texture.assets");
    WriteWholeFile(description, R"({"objects": [{"class": "RenderTexture", "pathID": 3, "fields": {
        "m_Name": "Mirror", "m_Width": 128, "m_Height": 64, "m_AntiAliasing": 4, "m_DepthFormat": 1}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    // The parser's own message is printed on failure, and the test stops before the lookups use
    // the document.
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 1u);
    EXPECT_EQ(objects[0].Find("class")->GetText(), "RenderTexture");
    const JSONValue& fields = *objects[0].Find("fields");
    std::vector<std::string> names;
    // The member names are collected in the order of the JSON text, which is what makes the
    // comparison below a check of field order.
    for (size_t i = 0; i < fields.Size(); ++i)
        names.push_back(fields.KeyAt(i));
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_Width", "m_Height", "m_AntiAliasing", "m_DepthFormat",
                                               "m_ColorFormat", "m_MipMap", "m_GenerateMips", "m_SRGB",
                                               "m_TextureSettings"}));
    int64_t value = -1;
    ASSERT_TRUE(fields.Find("m_AntiAliasing")->GetInteger(value));
    EXPECT_EQ(value, 4);
    // The variable still holds 4 from the check before, so a failed read must end the test instead
    // of comparing an old number.
    ASSERT_TRUE(fields.Find("m_ColorFormat")->GetInteger(value));
    EXPECT_EQ(value, 0);
    // Mip generation was not described; true is the class default.
    EXPECT_TRUE(fields.Find("m_GenerateMips")->GetBool());
    // A render texture clamps unless told otherwise.
    ASSERT_TRUE(fields.Find("m_TextureSettings")->Find("m_WrapMode")->GetInteger(value));
    EXPECT_EQ(value, 1);

    const std::string redescribed = TempPath("render-texture-dump.json");
    const std::string rebuilt = TempPath("render-texture-rebuilt.assets");
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    // Compares the raw file contents, so padding and headers count as well as field values.
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}
