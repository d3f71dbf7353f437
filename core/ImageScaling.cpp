// ImageScaling: nearest and bilinear resampling in 16.16 fixed point for integer layouts, and bilinear
// resampling of float images.
#include "core/Log.h"
#include "core/PixelConverter.h"
#include "core/TextureFormat.h"

#include <cstring>

namespace
{
// Sides take part as (side << 16) in signed 32-bit arithmetic.
constexpr int32_t kMaxScaledSide = 32767;

// Resamples images by stepping through source positions in 16.16 fixed point, where the high half
// is a pixel index and the low half the fraction towards the next pixel. For integer layouts,
// InitBilinearConverter first stores channel data and a row routine in a PixelConverter;
// ScaleIntegerImage then picks two source rows per destination row and calls that routine.
// BilinearBlitFloat needs no converter and blends four-float pixels itself. Both paths take their
// start and step per axis from this type.
struct AxisGeometry
{
    // Source position of destination pixel 0.
    uint32_t start = 0;
    // Source distance between neighbouring destination pixels; 0x8000 is half a pixel.
    uint32_t step = 0;
};

// Starting half a step in samples the middle of each footprint. From 4 to 2 the step is 0x20000
// and the start 0x10000, which picks pixels 1 and 3. The division rounds down, so the last
// position stays below the source side.
AxisGeometry NearestAxis(int32_t source, int32_t destination)
{
    AxisGeometry axis;
    axis.step = static_cast<uint32_t>((source << 16) / destination);
    axis.start = axis.step >> 1;
    return axis;
}

// Shrinking centres each destination pixel on its footprint; enlarging puts the first and last destination
// pixels exactly on the first and last source pixels.
AxisGeometry BilinearAxis(int32_t source, int32_t destination)
{
    AxisGeometry axis;
    if (destination < source)
    {
        axis.step = static_cast<uint32_t>((source << 16) / destination);
        // Taking off 0x8000 turns a distance from the pixel's edge into one from its centre. From
        // 4 to 2 the positions are 0.5 and 2.5, so pixels 0 and 1 mix equally, then 2 and 3. The
        // step is at least 0x10000 here, so the unsigned start cannot drop below 0.
        axis.start = (axis.step >> 1) - 0x8000;
    }
    else
    {
        // There is one gap fewer than pixels: from 2 to 3 the step is 0x10000 / 2 = 0x8000, giving
        // 0, 0.5 and 1. A destination of 1 gets here only with a source of 1, where the divisor 1
        // avoids dividing by zero and the step is 0.
        axis.step = static_cast<uint32_t>(((source << 16) - 0x10000) / (destination > 1 ? destination - 1 : 1));
        axis.start = 0;
    }
    return axis;
}

// Must pass before an axis is computed: a zero destination side would divide by zero, and 32768 <<
// 16 no longer fits int32_t.
bool ScalableSides(const BlitImage& destination, const BlitImage& source)
{
    return destination.width <= kMaxScaledSide && destination.height <= kMaxScaledSide &&
           source.width <= kMaxScaledSide && source.height <= kMaxScaledSide && destination.width > 0 &&
           destination.height > 0 && source.width > 0 && source.height > 0;
}

// Dedicated layouts: raw channel values with k-bit weights.
template <int Bytes>
void BilinearRawRow(const PixelConverter& c, const ConvertRowArgs& args)
{
    const uint32_t k = c.weightBits;
    const uint32_t one = 1u << k;
    // Only the top k bits of the fraction are used as weight: with k = 5, 0x8000 becomes 16 out of
    // 32.
    const uint32_t fy = args.fracY >> (16 - k);
    const uint32_t last = static_cast<uint32_t>(args.sourceWidth - 1);
    uint32_t position = args.startX;
    uint8_t* out = args.destination;
    for (int32_t i = 0; i < args.count; ++i, position += args.stepX, out += Bytes)
    {
        const uint32_t left = position >> 16;
        // The last column is its own right neighbour, so no read goes past the end of the row.
        const uint32_t right = left < last ? left + 1 : last;
        const uint32_t fx = (position & 0xFFFF) >> (16 - k);
        const uint32_t p00 = ReadPixel<Bytes>(args.source + left * Bytes);
        const uint32_t p01 = ReadPixel<Bytes>(args.source + right * Bytes);
        const uint32_t p10 = ReadPixel<Bytes>(args.sourceNext + left * Bytes);
        const uint32_t p11 = ReadPixel<Bytes>(args.sourceNext + right * Bytes);
        // Bits in copyMask are taken from the upper left pixel unblended.
        uint32_t result = p00 & c.copyMask;
        for (int32_t ch = 0; ch < c.rawCount; ++ch)
        {
            const uint32_t shift = c.rawShift[ch];
            const uint32_t mask = c.rawMask[ch];
            // The two weights add up to one << k, so a blend cannot exceed the channel's mask and
            // spill into its neighbour. With k = 5 and fx = 16, values 10 and 20 give (160 + 320)
            // >> 5 = 15. Each shift rounds down.
            const uint32_t top = (((p00 >> shift) & mask) * (one - fx) + ((p01 >> shift) & mask) * fx) >> k;
            const uint32_t bottom = (((p10 >> shift) & mask) * (one - fx) + ((p11 >> shift) & mask) * fx) >> k;
            result |= ((top * (one - fy) + bottom * fy) >> k) << shift;
        }
        WritePixel<Bytes>(out, result);
    }
}

// Every other layout: an 8-bit window ending at each channel's top bit, full 16-bit weights.
template <int Bytes>
void BilinearWindowRow(const PixelConverter& c, const ConvertRowArgs& args)
{
    const ChannelShift* channels[4] = {&c.r, &c.g, &c.b, &c.a};
    // The whole 16-bit fraction serves as weight, against a full weight of 0x10000.
    const uint32_t fy = args.fracY & 0xFFFF;
    const uint32_t last = static_cast<uint32_t>(args.sourceWidth - 1);
    uint32_t position = args.startX;
    uint8_t* out = args.destination;
    for (int32_t i = 0; i < args.count; ++i, position += args.stepX, out += Bytes)
    {
        const uint32_t left = position >> 16;
        const uint32_t right = left < last ? left + 1 : last;
        const uint32_t fx = position & 0xFFFF;
        const uint32_t p00 = ReadPixel<Bytes>(args.source + left * Bytes);
        const uint32_t p01 = ReadPixel<Bytes>(args.source + right * Bytes);
        const uint32_t p10 = ReadPixel<Bytes>(args.sourceNext + left * Bytes);
        const uint32_t p11 = ReadPixel<Bytes>(args.sourceNext + right * Bytes);
        uint32_t result = 0;
        for (const ChannelShift* ch : channels)
        {
            // A zero mask marks a channel the layout lacks, so its bits stay 0.
            if (ch->mask == 0)
                continue;
            // Moves the channel's top bit to bit 7. With at most 8 bits per value, the products
            // reach no more than 255 x 0x10000 and fit in 32 bits.
            const auto window = [ch](uint32_t p) { return ((p >> ch->right) << ch->left) & 0xFFu; };
            const uint32_t top = (window(p00) * (0x10000 - fx) + window(p01) * fx) >> 16;
            const uint32_t bottom = (window(p10) * (0x10000 - fx) + window(p11) * fx) >> 16;
            const uint32_t value = (top * (0x10000 - fy) + bottom * fy) >> 16;
            // Undoes the window's shifts. The mask is needed because the window of a narrow
            // channel can also hold bits of the channel below it.
            result |= ((value >> ch->left) << ch->right) & ch->mask;
        }
        WritePixel<Bytes>(out, result);
    }
}

// Finds the shifts that put topBit at bit 7. Mask 0x1F with top bit 4 gives left 3; mask 0xFF00
// with top bit 15 gives right 8.
ChannelShift WindowChannel(uint32_t mask, uint8_t topBit)
{
    ChannelShift shift;
    if (mask == 0)
        return shift;
    if (topBit < 7)
        shift.left = 7u - topBit;
    else
        shift.right = topBit - 7u;
    // Keeps just the bits the window can carry: a 16-bit channel 0xFFFF with top bit 15 becomes
    // 0xFF00, so its low byte is written as 0.
    shift.mask = mask & ((0xFFu >> shift.left) << shift.right);
    return shift;
}

void SetRawChannels(PixelConverter& c, uint32_t weightBits, std::initializer_list<uint32_t> masks,
                    uint32_t copyMask = 0)
{
    c.weightBits = weightBits;
    c.copyMask = copyMask;
    c.rawCount = 0;
    for (uint32_t mask : masks)
    {
        // Masks must not be 0, for which __builtin_ctz is undefined. 0x07E0 gives shift 5 and
        // value mask 0x3F.
        const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
        c.rawShift[c.rawCount] = shift;
        c.rawMask[c.rawCount] = mask >> shift;
        ++c.rawCount;
    }
}

// Copies four floats through memcpy, since a byte pointer need not be aligned for float.
void ReadFloats(float* out, const uint8_t* pixel)
{
    std::memcpy(out, pixel, 16);
}
} // namespace

