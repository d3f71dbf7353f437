// Tests of combiner word decoding: two- and three-argument words, with and without operation 10.
#include "gfx/CombinerWord.h"

#include <gtest/gtest.h>

TEST(CombinerWord, DecodesTwoAndThreeArgumentWords)
{
    struct Case
    {
        uint32_t word;
        bool allow10;
        CombinerWordParts expected;  // operation, sources 0-2, modifiers 0-2, scale
    };
    const Case cases[] = {
        // Interpolate between the constant and the texture by the previous result's alpha.
        {0x01028001, true, {5, {2, 1, 0}, {0, 0, 1}, 1}},
        {0x01028001, false, {5, {2, 1, 0}, {0, 0, 1}, 1}},
        {0x0102a001, true, {8, {2, 1, 0}, {0, 0, 1}, 1}},
        {0x0102c001, true, {10, {2, 1, 0}, {0, 0, 1}, 1}},
        {0x0102c001, false, {5, {2, 1, 0}, {0, 0, 1}, 1}},
        {0x0102e001, false, {9, {2, 1, 0}, {0, 0, 1}, 1}},
        // Bit 11 turns argument 2 into one minus alpha; bits 8-9 pick its source; bit 12 passes into the modifier.
        {0x04008b00, true, {5, {0, 0, 3}, {0, 0, 3}, 4}},
        {0x00009100, true, {5, {0, 0, 1}, {0, 0, 5}, 0}},
        // Two-argument words: the whole byte is the operation and argument 2 stays empty.
        {0x02050103, true, {1, {1, 3, 0}, {1, 0, 0}, 2}},
        {0x01ff0fff, false, {15, {3, 3, 0}, {63, 63, 0}, 1}},
        {0x00000a00, false, {10, {0, 0, 0}, {0, 0, 0}, 0}},
        {0x00000000, true, {0, {0, 0, 0}, {0, 0, 0}, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << (c.allow10 ? " allowing 10" : ""));
        const CombinerWordParts parts = DecodeCombinerWord(c.word, c.allow10);
        EXPECT_EQ(parts.operation, c.expected.operation);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(parts.sources[i], c.expected.sources[i]) << "argument " << i;
            EXPECT_EQ(parts.modifiers[i], c.expected.modifiers[i]) << "argument " << i;
        }
        EXPECT_EQ(parts.scale, c.expected.scale);
    }
}
