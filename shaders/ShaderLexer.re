// ShaderLexer: the shader language's scanner: tokens, modes, line counting, comments and directives.
// re2c turns this file into the scanner; each mode is a condition with its own automaton. Within a mode the
// longest match wins and, at equal length, the rule written first, so keywords are listed before the common
// rules and a longer word (Passes) is an identifier.
#include "shaders/ShaderLexer.h"

#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"
#include "core/StringUtilities.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
/*!conditions:re2c*/

// #line keeps at most this many digits; later ones are read and dropped.
constexpr int kMaxLineDirectiveDigits = 255;

struct ShaderScanState
{
    // The text's copy followed by two NUL bytes, from BeginScan to EndScan. Every automaton stops at a NUL
    // and no rule reads past one, so a NUL byte ends the input wherever it stands.
    char* buffer = nullptr;
    const unsigned char* cursor = nullptr;
    int condition = yycInitial;
    int32_t line = 1;
    bool ended = true; // every further NextToken returns 0
    ShaderTokenValueType valueType = ShaderTokenValueType::kNone;
    BaseAllocator* tokenTexts = nullptr; // lent by the parse
    ShaderErrorList* errors = nullptr;   // lent by the parse
};

ShaderScanState gScan;

void AdvanceLine()
{
    // A #line can set the largest line; counting on from it stays there instead of overflowing.
    if (gScan.line < INT32_MAX)
        ++gScan.line;
}

int EndInput()
{
    gScan.ended = true;
    return 0;
}

int FailScan(const char* message)
{
    ReportParseError(message);
    return EndInput();
}

int Keyword(int kind)
{
    return kind;
}

int ValuedKeyword(int kind, int32_t value)
{
    shaderyylval.intValue = value;
    gScan.valueType = ShaderTokenValueType::kInt;
    return kind;
}

int TextToken(int kind, const unsigned char* begin, const unsigned char* end)
{
    const size_t length = static_cast<size_t>(end - begin);
    char* text = static_cast<char*>(gScan.tokenTexts->Allocate(length + 1, 16));
    if (text == nullptr)
        return FailScan("Out of memory for a token text");
    memcpy(text, begin, length);
    text[length] = '\0';
    shaderyylval.text = text;
    gScan.valueType = ShaderTokenValueType::kText;
    return kind;
}

int NumberToken(const unsigned char* begin)
{
    // The automaton took the longest run the conversion reads, so it stops at the token's end.
    shaderyylval.number = StringToFloat(reinterpret_cast<const char*>(begin), nullptr);
    gScan.valueType = ShaderTokenValueType::kNumber;
    return TOK_NUMBER;
}

int CharacterToken(unsigned char character)
{
    // Read as a signed byte: 0x80 and above are negative, which the parser takes as the end of the input.
    const int kind = static_cast<signed char>(character);
    if (kind <= 0)
        gScan.ended = true;
    return kind;
}

int32_t ColorMaskBits(const unsigned char* begin, const unsigned char* end)
{
    int32_t bits = 0;
    for (const unsigned char* at = begin; at != end; ++at)
    {
        switch (*at | 0x20)
        {
        case 'r': bits |= 8; break;
        case 'g': bits |= 4; break;
        case 'b': bits |= 2; break;
        case 'a': bits |= 1; break;
        default: break; // the digit 0
        }
    }
    return bits;
}

// The number that ends a word such as TexCoord3 or Attr12.
int32_t TrailingNumber(const unsigned char* begin, const unsigned char* end)
{
    const unsigned char* digits = end;
    while (digits != begin && digits[-1] >= '0' && digits[-1] <= '9')
        --digits;
    int32_t value = 0;
    for (; digits != end; ++digits)
        value = value * 10 + (*digits - '0');
    return value;
}

// The rest of a #line directive: spaces and tabs anywhere, digits, then one more character, consumed and not
// counted as a line break.
bool ReadLineDirective()
{
    int32_t value = 0;
    int digitCount = 0;
    for (;;)
    {
        const unsigned char character = *gScan.cursor;
        if (character == '\0')
        {
            FailScan("EOF in #LINE directive");
            return false;
        }
        ++gScan.cursor;
        if (character == ' ' || character == '\t')
            continue;
        if (character < '0' || character > '9')
            break;
        if (digitCount == kMaxLineDirectiveDigits)
            continue;
        ++digitCount;
        const int32_t digit = character - '0';
        value = value > (INT32_MAX - digit) / 10 ? INT32_MAX : value * 10 + digit;
    }
    gScan.line = value;
    return true;
}

