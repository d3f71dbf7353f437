// Tests of per-draw property blocks: appending, replacing with shape checks, lookups, colour conversion,
// blocks over storage they do not own, and the hand-over to the device.
#include "shaders/CustomPropertyBlock.h"

#include "core/ColorRGBA.h"
#include "core/ColorSpace.h"
#include "core/Vector4.h"
#include "gfx/RecordingGfxDevice.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
const char kShapeMessage[] = "The material property is different from already stored property.";

// Wraps a bare number without interning any text, so these tests never touch the registry of
// names.
FastPropertyName Name(int32_t index)
{
    return FastPropertyName(index);
}

// Takes a copy, so a list saved before a change can be compared with the block after it.
std::vector<float> Values(const CustomPropertyBlock& block)
{
    return std::vector<float>(block.GetValues().begin(), block.GetValues().end());
}

// Gives the raw bits of a stored float. Texture ids sit in the value array as bit patterns, and
// comparing them as floats would fail for a NaN pattern, which is unequal even to itself.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool LinearSettings(ColorSpace& out)
{
    out = kLinearColorSpace;
    return true;
}
bool GammaSettings(ColorSpace& out)
{
    out = kGammaColorSpace;
    return true;
}
bool SupportsSRGB()
{
    return true;
}

// Installs the colour space for one test.
class ColorSpaceScope
{
public:
    // The sources are global, so every block used while this object lives converts its colours by
    // this choice.
    explicit ColorSpaceScope(bool linear)
    {
        SetColorSpaceSources({linear ? &LinearSettings : &GammaSettings, &SupportsSRGB});
    }
    // Resets to no sources rather than to the previous ones, so scopes must not be nested: the end
    // of an inner one would leave the outer one without its setting.
    ~ColorSpaceScope() { SetColorSpaceSources({}); }
    // A copy would reset the global sources when it was destroyed, while the first scope was still
    // in use.
    ColorSpaceScope(const ColorSpaceScope&) = delete;
    ColorSpaceScope& operator=(const ColorSpaceScope&) = delete;
};
} // namespace

TEST(CustomPropertyBlock, AppendsRecordsAndValuesInOrder)
{
    CustomPropertyBlock block;
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    block.AddFloat(Name(3), 0.25f);
    block.AddVector(Name(4), Vector4f(1, 2, 3, 4));
    block.AddMatrix(Name(5), matrix);
    block.AddTexture(Name(6), 3, GpuTextureId{0xDEADBEEFu});
    block.AddFloat(Name(3), 9.0f);   // appending never looks for the name

    struct RecordCase
    {
        int32_t name;
        uint8_t rows;
        uint8_t columns;
        uint8_t textureDimension;
        int32_t offset;
    };
    // Each offset is the sum of the sizes before it: 0, then 0+1=1, 1+4=5, 5+16=21 and 21+1=22.
    // The texture has the shape of a float, 1 by 1, and only its nonzero dimension tells them
    // apart.
    const RecordCase expected[] = {{3, 1, 1, 0, 0}, {4, 1, 4, 0, 1}, {5, 4, 4, 0, 5}, {6, 1, 1, 3, 21}, {3, 1, 1, 0, 22}};
    ASSERT_EQ(block.GetRecords().Size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const CustomPropertyRecord& record = block.GetRecords()[i];
        EXPECT_EQ(record.nameIndex, expected[i].name);
        EXPECT_EQ(record.rows, expected[i].rows);
        EXPECT_EQ(record.columns, expected[i].columns);
        EXPECT_EQ(record.textureDimension, expected[i].textureDimension);
        EXPECT_EQ(record.count, 1);
        EXPECT_EQ(record.valueOffset, expected[i].offset);
    }
    ASSERT_EQ(block.GetValues().Size(), 23u);
    EXPECT_EQ(block.GetValues()[0], 0.25f);
    // Slot 4 is the last component of the vector (1+3), and slot 20 below is the last element of
    // the matrix (5+15).
    EXPECT_EQ(block.GetValues()[4], 4.0f);
    EXPECT_EQ(block.GetValues()[20], 16.0f);
    EXPECT_EQ(Bits(block.GetValues()[21]), 0xDEADBEEFu);
    // Records double from 1; values grow to exactly what they hold.
    EXPECT_EQ(block.GetRecords().Capacity(), 8u);
    // The five appends resized the values to 1, 5, 21, 22 and 23, while the records went through
    // capacities 1, 2, 4 and 8.
    EXPECT_EQ(block.GetValues().Capacity(), 23u);
    // The first of two records of one name answers.
    EXPECT_EQ(*block.FindFloat(Name(3)), 0.25f);

    // An array is still one record: 3 elements of 2 values add 6 floats, taking the total from 23
    // to 29.
    const float arrayValues[6] = {1, 2, 3, 4, 5, 6};
    block.AddProperty(Name(7), arrayValues, 1, 2, 3);
    EXPECT_EQ(block.GetRecords()[5].count, 3);
    EXPECT_EQ(block.GetValues().Size(), 29u);
}

