// Compute: generators, box-filtered mip levels and a simple PVRTC 4 bpp encoder (two colours per block, the
// nearest of the four standard weights per pixel).
#include "kits/substance/Compute.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavix::substance {
namespace {

// Clamps before scaling, so values outside 0..1 saturate instead of wrapping in the byte. Rounding
// is to nearest with halves going up: 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// A value in [0, 1) for a lattice point; the same seed and point always give the same value.
float LatticeValue(uint32_t seed, uint32_t x, uint32_t y)
{
    // The point and the seed are mixed in unsigned arithmetic, where overflow wraps by definition,
    // so the pattern is the same on each platform.
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215 /
    // 16777216, so rounding can't lift it to 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Smooth value noise over a lattice of cells x cells points that wraps, so the texture tiles.
float Noise(uint32_t seed, uint32_t cells, float u, float v)
{
    const float fx = u * static_cast<float>(cells);
    const float fy = v * static_cast<float>(cells);
    // The remainder matters when u is so close to 1 that the product rounds up to cells; the point
    // then wraps to 0. cells must not be 0, which CountFromParameter ensures by returning at least
    // 1 for a maximum of 1 or more.
    const uint32_t x0 = static_cast<uint32_t>(fx) % cells;
    const uint32_t y0 = static_cast<uint32_t>(fy) % cells;
    const uint32_t x1 = (x0 + 1) % cells;
    const uint32_t y1 = (y0 + 1) % cells;
    float tx = fx - std::floor(fx);
    float ty = fy - std::floor(fy);
    // Eases the fraction so the slope is zero at lattice points and no creases show there: 0.25
    // becomes 0.0625 * 2.5 = 0.15625, while 0, 0.5 and 1 stay as they are.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top = Lerp(LatticeValue(seed, x0, y0), LatticeValue(seed, x1, y0), tx);
    const float bottom = Lerp(LatticeValue(seed, x0, y1), LatticeValue(seed, x1, y1), tx);
    return Lerp(top, bottom, ty);
}

uint32_t CountFromParameter(float value, uint32_t maximum)
{
    // Written as a negated comparison so that NaN also ends up here and gives 1, as do zero and
    // negative values.
    if (!(value >= 1.0f))
        return 1;
    // The float is limited before the cast because converting a float too large for uint32_t is
    // undefined. Fractions are cut off: 3.7 gives 3.
    return std::min(static_cast<uint32_t>(std::min(value, 65536.0f)), maximum);
}

uint32_t Quantize(uint8_t value, uint32_t bits)
{
    const uint32_t top = (1u << bits) - 1;
    // Adding 127 rounds to the nearest step. With 5 bits, 128 gives (128 * 31 + 127) / 255 = 16,
    // and 255 gives 31, the top step.
    return (uint32_t(value) * top + 127) / 255;
}

// A quantized channel on the 8-bit scale, its bits repeated downwards (as the decoder widens them).
int Expand(uint32_t value, uint32_t bits)
{
    // Copies of the value are placed ever lower until the byte is full. For 5 bits the shifts are
    // 3 and -2, so 16 becomes 128 | 4 = 132; for 3 bits they are 5, 2 and -1, so 5 becomes 160 |
    // 20 | 2 = 182. Zero stays 0 and the top step becomes 255.
    uint32_t wide = 0;
    for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits); shift -= static_cast<int>(bits))
        wide |= shift >= 0 ? value << shift : value >> -shift;
    return static_cast<int>(wide & 0xFF);
}

// Keeps the stored bits together with the colour they decode to, so that EncodePVRTC4 measures
// errors against what will be shown rather than against the source pixel.
struct QuantizedColour
{
    uint32_t half = 0;  // the colour's 16 bits as the block stores them
    int rgba[4] = {};   // what the decoder reads back, 0..255
};

