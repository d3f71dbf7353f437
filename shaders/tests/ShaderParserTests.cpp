// Tests of the shader language's parser: the tree fragment or error each production gives, scoped render states,
// texture stages, sub-programs per graphics API, and failed parses that keep nothing.
#include "shaders/ShaderParser.h"

#include "serialize/JSONValue.h"
#include "shaders/FastPropertyName.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParseTreeJson.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Shadekiln;

namespace
{
// Under this renderer number the filter test keeps only the sub-programs named "gles ", trailing
// space included, and those with no name. A "d3d9 " sub-program is dropped, which gives several
// tests a skipped one to read.
constexpr int32_t kGLES20 = 8;
// The renderer a parse gets unless a test passes another. All five entries of kThreeSubPrograms
// are kept under it, so a test using those names loses no program to the filter.
constexpr int32_t kGLES30 = 11;

struct Parsed
{
    // Null after a failed parse. A shader here does not mean the text gave no messages: an unknown
    // program kind or an invalid channel binding adds an entry to errors and parsing goes on. A
    // test that expects silence has to check errors as well.
    std::unique_ptr<ParserShader> shader;
    ShaderErrorList errors;
    JSONValue tree; // null when the text did not parse
};

// Runs one parse and gathers its results for the tests. The caller must check shader before
// following it or looking into the tree, because a failure is returned here and not reported as a
// test failure.
std::unique_ptr<Parsed> Parse(const std::string& text, int32_t renderer = kGLES30)
{
    auto parsed = std::make_unique<Parsed>();
    // The length goes in beside the pointer, so the end of the text is given by the count. The
    // truncation test depends on this when it passes shorter lengths over the same buffer.
    parsed->shader = ParseShaderText(text.data(), text.size(), renderer, parsed->errors);
    // The JSON writer takes a reference to the shader, so it can run only when there is one.
    // Otherwise tree stays a null value, in which At finds no member.
    if (parsed->shader != nullptr)
        parsed->tree = ShaderParseTreeToJSON(*parsed->shader);
    // Checked after successful and failed parses alike, so each test that goes through this helper
    // also tests that token texts are released. It has to be EXPECT: the ASSERT macros return
    // without a value and do not compile in a function that returns one.
    EXPECT_FALSE(LastShaderParseLeftTokenTexts());
    return parsed;
}

// "message@line" per entry, in the list's order, joined by "; "; "warning:" marks a warning.
std::string ErrorsText(const ShaderErrorList& errors)
{
    // An empty list gives an empty string, so comparing the result with "" asserts that there are
    // neither errors nor warnings.
    std::string text;
    for (const ShaderError& error : errors.GetEntries())
    {
        if (!text.empty())
            text += "; ";
        // The line is part of the text, so a comparison also pins where a message was reported. A
        // syntax error on the fourth line reads "Parse error: syntax error@4".
        text += (error.warning ? "warning:" : "") + error.message + "@" + std::to_string(error.line);
    }
    return text;
}

// The member or element a path of keys and indices ("subShaders/0/lod") names; null when there is none.
const JSONValue* At(const JSONValue& root, const std::string& path)
{
    // The result points into the tree passed as root, so that tree must outlive it. An empty path
    // skips the loop and gives root itself.
    const JSONValue* node = &root;
    size_t begin = 0;
    // Ends early once a step has found nothing. For "subShaders/0/lod" the steps are a member
    // lookup, an index and another member lookup, with the kind of the current node deciding how
    // the step is read.
    while (node != nullptr && begin < path.size())
    {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(begin, end - begin);
        if (node->IsArray())
        {
            // A step into an array must be a decimal number, since std::stoul throws on other
            // text. An index past the end gives null, so a missing element shows up as a failed
            // lookup in the test.
            const size_t index = std::stoul(step);
            node = index < node->Size() ? &(*node)[index] : nullptr;
        }
        else if (node->IsObject())
            node = node->Find(step);
        else
            node = nullptr;
        // Steps over the slash. After the last step begin is one past the end of the path, which
        // ends the loop.
        begin = end + 1;
    }
    return node;
}

// The fragment written compactly, for comparing with an expected text read the same way.
std::string Compact(const JSONValue& value)
{
    std::string compact;
    bool inString = false;
    // Only layout is removed: spaces and line breaks outside strings go, those inside stay. For
    // example {"a b": [1, 2]} becomes {"a b":[1,2]}, while a description such as "Main Color"
    // keeps its space.
    for (const char c : WriteJSON(value))
    {
        // A quote after a backslash belongs to the string and must not end it. Characters inside a
        // string are all kept, so the last character of compact is the one that came just before.
        if (c == '"' && (compact.empty() || compact.back() != '\\'))
            inString = !inString;
        if (!inString && (c == ' ' || c == '\n'))
            continue;
        compact += c;
    }
    return compact;
}

// Sends an expected text through the same reader and writer as the tree, so its spacing and the
// way it writes a number cannot cause a difference. A text that is not valid JSON is reported here
// with its reason, as a mistake in the test and not in the parser.
std::string CompactText(const std::string& json)
{
    JSONValue value;
    std::string error;
    EXPECT_TRUE(ParseJSON(json, value, error)) << json << ": " << error;
    return Compact(value);
}

std::string InShader(const std::string& items)
{
    return "Shader \"Test/Shader\" {\n" + items + "\n}\n";
}
std::string InSubShader(const std::string& body)
{
    return InShader("SubShader {\n" + body + "\n}");
}
std::string InPass(const std::string& states)
{
    return InSubShader("Pass {\n" + states + "\n}");
}
std::string WithProperties(const std::string& properties)
{
    return InShader("Properties {\n" + properties + "\n}");
}

// The trailing slash has two uses: given as a whole path it asks CheckTreeCases to compare only
// the listed members, and PassPath appends a field name to it.
const char kPass[] = "subShaders/0/passes/0/";

// One row of a table: a text that must parse without messages, and what one place in its tree must
// then hold. Rows share nothing, so they can be added, removed or reordered freely.
struct TreeCase
{
    const char* name;
    std::string text;
    // Into the tree's JSON. A path ending in "/" names an object of which only the expected members are compared.
    std::string path;
    std::string expected; // the fragment there, as JSON
    int32_t renderer = kGLES30;
};

// Parses each row anew and compares one fragment of its tree. A path without a trailing slash
// compares the fragment whole, so an extra member fails too. With the slash, members that expected
// does not list are ignored, which lets a row name only what its command should change.
void CheckTreeCases(const std::vector<TreeCase>& cases)
{
    for (const TreeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Parsed> parsed = Parse(c.text, c.renderer);
        // A failing ASSERT leaves this helper, so the remaining rows of the table are not run, but
        // the test that called it carries on after the call.
        ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
        // Warnings count as well, so a row whose text gives any message does not belong in these
        // tables.
        EXPECT_EQ(ErrorsText(parsed->errors), "");
        // The empty check comes first because back() must not be called on an empty string. An
        // empty path would mean the whole tree.
        const bool membersOnly = !c.path.empty() && c.path.back() == '/';
        // The slash is only a marker for this function and is cut off before the lookup:
        // "subShaders/0/" looks up "subShaders/0".
        const JSONValue* fragment = At(parsed->tree, membersOnly ? c.path.substr(0, c.path.size() - 1) : c.path);
        ASSERT_NE(fragment, nullptr) << c.path << " in " << Compact(parsed->tree);
        if (!membersOnly)
        {
            EXPECT_EQ(Compact(*fragment), CompactText(c.expected)) << c.path;
            continue;
        }
        JSONValue expected;
        std::string error;
        ASSERT_TRUE(ParseJSON(c.expected, expected, error)) << c.expected << ": " << error;
        // Members can be looked up by key only when both sides are objects. A path such as
        // "stages/0/" that led to an array or a number would stop here.
        ASSERT_TRUE(expected.IsObject() && fragment->IsObject());
        for (size_t i = 0; i < expected.Size(); ++i)
        {
            // Looks the member up by key, so the order in which the expected members are written
            // does not matter in this mode.
            const JSONValue* member = fragment->Find(expected.KeyAt(i));
            ASSERT_NE(member, nullptr) << expected.KeyAt(i);
            EXPECT_EQ(Compact(*member), Compact(expected[i])) << c.path << expected.KeyAt(i);
        }
    }
}

// "cull" gives "subShaders/0/passes/0/cull". An empty field gives the path without its last slash,
// since with it CheckTreeCases would compare only the listed members. A field may end in a slash
// itself, as "stages/0/" does, to ask for that mode.
std::string PassPath(const char* field)
{
    const std::string path = std::string(kPass) + field;
    // The pass itself, compared whole.
    return *field == '\0' ? path.substr(0, path.size() - 1) : path;
}
} // namespace

