// CombinerWord: decoding of the combiner words the fixed-function shader runtime writes.
#include "gfx/CombinerWord.h"

namespace
{
// Unpacks a combiner word with shifts and masks, where bit 15 selects between a direct operation
// code and a three-argument form with a table-coded operation.
constexpr uint32_t kThreeArgumentForm = 1u << 15;
constexpr int32_t kThreeArgumentOperations[4] = {5, 8, 10, 9};
constexpr int32_t kOperationInterpolate = 5;
constexpr int32_t kOperationRestricted = 10;
} // namespace

CombinerWordParts DecodeCombinerWord(uint32_t word, bool allowOperation10)
{
    CombinerWordParts parts;
    parts.sources[0] = static_cast<int32_t>((word >> 16) & 3);
    parts.modifiers[0] = static_cast<int32_t>((word >> 18) & 0x3f);
    parts.sources[1] = static_cast<int32_t>(word & 3);
    parts.modifiers[1] = static_cast<int32_t>((word >> 2) & 0x3f);
    parts.scale = static_cast<int32_t>(word >> 24);
    if (word & kThreeArgumentForm)
    {
        parts.sources[2] = static_cast<int32_t>((word >> 8) & 3);
        // Bit 11 moves to bit 1 and the low bit is forced on: with bit 12 clear, the result is 1
        // or 3.
        parts.modifiers[2] = static_cast<int32_t>(((word >> 10) & 6) | 1);
        parts.operation = kThreeArgumentOperations[(word >> 13) & 3];
        if (parts.operation == kOperationRestricted && !allowOperation10)
            parts.operation = kOperationInterpolate;
    }
    else
        parts.operation = static_cast<int32_t>((word >> 8) & 0xff);
    return parts;
}
