// Tests of the gradient layout, its repair after reading, the sampling table and the colour space query.
#include "core/ColorSpace.h"
#include "core/Gradient.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins the gradient's stored bytes, the repair of its key counts, the sampling table built from it
// and the choice of colour space. Colour and alpha keys share the eight colour slots but have
// separate times and counts, and OptimizedGradient::FromGradient merges both time lists into one
// ascending list with a full colour at each time. The colour space test installs its own source
// functions, which read file-level variables, and removes them when done.
TEST(Gradient, DefaultAndStoredLayoutAre68Bytes)
{
    const Gradient gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);

    // The binary form, byte by byte: key words little-endian, then times, then counts.
    uint8_t bytes[68] = {};
    // Only the 66 bytes of fields are compared; the last two of the 68 are padding and stay zero
    // in both buffers.
    std::memcpy(bytes, &gradient, 66);
    uint8_t expected[68] = {};
    std::memset(expected, 0xFF, 8);  // slots 0 and 1 opaque white
    // Eight keys of four bytes fill 0 to 31, so the colour times start at 32 and the second one at
    // 34. The alpha times start at 48 and the counts sit at 64 and 65.
    expected[34] = 0xFF;             // ctime1 = 65535
    expected[35] = 0xFF;
    expected[50] = 0xFF;  // atime1 = 65535
    expected[51] = 0xFF;
    expected[64] = 2;
    expected[65] = 2;
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);

    uint32_t total = 0;
    for (const SerializedFieldDesc& field : GradientStoredForm::kFields)
    {
        // Each field has to begin where the one before it ended, so a gap, an overlap or a changed
        // order fails here.
        EXPECT_EQ(field.offsetBytes, total) << field.name;
        EXPECT_EQ(field.metaFlags, 0x1u);
        total += field.sizeBytes;
    }
    EXPECT_EQ(total, 66u);
    EXPECT_EQ(GradientStoredForm::kAlignedSizeBytes, 68u);
    EXPECT_STREQ(GradientStoredForm::kFields[8].name, "ctime0");
    EXPECT_STREQ(GradientStoredForm::kFields[25].name, "m_NumAlphaKeys");
}

TEST(Gradient, RepairOfStoredCounts)
{
    Gradient gradient;
    gradient.m_Keys[0] = PackedColorRGBA(10, 20, 30, 40);
    gradient.m_Keys[1] = PackedColorRGBA(1, 2, 3, 4);
    gradient.m_ColorTimes[1] = 500;
    gradient.m_NumColorKeys = 1;
    // A single colour key is extended to two by copying its red, green and blue to slot 1 and
    // placing that key at the end of the range. Alpha is left out because it belongs to the other
    // key list.
    gradient.RepairKeyCounts();
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_Keys[1], PackedColorRGBA(10, 20, 30, 4));  // slot 1's alpha stays as read
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);

    gradient.m_NumAlphaKeys = 0;
    gradient.RepairKeyCounts();
    EXPECT_EQ(gradient.m_Keys[1].a, 40);
    EXPECT_EQ(gradient.m_AlphaTimes[0], 0);
    EXPECT_EQ(gradient.m_AlphaTimes[1], 65535);

    // Counts past the eight slots are clamped.
    gradient.m_NumColorKeys = 200;
    gradient.m_NumAlphaKeys = 9;
    gradient.RepairKeyCounts();
    EXPECT_EQ(gradient.m_NumColorKeys, 8);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 8);
}

