// Tests of halos through tavix-data: a description builds a Halo with its packed colour and a camera's HaloLayer, the
// dump lists their stored fields, and the dump builds the same bytes.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// The halo has path ID 3 and the layer path ID 4, and the checks read them at indices 2 and 3.
// They count on the dump listing objects in path ID order, so a new object in the description must
// take a higher ID or the indices must move.
TEST(DataToolHalo, HaloAndHaloLayerBuildDumpAndRebuildTheSameBytes)
{
    const std::string description = TempPath("halo.json");
    const std::string built = TempPath("halo.assets");
    // rgba 0x40302010: red 0x10 in the lowest byte.
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Glow", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 122, "second": "@halo"},
                         {"first": 125, "second": "@layer"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "halo", "class": "Halo", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_Color": {"rgba": 1076895760}, "m_Size": 2.5}},
        {"id": "layer", "class": "HaloLayer", "pathID": 4, "fields": {"m_GameObject": "@go", "m_Enabled": false}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "halo-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 4u);
    EXPECT_EQ(objects[2].Find("class")->GetText(), "Halo");
    const JSONValue& fields = *objects[2].Find("fields");
    EXPECT_EQ(MemberNames(fields), (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Color", "m_Size"}));
    // One variable serves both reads. The ASSERT around each GetDouble matters: after a failed
    // size read, the variable would still hold the colour.
    double value = -1.0;
    ASSERT_TRUE(fields.Find("m_Color")->Find("rgba")->GetDouble(value));
    // 1076895760 is 0x40302010. Its four bytes all differ, so a colour written with its channels
    // in another order would come back as another number.
    EXPECT_EQ(value, 1076895760.0);
    ASSERT_TRUE(fields.Find("m_Size")->GetDouble(value));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(objects[3].Find("class")->GetText(), "HaloLayer");
    EXPECT_EQ(MemberNames(*objects[3].Find("fields")), (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
    // The layer was described as disabled while the halo is enabled, so the two m_Enabled fields
    // cannot be confused unnoticed.
    EXPECT_FALSE(objects[3].Find("fields")->Find("m_Enabled")->GetBool());
}
