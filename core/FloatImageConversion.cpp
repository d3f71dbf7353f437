// FloatImageConversion: the half tables, byte/float/half row conversion and the float blit paths.
#include "core/FloatImageConversion.h"

#include "core/Log.h"
#include "core/PixelConverter.h"
#include "core/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// Converts images pixel by pixel between integer formats and float or half ones, resizing where
// asked. BlitFloatImages chooses between plain conversion of the region both images share and
// bilinear scaling; plain conversion ends in one of three per-pixel loops, picked by which side is
// integer. Integer formats outside four byte layouts pass through a temporary BGRA32 image. Half
// values use lookup tables built once, on first use. At least one side of a blit must be a float
// or half format, because an integer source is taken to mean a float destination.
struct HalfTables
{
    uint32_t halfToFloat[65536];
    // Indexed by a float's top nine bits, the sign above the 8-bit exponent, so negative floats
    // use entries 256 to 511. A zero entry sends FloatToHalf down its slower path.
    uint16_t floatToHalfExponent[512];

    HalfTables()
    {
        for (uint32_t h = 0; h < 65536; ++h)
        {
            const uint32_t sign = (h & 0x8000u) << 16;
            // The half exponent is biased by 15 and the float one by 127, hence the 112 added
            // below. Half 0x3C00 (1.0) has exponent 15, which becomes 127 and gives the bits
            // 0x3F800000.
            const uint32_t exponent = (h >> 10) & 0x1F;
            uint32_t mantissa = h & 0x3FF;
            uint32_t bits;
            // Infinity and NaN need the float's all-ones exponent; adding 112 would give 143, an
            // ordinary number.
            if (exponent == 31)
                bits = sign | 0x7F800000u | (mantissa << 13);
            else if (exponent != 0)
                bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
            else if (mantissa == 0)
                bits = sign;
            else
            {
                // Subnormal half: normalise into a normal float.
                uint32_t e = 113;
                // Each shift towards the implicit leading bit lowers the exponent by one. Half
                // 0x0001 takes ten shifts, so e ends at 103 and the float is 2^-24.
                while ((mantissa & 0x400) == 0)
                {
                    mantissa <<= 1;
                    --e;
                }
                bits = sign | (e << 23) | ((mantissa & 0x3FF) << 13);
            }
            halfToFloat[h] = bits;
        }
        std::memset(floatToHalfExponent, 0, sizeof(floatToHalfExponent));
        // These map to half exponents 1 to 29, so a rounding carry out of the mantissa reaches 30
        // at most and stays finite. Exponent 142 is left to the slower path, which handles
        // overflow to infinity.
        for (uint32_t e = 113; e <= 141; ++e)
        {
            floatToHalfExponent[e] = static_cast<uint16_t>((e - 112) << 10);
            floatToHalfExponent[e + 256] = static_cast<uint16_t>(((e - 112) << 10) | 0x8000);
        }
    }
};

// The language runs the constructor once even when several threads arrive together; afterwards the
// tables are only read.
const HalfTables& Tables()
{
    static const HalfTables tables;  // 256 KB of static storage, filled on first use
    return tables;
}

// Rounding makes 255 times this exactly 1.0f, so a full byte, also used for absent channels,
// becomes a true one.
constexpr float kByteScale = 1.0f / 255.0f;

enum ElementType
{
    kElementFloat,
    kElementHalf,
};

ElementType ElementOf(const PixelFormatDesc& desc)
{
    return (desc.flags & kFormatHalf) ? kElementHalf : kElementFloat;
}

int32_t ElementSize(const PixelFormatDesc& desc)
{
    return (desc.flags & kFormatHalf) ? 2 : 4;
}

// Pixels follow each other at the layout's pixel size. (Deriving the step from row bytes / width would
// scatter pixels across rows that are padded or belong to a larger image, as placed copies are.)
int32_t FloatPixelStep(const BlitImage& image)
{
    return image.desc.BytesPerPixel();
}

