// FloatImageConversion: half-float rounding and the conversions between integer, float and half images.
// FloatToHalf rounds to nearest (ties away from zero); core/HalfFloat.h keeps its truncating converter.
#pragma once

#include <cstdint>

// Fills the half tables; any conversion also fills them on first use.
void InitHalfTables();
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);
// Float channel value to an 8-bit channel: 0 below 0 (and NaN), 255 above 1, else v * 255 + 0.5 truncated.
uint8_t FloatToByte(float value);
// 8-bit channel to float: byte times the float nearest to 1/255.
float ByteToFloat(uint8_t value);