TEST(CustomPropertyBlock, SetComponentAppendsAZeroRecordWithTheComponent)
{
    CustomPropertyBlock block;
    // The 4 is the number of columns and the 2 is the component to write, so a missing name gains
    // a row of four zeros with 0.5 in the third place.
    block.SetComponent(Name(8), 4, 2, 0.5f);
    ASSERT_EQ(block.GetRecords().Size(), 1u);
    EXPECT_EQ(block.GetRecords()[0].rows, 1);
    EXPECT_EQ(block.GetRecords()[0].columns, 4);
    EXPECT_EQ(Values(block), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.0f}));

    block.SetComponent(Name(8), 4, 0, 7.0f);   // the same shape: changed in place
    // The first call appends the float at slot 4 and the second finds it there, so 3.0 is gone
    // from the list below and no third record appears.
    block.SetFloat(Name(9), 3.0f);
    block.SetFloat(Name(9), 4.0f);
    EXPECT_EQ(Values(block), (std::vector<float>{7.0f, 0.0f, 0.5f, 0.0f, 4.0f}));
    EXPECT_EQ(block.GetRecords().Size(), 2u);

    // A component outside the record changes nothing.
    block.SetComponent(Name(8), 4, 4, 1.0f);
    block.SetComponent(Name(10), 4, -1, 1.0f);
    // Component 4 of the first record would have landed on slot 4, the float of name 9, and an
    // append for name 10 would have added four values. The unchanged list rules out both.
    EXPECT_EQ(Values(block), (std::vector<float>{7.0f, 0.0f, 0.5f, 0.0f, 4.0f}));
}

TEST(CustomPropertyBlock, ReplacingWithAnotherShapeLogsAndChangesNothing)
{
    struct ShapeCase
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing and get the
        // block as an argument.
        void (*replace)(CustomPropertyBlock& block);
    };
    // The cases separate the parts of the shape. Two columns over a vector agree in rows and
    // differ in columns, while a vector over a matrix agrees in columns and differs in rows, so
    // checking just one of them would let a case through.
    const ShapeCase cases[] = {
        {"a float over a vector", [](CustomPropertyBlock& b) { b.SetFloat(Name(1), 9.0f); }},
        {"two columns over a vector", [](CustomPropertyBlock& b) { b.SetComponent(Name(1), 2, 0, 9.0f); }},
        {"a texture over a vector", [](CustomPropertyBlock& b) { b.SetTexture(Name(1), 2, GpuTextureId{5}); }},
        {"a vector over a matrix", [](CustomPropertyBlock& b) { b.SetVector(Name(2), Vector4f(9, 9, 9, 9)); }},
        {"a vector over a float", [](CustomPropertyBlock& b) { b.SetVector(Name(3), Vector4f(9, 9, 9, 9)); }},
        {"a colour component over a float", [](CustomPropertyBlock& b) { b.SetColorComponent(Name(3), 4, 1, 9.0f); }},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a replacement that wrongly succeeded could not affect the
        // next one.
        CustomPropertyBlock block;
        const float matrix[16] = {};
        block.AddVector(Name(1), Vector4f(1, 2, 3, 4));
        block.AddMatrix(Name(2), matrix);
        block.AddFloat(Name(3), 5.0f);
        const std::vector<float> before = Values(block);
        // Starts after the block is filled, so the count covers the replacement alone.
        LogCapture capture;
        c.replace(block);
        EXPECT_EQ(capture.Count(kShapeMessage), 1);
        EXPECT_EQ(Values(block), before);
        EXPECT_EQ(block.GetRecords().Size(), 3u);
        // For the texture case this shows that the dimension is not written before the shape has
        // been checked.
        EXPECT_EQ(block.GetRecords()[0].textureDimension, 0);
    }
}

