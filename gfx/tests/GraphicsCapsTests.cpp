// Tests of the capabilities record: its defaults, the derived flag, the video memory estimate and the whole-word
// search every extension check relies on.
#include "gfx/GraphicsCaps.h"

#include <gtest/gtest.h>

namespace
{
// Calls the capability functions on records built here and compares the results with tables of
// expected values. The physical memory size is a variable, read through the function below once
// SetPhysicalMemoryQuery has installed it, so a case must set the variable before it calls
// UpdateDerivedCaps. That query stays installed until the test that set it passes null.
int32_t s_TestMemoryMB = 0;

int32_t TestMemoryQuery()
{
    return s_TestMemoryMB;
}

// A record that passes every test of the derived flag but the memory one.
GraphicsCaps FullFeaturedCaps()
{
    GraphicsCaps caps;
    InitGraphicsCapsDefaults(caps);
    // These fields are set after the defaults on purpose: the defaults put the shader level at 20,
    // so filling them in last would undo the lines below.
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.renderTextureFormatSupported[1] = true;
    caps.hasDepthStencilTexture = true;
    caps.hasTwoSidedStencil = true;
    return caps;
}
} // namespace

TEST(GraphicsCaps, TheDefaultRecordIsTheOneBeforeAnyDevice)
{
    GraphicsCaps caps;
    InitGraphicsCapsDefaults(caps);
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTextureUnits, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderBufferSize, 128);
    EXPECT_EQ(caps.maxRenderTargets, 1);
    EXPECT_TRUE(caps.clearsWholeTargetOnly);
    EXPECT_TRUE(caps.shadowPathSwitch);
    EXPECT_TRUE(caps.lightmapPathSwitch);
    EXPECT_TRUE(caps.passSupportSwitchA);
    EXPECT_TRUE(caps.passSupportSwitchB);
    EXPECT_FALSE(caps.isPowerVR);
    EXPECT_FALSE(caps.fullFeatureSet);
    // The comparison itself is the expected value: format 14 must be true and format 15 false. The
    // index goes into the message because the loop runs on after a failed check.
    for (int32_t format = 0; format < kTextureFormatCount; ++format)
        EXPECT_EQ(caps.textureFormatSupported[format], format <= 14) << "texture format " << format;
    for (int32_t format = 0; format < kRenderTextureFormatCount; ++format)
        EXPECT_EQ(caps.renderTextureFormatSupported[format], format == 7 || format == 9)
            << "render-texture format " << format;
}

TEST(GraphicsCaps, TheProcessRecordStartsWithTheDefaults)
{
    // No device has been made in this binary.
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_TRUE(caps.textureFormatSupported[14]);
    EXPECT_FALSE(caps.textureFormatSupported[15]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[7]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[9]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[0]);
}

TEST(GraphicsCaps, VideoMemoryIsAQuarterOfTheMemoryRoundedUpToAPowerOfTwo)
{
    // The values fit rounding up first and dividing in whole numbers after: 3 becomes 4 and gives
    // 1, and 1025 becomes 2048 and gives 512. Dividing first would turn 1025 into 256. With 1 or 2
    // MB the quarter falls below one and the result is 0.
    const struct
    {
        int32_t memoryMB;
        float videoMB;
    } cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}, {1000, 256.0f}, {1024, 256.0f}, {1025, 512.0f},
                 {3000, 1024.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.memoryMB);
        EXPECT_EQ(EstimateVideoMemoryMB(c.memoryMB), c.videoMB);
    }
}

TEST(GraphicsCaps, FullFeatureSetNeedsEveryFeatureAndAtLeast450MBOrUnknownMemory)
{
    SetPhysicalMemoryQuery(&TestMemoryQuery);
    // 450 and 449 sit on either side of the limit. 0 stands for a memory size that is not known
    // and must not switch the flag off.
    const struct
    {
        int32_t memoryMB;
        bool full;
    } memoryCases[] = {{450, true}, {449, false}, {0, true}, {4096, true}};
    for (const auto& c : memoryCases)
    {
        SCOPED_TRACE(c.memoryMB);
        s_TestMemoryMB = c.memoryMB;
        GraphicsCaps caps = FullFeaturedCaps();
        UpdateDerivedCaps(caps);
        EXPECT_EQ(caps.fullFeatureSet, c.full);
    }

    // Well above the 450 MB limit, so a false flag in the cases below can only come from the
    // feature taken away.
    s_TestMemoryMB = 2048;
    const struct
    {
        const char* missing;
        void (*remove)(GraphicsCaps&);
    } featureCases[] = {
        {"shader level 20", [](GraphicsCaps& caps) { caps.shaderLevel = 20; }},
        {"render to texture", [](GraphicsCaps& caps) { caps.hasRenderToTexture = false; }},
        {"depth render texture", [](GraphicsCaps& caps) { caps.renderTextureFormatSupported[1] = false; }},
        {"depth-stencil texture", [](GraphicsCaps& caps) { caps.hasDepthStencilTexture = false; }},
        {"two-sided stencil", [](GraphicsCaps& caps) { caps.hasTwoSidedStencil = false; }},
    };
    for (const auto& c : featureCases)
    {
        SCOPED_TRACE(c.missing);
        GraphicsCaps caps = FullFeaturedCaps();
        c.remove(caps);
        // The flag starts out true, so the check passes only if UpdateDerivedCaps really clears
        // it. From the default of false, a function that did nothing would pass too.
        caps.fullFeatureSet = true;
        UpdateDerivedCaps(caps);
        EXPECT_FALSE(caps.fullFeatureSet);
    }
    // Takes the test's function out again, so that later tests in this process do not get their
    // memory size from s_TestMemoryMB.
    SetPhysicalMemoryQuery(nullptr);
}

TEST(GraphicsCaps, FindWholeWordMatchesOnlyWholeWords)
{
    const char* const list = "GL_OES_texture_npot GL_EXT_blend_minmax GL_OES_depth24";
    // Both ends of a match have to be a blank or an end of the list. A rejected match must not end
    // the search: in the case with GL_OES_texture behind GL_OES_texture_npot, the first occurrence
    // fails at the underscore and the second one counts.
    const struct
    {
        const char* list;
        const char* word;
        bool found;
    } cases[] = {
        {list, "GL_OES_texture", false},      // only a prefix of a listed name
        {list, "GL_OES_texture_npot", true},  // the first name
        {list, "GL_EXT_blend_minmax", true},  // a middle name
        {list, "GL_OES_depth24", true},       // the last name, at the very end
        {list, "OES_depth24", false},         // a suffix of a listed name
        {list, "GL_OES_depth", false},
        {list, "GL_EXT_blend_minmax GL_OES_depth24", false}, // a name with a blank never matches
        {list, "", false},
        {list, nullptr, false},
        {nullptr, "GL_OES_depth24", false},
        {"GL_OES_texture_npot GL_OES_texture", "GL_OES_texture", true}, // found behind a rejected occurrence
        {"GL_A  GL_B ", "GL_B", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.word != nullptr ? c.word : "(null)");
        EXPECT_EQ(FindWholeWord(c.list, c.word), c.found);
    }
}