// A command that touches two fields has a row for each: Fallback Off must set fallbackOff and must
// also leave fallback empty. The number after a fallback name is accepted but does not become part
// of the name.
TEST(ShaderParser, ShaderLevelProductionsGiveTheirFields)
{
    CheckTreeCases({
        {"name", InShader(""), "name", "\"Test/Shader\""},
        {"no subshaders", InShader(""), "subShaders", "[]"},
        {"byte-order mark skipped", "\xEF\xBB\xBF" + InShader(""), "name", "\"Test/Shader\""},
        {"fallback", InShader("Fallback \"Diffuse\""), "fallback", "\"Diffuse\""},
        {"fallback with a number keeps the name", InShader("Fallback \"X\", 2"), "fallback", "\"X\""},
        {"fallback off sets the flag", InShader("Fallback Off"), "fallbackOff", "true"},
        {"fallback off names nothing", InShader("Fallback Off"), "fallback", "\"\""},
        {"dependencies in text order", InShader("Dependency \"A\" = \"Sh/A\" Dependency \"B\" = \"Sh/B\""),
         "dependencies", "[[\"A\", \"Sh/A\"], [\"B\", \"Sh/B\"]]"},
        {"custom editor", InShader("CustomEditor \"MyEditor\""), "customEditor", "\"MyEditor\""},
        {"empty properties", InShader("Properties { }"), "properties", "[]"},
    });
}

// The LOD values serve as labels. The subshader two categories deep has 1, the one beside that
// inner category 2 and the one outside 3, so finding 1, 2, 3 shows that nesting leaves no trace in
// the list and that text order is kept.
TEST(ShaderParser, CategoriesAndSubShadersFlattenInTextOrder)
{
    const std::unique_ptr<Parsed> parsed =
        Parse(InShader("Category { Category { SubShader { LOD 1 Pass { } } } SubShader { LOD 2 Pass { } } }\n"
                       "SubShader { LOD 3 Pass { } }"));
    ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
    // Must be fatal, because the loop below indexes three elements.
    ASSERT_EQ(parsed->shader->subShaders.size(), 3u);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(parsed->shader->subShaders[static_cast<size_t>(i)]->lod, i + 1);
}

// Spells out the whole pass, so adding, removing or renaming a member in the JSON output fails
// here until the text is updated. Other tests build on these values: a row whose expected value
// equals the default proves little unless another command changed the field first.
TEST(ShaderParser, APassWithNoStateCommandsHasTheRootDefaults)
{
    // The general, front and back stencil states start out equal, so one text is inserted three
    // times.
    const char kStencilDefaults[] = "{\"pass\": 0, \"fail\": 0, \"zFail\": 0, \"compare\": 8}";
    const std::string expected =
        std::string("{\"type\": \"pass\", \"name\": \"\", \"zTest\": 4, \"zWrite\": 1, \"alphaTest\": 0, "
                    "\"alphaTestReference\": 0, \"shininess\": 0, \"cull\": 2, \"offsetFactor\": 0, "
                    "\"offsetUnits\": 0, \"lighting\": false, \"alphaToMask\": 0, \"blendSource\": 1, "
                    "\"blendDestination\": 0, \"alphaBlendSource\": 1, \"alphaBlendDestination\": 0, "
                    "\"blendOperation\": 0, \"alphaBlendOperation\": 0, \"colorMask\": 15, "
                    "\"color\": [0, 0, 0, 1], \"diffuse\": [0, 0, 0, 1], \"ambient\": [0, 0, 0, 1], "
                    "\"specular\": [0, 0, 0, 1], \"emission\": [0, 0, 0, 1], \"separateSpecular\": false, ") +
        "\"stencil\": " + kStencilDefaults + ", \"stencilFront\": " + kStencilDefaults +
        ", \"stencilBack\": " + kStencilDefaults +
        ", \"stencilReadMask\": 255, \"stencilWriteMask\": 255, \"stencilReference\": 0, "
        "\"fogStart\": \"[tavix_FogStart]\", \"fogEnd\": \"[tavix_FogEnd]\", "
        "\"fogDensity\": \"[tavix_FogDensity]\", \"fogColor\": \"[tavix_FogColor]\", \"fogMode\": -1, "
        "\"gpuProgramID\": -1, \"colorMaterial\": 0, "
        "\"channels\": {\"bindings\": [], \"targetMask\": \"0x00000000\", \"sourceMask\": \"0x00000000\"}, "
        "\"tags\": {}, \"lod\": 0, \"stages\": [], \"programs\": {}}";
    // The path has no trailing slash, so the pass is compared whole and no default can go
    // unlisted.
    CheckTreeCases({{"empty pass", InPass(""), "subShaders/0/passes/0", expected}});

    // The fog values are the properties' values, with 0 as the constant.
    const std::unique_ptr<Parsed> parsed = Parse(InPass(""));
    ASSERT_NE(parsed->shader, nullptr);
    // The list holds passes of several kinds behind a common base type. The cast is valid because
    // the text contains one plain Pass; a grab pass or use pass in its place would make it wrong.
    const auto& pass = static_cast<const ParserPass&>(*parsed->shader->subShaders[0]->passes[0]);
    // Has to be read from the struct: for a value taken from a property the JSON shows only the
    // property's name in brackets, so the constant beside it cannot be seen there.
    EXPECT_EQ(pass.render.fogStart.value, 0.0f);
    EXPECT_EQ(pass.render.fogStart.propertyIndex, FastPropertyName("tavix_FogStart").index);
    EXPECT_EQ(pass.render.fogColor.colorPropertyIndex, FastPropertyName("tavix_FogColor").index);
}

