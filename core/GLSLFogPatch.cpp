// GLSLFogPatch: adds fog to a GLSL shader pair by editing its source text, and small GLSL text helpers.
#include "core/GLSLFogPatch.h"

#include <atomic>
#include <cstring>

namespace
{
// Read and written with relaxed order: the number stands alone, and no other data is published
// through it. While it is 0, HasRoomForFogVaryings answers false for any source.
std::atomic<int32_t> s_MaxVaryingCount{0};

// Versions above this one spell varyings "in" and "out".
constexpr int32_t kFogLastVaryingVersion = 149;

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The test does not
// depend on the locale, and negative char values simply fail it.
bool IsGLSLWhiteSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Returns source.size() when only white space is left, and returns an offset already past the end
// unchanged, so callers must test the result before indexing.
size_t SkipGLSLWhiteSpace(const std::string& source, size_t offset)
{
    while (offset < source.size() && IsGLSLWhiteSpace(source[offset]))
        ++offset;
    return offset;
}

// Text put at the top of each shader of a pair. The varyings must agree in name and type between
// the two strings, or the program will not link.
struct FogDeclarations
{
    const char* vertex;
    const char* fragment;
};

// Indexed [perVertex][inOutForms].
const FogDeclarations kFogDeclarations[2][2] = {
    {
        {"uniform highp vec4 _tavix_FogParams;\nvarying lowp float _tavix_FogVar;\n",
         "uniform lowp vec4 _tavix_FogColor;\nvarying lowp float _tavix_FogVar;\n"},
        {"uniform highp vec4 _tavix_FogParams;\nout lowp float _tavix_FogVar;\n",
         "uniform lowp vec4 _tavix_FogColor;\nin lowp float _tavix_FogVar;\n"},
    },
    {
        {"uniform highp vec4 _tavix_FogParams;\nuniform lowp vec4 _tavix_FogColor;\n"
         "varying lowp vec4 _tavix_FogColorPreMul;\nvarying lowp vec4 _tavix_FogVar;\n",
         "varying lowp vec4 _tavix_FogColorPreMul;\nvarying lowp vec4 _tavix_FogVar;\n"},
        {"uniform highp vec4 _tavix_FogParams;\nuniform lowp vec4 _tavix_FogColor;\n"
         "out lowp vec4 _tavix_FogColorPreMul;\nout lowp vec4 _tavix_FogVar;\n",
         "in lowp vec4 _tavix_FogColorPreMul;\nin lowp vec4 _tavix_FogVar;\n"},
    },
};

// Indexed [fogMode - 1][perVertex].
const char* const kFogComputations[3][2] = {
    {"  _tavix_FogVar = clamp (_tavix_FogParams.z * gl_Position.z + _tavix_FogParams.w, 0.0, 1.0);\n",
     "  _tavix_FogVar = vec4(clamp (_tavix_FogParams.z * gl_Position.z + _tavix_FogParams.w, 0.0, 1.0)); "
     "_tavix_FogVar.a = 1.0;\n"
     "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"},
    {"  float _patchFog = _tavix_FogParams.y * gl_Position.z;\n"
     "  _tavix_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
     "  float _patchFog = _tavix_FogParams.y * gl_Position.z;\n"
     "  _tavix_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tavix_FogVar.a = 1.0;\n"
     "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"},
    {"  float _patchFog = _tavix_FogParams.x * gl_Position.z;\n"
     "  _patchFog = _patchFog * _patchFog;\n"
     "  _tavix_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
     "  float _patchFog = _tavix_FogParams.x * gl_Position.z;\n"
     "  _patchFog = _patchFog * _patchFog;\n"
     "  _tavix_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tavix_FogVar.a = 1.0;\n"
     "  _tavix_FogColorPreMul = _tavix_FogColor * (vec4(1.0)-_tavix_FogVar);\n"},
};

// Fragment outputs in the order they are looked for; the first present one is the one fogged.
const char* const kFogFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
}

