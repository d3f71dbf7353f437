// ImageBlitter: descriptors, the converter set-up by the channel rule, the convert row routines and the
// clear, flip and placed-copy helpers.
#include "core/ImageBlitter.h"

#include "core/Log.h"
#include "core/PixelConverter.h"
#include "core/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Measures the span from the lowest to the highest set bit, so 0x0F00 gives topBit 11 and bitCount
// 4. A gap inside a mask would be counted as part of the channel. For the element masks 1, 2, 4
// and 8 of float layouts, topBit comes out as the element index 0 to 3.
void MaskBitRange(uint32_t mask, uint8_t& bitCount, uint8_t& topBit)
{
    // The clz and ctz builtins are undefined for 0, so an empty channel is answered here; 0xFF
    // cannot be mistaken for a real bit number, which is at most 31.
    if (mask == 0)
    {
        bitCount = 0;
        topBit = 0xFF;
        return;
    }
    const int top = 31 - __builtin_clz(mask);
    const int low = __builtin_ctz(mask);
    topBit = static_cast<uint8_t>(top);
    bitCount = static_cast<uint8_t>(top - low + 1);
}

// The mask must not be 0, for which clz is undefined; AlignChannel returns early for empty masks
// before it calls this.
int32_t TopBit(uint32_t mask)
{
    return 31 - __builtin_clz(mask);
}

PixelFormatDesc MakeDesc(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                         uint32_t typeFlag = kFormatInteger)
{
    PixelFormatDesc desc;
    desc.Init(bits, r, g, b, a, typeFlag);
    return desc;
}

// Luminance is passed in the blue position, so bitCount[0] and topBit[0] describe it. The flags
// are written again after Init because Init sets kFormatRGB, which a luminance layout must not
// carry: Equals compares flags.
PixelFormatDesc MakeLuminanceDesc(uint32_t luminance, uint32_t alpha)
{
    PixelFormatDesc desc;
    desc.Init(8, 0, 0, luminance, alpha, kFormatInteger);
    desc.flags = 8 | kFormatInteger | kFormatLuminance;
    return desc;
}

// The share of each channel byte in the grey value, looked up instead of multiplied per pixel.
// Each share is truncated on its own, so white gives 76 + 149 + 29 = 254, and a sum can never
// exceed a byte.
struct GreyWeights
{
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];

    GreyWeights()
    {
        for (int i = 0; i < 256; ++i)
        {
            const float value = static_cast<float>(i);
            red[i] = static_cast<uint8_t>(value * 0.299f);
            green[i] = static_cast<uint8_t>(value * 0.587f);
            blue[i] = static_cast<uint8_t>(value * 0.114f);
        }
    }
};

// Built on the first call and shared from then on; the language makes the initialisation of a
// local static thread-safe.
const GreyWeights& Weights()
{
    static const GreyWeights weights;
    return weights;
}

// Which of the replicated-alpha pairs a converter is (0: none).
enum AlphaWidening
{
    kAlphaRule = 0,
    kAlphaBitToFull = 1,
    kAlphaNibbleRepeat = 2,
};

// One converted pixel by the channel rule; the luminance variant goes through the grey value.
template <bool Luminance, int Widening>
inline uint32_t ConvertPixel(const PixelConverter& c, const GreyWeights& w, uint32_t p)
{
    // The template arguments settle every branch at compile time, so the row loops carry no
    // per-pixel test for the kind of destination.
    uint32_t out;
    if constexpr (Luminance)
    {
        // SetUpConvert aligns r, g and b to 0xFF for luminance destinations, which keeps these
        // three table indices within 0 to 255.
        const uint32_t grey = w.red[ApplyShift(c.r, p)] + w.green[ApplyShift(c.g, p)] + w.blue[ApplyShift(c.b, p)];
        out = ApplyShift(c.luminance, grey);
    }
    else
    {
        out = ApplyShift(c.r, p) | ApplyShift(c.g, p) | ApplyShift(c.b, p);
    }
    // Subtracting the single alpha bit from 0 gives all ones or all zeros, so a set ARGB1555 alpha
    // becomes 0xF000 in ARGB4444, where the plain rule would give only 0x8000. The nibble case
    // multiplies by 0x11: 0xA becomes 0xAA.
    if constexpr (Widening == kAlphaBitToFull)
        out |= (0u - ((p >> c.alphaSourceShift) & 1u)) & c.destination.maskA;
    else if constexpr (Widening == kAlphaNibbleRepeat)
        out |= (((p >> c.alphaSourceShift) & 0xFu) * 0x11u) << c.alphaDestinationShift;
    else
        out |= ApplyShift(c.a, p);
    // The fill is the whole destination alpha mask when the source has no alpha, making such
    // pixels opaque, and 0 otherwise.
    return out | c.alphaFill;
}