// The rest of a #warning or #error directive: its text up to the line break goes to the error list unchanged.
bool ReadMessageDirective(bool warning)
{
    const char* notTerminated = warning ? "#warning not terminated" : "#error not terminated";
    while (*gScan.cursor == ' ' || *gScan.cursor == '\t')
        ++gScan.cursor;
    const unsigned char* begin = gScan.cursor;
    while (*gScan.cursor != '\0' && *gScan.cursor != '\n' && *gScan.cursor != '\r')
        ++gScan.cursor;
    if (*gScan.cursor == '\0' || gScan.cursor == begin)
    {
        FailScan(notTerminated);
        return false;
    }
    const std::string message(reinterpret_cast<const char*>(begin), static_cast<size_t>(gScan.cursor - begin));
    ++gScan.cursor; // the line break, not counted
    AddShaderError(*gScan.errors, message, gScan.line, warning);
    return true;
}

// After the opening mark: comments nest, and line breaks count as they do outside.
bool SkipBlockComment()
{
    size_t depth = 1;
    while (depth > 0)
    {
        const unsigned char* at = gScan.cursor;
        // at[1] is always readable: at[0] is inside the text, which two NUL bytes follow.
        switch (at[0])
        {
        case '\0':
            FailScan("Block comment not closed (EOF in comment)");
            return false;
        case '/':
            gScan.cursor += at[1] == '*' ? 2 : 1;
            depth += at[1] == '*' ? 1 : 0;
            break;
        case '*':
            gScan.cursor += at[1] == '/' ? 2 : 1;
            depth -= at[1] == '/' ? 1 : 0;
            break;
        case '\r':
            gScan.cursor += at[1] == '\n' ? 2 : 1;
            AdvanceLine();
            break;
        case '\n':
            gScan.cursor += at[1] == '\r' ? 2 : 1;
            AdvanceLine();
            break;
        default:
            ++gScan.cursor;
            break;
        }
    }
    return true;
}

/*!re2c
    re2c:define:YYCTYPE = "unsigned char";
    re2c:define:YYCURSOR = "gScan.cursor";
    re2c:define:YYMARKER = "marker";
    re2c:define:YYGETCONDITION = "gScan.condition";
    re2c:define:YYGETCONDITION:naked = 1;
    re2c:define:YYSETCONDITION = "gScan.condition = @@;";
    re2c:define:YYSETCONDITION:naked = 1;
    re2c:yyfill:enable = 0;
    re2c:indent:string = "    ";

    digit = [0-9];
    wordStart = [a-zA-Z_#];
    wordRest = [a-zA-Z0-9_#];
    bracketRest = [a-zA-Z0-9_# .(),];
    number = "-"? (digit+ ("." digit*)? | "." digit+);
    lineBreak = "\r\n" | "\n\r" | "\r" | "\n";
*/
} // namespace