float ReadElement(const uint8_t* pixel, ElementType type, uint32_t index)
{
    if (type == kElementHalf)
    {
        uint16_t half;
        std::memcpy(&half, pixel + index * 2, 2);
        return HalfToFloat(half);
    }
    float value;
    std::memcpy(&value, pixel + index * 4, 4);
    return value;
}

void WriteElement(uint8_t* pixel, ElementType type, uint32_t index, float value)
{
    if (type == kElementHalf)
    {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(pixel + index * 2, &half, 2);
    }
    else
        std::memcpy(pixel + index * 4, &value, 4);
}

// Channels are numbered 0 to 3 for R, G, B and A. The conversion loops take a zero mask to mean
// that the layout lacks the channel.
uint32_t Mask(const PixelFormatDesc& d, int channel)
{
    switch (channel)
    {
    case 0:
        return d.maskR;
    case 1:
        return d.maskG;
    case 2:
        return d.maskB;
    default:
        return d.maskA;
    }
}

// topBit order is B, G, R, A.
uint8_t TopBitOf(const PixelFormatDesc& d, int channel)
{
    // The value serves two purposes: in byte layouts it is a bit position, divided by 8 for the
    // byte offset (23 / 8 = 2), while in float and half layouts the callers use it directly as the
    // element index.
    static constexpr int kOrder[4] = {2, 1, 0, 3};
    return d.topBit[kOrder[channel]];
}

// The byte loops read and write one whole byte per channel, so a format may be listed here only if
// its channels are laid out that way.
bool IsByteLayout(const PixelFormatDesc& d)
{
    for (int32_t format : {kTexFormatBGRA32, kTexFormatARGB32, kTexFormatBGR24, kTexFormatRGB24})
        if (d.Equals(GetPixelFormatDesc(format)))
            return true;
    return false;
}

// Calls convert(out, in) for each pixel of width x height: the two images step by their own pixel and row sizes.
template <typename Convert>
void ForEachPixelPair(const BlitImage& destination, int32_t destinationStep, const BlitImage& source,
                      int32_t sourceStep, int32_t width, int32_t height, Convert convert)
{
    for (int32_t y = 0; y < height; ++y)
    {
        // The cast comes before the multiplication so that the row offset is computed at pointer
        // width.
        const uint8_t* in = source.pixels + static_cast<std::ptrdiff_t>(y) * source.rowBytes;
        uint8_t* out = destination.pixels + static_cast<std::ptrdiff_t>(y) * destination.rowBytes;
        for (int32_t x = 0; x < width; ++x, in += sourceStep, out += destinationStep)
            convert(out, in);
    }
}

// Bytes to float or half, over width x height.
void ConvertBytesToFloatLayout(const BlitImage& destination, const BlitImage& source, int32_t width, int32_t height)
{
    const ElementType type = ElementOf(destination.desc);
    ForEachPixelPair(destination, FloatPixelStep(destination), source, source.desc.BytesPerPixel(), width, height,
                     [&](uint8_t* out, const uint8_t* in) {
                         for (int channel = 0; channel < 4; ++channel)
                         {
                             if (Mask(destination.desc, channel) == 0)
                                 continue;
                             // A channel the source lacks reads as full, so an image without alpha
                             // becomes opaque.
                             const uint8_t byte =
                                 Mask(source.desc, channel) != 0 ? in[TopBitOf(source.desc, channel) / 8] : 255;
                             WriteElement(out, type, TopBitOf(destination.desc, channel), ByteToFloat(byte));
                         }
                     });
}