// Converts args.count pixels one by one. Scaled rows pick source pixels by a stepped position;
// unscaled rows walk the source and ignore startX and stepX.
template <int SourceBytes, int DestinationBytes, bool Luminance, bool Scaled, int Widening = kAlphaRule>
void ConvertRow(const PixelConverter& converter, const ConvertRowArgs& args)
{
    // A local copy: the byte stores below could alias the caller's converter, which would reload every shift
    // for every pixel.
    const PixelConverter c = converter;
    const GreyWeights& w = Weights();
    uint8_t* out = args.destination;
    if constexpr (Scaled)
    {
        // The position is 16.16 fixed point and its upper half is the source column. From 0 with a
        // step of 0x18000 (1.5), the columns read are 0, 1 and 3.
        uint32_t position = args.startX;
        for (int32_t i = 0; i < args.count; ++i, position += args.stepX, out += DestinationBytes)
        {
            const uint32_t p = ReadPixel<SourceBytes>(args.source + (position >> 16) * SourceBytes);
            WritePixel<DestinationBytes>(out, ConvertPixel<Luminance, Widening>(c, w, p));
        }
    }
    else
    {
        const uint8_t* in = args.source;
        for (int32_t i = 0; i < args.count; ++i, in += SourceBytes, out += DestinationBytes)
            WritePixel<DestinationBytes>(out, ConvertPixel<Luminance, Widening>(c, w, ReadPixel<SourceBytes>(in)));
    }
}

// Every channel is ((p >> right) << left) & mask, which distributes over the OR of the pixel's bytes, and the
// replicated alphas read bits of one byte only; so a pixel converts as the OR of one table entry per byte.
template <int SourceBytes, int DestinationBytes, bool Scaled>
void ConvertRowByTable(const PixelConverter& c, const ConvertRowArgs& args)
{
    // The table holds 256 entries for each source byte position, the first byte's entries first.
    // UseByteTables must have filled it for this converter.
    const uint32_t* table = c.byteTable;
    uint8_t* out = args.destination;
    uint32_t position = args.startX;
    const uint8_t* in = args.source;
    for (int32_t i = 0; i < args.count; ++i, out += DestinationBytes)
    {
        const uint8_t* pixel = in;
        if constexpr (Scaled)
        {
            pixel = args.source + (position >> 16) * SourceBytes;
            position += args.stepX;
        }
        else
            in += SourceBytes;
        // The alpha fill sits in every entry, which is harmless because OR-ing it repeatedly
        // changes nothing. For RGB565 0xF81F to BGRA32, byte 0x1F gives 0xFF0000F8 and byte 0xF8
        // gives 0xFFF80000; together they make 0xFFF800F8.
        uint32_t value = table[pixel[0]];
        if constexpr (SourceBytes >= 2)
            value |= table[256 + pixel[1]];
        if constexpr (SourceBytes >= 3)
            value |= table[512 + pixel[2]];
        if constexpr (SourceBytes >= 4)
            value |= table[768 + pixel[3]];
        WritePixel<DestinationBytes>(out, value);
    }
}