// Where a command writes the value that is already the default, another command runs first, so
// that the write can be seen. ZTest On gives 4, as an empty pass has, hence ZTest Always before
// it; Blend Off and AlphaTest Off follow other settings for the same reason.
TEST(ShaderParser, StateCommandsSetTheirFields)
{
    // Channel bindings are [source, target] pairs listed by target and not by text order: Normal
    // is bound second but appears third, as [1, 3]. The masks hold one bit per number. Targets 1,
    // 2, 3, 5 and 27 give 0x0800002E, and sources 0, 1, 2, 3 and 5 give 0x0000002F. Repeated tags
    // follow two rules: within one list the later value wins, while a later Tags block cannot
    // change a key that an earlier block set.
    CheckTreeCases({
        {"LOD truncates", InPass("LOD 100.9"), PassPath("lod"), "100"},
        {"name upper-cased", InPass("Name \"Base_pass\""), PassPath("name"), "\"BASE_PASS\""},
        {"ZWrite Off", InPass("ZWrite Off"), PassPath("zWrite"), "0"},
        {"ZWrite property", InPass("ZWrite [_ZWrite]"), PassPath("zWrite"), "\"[_ZWrite]\""},
        {"ZTest function", InPass("ZTest Greater"), PassPath("zTest"), "5"},
        {"ZTest On is less-or-equal", InPass("ZTest Always ZTest On"), PassPath("zTest"), "4"},
        {"ZTest Off is no test", InPass("ZTest Off"), PassPath("zTest"), "0"},
        {"ZTest property", InPass("ZTest [_ZTest]"), PassPath("zTest"), "\"[_ZTest]\""},
        {"AlphaTest function", InPass("AlphaTest Greater 0.5"), PassPath("alphaTest"), "5"},
        {"AlphaTest reference", InPass("AlphaTest Greater 0.5"), PassPath("alphaTestReference"), "0.5"},
        {"AlphaTest On", InPass("AlphaTest On [_Cutoff]"), PassPath("alphaTest"), "4"},
        {"AlphaTest On reference", InPass("AlphaTest On [_Cutoff]"), PassPath("alphaTestReference"),
         "\"[_Cutoff]\""},
        {"AlphaTest Off", InPass("AlphaTest Less 0.25 AlphaTest Off"), PassPath("alphaTest"), "0"},
        {"AlphaTest Off keeps the reference", InPass("AlphaTest Less 0.25 AlphaTest Off"),
         PassPath("alphaTestReference"), "0.25"},
        {"Cull Front", InPass("Cull Front"), PassPath("cull"), "1"},
        {"Cull Off", InPass("Cull Off"), PassPath("cull"), "0"},
        {"Cull property", InPass("Cull [_Cull]"), PassPath("cull"), "\"[_Cull]\""},
        {"Blend two factors set colour and alpha", InPass("Blend SrcAlpha OneMinusSrcAlpha"), kPass,
         "{\"blendSource\": 5, \"blendDestination\": 10, \"alphaBlendSource\": 5, \"alphaBlendDestination\": 10}"},
        {"Blend four factors", InPass("Blend One Zero, DstColor [_Dst]"), kPass,
         "{\"blendSource\": 1, \"blendDestination\": 0, \"alphaBlendSource\": 2, "
         "\"alphaBlendDestination\": \"[_Dst]\"}"},
        {"Blend Off", InPass("Blend SrcAlpha One, Zero DstAlpha Blend Off"), kPass,
         "{\"blendSource\": 1, \"blendDestination\": 0, \"alphaBlendSource\": 1, \"alphaBlendDestination\": 0}"},
        {"BlendOp one for both", InPass("BlendOp RevSub"), kPass,
         "{\"blendOperation\": 2, \"alphaBlendOperation\": 2}"},
        {"BlendOp two", InPass("BlendOp Max, [_Op]"), kPass,
         "{\"blendOperation\": 4, \"alphaBlendOperation\": \"[_Op]\"}"},
        {"Lighting On", InPass("Lighting On"), PassPath("lighting"), "true"},
        {"SeparateSpecular On", InPass("SeparateSpecular On"), PassPath("separateSpecular"), "true"},
        {"AlphaToMask On", InPass("AlphaToMask On"), PassPath("alphaToMask"), "1"},
        {"ColorMask RGB", InPass("ColorMask RGB"), PassPath("colorMask"), "14"},
        {"ColorMask A", InPass("ColorMask A"), PassPath("colorMask"), "1"},
        {"ColorMask 0", InPass("ColorMask 0"), PassPath("colorMask"), "0"},
        {"ColorMask Off", InPass("ColorMask Off"), PassPath("colorMask"), "0"},
        {"ColorMask property", InPass("ColorMask [_Mask]"), PassPath("colorMask"), "\"[_Mask]\""},
        {"ColorMaterial", InPass("ColorMaterial AmbientAndDiffuse"), PassPath("colorMaterial"), "2"},
        {"ColorMaterial Emission", InPass("ColorMaterial Emission"), PassPath("colorMaterial"), "1"},
        {"Offset", InPass("Offset -1, [_Units]"), PassPath("offsetFactor"), "-1"},
        {"Offset units", InPass("Offset -1, [_Units]"), PassPath("offsetUnits"), "\"[_Units]\""},
        {"GpuProgramID", InPass("GpuProgramID 7"), PassPath("gpuProgramID"), "7"},
        {"Color of four", InPass("Color (1, 0.5, 0.25, 0)"), PassPath("color"), "[1, 0.5, 0.25, 0]"},
        {"Color of three gets alpha 1", InPass("Color (1, 0.5, 0.25)"), PassPath("color"), "[1, 0.5, 0.25, 1]"},
        {"Color components from properties", InPass("Color (1, [_G], 0, [_A])"), PassPath("color"),
         "[1, \"[_G]\", 0, \"[_A]\"]"},
        {"Color from one property", InPass("Color [_Tint]"), PassPath("color"), "\"[_Tint]\""},
        {"Tags", InPass("Tags { \"LightMode\" = \"Always\" Queue = Overlay }"), PassPath("tags"),
         "{\"LightMode\": \"Always\", \"Queue\": \"Overlay\"}"},
        {"a later tag in one list replaces", InPass("Tags { \"Q\" = \"A\" \"Q\" = \"B\" }"), PassPath("tags"),
         "{\"Q\": \"B\"}"},
        {"a later Tags block keeps earlier keys", InPass("Tags { \"Q\" = \"A\" } Tags { \"Q\" = \"B\" }"),
         PassPath("tags"), "{\"Q\": \"A\"}"},
        {"BindChannels", InPass("BindChannels { Bind \"vertex\", vertex Bind \"Normal\", normal "
                                "Bind \"texcoord\", texcoord0 Bind \"color\", color Bind \"tangent\", ATTR14 }"),
         PassPath("channels"),
         "{\"bindings\": [[0, 1], [2, 2], [1, 3], [3, 5], [5, 27]], \"targetMask\": \"0x0800002E\", "
         "\"sourceMask\": \"0x0000002F\"}"},
        {"BindChannels merge into earlier bindings", InPass("BindChannels { Bind \"vertex\", vertex } "
                                                            "BindChannels { Bind \"texcoord1\", texcoord1 }"),
         PassPath("channels"),
         "{\"bindings\": [[0, 1], [4, 6]], \"targetMask\": \"0x00000042\", \"sourceMask\": \"0x00000011\"}"},
    });
}

// A block that reset the fields it does not mention would show up in the second Material block,
// where diffuse must survive, and in the Fog block that sets only its mode, where the fog
// properties must survive. General stencil commands leave the front and back states at their
// defaults, and the face commands leave the general one. Fog Mode Global follows Mode Off because
// its value, -1, is also the default.
TEST(ShaderParser, MaterialFogAndStencilBlocksCopyBackOnlyTheirOwnFields)
{
    CheckTreeCases({
        {"Material", InPass("Material { Diffuse (1, 0, 0, 1) Ambient [_Amb] Specular (0, 1, 0) "
                            "Emission (0, 0, 1, 0.5) Shininess 0.7 }"),
         kPass,
         "{\"diffuse\": [1, 0, 0, 1], \"ambient\": \"[_Amb]\", \"specular\": [0, 1, 0, 1], "
         "\"emission\": [0, 0, 1, 0.5], \"shininess\": 0.7}"},
        {"a second Material block starts from the enclosing values",
         InPass("Material { Diffuse (1, 0, 0, 1) } Material { Emission (0, 1, 0, 1) }"), kPass,
         "{\"diffuse\": [1, 0, 0, 1], \"emission\": [0, 1, 0, 1]}"},
        {"Fog", InPass("Fog { Mode Exp2 Density 0.1 Color (1, 1, 1, 1) Range 1, [_FogEnd] }"), kPass,
         "{\"fogMode\": 3, \"fogDensity\": 0.1, \"fogColor\": [1, 1, 1, 1], \"fogStart\": 1, "
         "\"fogEnd\": \"[_FogEnd]\"}"},
        {"Fog mode alone keeps the fog properties", InPass("Fog { Mode Linear }"), kPass,
         "{\"fogMode\": 1, \"fogStart\": \"[tavix_FogStart]\", \"fogColor\": \"[tavix_FogColor]\"}"},
        {"Fog Off and Global", InPass("Fog { Mode Off } Fog { Mode Global }"), PassPath("fogMode"), "-1"},
        {"Stencil general", InPass("Stencil { Ref 2 ReadMask 3 WriteMask [_WM] Comp Equal Pass Replace "
                                   "Fail Zero ZFail IncrSat }"),
         kPass,
         "{\"stencilReference\": 2, \"stencilReadMask\": 3, \"stencilWriteMask\": \"[_WM]\", "
         "\"stencil\": {\"pass\": 2, \"fail\": 1, \"zFail\": 3, \"compare\": 3}, "
         "\"stencilFront\": {\"pass\": 0, \"fail\": 0, \"zFail\": 0, \"compare\": 8}, "
         "\"stencilBack\": {\"pass\": 0, \"fail\": 0, \"zFail\": 0, \"compare\": 8}}"},
        {"Stencil faces", InPass("Stencil { CompFront Less PassFront Invert FailFront DecrSat ZFailFront Keep "
                                 "CompBack [_CB] PassBack IncrWrap FailBack DecrWrap ZFailBack Zero }"),
         kPass,
         "{\"stencil\": {\"pass\": 0, \"fail\": 0, \"zFail\": 0, \"compare\": 8}, "
         "\"stencilFront\": {\"pass\": 5, \"fail\": 4, \"zFail\": 0, \"compare\": 2}, "
         "\"stencilBack\": {\"pass\": 6, \"fail\": 7, \"zFail\": 1, \"compare\": \"[_CB]\"}}"},
    });
}

