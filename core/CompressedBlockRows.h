// CompressedBlockRows: row-wise copies of 4x4-block compressed images between images of different sizes, used by
// texture uploads and atlas packing.
#pragma once

#include <cstdint>

// Copies the ceil(sourceHeight / 4) block rows of source to the start of the destination's block rows (pitch of
// ceil(destinationWidth / 4) blocks). With zeroFill the rest of each destination block row and the remaining
// destination block rows are zeroed. Blocks are 8 bytes for DXT1, ETC1, ATC_RGB4, EAC_R(_SIGNED), ETC2_RGB4 and
// ETC2_RGBA1, 16 otherwise.
void CopyBlockRows(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                   uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);

// DXT1 blocks widened to 16-byte blocks whose alpha half is fully opaque (eight 0xFF bytes), as DXT3 and DXT5 read
// them; the destination's block rows are ceil(destinationWidth / 4) blocks apart.
void ExpandDXT1ToOpaqueAlphaBlocks(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                                   uint8_t* destination, int32_t destinationWidth);
