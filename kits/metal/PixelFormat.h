// PixelFormat: Metal pixel formats with their numbers, the storage each needs, and how a clear or a mip level is
// written in it.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <cstddef>
#include <cstdint>

namespace mtlkit
{

enum MTLPixelFormat : NSUInteger
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
};

// How the channels of a format are stored; decides how clears and mip levels are written.
enum class PixelChannelKind : uint8_t
{
    Unorm8,     // channelCount bytes, 0..255
    Unorm16,    // channelCount little-endian 16-bit values
    Float16,    // channelCount half floats
    Float32,    // channelCount floats
    Uint32,     // channelCount 32-bit integers
    Packed16,   // one 16-bit word (565, 5551, 4444)
    Packed32,   // one 32-bit word (10-10-10-2, 11-11-10 float)
    Compressed, // blocks; never rendered to
    Depth32Float,
    Stencil8,
};

struct PixelFormatInfo
{
    MTLPixelFormat format = MTLPixelFormatInvalid;
    PixelChannelKind kind = PixelChannelKind::Unorm8;
    uint8_t channelCount = 0;
    uint8_t blockWidth = 1;    // pixels per block across; 1 for uncompressed formats
    uint8_t blockHeight = 1;   // pixels per block down
    uint8_t bytesPerBlock = 0; // bytes per pixel for uncompressed formats
    uint8_t minBlocks = 1;     // smallest block count per side a level occupies (2 for PVRTC)
    bool srgb = false;         // colour channels are stored sRGB-encoded
    bool colorRenderable = false;
};

// The format's description, or null for a number that is no format here.
const PixelFormatInfo* GetPixelFormatInfo(NSUInteger format);

bool IsDepthPixelFormat(NSUInteger format);
bool IsStencilPixelFormat(NSUInteger format);

// Bytes of one row of blocks and of one whole image of the given size; 0 for an unknown format.
size_t PixelFormatBytesPerRow(NSUInteger format, NSUInteger width);
size_t PixelFormatBytesPerImage(NSUInteger format, NSUInteger width, NSUInteger height);

// Writes one pixel of the format holding the colour (linear values; sRGB formats store them encoded, integer
// formats take the values truncated) into out, which has room for bytesPerBlock bytes. False for formats that
// cannot be rendered to.
bool EncodeClearColor(NSUInteger format, const MTLClearColor& color, uint8_t* out);

// Writes the next mip level from the one above it: each destination pixel is the average of the 2 x 2 source
// pixels it covers (the edge pixel repeats on odd sizes), sRGB formats averaged in linear space; packed formats take
// the top-left pixel instead. Both images are tightly packed rows. False for compressed formats, which have no
// per-pixel storage to average.
bool DownsamplePixels(NSUInteger format, const uint8_t* source, NSUInteger sourceWidth, NSUInteger sourceHeight,
                      uint8_t* destination, NSUInteger destinationWidth, NSUInteger destinationHeight);

uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

} // namespace mtlkit