// A scope starts with the values of the one around it as they stand at that point, and gives
// nothing back when it closes. Tags are the exception to the inner command winning: the
// subshader's Queue was set first, so the pass's own Queue is ignored and only its LightMode is
// added. A number or state set in the pass does replace the inherited one, as ZWrite On shows.
TEST(ShaderParser, OuterScopesGiveTheDefaultsOfInnerOnes)
{
    CheckTreeCases({
        {"subshader states reach the pass", InSubShader("Cull Front ZWrite Off Pass { ZWrite On }"), kPass,
         "{\"cull\": 1, \"zWrite\": 1}"},
        {"category states reach subshaders and passes",
         InShader("Category { Blend One One SubShader { Pass { } } }"), kPass,
         "{\"blendSource\": 1, \"blendDestination\": 1}"},
        {"a category's states end with it",
         InShader("Category { ZTest Greater SubShader { Pass { } } } SubShader { Pass { } }"),
         "subShaders/1/passes/0/zTest", "4"},
        {"a pass's states end with it", InSubShader("Pass { Cull Off } Pass { }"), "subShaders/0/passes/1/cull",
         "2"},
        {"subshader tags before a pass reach it",
         InSubShader("Tags { \"Queue\" = \"Transparent\" } Pass { Tags { \"Queue\" = \"Geometry\" "
                     "\"LightMode\" = \"Always\" } }"),
         PassPath("tags"), "{\"LightMode\": \"Always\", \"Queue\": \"Transparent\"}"},
        {"subshader tags and LOD", InSubShader("Tags { \"RenderType\" = \"Opaque\" } LOD 200 Pass { }"),
         "subShaders/0/", "{\"tags\": {\"RenderType\": \"Opaque\"}, \"lod\": 200}"},
        {"pass tags stay in the pass", InSubShader("Pass { Tags { \"LightMode\" = \"Always\" } }"),
         "subShaders/0/tags", "{}"},
    });

    // The subshader keeps what its scope holds when it closes: a LOD between passes counts.
    const std::unique_ptr<Parsed> parsed =
        Parse(InSubShader("Pass { } ZWrite Off LOD 300 Pass { } Pass { Name \"third\" }"));
    ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
    const JSONValue& passes = *At(parsed->tree, "subShaders/0/passes");
    // The lookups below are dereferenced without a check, so the number of passes has to be
    // certain first.
    ASSERT_EQ(passes.Size(), 3u);
    // The first pass ends before ZWrite Off is read and keeps the default 1. The command then
    // holds for both later passes, not only for the next one.
    EXPECT_EQ(Compact(*At(passes, "0/zWrite")), "1");
    EXPECT_EQ(Compact(*At(passes, "1/zWrite")), "0");
    EXPECT_EQ(Compact(*At(passes, "2/zWrite")), "0");
    EXPECT_EQ(Compact(*At(passes, "2/name")), "\"THIRD\"");
    EXPECT_EQ(Compact(*At(parsed->tree, "subShaders/0/lod")), "300");
}

// Whole comparison with an empty PassPath field shows that grab and use passes carry no render
// states in the JSON. A grab pass's name is upper-cased like that of a plain pass, while its
// texture name keeps its case. In its repeated Tags blocks the first value of A stays and the new
// key D is added.
TEST(ShaderParser, GrabAndUsePasses)
{
    CheckTreeCases({
        {"empty grab pass", InSubShader("GrabPass { }"), PassPath(""),
         "{\"type\": \"grabPass\", \"name\": \"\", \"textureName\": \"\", \"tags\": {}}"},
        {"grab pass items", InSubShader("GrabPass { Name \"grab\" \"_GrabTexture\" Tags { \"A\" = \"B\" } "
                                        "Tags { \"A\" = \"C\" \"D\" = \"E\" } }"),
         PassPath(""),
         "{\"type\": \"grabPass\", \"name\": \"GRAB\", \"textureName\": \"_GrabTexture\", "
         "\"tags\": {\"A\": \"B\", \"D\": \"E\"}}"},
        {"use pass", InSubShader("UsePass \"Other/Shader/BASE\""), PassPath(""),
         "{\"type\": \"usePass\", \"reference\": \"Other/Shader/BASE\"}"},
        {"passes of every kind in order",
         InSubShader("Pass { } GrabPass { } UsePass \"X/Y\" Pass { }"), "subShaders/0/passes/2/type",
         "\"usePass\""},
    });
}

// The cases show how a combiner is packed. The top byte is the scale: 1, or 2 for Double and 4 for
// Quad. The next byte is the first source (previous 0, texture 1, constant 2, primary 3), plus 4
// when its alpha is read and 8 for one minus it. Then comes the operation, and last the remaining
// source. So "texture * primary Double" is 02, 01, 01, 03, or 0x02010103.
TEST(ShaderParser, TextureStagesPackTheirCombiners)
{
    // Wraps the items in the braces of a single stage, so each row below shows only what goes into
    // the block.
    const auto stage = [](const std::string& items) {
        return InPass("SetTexture [_MainTex] { " + items + " }");
    };
    // With three sources, the middle one shares the operation's byte. In "texture * primary +
    // constant", 0x0101A302, the parts are scale 1, texture 1, A0 joined with primary 3, and
    // constant 2. The signed sum uses C0, the difference E0 and lerp 80. The trailing slash here
    // lets a row check a single combiner and leave the rest of the stage alone.
    const std::string path = PassPath("stages/0/");
    CheckTreeCases({
        {"a stage without a block", InPass("SetTexture [_MainTex]"), PassPath("stages/0"),
         "{\"texture\": \"_MainTex\", \"matrix\": null, \"colorCombiner\": \"0x01010000\", "
         "\"alphaCombiner\": \"0x01050004\", \"constantColor\": [0, 0, 0, 0], \"constantColorProperty\": null, "
         "\"hasConstantColor\": false}"},
        {"a stage without Combine keeps the defaults", stage("ConstantColor (1, 0, 0, 1)"), path,
         "{\"colorCombiner\": \"0x01010000\", \"alphaCombiner\": \"0x01050004\", "
         "\"constantColor\": [1, 0, 0, 1], \"hasConstantColor\": true}"},
        {"constant colour from a property", stage("ConstantColor [_TintColor]"), path,
         "{\"constantColor\": [0, 0, 0, 0], \"constantColorProperty\": \"_TintColor\", "
         "\"hasConstantColor\": true}"},
        {"matrix", stage("Matrix [_TexMatrix]"), path, "{\"matrix\": \"_TexMatrix\"}"},
        {"texture times primary doubled", stage("Combine texture * primary Double"), path,
         "{\"colorCombiner\": \"0x02010103\", \"alphaCombiner\": \"0x02010103\"}"},
        {"one source", stage("Combine previous"), path, "{\"colorCombiner\": \"0x01000000\"}"},
        {"one minus a source, quadrupled", stage("Combine one - texture Quad"), path,
         "{\"colorCombiner\": \"0x04090000\"}"},
        {"add", stage("Combine previous + texture"), path, "{\"colorCombiner\": \"0x01000201\"}"},
        {"add signed", stage("Combine previous + - texture"), path, "{\"colorCombiner\": \"0x01000301\"}"},
        {"subtract", stage("Combine texture - constant"), path, "{\"colorCombiner\": \"0x01010402\"}"},
        {"dot3", stage("Combine texture dot3 primary"), path, "{\"colorCombiner\": \"0x01010603\"}"},
        {"dot3rgba", stage("Combine texture dot3rgba primary"), path, "{\"colorCombiner\": \"0x01010703\"}"},
        {"lerp", stage("Combine texture lerp(constant) previous"), path, "{\"colorCombiner\": \"0x01018200\"}"},
        {"multiply-add", stage("Combine texture * primary + constant"), path,
         "{\"colorCombiner\": \"0x0101A302\"}"},
        {"multiply-add signed", stage("Combine texture * primary + - constant"), path,
         "{\"colorCombiner\": \"0x0101C302\"}"},
        {"multiply-subtract", stage("Combine texture * primary - constant Double"), path,
         "{\"colorCombiner\": \"0x0201E302\"}"},
        {"separate alpha reads alpha sources", stage("Combine texture * primary, texture + constant"), path,
         "{\"colorCombiner\": \"0x01010103\", \"alphaCombiner\": \"0x01050206\"}"},
        {"alpha sources stay alpha", stage("Combine previous, texture alpha"), path,
         "{\"colorCombiner\": \"0x01000000\", \"alphaCombiner\": \"0x01050004\"}"},
        {"stages in order", InPass("SetTexture [_A] { } SetTexture [_B]"), PassPath("stages/1/texture"),
         "\"_B\""},
    });
}

