// Tests of the shader scanner: values, modes, line counting, directives, lexical errors and bad bytes.
#include "shaders/ShaderLexer.h"

#include "core/BaseAllocator.h"
#include "core/StackAllocator.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Everything a test can observe after one call of NextToken. Mode and line are read after the
// token, so a token that switches the scanner already shows the new mode: ColorMask is listed with
// ColorMaskValue, and the mask behind it with Initial again.
struct ScannedToken
{
    std::string kind;  // token name, 'c' for a character, char(N) for other bytes, END
    std::string value; // "-" for none, the number, or the raw text
    std::string mode;  // after the token
    int32_t line = 0;

    // Memberwise equality lets EXPECT_EQ compare whole token lists in one step.
    bool operator==(const ScannedToken&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ScannedToken. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const ScannedToken& token, std::ostream* out)
{
    *out << "{" << token.kind << " " << token.value << " " << token.mode << " " << token.line << "}";
}

// The order of the checks matters: 0 is the end, then come the named tokens, then the visible
// ASCII characters 33 to 126. What is left, negative kinds included, is written as a number, so
// -128 becomes char(-128).
std::string KindText(int kind)
{
    if (kind == 0)
        return "END";
    if (const char* name = ShaderTokenKindName(kind))
        return name;
    if (kind > ' ' && kind < 0x7F)
        return std::string("'") + static_cast<char>(kind) + "'";
    return "char(" + std::to_string(kind) + ")";
}

// Asks for the value type first and reads just the matching member of shaderyylval, so a member
// left from an earlier token is not taken for a value. It must run before the next NextToken and
// before the token's text is freed.
std::string ValueText()
{
    switch (LastTokenValueType())
    {
    case ShaderTokenValueType::kInt: return std::to_string(shaderyylval.intValue);
    case ShaderTokenValueType::kNumber:
    {
        // std::to_chars writes the shortest digits that read back as the same value, so -.5
        // becomes -0.5 and 7. becomes 7. It adds no terminator, which is why the string is built
        // from the written range. 32 characters are enough for the shortest form of a float or a
        // double.
        char digits[32];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), shaderyylval.number);
        return std::string(digits, written.ptr);
    }
    case ShaderTokenValueType::kText: return shaderyylval.text;
    case ShaderTokenValueType::kNone: break;
    }
    return "-";
}

// Scans the whole text as the parser would: up to the first kind of 0 or below, handing each text back.
std::vector<ScannedToken> ScanAll(const std::string& text, ShaderErrorList& errors)
{
    // The scan takes its token texts from this allocator, so the allocator has to live until
    // EndScan has run.
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    BeginScan(text.data(), text.size(), tokenTexts, errors);
    std::vector<ScannedToken> tokens;
    for (;;)
    {
        const int kind = NextToken();
        // The text is copied into the std::string here, before it is handed back below. Braced
        // initialisers are evaluated from left to right, and all four read the state that the one
        // NextToken call left.
        tokens.push_back({KindText(kind), ValueText(), CurrentScanModeName(), CurrentLine()});
        if (LastTokenValueType() == ShaderTokenValueType::kText)
        {
            // Freeing each text before the next token is read keeps at most one alive, so the
            // texts are expected to stay in the allocator's own block however long the input is.
            EXPECT_TRUE(tokenTexts.IsInBlock(shaderyylval.text));
            FreeShaderTokenText(shaderyylval.text);
        }
        // The ending token has already been stored, so an expected list closes with END for 0 or
        // with a char(-n) entry for a high byte.
        if (kind <= 0)
            break;
        // Guards against a scanner that stops advancing. A token takes at least one byte and the
        // end adds one more entry, so a text of 3 bytes gives at most 4 tokens; more than that
        // means an endless loop.
        if (tokens.size() > text.size() + 1)
        {
            ADD_FAILURE() << "more tokens than bytes";
            break;
        }
    }
    EndScan();
    // Would catch a text that the scanner allocated without reporting it as the value of a token.
    EXPECT_FALSE(tokenTexts.HasLiveAllocation());
    return tokens;
}

// For texts that must scan without leaving any entry in the error list.
std::vector<ScannedToken> ScanAll(const std::string& text)
{
    ShaderErrorList errors;
    std::vector<ScannedToken> tokens = ScanAll(text, errors);
    EXPECT_TRUE(errors.IsEmpty()) << text;
    return tokens;
}

