// PVRTCDecoder: PVRTC reconstruction. Every block carries two low-resolution colours (A and B) and one modulation
// weight per pixel; a pixel's A and B are interpolated bilinearly from the four blocks whose centres surround it,
// and its weight blends them.
//
// Block layout: a little-endian 32-bit modulation word, then a little-endian 32-bit colour word:
//   bits 31-16  colour B (bit 31 set: opaque 5:5:5, else alpha 3 + 4:4:4)
//   bits 15-1   colour A (bit 15 set: opaque 5:5:4, else alpha 3 + 4:4:3)
//   bit 0       modulation mode
#include "core/PVRTCDecoder.h"

#include <algorithm>

namespace
{
// Weights are in eighths.
const int kStandardWeights[4] = {0, 3, 5, 8};
// 4 bpp blocks with the mode bit set: index 2 is a half weight that also punches the alpha out.
const int kPunchThroughWeights[4] = {0, 4, 4, 8};

enum class Fill : uint8_t
{
    kStored,        // the cell holds its weight
    kBothAxes,      // average of the four neighbours
    kHorizontal,    // average of left and right
    kVertical,      // average of above and below
};

// The modulation of the 2 x 2 blocks around a pixel: 8 x 8 cells at 4 bpp, 16 x 8 at 2 bpp.
struct ModulationWindow
{
    int weight[8][16] = {};
    Fill fill[8][16] = {};
    bool punchThrough[8][16] = {};
};

struct BlockColours
{
    int a[4] = {}; // r, g, b (5 bits) and alpha (4 bits)
    int b[4] = {};
};

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

uint32_t BitCountBelow(uint32_t side)
{
    uint32_t count = 0;
    while ((1u << count) < side && count < 31)
        ++count;
    return count;
}

// One half of the colour word as 5-bit red, green, blue and 4-bit alpha. Colour A has one bit less of blue (bit 0
// is the mode bit, read as 0); the missing low bits repeat the high ones.
void UnpackColour(uint32_t half, bool isColourA, int out[4])
{
    if (half & 0x8000)
    {
        const int blue = static_cast<int>(half & 0x1F);
        out[0] = static_cast<int>((half >> 10) & 0x1F);
        out[1] = static_cast<int>((half >> 5) & 0x1F);
        out[2] = isColourA ? (blue | (blue >> 4)) : blue;
        out[3] = 15;
        return;
    }
    const int red = static_cast<int>((half >> 8) & 0xF);
    const int green = static_cast<int>((half >> 4) & 0xF);
    const int blue = static_cast<int>(half & 0xF) << 1;
    out[0] = (red << 1) | (red >> 3);
    out[1] = (green << 1) | (green >> 3);
    out[2] = isColourA ? (blue | (blue >> 3)) : (blue | (blue >> 4));
    out[3] = static_cast<int>((half >> 12) & 0x7) << 1;
}

BlockColours UnpackColours(uint32_t colourWord)
{
    BlockColours colours;
    UnpackColour(colourWord & 0xFFFE, true, colours.a);
    UnpackColour(colourWord >> 16, false, colours.b);
    return colours;
}

// One block's modulation into the window, its top-left cell at (left, top).
void UnpackModulation(uint32_t modulation, uint32_t colourWord, bool twoBitsPerPixel, int left, int top,
                      ModulationWindow& window)
{
    const bool modeBit = (colourWord & 1) != 0;
    if (!twoBitsPerPixel)
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int index = static_cast<int>((modulation >> (2 * (y * 4 + x))) & 3);
                window.weight[top + y][left + x] = modeBit ? kPunchThroughWeights[index] : kStandardWeights[index];
                window.fill[top + y][left + x] = Fill::kStored;
                window.punchThrough[top + y][left + x] = modeBit && index == 2;
            }
        return;
    }
    if (!modeBit)
    {
        // One bit per pixel: weight 0 or 8.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                window.weight[top + y][left + x] = ((modulation >> (y * 8 + x)) & 1) != 0 ? 8 : 0;
                window.fill[top + y][left + x] = Fill::kStored;
                window.punchThrough[top + y][left + x] = false;
            }
        return;
    }
    // 2-bit values for the pixels whose row and column have equal parity; the others are averaged. The low bit of
    // the first value says whether the average runs one way only, and then the low bit of the value of pixel
    // (4, 2) (bit 20) says which: vertical when set. A value whose low bit serves as such a flag repeats its high
    // bit there instead.
    Fill interpolated = Fill::kBothAxes;
    if (modulation & 1)
    {
        interpolated = (modulation & (1u << 20)) != 0 ? Fill::kVertical : Fill::kHorizontal;
        modulation = (modulation & ~(1u << 20)) | (((modulation >> 21) & 1) << 20);
    }
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            window.punchThrough[top + y][left + x] = false;
            if (((x ^ y) & 1) == 0)
            {
                window.weight[top + y][left + x] = kStandardWeights[modulation & 3];
                window.fill[top + y][left + x] = Fill::kStored;
                modulation >>= 2;
            }
            else
            {
                window.weight[top + y][left + x] = 0;
                window.fill[top + y][left + x] = interpolated;
            }
        }
}

// The weight of a window cell; averaged cells lie inside the window's border, and their neighbours are stored.
int CellWeight(const ModulationWindow& window, int x, int y)
{
    const auto& w = window.weight;
    switch (window.fill[y][x])
    {
    case Fill::kStored: return w[y][x];
    case Fill::kBothAxes: return (w[y][x - 1] + w[y][x + 1] + w[y - 1][x] + w[y + 1][x] + 2) / 4;
    case Fill::kHorizontal: return (w[y][x - 1] + w[y][x + 1] + 1) / 2;
    case Fill::kVertical: return (w[y - 1][x] + w[y + 1][x] + 1) / 2;
    }
    return 0;
}