// Sets up a converter whose source layout is also its destination layout, as one set of shifts
// both reads and writes. rawCount must be 0 on entry: it is left alone when no dedicated layout
// matches, and a positive value selects the raw routines.
void InitBilinearConverter(PixelConverter& c)
{
    const PixelFormatDesc& d = c.source;
    const int32_t bytes = d.BytesPerPixel();
    if (d.Equals(GetPixelFormatDesc(kTexFormatRGB565)))
        SetRawChannels(c, 5, {0xF800, 0x07E0, 0x001F});
    else if (d.Equals(GetARGB1555Desc()))
        SetRawChannels(c, 5, {0x7C00, 0x03E0, 0x001F}, 0x8000);
    else if (d.Equals(GetPixelFormatDesc(kTexFormatARGB4444)))
        SetRawChannels(c, 4, {0xF000, 0x0F00, 0x00F0, 0x000F});
    else if (d.Equals(GetPixelFormatDesc(kTexFormatBGR24)))
        SetRawChannels(c, 8, {0xFF0000, 0x00FF00, 0x0000FF});
    else if (d.Equals(GetPixelFormatDesc(kTexFormatBGRA32)))
        SetRawChannels(c, 8, {0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF});
    if (c.rawCount > 0)
    {
        static constexpr ConvertRowRoutine kRaw[4] = {BilinearRawRow<1>, BilinearRawRow<2>, BilinearRawRow<3>,
                                                      BilinearRawRow<4>};
        c.routine = kRaw[bytes - 1];
        return;
    }
    // Wider pixels have no row routine here, and c.routine stays as it was.
    if (bytes < 1 || bytes > 4)
        return;
    // Luminance layouts keep luminance in maskB and have no R or G, so one set of channels serves both.
    c.r = WindowChannel(d.maskR, d.topBit[2]);
    // topBit is indexed blue 0, green 1, red 2, alpha 3, the reverse of the r, g, b order used
    // here.
    c.g = WindowChannel(d.maskG, d.topBit[1]);
    c.b = WindowChannel(d.maskB, d.topBit[0]);
    c.a = WindowChannel(d.maskA, d.topBit[3]);
    static constexpr ConvertRowRoutine kWindow[4] = {BilinearWindowRow<1>, BilinearWindowRow<2>, BilinearWindowRow<3>,
                                                     BilinearWindowRow<4>};
    c.routine = kWindow[bytes - 1];
}

