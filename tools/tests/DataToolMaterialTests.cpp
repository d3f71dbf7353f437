// tavix-data on Materials: the shader as a reference and the saved sheet in the form the dump prints, each map
// listed by name text, the dump building the same bytes again, and references of the wrong class refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/tests/DataToolRun.h"

namespace
{
// The shader reference goes into the JSON as it is, so the caller brings the quotes along. The
// description also holds a TextAsset that the first test never refers to; it gives the second test
// a reference that resolves, but to an object of the wrong class.
std::string MaterialDescription(const std::string& shaderReference)
{
    return R"({"objects": [
      {"id": "unlit", "class": "Shader", "pathID": 1,
       "fields": {"m_Name": "Unlit",
                  "m_Script": "Shader \"Tests/Unlit\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { ZWrite Off } } }"}},
      {"id": "text", "class": "TextAsset", "pathID": 3, "fields": {"m_Name": "Notes", "m_Script": "n"}},
      {"class": "Material", "pathID": 2,
       "fields": {"m_Name": "Red", "m_Shader": )" +
           shaderReference + R"(, "m_ShaderKeywords": ["RED_ON"], "m_CustomRenderQueue": 2100,
                  "m_SavedProperties": {
                    "m_TexEnvs": [{"first": {"name": "_MainTex"},
                                   "second": {"m_Texture": null, "m_Scale": {"x": 2, "y": 2}, "m_Offset": {"x": 0, "y": 0.5}}}],
                    "m_Floats": [{"first": {"name": "_Zeta"}, "second": 0.5}, {"first": {"name": "_Alpha"}, "second": 1},
                                 {"first": {"name": "_Zeta"}, "second": 9}],
                    "m_Colors": [{"first": {"name": "_Color"}, "second": {"r": 1, "g": 0, "b": 0, "a": 1}}]}}}]})";
}
} // namespace

TEST(DataToolMaterials, MaterialBuildsDumpsSortedAndRebuildsTheSameBytes)
{
    const std::string folder = TempPath("materials");
    // Files of an earlier run are cleared first, so nothing read below can be left over from it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteWholeFile(folder + "/description.json", MaterialDescription("\"@unlit\""));
    const std::string built = folder + "/built.assets";
    const ToolRun build = RunTool("build " + folder + "/description.json " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    const std::string& out = dump.out;
    // The searches start at the Material, so matching text in an object listed before it cannot
    // satisfy them.
    const size_t material = out.find("\"class\": \"Material\"");
    ASSERT_NE(material, std::string::npos) << out;
    // The fragments carry the dump's line breaks and indentation, so a change of layout fails here
    // as well as a change of value. Path ID 1 is the one given to the shader that @unlit names.
    const char* fragments[] = {
        "\"m_Shader\": {\n          \"file\": 0,\n          \"pathID\": 1\n        }",
        "\"m_ShaderKeywords\": [\n          \"RED_ON\"\n        ]",
        "\"m_CustomRenderQueue\": 2100",
        "\"m_Scale\": {\n                  \"x\": 2,\n                  \"y\": 2\n                }",
        "\"second\": {\n                \"r\": 1,",
    };
    for (const char* fragment : fragments)
        EXPECT_NE(out.find(fragment, material), std::string::npos) << fragment << "\n" << out;
    // Listed by text, "_Alpha" first though "_Zeta" came first; of the two "_Zeta" the first stays.
    const size_t alpha = out.find("\"name\": \"_Alpha\"", material);
    const size_t zeta = out.find("\"name\": \"_Zeta\"", material);
    ASSERT_NE(alpha, std::string::npos);
    ASSERT_NE(zeta, std::string::npos);
    EXPECT_LT(alpha, zeta);
    // The search goes on one character past the first hit, so it could only find a second entry.
    // The value after the first has to be its own 0.5 and not the 9 of the dropped one.
    EXPECT_EQ(out.find("\"name\": \"_Zeta\"", zeta + 1), std::string::npos);
    EXPECT_NE(out.find("\"second\": 0.5", zeta), std::string::npos);

    const std::string rebuilt = folder + "/rebuilt.assets";
    // The dump goes back in untouched, with its lists in sorted order. Equal bytes mean that it
    // left out nothing the build stores.
    WriteWholeFile(folder + "/again.json", out);
    const ToolRun again = RunTool("build " + folder + "/again.json " + rebuilt);
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

TEST(DataToolMaterials, AShaderReferenceToAnotherClassIsRefused)
{
    const std::string folder = TempPath("materials_wrong");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The id exists, so the refusal comes from the class of the object and not from an unknown
    // reference.
    WriteWholeFile(folder + "/description.json", MaterialDescription("\"@text\""));
    const ToolRun build = RunTool("build " + folder + "/description.json " + folder + "/out.assets");
    EXPECT_NE(build.exitStatus, 0);
    EXPECT_NE(build.err.find("m_Shader"), std::string::npos) << build.err;
    EXPECT_NE(build.err.find("refers to a TextAsset; the field takes a Shader"), std::string::npos) << build.err;
}
