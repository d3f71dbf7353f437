// DataShader: "tavix-data shader --tokens FILE": a shader text's tokens as the parser receives them.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/StackAllocator.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"
#include "shaders/ShaderLexer.h"
#include "tools/DataTool.h"

namespace
{
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Named kinds by their token name, single characters quoted, 0 as END.
std::string TokenKindText(int kind)
{
    if (kind == 0)
        return "END";
    if (const char* name = ShaderTokenKindName(kind))
        return name;
    if (kind > ' ' && kind < 0x7F && kind != '\'' && kind != '\\')
        return FormatString("'%c'", kind);
    return FormatString("char(%d)", kind);
}

// Quoted, with the bytes that would break the line or the quoting escaped.
std::string QuotedText(const char* text)
{
    std::string quoted = "\"";
    for (const char* at = text; *at != '\0'; ++at)
    {
        const unsigned char character = static_cast<unsigned char>(*at);
        switch (character)
        {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (character < ' ' || character >= 0x7F)
                quoted += FormatString("\\x%02X", character);
            else
                quoted += static_cast<char>(character);
            break;
        }
    }
    return quoted + "\"";
}

std::string TokenValueText()
{
    switch (LastTokenValueType())
    {
    case ShaderTokenValueType::kInt: return FormatString("%d", shaderyylval.intValue);
    case ShaderTokenValueType::kNumber:
    {
        // The shortest text that reads back as the same float.
        char digits[32];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), shaderyylval.number);
        return std::string(digits, written.ptr);
    }
    case ShaderTokenValueType::kText: return QuotedText(shaderyylval.text);
    case ShaderTokenValueType::kNone: break;
    }
    return "-";
}

// One line per token: kind, value, mode after it, line; then the error list in its order.
int PrintShaderTokens(const std::string& bytes)
{
    size_t skipped = 0;
    if (bytes.compare(0, 3, kUtf8ByteOrderMark) == 0)
        skipped = 3;
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    ShaderErrorList errors;
    BeginScan(bytes.data() + skipped, bytes.size() - skipped, tokenTexts, errors);
    std::string out;
    for (;;)
    {
        const int kind = NextToken();
        out += TokenKindText(kind) + " " + TokenValueText() + " " + CurrentScanModeName() + " " +
               std::to_string(CurrentLine()) + "\n";
        // As the parser does: the text goes back once it has been used.
        if (LastTokenValueType() == ShaderTokenValueType::kText)
            FreeShaderTokenText(shaderyylval.text);
        // The parser takes any kind of 0 or below as the end of the input.
        if (kind <= 0)
            break;
    }
    EndScan();
    for (const ShaderError& error : errors.GetEntries())
        out += std::string(error.warning ? "warning " : "error ") + std::to_string(error.line) + " " +
               error.message + "\n";
    fwrite(out.data(), 1, out.size(), stdout);
    return errors.HasErrors() ? 1 : 0;
}
} // namespace

int RunShaderCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 2 || arguments[0] != "--tokens")
    {
        ReportDataToolError("usage: tavix-data shader --tokens FILE");
        return 2;
    }
    std::ifstream stream(arguments[1], std::ios::binary);
    if (!stream)
        return ReportDataToolError(FormatString("cannot read '%s'", arguments[1].c_str()));
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return PrintShaderTokens(bytes);
}
