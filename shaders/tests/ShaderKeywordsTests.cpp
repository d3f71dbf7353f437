// Tests of the keyword registry: fixed built-in indices, the 64-name limit and masks that never shift by 64.
#include "shaders/ShaderKeywords.h"

#include "shaders/ShaderRunTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The position in the array is the expected registry index, so SPOT is 0, POINT is 3 and
// HDR_LIGHT_PREPASS_ON is 18. The order is part of the test, and a loop below reads the list up to
// kBuiltinShaderKeywordCount, so a new built-in name needs an entry here at its own index.
const char* const kBuiltinNames[] = {
    "SPOT",           "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",           "POINT_COOKIE",
    "SHADOWS_OFF",    "SHADOWS_DEPTH",  "SHADOWS_SCREEN",     "SHADOWS_CUBE",    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",   "HDR_LIGHT_PREPASS_ON",
};

class ShaderKeywordsTest : public testing::Test
{
protected:
    // The registry is shared by the whole process. A name left over from another test would take
    // index 19 and shift the indices expected here, so it is dropped both before and after.
    void SetUp() override { CleanupShaderKeywordRegistry(); }
    void TearDown() override { CleanupShaderKeywordRegistry(); }

    // Fills the registry to its 64 names with "EXTRA_19" ... "EXTRA_63".
    static void FillRegistry()
    {
        // A failed ASSERT_EQ leaves only this helper; the calling test still goes on.
        for (int32_t index = kBuiltinShaderKeywordCount; index < kMaxShaderKeywords; ++index)
            ASSERT_EQ(GetShaderKeywordIndex("EXTRA_" + std::to_string(index)), index);
    }
};
} // namespace

TEST_F(ShaderKeywordsTest, BuiltinNamesHoldTheirIndicesWhateverIsLookedUpFirst)
{
    struct FirstLookupCase
    {
        const char* name;
        const char* firstLookup;
    };
    const FirstLookupCase cases[] = {
        {"a built-in name from the end", "HDR_LIGHT_PREPASS_ON"},
        {"a built-in name from the middle", "SHADOWS_SOFT"},
        {"a new name", "MY_OWN_KEYWORD"},
    };
    for (const FirstLookupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs an unbuilt registry, because the very first lookup is what the case
        // varies.
        CleanupShaderKeywordRegistry();
        const int32_t first = GetShaderKeywordIndex(c.firstLookup);
        for (int32_t index = 0; index < kBuiltinShaderKeywordCount; ++index)
            EXPECT_EQ(GetShaderKeywordIndex(kBuiltinNames[index]), index) << kBuiltinNames[index];
        // A new name looked up first still comes after the built-ins.
        EXPECT_GE(first, 0);
        // In the third case this name was registered by the first lookup, in the other two it is
        // registered here. Both ways it must get 19.
        EXPECT_EQ(GetShaderKeywordIndex("MY_OWN_KEYWORD"), kBuiltinShaderKeywordCount);
        EXPECT_EQ(GetShaderKeywordIndex("ANOTHER_KEYWORD"), kBuiltinShaderKeywordCount + 1);
        EXPECT_EQ(GetShaderKeywordIndex("MY_OWN_KEYWORD"), kBuiltinShaderKeywordCount);
        EXPECT_EQ(GetShaderKeywordCount(), kBuiltinShaderKeywordCount + 2);
    }
}

TEST_F(ShaderKeywordsTest, NamesAreExactBytes)
{
    // Each unknown spelling is a new name and takes the next free index, from 19 on, while the
    // exact SPOT keeps 0.
    EXPECT_EQ(GetShaderKeywordIndex("spot"), kBuiltinShaderKeywordCount);
    EXPECT_EQ(GetShaderKeywordIndex("SPOT "), kBuiltinShaderKeywordCount + 1);
    EXPECT_EQ(GetShaderKeywordIndex(""), kBuiltinShaderKeywordCount + 2);
    EXPECT_EQ(GetShaderKeywordIndex("SPOT"), 0);
}

TEST_F(ShaderKeywordsTest, AFullRegistryAnswers64AndRegistersNothing)
{
    FillRegistry();
    EXPECT_EQ(GetShaderKeywordCount(), 64);
    // 64 is one past the last valid index, 63. The second call shows that a refused name is not
    // remembered.
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(GetShaderKeywordCount(), 64);
    // Names held before stay answerable.
    EXPECT_EQ(GetShaderKeywordIndex("EXTRA_63"), 63);
    EXPECT_EQ(GetShaderKeywordIndex("LIGHTMAP_ON"), 13);
}

TEST_F(ShaderKeywordsTest, MasksAddNoBitForAnIndexOutsideTheSet)
{
    FillRegistry();
    // SPOT gives bit 0 and POINT bit 3, together 0x9, and EXTRA_63 gives bit 63. ONE_TOO_MANY is
    // answered with 64 and must leave the mask unchanged.
    const ShaderKeywordSet withLast = ShaderKeywordSetFromNames({"SPOT", "EXTRA_63", "ONE_TOO_MANY", "POINT"});
    EXPECT_EQ(withLast, (ShaderKeywordSet{1} << 63) | 0x9u);

    struct IndexCase
    {
        int32_t index;
        ShaderKeywordSet expected;
    };
    // In C++ a shift by a negative count, or by the full width and more, is undefined, so the
    // range has to be checked before shifting.
    const IndexCase cases[] = {
        {0, 0x1u}, {63, ShaderKeywordSet{1} << 63}, {64, 0}, {65, 0}, {-1, 0}, {1000, 0},
    };
    for (const IndexCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(AddShaderKeywordIndex(0, c.index), c.expected);
        // With every bit set, a shift that wrapped 64 round to 0 would wrongly answer true.
        EXPECT_EQ(HasShaderKeywordIndex(~ShaderKeywordSet{0}, c.index), c.expected != 0);
    }
}

TEST_F(ShaderKeywordsTest, TheRunTimeCleanUpDeletesTheRegistry)
{
    EXPECT_EQ(GetShaderKeywordIndex("GONE_AFTER_CLEANUP"), kBuiltinShaderKeywordCount);
    // After this the next new name gets 19 again, the index GONE_AFTER_CLEANUP had.
    Shadekiln::CleanupRegistries();
    // Built again with the built-in names only.
    EXPECT_EQ(GetShaderKeywordCount(), kBuiltinShaderKeywordCount);
    EXPECT_EQ(GetShaderKeywordIndex("OTHER_NAME"), kBuiltinShaderKeywordCount);
    EXPECT_EQ(GetShaderKeywordIndex("SOFTPARTICLES_ON"), 17);
}

TEST_F(ShaderKeywordsTest, ActiveKeywordsAreOneProcessWideSet)
{
    // The fixture does not touch the active set, so the test puts the old value back itself.
    const ShaderKeywordSet saved = GetActiveShaderKeywords();
    SetActiveShaderKeywords(ShaderKeywordSetFromNames({"POINT", "SHADOWS_CUBE"}));
    EXPECT_EQ(GetActiveShaderKeywords(), (ShaderKeywordSet{1} << 3) | (ShaderKeywordSet{1} << 8));
    SetActiveShaderKeywords(saved);
}