// Indexed by source bytes minus 1, then destination bytes minus 1, like kConvertRows.
template <bool Scaled>
constexpr ConvertRowRoutine kTableRows[4][4] = {
    {ConvertRowByTable<1, 1, Scaled>, ConvertRowByTable<1, 2, Scaled>, ConvertRowByTable<1, 3, Scaled>,
     ConvertRowByTable<1, 4, Scaled>},
    {ConvertRowByTable<2, 1, Scaled>, ConvertRowByTable<2, 2, Scaled>, ConvertRowByTable<2, 3, Scaled>,
     ConvertRowByTable<2, 4, Scaled>},
    {ConvertRowByTable<3, 1, Scaled>, ConvertRowByTable<3, 2, Scaled>, ConvertRowByTable<3, 3, Scaled>,
     ConvertRowByTable<3, 4, Scaled>},
    {ConvertRowByTable<4, 1, Scaled>, ConvertRowByTable<4, 2, Scaled>, ConvertRowByTable<4, 3, Scaled>,
     ConvertRowByTable<4, 4, Scaled>},
};

// Below this many destination pixels filling the tables costs more than it saves.
constexpr int64_t kByteTableMinPixels = 4096;

// Fills the tables with the converter's own per-pixel routine and switches it to the table routine. Not for
// luminance destinations, whose grey value does not distribute over the bytes.
void UseByteTables(PixelConverter& c, uint32_t (&table)[4 * 256])
{
    // Each entry is the result of converting one pixel that has a single non-zero byte, so the
    // tables inherit whatever the chosen routine does, including the widened alphas.
    const int32_t sourceBytes = c.source.BytesPerPixel();
    const int32_t destinationBytes = c.destination.BytesPerPixel();
    ConvertRowArgs args;
    args.count = 1;
    uint8_t in[4];
    // All four bytes start at zero because the entry is read back as four bytes even when the
    // routine writes fewer.
    uint8_t out[4] = {};
    args.source = in;
    args.destination = out;
    for (int32_t position = 0; position < sourceBytes; ++position)
    {
        for (uint32_t value = 0; value < 256; ++value)
        {
            WritePixel<4>(in, value << (8 * position));
            c.routine(c, args);
            // Trims the entry to the destination's size, for example to 0xFFFF for 2 bytes. Four
            // bytes need their own case, as shifting a 32-bit 1 by 32 is undefined.
            table[position * 256 + value] = ReadPixel<4>(out) & (destinationBytes == 4 ? 0xFFFFFFFFu : (1u << (8 * destinationBytes)) - 1);
        }
    }
    // The converter only borrows the table, so the caller must keep it alive while rows are
    // converted. The routine is replaced last: the loop above still needs the per-pixel one, and
    // the table routine would read unfilled entries.
    c.byteTable = table;
    c.routine = (c.kind & kConvertScale ? kTableRows<true> : kTableRows<false>)[sourceBytes - 1][destinationBytes - 1];
}

// Resamples without touching the pixel's value, for images that share a layout. The converter
// parameter is there only to match the common routine signature.
template <int Bytes>
void NearestCopyRow(const PixelConverter&, const ConvertRowArgs& args)
{
    uint32_t position = args.startX;
    uint8_t* out = args.destination;
    for (int32_t i = 0; i < args.count; ++i, position += args.stepX, out += Bytes)
        std::memcpy(out, args.source + (position >> 16) * Bytes, Bytes);
}

// Every size pair is instantiated so that the choice is made once per blit, not per pixel.
template <bool Luminance, bool Scaled>
constexpr ConvertRowRoutine kConvertRows[4][4] = {
    {ConvertRow<1, 1, Luminance, Scaled>, ConvertRow<1, 2, Luminance, Scaled>, ConvertRow<1, 3, Luminance, Scaled>,
     ConvertRow<1, 4, Luminance, Scaled>},
    {ConvertRow<2, 1, Luminance, Scaled>, ConvertRow<2, 2, Luminance, Scaled>, ConvertRow<2, 3, Luminance, Scaled>,
     ConvertRow<2, 4, Luminance, Scaled>},
    {ConvertRow<3, 1, Luminance, Scaled>, ConvertRow<3, 2, Luminance, Scaled>, ConvertRow<3, 3, Luminance, Scaled>,
     ConvertRow<3, 4, Luminance, Scaled>},
    {ConvertRow<4, 1, Luminance, Scaled>, ConvertRow<4, 2, Luminance, Scaled>, ConvertRow<4, 3, Luminance, Scaled>,
     ConvertRow<4, 4, Luminance, Scaled>},
};

