// DataShader: "tavix-data shader": a shader text's parse tree and error list as JSON, or its tokens as the parser
// receives them.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/StackAllocator.h"
#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "serialize/JSONValue.h"
#include "shaders/IntShader.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"
#include "shaders/ShaderLexer.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParseTreeJson.h"
#include "shaders/ShaderParser.h"
#include "shaders/ShaderRunTime.h"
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
// Console lines printed while the run-time shader builds (support warnings, missing fallbacks, logged errors).
std::vector<std::string>* s_BuildLines = nullptr;

int CaptureBuildLine(int32_t printType, const char* format, va_list args)
{
    (void)printType;
    if (s_BuildLines == nullptr)
        return 1;
    // The first line: logged errors carry their source place after it, which says nothing about the text.
    std::string line = VFormatString(format, args);
    line = line.substr(0, line.find('\n'));
    s_BuildLines->push_back(std::move(line));
    return 0;
}

JSONValue LinesToJSON(const std::string& text)
{
    JSONValue lines = JSONValue::MakeArray();
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        lines.Append(JSONValue::MakeString(text.substr(start, end - start)));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The run-time shader the text builds on a recording device of the renderer code (programs it builds count as
// supported, fixed-function stages by the devices' rule): {"messages": the build's error list, "console": what the build printed, "shader": its description
// lines, or null when no subshader can run}.
JSONValue RunTimeShaderToJSON(const std::string& bytes, int32_t renderer)
{
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = renderer;
    capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
    // Fixed-function passes are judged as the player's OpenGL ES device of the renderer code judges them, with
    // the vertex attributes that device uses.
    capabilities.combinerVertexAttribs =
        renderer == kGfxRendererGLES30 ? kGLES30MaxVertexAttribs : kGLES20DeviceVertexAttribs;
    RecordingGfxDevice device(capabilities);
    GfxDevice* previousDevice = GetMainGfxDeviceNoCheck();
    SetMainGfxDevice(&device);
    const bool startRunTime = !Shadekiln::IsRunTimeInitialized();
    if (startRunTime)
        Shadekiln::InitializeRunTime();
    std::vector<std::string> printed;
    s_BuildLines = &printed;
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(&CaptureBuildLine);

    ShaderErrorList errors;
    std::vector<std::string> dependencies;
    Shadekiln::ParserShader* tree = nullptr;
    Shadekiln::IntShader* shader =
        Shadekiln::ParseAndBuildShader(bytes.data(), bytes.size(), dependencies, false, tree, errors, renderer);
    delete tree;
    std::string description;
    if (shader != nullptr)
    {
        shader->PostLoadSetup();
        description = Shadekiln::DescribeIntShader(*shader);
        delete shader;
    }

    SetConsolePrintHook(previousHook);
    s_BuildLines = nullptr;
    if (startRunTime)
        Shadekiln::CleanupRunTime();
    SetMainGfxDevice(previousDevice);

    JSONValue result = JSONValue::MakeObject();
    JSONValue messages = JSONValue::MakeArray();
    for (const ShaderError& error : errors.GetEntries())
        messages.Append(JSONValue::MakeString(std::string(error.warning ? "warning " : "error ") +
                                              std::to_string(error.line) + " " + error.message));
    result.Set("messages", std::move(messages));
    JSONValue console = JSONValue::MakeArray();
    for (const std::string& line : printed)
        console.Append(JSONValue::MakeString(line));
    result.Set("console", std::move(console));
    result.Set("shader", shader != nullptr ? LinesToJSON(description) : JSONValue());
    return result;
}

// {"errors": [...], "shader": the tree, or null when the text does not parse, "runtime": the run-time shader
// built from it, or null without a tree or with a parse error}.
int PrintShaderTree(const std::string& bytes, int32_t renderer)
{
    ShaderErrorList errors;
    const std::unique_ptr<Shadekiln::ParserShader> shader =
        Shadekiln::ParseShaderText(bytes.data(), bytes.size(), renderer, errors);
    JSONValue document = JSONValue::MakeObject();
    JSONValue list = JSONValue::MakeArray();
    for (const ShaderError& error : errors.GetEntries())
    {
        JSONValue entry = JSONValue::MakeObject();
        entry.Set("message", JSONValue::MakeString(error.message));
        entry.Set("line", JSONValue::MakeInteger(error.line));
        entry.Set("kind", JSONValue::MakeString(error.warning ? "warning" : "error"));
        list.Append(std::move(entry));
    }
    document.Set("errors", std::move(list));
    document.Set("shader", shader != nullptr ? Shadekiln::ShaderParseTreeToJSON(*shader) : JSONValue());
    const bool buildable = shader != nullptr && !errors.HasErrors();
    document.Set("runtime", buildable ? RunTimeShaderToJSON(bytes, renderer) : JSONValue());
    const std::string out = WriteJSON(document);
    fwrite(out.data(), 1, out.size(), stdout);
    return errors.HasErrors() ? 1 : 0;
}

int ShaderUsage()
{
    ReportDataToolError("usage: tavix-data shader FILE [--renderer N] | tavix-data shader --tokens FILE");
    return 2;
}

bool ReadRendererCode(const std::string& text, int32_t& outRenderer)
{
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, outRenderer);
    return read.ec == std::errc() && read.ptr == end;
}
} // namespace

int RunShaderCommand(const std::vector<std::string>& arguments)
{
    const bool tokens = !arguments.empty() && arguments[0] == "--tokens";
    std::string path;
    // The GLES 3 device's code: no sub-program filter, so the tree shows every sub-program of the text.
    int32_t renderer = kGfxRendererGLES30;
    if (tokens)
    {
        if (arguments.size() != 2)
            return ShaderUsage();
        path = arguments[1];
    }
    else
    {
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            if (arguments[i] == "--renderer")
            {
                if (i + 1 == arguments.size() || !ReadRendererCode(arguments[i + 1], renderer))
                    return ShaderUsage();
                ++i;
            }
            else if (path.empty())
                path = arguments[i];
            else
                return ShaderUsage();
        }
        if (path.empty())
            return ShaderUsage();
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return ReportDataToolError(FormatString("cannot read '%s'", path.c_str()));
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return tokens ? PrintShaderTokens(bytes) : PrintShaderTree(bytes, renderer);
}