// The kind follows the default's form as well as the declared type: a Float given four numbers
// becomes a vector. A range packs its value and limits into the default, so Range(0.01, 2) = 1 is
// stored as [1, 0.01, 2, 0]. HideInInspector and PerRendererData become flag bits 1 and 2,
// together 3, and leave the attribute list; other attributes stay there as text, in order.
TEST(ShaderParser, PropertiesOfEveryKind)
{
    // Most rows compare only the members they name. The colour and the "white" texture rows use
    // the path without the slash and so pin a property's full set of members. The row for a
    // texture without options closes the Properties block itself and opens a subshader, whose
    // closing brace then comes from the wrapper.
    const std::string first = "properties/0/";
    CheckTreeCases({
        {"colour", WithProperties("_Color (\"Main Color\", Color) = (1, 0.5, 0, 1)"), "properties/0",
         "{\"name\": \"_Color\", \"description\": \"Main Color\", \"attributes\": [], \"kind\": \"color\", "
         "\"flags\": 0, \"default\": [1, 0.5, 0, 1], \"textureMatrixName\": \"\", \"defaultTextureName\": \"\", "
         "\"textureDimension\": 5, \"texGen\": 0}"},
        {"vector of three gets w 1", WithProperties("_V (\"V\", Vector) = (1, 2, 3)"), first,
         "{\"kind\": \"vector\", \"default\": [1, 2, 3, 1]}"},
        {"float with four numbers is a vector", WithProperties("_F (\"F\", Float) = (1, 2, 3, 4)"), first,
         "{\"kind\": \"vector\", \"default\": [1, 2, 3, 4]}"},
        {"float", WithProperties("_F (\"F\", Float) = 0.5"), first,
         "{\"kind\": \"float\", \"default\": [0.5, 0, 0, 0]}"},
        {"Int is a float property", WithProperties("_I (\"I\", Int) = 3"), first,
         "{\"kind\": \"float\", \"default\": [3, 0, 0, 0]}"},
        {"range", WithProperties("_R (\"R\", Range(0.01, 2)) = 1"), first,
         "{\"kind\": \"range\", \"default\": [1, 0.01, 2, 0]}"},
        {"texture", WithProperties("_MainTex (\"Base\", 2D) = \"white\" { }"), "properties/0",
         "{\"name\": \"_MainTex\", \"description\": \"Base\", \"attributes\": [], \"kind\": \"texture\", "
         "\"flags\": 0, \"default\": [0, 0, 0, 0], \"textureMatrixName\": \"\", \"defaultTextureName\": \"white\", "
         "\"textureDimension\": 2, \"texGen\": 0}"},
        {"texture options; the property's dimension wins",
         WithProperties("_Cube (\"Reflection\", Cube) = \"\" { TexGen CubeReflect Matrix [_Rot] 3D LightmapMode }"),
         first,
         "{\"kind\": \"texture\", \"defaultTextureName\": \"\", \"textureDimension\": 4, \"texGen\": 4, "
         "\"textureMatrixName\": \"_Rot\"}"},
        {"texture without options",
         WithProperties("_Vol (\"Volume\", 3D) = \"black\"\n}\nSubShader { Pass { }"), first,
         "{\"kind\": \"texture\", \"defaultTextureName\": \"black\", \"textureDimension\": 3}"},
        {"flag attributes", WithProperties("[HideInInspector] [Toggle(FOO)] _T (\"T\", Float) = 0"), first,
         "{\"flags\": 1, \"attributes\": [\"Toggle(FOO)\"]}"},
        {"flag attributes ignore case",
         WithProperties("[perrendererdata] [Header(A b)] [hideininspector] [Space] _T (\"T\", Float) = 0"), first,
         "{\"flags\": 3, \"attributes\": [\"Header(A b)\", \"Space\"]}"},
        {"properties in text order",
         WithProperties("_A (\"A\", Float) = 1 _B (\"B\", Color) = (0, 0, 0, 0) _C (\"C\", Any) = \"\" { }"),
         "properties/2/name", "\"_C\""},
    });
}

namespace
{
std::string ProgramBlock(const std::string& kind, const std::string& subPrograms)
{
    return "Program \"" + kind + "\" {\n" + subPrograms + "\n}";
}

// Each entry's text differs, so the texts that remain tell which entries were kept. The names
// include one with the trailing space and the same one without it, plus an entry with no name at
// all.
const char kThreeSubPrograms[] = "SubProgram \"opengl \" { \"gl\" }\n"
                                 "SubProgram \"gles \" { \"es2\" }\n"
                                 "SubProgram { \"unnamed\" }\n"
                                 "SubProgram \"gles3 \" { \"es3\" }\n"
                                 "SubProgram \"gles\" { \"es2 without the space\" }";

// The texts of the pass's programs of one kind, in order.
std::string ProgramTexts(const Parsed& parsed, const char* kind)
{
    const JSONValue* list = At(parsed.tree, PassPath("programs/") + kind);
    // "none" means the pass has no list for this kind. A list whose sub-programs were all skipped
    // gives an empty string instead, so the two cases stay apart.
    if (list == nullptr)
        return "none";
    std::string texts;
    for (size_t i = 0; i < list->Size(); ++i)
        texts += (i > 0 ? "," : "") + (*list)[i].Find("text")->GetText();
    return texts;
}
} // namespace

// Skipping a sub-program must not disturb the order of those that stay, so the expected texts are
// in text order. The entry without a name appears in each expected list.
TEST(ShaderParser, SubProgramsAreKeptForTheRendererOnly)
{
    struct FilterCase
    {
        int32_t renderer;
        const char* expected;
    };
    // Renderer 8 takes "gles " but not "gles", so the trailing space counts there, while 11 and 16
    // take both. Renderer 0 takes "opengl " and 10 none of the named entries.
    const FilterCase cases[] = {
        {kGLES20, "es2,unnamed"},
        {kGLES30, "gl,es2,unnamed,es3,es2 without the space"},
        {16, "gl,es2,unnamed,es3,es2 without the space"},
        {0, "gl,unnamed"},
        {10, "unnamed"},
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        const std::unique_ptr<Parsed> parsed = Parse(InPass(ProgramBlock("vp", kThreeSubPrograms)), c.renderer);
        ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
        EXPECT_EQ(ProgramTexts(*parsed, "vp"), c.expected);
    }
}