// Works by plain text search, in a fixed order: declarations first, then the fog factor in the
// vertex shader, then the redirected output and the blend in the fragment shader. Each offset used
// for an insertion is looked up after the earlier edits of the same text that could move it. The
// checks come between the edits, so a false return can leave either text partly changed.
bool PatchShaderFog(std::string& vertexSource, std::string& fragmentSource, int32_t fogMode, bool perVertex)
{
    // GLSL wants "#version" before everything else and "#extension" lines before other code, so
    // the declarations go after the leading directives.
    const size_t vertexStart = SkipPreprocessorLines(vertexSource, 0);
    const size_t fragmentStart = SkipPreprocessorLines(fragmentSource, 0);
    // One source decides the spelling for both shaders. Version 300 selects "in" and "out"; 100,
    // or a source without the directive (0), selects "varying".
    const int32_t version = perVertex ? GetGLSLVersion(vertexSource, 0) : GetGLSLVersion(fragmentSource, 0);
    const FogDeclarations& declarations = kFogDeclarations[perVertex ? 1 : 0][version > kFogLastVaryingVersion ? 1 : 0];
    vertexSource.insert(vertexStart, declarations.vertex);
    fragmentSource.insert(fragmentStart, declarations.fragment);

    size_t statementEnd = vertexSource.find("gl_Position");
    // The npos test has to come first; the call then moves statementEnd from the name to the place
    // behind its statement, where gl_Position has been assigned and its z can be read.
    if (statementEnd == std::string::npos || !FindStatementEnd(vertexSource, statementEnd))
        return false;
    // The range test keeps fogMode - 1 inside the three table rows. A factor of 1 means no fog and
    // 0 means fog colour only: in mode 2, with _tavix_FogParams.y = 0.5 and z = 2, it is exp2(-1)
    // = 0.5.
    if (fogMode >= kFogLinear && fogMode <= kFogExp2)
        vertexSource.insert(statementEnd, kFogComputations[fogMode - 1][perVertex ? 1 : 0]);

    const char* output = nullptr;
    // Priority follows the list, not the position in the text: a source holding both gl_FragColor
    // and gl_FragData[0] has gl_FragData[0] fogged.
    for (const char* candidate : kFogFragmentOutputs)
    {
        if (fragmentSource.find(candidate) != std::string::npos)
        {
            output = candidate;
            break;
        }
    }
    if (output == nullptr)
        return false;

    const size_t mainOffset = fragmentSource.find("main");
    const size_t brace = mainOffset == std::string::npos ? std::string::npos : fragmentSource.find('{', mainOffset);
    if (brace == std::string::npos)
        return false;
    // Shader code in main now writes to a local variable, which can be read back for the blend.
    // The insertion happens at brace + 1, so that offset is still right for the replacement; text
    // before it, such as a declaration of the output, keeps the real name.
    fragmentSource.insert(brace + 1, "\nlowp vec4 _patchFragColor;\n");
    ReplaceAllFrom(fragmentSource, output, "_patchFragColor", brace + 1);

    // The closing brace of main is the last one; the blend goes in one character before it.
    const size_t lastBrace = fragmentSource.rfind('}');
    // The test for 0 matters because lastBrace - 1 is unsigned and would wrap around.
    if (lastBrace == std::string::npos || lastBrace == 0)
        return false;
    // Has to be added after the replacement above, which would otherwise rename the real output in
    // this text too.
    std::string blend;
    // The vertex shader sets _tavix_FogVar.a to 1, which makes _tavix_FogColorPreMul.a 0, so alpha
    // comes through unchanged. The other branch gets the same result by mixing only rgb.
    if (perVertex)
        blend = std::string("\n  ") + output + " = _patchFragColor * _tavix_FogVar + _tavix_FogColorPreMul;\n";
    else
        blend = std::string("\n  _patchFragColor.rgb = mix (_tavix_FogColor.rgb, _patchFragColor.rgb, _tavix_FogVar); ") +
                output + " = _patchFragColor;\n";
    fragmentSource.insert(lastBrace - 1, blend);
    return true;
}

