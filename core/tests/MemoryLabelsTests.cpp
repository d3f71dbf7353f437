// Tests of the memory label names.
#include "core/MemoryLabels.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Looks up the names of chosen labels, among them numbers outside the known range, and compares
// each with its expected text.
TEST(MemoryLabels, NamesFollowTheLabelNumbers)
{
    const struct
    {
        int32_t label;
        const char* name;
    } kCases[] = {
        {kMemDefault, "Default"},       {kMemNewDelete, "NewDelete"},   {kMemManager, "Manager"},
        {kMemTexture, "Texture"},       {kMemFMODExtraDSP, "FMODExtraDSP"}, {kMemBaseObject, "BaseObject"},
        {kMemTempOverflow, "TempOverflow"}, {kMemStaticString, "StaticString"}, {kMemUTF16String, "UTF16String"},
        {kMemTempAlloc, "TempAlloc"},   {kMemWinRTTLS, "WinRTTLS"},     {87, "Custom"},
        {1000, "Custom"},               {-1, "Custom"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(GetMemoryLabelName(c.label), c.name);
    }
    // The highest label is 86, so 87 equals the count and is already named "Custom", like 1000 and
    // -1.
    EXPECT_EQ(kMemWinRTTLS, 86);
    EXPECT_EQ(kMemLabelCount, 87);
}
}