// These faults in a program block are reported without stopping the parse, so the shader must
// exist even where errors are expected. A block with no sub-programs still fills its slot with an
// empty list, unlike an absent block, which leaves no member.
TEST(ShaderParser, ProgramBlocksFillTheirSlots)
{
    struct SlotCase
    {
        const char* name;
        std::string text;
        std::string expectedPrograms; // the pass's programs, compact
        std::string expectedErrors;
    };
    // Builds the JSON of a sub-program that has a text and nothing else, so the whole comparison
    // also shows that the other fields are empty.
    const auto textOnly = [](const char* text) {
        return std::string("{\"text\": \"") + text +
               "\", \"channels\": {\"bindings\": [], \"targetMask\": \"0x00000000\", \"sourceMask\": "
               "\"0x00000000\"}, \"keywordMask\": \"0x0000000000000000\", \"vectors\": [], \"matrices\": [], "
               "\"textures\": [], \"buffers\": [], \"constantBuffers\": [], \"constantBufferBindings\": []}";
    };
    const SlotCase cases[] = {
        {"every kind", InPass(ProgramBlock("vp", "SubProgram { \"v\" }") + ProgramBlock("fp", "SubProgram { \"f\" }") +
                              ProgramBlock("gp", "") + ProgramBlock("hp", "") + ProgramBlock("dp", "")),
         "{\"vp\": [" + textOnly("v") + "], \"fp\": [" + textOnly("f") + "], \"gp\": [], \"hp\": [], \"dp\": []}",
         ""},
        {"an unknown kind is reported and dropped",
         InPass("\n" + ProgramBlock("xx", "SubProgram { \"x\" }") + "\nZWrite Off"), "{}",
         "Shader program had errors@7"},
        {"a second program of a kind is reported and wins",
         InPass(ProgramBlock("vp", "SubProgram { \"first\" }") + "\n" + ProgramBlock("vp", "SubProgram { \"second\" }")),
         "{\"vp\": [" + textOnly("second") + "]}", "Shader program of type 'vp' already exists@9"},
        {"kinds are exact", InPass(ProgramBlock("VP", "")), "{}", "Shader program had errors@6"},
        {"a program outside a pass is cleared by the next pass",
         InSubShader(ProgramBlock("vp", "SubProgram { \"lost\" }") + "\nPass { }"), "{}", ""},
        {"the last text of a sub-program wins", InPass(ProgramBlock("fp", "SubProgram { \"a\" \"b\" }")),
         "{\"fp\": [" + textOnly("b") + "]}", ""},
    };
    for (const SlotCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Parsed> parsed = Parse(c.text);
        ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
        // Checked after the shader and separately from the programs, since a block can be reported
        // and still take effect, as the second vp block does.
        EXPECT_EQ(ErrorsText(parsed->errors), c.expectedErrors);
        const JSONValue* programs = At(parsed->tree, PassPath("programs"));
        ASSERT_NE(programs, nullptr);
        EXPECT_EQ(Compact(*programs), CompactText(c.expectedPrograms));
    }
}

// Covers each item a sub-program can hold here, with and without its optional numbers. Left out,
// the component count of a Vector and the row count of a matrix are 4. A texture's sampler is the
// given 5 for _MainTex and otherwise equals the index, as for _Bump with 1 and 1; _Cube, which
// gives neither number, gets 2 for both.
TEST(ShaderParser, SubProgramItemsFillTheProgram)
{
    // Order matters for the last three items: a matrix or vector after ConstBuffer goes into that
    // buffer and not into the program's own lists. The earlier ones, from _F to _MH2, therefore
    // have to come before it.
    const std::string items = "Bind \"vertex\" Vertex\n"
                              "Bind \"texcoord\" texcoord3\n"
                              "Bind \"color\" normal\n" // not validated
                              "Float 2 [_F]\n"
                              "Vector 0 [_Color]\n"
                              "Vector 1 [_V3] 3\n"
                              "ScalarInt 3 [_I]\n"
                              "VectorInt 4 [_I2] 2\n"
                              "ScalarBool 5 [_B]\n"
                              "VectorBool 6 [_B3] 3\n"
                              "ScalarHalf 7 [_H]\n"
                              "VectorHalf 8 [_H4] 4\n"
                              "ScalarShort 9 [_S]\n"
                              "VectorShort 10 [_S2] 2\n"
                              "Matrix 0 [glstate_matrix_mvp]\n"
                              "Matrix 4 [_M3] 3\n"
                              "MatrixHalf 8 [_MH]\n"
                              "MatrixHalf 12 [_MH2] 2\n"
                              "SetBuffer 2 [_Buf]\n"
                              "BindCB \"Globals\" 1\n"
                              "\"program text\"\n"
                              "SetTexture 3 [_MainTex] 2D 5\n"
                              "SetTexture 1 [_Bump] 2D\n"
                              "SetTexture [_Cube] Cube\n"
                              "ConstBuffer \"Globals\" 64\n"
                              "Matrix 0 [_InBuffer]\n"
                              "Vector 64 [_InBufferToo] 2\n";
    const std::unique_ptr<Parsed> parsed = Parse(InPass(ProgramBlock("vp", "SubProgram \"gles \" {\n" + items + "}")),
                                                 kGLES20);
    ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
    const JSONValue* program = At(parsed->tree, PassPath("programs/vp/0"));
    ASSERT_NE(program, nullptr);
    // Compared whole, so an item stored in two places or in the wrong list fails. Bindings are
    // again ordered by target: targets 1, 3 and 8 give mask 0x0000010A, and sources 0, 2 and 3
    // give 0x0000000D, although texcoord comes before color in the text.
    EXPECT_EQ(Compact(*program),
              CompactText("{\"text\": \"program text\", "
                          "\"channels\": {\"bindings\": [[0, 1], [2, 3], [3, 8]], \"targetMask\": \"0x0000010A\", "
                          "\"sourceMask\": \"0x0000000D\"}, "
                          "\"keywordMask\": \"0x0000000000000000\", "
                          "\"vectors\": [{\"name\": \"_F\", \"type\": 0, \"index\": 2, \"components\": 1}, "
                          "{\"name\": \"_Color\", \"type\": 0, \"index\": 0, \"components\": 4}, "
                          "{\"name\": \"_V3\", \"type\": 0, \"index\": 1, \"components\": 3}, "
                          "{\"name\": \"_I\", \"type\": 1, \"index\": 3, \"components\": 1}, "
                          "{\"name\": \"_I2\", \"type\": 1, \"index\": 4, \"components\": 2}, "
                          "{\"name\": \"_B\", \"type\": 2, \"index\": 5, \"components\": 1}, "
                          "{\"name\": \"_B3\", \"type\": 2, \"index\": 6, \"components\": 3}, "
                          "{\"name\": \"_H\", \"type\": 3, \"index\": 7, \"components\": 1}, "
                          "{\"name\": \"_H4\", \"type\": 3, \"index\": 8, \"components\": 4}, "
                          "{\"name\": \"_S\", \"type\": 4, \"index\": 9, \"components\": 1}, "
                          "{\"name\": \"_S2\", \"type\": 4, \"index\": 10, \"components\": 2}], "
                          "\"matrices\": [{\"name\": \"glstate_matrix_mvp\", \"type\": 0, \"index\": 0, \"rows\": 4}, "
                          "{\"name\": \"_M3\", \"type\": 0, \"index\": 4, \"rows\": 3}, "
                          "{\"name\": \"_MH\", \"type\": 3, \"index\": 8, \"rows\": 4}, "
                          "{\"name\": \"_MH2\", \"type\": 3, \"index\": 12, \"rows\": 2}], "
                          "\"textures\": [{\"name\": \"_MainTex\", \"index\": 3, \"sampler\": 5, \"dimension\": 2}, "
                          "{\"name\": \"_Bump\", \"index\": 1, \"sampler\": 1, \"dimension\": 2}, "
                          "{\"name\": \"_Cube\", \"index\": 2, \"sampler\": 2, \"dimension\": 4}], "
                          "\"buffers\": [{\"name\": \"_Buf\", \"index\": 2}], "
                          "\"constantBuffers\": [{\"name\": \"Globals\", "
                          "\"matrices\": [{\"name\": \"_InBuffer\", \"type\": 0, \"index\": 0, \"rows\": 4}], "
                          "\"vectors\": [{\"name\": \"_InBufferToo\", \"type\": 0, \"index\": 64, \"components\": 2}], "
                          "\"byteSize\": 64}], "
                          "\"constantBufferBindings\": [{\"name\": \"Globals\", \"index\": 1}]}"));
    EXPECT_EQ(ErrorsText(parsed->errors), "");

    // A skipped sub-program reads the same items and keeps nothing.
    const std::unique_ptr<Parsed> skipped =
        Parse(InPass(ProgramBlock("vp", "SubProgram \"d3d9 \" {\n" + items + "}")), kGLES20);
    // The parse must succeed, which shows that a skipped sub-program still goes through the full
    // grammar.
    ASSERT_NE(skipped->shader, nullptr) << ErrorsText(skipped->errors);
    // The kind keeps its empty list: the block was read, and only its single sub-program was left
    // out.
    EXPECT_EQ(Compact(*At(skipped->tree, PassPath("programs"))), "{\"vp\":[]}");
}