void ScaleIntegerImage(const PixelConverter& converter, const BlitImage& destination, const BlitImage& source)
{
    // Gives up without writing or logging; callers get no sign of it.
    if (!ScalableSides(destination, source) || converter.routine == nullptr)
        return;
    // The kind flag chooses the geometry, so it has to agree with the routine stored in the
    // converter: the bilinear routines blend by the fractions this geometry produces.
    const bool bilinear = (converter.kind & kConvertBilinear) != 0;
    const AxisGeometry x = bilinear ? BilinearAxis(source.width, destination.width)
                                    : NearestAxis(source.width, destination.width);
    const AxisGeometry y = bilinear ? BilinearAxis(source.height, destination.height)
                                    : NearestAxis(source.height, destination.height);
    // Everything about the x axis is the same for each row and is set once; the loop fills in just
    // the row pointers and fracY.
    ConvertRowArgs args;
    args.count = destination.width;
    args.startX = x.start;
    args.stepX = x.step;
    args.sourceWidth = source.width;
    uint32_t positionY = y.start;
    const int32_t lastRow = source.height - 1;
    for (int32_t row = 0; row < destination.height; ++row, positionY += y.step)
    {
        int32_t top = static_cast<int32_t>(positionY >> 16);
        if (top > lastRow)
            top = lastRow;
        // The bottom row pairs with itself, so sourceNext stays inside the image.
        const int32_t bottom = top < lastRow ? top + 1 : top;
        args.destination = destination.pixels + static_cast<std::ptrdiff_t>(row) * destination.rowBytes;
        args.source = source.pixels + static_cast<std::ptrdiff_t>(top) * source.rowBytes;
        args.sourceNext = source.pixels + static_cast<std::ptrdiff_t>(bottom) * source.rowBytes;
        args.fracY = positionY & 0xFFFF;
        converter.routine(converter, args);
    }
}