int NextToken()
{
    if (gScan.ended)
        return 0;
    gScan.valueType = ShaderTokenValueType::kNone;
    const unsigned char* marker = nullptr;
    for (;;)
    {
        const unsigned char* start = gScan.cursor;
        (void)marker;
        /*!re2c
        // Keywords of group A.
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'properties' { return Keyword(TOK_PROPERTIES); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'range' { return Keyword(TOK_RANGE); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'bind' => ChannelValue { return Keyword(TOK_BIND); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'bindchannels' { return Keyword(TOK_BINDCHANNELS); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'tags' { return Keyword(TOK_TAGS); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'lod' { return Keyword(TOK_LOD); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'shader' { return Keyword(TOK_SHADER); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'subshader' { return Keyword(TOK_SUBSHADER); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'category' { return Keyword(TOK_CATEGORY); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'fallback' { return Keyword(TOK_FALLBACK); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'dependency' { return Keyword(TOK_DEPENDENCY); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'customeditor' { return Keyword(TOK_CUSTOMEDITOR); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'on' | 'true' { return Keyword(TOK_ON); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'off' | 'false' { return Keyword(TOK_OFF); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'separatespecular' { return Keyword(TOK_SEPARATESPECULAR); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'offset' { return Keyword(TOK_OFFSET); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'name' { return Keyword(TOK_NAME); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'zwrite' { return Keyword(TOK_ZWRITE); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'ztest' => CompareValue { return Keyword(TOK_ZTEST); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'alphatest' => CompareValue { return Keyword(TOK_ALPHATEST); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'fog' => FogBlock { return Keyword(TOK_FOG); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'stencil' => StencilBlock { return Keyword(TOK_STENCIL); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'colormask' => ColorMaskValue { return Keyword(TOK_COLORMASK); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'alphatomask' { return Keyword(TOK_ALPHATOMASK); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'cull' { return Keyword(TOK_CULL); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'front' { return ValuedKeyword(TOK_CULL_MODE, 1); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'back' { return ValuedKeyword(TOK_CULL_MODE, 2); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'material' { return Keyword(TOK_MATERIAL); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'ambient' { return Keyword(TOK_AMBIENT); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'diffuse' { return Keyword(TOK_DIFFUSE); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'specular' { return Keyword(TOK_SPECULAR); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'emission' { return Keyword(TOK_EMISSION); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'shininess' { return Keyword(TOK_SHININESS); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'blend' => Initial { return Keyword(TOK_BLEND); }
        // Blend factors; the constant-colour factors read as One and Zero.
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'zero' { return ValuedKeyword(TOK_BLEND_FACTOR, 0); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'one' { return ValuedKeyword(TOK_BLEND_FACTOR, 1); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'dstcolor' { return ValuedKeyword(TOK_BLEND_FACTOR, 2); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'srccolor' { return ValuedKeyword(TOK_BLEND_FACTOR, 3); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'oneminusdstcolor' { return ValuedKeyword(TOK_BLEND_FACTOR, 4); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'srcalpha' { return ValuedKeyword(TOK_BLEND_FACTOR, 5); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'oneminussrccolor' { return ValuedKeyword(TOK_BLEND_FACTOR, 6); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'dstalpha' { return ValuedKeyword(TOK_BLEND_FACTOR, 7); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'oneminusdstalpha' { return ValuedKeyword(TOK_BLEND_FACTOR, 8); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'srcalphasaturate' { return ValuedKeyword(TOK_BLEND_FACTOR, 9); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'oneminussrcalpha' { return ValuedKeyword(TOK_BLEND_FACTOR, 10); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'constantcolor' { return ValuedKeyword(TOK_BLEND_FACTOR, 1); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'constantalpha' { return ValuedKeyword(TOK_BLEND_FACTOR, 1); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'oneminusconstantcolor' { return ValuedKeyword(TOK_BLEND_FACTOR, 0); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'oneminusconstantalpha' { return ValuedKeyword(TOK_BLEND_FACTOR, 0); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'blendop' => Initial { return Keyword(TOK_BLENDOP); }
        // Blend operations.
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'add' { return ValuedKeyword(TOK_BLEND_OP, 0); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'sub' { return ValuedKeyword(TOK_BLEND_OP, 1); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'revsub' { return ValuedKeyword(TOK_BLEND_OP, 2); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'min' { return ValuedKeyword(TOK_BLEND_OP, 3); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'max' { return ValuedKeyword(TOK_BLEND_OP, 4); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalclear' { return ValuedKeyword(TOK_BLEND_OP, 5); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalset' { return ValuedKeyword(TOK_BLEND_OP, 6); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalcopy' { return ValuedKeyword(TOK_BLEND_OP, 7); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalcopyinverted' { return ValuedKeyword(TOK_BLEND_OP, 8); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalnoop' { return ValuedKeyword(TOK_BLEND_OP, 9); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalinvert' { return ValuedKeyword(TOK_BLEND_OP, 10); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicaland' { return ValuedKeyword(TOK_BLEND_OP, 11); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalnand' { return ValuedKeyword(TOK_BLEND_OP, 12); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalor' { return ValuedKeyword(TOK_BLEND_OP, 13); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalnor' { return ValuedKeyword(TOK_BLEND_OP, 14); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalxor' { return ValuedKeyword(TOK_BLEND_OP, 15); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalequiv' { return ValuedKeyword(TOK_BLEND_OP, 16); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalandreverse' { return ValuedKeyword(TOK_BLEND_OP, 17); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalandinverted' { return ValuedKeyword(TOK_BLEND_OP, 18); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalorreverse' { return ValuedKeyword(TOK_BLEND_OP, 19); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'logicalorinverted' { return ValuedKeyword(TOK_BLEND_OP, 20); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'colormaterial' => ColorMaterialValue { return Keyword(TOK_COLORMATERIAL); }
        // After Bind, Color names a vertex channel instead.
        <Initial,TexGenValue,CompareValue,ColorMaskValue> 'color' { return Keyword(TOK_COLOR); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'lighting' { return Keyword(TOK_LIGHTING); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'pass' => Initial { return Keyword(TOK_PASS); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'grabpass' => Initial { return Keyword(TOK_GRABPASS); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'usepass' => Initial { return Keyword(TOK_USEPASS); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'program' => Initial { return Keyword(TOK_PROGRAM); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'subprogram' => Initial { return Keyword(TOK_SUBPROGRAM); }
        <Initial,TexGenValue,ChannelValue,CompareValue,ColorMaskValue> 'gpuprogramid' { return Keyword(TOK_GPUPROGRAMID); }

        // Keywords of group B.
        <Initial,TextureBlock> 'settexture' => TextureBlock { return Keyword(TOK_SETTEXTURE); }
        <Initial,TextureBlock> '2d' => TextureBlock { return ValuedKeyword(TOK_TEXTURE_DIM, 2); }
        <Initial,TextureBlock> '3d' => TextureBlock { return ValuedKeyword(TOK_TEXTURE_DIM, 3); }
        <Initial,TextureBlock> 'cube' => TextureBlock { return ValuedKeyword(TOK_TEXTURE_DIM, 4); }
        <Initial,TextureBlock> 'rect' => TextureBlock { return ValuedKeyword(TOK_TEXTURE_DIM, 2); }
        <Initial,TextureBlock> 'any' => TextureBlock { return ValuedKeyword(TOK_TEXTURE_DIM, 5); }
        <Initial,TextureBlock> 'float' | 'int' { return Keyword(TOK_FLOAT); }
        <Initial,TextureBlock> 'vector' { return Keyword(TOK_VECTOR); }
        <Initial,TextureBlock> 'matrix' { return Keyword(TOK_MATRIX); }
        <Initial,TextureBlock> 'matrixhalf' { return Keyword(TOK_MATRIX_HALF); }
        <Initial,TextureBlock> 'keywords' { return Keyword(TOK_KEYWORDS); }
        <Initial,TextureBlock> 'constbuffer' { return Keyword(TOK_CONSTBUFFER); }
        <Initial,TextureBlock> 'bindcb' { return Keyword(TOK_BINDCB); }
        <Initial,TextureBlock> 'setbuffer' { return Keyword(TOK_SETBUFFER); }
        <Initial,TextureBlock> 'vectorint' { return Keyword(TOK_VECTOR_INT); }
        <Initial,TextureBlock> 'scalarint' { return Keyword(TOK_SCALAR_INT); }
        <Initial,TextureBlock> 'vectorbool' { return Keyword(TOK_VECTOR_BOOL); }
        <Initial,TextureBlock> 'scalarbool' { return Keyword(TOK_SCALAR_BOOL); }
        <Initial,TextureBlock> 'vectorhalf' { return Keyword(TOK_VECTOR_HALF); }
        <Initial,TextureBlock> 'scalarhalf' { return Keyword(TOK_SCALAR_HALF); }
        <Initial,TextureBlock> 'vectorshort' { return Keyword(TOK_VECTOR_SHORT); }
        <Initial,TextureBlock> 'scalarshort' { return Keyword(TOK_SCALAR_SHORT); }

        // A texture stage.
        <TextureBlock> 'bind' { return Keyword(TOK_BIND); }
        <TextureBlock> 'constantcolor' { return Keyword(TOK_CONSTANTCOLOR); }
        <TextureBlock> 'combine' { return Keyword(TOK_COMBINE); }
        <TextureBlock> 'previous' { return ValuedKeyword(TOK_COMBINE_SOURCE, 0); }
        <TextureBlock> 'texture' { return ValuedKeyword(TOK_COMBINE_SOURCE, 1); }
        <TextureBlock> 'constant' { return ValuedKeyword(TOK_COMBINE_SOURCE, 2); }
        <TextureBlock> 'primary' { return ValuedKeyword(TOK_COMBINE_SOURCE, 3); }
        <TextureBlock> 'previous alpha' { return ValuedKeyword(TOK_COMBINE_SOURCE, 4); }
        <TextureBlock> 'texture alpha' { return ValuedKeyword(TOK_COMBINE_SOURCE, 5); }
        <TextureBlock> 'constant alpha' { return ValuedKeyword(TOK_COMBINE_SOURCE, 6); }
        <TextureBlock> 'primary alpha' { return ValuedKeyword(TOK_COMBINE_SOURCE, 7); }
        <TextureBlock> 'one' { return Keyword(TOK_ONE); }
        <TextureBlock> 'double' { return Keyword(TOK_DOUBLE); }
        <TextureBlock> 'quad' { return Keyword(TOK_QUAD); }
        <TextureBlock> 'lerp' { return Keyword(TOK_LERP); }
        <TextureBlock> 'dot3' { return Keyword(TOK_DOT3); }
        <TextureBlock> 'dot3rgba' { return Keyword(TOK_DOT3RGBA); }
        <TextureBlock> 'lightmapmode' { return Keyword(TOK_LIGHTMAPMODE); }
        <TextureBlock> 'texgen' => TexGenValue { return Keyword(TOK_TEXGEN); }
        <TextureBlock> "}" => Initial { return '}'; }

        <TexGenValue> 'spheremap' => TextureBlock { return ValuedKeyword(TOK_TEXGEN_MODE, 1); }
        <TexGenValue> 'objectlinear' => TextureBlock { return ValuedKeyword(TOK_TEXGEN_MODE, 2); }
        <TexGenValue> 'eyelinear' => TextureBlock { return ValuedKeyword(TOK_TEXGEN_MODE, 3); }
        <TexGenValue> 'cubereflect' => TextureBlock { return ValuedKeyword(TOK_TEXGEN_MODE, 4); }
        <TexGenValue> 'cubenormal' => TextureBlock { return ValuedKeyword(TOK_TEXGEN_MODE, 5); }

        <ChannelValue> 'vertex' => Initial { return ValuedKeyword(TOK_CHANNEL, 1); }
        <ChannelValue> 'color' | 'color0' => Initial { return ValuedKeyword(TOK_CHANNEL, 2); }
        <ChannelValue> 'normal' => Initial { return ValuedKeyword(TOK_CHANNEL, 3); }
        <ChannelValue> 'texcoord' => Initial { return ValuedKeyword(TOK_CHANNEL, 4); }
        <ChannelValue> 'texcoord' [0-7] => Initial { return ValuedKeyword(TOK_CHANNEL, 5 + TrailingNumber(start, gScan.cursor)); }
        <ChannelValue> 'attr' ([0-9] | "1" [0-5]) => Initial { return ValuedKeyword(TOK_CHANNEL, 13 + TrailingNumber(start, gScan.cursor)); }

        <CompareValue> 'never' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 1); }
        <CompareValue> 'less' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 2); }
        <CompareValue> 'equal' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 3); }
        <CompareValue> 'lequal' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 4); }
        <CompareValue> 'greater' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 5); }
        <CompareValue> 'notequal' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 6); }
        <CompareValue> 'gequal' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 7); }
        <CompareValue> 'always' => Initial { return ValuedKeyword(TOK_COMPARE_FUNC, 8); }

        <ColorMaskValue> [rgbaRGBA0]+ => Initial { return ValuedKeyword(TOK_COLOR_MASK, ColorMaskBits(start, gScan.cursor)); }

        <FogBlock> 'color' { return Keyword(TOK_COLOR); }
        <FogBlock> 'mode' { return Keyword(TOK_MODE); }
        <FogBlock> 'density' { return Keyword(TOK_DENSITY); }
        <FogBlock> 'range' { return Keyword(TOK_RANGE); }
        <FogBlock> 'off' { return ValuedKeyword(TOK_FOG_MODE, 0); }
        <FogBlock> 'linear' { return ValuedKeyword(TOK_FOG_MODE, 1); }
        <FogBlock> 'exp' { return ValuedKeyword(TOK_FOG_MODE, 2); }
        <FogBlock> 'exp2' { return ValuedKeyword(TOK_FOG_MODE, 3); }
        <FogBlock> 'global' { return ValuedKeyword(TOK_FOG_MODE, -1); }
        <FogBlock> "}" => Initial { return '}'; }

        <StencilBlock> 'ref' { return Keyword(TOK_REF); }
        <StencilBlock> 'readmask' { return Keyword(TOK_READMASK); }
        <StencilBlock> 'writemask' { return Keyword(TOK_WRITEMASK); }
        <StencilBlock> 'comp' { return Keyword(TOK_COMP); }
        <StencilBlock> 'compfront' { return Keyword(TOK_COMP_FRONT); }
        <StencilBlock> 'compback' { return Keyword(TOK_COMP_BACK); }
        <StencilBlock> 'never' { return ValuedKeyword(TOK_COMPARE_FUNC, 1); }
        <StencilBlock> 'less' { return ValuedKeyword(TOK_COMPARE_FUNC, 2); }
        <StencilBlock> 'equal' { return ValuedKeyword(TOK_COMPARE_FUNC, 3); }
        <StencilBlock> 'lequal' { return ValuedKeyword(TOK_COMPARE_FUNC, 4); }
        <StencilBlock> 'greater' { return ValuedKeyword(TOK_COMPARE_FUNC, 5); }
        <StencilBlock> 'notequal' { return ValuedKeyword(TOK_COMPARE_FUNC, 6); }
        <StencilBlock> 'gequal' { return ValuedKeyword(TOK_COMPARE_FUNC, 7); }
        <StencilBlock> 'always' { return ValuedKeyword(TOK_COMPARE_FUNC, 8); }
        <StencilBlock> 'pass' { return Keyword(TOK_STENCIL_PASS); }
        <StencilBlock> 'fail' { return Keyword(TOK_STENCIL_FAIL); }
        <StencilBlock> 'zfail' { return Keyword(TOK_STENCIL_ZFAIL); }
        <StencilBlock> 'passfront' { return Keyword(TOK_PASS_FRONT); }
        <StencilBlock> 'failfront' { return Keyword(TOK_FAIL_FRONT); }
        <StencilBlock> 'zfailfront' { return Keyword(TOK_ZFAIL_FRONT); }
        <StencilBlock> 'passback' { return Keyword(TOK_PASS_BACK); }
        <StencilBlock> 'failback' { return Keyword(TOK_FAIL_BACK); }
        <StencilBlock> 'zfailback' { return Keyword(TOK_ZFAIL_BACK); }
        <StencilBlock> 'keep' { return ValuedKeyword(TOK_STENCIL_OP, 0); }
        <StencilBlock> 'zero' { return ValuedKeyword(TOK_STENCIL_OP, 1); }
        <StencilBlock> 'replace' { return ValuedKeyword(TOK_STENCIL_OP, 2); }
        <StencilBlock> 'incrsat' { return ValuedKeyword(TOK_STENCIL_OP, 3); }
        <StencilBlock> 'decrsat' { return ValuedKeyword(TOK_STENCIL_OP, 4); }
        <StencilBlock> 'invert' { return ValuedKeyword(TOK_STENCIL_OP, 5); }
        <StencilBlock> 'incrwrap' { return ValuedKeyword(TOK_STENCIL_OP, 6); }
        <StencilBlock> 'decrwrap' { return ValuedKeyword(TOK_STENCIL_OP, 7); }
        <StencilBlock> "}" => Initial { return '}'; }

        // Only the two values count here; everything else, line breaks included, is passed over uncounted.
        <ColorMaterialValue> 'emission' => Initial { return ValuedKeyword(TOK_COLOR_MATERIAL_MODE, 1); }
        <ColorMaterialValue> 'ambientanddiffuse' => Initial { return ValuedKeyword(TOK_COLOR_MATERIAL_MODE, 2); }
        <ColorMaterialValue> [\x00] { gScan.cursor = start; return EndInput(); }
        <ColorMaterialValue> * { continue; }

        // Rules of every other mode, in this order.
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> "[" wordStart bracketRest* "]" { return TextToken(TOK_BRACKET_NAME, start + 1, gScan.cursor - 1); }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> number { return NumberToken(start); }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> '#line' { if (!ReadLineDirective()) return 0; continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> '#warning' { if (!ReadMessageDirective(true)) return 0; continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> '#error' { if (!ReadMessageDirective(false)) return 0; continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> wordStart wordRest* { return TextToken(TOK_IDENTIFIER, start, gScan.cursor); }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> ["] [^"\x00]* ["]
        {
            for (const unsigned char* at = start + 1; at != gScan.cursor - 1; ++at)
                if (*at == '\n')
                    AdvanceLine();
            return TextToken(TOK_STRING, start + 1, gScan.cursor - 1);
        }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> [ \t]+ { continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> "//" [^\r\n\x00]* { continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> lineBreak { AdvanceLine(); continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> "/*" { if (!SkipBlockComment()) return 0; continue; }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> [\x00] { gScan.cursor = start; return EndInput(); }
        <Initial,TextureBlock,TexGenValue,FogBlock,StencilBlock,ChannelValue,CompareValue,ColorMaskValue> * { return CharacterToken(*start); }
        */
    }
}

