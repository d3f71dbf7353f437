// tavix-data on the shader assets: a CGProgram and a ComputeShader build from a description, dump with their
// stored fields, and the dump rebuilds the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "tools/tests/DataToolRun.h"

namespace
{
// The two bind points differ (3 for the constant buffer, 5 for the sampler), as do the two byte
// sizes (16 and 32), so a fragment found in the dump can come from just one of them. The kernel
// refers to its buffer by the name "Params", which is also the second entry of constantBuffers.
constexpr const char* kShaderAssetsDescription = R"({"objects": [
  {"id": "program", "class": "CGProgram", "pathID": 1,
   "fields": {"m_Name": "BlurSource", "m_Script": "kernel void blur();", "m_PathName": "Assets/blur.compute"}},
  {"id": "compute", "class": "ComputeShader", "pathID": 2,
   "fields": {"m_Name": "Blur",
              "kernels": [{"name": {"name": "CSMain"},
                           "cbs": [{"name": {"name": "Params"}, "bindPoint": 3}],
                           "builtinSamplers": [{"sampler": 2, "bindPoint": 5}],
                           "code": [222, 173, 190, 239, 1]}],
              "constantBuffers": [{"name": {"name": "Globals"}, "byteSize": 16},
                                  {"name": {"name": "Params"}, "byteSize": 32,
                                   "params": [{"name": {"name": "_Radius"}, "type": 0, "offset": 4, "arraySize": 1,
                                               "rowCount": 1, "colCount": 1}]}]}}]})";
} // namespace

TEST(DataTool, ShaderAssetsBuildDumpAndRebuildTheSameBytes)
{
    const std::string description = TempPath("shader_assets.json");
    const std::string built = TempPath("shader_assets.assets");
    WriteWholeFile(description, kShaderAssetsDescription);
    const ToolRun build = RunTool("build " + description + " " + built);
    // Fatal on failure, because the dump below reads the file this build writes; the text from
    // stderr becomes the failure message.
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    // Line breaks and indentation are part of the fragments, so a change to the dump's layout
    // fails here too. The newline right after "bindPoint": 3 requires it to be the last member of
    // its object and rules out a longer number such as 30.
    const char* expectedFragments[] = {
        "\"class\": \"CGProgram\"",
        "\"m_Name\": \"BlurSource\",\n        \"m_Script\": \"kernel void blur();\",\n"
        "        \"m_PathName\": \"Assets/blur.compute\"\n",
        "\"class\": \"ComputeShader\"",
        "\"name\": {\n              \"name\": \"CSMain\"\n            },",
        "\"bindPoint\": 3\n",
        "\"sampler\": 2,\n",
        "\"code\": [\n              222,\n              173,\n              190,\n              239,\n              1\n            ]",
        "\"name\": \"Globals\"",
        "\"byteSize\": 32,",
        "\"name\": \"_Radius\"",
        "\"offset\": 4,",
    };
    // Each search starts at the beginning of the dump, so the order of the fragments is not
    // checked.
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment << "\n" << dump.out;

    // The dump is fed back unchanged as a description. The second build gets its own output name,
    // otherwise the comparison would read one file twice.
    const std::string redescribed = TempPath("shader_assets_again.json");
    const std::string rebuilt = TempPath("shader_assets_again.assets");
    WriteWholeFile(redescribed, dump.out);
    ASSERT_EQ(RunTool("build " + redescribed + " " + rebuilt).exitStatus, 0);
    // Covers stored values that no fragment mentions, such as the byteSize of 16 in "Globals".
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

TEST(DataTool, FieldsOfTheShaderAssetsAreListed)
{
    // This command takes a class name and no asset file, so the test needs no build first.
    const ToolRun compute = RunTool("fields ComputeShader");
    ASSERT_EQ(compute.exitStatus, 0) << compute.err;
    EXPECT_NE(compute.out.find("ComputeShader (engine class 72):"), std::string::npos) << compute.out;
    EXPECT_NE(compute.out.find("kernels: ComputeShaderKernel[]"), std::string::npos) << compute.out;
    EXPECT_NE(compute.out.find("constantBuffers: ComputeShaderCB[]"), std::string::npos) << compute.out;
    const ToolRun program = RunTool("fields CGProgram");
    ASSERT_EQ(program.exitStatus, 0) << program.err;
    EXPECT_NE(program.out.find("CGProgram (engine class 109):"), std::string::npos) << program.out;
    EXPECT_NE(program.out.find("m_PathName: string"), std::string::npos) << program.out;
}