bool BilinearBlitFloat(const BlitImage& destination, const BlitImage& source)
{
    if (!destination.desc.Equals(source.desc))
    {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return false;
    }
    // 128 bits per pixel are the four 32-bit floats that the 16-byte copies below rely on.
    if ((source.desc.flags & kFormatBitsMask) != 128)
    {
        ErrorString("Bilinear floating-point blitter is only supported for RGBA float formats");
        return false;
    }
    // Fails without an error text, unlike the two format checks.
    if (!ScalableSides(destination, source) || destination.pixels == nullptr || source.pixels == nullptr)
        return false;
    const AxisGeometry x = BilinearAxis(source.width, destination.width);
    const AxisGeometry y = BilinearAxis(source.height, destination.height);
    const int32_t lastRow = source.height - 1;
    const uint32_t lastColumn = static_cast<uint32_t>(source.width - 1);
    uint32_t positionY = y.start;
    for (int32_t row = 0; row < destination.height; ++row, positionY += y.step)
    {
        int32_t topRow = static_cast<int32_t>(positionY >> 16);
        if (topRow > lastRow)
            topRow = lastRow;
        const int32_t bottomRow = topRow < lastRow ? topRow + 1 : topRow;
        const uint8_t* upper = source.pixels + static_cast<std::ptrdiff_t>(topRow) * source.rowBytes;
        const uint8_t* lower = source.pixels + static_cast<std::ptrdiff_t>(bottomRow) * source.rowBytes;
        uint8_t* out = destination.pixels + static_cast<std::ptrdiff_t>(row) * destination.rowBytes;
        // Scales the fraction to 0 up to just below 1, so 0x8000 gives 0.5. A 16-bit integer times
        // a power of two is exact in float.
        const float u = static_cast<float>(positionY & 0xFFFF) * (1.0f / 65536.0f);
        uint32_t positionX = x.start;
        for (int32_t column = 0; column < destination.width; ++column, positionX += x.step, out += 16)
        {
            const uint32_t left = positionX >> 16;
            // As with the rows, the last column serves as its own neighbour.
            const uint32_t right = left < lastColumn ? left + 1 : lastColumn;
            const float w = static_cast<float>(positionX & 0xFFFF) * (1.0f / 65536.0f);
            float a[4], b[4], c[4], d[4], result[4];
            ReadFloats(a, upper + left * 16);
            ReadFloats(b, upper + right * 16);
            ReadFloats(c, lower + left * 16);
            ReadFloats(d, lower + right * 16);
            for (int e = 0; e < 4; ++e)
            {
                // Each product rounded before its sum, in this order.
                const float topLeft = a[e] * (1.0f - w);
                const float topRight = b[e] * w;
                const float bottomLeft = c[e] * (1.0f - w);
                const float bottomRight = d[e] * w;
                const float upperValue = topLeft + topRight;
                const float lowerValue = bottomLeft + bottomRight;
                const float first = (1.0f - u) * upperValue;
                const float second = u * lowerValue;
                result[e] = first + second;
            }
            std::memcpy(out, result, 16);
        }
    }
    return true;
}
