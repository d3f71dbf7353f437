// Tests that scanning makes no heap allocation per token.
#include "core/StackAllocator.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"
#include "shaders/ShaderLexer.h"
#include "shaders/tests/alloc/HeapAllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Storing a block through a volatile pointer makes it escape. Without that the compiler may drop a
// matching pair of allocation and release, and the counter would see nothing.
void* volatile gEscapedBlock = nullptr;
std::string* volatile gEscapedString = nullptr;

// One stretch of a shader with every kind of token and skipped text, repeated to make a large text.
std::string LargeShaderText()
{
    // One string token of 20000 bytes, far longer than the names around it, so the token-text
    // block is tested with a large text as well.
    const std::string program(20000, 'v');
    const std::string stretch =
        "Shader \"Tests/Large\" {\n"
        "  Properties { _Color (\"Main Color\", Color) = (1,0.5,.25,-1) [NoScaleOffset] _MainTex (\"Base\", 2D) "
        "= \"white\" {} }\n"
        "  SubShader { Tags { \"Queue\"=\"Geometry+1\" } LOD 200\n"
        "    /* a comment /* nested */ still the comment */\n"
        "    Pass { Name \"BASE\" ZTest LEqual Cull Back Blend SrcAlpha OneMinusSrcAlpha ColorMask RGB\r\n"
        "      Fog { Mode Global Color (0,0,0,0) } Stencil { Ref 2 Comp Always Pass Replace }\n"
        "      BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 }\n"
        "      ColorMaterial AmbientAndDiffuse // a line comment\n"
        "      SetTexture [_MainTex] { combine texture * primary double, texture alpha TexGen SphereMap }\n"
        "#line 40\n"
        "      Program \"vp\" { SubProgram \"gles \" { Keywords { \"A\" \"B\" } \"" +
        program + "\" } }\n"
        "    }\n"
        "  }\n"
        "  Fallback Off\n"
        "}\n";
    std::string text;
    for (int copy = 0; copy < 1000; ++copy)
        text += stretch;
    return text;
}

TEST(ShaderLexerAllocation, CountingSeesTheHeap)
{
    const int64_t before = HeapAllocationCount();
    gEscapedBlock = malloc(32);
    free(gEscapedBlock);
    gEscapedString = new std::string(100, 'x');
    delete gEscapedString;
    // The malloc and the new make two. The string's 100 characters may add a third, so the check
    // is a lower bound.
    EXPECT_GE(HeapAllocationCount() - before, 2);
}

TEST(ShaderLexerAllocation, NoHeapAllocationPerToken)
{
    const std::string text = LargeShaderText();
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    ShaderErrorList errors;
    // The text, the block and the error list are made before counting starts, and so is the
    // scanner's own set-up; what is counted is the token loop alone.
    BeginScan(text.data(), text.size(), tokenTexts, errors);

    const int64_t before = HeapAllocationCount();
    int64_t tokenCount = 0;
    int64_t textCount = 0;
    for (int kind = NextToken(); kind > 0; kind = NextToken())
    {
        ++tokenCount;
        if (LastTokenValueType() == ShaderTokenValueType::kText)
        {
            ++textCount;
            // Each text is given back before the next token is read. Otherwise the 1000 programs
            // of 20000 bytes would pile up in the block.
            FreeShaderTokenText(shaderyylval.text);
        }
    }
    // Read before EndScan and the checks, so that nothing they allocate is counted.
    const int64_t allocations = HeapAllocationCount() - before;
    EndScan();

    EXPECT_EQ(allocations, 0);
    // Every text, the 20000-byte program included, came from the token-text block.
    EXPECT_EQ(tokenTexts.GetOverflowPeakBytes(), 0u);
    EXPECT_GT(tokenTexts.GetPeakUsedBytes(), 20000u);
    // These lower bounds, over 100 tokens and 10 texts for each of the 1000 stretches, show that
    // the scan did not stop early and pass with zero allocations.
    EXPECT_GT(tokenCount, 100000);
    EXPECT_GT(textCount, 10000);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(CurrentLine(), 45); // each stretch sets line 40 five lines before its end
}
} // namespace
