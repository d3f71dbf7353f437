// ETC2TestBlocks: hand-built ETC2 and EAC blocks, one per mode, with the pixels the format's definition gives them.
// Shared by the decoder's tests and its comparison with the OpenGL ES 3.0 driver.
#pragma once

#include "core/TextureFormat.h"

#include <array>
#include <cstdint>
#include <vector>

namespace etc2test
{
using Pixel = std::array<int, 4>; // R, G, B, A

struct Block
{
    const char* name;
    int32_t format;
    std::vector<uint8_t> bytes;          // 8 bytes, or 16 (alpha block first) for ETC2_RGBA8
    std::array<Pixel, 16> expect;        // row-major: pixel (x, y) at y x 4 + x
};

// Every pixel of row y gets rows[y].
inline std::array<Pixel, 16> ByRow(const std::array<Pixel, 4>& rows)
{
    std::array<Pixel, 16> out{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out[y * 4 + x] = rows[y];
    return out;
}

// Columns 0-1 take left[y], columns 2-3 right[y].
inline std::array<Pixel, 16> ByHalves(const std::array<Pixel, 4>& left, const std::array<Pixel, 4>& right)
{
    std::array<Pixel, 16> out{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out[y * 4 + x] = x < 2 ? left[y] : right[y];
    return out;
}

inline std::array<Pixel, 16> WithAlpha(std::array<Pixel, 16> pixels, const std::array<int, 8>& alphaByIndex)
{
    // The alpha blocks below give pixel i (column by column, i = x x 4 + y) the index i mod 8.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 4 + x][3] = alphaByIndex[(x * 4 + y) % 8];
    return pixels;
}

// The pixel indices of every colour block below: bits 31-16 hold the high bits, 15-0 the low bits, pixel i at bit i
// (i = x x 4 + y). 0xCCCC / 0xAAAA gives every pixel of row y the index y.
#define ETC2TEST_INDICES_BY_ROW 0xCC, 0xCC, 0xAA, 0xAA

inline std::vector<Block> HandBuiltBlocks()
{
    return {
        // Individual: R 0xA/0x5, G 0x3/0xC, B 0x0/0xF (x 17), tables 0 and 7, side by side.
        {"individual", kTexFormatETC2_RGB4,
         {0xA5, 0x3C, 0x0F, 0x1C, ETC2TEST_INDICES_BY_ROW},
         ByHalves({{{172, 53, 2, 255}, {178, 59, 8, 255}, {168, 49, 0, 255}, {162, 43, 0, 255}}},
                  {{{132, 251, 255, 255}, {255, 255, 255, 255}, {38, 157, 208, 255}, {0, 21, 72, 255}}})},
        // The same block flipped: sub-block 0 is rows 0-1, sub-block 1 rows 2-3.
        {"individual, flipped", kTexFormatETC2_RGB4,
         {0xA5, 0x3C, 0x0F, 0x1D, ETC2TEST_INDICES_BY_ROW},
         ByRow({{{172, 53, 2, 255}, {178, 59, 8, 255}, {38, 157, 208, 255}, {0, 21, 72, 255}}})},
        // Differential: R 10 + 3, G 20 - 4, B 31 + 0 (5 bits, widened), tables 1 and 3.
        {"differential", kTexFormatETC2_RGB4,
         {0x53, 0xA4, 0xF8, 0x2E, ETC2TEST_INDICES_BY_ROW},
         ByHalves({{{87, 170, 255, 255}, {99, 182, 255, 255}, {77, 160, 250, 255}, {65, 148, 238, 255}}},
                  {{{120, 145, 255, 255}, {149, 174, 255, 255}, {94, 119, 242, 255}, {65, 90, 213, 255}}})},
        // T: red 2 - 3 leaves 0..31. C1 (9, 3, 12), C2 (8, 8, 8), distance 5 (32); index y picks paint colour y:
        // C1, C2 + d, C2, C2 - d.
        {"T", kTexFormatETC2_RGB4,
         {0x15, 0x3C, 0x88, 0x8B, ETC2TEST_INDICES_BY_ROW},
         ByRow({{{153, 51, 204, 255}, {168, 168, 168, 255}, {136, 136, 136, 255}, {104, 104, 104, 255}}})},
        // H: green 30 + 3 leaves 0..31. C1 (4, 5, 6), C2 (10, 2, 1), distance index 4 | 0 | (C1 >= C2 = 0): 23;
        // paint colours C1 + d, C1 - d, C2 + d, C2 - d.
        {"H", kTexFormatETC2_RGB4,
         {0x22, 0xF3, 0x51, 0x0E, ETC2TEST_INDICES_BY_ROW},
         ByRow({{{91, 108, 125, 255}, {45, 62, 79, 255}, {193, 57, 40, 255}, {147, 11, 0, 255}}})},
        // Planar: blue 2 - 4 leaves 0..31. O (32, 64, 16), H (48, 96, 8), V (16, 32, 63) in 6/7/6 bits, widened
        // to O (130, 129, 65), H (195, 193, 32), V (65, 64, 255); c(x, y) = (x(H - O) + y(V - O) + 4 O + 2) >> 2.
        {"planar", kTexFormatETC2_RGB4,
         {0x41, 0x00, 0x14, 0x62, 0xC0, 0x42, 0x08, 0x3F},
         {{{130, 129, 65, 255}, {146, 145, 57, 255}, {163, 161, 49, 255}, {179, 177, 40, 255},
           {114, 113, 113, 255}, {130, 129, 104, 255}, {146, 145, 96, 255}, {163, 161, 88, 255},
           {98, 97, 160, 255}, {114, 113, 152, 255}, {130, 129, 144, 255}, {146, 145, 135, 255},
           {81, 80, 208, 255}, {98, 96, 199, 255}, {114, 112, 191, 255}, {130, 128, 183, 255}}}},
        // Punch-through, opaque flag clear: the differential block above with modifier 0 for index 0, and
        // index 2 transparent black.
        {"punch-through differential", kTexFormatETC2_RGBA1,
         {0x53, 0xA4, 0xF8, 0x2C, ETC2TEST_INDICES_BY_ROW},
         ByHalves({{{82, 165, 255, 255}, {99, 182, 255, 255}, {0, 0, 0, 0}, {65, 148, 238, 255}}},
                  {{{107, 132, 255, 255}, {149, 174, 255, 255}, {0, 0, 0, 0}, {65, 90, 213, 255}}})},
        // Punch-through with the opaque flag set reads like the RGB block.
        {"punch-through opaque", kTexFormatETC2_RGBA1,
         {0x53, 0xA4, 0xF8, 0x2E, ETC2TEST_INDICES_BY_ROW},
         ByHalves({{{87, 170, 255, 255}, {99, 182, 255, 255}, {77, 160, 250, 255}, {65, 148, 238, 255}}},
                  {{{120, 145, 255, 255}, {149, 174, 255, 255}, {94, 119, 242, 255}, {65, 90, 213, 255}}})},
        // Punch-through T block, opaque flag clear: paint colour 2 is transparent black.
        {"punch-through T", kTexFormatETC2_RGBA1,
         {0x15, 0x3C, 0x88, 0x89, ETC2TEST_INDICES_BY_ROW},
         ByRow({{{153, 51, 204, 255}, {168, 168, 168, 255}, {0, 0, 0, 0}, {104, 104, 104, 255}}})},
        // EAC alpha: base 128, multiplier 3, table 0 (-3 -6 -9 -15 2 5 8 14); indices 0..7 twice.
        {"EAC alpha", kTexFormatETC2_RGBA8,
         {0x80, 0x30, 0x05, 0x39, 0x77, 0x05, 0x39, 0x77, 0xA5, 0x3C, 0x0F, 0x1C, ETC2TEST_INDICES_BY_ROW},
         WithAlpha(ByHalves({{{172, 53, 2, 255}, {178, 59, 8, 255}, {168, 49, 0, 255}, {162, 43, 0, 255}}},
                            {{{132, 251, 255, 255}, {255, 255, 255, 255}, {38, 157, 208, 255}, {0, 21, 72, 255}}}),
                   {119, 110, 101, 83, 134, 143, 152, 170})},
        // Base 250, multiplier 15: the positive modifiers clamp at 255.
        {"EAC alpha clamped high", kTexFormatETC2_RGBA8,
         {0xFA, 0xF0, 0x05, 0x39, 0x77, 0x05, 0x39, 0x77, 0xA5, 0x3C, 0x0F, 0x1C, ETC2TEST_INDICES_BY_ROW},
         WithAlpha(ByHalves({{{172, 53, 2, 255}, {178, 59, 8, 255}, {168, 49, 0, 255}, {162, 43, 0, 255}}},
                            {{{132, 251, 255, 255}, {255, 255, 255, 255}, {38, 157, 208, 255}, {0, 21, 72, 255}}}),
                   {205, 160, 115, 25, 255, 255, 255, 255})},
        // Base 5, multiplier 15, table 13 (-1 -2 -3 -10 0 1 2 9): the negative modifiers clamp at 0.
        {"EAC alpha clamped low", kTexFormatETC2_RGBA8,
         {0x05, 0xFD, 0x05, 0x39, 0x77, 0x05, 0x39, 0x77, 0xA5, 0x3C, 0x0F, 0x1C, ETC2TEST_INDICES_BY_ROW},
         WithAlpha(ByHalves({{{172, 53, 2, 255}, {178, 59, 8, 255}, {168, 49, 0, 255}, {162, 43, 0, 255}}},
                            {{{132, 251, 255, 255}, {255, 255, 255, 255}, {38, 157, 208, 255}, {0, 21, 72, 255}}}),
                   {0, 0, 0, 0, 5, 20, 35, 140})},
    };
}
#undef ETC2TEST_INDICES_BY_ROW

} // namespace etc2test
