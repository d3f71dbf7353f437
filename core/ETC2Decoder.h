// ETC2Decoder: the ETC2 RGB, RGB with punch-through alpha and RGBA (EAC alpha) block decoders.
#pragma once

#include <cstdint>

// One 4x4 block into 16 RGBA pixels, row-major (pixel (x, y) at out + 4 x (y x 4 + x)). colour is the 8 colour bytes;
// alpha the 8 EAC alpha bytes or null. punchThrough reads the colour block as ETC2_RGBA1 (alpha 0 or 255); without
// it and without alpha every pixel is opaque.
void DecodeETC2Block(const uint8_t* colour, const uint8_t* alpha, bool punchThrough, uint8_t out[64]);
