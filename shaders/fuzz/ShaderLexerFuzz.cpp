// Fuzz target: the shader scanner over arbitrary bytes, driven as the parser drives it, then the parser itself
// over the same bytes.
#include "core/StackAllocator.h"
#include "serialize/JSONValue.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"
#include "shaders/ShaderLexer.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParseTreeJson.h"
#include "shaders/ShaderParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void ScanAllTokens(const uint8_t* data, size_t size)
{
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    ShaderErrorList errors;
    BeginScan(reinterpret_cast<const char*>(data), size, tokenTexts, errors);
    size_t tokenCount = 0;
    for (int kind = NextToken(); kind > 0; kind = NextToken())
    {
        // Every token takes at least one byte, and texts are copies no longer than the input.
        if (++tokenCount > size)
            std::abort();
        if (LastTokenValueType() == ShaderTokenValueType::kText)
        {
            if (strlen(shaderyylval.text) > size)
                std::abort();
            FreeShaderTokenText(shaderyylval.text);
        }
    }
    if (NextToken() != 0)
        std::abort();
    EndScan();
    if (tokenTexts.HasLiveAllocation())
        std::abort();
}

// The sub-program filter differs per renderer: the GLES 2 device keeps only "gles " sub-programs, the GLES 3 one
// every sub-program; the input's length picks one.
void ParseWholeText(const uint8_t* data, size_t size)
{
    ShaderErrorList errors;
    const int32_t renderer = (size & 1) != 0 ? 8 : 11;
    const std::unique_ptr<Shadekiln::ParserShader> shader =
        Shadekiln::ParseShaderText(reinterpret_cast<const char*>(data), size, renderer, errors);
    // Every token text goes back, and a text that does not parse says why.
    if (Shadekiln::LastShaderParseLeftTokenTexts())
        std::abort();
    if (shader == nullptr && !errors.HasErrors())
        std::abort();
    if (shader != nullptr)
        WriteJSON(Shadekiln::ShaderParseTreeToJSON(*shader));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScanAllTokens(data, size);
    ParseWholeText(data, size);
    return 0;
}