constexpr ConvertRowRoutine kNearestCopyRows[4] = {NearestCopyRow<1>, NearestCopyRow<2>, NearestCopyRow<3>,
                                                   NearestCopyRow<4>};

// The source masks that feed R, G and B: a luminance source feeds all three from its luminance channel.
void SourceColourMasks(const PixelFormatDesc& source, uint32_t& r, uint32_t& g, uint32_t& b)
{
    // An Alpha8 source is a luminance layout with an empty maskB, so all three colour masks are
    // then empty and only its alpha has source bits.
    if (source.IsLuminance())
        r = g = b = source.maskB;
    else
    {
        r = source.maskR;
        g = source.maskG;
        b = source.maskB;
    }
}

// Works out the shifts first, then picks the row routine by pixel sizes, and lastly replaces that
// routine for the pairs with replicated alpha.
void SetUpConvert(PixelConverter& c)
{
    const PixelFormatDesc& s = c.source;
    const PixelFormatDesc& d = c.destination;
    uint32_t sR, sG, sB;
    SourceColourMasks(s, sR, sG, sB);
    const bool luminance = d.IsLuminance();
    if (luminance)
    {
        // Grey takes two alignments: each source channel goes to 8 bits to index the weight
        // tables, then the 8-bit sum goes to the destination's luminance mask.
        c.r = AlignChannel(sR, 0xFF);
        c.g = AlignChannel(sG, 0xFF);
        c.b = AlignChannel(sB, 0xFF);
        c.luminance = AlignChannel(0xFF, d.maskB);
    }
    else
    {
        c.r = AlignChannel(sR, d.maskR);
        c.g = AlignChannel(sG, d.maskG);
        c.b = AlignChannel(sB, d.maskB);
    }
    c.a = AlignChannel(s.maskA, d.maskA);
    c.alphaFill = s.maskA == 0 ? d.maskA : 0;

    const bool scaled = (c.kind & kConvertScale) != 0;
    const int sourceIndex = s.BytesPerPixel() - 1;
    const int destinationIndex = d.BytesPerPixel() - 1;
    // Leaving here sets no routine; BlitImages gives up when the routine is null.
    if (sourceIndex < 0 || sourceIndex > 3 || destinationIndex < 0 || destinationIndex > 3)
        return;
    c.routine = luminance ? (scaled ? kConvertRows<true, true> : kConvertRows<true, false>)[sourceIndex][destinationIndex]
                          : (scaled ? kConvertRows<false, true> : kConvertRows<false, false>)[sourceIndex][destinationIndex];

    // A narrow alpha widens by replication in these three pairs; their colour channels follow the rule.
    const PixelFormatDesc argb1555 = GetARGB1555Desc();
    const PixelFormatDesc argb4444 = GetPixelFormatDesc(kTexFormatARGB4444);
    const PixelFormatDesc bgra32 = GetPixelFormatDesc(kTexFormatBGRA32);
    // channelRule stays unset for these pairs and for luminance destinations. BlitImages asks for
    // a vector row only when it is set, so these conversions keep their own routine.
    if (s.Equals(argb1555) && d.Equals(argb4444))
        c.routine = scaled ? ConvertRow<2, 2, false, true, kAlphaBitToFull> : ConvertRow<2, 2, false, false, kAlphaBitToFull>;
    else if (s.Equals(argb1555) && d.Equals(bgra32))
        c.routine = scaled ? ConvertRow<2, 4, false, true, kAlphaBitToFull> : ConvertRow<2, 4, false, false, kAlphaBitToFull>;
    else if (s.Equals(argb4444) && d.Equals(bgra32))
    {
        c.routine = scaled ? ConvertRow<2, 4, false, true, kAlphaNibbleRepeat>
                           : ConvertRow<2, 4, false, false, kAlphaNibbleRepeat>;
        // The lowest bit of BGRA32's alpha, where the repeated nibble lands.
        c.alphaDestinationShift = 24;
    }
    else
        c.channelRule = !luminance;
    // ctz is undefined for 0, hence the test. The shift is 15 for ARGB1555 and 12 for ARGB4444.
    if (s.maskA != 0)
        c.alphaSourceShift = static_cast<uint32_t>(__builtin_ctz(s.maskA));
}

