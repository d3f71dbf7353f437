// PixelFormat: Metal pixel formats with their numbers, the storage each needs, and how a clear or a mip level is
// written in it.
#include "kits/metal/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mtlkit
{
namespace
{

using K = PixelChannelKind;

// format, kind, channels, block width, block height, bytes per block, min blocks, sRGB, colour-renderable
constexpr PixelFormatInfo kPixelFormats[] = {
    {MTLPixelFormatA8Unorm, K::Unorm8, 1, 1, 1, 1, 1, false, true},
    {MTLPixelFormatR8Unorm, K::Unorm8, 1, 1, 1, 1, 1, false, true},
    {MTLPixelFormatR8Unorm_sRGB, K::Unorm8, 1, 1, 1, 1, 1, true, true},
    {MTLPixelFormatR16Unorm, K::Unorm16, 1, 1, 1, 2, 1, false, true},
    {MTLPixelFormatR16Float, K::Float16, 1, 1, 1, 2, 1, false, true},
    {MTLPixelFormatRG8Unorm, K::Unorm8, 2, 1, 1, 2, 1, false, true},
    {MTLPixelFormatB5G6R5Unorm, K::Packed16, 3, 1, 1, 2, 1, false, true},
    {MTLPixelFormatA1BGR5Unorm, K::Packed16, 4, 1, 1, 2, 1, false, true},
    {MTLPixelFormatABGR4Unorm, K::Packed16, 4, 1, 1, 2, 1, false, true},
    {MTLPixelFormatR32Uint, K::Uint32, 1, 1, 1, 4, 1, false, true},
    {MTLPixelFormatR32Float, K::Float32, 1, 1, 1, 4, 1, false, true},
    {MTLPixelFormatRG16Float, K::Float16, 2, 1, 1, 4, 1, false, true},
    {MTLPixelFormatRGBA8Unorm, K::Unorm8, 4, 1, 1, 4, 1, false, true},
    {MTLPixelFormatRGBA8Unorm_sRGB, K::Unorm8, 4, 1, 1, 4, 1, true, true},
    {MTLPixelFormatBGRA8Unorm, K::Unorm8, 4, 1, 1, 4, 1, false, true},
    {MTLPixelFormatBGRA8Unorm_sRGB, K::Unorm8, 4, 1, 1, 4, 1, true, true},
    {MTLPixelFormatRGB10A2Unorm, K::Packed32, 4, 1, 1, 4, 1, false, true},
    {MTLPixelFormatRG11B10Float, K::Packed32, 3, 1, 1, 4, 1, false, true},
    {MTLPixelFormatRG32Uint, K::Uint32, 2, 1, 1, 8, 1, false, true},
    {MTLPixelFormatRG32Float, K::Float32, 2, 1, 1, 8, 1, false, true},
    {MTLPixelFormatRGBA16Float, K::Float16, 4, 1, 1, 8, 1, false, true},
    {MTLPixelFormatRGBA32Uint, K::Uint32, 4, 1, 1, 16, 1, false, true},
    {MTLPixelFormatRGBA32Float, K::Float32, 4, 1, 1, 16, 1, false, true},
    {MTLPixelFormatPVRTC_RGB_2BPP, K::Compressed, 3, 8, 4, 8, 2, false, false},
    {MTLPixelFormatPVRTC_RGB_2BPP_sRGB, K::Compressed, 3, 8, 4, 8, 2, true, false},
    {MTLPixelFormatPVRTC_RGB_4BPP, K::Compressed, 3, 4, 4, 8, 2, false, false},
    {MTLPixelFormatPVRTC_RGB_4BPP_sRGB, K::Compressed, 3, 4, 4, 8, 2, true, false},
    {MTLPixelFormatPVRTC_RGBA_2BPP, K::Compressed, 4, 8, 4, 8, 2, false, false},
    {MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, K::Compressed, 4, 8, 4, 8, 2, true, false},
    {MTLPixelFormatPVRTC_RGBA_4BPP, K::Compressed, 4, 4, 4, 8, 2, false, false},
    {MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, K::Compressed, 4, 4, 4, 8, 2, true, false},
    {MTLPixelFormatEAC_R11Unorm, K::Compressed, 1, 4, 4, 8, 1, false, false},
    {MTLPixelFormatEAC_R11Snorm, K::Compressed, 1, 4, 4, 8, 1, false, false},
    {MTLPixelFormatEAC_RG11Unorm, K::Compressed, 2, 4, 4, 16, 1, false, false},
    {MTLPixelFormatEAC_RG11Snorm, K::Compressed, 2, 4, 4, 16, 1, false, false},
    {MTLPixelFormatEAC_RGBA8, K::Compressed, 4, 4, 4, 16, 1, false, false},
    {MTLPixelFormatEAC_RGBA8_sRGB, K::Compressed, 4, 4, 4, 16, 1, true, false},
    {MTLPixelFormatETC2_RGB8, K::Compressed, 3, 4, 4, 8, 1, false, false},
    {MTLPixelFormatETC2_RGB8_sRGB, K::Compressed, 3, 4, 4, 8, 1, true, false},
    {MTLPixelFormatETC2_RGB8A1, K::Compressed, 4, 4, 4, 8, 1, false, false},
    {MTLPixelFormatETC2_RGB8A1_sRGB, K::Compressed, 4, 4, 4, 8, 1, true, false},
    {MTLPixelFormatDepth32Float, K::Depth32Float, 1, 1, 1, 4, 1, false, false},
    {MTLPixelFormatStencil8, K::Stencil8, 1, 1, 1, 1, 1, false, false},
};

// Rounds up to whole blocks, then applies the format's minimum: 10 pixels in blocks of 4 give 13 /
// 4 = 3, while 4 pixels of a 4-wide PVRTC format give 1, raised to 2. Zero pixels still count as
// the minimum.
size_t PixelFormatBlockCount(NSUInteger pixels, uint8_t blockSize, uint8_t minBlocks)
{
    const size_t blocks = (static_cast<size_t>(pixels) + blockSize - 1) / blockSize;
    return std::max<size_t>(blocks, minBlocks);
}

// NaN needs its own case, because std::clamp would pass it through and the later conversion to an
// integer would have no defined result.
double PixelFormatClamp01(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

// Rounds to the nearest step, halves upwards: 0.5 with a maximum of 255 is 127.5 and becomes 128.
uint32_t PixelFormatUnorm(double value, uint32_t maxValue)
{
    return static_cast<uint32_t>(std::lround(PixelFormatClamp01(value) * maxValue));
}

// The sRGB curve is a straight line near black and a power above it. Linear 0.5 encodes to about
// 0.735, which is 188 as a byte.
double PixelFormatLinearToSrgb(double linear)
{
    linear = PixelFormatClamp01(linear);
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// Inverse of PixelFormatLinearToSrgb. It does not clamp, since its input is a byte divided by 255
// and so already lies in 0 to 1.
double PixelFormatSrgbToLinear(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Cuts the fraction (3.9 gives 3) and saturates at both ends, because casting an out-of-range
// double to an integer is undefined.
uint32_t PixelFormatUint(double value)
{
    if (std::isnan(value) || value <= 0.0)
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// The unsigned small floats of the 11-11-10 format keep the half float's exponent and the top mantissa bits.
uint32_t PixelFormatSmallFloat(double value, int mantissaBits)
{
    // These small floats have no sign bit, so negative values and NaN are stored as 0.
    if (std::isnan(value) || value <= 0.0)
        return 0;
    const uint16_t half = FloatToHalf(static_cast<float>(value));
    // A half has 5 exponent and 10 mantissa bits. Keeping 6 mantissa bits shifts by 4 and turns
    // 1.0 (0x3C00) into 0x3C0; keeping 5 shifts by 5 and gives 0x1E0. The dropped bits are
    // truncated, not rounded.
    return (half & 0x7FFFu) >> (10 - mantissaBits);
}

// Copied with memcpy because the output pointer need not be aligned for a 16-bit write; the bytes
// land in the host's order.
void PixelFormatStore16(uint8_t* out, uint32_t value)
{
    const uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(out, &word, 2);
}

void PixelFormatStore32(uint8_t* out, uint32_t value)
{
    std::memcpy(out, &value, 4);
}

// The colour's channels in the order the format stores them.
void PixelFormatChannelOrder(NSUInteger format, const MTLClearColor& color, double outChannels[4])
{
    const double rgba[4] = {color.red, color.green, color.blue, color.alpha};
    // The format's single channel is alpha, so it must come first: the caller writes just the
    // first channelCount entries.
    if (format == MTLPixelFormatA8Unorm)
    {
        outChannels[0] = color.alpha;
        return;
    }
    if (format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB)
    {
        outChannels[0] = color.blue;
        outChannels[1] = color.green;
        outChannels[2] = color.red;
        outChannels[3] = color.alpha;
        return;
    }
    // Fills all four entries even for narrower formats; the caller stops at the channel count.
    for (int i = 0; i < 4; ++i)
        outChannels[i] = rgba[i];
}

// Reads channel c of pixel at data as a number in the format's linear value range.
double PixelFormatReadChannel(const PixelFormatInfo& info, const uint8_t* pixel, int c)
{
    switch (info.kind)
    {
    case K::Unorm8:
    {
        const double encoded = pixel[c] / 255.0;
        // Alpha is stored linearly even in sRGB formats, and sits at index 3 in both RGBA and BGRA
        // order.
        const bool isAlpha = info.channelCount == 4 && c == 3;
        return info.srgb && !isAlpha ? PixelFormatSrgbToLinear(encoded) : encoded;
    }
    case K::Unorm16:
    {
        uint16_t value;
        std::memcpy(&value, pixel + c * 2, 2);
        return value / 65535.0;
    }
    case K::Float16:
    {
        uint16_t value;
        std::memcpy(&value, pixel + c * 2, 2);
        return HalfToFloat(value);
    }
    case K::Float32:
    {
        float value;
        std::memcpy(&value, pixel + c * 4, 4);
        return value;
    }
    case K::Uint32:
    {
        uint32_t value;
        std::memcpy(&value, pixel + c * 4, 4);
        return value;
    }
    // Packed, compressed, depth and stencil kinds have no per-channel layout here;
    // DownsamplePixels deals with them before it would read a channel.
    default:
        return 0.0;
    }
}

// Mirrors PixelFormatReadChannel, so a value read, averaged and written back stays in the same
// linear range.
void PixelFormatWriteChannel(const PixelFormatInfo& info, uint8_t* pixel, int c, double value)
{
    switch (info.kind)
    {
    case K::Unorm8:
    {
        const bool isAlpha = info.channelCount == 4 && c == 3;
        // The sRGB curve is applied before rounding to 8 bits, so the stored steps are spaced
        // along the curve.
        pixel[c] = static_cast<uint8_t>(PixelFormatUnorm(info.srgb && !isAlpha ? PixelFormatLinearToSrgb(value) : value, 255));
        break;
    }
    case K::Unorm16:
        PixelFormatStore16(pixel + c * 2, PixelFormatUnorm(value, 65535));
        break;
    case K::Float16:
        PixelFormatStore16(pixel + c * 2, FloatToHalf(static_cast<float>(value)));
        break;
    case K::Float32:
    {
        const float single = static_cast<float>(value);
        std::memcpy(pixel + c * 4, &single, 4);
        break;
    }
    case K::Uint32:
        PixelFormatStore32(pixel + c * 4, PixelFormatUint(value));
        break;
    // Nothing is written for the other kinds; EncodeClearColor packs its 16-bit and 32-bit layouts
    // itself.
    default:
        break;
    }
}

} // namespace

// Searches the table from the start and returns a pointer into it, valid for the whole run. Null
// marks a number the table does not list, and callers must test for it.
const PixelFormatInfo* GetPixelFormatInfo(NSUInteger format)
{
    for (const PixelFormatInfo& info : kPixelFormats)
    {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

// Depth and stencil are separate formats here, so no format satisfies both this test and the
// stencil one.
bool IsDepthPixelFormat(NSUInteger format)
{
    return format == MTLPixelFormatDepth32Float;
}

bool IsStencilPixelFormat(NSUInteger format)
{
    return format == MTLPixelFormatStencil8;
}

// For compressed formats this is one row of blocks, not of pixels. A 64-pixel row of 2BPP PVRTC is
// 64 / 8 = 8 blocks of 8 bytes, or 64 bytes. An unknown format gives 0.
size_t PixelFormatBytesPerRow(NSUInteger format, NSUInteger width)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(format);
    if (info == nullptr)
        return 0;
    return PixelFormatBlockCount(width, info->blockWidth, info->minBlocks) * info->bytesPerBlock;
}

// Rounds each direction up on its own: a 10 by 10 ETC2_RGB8 image has 3 by 3 blocks of 8 bytes, 72
// in all.
size_t PixelFormatBytesPerImage(NSUInteger format, NSUInteger width, NSUInteger height)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(format);
    if (info == nullptr)
        return 0;
    return PixelFormatBytesPerRow(format, width) * PixelFormatBlockCount(height, info->blockHeight, info->minBlocks);
}

// Writes a single pixel, so the output needs room for the format's bytes per block, up to 16.
// Unknown, compressed, depth and stencil formats return false with the output untouched. Packed
// layouts are built in the switch; the rest go channel by channel.
bool EncodeClearColor(NSUInteger format, const MTLClearColor& color, uint8_t* out)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(format);
    if (info == nullptr || !info->colorRenderable)
        return false;
    switch (format)
    {
    case MTLPixelFormatB5G6R5Unorm: // red in the top bits, blue in the bottom ones
        // Green has 6 bits and so scales to 63. Pure red gives 31 << 11 = 0xF800.
        PixelFormatStore16(out, PixelFormatUnorm(color.red, 31) << 11 | PixelFormatUnorm(color.green, 63) << 5 |
                                    PixelFormatUnorm(color.blue, 31));
        return true;
    case MTLPixelFormatA1BGR5Unorm: // alpha in bit 0, then blue, green, red upwards
        // One bit of alpha rounds at the middle: 0.5 and above become 1. Opaque red is 0xF800 | 1
        // = 0xF801.
        PixelFormatStore16(out, PixelFormatUnorm(color.red, 31) << 11 | PixelFormatUnorm(color.green, 31) << 6 |
                                    PixelFormatUnorm(color.blue, 31) << 1 | PixelFormatUnorm(color.alpha, 1));
        return true;
    case MTLPixelFormatABGR4Unorm: // alpha in the bottom nibble, red in the top one
        // Each channel scales to 15, so opaque red gives 0xF00F.
        PixelFormatStore16(out, PixelFormatUnorm(color.red, 15) << 12 | PixelFormatUnorm(color.green, 15) << 8 |
                                    PixelFormatUnorm(color.blue, 15) << 4 | PixelFormatUnorm(color.alpha, 15));
        return true;
    case MTLPixelFormatRGB10A2Unorm: // red in the bottom bits, alpha in the top two
        // Alpha has just four levels, 0 to 3. The values are unsigned, which keeps the shift into
        // bit 31 well defined.
        PixelFormatStore32(out, PixelFormatUnorm(color.red, 1023) | PixelFormatUnorm(color.green, 1023) << 10 |
                                    PixelFormatUnorm(color.blue, 1023) << 20 | PixelFormatUnorm(color.alpha, 3) << 30);
        return true;
    case MTLPixelFormatRG11B10Float:
        // Red and green take 11 bits each and blue the top 10; alpha has no place. White gives
        // 0x3C0 | 0x3C0 << 11 | 0x1E0 << 22 = 0x781E03C0.
        PixelFormatStore32(out, PixelFormatSmallFloat(color.red, 6) | PixelFormatSmallFloat(color.green, 6) << 11 |
                                    PixelFormatSmallFloat(color.blue, 5) << 22);
        return true;
    default:
        break;
    }
    double channels[4] = {};
    // Reordering first lets the loop write channels by position: BGRA8 with colour (1, 0.5, 0, 1)
    // comes out as bytes 00 80 FF FF.
    PixelFormatChannelOrder(format, color, channels);
    for (int c = 0; c < info->channelCount; ++c)
        PixelFormatWriteChannel(*info, out, c, channels[c]);
    return true;
}

// Builds a mip level by making each destination pixel from a 2 by 2 square of source pixels. Both
// images are tightly packed, and the source must be at least 1 by 1, because its last row and
// column are found by subtracting 1. Unknown and compressed formats return false before anything
// is written.
bool DownsamplePixels(NSUInteger format, const uint8_t* source, NSUInteger sourceWidth, NSUInteger sourceHeight,
                      uint8_t* destination, NSUInteger destinationWidth, NSUInteger destinationHeight)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(format);
    if (info == nullptr || info->kind == K::Compressed)
        return false;
    const size_t pixelBytes = info->bytesPerBlock;
    const size_t sourceRow = pixelBytes * sourceWidth;
    // Packed and stencil formats are left out: their bits cannot be averaged as whole channels,
    // and a mean of stencil values would be a value no source pixel had.
    const bool averages = info->kind == K::Unorm8 || info->kind == K::Unorm16 || info->kind == K::Float16 ||
                          info->kind == K::Float32 || info->kind == K::Uint32 || info->kind == K::Depth32Float;
    for (NSUInteger y = 0; y < destinationHeight; ++y)
    {
        // Clamping to the last row handles a source one pixel high, where both rows become row 0.
        // With an odd size such as 5 to 2, the second destination row reads rows 2 and 3, and row
        // 4 is not used.
        const NSUInteger y0 = std::min(y * 2, sourceHeight - 1);
        const NSUInteger y1 = std::min(y * 2 + 1, sourceHeight - 1);
        for (NSUInteger x = 0; x < destinationWidth; ++x)
        {
            const NSUInteger x0 = std::min(x * 2, sourceWidth - 1);
            const NSUInteger x1 = std::min(x * 2 + 1, sourceWidth - 1);
            uint8_t* out = destination + (y * destinationWidth + x) * pixelBytes;
            const uint8_t* corners[4] = {source + y0 * sourceRow + x0 * pixelBytes, source + y0 * sourceRow + x1 * pixelBytes,
                                         source + y1 * sourceRow + x0 * pixelBytes, source + y1 * sourceRow + x1 * pixelBytes};
            if (!averages)
            {
                // Takes the top-left pixel of the square unchanged.
                std::memcpy(out, corners[0], pixelBytes);
                continue;
            }
            // Depth is averaged as raw floats here, since PixelFormatReadChannel would return 0
            // for this kind.
            if (info->kind == K::Depth32Float)
            {
                float sum = 0.0f;
                for (const uint8_t* corner : corners)
                {
                    float value;
                    std::memcpy(&value, corner, 4);
                    sum += value;
                }
                sum *= 0.25f;
                std::memcpy(out, &sum, 4);
                continue;
            }
            for (int c = 0; c < info->channelCount; ++c)
            {
                // The sum is taken in linear light: two black and two white sRGB pixels average to
                // 0.5 and are stored as 188, not 128. Doubles hold four 32-bit integers' sum
                // exactly.
                double sum = 0.0;
                for (const uint8_t* corner : corners)
                    sum += PixelFormatReadChannel(*info, corner, c);
                double average = sum * 0.25;
                // Integer formats keep no fraction: 1, 2, 2 and 2 average to 1.75 and are stored
                // as 1.
                if (info->kind == K::Uint32)
                    average = std::floor(average);
                PixelFormatWriteChannel(*info, out, c, average);
            }
        }
    }
    return true;
}

// Works on the bit pattern, taking the ranges from the top down: infinity and NaN, overflow,
// subnormal, then normal numbers. The order matters, as each test relies on the larger magnitudes
// having returned already.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Moves the sign from bit 31 to bit 15; the rest of the work uses the magnitude alone, so
    // negative zero keeps its sign.
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    // NaN sets a mantissa bit, without which the result would read as infinity; the rest of its
    // payload is dropped.
    if (magnitude >= 0x7F800000u) // infinity or NaN
        return static_cast<uint16_t>(sign | 0x7C00u | (magnitude > 0x7F800000u ? 0x200u : 0u));
    // The bound is 65520, halfway between the largest half, 65504, and 65536. The tie goes to the
    // even side, so it already becomes infinity.
    if (magnitude >= 0x477FF000u) // rounds past the largest half
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (magnitude < 0x38800000u) // below the smallest normal half: a subnormal or zero
    {
        // Subnormal halves count in steps of 2^-24, so multiplying by 2^24 gives the mantissa
        // directly. A value that rounds up to 1024 becomes 0x0400, which is correctly the smallest
        // normal half.
        const float absolute = std::fabs(value);
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::lrint(absolute * 16777216.0f)));
    }
    // Round to nearest even on the 13 mantissa bits that are dropped.
    const uint32_t rebased = magnitude - 0x38000000u;
    // The subtraction above changes the exponent bias from 127 to 15, so 1.0 becomes 0x3C00 after
    // the shift. Adding 0x0FFF plus the lowest kept bit carries on an exact tie only when that bit
    // is odd. A carry out of the mantissa raises the exponent, as it should.
    const uint32_t rounded = rebased + 0x0FFFu + ((rebased >> 13) & 1u);
    return static_cast<uint16_t>(sign | (rounded >> 13));
}

// Exact for finite input, because a float can represent each half value, subnormal ones included.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0)
    {
        // No implied leading 1 here: the mantissa counts steps of 2^-24, so 0x0001 gives 2^-24. A
        // zero mantissa returns zero with its sign kept.
        const float magnitude = static_cast<float>(mantissa) / 16777216.0f;
        return sign != 0 ? -magnitude : magnitude;
    }
    uint32_t bits;
    // The top exponent means infinity, or NaN when the mantissa is not zero. Other exponents gain
    // 112, the difference between the biases: 0x3C00 has 15, which becomes 127 and gives 1.0.
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace mtlkit