TEST(OptimizedGradient, DefaultGradient)
{
    OptimizedGradient table;
    OptimizedGradient::FromGradient(Gradient(), table);
    EXPECT_EQ(table.count, 2u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    EXPECT_EQ(table.colors[0].GetWord(), 0xFFFFFFFFu);
    EXPECT_EQ(table.colors[1].GetWord(), 0xFFFFFFFFu);
    // A reciprocal is 0x1000000 divided by the time span, plus one: 16777216 / 65535 gives 256,
    // hence 257.
    EXPECT_EQ(table.reciprocals[1], 257u);
}

TEST(OptimizedGradient, BlendArithmetic)
{
    Gradient gradient;
    gradient.m_Keys[0] = PackedColorRGBA(255, 0, 0, 255);  // red, opaque
    gradient.m_Keys[1] = PackedColorRGBA(0, 0, 255, 0);    // blue, transparent
    OptimizedGradient table;
    OptimizedGradient::FromGradient(gradient, table);
    EXPECT_EQ(table.count, 2u);  // duplicate times merged

    gradient.m_NumAlphaKeys = 3;
    // No colour key lies at 32768, so this alpha key forces the table to interpolate a colour
    // there.
    gradient.m_AlphaTimes[1] = 32768;
    gradient.m_AlphaTimes[2] = 65535;
    gradient.m_Keys[1].a = 0;
    gradient.m_Keys[2].a = 0;
    OptimizedGradient::FromGradient(gradient, table);
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(table.times[1], 32768u);
    // f = 128: red 127, blue 127, the borrow between the packed channels included.
    EXPECT_EQ(table.colors[1].r, 127);
    EXPECT_EQ(table.colors[1].g, 0);
    EXPECT_EQ(table.colors[1].b, 127);
    EXPECT_EQ(table.colors[1].a, 0);
    EXPECT_EQ(table.colors[0].GetWord(), 0xFF0000FFu);
    EXPECT_EQ(table.colors[2].GetWord(), 0x00FF0000u);
    // Entry m covers the span from time m - 1 to time m. The spans of 32768 and 32767 both divide
    // to 512, so both entries are 513.
    EXPECT_EQ(table.reciprocals[1], 0x1000000u / 32768 + 1);
    EXPECT_EQ(table.reciprocals[2], 0x1000000u / 32767 + 1);

    // Alpha falling from 255 to 0 through the wrapping arithmetic: 127 at f = 128.
    Gradient fade;
    fade.m_Keys[1].a = 0;
    // Now the extra time comes from a colour key while alpha keeps two keys, so alpha is the part
    // to be interpolated. The alpha in slot 2 is not used as a key.
    fade.m_NumColorKeys = 3;
    fade.m_ColorTimes[1] = 32768;
    fade.m_ColorTimes[2] = 65535;
    fade.m_Keys[2] = PackedColorRGBA(255, 255, 255, 0);
    OptimizedGradient::FromGradient(fade, table);
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(table.colors[1].a, 127);
}

TEST(OptimizedGradient, ClampsOversizedCounts)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 255;
    gradient.m_NumAlphaKeys = 255;
    for (int i = 0; i < 8; ++i)
    {
        // Colour times 0 to 7000 and alpha times 500 to 7500 interleave without duplicates, so the
        // clamped eight and eight keys yield sixteen entries.
        gradient.m_ColorTimes[i] = uint16_t(i * 1000);
        gradient.m_AlphaTimes[i] = uint16_t(i * 1000 + 500);
    }
    OptimizedGradient table;
    OptimizedGradient::FromGradient(gradient, table);
    EXPECT_EQ(table.count, 16u);
    // Times must rise strictly, since equal neighbours would leave a span of zero to divide by.
    for (uint32_t m = 1; m < table.count; ++m)
        EXPECT_LT(table.times[m - 1], table.times[m]);
}

namespace
{
ColorSpace g_SettingsColorSpace = kLinearColorSpace;
bool g_SettingsExist = false;
bool g_SRGB = false;

bool TestSettingsColorSpace(ColorSpace& out)
{
    // The value is written even when the function returns false, so the test can tell whether the
    // caller respects the result.
    out = g_SettingsColorSpace;
    return g_SettingsExist;
}
bool TestSupportsSRGB() { return g_SRGB; }
}

TEST(ColorSpace, FollowsSettingsAndDevice)
{
    // With no sources installed the colour space is reported as uninitialized.
    SetColorSpaceSources({});
    EXPECT_EQ(CurrentColorSpace(), kUninitializedColorSpace);
    SetColorSpaceSources({&TestSettingsColorSpace, &TestSupportsSRGB});
    g_SettingsExist = false;
    // The settings variable already says linear here, but it must be ignored while the source
    // returns false.
    EXPECT_EQ(CurrentColorSpace(), kUninitializedColorSpace);
    g_SettingsExist = true;
    g_SRGB = false;
    EXPECT_EQ(CurrentColorSpace(), kGammaColorSpace);  // linear asked, no sRGB support
    g_SRGB = true;
    EXPECT_EQ(CurrentColorSpace(), kLinearColorSpace);
    SetColorSpaceSources({});
}
