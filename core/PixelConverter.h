// PixelConverter: the per-blit record of channel shifts and the row routine chosen for one pair of integer
// layouts, shared by the blitter, the scaler and the float converter. Not for callers outside the blitter.
#pragma once

#include "core/ImageBlitter.h"

#include <cstddef>
#include <cstdint>

enum ConvertKind : uint32_t
{
    kConvertScale = 1,
    kConvertFormat = 2,
    kConvertBilinear = 4,
};

struct ConvertRowArgs
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* sourceNext = nullptr;  // the row below (bilinear only)
    int32_t count = 0;
    uint32_t startX = 0;  // 16.16
    uint32_t stepX = 0;   // 16.16
    uint32_t fracY = 0;   // low 16 bits of the vertical position
    int32_t sourceWidth = 0;  // the right neighbour of the last column is the column itself
};

struct PixelConverter;
using ConvertRowRoutine = void (*)(const PixelConverter& converter, const ConvertRowArgs& args);

struct ChannelShift
{
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t mask = 0;
};

struct PixelConverter
{
    ChannelShift r, g, b, a;
    ChannelShift luminance;
    uint32_t alphaFill = 0;
    PixelFormatDesc destination;
    PixelFormatDesc source;
    uint32_t kind = 0;
    ConvertRowRoutine routine = nullptr;
    // Narrow source alphas that widen by replication instead of the channel rule.
    uint32_t alphaSourceShift = 0;
    uint32_t alphaDestinationShift = 0;
    // Dedicated bilinear layouts: raw channels (position, width mask), weight bits and bits copied from the
    // top-left pixel.
    uint32_t rawShift[4] = {};
    uint32_t rawMask[4] = {};
    int32_t rawCount = 0;
    uint32_t weightBits = 0;
    uint32_t copyMask = 0;
    // Converted bits of each byte value at each byte position of a source pixel (256 entries a position),
    // when a large conversion uses them.
    const uint32_t* byteTable = nullptr;
    // Every channel, alpha included, follows the shift-and-mask rule (no grey value, no replicated alpha), so the
    // vector rows may convert it.
    bool channelRule = false;

    void Init(const PixelFormatDesc& destinationDesc, const PixelFormatDesc& sourceDesc, uint32_t convertKind);
};

// Where the most significant bits of mask `from` land in mask `to` (zero when either is empty).
ChannelShift AlignChannel(uint32_t from, uint32_t to);
inline uint32_t ApplyShift(const ChannelShift& shift, uint32_t pixel)
{
    return ((pixel >> shift.right) << shift.left) & shift.mask;
}

// The vector row routine for a channel-rule converter between these pixel sizes, or null (other sizes, no
// vector unit, or vector rows switched off). It finishes each row with the converter's own routine.
ConvertRowRoutine SimdConvertRow(int32_t sourceBytes, int32_t destinationBytes);
// Tests compare the vector rows with the scalar ones; on by default.
void SetConvertSimdEnabled(bool enabled);

// Grey value of 8-bit red, green and blue; never above 254.
uint32_t GreyValue(uint32_t red, uint32_t green, uint32_t blue);

// Integer resampling with a converter built for a scaling kind; sides above 32,767 do nothing.
void ScaleIntegerImage(const PixelConverter& converter, const BlitImage& destination, const BlitImage& source);
// Picks the bilinear row routine of a same-layout converter.
void InitBilinearConverter(PixelConverter& converter);
// Bilinear resampling of two ARGBFloat images; logs, writes nothing and answers false otherwise.
bool BilinearBlitFloat(const BlitImage& destination, const BlitImage& source);
// Blits where at least one side has half or float channels.
void BlitFloatImages(const BlitImage& destination, const BlitImage& source, int32_t mode);

template <int Bytes>
inline uint32_t ReadPixel(const uint8_t* p)
{
    if constexpr (Bytes == 1)
        return p[0];
    else if constexpr (Bytes == 2)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    else if constexpr (Bytes == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <int Bytes>
inline void WritePixel(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    if constexpr (Bytes >= 2)
        p[1] = uint8_t(value >> 8);
    if constexpr (Bytes >= 3)
        p[2] = uint8_t(value >> 16);
    if constexpr (Bytes >= 4)
        p[3] = uint8_t(value >> 24);
}
