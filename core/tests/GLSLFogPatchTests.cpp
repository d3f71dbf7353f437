// Tests of the GLSL fog patch and its source helpers: exact patched texts for every fog mode.
#include "core/GLSLFogPatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Checks PatchShaderFog by comparing whole patched sources with expected texts, then runs the
// smaller source helpers over tables of short inputs. The patch edits both strings in place and
// reports success as a bool, so the tests hand it fresh copies. The vertex source is kept in
// pieces that meet exactly where text is inserted: declarations go between head and body, the fog
// computation between body and tail. The limit on varyings is shared state, which its test saves
// and puts back.
const std::string kVertexHead = "#define SHADER_API_GLES 1\n";
// Has to end with the gl_Position statement and its line break, because the computation is
// expected directly after it.
const std::string kVertexBody =
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 _mvp;\n"
    "void main() {\n"
    "  gl_Position = _mvp * _glesVertex;\n";
// The statement after gl_Position shows that the fog code goes right behind the position, not at
// the end of main.
const std::string kVertexTail =
    "  gl_PointSize = 1.0;\n"
    "}\n";

// Writes the output twice, once whole and once through .a, so the patch has to redirect each use
// to _patchFragColor and blend only after the last one.
const std::string kFragment =
    "precision mediump float;\n"
    "uniform sampler2D _MainTex;\n"
    "varying highp vec2 xlv_TEXCOORD0;\n"
    "void main ()\n"
    "{\n"
    "  gl_FragColor = texture2D (_MainTex, xlv_TEXCOORD0);\n"
    "  gl_FragColor.a = 1.0;\n"
    "}\n";

// The fragment program after patching, for each of per-pixel and per-vertex fog.
const std::string kPerPixelFragment =
    "uniform lowp vec4 _tavix_FogColor;\n"
    "varying lowp float _tavix_FogVar;\n"
    "precision mediump float;\n"
    "uniform sampler2D _MainTex;\n"
    "varying highp vec2 xlv_TEXCOORD0;\n"
    "void main ()\n"
    "{\n"
    "lowp vec4 _patchFragColor;\n"
    "\n"
    "  _patchFragColor = texture2D (_MainTex, xlv_TEXCOORD0);\n"
    "  _patchFragColor.a = 1.0;\n"
    "  _patchFragColor.rgb = mix (_tavix_FogColor.rgb, _patchFragColor.rgb, _tavix_FogVar); "
    "gl_FragColor = _patchFragColor;\n"
    "\n"
    "}\n";
// The fragment needs one multiply and one add, since the vertex program has already scaled the fog
// colour. With a factor of 0.25 the result is colour * 0.25 + fog * 0.75. Alpha passes through
// unchanged: _tavix_FogVar.a is 1, which makes the alpha of _tavix_FogColorPreMul 0.
const std::string kPerVertexFragment =
    "varying lowp vec4 _tavix_FogColorPreMul;\n"
    "varying lowp vec4 _tavix_FogVar;\n"
    "precision mediump float;\n"
    "uniform sampler2D _MainTex;\n"
    "varying highp vec2 xlv_TEXCOORD0;\n"
    "void main ()\n"
    "{\n"
    "lowp vec4 _patchFragColor;\n"
    "\n"
    "  _patchFragColor = texture2D (_MainTex, xlv_TEXCOORD0);\n"
    "  _patchFragColor.a = 1.0;\n"
    "  gl_FragColor = _patchFragColor * _tavix_FogVar + _tavix_FogColorPreMul;\n"
    "\n"
    "}\n";

// The fog colour is not declared here because per-pixel fog mixes it in the fragment program.
const std::string kPerPixelVertexDeclarations =
    "uniform highp vec4 _tavix_FogParams;\n"
    "varying lowp float _tavix_FogVar;\n";
// Per-vertex fog multiplies the fog colour in the vertex program, so the uniform is declared here
// and the product travels in a second varying.
const std::string kPerVertexVertexDeclarations =
    "uniform highp vec4 _tavix_FogParams;\n"
    "uniform lowp vec4 _tavix_FogColor;\n"
    "varying lowp vec4 _tavix_FogColorPreMul;\n"
    "varying lowp vec4 _tavix_FogVar;\n";

// One mode and fog placement with the only text that varies by mode; declarations and fragment
// text depend on perVertex alone.
struct FogCase
{
    int32_t mode;
    bool perVertex;
    const char* computation;  // inserted after the gl_Position statement
};