// Despite its name, keep selects the bits taken from value; the others stay as they were in the
// image. With keep 0x00FFFFFF, pixel 0x80112233 and value 0xFF445566 give 0x80445566.
template <int Bytes>
void FillRow(uint8_t* row, int32_t count, uint32_t value, uint32_t keep)
{
    for (int32_t i = 0; i < count; ++i, row += Bytes)
        WritePixel<Bytes>(row, (value & keep) | (ReadPixel<Bytes>(row) & ~keep));
}
} // namespace

void PixelFormatDesc::Init(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t typeFlag)
{
    // The bit count occupies the low 16 bits, from which BytesPerPixel derives the size: 24 gives
    // 3.
    flags = bits | typeFlag | kFormatRGB;
    maskR = r;
    maskG = g;
    maskB = b;
    maskA = a;
    MaskBitRange(b, bitCount[0], topBit[0]);
    MaskBitRange(g, bitCount[1], topBit[1]);
    MaskBitRange(r, bitCount[2], topBit[2]);
    MaskBitRange(a, bitCount[3], topBit[3]);
}

// bitCount and topBit follow from the masks and need no comparison. The flags do: they tell apart
// layouts with equal masks but another pixel size or type.
bool PixelFormatDesc::Equals(const PixelFormatDesc& other) const
{
    return flags == other.flags && maskR == other.maskR && maskG == other.maskG && maskB == other.maskB &&
           maskA == other.maskA;
}

