// Tests of the checked size arithmetic the stored-form readers share: products and ranges at the edges of 64 bits.
#include <gtest/gtest.h>

#include "core/CheckedSize.h"

TEST(CheckedSize, ProductsSaturateAndRangesNeverWrap)
{
    uint64_t product = 7;
    EXPECT_TRUE(CheckedProduct(0xFFFFFFFFu, 0xFFFFFFFFu, product));
    EXPECT_EQ(product, 0xFFFFFFFE00000001u);
    EXPECT_FALSE(CheckedProduct(uint64_t{1} << 32, uint64_t{1} << 32, product));
    EXPECT_EQ(product, UINT64_MAX);
    // A picture of 2^31 x 2^31 pixels of 64 bits wraps to 0 in plain 64-bit arithmetic.
    EXPECT_EQ(SaturatedProduct(uint64_t{1} << 31, uint64_t{1} << 31, 64), UINT64_MAX);
    EXPECT_EQ(SaturatedProduct(3, 5, 7), 105u);

    const struct
    {
        uint64_t offset, size, limit;
        bool inside;
    } ranges[] = {
        {0, 0, 0, true},           {0, 10, 10, true},    {4, 6, 10, true},   {4, 7, 10, false},
        {11, 0, 10, false},        {10, 0, 10, true},    {UINT64_MAX, 2, 10, false},
        {2, UINT64_MAX, 10, false}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0x1FFFFFFFEu, true},
        {0xFFFFFFFFu, 0x100000000u, 0x1FFFFFFFEu, false},
    };
    for (const auto& r : ranges)
    {
        SCOPED_TRACE(testing::Message() << r.offset << " + " << r.size << " in " << r.limit);
        EXPECT_EQ(RangeInside(r.offset, r.size, r.limit), r.inside);
    }
}
