// Tests of cameras through tavix-data: a description under the old orthographic name builds an orthographic
// camera, the stored fields come in their order with the class defaults, and the dump builds the same bytes.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// Runs the tool three times, linked by temporary files: build the description, dump the result,
// build the dump. Each exit status is asserted, so a failed run stops the test before its output
// is used. The parsed dump is checked for field names, given values and defaults before the last
// build is compared with the first.
TEST(DataToolCamera, OldOrthographicNameBuildsAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("camera.json");
    const std::string built = TempPath("camera.assets");
    // The camera gives the old name and leaves out fields such as m_ClearFlags and
    // m_OcclusionCulling, so those can appear in the dump only through defaults.
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Eye", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 20, "second": "@cam"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "cam", "class": "Camera", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "is ortho graphic": true, "m_Depth": 3, "m_CullingMask": {"m_Bits": 255}}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // The old name must be accepted without any message, not just without a failure.
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& objects = *document.Find("objects");
    // The camera is described last and has the highest path ID, which puts it at index 2.
    ASSERT_EQ(objects.Size(), 3u);
    EXPECT_EQ(objects[2].Find("class")->GetText(), "Camera");
    const JSONValue& fields = *objects[2].Find("fields");
    std::vector<std::string> names;
    for (size_t i = 0; i < fields.Size(); ++i)
        names.push_back(fields.KeyAt(i));
    // Comparing whole lists checks the order and also that no further name, such as the old
    // orthographic one, is dumped.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor",
                                               "m_NormalizedViewPortRect", "near clip plane", "far clip plane",
                                               "field of view", "orthographic", "orthographic size", "m_Depth",
                                               "m_CullingMask", "m_RenderingPath", "m_TargetTexture",
                                               "m_TargetDisplay", "m_HDR", "m_OcclusionCulling",
                                               "m_StereoConvergence", "m_StereoSeparation"}));
    EXPECT_TRUE(fields.Find("orthographic")->GetBool());
    int64_t value = -1;
    ASSERT_TRUE(fields.Find("m_CullingMask")->Find("m_Bits")->GetInteger(value));
    EXPECT_EQ(value, 255);
    ASSERT_TRUE(fields.Find("m_ClearFlags")->GetInteger(value));
    // The variable still held 255 from the mask, so 1 shows that this field was read; the
    // description does not give it.
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(fields.Find("m_OcclusionCulling")->GetBool());

    const std::string redescribed = TempPath("camera-dump.json");
    const std::string rebuilt = TempPath("camera-rebuilt.assets");
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    // Bytes are compared, not texts, since the dump names fields that the description left out or
    // named differently.
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}