// The factor is the share of the shaded colour that remains: 1 means no fog, 0 full fog. Mode 1 is
// linear in gl_Position.z, mode 2 is exp2(-d) and mode 3 is exp2(-d * d). For d = 2 that gives
// 0.25 in mode 2 and 0.0625 in mode 3. The per-vertex forms set alpha to 1 before deriving
// _tavix_FogColorPreMul, which depends on it.
const FogCase kFogCases[] = {
    {0, false, ""},
    {0, true, ""},
    {1, false, "  _tavix_FogVar = clamp (_tavix_FogParams.z * gl_Position.z + _tavix_FogParams.w, 0.0, 1.0);\n"},
    {1, true,
     "  _tavix_FogVar = vec4(clamp (_tavix_FogParams.z * gl_Position.z + _tavix_FogParams.w, 0.0, 1.0)); "
     "_tavix_FogVar.a = 1.0;\n"
     "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"},
    {2, false,
     "  float _patchFog = _tavix_FogParams.y * gl_Position.z;\n"
     "  _tavix_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"},
    {2, true,
     "  float _patchFog = _tavix_FogParams.y * gl_Position.z;\n"
     "  _tavix_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tavix_FogVar.a = 1.0;\n"
     "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"},
    {3, false,
     "  float _patchFog = _tavix_FogParams.x * gl_Position.z;\n"
     "  _patchFog = _patchFog * _patchFog;\n"
     "  _tavix_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"},
    {3, true,
     "  float _patchFog = _tavix_FogParams.x * gl_Position.z;\n"
     "  _patchFog = _patchFog * _patchFog;\n"
     "  _tavix_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tavix_FogVar.a = 1.0;\n"
     "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"},
    {7, false, ""},  // an unknown mode computes nothing
};

TEST(GLSLFogPatch, PatchesEachFogModeExactly)
{
    for (const FogCase& c : kFogCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.perVertex ? " per-vertex" : " per-pixel"));
        std::string vertex = kVertexHead + kVertexBody + kVertexTail;
        std::string fragment = kFragment;
        // Modes 0 and 7 must succeed too: they add no computation, yet the declarations and the
        // fragment changes are still made.
        ASSERT_TRUE(PatchShaderFog(vertex, fragment, c.mode, c.perVertex));
        const std::string& declarations = c.perVertex ? kPerVertexVertexDeclarations : kPerPixelVertexDeclarations;
        // The declarations follow the #define line, so leading preprocessor lines stay first in
        // the source.
        EXPECT_EQ(vertex, kVertexHead + declarations + kVertexBody + c.computation + kVertexTail);
        EXPECT_EQ(fragment, c.perVertex ? kPerVertexFragment : kPerPixelFragment);
    }
}

TEST(GLSLFogPatch, VersionComesFromTheVertexSourceOnlyForPerVertexFog)
{
    // The closing brace shares a line with the gl_Position statement, so there is no line break to
    // skip and the computation must start right after the semicolon, still inside main.
    const std::string vertexSource =
        "#version 300 es\n"
        "in vec4 _glesVertex;\n"
        "void main() {\n"
        "  gl_Position = _glesVertex;}\n";
    // Has no #version of its own, which shows where the patch takes the version from.
    const std::string fragmentSource =
        "out lowp vec4 _glesFragData[4];\n"
        "void main() {\n"
        "  _glesFragData[0] = vec4(1.0);\n"
        "}\n";

    std::string vertex = vertexSource;
    std::string fragment = fragmentSource;
    // The vertex source's version 300 selects out for the vertex varyings and in for the
    // fragment's, although the fragment source names no version.
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 1, true));
    EXPECT_EQ(vertex,
              "#version 300 es\n"
              "uniform highp vec4 _tavix_FogParams;\n"
              "uniform lowp vec4 _tavix_FogColor;\n"
              "out lowp vec4 _tavix_FogColorPreMul;\n"
              "out lowp vec4 _tavix_FogVar;\n"
              "in vec4 _glesVertex;\n"
              "void main() {\n"
              "  gl_Position = _glesVertex;"
              "  _tavix_FogVar = vec4(clamp (_tavix_FogParams.z * gl_Position.z + _tavix_FogParams.w, 0.0, 1.0)); "
              "_tavix_FogVar.a = 1.0;\n"
              "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"
              "}\n");
    // The output array keeps its declaration; inside main the write to element 0 goes to the
    // temporary, and the blended result is stored in that element at the end.
    EXPECT_EQ(fragment,
              "in lowp vec4 _tavix_FogColorPreMul;\n"
              "in lowp vec4 _tavix_FogVar;\n"
              "out lowp vec4 _glesFragData[4];\n"
              "void main() {\n"
              "lowp vec4 _patchFragColor;\n"
              "\n"
              "  _patchFragColor = vec4(1.0);\n"
              "  _glesFragData[0] = _patchFragColor * _tavix_FogVar + _tavix_FogColorPreMul;\n"
              "\n"
              "}\n");

    // Per pixel the fragment source has no directive, so the varying forms are used.
    vertex = vertexSource;
    // The first call changed both strings, so they are reset before being patched again.
    fragment = fragmentSource;
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 0, false));
    const std::string vertexStart =
        "#version 300 es\n"
        "uniform highp vec4 _tavix_FogParams;\n"
        "varying lowp float _tavix_FogVar;\n"
        "in vec4 _glesVertex;\n";
    const std::string fragmentStart =
        "uniform lowp vec4 _tavix_FogColor;\n"
        "varying lowp float _tavix_FogVar;\n"
        "out lowp vec4 _glesFragData[4];\n";
    // Mode 0 adds no computation, so comparing the beginnings is enough to check the declaration
    // keywords.
    EXPECT_EQ(vertex.substr(0, vertexStart.size()), vertexStart);
    EXPECT_EQ(fragment.substr(0, fragmentStart.size()), fragmentStart);
}

