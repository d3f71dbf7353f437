// Tests that scanning makes no heap allocation per token. This binary is linked with every allocation entry of
// our code wrapped (see shaders/CMakeLists.txt), so each call through one of them is counted.
#include "core/StackAllocator.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderGrammar.h"
#include "shaders/ShaderLexer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
std::atomic<int64_t> gHeapAllocationCount{0};

void CountHeapAllocation()
{
    gHeapAllocationCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Declared as the linker's wrapping names them; MemoryLabel and the options word are int32_t and uint32_t.
extern "C"
{
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
char* __real_strdup(const char* text);
void* __real__Znwm(size_t size);
void* __real__Znam(size_t size);
void* __real__ZnwmSt11align_val_t(size_t size, std::align_val_t alignment);
void* __real__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag);
void* __real__Z14AllocWithLabelmiijPKci(size_t size, int alignment, int32_t label, uint32_t options,
                                        const char* file, int32_t line);

void* __wrap_malloc(size_t size)
{
    CountHeapAllocation();
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    CountHeapAllocation();
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size)
{
    CountHeapAllocation();
    return __real_realloc(block, size);
}

char* __wrap_strdup(const char* text)
{
    CountHeapAllocation();
    return __real_strdup(text);
}

void* __wrap__Znwm(size_t size)
{
    CountHeapAllocation();
    return __real__Znwm(size);
}

void* __wrap__Znam(size_t size)
{
    CountHeapAllocation();
    return __real__Znam(size);
}

void* __wrap__ZnwmSt11align_val_t(size_t size, std::align_val_t alignment)
{
    CountHeapAllocation();
    return __real__ZnwmSt11align_val_t(size, alignment);
}

void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag)
{
    CountHeapAllocation();
    return __real__ZnwmRKSt9nothrow_t(size, tag);
}

void* __wrap__Z14AllocWithLabelmiijPKci(size_t size, int alignment, int32_t label, uint32_t options, const char* file,
                                        int32_t line)
{
    CountHeapAllocation();
    return __real__Z14AllocWithLabelmiijPKci(size, alignment, label, options, file, line);
}
} // extern "C"

namespace
{
void* volatile gEscapedBlock = nullptr;
std::string* volatile gEscapedString = nullptr;

// One stretch of a shader with every kind of token and skipped text, repeated to make a large text.
std::string LargeShaderText()
{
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
    const int64_t before = gHeapAllocationCount.load();
    gEscapedBlock = malloc(32);
    free(gEscapedBlock);
    gEscapedString = new std::string(100, 'x');
    delete gEscapedString;
    EXPECT_GE(gHeapAllocationCount.load() - before, 2);
}

TEST(ShaderLexerAllocation, NoHeapAllocationPerToken)
{
    const std::string text = LargeShaderText();
    StackAllocator tokenTexts(kShaderTokenTextBlockBytes, "ALLOC_TEMP_STRINGS");
    ShaderErrorList errors;
    BeginScan(text.data(), text.size(), tokenTexts, errors);

    const int64_t before = gHeapAllocationCount.load();
    int64_t tokenCount = 0;
    int64_t textCount = 0;
    for (int kind = NextToken(); kind > 0; kind = NextToken())
    {
        ++tokenCount;
        if (LastTokenValueType() == ShaderTokenValueType::kText)
        {
            ++textCount;
            FreeShaderTokenText(shaderyylval.text);
        }
    }
    const int64_t allocations = gHeapAllocationCount.load() - before;
    EndScan();

    EXPECT_EQ(allocations, 0);
    // Every text, the 20000-byte program included, came from the token-text block.
    EXPECT_EQ(tokenTexts.GetOverflowPeakBytes(), 0u);
    EXPECT_GT(tokenTexts.GetPeakUsedBytes(), 20000u);
    EXPECT_GT(tokenCount, 100000);
    EXPECT_GT(textCount, 10000);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(CurrentLine(), 45); // each stretch sets line 40 five lines before its end
}
} // namespace