// Bilinear interpolation of one channel over the four blocks (p: top left, q: top right, r: bottom left, s: bottom
// right), scaled up by 16 (4 bpp) or 32 (2 bpp).
int InterpolateChannel(int p, int q, int r, int s, int u, int v, int blockWidth)
{
    const int top = blockWidth * p + u * (q - p);
    const int bottom = blockWidth * r + u * (s - r);
    return top * 4 + (bottom - top) * v;
}

// One interpolated colour widened to 8 bits per channel.
void InterpolateColour(const int* p, const int* q, const int* r, const int* s, int u, int v, bool twoBitsPerPixel,
                       int out[4])
{
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    for (int channel = 0; channel < 4; ++channel)
    {
        int value = InterpolateChannel(p[channel], q[channel], r[channel], s[channel], u, v, blockWidth);
        if (channel < 3)
        {
            value >>= twoBitsPerPixel ? 2 : 1;
            out[channel] = value + (value >> 5);
        }
        else
        {
            value >>= twoBitsPerPixel ? 1 : 0;
            out[channel] = value + (value >> 4);
        }
    }
}
} // namespace

uint32_t PVRTCMortonRow(uint32_t blockRows, uint32_t blockColumns, uint32_t row)
{
    const uint32_t count = BitCountBelow(std::min(blockRows, blockColumns));
    uint32_t result = 0;
    for (uint32_t k = 0; k < count; ++k)
        result |= ((row >> k) & 1) << (2 * k);
    if (blockRows >= blockColumns)
        result |= (row >> count) << (2 * count);
    return result;
}

uint32_t PVRTCMortonColumn(uint32_t blockRows, uint32_t blockColumns, uint32_t column)
{
    const uint32_t count = BitCountBelow(std::min(blockRows, blockColumns));
    uint32_t result = 0;
    for (uint32_t k = 0; k < count; ++k)
        result |= ((column >> k) & 1) << (2 * k + 1);
    if (blockRows < blockColumns)
        result |= (column >> count) << (2 * count);
    return result;
}

int32_t GetPVRTCBlockColumns(int32_t width, bool twoBitsPerPixel)
{
    return std::max(width / (twoBitsPerPixel ? 8 : 4), 2);
}

int32_t GetPVRTCBlockRows(int32_t height)
{
    return std::max(height / 4, 2);
}

void DecodePVRTCImage(const uint8_t* source, int32_t width, int32_t height, bool twoBitsPerPixel,
                      int32_t destinationWidth, int32_t destinationHeight, uint8_t* destination)
{
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    const uint32_t columns = static_cast<uint32_t>(GetPVRTCBlockColumns(width, twoBitsPerPixel));
    const uint32_t rows = static_cast<uint32_t>(GetPVRTCBlockRows(height));
    auto blockAt = [&](uint32_t row, uint32_t column) {
        return source + 8 * static_cast<size_t>(PVRTCMortonRow(rows, columns, row) +
                                                PVRTCMortonColumn(rows, columns, column));
    };

    ModulationWindow window;
    BlockColours colours[4]; // (r0, c0), (r0, c1), (r1, c0), (r1, c1)
    uint32_t cachedRow = ~0u;
    uint32_t cachedColumn = ~0u;
    const int32_t writtenWidth = std::min(width, destinationWidth);
    const int32_t writtenHeight = std::min(height, destinationHeight);
    for (int32_t y = 0; y < writtenHeight; ++y)
    {
        const uint32_t r0 = static_cast<uint32_t>(((y - 2) & (height - 1)) / 4);
        const uint32_t r1 = (r0 + 1) & (rows - 1);
        const int v = (y + 2) % 4;
        for (int32_t x = 0; x < writtenWidth; ++x)
        {
            const int32_t half = blockWidth / 2;
            const uint32_t c0 = static_cast<uint32_t>(((x - half) & (width - 1)) / blockWidth);
            const uint32_t c1 = (c0 + 1) & (columns - 1);
            if (r0 != cachedRow || c0 != cachedColumn)
            {
                const uint8_t* blocks[4] = {blockAt(r0, c0), blockAt(r0, c1), blockAt(r1, c0), blockAt(r1, c1)};
                for (int i = 0; i < 4; ++i)
                {
                    const uint32_t modulation = ReadLittleEndian32(blocks[i]);
                    const uint32_t colourWord = ReadLittleEndian32(blocks[i] + 4);
                    colours[i] = UnpackColours(colourWord);
                    UnpackModulation(modulation, colourWord, twoBitsPerPixel, (i & 1) * blockWidth, (i >> 1) * 4,
                                     window);
                }
                cachedRow = r0;
                cachedColumn = c0;
            }
            const int u = (x + half) % blockWidth;
            int a[4];
            int b[4];
            InterpolateColour(colours[0].a, colours[1].a, colours[2].a, colours[3].a, u, v, twoBitsPerPixel, a);
            InterpolateColour(colours[0].b, colours[1].b, colours[2].b, colours[3].b, u, v, twoBitsPerPixel, b);
            const int cellX = u + half;
            const int cellY = v + 2;
            const int weight = CellWeight(window, cellX, cellY);
            uint8_t* out = destination + 4 * (static_cast<size_t>(y) * destinationWidth + x);
            for (int channel = 0; channel < 4; ++channel)
                out[channel] = static_cast<uint8_t>((8 * a[channel] + (b[channel] - a[channel]) * weight) >> 3);
            if (window.punchThrough[cellY][cellX])
                out[3] = 0;
        }
    }
}
