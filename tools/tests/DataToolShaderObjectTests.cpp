// tavix-data on Shader objects and the script mapper: shader texts read from files beside the description (and
// nowhere else), texts that do not parse refused with their messages, the dump and the rebuild, and the built-in
// resource file holding the error and clear shaders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/tests/DataToolRun.h"

namespace
{
// Holds real line breaks and quotes, which the dump has to escape to stay valid JSON.
const char kShaderText[] = "Shader \"Tests/Textured\" {\nSubShader { Pass { ZWrite Off } }\n}\n";

// A folder of its own for a description and the files it names.
std::string MakeFolder(const std::string& name)
{
    const std::string folder = TempPath(name);
    // Clears what an earlier run left behind. Without this, create_symlink would throw on an
    // existing link, and an old out.assets would fail the check that a refused build writes none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/texts");
    return folder;
}

// The script is pasted in as raw JSON, so the caller passes a complete value: a string with its
// own quotes, or an object such as {"textFile": "texts"}.
std::string ShaderDescription(const std::string& script)
{
    return R"({"objects": [{"class": "Shader", "pathID": 4, "fields": {"m_Name": "T", "m_Script": )" + script +
           "}}]}";
}
} // namespace

TEST(DataToolShaderObjects, ShaderAndMapperBuildFromATextFileDumpAndRebuildTheSameBytes)
{
    const std::string folder = MakeFolder("shader_objects");
    WriteWholeFile(folder + "/texts/textured.shader", kShaderText);
    // "@textured" stands for the object with that id, here even from within the object itself. The
    // dump shows the reference resolved to file 0, path ID 1.
    WriteWholeFile(folder + "/description.json", R"({"objects": [
      {"id": "textured", "class": "Shader", "pathID": 1,
       "fields": {"m_Name": "Textured", "m_Script": {"textFile": "texts/textured.shader"},
                  "m_PathName": "Assets/textured.shader", "m_Dependencies": ["@textured"]}},
      {"id": "mapper", "class": "ScriptMapper", "pathID": 2,
       "fields": {"m_Shaders": {"m_ObjectToName": [{"first": "@textured", "second": "Tests/Textured"}]}}}]})");
    const std::string built = folder + "/built.assets";
    const ToolRun build = RunTool("build " + folder + "/description.json " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // The script is expected inline as an escaped string, no longer as a textFile. m_ShaderIsBaked
    // is not in the description, so its value of true comes from the build.
    const char* expectedFragments[] = {
        "\"class\": \"Shader\"",
        "\"m_Script\": \"Shader \\\"Tests/Textured\\\" {\\nSubShader { Pass { ZWrite Off } }\\n}\\n\"",
        "\"m_Dependencies\": [\n          {\n            \"file\": 0,\n            \"pathID\": 1\n          }\n        ]",
        "\"m_ShaderIsBaked\": true",
        "\"class\": \"ScriptMapper\"",
        "\"second\": \"Tests/Textured\"",
    };
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment << "\n" << dump.out;

    // The first build took the text from a file and this one takes it from the string in the dump,
    // so equal bytes also show that both forms store the same script.
    const std::string rebuilt = folder + "/rebuilt.assets";
    WriteWholeFile(folder + "/again.json", dump.out);
    ASSERT_EQ(RunTool("build " + folder + "/again.json " + rebuilt).exitStatus, 0);
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

TEST(DataToolShaderObjects, TextFilesOutsideTheDescriptionsFolderAreRefused)
{
    const std::string folder = MakeFolder("shader_confined");
    const std::string outside = TempPath("shader_outside.shader");
    WriteWholeFile(outside, kShaderText);
    // The link's own path lies inside the folder but its target does not, so a check of the path's
    // spelling alone would let it through.
    std::filesystem::create_symlink(outside, folder + "/texts/link.shader");
    // Each case pairs a JSON value for m_Script with a part of the expected message. A missing
    // file gets the same message as one outside the folder, while the directory "texts" is inside
    // and is refused for its kind. The case with the extra key "more" also names the outside link,
    // yet expects the message about the form, so the form has to be judged before the path.
    struct Case
    {
        const char* script;
        const char* error;
    } cases[] = {
        {R"({"textFile": "../shader_outside.shader"})", "\"../shader_outside.shader\" is not a file inside"},
        {R"({"textFile": "texts/link.shader"})", "\"texts/link.shader\" is not a file inside"},
        {R"({"textFile": "/etc/hostname"})", "\"/etc/hostname\" is not a file inside"},
        {R"({"textFile": "texts/missing.shader"})", "\"texts/missing.shader\" is not a file inside"},
        {R"({"textFile": "texts"})", "\"texts\" is not a regular file"},
        {R"({"textFile": "texts/link.shader", "more": 1})", "expected a string or {\"textFile\": PATH}"},
        {R"({"file": "texts/link.shader"})", "expected a string or {\"textFile\": PATH}"},
    };
    for (const Case& c : cases)
    {
        WriteWholeFile(folder + "/description.json", ShaderDescription(c.script));
        const ToolRun build = RunTool("build " + folder + "/description.json " + folder + "/out.assets");
        // Not fatal, so the remaining cases still run; the script in the message tells which one
        // failed.
        EXPECT_EQ(build.exitStatus, 1) << c.script;
        EXPECT_NE(build.err.find("m_Script: "), std::string::npos) << build.err;
        EXPECT_NE(build.err.find(c.error), std::string::npos) << c.script << "\n" << build.err;
    }
    // The same file inside the folder is taken.
    WriteWholeFile(folder + "/texts/inside.shader", kShaderText);
    // The path contains ".." but resolves to texts/inside.shader, so what counts is where a path
    // ends up, not whether it has ".." in it.
    WriteWholeFile(folder + "/description.json", ShaderDescription(R"({"textFile": "texts/../texts/inside.shader"})"));
    const ToolRun build = RunTool("build " + folder + "/description.json " + folder + "/out.assets");
    EXPECT_EQ(build.exitStatus, 0) << build.err;
}

TEST(DataToolShaderObjects, AShaderWhoseTextDoesNotParseFailsTheBuildWithItsMessages)
{
    const std::string folder = MakeFolder("shader_unparsable");
    WriteWholeFile(folder + "/description.json",
                   ShaderDescription(R"("Shader \"X\" {\n#line 7\nSubShader { Pass { ZWrite Maybe } }\n}")"));
    const ToolRun build = RunTool("build " + folder + "/description.json " + folder + "/out.assets");
    EXPECT_EQ(build.exitStatus, 1);
    // Compares all of stderr, so an additional message fails the test as well. Path ID 4 is the
    // one set in ShaderDescription.
    EXPECT_EQ(build.err, "tavix-data: " + folder + "/description.json: the Shader of path ID 4 does not parse:\n"
                         "  line 7: Parse error: syntax error\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.assets"));
}

TEST(DataToolShaderObjects, TheBuiltinResourceFileHoldsTheErrorAndClearShaders)
{
    const std::string path = std::string(TAVIX_BUILT_DATA_DIR) + "/tavix default resources";
    // The file name contains spaces, so the path is quoted to reach the tool as one argument.
    const ToolRun dump = RunTool("dump '" + path + "'");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // The fragments spanning several lines tie path IDs 17 and 68 to the class Shader. The shader
    // names are looked up separately, anywhere in the dump.
    const char* expectedFragments[] = {
        "\"pathID\": 17,\n      \"classID\": 48,\n      \"class\": \"Shader\"",
        "Shader \\\"Hidden/InternalErrorShader\\\"",
        "\"pathID\": 68,\n      \"classID\": 48,\n      \"class\": \"Shader\"",
        "Shader \\\"Hidden/InternalClear\\\"",
    };
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment;
}
