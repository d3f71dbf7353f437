// ETC2Decoder: ETC2 colour blocks (individual, differential, T, H and planar modes, optionally with punch-through
// alpha) and EAC alpha blocks, decoded to RGBA bytes.
//
// A colour block is one big-endian 64-bit word. Bit 33 chooses individual (0) or differential (1) base colours;
// in punch-through blocks it is the opaque flag instead and the block is always read as differential. A
// differential block whose red, green or blue sum leaves 0..31 is a T, H or planar block respectively. Bits 31-0
// of the sub-block, T and H modes hold the pixels' 2-bit indices: the high bit of pixel i at 16 + i, the low bit
// at i, pixels counted column by column (i = x x 4 + y).
#include "core/ETC2Decoder.h"

namespace
{
// Intensity modifiers per table codeword, by pixel index: +a, +b, -a, -b.
const int kIntensityModifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},
                                       {13, 42, -13, -42}, {18, 60, -18, -60}, {24, 80, -24, -80},
                                       {33, 106, -33, -106}, {47, 183, -47, -183}};

// T and H mode distances.
const int kPaintDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// EAC alpha modifiers per table index, by 3-bit pixel index.
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

struct Colour
{
    int r = 0;
    int g = 0;
    int b = 0;
};

uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Bits high..low of the word, as an unsigned number.
int Bits(uint64_t word, int high, int low)
{
    return static_cast<int>((word >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

int Clamp255(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

int Extend4(int v)
{
    return (v << 4) | v;
}
int Extend5(int v)
{
    return (v << 3) | (v >> 2);
}
int Extend6(int v)
{
    return (v << 2) | (v >> 4);
}
int Extend7(int v)
{
    return (v << 1) | (v >> 6);
}

// A 3-bit two's complement difference.
int SignedDelta3(int bits)
{
    return bits >= 4 ? bits - 8 : bits;
}

int PixelIndex(uint64_t word, int x, int y)
{
    const int i = x * 4 + y;
    return static_cast<int>((((word >> (16 + i)) & 1) << 1) | ((word >> i) & 1));
}

void SetPixel(uint8_t* out, int x, int y, int r, int g, int b, int a)
{
    uint8_t* p = out + 4 * (y * 4 + x);
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(b);
    p[3] = static_cast<uint8_t>(a);
}

Colour Offset(const Colour& c, int d)
{
    return {Clamp255(c.r + d), Clamp255(c.g + d), Clamp255(c.b + d)};
}

// Individual and differential modes: two sub-blocks (side by side, or one above the other when flipped), each a
// base colour moved by its table's modifiers. Without the opaque flag, index 2 is transparent black and index 0
// keeps the base colour.
void DecodeSubBlocks(uint64_t word, const Colour base[2], bool opaque, uint8_t* out)
{
    const int tables[2] = {Bits(word, 39, 37), Bits(word, 36, 34)};
    const bool flipped = Bits(word, 32, 32) != 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int sub = flipped ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = PixelIndex(word, x, y);
            if (!opaque && index == 2)
            {
                SetPixel(out, x, y, 0, 0, 0, 0);
                continue;
            }
            const int modifier = !opaque && index == 0 ? 0 : kIntensityModifiers[tables[sub]][index];
            const Colour c = Offset(base[sub], modifier);
            SetPixel(out, x, y, c.r, c.g, c.b, 255);
        }
}

// T and H modes: each pixel's index picks one of four paint colours directly.
void DecodePaintColours(uint64_t word, const Colour paint[4], bool opaque, uint8_t* out)
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int index = PixelIndex(word, x, y);
            if (!opaque && index == 2)
                SetPixel(out, x, y, 0, 0, 0, 0);
            else
                SetPixel(out, x, y, paint[index].r, paint[index].g, paint[index].b, 255);
        }
}

void DecodeTMode(uint64_t word, bool opaque, uint8_t* out)
{
    const Colour c1 = {Extend4((Bits(word, 60, 59) << 2) | Bits(word, 57, 56)), Extend4(Bits(word, 55, 52)),
                       Extend4(Bits(word, 51, 48))};
    const Colour c2 = {Extend4(Bits(word, 47, 44)), Extend4(Bits(word, 43, 40)), Extend4(Bits(word, 39, 36))};
    const int distance = kPaintDistances[(Bits(word, 35, 34) << 1) | Bits(word, 32, 32)];
    const Colour paint[4] = {c1, Offset(c2, distance), c2, Offset(c2, -distance)};
    DecodePaintColours(word, paint, opaque, out);
}

void DecodeHMode(uint64_t word, bool opaque, uint8_t* out)
{
    const Colour c1 = {Extend4(Bits(word, 62, 59)), Extend4((Bits(word, 58, 56) << 1) | Bits(word, 52, 52)),
                       Extend4((Bits(word, 51, 51) << 3) | Bits(word, 49, 47))};
    const Colour c2 = {Extend4(Bits(word, 46, 43)), Extend4(Bits(word, 42, 39)), Extend4(Bits(word, 38, 35))};
    // The distance's lowest bit is implied by the order of the two base colours.
    const int value1 = (c1.r << 16) | (c1.g << 8) | c1.b;
    const int value2 = (c2.r << 16) | (c2.g << 8) | c2.b;
    const int distanceIndex = (Bits(word, 34, 34) << 2) | (Bits(word, 32, 32) << 1) | (value1 >= value2 ? 1 : 0);
    const int distance = kPaintDistances[distanceIndex];
    const Colour paint[4] = {Offset(c1, distance), Offset(c1, -distance), Offset(c2, distance),
                             Offset(c2, -distance)};
    DecodePaintColours(word, paint, opaque, out);
}

// Planar mode: three colours (origin, horizontal and vertical corners) spanning a plane; always opaque.
void DecodePlanarMode(uint64_t word, uint8_t* out)
{
    const Colour origin = {Extend6(Bits(word, 62, 57)), Extend7((Bits(word, 56, 56) << 6) | Bits(word, 54, 49)),
                           Extend6((Bits(word, 48, 48) << 5) | (Bits(word, 44, 43) << 3) | Bits(word, 41, 39))};
    const Colour horizontal = {Extend6((Bits(word, 38, 34) << 1) | Bits(word, 32, 32)), Extend7(Bits(word, 31, 25)),
                               Extend6(Bits(word, 24, 19))};
    const Colour vertical = {Extend6(Bits(word, 18, 13)), Extend7(Bits(word, 12, 6)), Extend6(Bits(word, 5, 0))};
    auto plane = [](int o, int h, int v, int x, int y) { return Clamp255((x * (h - o) + y * (v - o) + 4 * o + 2) >> 2); };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            SetPixel(out, x, y, plane(origin.r, horizontal.r, vertical.r, x, y),
                     plane(origin.g, horizontal.g, vertical.g, x, y), plane(origin.b, horizontal.b, vertical.b, x, y),
                     255);
}

void DecodeColourBlock(uint64_t word, bool punchThrough, uint8_t* out)
{
    const bool flag = Bits(word, 33, 33) != 0;
    const bool opaque = !punchThrough || flag;
    if (!punchThrough && !flag)
    {
        const Colour base[2] = {{Extend4(Bits(word, 63, 60)), Extend4(Bits(word, 55, 52)), Extend4(Bits(word, 47, 44))},
                                {Extend4(Bits(word, 59, 56)), Extend4(Bits(word, 51, 48)), Extend4(Bits(word, 43, 40))}};
        DecodeSubBlocks(word, base, true, out);
        return;
    }
    const int r = Bits(word, 63, 59), g = Bits(word, 55, 51), b = Bits(word, 47, 43);
    const int r2 = r + SignedDelta3(Bits(word, 58, 56));
    const int g2 = g + SignedDelta3(Bits(word, 50, 48));
    const int b2 = b + SignedDelta3(Bits(word, 42, 40));
    if (r2 < 0 || r2 > 31)
        DecodeTMode(word, opaque, out);
    else if (g2 < 0 || g2 > 31)
        DecodeHMode(word, opaque, out);
    else if (b2 < 0 || b2 > 31)
        DecodePlanarMode(word, out);
    else
    {
        const Colour base[2] = {{Extend5(r), Extend5(g), Extend5(b)}, {Extend5(r2), Extend5(g2), Extend5(b2)}};
        DecodeSubBlocks(word, base, opaque, out);
    }
}

// EAC alpha: a base value moved by a table's modifiers times a multiplier; sixteen 3-bit indices from bit 47 down,
// column by column.
void DecodeAlphaBlock(uint64_t word, uint8_t* out)
{
    const int base = Bits(word, 63, 56);
    const int multiplier = Bits(word, 55, 52);
    const int* modifiers = kAlphaModifiers[Bits(word, 51, 48)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            const int index = Bits(word, 47 - 3 * i, 45 - 3 * i);
            out[4 * (y * 4 + x) + 3] = static_cast<uint8_t>(Clamp255(base + modifiers[index] * multiplier));
        }
}
} // namespace

void DecodeETC2Block(const uint8_t* colour, const uint8_t* alpha, bool punchThrough, uint8_t out[64])
{
    DecodeColourBlock(ReadBigEndian64(colour), punchThrough, out);
    if (alpha != nullptr)
        DecodeAlphaBlock(ReadBigEndian64(alpha), out);
}
