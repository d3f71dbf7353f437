// ShaderLexer: the shader language's scanner: tokens, modes, line counting, comments and directives.
#pragma once

#include <cstddef>
#include <cstdint>

class BaseAllocator;
class ShaderErrorList;

// The token-text allocator of one parse: a stack allocator of this size labelled "ALLOC_TEMP_STRINGS".
constexpr size_t kShaderTokenTextBlockBytes = 32768;

// Which member of the token value slot (shaderyylval) the last token filled.
enum class ShaderTokenValueType : uint8_t
{
    kNone,
    kInt,    // intValue: valued keywords
    kNumber, // number: TOK_NUMBER
    kText,   // text: TOK_IDENTIFIER, TOK_STRING, TOK_BRACKET_NAME
};

// The scanner state is one per process: one text is scanned at a time, on the main thread.
// BeginScan copies length bytes of text (no terminator needed, a byte-order mark already skipped), sets the line
// to 1 and the mode to Initial. Token texts are taken from tokenTexts; the parser hands each back with
// FreeShaderTokenText once it has copied what it needs. Problems are reported into errors.
void BeginScan(const char* text, size_t length, BaseAllocator& tokenTexts, ShaderErrorList& errors);
// The next token's kind (a token name of the grammar, or a single character as a signed byte), its value in
// shaderyylval. 0 is the end of input; a NUL byte, a reported lexical error and a kind of 0 or below end the
// input, and every later call returns 0.
int NextToken();
void EndScan();

int32_t CurrentLine();
ShaderTokenValueType LastTokenValueType();
// The mode the scanner is in now: "Initial", "TextureBlock", "TexGenValue", "FogBlock", "StencilBlock",
// "ChannelValue", "CompareValue", "ColorMaskValue" or "ColorMaterialValue".
const char* CurrentScanModeName();

// Adds "Parse error: " and the message as an error at the current line to the scan's error list; between
// BeginScan and EndScan only.
void ReportParseError(const char* message);
// Hands a token text back to the scan's token-text allocator; every text goes back before EndScan.
void FreeShaderTokenText(char* text);