// Colour A has one blue bit less than colour B (bit 0 of its half is the block's mode bit).
QuantizedColour QuantizeColour(const int rgba[4], bool isColourA)
{
    QuantizedColour out;
    const auto byte = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    // Full alpha selects the layout with bit 15 set, which has no alpha field and so spends its
    // bits on colour. Any lower alpha takes the other layout, with 3 bits of alpha and 4 or fewer
    // per colour channel.
    if (rgba[3] >= 255)
    {
        const uint32_t r = Quantize(byte(rgba[0]), 5);
        const uint32_t g = Quantize(byte(rgba[1]), 5);
        const uint32_t b = isColourA ? Quantize(byte(rgba[2]), 4) : Quantize(byte(rgba[2]), 5);
        out.half = 0x8000 | r << 10 | g << 5 | (isColourA ? b << 1 : b);
        out.rgba[0] = Expand(r, 5);
        out.rgba[1] = Expand(g, 5);
        out.rgba[2] = isColourA ? Expand(b, 4) : Expand(b, 5);
        out.rgba[3] = 255;
        return out;
    }
    const uint32_t a = Quantize(byte(rgba[3]), 3);
    const uint32_t r = Quantize(byte(rgba[0]), 4);
    const uint32_t g = Quantize(byte(rgba[1]), 4);
    const uint32_t b = isColourA ? Quantize(byte(rgba[2]), 3) : Quantize(byte(rgba[2]), 4);
    out.half = a << 12 | r << 8 | g << 4 | (isColourA ? b << 1 : b);
    out.rgba[0] = Expand(r, 4);
    out.rgba[1] = Expand(g, 4);
    out.rgba[2] = isColourA ? Expand(b, 3) : Expand(b, 4);
    // The 3-bit alpha is widened through 4 bits with a zero at the bottom, so this layout can't
    // reach full opacity: the top step 7 becomes 14 and reads back as 238.
    out.rgba[3] = Expand(a << 1, 4);
    return out;
}

// Number of bits needed to index side items: 1 gives 0, 6 gives 3 and 8 gives 3. The limit of 31
// keeps the shift inside the 32-bit type.
uint32_t BitCountBelow(uint32_t side)
{
    uint32_t count = 0;
    while ((1u << count) < side && count < 31)
        ++count;
    return count;
}

} // namespace

void GenerateLevel(const PackageOutput& output, const ResolvedParameters& parameters, const ImageInput* image,
                   std::vector<uint8_t>& outPixels)
{
    const uint32_t width = output.width;
    const uint32_t height = output.height;
    outPixels.assign(size_t(width) * height * 4, 0);
    // Rows 0 and 1 are the two colours the generators choose or blend between. Row 2 holds
    // numbers: its first component is the checker's cell count and also the noise seed, its second
    // is the noise lattice size.
    const float (*p)[4] = parameters.value;
    const bool hasImage = image != nullptr && image->pixels != nullptr && image->width != 0 && image->height != 0;
    const uint32_t cells = CountFromParameter(p[2][0], std::max(width, height));
    const uint32_t lattice = CountFromParameter(p[2][1], 4096);
    // The clamp keeps the cast in range, and going through int64_t makes negative seeds wrap in a
    // defined way: -1 becomes 4294967295.
    const uint32_t seed = static_cast<uint32_t>(static_cast<int64_t>(std::clamp(p[2][0], -2.0e9f, 2.0e9f)));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            float colour[4] = {p[0][0], p[0][1], p[0][2], p[0][3]};
            uint8_t* pixel = &outPixels[(size_t(y) * width + x) * 4];
            switch (output.generator)
            {
            case kGeneratorGradient:
                for (int c = 0; c < 4; ++c)
                    colour[c] = Lerp(p[0][c], p[1][c], (static_cast<float>(x)) / std::max(1.0f, width - 1.0f));
                break;
            case kGeneratorChecker:
            {
                // Integer scaling spreads the cells over the whole width even when it doesn't
                // divide evenly: at width 8 with 3 cells, columns 0-2 are cell 0, 3-5 are cell 1
                // and 6-7 are cell 2.
                const uint32_t column = x * cells / width;
                const uint32_t row = y * cells / height;
                if ((column + row) % 2 != 0)
                    memcpy(colour, p[1], sizeof(colour));
                break;
            }
            case kGeneratorNoise:
            {
                const float n = Noise(seed, lattice, u, v);
                for (int c = 0; c < 4; ++c)
                    colour[c] = Lerp(p[0][c], p[1][c], n);
                break;
            }
            case kGeneratorImage:
                // Without usable pixels the output is filled with the second colour, which goes
                // through the same float conversion as the other generators.
                if (!hasImage)
                {
                    memcpy(colour, p[1], sizeof(colour));
                    break;
                }
                {
                    // Takes the nearest source pixel at the centre of the output pixel; the
                    // minimum guards against the product rounding up to the image width. For 8
                    // columns from a 4-pixel image, x = 3 gives 0.4375 * 4 = 1.75, so source
                    // column 1.
                    const uint32_t sx = std::min(image->width - 1, uint32_t(u * static_cast<float>(image->width)));
                    const uint32_t sy = std::min(image->height - 1, uint32_t(v * static_cast<float>(image->height)));
                    memcpy(pixel, image->pixels + (size_t(sy) * image->width + sx) * 4, 4);
                }
                // The bytes are already in place, so this goes to the next pixel and skips the
                // conversion below, which would overwrite them with the first colour.
                continue;
            default: break;
            }
            for (int c = 0; c < 4; ++c)
                pixel[c] = ToByte(colour[c]);
        }
}

