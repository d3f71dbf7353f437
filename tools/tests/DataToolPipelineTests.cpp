// Tests of the pipeline component through tavix-data: it builds on a game object with only its component part and
// the dump builds the same bytes again.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <string>

#include "serialize/JSONValue.h"

// Runs each step itself: build, dump, then build again from the dump. The transform is there as
// the game object's other component, and the pipeline comes third in the list.
TEST(DataToolPipeline, APipelineOnAGameObjectStoresOnlyItsOwnerAndRebuildsFromItsDump)
{
    const std::string description = TempPath("pipeline.json");
    const std::string built = TempPath("pipeline.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1,
         "fields": {"m_Name": "Stage", "m_Component": [{"component": "@t"}, {"component": "@p"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "p", "class": "Pipeline", "pathID": 3, "fields": {"m_GameObject": "@go"}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    JSONValue document;
    std::string error;
    // The parser's error text is shown if the dump is not valid JSON.
    ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 3u);
    EXPECT_EQ(objects[2].Find("class")->GetText(), "Pipeline");
    const JSONValue* fields = objects[2].Find("fields");
    ASSERT_NE(fields, nullptr);
    // A count of one together with the key below proves that nothing but the owner is stored.
    ASSERT_EQ(fields->Size(), 1u);
    EXPECT_EQ(fields->KeyAt(0), "m_GameObject");

    const std::string redescribed = TempPath("pipeline-dump.json");
    const std::string rebuilt = TempPath("pipeline-rebuilt.assets");
    // The dump is saved unchanged, so it has to be a complete description by itself.
    WriteWholeFile(redescribed, dump.out);
    const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
    ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
    // Comparing whole files also catches differences in parts the dump does not show.
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}