// Keeps the order of the list, so a comparison also checks how the entries are sorted.
std::vector<std::string> ErrorTexts(const ShaderErrorList& errors)
{
    std::vector<std::string> texts;
    for (const ShaderError& error : errors.GetEntries())
        texts.push_back((error.warning ? "warning " : "error ") + std::to_string(error.line) + " " + error.message);
    return texts;
}

// The text is a std::string, not a pointer, so that a case can hold a NUL byte by giving the
// length.
struct TokenCase
{
    const char* name;
    std::string text;
    std::vector<ScannedToken> tokens;
};

// A mode lasts until a token that ends it arrives. RGBX is no mask, so the scanner is still in
// ColorMaskValue at the end of the text. After ZTest Off the word SetTexture is a plain
// identifier, because the compare mode goes on until Blend or Pass returns to Initial. In
// TextureBlock the words Color and Range are identifiers too, and the closing brace leads back to
// Initial.
TEST(ShaderLexer, ValuesAndModesOfTheEdgeCases)
{
    // A is 1 and RGB is 14, so r0gbA, in which the 0 adds nothing, is 15. A number takes a leading
    // minus but no plus and no exponent, and a second point starts a new number: 1.2.3 reads as
    // 1.2 and 0.3. Keywords match in any letter case but as whole words, so PASS is the keyword
    // while Passes and pass2 are identifiers. Channels end at Attr15, which is 28; Attr16 is an
    // identifier and leaves the scanner waiting in ChannelValue.
    const std::vector<TokenCase> cases = {
        {"mask letters or", "ColorMask RGB",
         {{"TOK_COLORMASK", "-", "ColorMaskValue", 1}, {"TOK_COLOR_MASK", "14", "Initial", 1},
          {"END", "-", "Initial", 1}}},
        {"mask alpha", "ColorMask A", {{"TOK_COLORMASK", "-", "ColorMaskValue", 1}, {"TOK_COLOR_MASK", "1", "Initial", 1},
                                       {"END", "-", "Initial", 1}}},
        {"mask zero", "ColorMask 0", {{"TOK_COLORMASK", "-", "ColorMaskValue", 1}, {"TOK_COLOR_MASK", "0", "Initial", 1},
                                      {"END", "-", "Initial", 1}}},
        {"mask any case and zero", "colormask r0gbA",
         {{"TOK_COLORMASK", "-", "ColorMaskValue", 1}, {"TOK_COLOR_MASK", "15", "Initial", 1},
          {"END", "-", "Initial", 1}}},
        {"longer word is no mask", "ColorMask RGBX",
         {{"TOK_COLORMASK", "-", "ColorMaskValue", 1}, {"TOK_IDENTIFIER", "RGBX", "ColorMaskValue", 1},
          {"END", "-", "ColorMaskValue", 1}}},
        {"minus point five", "-.5", {{"TOK_NUMBER", "-0.5", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"two points", "1.2.3",
         {{"TOK_NUMBER", "1.2", "Initial", 1}, {"TOK_NUMBER", "0.3", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"no exponent", "1e5",
         {{"TOK_NUMBER", "1", "Initial", 1}, {"TOK_IDENTIFIER", "e5", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"no plus sign", "+1 7. -3",
         {{"'+'", "-", "Initial", 1}, {"TOK_NUMBER", "1", "Initial", 1}, {"TOK_NUMBER", "7", "Initial", 1},
          {"TOK_NUMBER", "-3", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"lone minus", "- 1",
         {{"'-'", "-", "Initial", 1}, {"TOK_NUMBER", "1", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"ZTest Off stays in the compare mode", "ZTest Off SetTexture Blend SetTexture",
         {{"TOK_ZTEST", "-", "CompareValue", 1}, {"TOK_OFF", "-", "CompareValue", 1},
          {"TOK_IDENTIFIER", "SetTexture", "CompareValue", 1}, {"TOK_BLEND", "-", "Initial", 1},
          {"TOK_SETTEXTURE", "-", "TextureBlock", 1}, {"END", "-", "TextureBlock", 1}}},
        {"Pass ends the compare mode", "ZTest Off Pass",
         {{"TOK_ZTEST", "-", "CompareValue", 1}, {"TOK_OFF", "-", "CompareValue", 1}, {"TOK_PASS", "-", "Initial", 1},
          {"END", "-", "Initial", 1}}},
        {"Color after Bind is a channel", "Bind \"x\", Color Color",
         {{"TOK_BIND", "-", "ChannelValue", 1}, {"TOK_STRING", "x", "ChannelValue", 1}, {"','", "-", "ChannelValue", 1},
          {"TOK_CHANNEL", "2", "Initial", 1}, {"TOK_COLOR", "-", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"Global in a fog block", "Fog { Mode Global }",
         {{"TOK_FOG", "-", "FogBlock", 1}, {"'{'", "-", "FogBlock", 1}, {"TOK_MODE", "-", "FogBlock", 1},
          {"TOK_FOG_MODE", "-1", "FogBlock", 1}, {"'}'", "-", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"constant colour factors", "Blend ConstantColor OneMinusConstantColor",
         {{"TOK_BLEND", "-", "Initial", 1}, {"TOK_BLEND_FACTOR", "1", "Initial", 1},
          {"TOK_BLEND_FACTOR", "0", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"longer word is an identifier", "Passes Pass PASS pass2",
         {{"TOK_IDENTIFIER", "Passes", "Initial", 1}, {"TOK_PASS", "-", "Initial", 1}, {"TOK_PASS", "-", "Initial", 1},
          {"TOK_IDENTIFIER", "pass2", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"keywords in any case", "SUBSHADER subshader SubShader sUbShAdEr",
         {{"TOK_SUBSHADER", "-", "Initial", 1}, {"TOK_SUBSHADER", "-", "Initial", 1},
          {"TOK_SUBSHADER", "-", "Initial", 1}, {"TOK_SUBSHADER", "-", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"texture property with braces", "_MainTex (\"Base\", 2D) = \"white\" {} Color",
         {{"TOK_IDENTIFIER", "_MainTex", "Initial", 1}, {"'('", "-", "Initial", 1}, {"TOK_STRING", "Base", "Initial", 1},
          {"','", "-", "Initial", 1}, {"TOK_TEXTURE_DIM", "2", "TextureBlock", 1}, {"')'", "-", "TextureBlock", 1},
          {"'='", "-", "TextureBlock", 1}, {"TOK_STRING", "white", "TextureBlock", 1}, {"'{'", "-", "TextureBlock", 1},
          {"'}'", "-", "Initial", 1}, {"TOK_COLOR", "-", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"texture property without braces", "2D) Color Range Float Cube }",
         {{"TOK_TEXTURE_DIM", "2", "TextureBlock", 1}, {"')'", "-", "TextureBlock", 1},
          {"TOK_IDENTIFIER", "Color", "TextureBlock", 1}, {"TOK_IDENTIFIER", "Range", "TextureBlock", 1},
          {"TOK_FLOAT", "-", "TextureBlock", 1}, {"TOK_TEXTURE_DIM", "4", "TextureBlock", 1},
          {"'}'", "-", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"bracketed names", "[_Color] [Toggle(FOO)] [#a b.c(d),e] [Header(A B)]",
         {{"TOK_BRACKET_NAME", "_Color", "Initial", 1}, {"TOK_BRACKET_NAME", "Toggle(FOO)", "Initial", 1},
          {"TOK_BRACKET_NAME", "#a b.c(d),e", "Initial", 1}, {"TOK_BRACKET_NAME", "Header(A B)", "Initial", 1},
          {"END", "-", "Initial", 1}}},
        {"brackets that hold no name", "[] [1] [ x] [a\nb]",
         {{"'['", "-", "Initial", 1}, {"']'", "-", "Initial", 1}, {"'['", "-", "Initial", 1},
          {"TOK_NUMBER", "1", "Initial", 1}, {"']'", "-", "Initial", 1}, {"'['", "-", "Initial", 1},
          {"TOK_IDENTIFIER", "x", "Initial", 1}, {"']'", "-", "Initial", 1}, {"'['", "-", "Initial", 1},
          {"TOK_IDENTIFIER", "a", "Initial", 1}, {"TOK_IDENTIFIER", "b", "Initial", 2}, {"']'", "-", "Initial", 2},
          {"END", "-", "Initial", 2}}},
        {"directive-like words", "#pragma #if #line5 #Warnings",
         {{"TOK_IDENTIFIER", "#pragma", "Initial", 1}, {"TOK_IDENTIFIER", "#if", "Initial", 1},
          {"TOK_IDENTIFIER", "#line5", "Initial", 1}, {"TOK_IDENTIFIER", "#Warnings", "Initial", 1},
          {"END", "-", "Initial", 1}}},
        {"combine sources with one space only", "SetTexture [_T] { Combine previous ALPHA * Texture,  Primary  Alpha }",
         {{"TOK_SETTEXTURE", "-", "TextureBlock", 1}, {"TOK_BRACKET_NAME", "_T", "TextureBlock", 1},
          {"'{'", "-", "TextureBlock", 1}, {"TOK_COMBINE", "-", "TextureBlock", 1},
          {"TOK_COMBINE_SOURCE", "4", "TextureBlock", 1}, {"'*'", "-", "TextureBlock", 1},
          {"TOK_COMBINE_SOURCE", "1", "TextureBlock", 1}, {"','", "-", "TextureBlock", 1},
          {"TOK_COMBINE_SOURCE", "3", "TextureBlock", 1}, {"TOK_IDENTIFIER", "Alpha", "TextureBlock", 1},
          {"'}'", "-", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"unterminated string", "\"abc", {{"'\"'", "-", "Initial", 1}, {"TOK_IDENTIFIER", "abc", "Initial", 1},
                                          {"END", "-", "Initial", 1}}},
        {"string keeps everything", "\"a // b /* c */ \xC3\xA9\"",
         {{"TOK_STRING", "a // b /* c */ \xC3\xA9", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"colour material skips everything else", "ColorMaterial\n\r\n +x{ AmbientAndDiffuse\nx",
         {{"TOK_COLORMATERIAL", "-", "ColorMaterialValue", 1}, {"TOK_COLOR_MATERIAL_MODE", "2", "Initial", 1},
          {"TOK_IDENTIFIER", "x", "Initial", 2}, {"END", "-", "Initial", 2}}},
        {"colour material at the end", "ColorMaterial Emissio",
         {{"TOK_COLORMATERIAL", "-", "ColorMaterialValue", 1}, {"END", "-", "ColorMaterialValue", 1}}},
        {"channels by number", "Bind \"a\", texcoord7 Bind \"b\", Attr15 Bind \"c\", Attr16",
         {{"TOK_BIND", "-", "ChannelValue", 1}, {"TOK_STRING", "a", "ChannelValue", 1}, {"','", "-", "ChannelValue", 1},
          {"TOK_CHANNEL", "12", "Initial", 1}, {"TOK_BIND", "-", "ChannelValue", 1},
          {"TOK_STRING", "b", "ChannelValue", 1}, {"','", "-", "ChannelValue", 1}, {"TOK_CHANNEL", "28", "Initial", 1},
          {"TOK_BIND", "-", "ChannelValue", 1}, {"TOK_STRING", "c", "ChannelValue", 1},
          {"','", "-", "ChannelValue", 1}, {"TOK_IDENTIFIER", "Attr16", "ChannelValue", 1},
          {"END", "-", "ChannelValue", 1}}},
        {"other characters", "; : ! ? @ ~",
         {{"';'", "-", "Initial", 1}, {"':'", "-", "Initial", 1}, {"'!'", "-", "Initial", 1},
          {"'?'", "-", "Initial", 1}, {"'@'", "-", "Initial", 1}, {"'~'", "-", "Initial", 1},
          {"END", "-", "Initial", 1}}},
    };
    for (const TokenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This overload also expects an empty error list, so none of these texts, not even the
        // unterminated string, counts as a lexical error.
        EXPECT_EQ(ScanAll(c.text), c.tokens);
    }
}

// The texts end with the identifier x, whose line shows what all the breaks and directives before
// it added up to.
struct LineCase
{
    const char* name;
    std::string text;
    int32_t lineOfX; // the line the final identifier x is read on
};

TEST(ShaderLexer, LineCounting)
{
    // The digits of a #line directive are gathered across blanks, so "4 2" is 42, and no digits
    // give 0. The character that ends the directive is used up: a line feed is therefore not
    // counted, while after a carriage return the line feed still is, and 12 becomes 13. Values
    // stop at INT32_MAX instead of overflowing. At most 255 digits are kept: 255 zeros push out
    // the 77 and give 0, 254 zeros leave room for one 7.
    const std::vector<LineCase> cases = {
        {"digits with a space", "#line 4 2\nx", 42},
        {"tabs anywhere", "#line\t1\t2 3\nx", 123},
        {"carriage return then line feed", "#line 12\r\nx", 13},
        {"line feed", "#line 40\nx", 40},
        {"no digits", "#line\nx", 0},
        {"any case", "#LiNe 7\nx", 7},
        {"ended by another character", "#line 9;x", 9},
        {"line feeds in strings count", "\"a\nb\rc\r\n\"\nx", 4},
        {"each kind of line break counts once", "a\r\nb\n\rc\rd\ne\n\nx", 7},
        {"line comment", "// comment \"\r\nx", 2},
        {"nested comment", "/*\n/* \r\n */\r*/\nx", 5},
        {"stars and slashes in a comment", "/* ** / * // **/x", 1},
        {"warning line break is not counted", "#warning hi\nx", 1},
        {"warning ended by carriage return", "#warning hi\r\nx", 2},
        {"saturated digits", "#line 99999999999999999999\nx", INT32_MAX},
        {"counting stops at the largest line", "#line 2147483647\n\n\r\n\"\n\"/*\n*/x", INT32_MAX},
        {"255 digits at most", "#line " + std::string(255, '0') + "77\nx", 0},
        {"255 digits kept", "#line " + std::string(254, '0') + "77\nx", 7},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderErrorList errors;
        // The list is not compared here, because the #warning rows do add entries to it.
        const std::vector<ScannedToken> tokens = ScanAll(c.text, errors);
        // Stops the case before the index below, size minus 2, could wrap round for a shorter
        // list.
        ASSERT_GE(tokens.size(), 2u);
        const ScannedToken& x = tokens[tokens.size() - 2];
        EXPECT_EQ(x.kind, "TOK_IDENTIFIER");
        EXPECT_EQ(x.value, "x");
        EXPECT_EQ(x.line, c.lineOfX);
    }
}

TEST(ShaderLexer, CommentsAreSkippedWholeAndNested)
{
    // The first close just ends the inner comment, so d is still skipped and e is the next token.
    // In the line comment the close has no meaning and g is skipped with the rest of the line.
    EXPECT_EQ(ScanAll("a /* b /* c */ d */ e // f */ g\nh"),
              (std::vector<ScannedToken>{{"TOK_IDENTIFIER", "a", "Initial", 1},
                                         {"TOK_IDENTIFIER", "e", "Initial", 1},
                                         {"TOK_IDENTIFIER", "h", "Initial", 2},
                                         {"END", "-", "Initial", 2}}));
    // A single level ends at its first close.
    EXPECT_EQ(ScanAll("/* b */ d */"),
              (std::vector<ScannedToken>{{"TOK_IDENTIFIER", "d", "Initial", 1},
                                         {"'*'", "-", "Initial", 1},
                                         {"'/'", "-", "Initial", 1},
                                         {"END", "-", "Initial", 1}}));
}

// Both the tokens and the errors are given, since an error must also cut the token list short.
struct ErrorCase
{
    const char* name;
    std::string text;
    std::vector<ScannedToken> tokens;
    std::vector<std::string> errors;
};

// After a lexical error the scanner answers END and reads no further: in "#warning\nx" the x never
// becomes a token. The error carries the line the scanner had reached.
TEST(ShaderLexer, LexicalErrorsAreReportedAndEndTheInput)
{
    // Two opens and one close leave the comment open, so it runs into the end of the text. A NUL
    // byte ends the text even inside a comment, and the explicit length 11 is what gets that byte
    // into the string. Directives need text other than blanks, and #warning and #line also need
    // something behind them to end them; the end of the input does not do.
    const std::vector<ErrorCase> cases = {
        {"comment not closed", "a\n/* /* */ b",
         {{"TOK_IDENTIFIER", "a", "Initial", 1}, {"END", "-", "Initial", 2}},
         {"error 2 Parse error: Block comment not closed (EOF in comment)"}},
        {"comment cut by a NUL byte", std::string("/* x \0 */ y", 11),
         {{"END", "-", "Initial", 1}},
         {"error 1 Parse error: Block comment not closed (EOF in comment)"}},
        {"warning without text", "#warning\nx", {{"END", "-", "Initial", 1}},
         {"error 1 Parse error: #warning not terminated"}},
        {"warning with blanks only", "#WARNING \t \r\nx", {{"END", "-", "Initial", 1}},
         {"error 1 Parse error: #warning not terminated"}},
        {"warning at the end", "x\n#warning text", {{"TOK_IDENTIFIER", "x", "Initial", 1}, {"END", "-", "Initial", 2}},
         {"error 2 Parse error: #warning not terminated"}},
        {"error without text", "#error", {{"END", "-", "Initial", 1}},
         {"error 1 Parse error: #error not terminated"}},
        {"line directive at the end", "\n#line 5", {{"END", "-", "Initial", 2}},
         {"error 2 Parse error: EOF in #LINE directive"}},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderErrorList errors;
        EXPECT_EQ(ScanAll(c.text, errors), c.tokens);
        EXPECT_EQ(ErrorTexts(errors), c.errors);
    }
}

TEST(ShaderLexer, DirectivesAddTheirTextUnchanged)
{
    ShaderErrorList errors;
    const std::vector<ScannedToken> tokens =
        ScanAll("x\n#warning  be careful \nShader\n#error stop: here\r\n#warning zzz\n#warning zzz\ny\n"
                "#warning  be careful \n",
                errors);
    // The directives give no tokens of their own, and unlike a lexical error a complete #error
    // does not stop the scan. Their texts lose the leading blanks but keep the trailing one.
    EXPECT_EQ(tokens, (std::vector<ScannedToken>{{"TOK_IDENTIFIER", "x", "Initial", 1},
                                                 {"TOK_SHADER", "-", "Initial", 2},
                                                 {"TOK_IDENTIFIER", "y", "Initial", 4},
                                                 {"END", "-", "Initial", 5}}));
    // Errors first; the repeated warning at the same line is kept once.
    EXPECT_EQ(ErrorTexts(errors), (std::vector<std::string>{"error 3 stop: here", "warning 2 be careful ",
                                                            "warning 4 zzz", "warning 5 be careful "}));
    EXPECT_TRUE(errors.HasErrors());
}

// A byte from 0x80 up comes back as a negative kind, 0x80 as -128 and 0xFF as -1, and a caller
// that stops at 0 or below ends there. No error is added for it. Within comments such bytes are
// skipped like any others.
TEST(ShaderLexer, HighBytesAndNulEndTheInput)
{
    // The explicit lengths keep the NUL in the text; without them the string would end in front of
    // it. A quote whose closing partner lies behind the NUL is a single character, and scanning
    // goes on with the a after it.
    const std::vector<TokenCase> cases = {
        {"byte 0x80", "a \x80 b", {{"TOK_IDENTIFIER", "a", "Initial", 1}, {"char(-128)", "-", "Initial", 1}}},
        {"byte 0xFF", "ZTest\xFF", {{"TOK_ZTEST", "-", "CompareValue", 1}, {"char(-1)", "-", "CompareValue", 1}}},
        {"NUL", std::string("a\0b", 3), {{"TOK_IDENTIFIER", "a", "Initial", 1}, {"END", "-", "Initial", 1}}},
        {"NUL in a string", std::string("\"a\0b\" c", 7), {{"'\"'", "-", "Initial", 1}, {"TOK_IDENTIFIER", "a", "Initial", 1},
                                                           {"END", "-", "Initial", 1}}},
        {"NUL in colour material", std::string("ColorMaterial \0 Emission", 24),
         {{"TOK_COLORMATERIAL", "-", "ColorMaterialValue", 1}, {"END", "-", "ColorMaterialValue", 1}}},
        {"high bytes in comments pass", "// \xC3\xA9\n/* \x80 */ z",
         {{"TOK_IDENTIFIER", "z", "Initial", 2}, {"END", "-", "Initial", 2}}},
    };
    for (const TokenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanAll(c.text), c.tokens);
    }
}

// Once a kind of 0 or below has been returned, each later call must answer 0. After the byte 0x80,
// for example, the first answer is -128, the next ones are 0 and the b is never read.
TEST(ShaderLexer, EndOfInputIsFinal)
{
    const std::vector<std::string> texts = {"a", "a \x80 b", std::string("a\0b", 3), "/* a", "#error\nb"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
        ShaderErrorList errors;
        BeginScan(text.data(), text.size(), tokenTexts, errors);
        int kind = NextToken();
        // The positive kinds in these texts are all identifiers, so the text can be freed without
        // asking for the value type. A text with other tokens would need that check first.
        while (kind > 0)
        {
            FreeShaderTokenText(shaderyylval.text);
            kind = NextToken();
        }
        for (int call = 0; call < 3; ++call)
            EXPECT_EQ(NextToken(), 0);
        EndScan();
        // NextToken may still be called when no scan is open.
        EXPECT_EQ(NextToken(), 0);
    }
}

TEST(ShaderLexer, BeginScanCopiesTheTextAndStartsAfresh)
{
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    ShaderErrorList errors;
    // This scan is left open in the middle of CompareValue with an x still unread, so the next
    // BeginScan has to discard text, mode and line by itself.
    BeginScan("ZTest\n\nx", 8, tokenTexts, errors);
    EXPECT_EQ(NextToken(), TOK_ZTEST);
    EXPECT_STREQ(CurrentScanModeName(), "CompareValue");

    // No terminator needed: only the given bytes are read, from a copy.
    char text[] = {'S', 'h', 'a', 'd', 'e', 'r'};
    // Three of the six bytes are handed over, so the token is Sha and not the keyword Shader.
    // Overwriting the first byte afterwards must not change what is read.
    BeginScan(text, 3, tokenTexts, errors);
    text[0] = 'X';
    EXPECT_STREQ(CurrentScanModeName(), "Initial");
    EXPECT_EQ(CurrentLine(), 1);
    EXPECT_EQ(NextToken(), TOK_IDENTIFIER);
    EXPECT_STREQ(shaderyylval.text, "Sha");
    FreeShaderTokenText(shaderyylval.text);
    EXPECT_EQ(NextToken(), 0);
    EndScan();

    // A null pointer is accepted together with size 0 and scans as an empty text.
    BeginScan(nullptr, 0, tokenTexts, errors);
    EXPECT_EQ(NextToken(), 0);
    EndScan();
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_FALSE(tokenTexts.HasLiveAllocation());
}

// Serves nothing, like a token-text allocator whose overflow the system refuses.
class RefusingAllocator : public BaseAllocator
{
public:
    RefusingAllocator() : BaseAllocator("ALLOC_TEMP_STRINGS") {}
    // Null is the answer by which the scanner learns that no memory was given.
    void* Allocate(size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) override { return false; }
};

TEST(ShaderLexer, RefusedTokenTextIsReportedAndEndsTheInput)
{
    RefusingAllocator tokenTexts;
    ShaderErrorList errors;
    const std::string text = "Shader\n\"name\" { }";
    BeginScan(text.data(), text.size(), tokenTexts, errors);
    EXPECT_EQ(NextToken(), TOK_SHADER);
    EXPECT_EQ(NextToken(), 0);
    EXPECT_EQ(NextToken(), 0);
    EndScan();
    EXPECT_EQ(ErrorTexts(errors), (std::vector<std::string>{"error 2 Parse error: Out of memory for a token text"}));
}

TEST(ShaderLexer, ReportParseErrorAddsThePrefixAndTheCurrentLine)
{
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    ShaderErrorList errors;
    BeginScan("a\n\nb", 4, tokenTexts, errors);
    NextToken();
    FreeShaderTokenText(shaderyylval.text);
    NextToken();
    FreeShaderTokenText(shaderyylval.text);
    ReportParseError("syntax error");
    EndScan();
    // The scan no longer holds the list.
    ReportParseError("too late");
    EXPECT_EQ(ErrorTexts(errors), (std::vector<std::string>{"error 3 Parse error: syntax error"}));
}

// Anything that is not a named token gives null instead of a text, whether it is a character, the
// end, a negative or a very large kind. KindText depends on that to go on to its own forms.
TEST(ShaderLexer, TokenKindNames)
{
    EXPECT_STREQ(ShaderTokenKindName(TOK_PROPERTIES), "TOK_PROPERTIES");
    EXPECT_STREQ(ShaderTokenKindName(TOK_NUMBER), "TOK_NUMBER");
    EXPECT_EQ(ShaderTokenKindName('{'), nullptr);
    EXPECT_EQ(ShaderTokenKindName(0), nullptr);
    EXPECT_EQ(ShaderTokenKindName(-1), nullptr);
    EXPECT_EQ(ShaderTokenKindName(100000), nullptr);
}
} // namespace