int32_t GetGLSLVersion(const std::string& source, size_t offset)
{
    offset = SkipGLSLWhiteSpace(source, offset);
    if (offset >= source.size() || source[offset] != '#')
        return 0;
    offset = SkipGLSLWhiteSpace(source, offset + 1);
    // The offset is at most source.size() here, so compare cannot throw; near the end it compares
    // a shorter piece, which does not match.
    if (source.compare(offset, 7, "version") != 0)
        return 0;
    offset = SkipGLSLWhiteSpace(source, offset + 7);
    int32_t version = 0;
    // Stops at the first character that is not a digit, so "#version 300 es" gives 300. The bound
    // keeps the result at or below 999999, so a long run of digits cannot overflow.
    while (offset < source.size() && source[offset] >= '0' && source[offset] <= '9' && version < 100000)
        version = version * 10 + (source[offset++] - '0');
    return version;
}

// Each round skips white space and then one directive up to its line break, which the next round
// takes as white space. "#version 100\n\nvoid" gives 14, the offset of "void"; a source of
// directives only gives its size.
size_t SkipPreprocessorLines(const std::string& source, size_t offset)
{
    for (;;)
    {
        offset = SkipGLSLWhiteSpace(source, offset);
        if (offset >= source.size() || source[offset] != '#')
            return offset;
        while (offset < source.size() && source[offset] != '\n' && source[offset] != '\r')
            ++offset;
    }
}

bool FindStatementEnd(const std::string& source, size_t& inOutOffset)
{
    const size_t semicolon = source.find(';', inOutOffset);
    if (semicolon == std::string::npos)
    {
        inOutOffset = source.size();
        return false;
    }
    size_t offset = semicolon + 1;
    // Only line breaks are passed, so text inserted here starts on a fresh line where there was
    // one, and the next statement keeps its indentation.
    while (offset < source.size() && (source[offset] == '\n' || source[offset] == '\r'))
        ++offset;
    inOutOffset = offset;
    return true;
}

void ReplaceAllFrom(std::string& text, const std::string& needle, const std::string& replacement, size_t offset)
{
    // An empty needle is found at every offset, so the loop below would not end.
    if (needle.empty())
        return;
    // Searching on behind the inserted text keeps a replacement that contains the needle from
    // being matched again without end.
    for (size_t found = text.find(needle, offset); found != std::string::npos;
         found = text.find(needle, found + replacement.size()))
        text.replace(found, needle.size(), replacement);
}

bool HasRoomForFogVaryings(const std::string& vertexSource)
{
    int32_t count = 0;
    for (size_t found = vertexSource.find("varying "); found != std::string::npos;
         found = vertexSource.find("varying ", found + 1))
        ++count;
    // Two is the larger need, that of the per-vertex form; the other form adds one varying. With a
    // limit of 8, a source with 6 passes and one with 7 does not.
    return count + 2 <= s_MaxVaryingCount.load(std::memory_order_relaxed);
}

void SetMaxVaryingCount(int32_t count)
{
    s_MaxVaryingCount.store(count, std::memory_order_relaxed);
}

int32_t GetMaxVaryingCount()
{
    return s_MaxVaryingCount.load(std::memory_order_relaxed);
}

bool IsArrayUniformName(const char* name, size_t length, int32_t arraySize, bool* outEndsWithIndex0)
{
    // The length test runs first and keeps memcmp from reading before the start of the name. A
    // bare "[0]" has no name in front and does not count.
    const bool endsWithIndex0 = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (outEndsWithIndex0 != nullptr)
        *outEndsWithIndex0 = endsWithIndex0;
    return endsWithIndex0 || arraySize > 1;
}
