// HalfFloatConverter: base-and-shift tables for fast float-to-half conversion (truncating, no rounding).
#pragma once

#include <cstdint>

// A zero-filled converter is valid and uninitialised; users call InitTables whenever initialised is 0.
struct HalfFloatConverter
{
    uint16_t base[256];  // indexed by the 8-bit float exponent
    uint8_t shift[256];  // indexed the same way
    uint8_t initialised;

    void InitTables();
    // Out-of-range values become infinity, infinities and NaNs keep their top mantissa bits, tiny values
    // become signed zero.
    uint16_t ConvertFloatToHalf(float value) const;
};