TEST(GLSLFogPatch, OnlyTheFirstListedFragmentOutputIsReplaced)
{
    std::string vertex = kVertexHead + kVertexBody + kVertexTail;
    // Uses both output names, and gl_FragData[0] is the one replaced. gl_FragColor keeps its name
    // even where it is read, and the fog is applied only to the value stored in gl_FragData[0].
    std::string fragment =
        "void main() {\n"
        "  gl_FragColor = vec4(0.5);\n"
        "  gl_FragData[0] = gl_FragColor;\n"
        "}\n";
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 2, false));
    EXPECT_EQ(fragment,
              "uniform lowp vec4 _tavix_FogColor;\n"
              "varying lowp float _tavix_FogVar;\n"
              "void main() {\n"
              "lowp vec4 _patchFragColor;\n"
              "\n"
              "  gl_FragColor = vec4(0.5);\n"
              "  _patchFragColor = gl_FragColor;\n"
              "  _patchFragColor.rgb = mix (_tavix_FogColor.rgb, _patchFragColor.rgb, _tavix_FogVar); "
              "gl_FragData[0] = _patchFragColor;\n"
              "\n"
              "}\n");
}

// A false result does not mean untouched strings: both sources already carry their declarations,
// even when the vertex source is the one that fails. A caller that wants to fall back to the
// unpatched program needs its own copies.
TEST(GLSLFogPatch, IncompleteSourcesFailWithTheDeclarationsInserted)
{
    struct Case
    {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    // Each row lacks one thing the patch searches for; the first two fail on the vertex source,
    // the other three on the fragment source.
    const Case cases[] = {
        {"no gl_Position", "void main() {\n  gl_PointSize = 1.0;\n}\n", "void main() { gl_FragColor = vec4(1.0); }\n"},
        {"no statement end", "void main() {\n  gl_Position = vec4(1.0)\n}\n",
         "void main() { gl_FragColor = vec4(1.0); }\n"},
        {"no fragment output", "void main() {\n  gl_Position = vec4(1.0);\n}\n", "void main() { discard; }\n"},
        {"no main", "void main() {\n  gl_Position = vec4(1.0);\n}\n", "gl_FragColor;\n"},
        {"no closing brace", "void main() {\n  gl_Position = vec4(1.0);\n}\n", "void main() { gl_FragColor = x;\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string vertex = c.vertex;
        std::string fragment = c.fragment;
        EXPECT_FALSE(PatchShaderFog(vertex, fragment, 1, false));
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(vertex.rfind(kPerPixelVertexDeclarations, 0), 0u);
        EXPECT_EQ(fragment.rfind("uniform lowp vec4 _tavix_FogColor;\nvarying lowp float _tavix_FogVar;\n", 0), 0u);
    }
}

TEST(GLSLFogPatch, GetGLSLVersionReadsALeadingDirective)
{
    struct Case
    {
        const char* source;
        size_t offset;
        int32_t expected;
    };
    // Blanks and line breaks may come before the directive, and blanks may follow the #. A comment
    // or another directive in front hides it. The result 0 covers both a missing directive and one
    // without a number.
    const Case cases[] = {
        {"#version 300 es\n", 0, 300},
        {" \t\r\n# version\t120\nvoid", 0, 120},
        {"abc#version 100", 3, 100},
        {"// comment\n#version 100\n", 0, 0},
        {"#versio 100", 0, 0},
        {"#version es", 0, 0},
        {"#define X 1\n#version 100\n", 0, 0},
        {"", 0, 0},
        {"#", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(GetGLSLVersion(c.source, c.offset), c.expected);
    }
}

TEST(GLSLFogPatch, SkipPreprocessorLinesStopsAtTheFirstOtherText)
{
    struct Case
    {
        const char* source;
        size_t offset;
        size_t expected;
    };
    // The result is an offset from the start of the source, not from the given offset. In the
    // first row the two directives take 13 and 12 characters and the two blanks bring it to 27. A
    // lone \r ends a line as well, and a directive without a line end runs to the end of the text.
    const Case cases[] = {
        {"#version 100\n#define A 1\n  void main", 0, 27},
        {"  x", 0, 2},
        {"#only", 0, 5},
        {"#a\r#b\r\nfoo", 0, 7},
        {"x\n#define A\ny", 1, 12},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(SkipPreprocessorLines(c.source, c.offset), c.expected);
    }
}

TEST(GLSLFogPatch, FindStatementEndSkipsTheSemicolonAndLineBreaks)
{
    struct Case
    {
        const char* source;
        size_t offset;
        bool expectedFound;
        size_t expectedOffset;
    };
    // The first row has its semicolon at 5 and three line break characters after it, giving 9.
    // Blanks are not skipped, so the third row stops at 6. Without a semicolon the offset ends at
    // the length of the text.
    const Case cases[] = {
        {"a = b;\n\r\nc", 0, true, 9},
        {"a;b;", 2, true, 4},
        {"a = b;  \nc", 0, true, 6},
        {"a = b", 0, false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // The offset is both input and output, so a copy is passed.
        size_t offset = c.offset;
        EXPECT_EQ(FindStatementEnd(c.source, offset), c.expectedFound);
        EXPECT_EQ(offset, c.expectedOffset);
    }
}

TEST(GLSLFogPatch, ReplaceAllFromGoesOnAfterEachReplacement)
{
    struct Case
    {
        const char* text;
        const char* needle;
        const char* replacement;
        size_t offset;
        const char* expected;
    };
    // The first row's replacement contains the needle, so searching inside inserted text would
    // never finish. An empty needle leaves the text alone, and matches before the offset are kept.
    const Case cases[] = {
        {"aXbXc", "X", "XX", 0, "aXXbXXc"},
        {"XaX", "X", "Y", 1, "XaY"},
        {"abab", "ab", "", 0, ""},
        {"abc", "", "Z", 0, "abc"},
        {"abc", "q", "Z", 0, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        ReplaceAllFrom(text, c.needle, c.replacement, c.offset);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(GLSLFogPatch, HasRoomForFogVaryingsCountsAgainstTheDeviceLimit)
{
    // The limit outlives this test, so it is restored below. The checks in between use EXPECT,
    // which does not return early and skip that.
    const int32_t previous = GetMaxVaryingCount();
    SetMaxVaryingCount(8);
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += "varying vec4 v" + std::to_string(i) + ";\n";
    // Six varyings plus the two that per-vertex fog adds exactly reach the limit of 8; a seventh
    // would make nine.
    EXPECT_TRUE(HasRoomForFogVaryings(six));
    EXPECT_FALSE(HasRoomForFogVaryings(six + "varying vec2 v6;\n"));
    EXPECT_TRUE(HasRoomForFogVaryings(six + "varying\tvec2 v6;\n"));  // only "varying " counts
    SetMaxVaryingCount(previous);
}

TEST(GLSLFogPatch, IsArrayUniformName)
{
    struct Case
    {
        const char* name;
        int32_t arraySize;
        bool expected;
        bool expectedEndsWithIndex0;
    };
    // Either a size above 1 or a trailing [0] makes a name an array, but the suffix needs at least
    // one character before it. Other indices such as [1] do not count.
    const Case cases[] = {
        {"_LightColor[0]", 1, true, true},
        {"_LightColors", 4, true, false},
        {"[0]", 1, false, false},
        {"a[0]", 1, true, true},
        {"_Color", 1, false, false},
        {"_Color[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // it unwritten.
        bool endsWithIndex0 = !c.expectedEndsWithIndex0;
        EXPECT_EQ(IsArrayUniformName(c.name, std::strlen(c.name), c.arraySize, &endsWithIndex0), c.expected);
        EXPECT_EQ(endsWithIndex0, c.expectedEndsWithIndex0);
        // The output pointer is optional, and the answer must be the same without it.
        EXPECT_EQ(IsArrayUniformName(c.name, std::strlen(c.name), c.arraySize, nullptr), c.expected);
    }
}
}