void BeginScan(const char* text, size_t length, BaseAllocator& tokenTexts, ShaderErrorList& errors)
{
    EndScan();
    gScan.tokenTexts = &tokenTexts;
    gScan.errors = &errors;
    gScan.condition = yycInitial;
    gScan.line = 1;
    gScan.valueType = ShaderTokenValueType::kNone;
    gScan.buffer = length <= SIZE_MAX - 2
        ? static_cast<char*>(AllocWithLabel(length + 2, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory,
                                            __FILE__, __LINE__))
        : nullptr;
    if (gScan.buffer == nullptr)
    {
        FailScan("Out of memory for the shader text");
        return;
    }
    if (length > 0)
        memcpy(gScan.buffer, text, length);
    gScan.buffer[length] = '\0';
    gScan.buffer[length + 1] = '\0';
    gScan.cursor = reinterpret_cast<const unsigned char*>(gScan.buffer);
    gScan.ended = false;
}

void EndScan()
{
    FreeWithLabel(gScan.buffer, kMemShader);
    gScan.buffer = nullptr;
    gScan.cursor = nullptr;
    gScan.ended = true;
    // Both belong to the parse, which may end right after.
    gScan.tokenTexts = nullptr;
    gScan.errors = nullptr;
}

int32_t CurrentLine()
{
    return gScan.line;
}

ShaderTokenValueType LastTokenValueType()
{
    return gScan.valueType;
}

const char* CurrentScanModeName()
{
    switch (gScan.condition)
    {
    case yycInitial: return "Initial";
    case yycTextureBlock: return "TextureBlock";
    case yycTexGenValue: return "TexGenValue";
    case yycFogBlock: return "FogBlock";
    case yycStencilBlock: return "StencilBlock";
    case yycChannelValue: return "ChannelValue";
    case yycCompareValue: return "CompareValue";
    case yycColorMaskValue: return "ColorMaskValue";
    case yycColorMaterialValue: return "ColorMaterialValue";
    default: return "Initial";
    }
}

void ReportParseError(const char* message)
{
    // Outside a scan there is no list to report into.
    if (gScan.errors == nullptr)
        return;
    AddShaderError(*gScan.errors, std::string("Parse error: ") + message, gScan.line, false);
}

void FreeShaderTokenText(char* text)
{
    if (text != nullptr && gScan.tokenTexts != nullptr)
        gScan.tokenTexts->Deallocate(text);
}
