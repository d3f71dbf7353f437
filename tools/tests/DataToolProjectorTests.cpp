// Tests of projectors through tavix-data: a description under the older orthographic names builds an orthographic
// projector, the dump lists the current stored fields in order, and the dump builds the same bytes.
#include "tools/tests/DataToolDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialize/JSONValue.h"

// Builds a projector from a JSON description with the real tool, then compares the dumped document
// with what went in. The description spells two fields m_IsOrthoGraphic and m_OrthoGraphicSize,
// and the checks read the same values back as m_Orthographic and m_OrthographicSize. The remaining
// checks separate values that were given from values the class fills in.
TEST(DataToolProjector, OlderOrthographicNamesBuildAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("projector.json");
    const std::string built = TempPath("projector.assets");
    WriteWholeFile(description, R"({"objects": [
        {"id": "go", "class": "GameObject", "pathID": 1, "fields": {"m_Name": "Spot", "m_IsActive": true,
         "m_Component": [{"first": 4, "second": "@t"}, {"first": 119, "second": "@p"}]}},
        {"id": "t", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@go"}},
        {"id": "p", "class": "Projector", "pathID": 3, "fields": {"m_GameObject": "@go", "m_Enabled": true,
         "m_NearClipPlane": 0.5, "m_FieldOfView": 30, "m_IsOrthoGraphic": true, "m_OrthoGraphicSize": 2.5,
         "m_IgnoreLayers": {"m_Bits": 6}}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // The older spellings are accepted silently: a warning on stderr would fail here even though
    // the build exits 0.
    EXPECT_EQ(build.err, "");

    JSONValue document;
    DumpBuiltFile(built, document, "projector-rebuilt");
    // A fatal assertion inside a helper ends only the helper, so the test has to stop itself
    // before it dereferences a document that was not filled.
    ASSERT_FALSE(HasFatalFailure());
    const JSONValue& objects = *document.Find("objects");
    ASSERT_EQ(objects.Size(), 3u);
    EXPECT_EQ(objects[2].Find("class")->GetText(), "Projector");
    const JSONValue& fields = *objects[2].Find("fields");
    EXPECT_EQ(MemberNames(fields),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_NearClipPlane", "m_FarClipPlane",
                                        "m_FieldOfView", "m_AspectRatio", "m_Orthographic", "m_OrthographicSize",
                                        "m_Material", "m_IgnoreLayers"}));
    // Starting at -1 makes a failed conversion return a number that matches none of the expected
    // values.
    const auto number = [](const JSONValue& value) {
        double out = -1.0;
        EXPECT_TRUE(value.GetDouble(out));
        return out;
    };
    EXPECT_TRUE(fields.Find("m_Orthographic")->GetBool());
    EXPECT_EQ(number(*fields.Find("m_OrthographicSize")), 2.5);
    EXPECT_EQ(number(*fields.Find("m_NearClipPlane")), 0.5);
    // The description gives no far plane, so 100 is the class default.
    EXPECT_EQ(number(*fields.Find("m_FarClipPlane")), 100.0);
    EXPECT_EQ(number(*fields.Find("m_FieldOfView")), 30.0);
    EXPECT_EQ(number(*fields.Find("m_IgnoreLayers")->Find("m_Bits")), 6.0);
}