TEST(CustomPropertyBlock, SetTextureReplacesTheIdAndDimensionInPlace)
{
    CustomPropertyBlock block;
    block.SetTexture(Name(4), 2, GpuTextureId{11});
    // Sits right behind the texture's single value, so a replacement that wrote too much or
    // appended would show up in the checks below.
    block.AddFloat(Name(5), 1.0f);
    block.SetTexture(Name(4), 4, GpuTextureId{0x7F800001u});
    ASSERT_EQ(block.GetRecords().Size(), 2u);
    EXPECT_EQ(block.GetValues().Size(), 2u);
    EXPECT_EQ(block.GetRecords()[0].textureDimension, 4);
    EXPECT_EQ(Bits(block.GetValues()[0]), 0x7F800001u);   // bits kept, even a signalling NaN's
    EXPECT_EQ(block.GetValues()[1], 1.0f);

    block.SetVector(Name(6), Vector4f(1, 2, 3, 4));
    block.SetVector(Name(6), Vector4f(5, 6, 7, 8));
    EXPECT_EQ(*block.FindVector(Name(6)), 5.0f);
    // Two values from before plus four for the vector; the second SetVector reused those four.
    EXPECT_EQ(block.GetValues().Size(), 6u);
}

TEST(CustomPropertyBlock, FindMatchesNameAndShape)
{
    CustomPropertyBlock block;
    block.AddVector(Name(1), Vector4f(1, 2, 3, 4));
    block.AddFloat(Name(2), 5.0f);
    // The name is stored, but as four columns. A lookup with the wrong shape gives null instead of
    // a pointer to the first component.
    EXPECT_EQ(block.FindFloat(Name(1)), nullptr);
    ASSERT_NE(block.FindVector(Name(1)), nullptr);
    // The result points at the first of the record's values, so the other components are reached
    // by indexing.
    EXPECT_EQ(block.FindVector(Name(1))[3], 4.0f);
    EXPECT_EQ(block.FindVector(Name(2)), nullptr);
    EXPECT_EQ(*block.FindFloat(Name(2)), 5.0f);
    EXPECT_EQ(block.FindValues(Name(1), 4, 4), nullptr);
    EXPECT_EQ(block.FindFloat(Name(99)), nullptr);
    ColorRGBAf color;
    // A colour is read from a four-component record, so the float under this name is refused.
    EXPECT_FALSE(block.GetColor(Name(2), color));
}