// Both vectors use index 0, so only their names tell them apart, and each must be found in one
// list alone. This reads the structs directly and so does not depend on the JSON writer.
TEST(ShaderParser, AVectorAfterAConstantBufferGoesIntoIt)
{
    const std::unique_ptr<Parsed> parsed = Parse(
        InPass(ProgramBlock("vp", "SubProgram { Vector 0 [_Own] ConstBuffer \"CB\" 16 Vector 0 [_InCB] }")));
    ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
    const auto& pass = static_cast<const ParserPass&>(*parsed->shader->subShaders[0]->passes[0]);
    // Slot 1 holds the vp programs. The slot is a pointer and has to be checked before the list
    // behind it is used.
    ASSERT_NE(pass.programs[1], nullptr);
    ASSERT_EQ(pass.programs[1]->size(), 1u);
    const ParserProgram& program = *(*pass.programs[1])[0];
    ASSERT_EQ(program.vectorParams.size(), 1u);
    EXPECT_EQ(program.vectorParams[0].name, "_Own");
    ASSERT_EQ(program.constantBuffers.size(), 1u);
    EXPECT_EQ(program.constantBuffers[0].byteSize, 16);
    ASSERT_EQ(program.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(program.constantBuffers[0].vectorParams[0].name, "_InCB");
}

// The keyword bits depend on which keywords the process registered before, so the expected mask is
// computed through the registry and not written as a number.
TEST(ShaderParser, KeywordsSetTheirRegistryBits)
{
    const std::unique_ptr<Parsed> parsed = Parse(
        InPass(ProgramBlock("fp", "SubProgram { Keywords { \"POINT\" \"PARSER_TEST_KEYWORD\" } \"t\" }")));
    ASSERT_NE(parsed->shader, nullptr) << ErrorsText(parsed->errors);
    const auto& pass = static_cast<const ParserPass&>(*parsed->shader->subShaders[0]->passes[0]);
    // Slot 2 holds the fp programs.
    ASSERT_NE(pass.programs[2], nullptr);
    // The shifted one is 64 bits wide because the mask is; shifting a plain int by 32 or more
    // would be undefined.
    const uint64_t expected = (uint64_t{1} << GetShaderKeywordIndex("POINT")) |
                              (uint64_t{1} << GetShaderKeywordIndex("PARSER_TEST_KEYWORD"));
    EXPECT_EQ((*pass.programs[2])[0]->keywordMask, expected);

    // Once the registry is full, a new keyword adds no bit.
    for (int32_t i = 0; GetShaderKeywordCount() < kMaxShaderKeywords; ++i)
        GetShaderKeywordIndex("PARSER_FILLER_" + std::to_string(i));
    const std::unique_ptr<Parsed> full =
        Parse(InPass(ProgramBlock("fp", "SubProgram { Keywords { \"ONE_TOO_MANY\" } }")));
    // Running out of keyword bits does not fail the parse: the sub-program is kept, with an empty
    // mask.
    ASSERT_NE(full->shader, nullptr);
    EXPECT_EQ((*static_cast<const ParserPass&>(*full->shader->subShaders[0]->passes[0]).programs[2])[0]->keywordMask,
              0u);
    // The registry outlives a parse, so the filler names are cleared for the tests that run later
    // in the same process. It must come after the last lookup and parse of this test.
    CleanupShaderKeywordRegistry();
}

// Three of the five pairs are refused, and the shader must still come back: vertex to texcoord,
// normal to color and tangent to normal. The refused ones sit before, between and after the
// accepted ones, so skipping one must not end the block.
TEST(ShaderParser, InvalidChannelBindingsAreReportedAndSkipped)
{
    const std::unique_ptr<Parsed> parsed =
        Parse(InPass("BindChannels { Bind \"vertex\", texcoord Bind \"texcoord\", texcoord0 "
                     "Bind \"normal\", color Bind \"unknown\", attr3 Bind \"tangent\", normal }"));
    ASSERT_NE(parsed->shader, nullptr);
    EXPECT_EQ(ErrorsText(parsed->errors),
              "Invalid channel binding (0 to 4)@0; Invalid channel binding (1 to 2)@0; "
              "Invalid channel binding (5 to 3)@0");
    // The valid pair sets target bit 5 and source bit 3. An unknown name (-1) may feed an attribute, but an
    // unbound source is not merged into the state.
    EXPECT_EQ(Compact(*At(parsed->tree, PassPath("channels"))),
              CompactText("{\"bindings\": [[3, 5]], \"targetMask\": \"0x00000020\", "
                          "\"sourceMask\": \"0x00000008\"}"));
}

namespace
{
// A text that must fail, with its complete error list. The list is compared as one string, so an
// additional message fails the case as much as a missing one.
struct FailureCase
{
    const char* name;
    std::string text;
    std::string expectedErrors;
};

// Each stops inside a different production, so a failed parse has records of every kind to free.
std::vector<FailureCase> FailureCases()
{
    return {
        {"empty text", "", "Parse error: syntax error@1"},
        {"no closing brace", "Shader \"x\" {", "Parse error: syntax error@1"},
        {"text after the shader", InShader("") + "Shader", "Parse error: syntax error@4"},
        {"no name", "Shader { }", "Parse error: syntax error@1"},
        {"state after SetTexture", "Shader \"x\" {\nSubShader {\nPass {\nSetTexture [_A] { }\nZWrite Off\n}\n}\n}",
         "Parse error: syntax error@5"},
        {"state after a stage without a block", "Shader \"x\" {\nSubShader {\nPass {\nSetTexture [_A]\nZWrite Off\n}\n}\n}",
         "Parse error: syntax error@5"},
        {"state after the last pass", "Shader \"x\" {\nSubShader {\nPass { }\nZWrite Off }\n}",
         "Parse error: syntax error@4"},
        {"subshader without a pass", InSubShader("ZWrite Off"), "Parse error: syntax error@4"},
        {"in properties after a texture with options",
         WithProperties("[A] _T (\"T\", 2D) = \"white\" { TexGen SphereMap Matrix [_M] }\n[B] _U (\"U\", Range(0, 1)) = "),
         "Parse error: syntax error@5"},
        {"in a property's attributes", WithProperties("_A (\"A\", Float) = 1\n[Header(x)] [Space] }"),
         "Parse error: syntax error@4"},
        {"in a vector default", WithProperties("_V (\"V\", Vector) = (1, 2)"), "Parse error: syntax error@3"},
        {"in a Material block", InPass("Material { Diffuse (1, [_G], 0) Ambient [_A] Emission ( }"),
         "Parse error: syntax error@4"},
        {"in a Fog block", InPass("Fog { Color (1, 1, 1, 1) Range 1, }"), "Parse error: syntax error@4"},
        {"in a Stencil block", InPass("Stencil { Ref [_R] Comp Always Pass }"), "Parse error: syntax error@4"},
        {"in Tags", InPass("Tags { \"A\" = \"B\" \"C\" = }"), "Parse error: syntax error@4"},
        {"in BindChannels", InPass("BindChannels { Bind \"vertex\", vertex Bind \"normal\" }"),
         "Parse error: syntax error@4"},
        {"in a combiner", InPass("SetTexture [_A] { ConstantColor [_C] Combine texture * primary, texture + }"),
         "Parse error: syntax error@4"},
        {"after stages", InPass("SetTexture [_A] { Combine texture } SetTexture [_B] Matrix"),
         "Parse error: syntax error@4"},
        {"in a sub-program", InPass(ProgramBlock("vp", "SubProgram \"gles \" { \"text\" Keywords { \"A\" \"B\" } "
                                                       "ConstBuffer \"cb\" 16 Vector 0 [_V] SetTexture 0 [_T] }")),
         "Parse error: syntax error@5"},
        {"in a skipped sub-program", InPass(ProgramBlock("vp", "SubProgram \"d3d9 \" { \"text\" Vector 0 }")),
         "Parse error: syntax error@5"},
        {"after programs", InPass(ProgramBlock("vp", "SubProgram { \"a\" }") + ProgramBlock("fp", "SubProgram { \"b\" } Bind")),
         "Parse error: syntax error@7"},
        {"in a grab pass", InSubShader("GrabPass { Name \"g\" Tags { \"A\" = \"B\" } \"_T\" ZWrite }"),
         "Parse error: syntax error@3"},
        {"after subshaders in a category",
         InShader("Category { Tags { \"A\" = \"B\" } SubShader { Pass { } } SubShader { UsePass \"x\" } ZWrite Off }"),
         "Parse error: syntax error@2"},
        {"in a dependency", InShader("Fallback \"F\" Dependency \"A\" = }"), "Parse error: syntax error@2"},
        {"a lexical error ends the input",
         InShader("Properties { _A (\"A\", Float) = 1 }\n/* not closed"),
         "Parse error: Block comment not closed (EOF in comment)@5; Parse error: syntax error@5"},
    };
}
} // namespace

// Parse also checks for leftover token texts, so each case tests the cleanup at its own stopping
// point.
TEST(ShaderParser, AFailedParseGivesOneSyntaxErrorAndNoTree)
{
    for (const FailureCase& c : FailureCases())
    {
        SCOPED_TRACE(c.name);
        // Renderer 8 keeps "gles " and skips "d3d9 ", so one sub-program case fails while items
        // are being stored and the other while they are only read.
        const std::unique_ptr<Parsed> parsed = Parse(c.text, kGLES20);
        EXPECT_EQ(parsed->shader, nullptr);
        EXPECT_EQ(ErrorsText(parsed->errors), c.expectedErrors);
    }
}

// Each open Category adds to the parser's stack until its brace closes, so nesting depth alone
// decides the result.
TEST(ShaderParser, NestingPastTheStackLimitExhaustsMemory)
{
    std::string text = "Shader \"deep\" {\n";
    for (int i = 0; i < 4000; ++i)
        text += "Category { ";
    const std::unique_ptr<Parsed> parsed = Parse(text);
    EXPECT_EQ(parsed->shader, nullptr);
    EXPECT_EQ(ErrorsText(parsed->errors), "Parse error: memory exhausted@2");

    // Deep nesting short of the limit parses, its stacks moved off the call's own.
    std::string nested = "Shader \"deep\" {\n";
    // Each level sets ZWrite Off, so the value has to come through a thousand scopes to reach the
    // pass.
    for (int i = 0; i < 1000; ++i)
        nested += "Category { ZWrite Off ";
    nested += "SubShader { Pass { } }";
    // The count must match the loop that opened the categories, or the text would fail for its
    // braces and say nothing about depth.
    for (int i = 0; i < 1000; ++i)
        nested += " }";
    nested += "\n}";
    const std::unique_ptr<Parsed> deep = Parse(nested);
    ASSERT_NE(deep->shader, nullptr) << ErrorsText(deep->errors);
    // The default is 1, so 0 can only come from the categories. This shows that the inherited
    // states were still right at that depth.
    EXPECT_EQ(Compact(*At(deep->tree, PassPath("zWrite"))), "0");
}

// Cuts the text after each character, which also stops the parse in the middle of names, numbers
// and strings. A construct added to the text is covered at all its cut points without further
// cases.
TEST(ShaderParser, EveryTruncationOfAWholeShaderFailsCleanly)
{
    // A text that uses every block; each of its prefixes stops the parse at another point.
    const std::string text = InShader("Properties {\n[HideInInspector] _Color (\"C\", Color) = (1, 1, 1, 1)\n"
                                            "_MainTex (\"T\", 2D) = \"white\" { TexGen EyeLinear }\n"
                                            "_R (\"R\", Range(0, 1)) = 0.5\n}\n"
                                            "Category {\nTags { \"Queue\" = \"Transparent\" } Blend SrcAlpha One\n"
                                            "SubShader {\nLOD 100 Cull Off\n"
                                            "Pass {\nName \"Base\" Material { Diffuse [_Color] } "
                                            "Fog { Mode Linear } Stencil { Ref 1 Comp Always }\n"
                                            "BindChannels { Bind \"vertex\", vertex }\n" +
                                            ProgramBlock("vp", "SubProgram \"gles \" { Keywords { \"K\" } "
                                                               "Vector 0 [_V] ConstBuffer \"c\" 4 Matrix 1 [_M] "
                                                               "\"text\" SetTexture 0 [_T] 2D }\n"
                                                               "SubProgram \"d3d9 \" { Float 0 [_F] \"skipped\" }") +
                                            "\nSetTexture [_MainTex] { Combine texture * primary, texture "
                                            "ConstantColor (1, 0, 0, 1) }\n}\n"
                                            "GrabPass { Name \"g\" }\nUsePass \"A/B\"\n}\n}\n"
                                            "Fallback \"F\", 1 Dependency \"D\" = \"S\" CustomEditor \"E\"");
    // The whole text must parse first. Without this, a mistake in the text would make the prefixes
    // fail for the wrong reason and the loop would still pass.
    const std::unique_ptr<Parsed> whole = Parse(text, kGLES20);
    ASSERT_NE(whole->shader, nullptr) << ErrorsText(whole->errors);
    // Starts at 0, the empty text, and stops before the full length, which was parsed above.
    for (size_t length = 0; length < text.size(); ++length)
    {
        SCOPED_TRACE(length);
        // A new list for each prefix, so that HasErrors cannot be satisfied by a message from an
        // earlier one.
        ShaderErrorList errors;
        // Calls the parser directly because no tree is needed. The rest of the text still lies
        // behind the prefix in the buffer, so the parser has to stop at the given length and not
        // at a terminating zero.
        const std::unique_ptr<ParserShader> shader = ParseShaderText(text.data(), length, kGLES20, errors);
        // Fatal, so the first prefix that leaves texts behind ends the test, and the trace names
        // its length.
        ASSERT_FALSE(LastShaderParseLeftTokenTexts());
        // Only the prefix without the last line break holds the whole shader; every other one fails.
        if (shader == nullptr)
        {
            // A null shader must come with an error, or a caller would have nothing to report.
            ASSERT_TRUE(errors.HasErrors());
        }
    }
}

// The name is kept outside the parse result and each parse replaces it, so it has to be read
// before the next one starts. The three parses below depend on their order.
TEST(ShaderParser, TheParsedShaderNameOutlivesTheParse)
{
    const std::unique_ptr<Parsed> parsed = Parse(InShader(""));
    // The name is available as written in the text, without the quotes.
    EXPECT_EQ(GetParsedShaderName(), "Test/Shader");
    // A failed parse keeps the name it read, and one that fails before the name clears it.
    const std::unique_ptr<Parsed> failed = Parse("Shader \"Broken\" { SubShader }");
    // SubShader with no block fails after the name was read, the point at which the new name has
    // already replaced "Test/Shader".
    EXPECT_EQ(failed->shader, nullptr);
    EXPECT_EQ(GetParsedShaderName(), "Broken");
    // "Broken" is still stored at this point, so an empty name afterwards shows that the parse
    // cleared it and did not merely leave it unset.
    const std::unique_ptr<Parsed> nameless = Parse("Shader {");
    EXPECT_EQ(GetParsedShaderName(), "");
}