void ConvertFloatLayoutToBytes(const BlitImage& destination, const BlitImage& source, int32_t width, int32_t height)
{
    const ElementType type = ElementOf(source.desc);
    ForEachPixelPair(destination, destination.desc.BytesPerPixel(), source, FloatPixelStep(source), width, height,
                     [&](uint8_t* out, const uint8_t* in) {
                         for (int channel = 0; channel < 4; ++channel)
                         {
                             // Channels absent from the destination are skipped, and their bytes,
                             // if the pixel has any, keep their old content.
                             if (Mask(destination.desc, channel) == 0)
                                 continue;
                             const uint8_t byte =
                                 Mask(source.desc, channel) != 0
                                     ? FloatToByte(ReadElement(in, type, TopBitOf(source.desc, channel)))
                                     : 255;
                             out[TopBitOf(destination.desc, channel) / 8] = byte;
                         }
                     });
}

void ConvertFloatLayouts(const BlitImage& destination, const BlitImage& source, int32_t width, int32_t height)
{
    const ElementType sourceType = ElementOf(source.desc);
    const ElementType destinationType = ElementOf(destination.desc);
    ForEachPixelPair(destination, FloatPixelStep(destination), source, FloatPixelStep(source), width, height,
                     [&](uint8_t* out, const uint8_t* in) {
                         for (int channel = 0; channel < 4; ++channel)
                         {
                             if (Mask(destination.desc, channel) == 0)
                                 continue;
                             const uint32_t to = TopBitOf(destination.desc, channel);
                             if (Mask(source.desc, channel) == 0)
                             {
                                 WriteElement(out, destinationType, to, 1.0f);
                                 continue;
                             }
                             const uint32_t from = TopBitOf(source.desc, channel);
                             if (sourceType == destinationType) // same element type: the bits as they are
                             {
                                 // Copying also keeps values that a round trip would alter: half
                                 // 0x8000, negative zero, would come back from FloatToHalf as 0.
                                 const int32_t size = ElementSize(source.desc);
                                 std::memcpy(out + to * size, in + from * size, size);
                             }
                             else
                                 WriteElement(out, destinationType, to, ReadElement(in, sourceType, from));
                         }
                     });
}

// A view of the top-left width x height of an image.
BlitImage Region(const BlitImage& image, int32_t width, int32_t height)
{
    // Row bytes stay those of the whole image, so rows are still found correctly. The width and
    // height must not exceed the image's own.
    BlitImage region = image;
    region.width = width;
    region.height = height;
    return region;
}

void ConvertIntegerToFloatImage(const BlitImage& destination, const BlitImage& source, int32_t width, int32_t height)
{
    if (IsByteLayout(source.desc))
    {
        ConvertBytesToFloatLayout(destination, source, width, height);
        return;
    }
    // Other integer formats are first unpacked by BlitImages, so their channels reach float with
    // at most 8 bits of precision.
    OwnedBlitImage bytes(width, height, GetPixelFormatDesc(kTexFormatBGRA32));
    BlitImages(bytes, Region(source, width, height), kBlitCopy);
    ConvertBytesToFloatLayout(destination, bytes, width, height);
}

void ConvertFloatToIntegerImage(const BlitImage& destination, const BlitImage& source, int32_t width, int32_t height)
{
    if (IsByteLayout(destination.desc))
    {
        ConvertFloatLayoutToBytes(destination, source, width, height);
        return;
    }
    OwnedBlitImage bytes(width, height, GetPixelFormatDesc(kTexFormatBGRA32));
    ConvertFloatLayoutToBytes(bytes, source, width, height);
    BlitImages(Region(destination, width, height), bytes, kBlitCopy);
}

// The region both share, converted pixel for pixel.
void ConvertFloatImages(const BlitImage& destination, const BlitImage& source)
{
    // Taking the smaller extents keeps both images in bounds; destination pixels beyond them are
    // left as they were.
    const int32_t width = std::min(destination.width, source.width);
    const int32_t height = std::min(destination.height, source.height);
    if (source.desc.IsInteger())
        ConvertIntegerToFloatImage(destination, source, width, height);
    else if (destination.desc.IsInteger())
        ConvertFloatToIntegerImage(destination, source, width, height);
    else
        ConvertFloatLayouts(destination, source, width, height);
}

