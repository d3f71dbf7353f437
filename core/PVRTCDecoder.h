// PVRTCDecoder: PVRTC images at 2 and 4 bits per pixel, decoded to RGBA bytes.
#pragma once

#include <cstdint>

// Block index parts of the twiddled block order of an image of blockRows x blockColumns blocks: bit k of the row
// goes to bit 2k and bit k of the column to bit 2k + 1 while 2^k is below the shorter side; the longer side's
// remaining bits follow above them. A block lies at byte 8 x (row part + column part).
uint32_t PVRTCMortonRow(uint32_t blockRows, uint32_t blockColumns, uint32_t row);
uint32_t PVRTCMortonColumn(uint32_t blockRows, uint32_t blockColumns, uint32_t column);

// Blocks of 8 x 4 (2 bpp) or 4 x 4 pixels (4 bpp), at least 2 x 2 of them.
int32_t GetPVRTCBlockColumns(int32_t width, bool twoBitsPerPixel);
int32_t GetPVRTCBlockRows(int32_t height);

// width and height are powers of two and source holds the image's blocks; pixels go to destination as R, G, B, A
// bytes, rows destinationWidth pixels apart, only inside destinationWidth x destinationHeight.
void DecodePVRTCImage(const uint8_t* source, int32_t width, int32_t height, bool twoBitsPerPixel,
                      int32_t destinationWidth, int32_t destinationHeight, uint8_t* destination);