TEST(CustomPropertyBlock, ColoursAreStoredLinearInLinearSpace)
{
    {
        // Lives in an inner block so that its reset runs before the gamma scope further down is
        // installed; the other way round, the reset would wipe out the gamma setting.
        ColorSpaceScope linear(true);
        CustomPropertyBlock block;
        block.AddColor(Name(1), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        // Points into the block's own value array, so it is used only before the later append,
        // which can move that array. The checks after that look the value up again.
        const float* stored = block.FindVector(Name(1));
        ASSERT_NE(stored, nullptr);
        // The sRGB curve takes 0.5 to ((0.5+0.055)/1.055)^2.4, about 0.214. AddColor leaves alpha
        // as it is, hence the exact comparison for it.
        EXPECT_NEAR(stored[0], 0.214f, 1e-3f);
        EXPECT_NEAR(stored[2], 0.214f, 1e-3f);
        EXPECT_EQ(stored[3], 0.5f);
        ColorRGBAf color;
        // GetColor converts back, so the caller sees the colour it gave and not the stored linear
        // one.
        ASSERT_TRUE(block.GetColor(Name(1), color));
        EXPECT_NEAR(color.r, 0.5f, 1e-3f);
        EXPECT_NEAR(color.b, 0.5f, 1e-3f);
        EXPECT_EQ(color.a, 0.5f);

        // A component is converted whatever it is, alpha included.
        block.SetColorComponent(Name(1), 4, 3, 0.5f);
        EXPECT_NEAR(block.FindVector(Name(1))[3], 0.214f, 1e-3f);
        block.SetColorComponent(Name(2), 4, 0, 2.0f);
        // The expected number is 2^2.4. Values above 1 are therefore not clamped, and they follow
        // a plain power rather than the sRGB formula, which would give about 4.954.
        EXPECT_NEAR(block.FindVector(Name(2))[0], 5.278f, 1e-3f);
    }
    ColorSpaceScope gamma(false);
    CustomPropertyBlock block;
    block.AddColor(Name(1), ColorRGBAf(0.5f, 0.25f, 2.0f, 0.5f));
    block.SetColorComponent(Name(1), 4, 3, 0.75f);
    ColorRGBAf color;
    ASSERT_TRUE(block.GetColor(Name(1), color));
    // In gamma space nothing is converted in either direction, so exact equality holds, even for
    // 2.0.
    EXPECT_EQ(color, ColorRGBAf(0.5f, 0.25f, 2.0f, 0.75f));
}

TEST(CustomPropertyBlock, ExternalStorageIsCopiedBeforeGrowingAndNeverFreed)
{
    CustomPropertyRecord records[2];
    records[0].nameIndex = 1;
    records[0].rows = 1;
    records[0].columns = 4;
    records[0].valueOffset = 0;
    records[1].nameIndex = 2;
    records[1].rows = 1;
    records[1].columns = 1;
    // The vector fills slots 0 to 3, so the float comes at 4.
    records[1].valueOffset = 4;
    float values[5] = {1, 2, 3, 4, 5};
    {
        // The inner braces destroy the block while both arrays are still alive, so they can be
        // examined afterwards.
        CustomPropertyBlock block(records, 2, values, 5);
        EXPECT_FALSE(block.GetRecords().OwnsStorage());
        // Changing a value in place writes through to the memory it was given.
        block.SetFloat(Name(2), 6.0f);
        EXPECT_EQ(values[4], 6.0f);
        EXPECT_EQ(*block.FindVector(Name(1)), 1.0f);

        // Neither given array has room for more, so this append moves both records and values into
        // memory the block owns.
        block.AddFloat(Name(3), 7.0f);
        EXPECT_TRUE(block.GetRecords().OwnsStorage());
        EXPECT_TRUE(block.GetValues().OwnsStorage());
        // The fifth value is 6 and not 5, because the copy was taken after the write through to
        // the given array.
        EXPECT_EQ(Values(block), (std::vector<float>{1, 2, 3, 4, 6, 7}));
        EXPECT_EQ(block.GetRecords()[1].nameIndex, 2);
        // The copy is the block's own now.
        block.SetFloat(Name(2), 8.0f);
        EXPECT_EQ(values[4], 6.0f);
    }
    // Destroying the block left the given memory alone (AddressSanitizer reports a free of it).
    EXPECT_EQ(records[1].nameIndex, 2);
    EXPECT_EQ(values[0], 1.0f);

    // Null storage with zero counts is a valid start: the first append allocates.
    CustomPropertyBlock empty(nullptr, 0, nullptr, 0);
    empty.AddFloat(Name(4), 1.0f);
    EXPECT_EQ(Values(empty), (std::vector<float>{1.0f}));
}

TEST(CustomPropertyBlock, TheDeviceTakesTheBlockAsItIs)
{
    RecordingGfxDevice device;
    CustomPropertyBlock block;
    block.AddVector(Name(1), Vector4f(1, 2, 3, 4));
    block.AddTexture(Name(2), 2, GpuTextureId{33});
    device.SetMaterialProperties(block.GetView());
    EXPECT_EQ(device.Calls(), std::vector<std::string>{"SetMaterialProperties"});
    ASSERT_EQ(device.GetMaterialPropertyNames().Size(), 2u);
    // Compares the records byte for byte, so the device must receive them in the block's own
    // layout, with no translation between.
    EXPECT_EQ(memcmp(device.GetMaterialPropertyNames().Data(), block.GetRecords().Data(), 2 * sizeof(CustomPropertyRecord)),
              0);
    EXPECT_EQ(device.GetMaterialPropertyNames()[1].textureDimension, 2);
    ASSERT_EQ(device.GetMaterialPropertyValues().Size(), 5u);
    EXPECT_EQ(device.GetMaterialPropertyValues()[3], 4.0f);

    // Drops values along with records; leftover values would put the offsets of later appends out
    // of step.
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.GetValues().Size(), 0u);
}