void AppendMipLevels(uint32_t width, uint32_t height, uint32_t mipCount, std::vector<uint8_t>& pixels)
{
    // Levels are addressed by offsets rather than pointers because the resize below may move the
    // vector's storage. Level 0 must begin at offset 0.
    size_t levelStart = 0;
    for (uint32_t level = 1; level < mipCount; ++level)
    {
        const uint32_t w = std::max(width >> (level - 1), 1u);
        const uint32_t h = std::max(height >> (level - 1), 1u);
        const uint32_t nw = std::max(w / 2, 1u);
        const uint32_t nh = std::max(h / 2, 1u);
        const size_t nextStart = pixels.size();
        pixels.resize(nextStart + size_t(nw) * nh * 4);
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x)
                for (uint32_t c = 0; c < 4; ++c)
                {
                    // Clamping the second sample lets a side of length 1 count its pixel twice
                    // while the other side keeps shrinking. On an odd side longer than 1 the last
                    // column or row is not sampled: 5 columns become 2, made from columns 0 to 3.
                    const uint32_t x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
                    const uint32_t y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
                    const auto at = [&](uint32_t px, uint32_t py) {
                        return uint32_t(pixels[levelStart + (size_t(py) * w + px) * 4 + c]);
                    };
                    // Adding 2 rounds the average to nearest: 10, 10, 11 and 11 give 44 / 4 = 11.
                    pixels[nextStart + (size_t(y) * nw + x) * 4 + c] =
                        static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
        levelStart = nextStart;
    }
}

// Puts the row's bits at the even positions and TwiddleColumn puts the column's at the odd ones,
// so the two parts never overlap and can simply be added. In a 4 x 4 grid, row 3 gives 5 and
// column 2 gives 8, so the block index is 13.
uint32_t TwiddleRow(uint32_t blockRows, uint32_t blockColumns, uint32_t row)
{
    const uint32_t count = BitCountBelow(std::min(blockRows, blockColumns));
    uint32_t result = 0;
    for (uint32_t k = 0; k < count; ++k)
        result |= ((row >> k) & 1) << (2 * k);
    if (blockRows >= blockColumns)
        result |= (row >> count) << (2 * count);
    return result;
}

