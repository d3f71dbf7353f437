// HalfFloatConverter: the conversion tables, one entry per float exponent.
#include "core/HalfFloat.h"

#include <cstring>

// Turns floats into halves by table lookup: InitTables works out a base and a mantissa shift for
// each exponent, and ConvertFloatToHalf joins sign, base and shifted mantissa, so the tables must
// be filled first.
void HalfFloatConverter::InitTables()
{
    for (int index = 0; index < 256; ++index)
    {
        const int e = index - 127;
        if (e < -24)
        {
            base[index] = 0;
            shift[index] = 24;
        }
        else if (e < -14)
        {
            // Denormal halves.
            base[index] = static_cast<uint16_t>(0x0400 >> (-e - 14));
            // For e = -15 the base is 0x0200 and the shift 14.
            shift[index] = static_cast<uint8_t>(-e - 1);
        }
        else if (e <= 15)
        {
            base[index] = static_cast<uint16_t>((e + 15) << 10);
            shift[index] = 13;
        }
        else if (e < 128)
        {
            base[index] = 0x7C00;
            // Shifting by 24 clears the whole 23-bit mantissa, leaving a pure infinity.
            shift[index] = 24;
        }
        else
        {
            base[index] = 0x7C00;
            shift[index] = 13;
        }
    }
    initialised = 1;
}

uint16_t HalfFloatConverter::ConvertFloatToHalf(float value) const
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFF;
    return static_cast<uint16_t>(base[exponent] | ((bits >> 16) & 0x8000) | ((bits & 0x7FFFFF) >> shift[exponent]));
}