// Resampling with float channels: only ARGBFloat interpolates; an integer side converts before or after.
void ScaleFloatImages(const BlitImage& destination, const BlitImage& source)
{
    if (source.desc.IsInteger())
    {
        // Converting at the source size and in the destination's format lets the resampler work on
        // two images of the same layout.
        OwnedBlitImage converted(source.width, source.height, destination.desc);
        ConvertFloatImages(converted, source);
        BilinearBlitFloat(destination, converted);
        return;
    }
    if (destination.desc.IsInteger())
    {
        // Resampling comes first, at the destination size, so interpolation uses the unrounded
        // floats. If it fails, the destination is left untouched.
        OwnedBlitImage resampled(destination.width, destination.height, source.desc);
        if (BilinearBlitFloat(resampled, source))
            ConvertFloatImages(destination, resampled);
        return;
    }
    BilinearBlitFloat(destination, source);
}
} // namespace

// Calling this early moves the cost of filling the tables away from the first conversion.
void InitHalfTables()
{
    Tables();
}

float HalfToFloat(uint16_t half)
{
    return std::bit_cast<float>(Tables().halfToFloat[half]);
}

uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent8 = (bits >> 23) & 0xFF;
    uint32_t mantissa = bits & 0x7FFFFFu;
    const uint32_t fast = Tables().floatToHalfExponent[bits >> 23];
    // Adding 0x1000, half of the last kept bit, rounds ties away from zero: 1 + 2^-11 has mantissa
    // 0x1000 and gives 0x3C01.
    if (fast != 0)
        return static_cast<uint16_t>(fast + ((mantissa + 0x1000) >> 13));  // a carry moves into the exponent
    int32_t exponent = static_cast<int32_t>(exponent8) - 112;
    if (exponent <= 0)
    {
        // Below 2^-25 even the smallest subnormal half is too large, so the result is zero.
        if (exponent < -10)
            return 0;
        // The implicit leading bit is made explicit, then shifted into subnormal position. For
        // 2^-25 the exponent is -10, the shift of 11 leaves 0x1000, and rounding yields 0x0001.
        mantissa = (mantissa | 0x800000u) >> (1 - exponent);
        if (mantissa & 0x1000u)
            mantissa += 0x2000u;
        return static_cast<uint16_t>(sign | (mantissa >> 13));
    }
    // This must precede the overflow test, which exponent 143 would also pass, dropping a NaN's
    // mantissa.
    if (exponent8 == 255)
        return static_cast<uint16_t>(mantissa == 0 ? sign | 0x7C00u : sign | 0x7C00u | (mantissa >> 13));
    // Rounding precedes the overflow test because it can cause the overflow: 65520 has exponent 30
    // and mantissa 0x7FF000, which carries to exponent 31 and becomes infinity.
    if (mantissa & 0x1000u)
    {
        mantissa += 0x2000u;
        if (mantissa & 0x800000u)
        {
            mantissa = 0;
            exponent += 1;
        }
    }
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
}

uint8_t FloatToByte(float value)
{
    // NaN fails both range comparisons, so it is tested by name; casting it to an integer would be
    // undefined.
    if (std::isnan(value) || value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

float ByteToFloat(uint8_t value)
{
    return static_cast<float>(value) * kByteScale;
}

void BlitFloatImages(const BlitImage& destination, const BlitImage& source, int32_t mode)
{
    const bool resized = destination.width != source.width || destination.height != source.height;
    // The mode is not passed on, so both scaling modes resample alike. Any other mode with
    // differing sizes converts only the shared top-left region.
    if (resized && (mode == kBlitNearest || mode == kBlitBilinear))
        ScaleFloatImages(destination, source);
    else
        ConvertFloatImages(destination, source);
}
