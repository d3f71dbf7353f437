// TextureFormat: the stored pixel-layout numbers of textures and images, and the byte sizes of images, rows and
// mip chains. The numbers live in asset files and script calls, so they never change.
#pragma once

#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatLuminanceAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC1_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB4 = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4x4 = 48,
    kTexFormatASTC_5x5 = 49,
    kTexFormatASTC_6x6 = 50,
    kTexFormatASTC_8x8 = 51,
    kTexFormatASTC_10x10 = 52,
    kTexFormatASTC_12x12 = 53,
    kTexFormatASTC_4x4_ALT = 54,
    kTexFormatASTC_5x5_ALT = 55,
    kTexFormatASTC_6x6_ALT = 56,
    kTexFormatASTC_8x8_ALT = 57,
    kTexFormatASTC_10x10_ALT = 58,
    kTexFormatASTC_12x12_ALT = 59,
    kTexFormatCount = 60,
};

// Numbers outside 0..59 come from files and scripts too: every lookup answers them as invalid (0 or false).
int32_t GetBytesPerPixel(int32_t format);
int32_t GetRowBytes(int32_t width, int32_t format);
// Extra bytes after the pixels of every CPU image allocation.
constexpr int32_t GetImageDataPadding() { return 16; }
bool IsValidTextureFormat(int32_t format);
bool IsCompressedTextureFormat(int32_t format);
// 4 for the 4x4-block formats the devices upload in whole blocks, 1 otherwise (PVRTC and ASTC included).
int32_t GetTextureFormatBlockSize(int32_t format);
// Smallest side a level of the format gets when decompressed or uploaded.
int32_t GetTextureFormatMinDimension(int32_t format);
// Family name printed in the device layer's decompression warnings; "UNKNOWN" when there is none.
const char* GetCompressionFamilyName(int32_t format);

int32_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
// As CalculateImageSize with the 24-bit layouts counted as 32-bit ones (devices without 24-bit formats).
int32_t CalculateUploadImageSize(int32_t width, int32_t height, int32_t format);
int32_t CalculateMipCount(int32_t width, int32_t height, int32_t depth);
// Level i has sides max(side >> i, 1); levels follow each other without gaps, so the offset of level m is the
// size of a chain of m levels.
int32_t CalculateMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount);
int32_t CalculateFullMipChainSize(int32_t width, int32_t height, int32_t format);

// Render-texture formats (not texture formats): depth layouts, and layouts that cannot be filtered on devices
// without float-texture filtering.
bool IsDepthRenderTextureFormat(int32_t renderTextureFormat);
bool IsUnfilterableFloatRenderTextureFormat(int32_t renderTextureFormat);
