// Tests of light probes through tavix-data: a description of probes, coefficients, cells with their matrices and
// hull rays builds, the scene's lightmap settings refer to it, and the dump gives the fields back in stored order
// and builds the same bytes again.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

namespace
{
// Returns -12345 when the member is missing. Several checks below expect 0 or -1, and a default of
// either would let an absent member pass.
double NumberAt(const JSONValue& object, const char* key)
{
    double value = -12345.0;
    const JSONValue* member = object.Find(key);
    if (member != nullptr)
        member->GetDouble(value);
    return value;
}
} // namespace

// The settings at path ID 1 refer to probes described after them, so the build also has to resolve
// a reference to a later object.
TEST(DataToolLightProbes, DescriptionBuildsAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("light-probes.json");
    const std::string built = TempPath("light-probes.assets");
    // The description is sparse: each coefficient set names one of its entries and the matrix five
    // of its twelve. Fixed arrays are written as separate members such as "sh[0]", and the entries
    // left out are expected to be 0.
    WriteWholeFile(description, R"({"objects": [
        {"id": "lm", "class": "LightmapSettings", "pathID": 1, "fields": {"m_LightProbes": "@probes"}},
        {"id": "probes", "class": "LightProbes", "pathID": 2, "fields": {"m_Name": "Room",
         "bakedPositions": [{"x": 0, "y": 0, "z": 0}, {"x": 1, "y": 0, "z": 0}, {"x": 0, "y": 1, "z": 0},
                            {"x": 0, "y": 0, "z": 1}],
         "bakedCoefficients": [{"sh[0]": 1.5}, {"sh[1]": 2}, {"sh[2]": 3}, {"sh[26]": -4}],
         "tetrahedra": [{"indices[0]": 1, "indices[1]": 2, "indices[2]": 3, "indices[3]": 0,
                         "neighbors[0]": -1, "neighbors[1]": -1, "neighbors[2]": -1, "neighbors[3]": -1,
                         "matrix": {"e00": 1, "e11": 1, "e22": 1, "e01": 0.25, "e23": 7}}],
         "hullRays": [{"x": -1, "y": -1, "z": -1}, {"x": 1, "y": 0, "z": 0}, {"x": 0, "y": 1, "z": 0},
                      {"x": 0, "y": 0, "z": 1}]}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "light-probes-rebuilt");
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 2u);
    // Both objects are found by class, so the checks below do not depend on their order in the
    // dump.
    const JSONValue* probes = nullptr;
    const JSONValue* settings = nullptr;
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const std::string className = objects[i].Find("class")->GetText();
        if (className == "LightProbes")
            probes = objects[i].Find("fields");
        else if (className == "LightmapSettings")
            settings = objects[i].Find("fields");
    }
    ASSERT_NE(probes, nullptr);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(NumberAt(*settings->Find("m_LightProbes"), "pathID"), 2.0);
    EXPECT_EQ(MemberNames(*probes),
              (std::vector<std::string>{"m_Name", "bakedPositions", "bakedCoefficients", "tetrahedra", "hullRays"}));
    ASSERT_EQ(probes->Find("bakedPositions")->Size(), 4u);
    EXPECT_EQ(NumberAt((*probes->Find("bakedPositions"))[2], "y"), 1.0);
    const JSONValue& coefficients = *probes->Find("bakedCoefficients");
    ASSERT_EQ(coefficients.Size(), 4u);
    // The description gave this set a single entry, but the dump must write all 27, sh[0] to
    // sh[26].
    EXPECT_EQ(coefficients[0].Size(), 27u);
    EXPECT_EQ(NumberAt(coefficients[0], "sh[0]"), 1.5);
    EXPECT_EQ(NumberAt(coefficients[3], "sh[26]"), -4.0);
    // sh[26] was set to -4, so a value stored one place too early would show up here.
    EXPECT_EQ(NumberAt(coefficients[3], "sh[25]"), 0.0);
    const JSONValue& cells = *probes->Find("tetrahedra");
    ASSERT_EQ(cells.Size(), 1u);
    // The vertices were given as 1, 2, 3, 0. A missing indices[3] would read as -12345, so this 0
    // shows that the member is really there.
    EXPECT_EQ(NumberAt(cells[0], "indices[3]"), 0.0);
    EXPECT_EQ(NumberAt(cells[0], "neighbors[2]"), -1.0);
    const JSONValue& matrix = *cells[0].Find("matrix");
    // In each name the row comes first and the column second: three rows of four, stored row by
    // row.
    EXPECT_EQ(MemberNames(matrix), (std::vector<std::string>{"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                             "e20", "e21", "e22", "e23"}));
    // Row and column stay apart: e01 is not e10.
    EXPECT_EQ(NumberAt(matrix, "e01"), 0.25);
    EXPECT_EQ(NumberAt(matrix, "e10"), 0.0);
    // The last member of the matrix; a cell read with too few floats would not have the 7 here.
    EXPECT_EQ(NumberAt(matrix, "e23"), 7.0);
    EXPECT_EQ(NumberAt((*probes->Find("hullRays"))[0], "z"), -1.0);
}

// Asks the tool for the layout of the class instead of building a file, so no description or
// temporary path is needed.
TEST(DataToolLightProbes, FieldsListsTheStoredShapes)
{
    const ToolRun fields = RunTool("fields LightProbes");
    ASSERT_EQ(fields.exitStatus, 0) << fields.err;
    // A selection of lines, not the whole listing. Each nesting level is indented by two more
    // spaces, so "e23" sits under "matrix", which sits under "tetrahedra". The last entries,
    // sh[26] and neighbors[3], show how far the arrays reach.
    const char* expected[] = {"LightProbes (engine class 197):", "  bakedPositions: Vector3f[]",
                              "  bakedCoefficients: LightmapData[]", "    sh[26]: float",
                              "  tetrahedra: Tetrahedron[]", "    neighbors[3]: int", "    matrix: Matrix3x4f",
                              "      e23: float", "  hullRays: Vector3f[]"};
    // The newline added to each line makes the type name match to its end, so "int" is not found
    // in a longer name. On failure the whole listing is printed.
    for (const char* line : expected)
        EXPECT_NE(fields.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << fields.out;
}
