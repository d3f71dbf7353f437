// CompressedBlockRows: block-row copies and the DXT1 to opaque-alpha block expansion.
#include "core/CompressedBlockRows.h"

#include "core/TextureFormat.h"

#include <cstring>

namespace
{
// Serves heights as well as widths. A partial block counts as a whole one: 4 pixels give 1, 5 give
// 2, and zero or negative sizes give 0.
size_t BlocksAcross(int32_t pixels)
{
    return pixels > 0 ? static_cast<size_t>(pixels + 3) / 4 : 0;
}

// An 8-byte format left out of this list falls to the default, and its rows would then be copied
// at twice their real pitch.
size_t BlockBytes(int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB4:
    case kTexFormatETC2_RGBA1: return 8;
    default: return 16;
    }
}
} // namespace

// The destination must be at least as many blocks wide and high as the source. Its height is read
// only for the zero fill, so nothing here stops a copy that runs past the end.
void CopyBlockRows(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                   uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    const size_t blockBytes = BlockBytes(format);
    const size_t destinationPitch = blockBytes * BlocksAcross(destinationWidth);
    // Source rows are tightly packed. A DXT1 source 10 pixels wide has 3 blocks, or 24 bytes a
    // row; in a destination 16 pixels wide the pitch is 32, leaving 8 bytes to zero.
    const size_t sourceRow = blockBytes * BlocksAcross(sourceWidth);
    const size_t sourceRows = BlocksAcross(sourceHeight);
    for (size_t row = 0; row < sourceRows; ++row)
    {
        uint8_t* to = destination + row * destinationPitch;
        std::memcpy(to, source + row * sourceRow, sourceRow);
        // The sizes are unsigned, so the comparison also keeps the subtraction from wrapping.
        if (zeroFill && destinationPitch > sourceRow)
            std::memset(to + sourceRow, 0, destinationPitch - sourceRow);
    }
    const size_t destinationRows = BlocksAcross(destinationHeight);
    if (zeroFill && destinationRows > sourceRows)
        std::memset(destination + sourceRows * destinationPitch, 0, (destinationRows - sourceRows) * destinationPitch);
}

void ExpandDXT1ToOpaqueAlphaBlocks(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                                   uint8_t* destination, int32_t destinationWidth)
{
    const size_t blocksAcross = BlocksAcross(sourceWidth);
    const size_t rows = BlocksAcross(sourceHeight);
    const size_t destinationPitch = BlocksAcross(destinationWidth) * 16;
    for (size_t row = 0; row < rows; ++row)
    {
        const uint8_t* from = source + row * blocksAcross * 8;
        uint8_t* to = destination + row * destinationPitch;
        for (size_t block = 0; block < blocksAcross; ++block)
        {
            // Alpha fills the first half and the DXT1 colour block the second: block 2 is read
            // from bytes 16 to 23 of its row and written to bytes 32 to 47.
            std::memset(to + block * 16, 0xFF, 8);
            std::memcpy(to + block * 16 + 8, from + block * 8, 8);
        }
    }
}
