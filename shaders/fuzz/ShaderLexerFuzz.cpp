// Fuzz target: the shader scanner over arbitrary bytes, driven as the parser drives it.
#include "core/StackAllocator.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"
#include "shaders/ShaderLexer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
    return 0;
}