// Integer masks follow little-endian reading, so the first byte in memory is the low one: RGB24
// has red in 0x0000FF. The float and half layouts name elements instead; in ARGBFloat alpha is
// element 0 and red element 1.
PixelFormatDesc GetPixelFormatDesc(int32_t textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatAlpha8:
        return MakeLuminanceDesc(0, 0xFF);
    case kTexFormatARGB4444:
        return MakeDesc(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24:
        return MakeDesc(24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    case kTexFormatRGBA32:
        return MakeDesc(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    case kTexFormatARGB32:
        return MakeDesc(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF);
    case kTexFormatARGBFloat:
        return MakeDesc(128, 2, 4, 8, 1, kFormatFloat);
    case kTexFormatRGB565:
        return MakeDesc(16, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatBGR24:
        return MakeDesc(24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    case kTexFormatRGBA4444:
        return MakeDesc(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
    case kTexFormatBGRA32:
        return MakeDesc(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    case kTexFormatRGBAHalf:
        return MakeDesc(64, 1, 2, 4, 8, kFormatHalf);
    default:
        // The empty layout is 0 bytes wide and not integer, so FlipImageVertically, for one,
        // leaves such an image alone.
        return PixelFormatDesc{};
    }
}

PixelFormatDesc GetLuminance8Desc()
{
    return MakeLuminanceDesc(0xFF, 0);
}

PixelFormatDesc GetRGB332Desc()
{
    return MakeDesc(8, 0xE0, 0x1C, 0x03, 0);
}

PixelFormatDesc GetARGB1555Desc()
{
    return MakeDesc(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
}

// Finds the shift that puts the top bit of one channel onto the top bit of another. RGB565 red
// 0xF800 to BGRA32 red 0x00FF0000 gives left 8 and mask 0x00F80000, so a full 31 becomes 248, not
// 255.
ChannelShift AlignChannel(uint32_t from, uint32_t to)
{
    ChannelShift shift;
    if (from == 0 || to == 0)
        return shift;
    const int32_t distance = TopBit(to) - TopBit(from);
    if (distance >= 1)
    {
        shift.left = static_cast<uint32_t>(distance);
        // Intersecting with the moved source mask keeps out bits of neighbouring channels that are
        // shifted along, and leaves the low bits zero when the destination is wider.
        shift.mask = to & (from << distance);
    }
    else
    {
        // Equal top bits also come here, with a shift of 0; the mask alone then drops surplus low
        // bits.
        shift.right = static_cast<uint32_t>(-distance);
        shift.mask = to & (from >> -distance);
    }
    return shift;
}

// Uses the tables of the row conversion, so a cleared grey matches a converted one. Arguments are
// cut to their low byte, which lets ClearImage pass shifted words unmasked.
uint32_t GreyValue(uint32_t red, uint32_t green, uint32_t blue)
{
    const GreyWeights& w = Weights();
    return w.red[red & 0xFF] + w.green[green & 0xFF] + w.blue[blue & 0xFF];
}

void PixelConverter::Init(const PixelFormatDesc& destinationDesc, const PixelFormatDesc& sourceDesc,
                          uint32_t convertKind)
{
    *this = PixelConverter{};
    // The reset above comes first, so an early return leaves no state from a previous set-up.
    // Wider layouts have no integer row routine.
    if ((destinationDesc.flags & kFormatBitsMask) > 32 || (sourceDesc.flags & kFormatBitsMask) > 32)
        return;
    destination = destinationDesc;
    source = sourceDesc;
    kind = convertKind;
    // The kinds are compared exactly: scaling alone means that both layouts are equal. No branch
    // takes a format change together with bilinear, so BlitImages removes the bilinear bit
    // beforehand.
    if (kind == kConvertScale)
    {
        const int index = source.BytesPerPixel() - 1;
        if (index >= 0 && index <= 3)
            routine = kNearestCopyRows[index];
    }
    else if (kind == kConvertFormat || kind == (kConvertFormat | kConvertScale))
        SetUpConvert(*this);
    else if (kind == (kConvertScale | kConvertBilinear))
        InitBilinearConverter(*this);
}

OwnedBlitImage::OwnedBlitImage(int32_t w, int32_t h, const PixelFormatDesc& d)
{
    const int32_t bytes = d.BytesPerPixel();
    // The sum is done in size_t to avoid 32-bit overflow. A 3 by 2 RGB24 image takes 3 + 3 * 3 * 2
    // = 21 bytes, with rows of 9. The pixels start uninitialised.
    const size_t size = static_cast<size_t>(bytes) + static_cast<size_t>(w) * bytes * static_cast<size_t>(h);
    Init(w, h, w * bytes, d, new uint8_t[size]);
}

OwnedBlitImage::~OwnedBlitImage()
{
    // Frees whatever pixels points to, so the inherited field must not be redirected to another
    // buffer.
    delete[] pixels;
}

// Turns layouts, sizes and mode into a kind, then takes the cheapest path: a plain row copy, the
// float blitter, or an integer converter run with vector, table or per-pixel rows.
void BlitImages(const BlitImage& destination, const BlitImage& source, int32_t mode)
{
    if (destination.width == 0 || destination.height == 0 || destination.pixels == nullptr || source.width == 0 ||
        source.height == 0 || source.pixels == nullptr)
        return;
    const bool same = source.desc.Equals(destination.desc);
    const bool resized = source.width != destination.width || source.height != destination.height;
    uint32_t kind = same ? 0u : static_cast<uint32_t>(kConvertFormat);
    if (resized && mode == kBlitBilinear)
        kind |= kConvertScale | kConvertBilinear;
    else if (resized && mode == kBlitNearest)
        kind |= kConvertScale;

    // Without scaling, only the overlap of both sizes is written, so neither image is accessed
    // beyond its own rows or columns.
    const int32_t rows = std::min(source.height, destination.height);
    const int32_t columns = std::min(source.width, destination.width);
    if (kind == 0)
    {
        // This path comes before the float test, so equal float layouts of equal size are copied
        // as bytes too. memmove allows a source row to overlap its destination row.
        const size_t rowLength = static_cast<size_t>(columns) * source.desc.BytesPerPixel();
        for (int32_t y = 0; y < rows; ++y)
            std::memmove(destination.pixels + static_cast<std::ptrdiff_t>(y) * destination.rowBytes,
                         source.pixels + static_cast<std::ptrdiff_t>(y) * source.rowBytes, rowLength);
        return;
    }
    if (!source.desc.IsInteger() || !destination.desc.IsInteger())
    {
        BlitFloatImages(destination, source, mode);
        return;
    }
    // A conversion never interpolates: Bilinear with a format change samples nearest.
    if (!same)
        kind &= ~static_cast<uint32_t>(kConvertBilinear);
    PixelConverter converter;
    converter.Init(destination.desc, source.desc, kind);
    if (converter.routine == nullptr)
        return;
    // Filled only if UseByteTables runs. It lives in this function because the converter points
    // into it until the last row is done.
    uint32_t byteTable[4 * 256];
    // Counted in 64 bits, as width times height can exceed 32. Scaling writes the whole
    // destination, copying only the shared region.
    const int64_t pixels = (kind & kConvertScale) ? int64_t(destination.width) * destination.height
                                                  : int64_t(columns) * rows;
    // Vector rows leave at most a few pixels a row to the converter's routine, which then needs no tables.
    ConvertRowRoutine vectorRows = nullptr;
    if (kind == kConvertFormat && converter.channelRule)
        vectorRows = SimdConvertRow(source.desc.BytesPerPixel(), destination.desc.BytesPerPixel());
    // Filling takes up to 1024 single-pixel conversions, which pays only from 4096 pixels on, such
    // as 64 by 64. Luminance is excluded because its truncated weights need whole channel values.
    if ((kind & kConvertFormat) && !destination.desc.IsLuminance() && pixels >= kByteTableMinPixels &&
        vectorRows == nullptr)
        UseByteTables(converter, byteTable);
    const ConvertRowRoutine rowRoutine = vectorRows != nullptr ? vectorRows : converter.routine;
    if (kind & kConvertScale)
    {
        ScaleIntegerImage(converter, destination, source);
        return;
    }
    ConvertRowArgs args;
    args.count = columns;
    for (int32_t y = 0; y < rows; ++y)
    {
        args.destination = destination.pixels + static_cast<std::ptrdiff_t>(y) * destination.rowBytes;
        args.source = source.pixels + static_cast<std::ptrdiff_t>(y) * source.rowBytes;
        rowRoutine(converter, args);
    }
}

void ClearImage(const BlitImage& image, const uint32_t& colour, int32_t flags)
{
    const PixelFormatDesc& d = image.desc;
    if (!d.IsInteger())
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (image.width == 0 || image.height == 0 || image.pixels == nullptr)
        return;
    // Collects the bits to overwrite. Clearing only colour preserves alpha and the reverse; with
    // neither flag every pixel is written back unchanged.
    const uint32_t keep = ((flags & kClearColor) ? d.maskR | d.maskG | d.maskB : 0) | ((flags & kClearAlpha) ? d.maskA : 0);
    uint32_t value;
    if (d.IsLuminance())
    {
        const uint32_t grey = GreyValue(colour >> 16, colour >> 8, colour);
        // Colour goes through the grey tables, so white clears luminance to 254. Alpha skips them
        // and is aligned directly from the top byte.
        value = ApplyShift(AlignChannel(0xFF, d.maskB), grey) | ApplyShift(AlignChannel(0xFF000000u, d.maskA), colour);
    }
    else
    {
        // The word is converted once by the channel rule, and the result is reused for every
        // pixel. For RGB565, 0xFFFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08.
        value = ApplyShift(AlignChannel(0x00FF0000u, d.maskR), colour) |
                ApplyShift(AlignChannel(0x0000FF00u, d.maskG), colour) |
                ApplyShift(AlignChannel(0x000000FFu, d.maskB), colour) |
                ApplyShift(AlignChannel(0xFF000000u, d.maskA), colour);
    }
    using FillRoutine = void (*)(uint8_t*, int32_t, uint32_t, uint32_t);
    static constexpr FillRoutine kFills[4] = {FillRow<1>, FillRow<2>, FillRow<3>, FillRow<4>};
    const int32_t index = d.BytesPerPixel() - 1;
    if (index < 0 || index > 3)
        return;
    // Only width pixels of each row are touched; any padding up to rowBytes keeps its content.
    for (int32_t y = 0; y < image.height; ++y)
        kFills[index](image.pixels + static_cast<std::ptrdiff_t>(y) * image.rowBytes, image.width, value, keep);
}

void FlipImageVertically(const BlitImage& image)
{
    if (image.width == 0 || image.height == 0 || image.pixels == nullptr)
        return;
    const PixelFormatDesc& d = image.desc;
    const int32_t bytes = d.BytesPerPixel();
    // Rows are swapped as bytes, so half and float pixels qualify here even though ClearImage
    // refuses them.
    const bool flippable = (d.flags & (kFormatHalf | kFormatFloat)) != 0 || (d.IsInteger() && bytes >= 1 && bytes <= 4);
    if (!flippable)
        return;
    const size_t rowLength = static_cast<size_t>(image.width) * bytes;
    uint8_t* top = image.pixels;
    uint8_t* bottom = image.pixels + static_cast<std::ptrdiff_t>(image.height - 1) * image.rowBytes;
    // The pointers close in from both ends and need a positive rowBytes. With 5 rows, 0 swaps with
    // 4 and 1 with 3, and the middle row stays.
    for (; top < bottom; top += image.rowBytes, bottom -= image.rowBytes)
        std::swap_ranges(top, top + rowLength, bottom);
}

// Works with inclusive edges in 64 bits, so x + width cannot overflow. (0, 0, 100, 100) and (90,
// -5, 20, 20) meet in (90, 0, 10, 15). A rectangle of zero width or height ends before it starts
// and so never overlaps.
bool IntersectPixelRects(PixelRect& out, const PixelRect& a, const PixelRect& b)
{
    const int64_t left = std::max(a.x, b.x);
    const int64_t top = std::max(a.y, b.y);
    const int64_t right = std::min(int64_t(a.x) + a.width - 1, int64_t(b.x) + b.width - 1);
    const int64_t bottom = std::min(int64_t(a.y) + a.height - 1, int64_t(b.y) + b.height - 1);
    if (right < left || bottom < top)
        return false;
    out = PixelRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left + 1),
                    static_cast<int32_t>(bottom - top + 1)};
    return true;
}

void BlitImageAt(const BlitImage& destination, int32_t x, int32_t y, const BlitImage& source)
{
    PixelRect r;
    if (!IntersectPixelRects(r, PixelRect{0, 0, destination.width, destination.height},
                             PixelRect{x, y, source.width, source.height}))
        return;
    if (destination.pixels == nullptr || source.pixels == nullptr)
        return;
    // Both parts are views into the original pixels: they keep the full images' rowBytes, so
    // stepping a row skips what was clipped off.
    BlitImage destinationPart;
    destinationPart.Init(r.width, r.height, destination.rowBytes, destination.desc,
                         destination.pixels + static_cast<std::ptrdiff_t>(r.y) * destination.rowBytes +
                             static_cast<std::ptrdiff_t>(r.x) * destination.desc.BytesPerPixel());
    BlitImage sourcePart;
    // The clipped corner is moved back into source coordinates. With x = -3 the overlap starts at
    // destination column 0, which is source column 3.
    sourcePart.Init(r.width, r.height, source.rowBytes, source.desc,
                    source.pixels + static_cast<std::ptrdiff_t>(r.y - y) * source.rowBytes +
                        static_cast<std::ptrdiff_t>(r.x - x) * source.desc.BytesPerPixel());
    // Both views have the same size, so copy mode covers the whole overlap, converting the layout
    // where it differs.
    BlitImages(destinationPart, sourcePart, kBlitCopy);
}
