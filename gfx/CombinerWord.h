// CombinerWord: one texture stage's colour or alpha combiner word split into operation, arguments and scale.
#pragma once

#include <cstdint>

// Sources: 0 previous stage, 1 stage texture, 2 stage constant, 3 primary colour. Modifiers: 0 colour, 1 alpha,
// 2 one minus colour, 3 one minus alpha. Operations: 0 argument 0, 1 modulate, 2 add, 3 add signed, 4 subtract,
// 5 interpolate, 6 dot3, 7 dot3 over RGBA, 8 multiply-add, 9 multiply-subtract, 10 only where allowed.
struct CombinerWordParts
{
    int32_t operation = 0;
    int32_t sources[3] = {};
    int32_t modifiers[3] = {};
    int32_t scale = 0;
};

// Bits 0-1 source 1, 2-7 modifier 1, 16-17 source 0, 18-23 modifier 0, 24-31 scale. Bit 15 clear: bits 8-15 are
// the operation. Bit 15 set: three arguments, source 2 in bits 8-9, bit 11 picks alpha or one minus alpha for
// argument 2, and bits 13-14 index the operations 5, 8, 10, 9; back ends without operation 10 get 5 instead.
CombinerWordParts DecodeCombinerWord(uint32_t word, bool allowOperation10);