uint32_t TwiddleColumn(uint32_t blockRows, uint32_t blockColumns, uint32_t column)
{
    const uint32_t count = BitCountBelow(std::min(blockRows, blockColumns));
    uint32_t result = 0;
    for (uint32_t k = 0; k < count; ++k)
        result |= ((column >> k) & 1) << (2 * k + 1);
    // Bits beyond the shorter side have no partner to interleave with and go on top unchanged.
    // With 4 rows and 8 columns, column 5 gives 2 from its low two bits and 1 << 4 from the third,
    // 18 in all.
    if (blockRows < blockColumns)
        result |= (column >> count) << (2 * count);
    return result;
}

void EncodePVRTC4(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* outBlocks)
{
    static const int kWeights[4] = {0, 3, 5, 8};
    // At least 2 x 2 blocks are written, 32 bytes, which is the minimum OutputLevelBytes reserves.
    // The two have to agree or the write would pass the end of the level.
    const uint32_t columns = std::max(width / 4, 2u);
    const uint32_t rows = std::max(height / 4, 2u);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
        {
            // The block's pixels; a level smaller than the smallest block image repeats itself.
            int block[16][4];
            for (uint32_t i = 0; i < 16; ++i)
            {
                const uint32_t x = (column * 4 + i % 4) % width;
                const uint32_t y = (row * 4 + i / 4) % height;
                for (int c = 0; c < 4; ++c)
                    block[i][c] = rgba[(size_t(y) * width + x) * 4 + c];
            }
            // The two colours are the block's two most different pixels, so a block of two colours keeps both.
            uint32_t first = 0, second = 0;
            // Starting below zero lets the first pair, a pixel with itself, win at distance 0, so
            // a block of one colour uses pixel 0 for both ends.
            int widest = -1;
            for (uint32_t i = 0; i < 16; ++i)
                for (uint32_t j = i; j < 16; ++j)
                {
                    int distance = 0;
                    for (int c = 0; c < 4; ++c)
                        distance += (block[i][c] - block[j][c]) * (block[i][c] - block[j][c]);
                    if (distance > widest)
                    {
                        widest = distance;
                        first = i;
                        second = j;
                    }
                }
            int low[4], high[4];
            memcpy(low, block[first], sizeof(low));
            memcpy(high, block[second], sizeof(high));
            // Both colours are opaque or both translucent, so alpha interpolates between like values.
            if (low[3] < 255 && high[3] >= 255)
                high[3] = 254;
            const QuantizedColour a = QuantizeColour(low, true);
            const QuantizedColour b = QuantizeColour(high, false);
            uint32_t modulation = 0;
            for (uint32_t i = 0; i < 16; ++i)
            {
                int bestIndex = 0;
                int bestError = INT32_MAX;
                for (int index = 0; index < 4; ++index)
                {
                    int error = 0;
                    for (int c = 0; c < 4; ++c)
                    {
                        // Weights are eighths of the way from colour A to colour B. Between 0 and
                        // 255 the four choices are 0, 95, 159 and 255.
                        const int decoded = (a.rgba[c] * (8 - kWeights[index]) + b.rgba[c] * kWeights[index]) / 8;
                        error += (decoded - block[i][c]) * (decoded - block[i][c]);
                    }
                    if (error < bestError)
                    {
                        bestError = error;
                        bestIndex = index;
                    }
                }
                // Two bits per pixel, with pixel 0 in the lowest pair and pixel 15 in the highest.
                modulation |= uint32_t(bestIndex) << (2 * i);
            }
            // Colour B fills the upper half. Bit 0 is masked off because it belongs to the mode,
            // not to colour A, and here it stays 0.
            const uint32_t colourWord = (b.half << 16) | (a.half & 0xFFFE);
            uint8_t* out = outBlocks + 8 * size_t(TwiddleRow(rows, columns, row) + TwiddleColumn(rows, columns, column));
            for (int k = 0; k < 4; ++k)
            {
                // Bytes are written lowest first by shifting, so the block layout doesn't depend
                // on the host's byte order. The modulation word comes before the colours.
                out[k] = static_cast<uint8_t>(modulation >> (8 * k));
                out[4 + k] = static_cast<uint8_t>(colourWord >> (8 * k));
            }
        }
}

} // namespace tavix::substance
