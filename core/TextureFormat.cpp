// TextureFormat: per-format tables and size arithmetic.
#include "core/TextureFormat.h"

#include <algorithm>

namespace
{
// Indexed by format number. A 0 means the format has no per-pixel byte size, as for the
// block-compressed 10 to 12.
constexpr int32_t kBytesPerPixel[kTexFormatCount] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4, 0, 0, 8};

bool InRange(int32_t format, int32_t first, int32_t last)
{
    return format >= first && format <= last;
}

// Whole blocks of side `side` at `blockBytes` each.
int32_t BlockImageSize(int32_t width, int32_t height, int32_t side, int32_t blockBytes)
{
    // Rounds each side up to whole blocks: 5 x 9 with side 4 and 8 bytes gives 2 * 3 * 8 = 48. A
    // zero side gives 0.
    return ((width + side - 1) / side) * ((height + side - 1) / side) * blockBytes;
}

// Index of the highest set bit by the top non-zero nibble; -1 for 0.
int32_t HighestBit(uint32_t value)
{
    static constexpr int8_t kNibble[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int32_t base = 0;
    // Stops before shift 0, so values below 16 keep base 0 and are looked up directly. For 300
    // (0x12C) the top non-zero nibble is 1 at shift 8, giving 8 + 0 = 8.
    for (int32_t shift = 28; shift > 0; shift -= 4)
    {
        if ((value >> shift) != 0)
        {
            base = shift;
            break;
        }
    }
    return base + kNibble[(value >> base) & 0xF];
}
} // namespace

int32_t GetBytesPerPixel(int32_t format)
{
    // The range test guards the table index; numbers outside it give 0, which the size functions
    // built on this pass on as 0 bytes.
    return InRange(format, 0, kTexFormatCount - 1) ? kBytesPerPixel[format] : 0;
}

int32_t GetRowBytes(int32_t width, int32_t format)
{
    return width * GetBytesPerPixel(format);
}

bool IsValidTextureFormat(int32_t format)
{
    // The ranges leave gaps on purpose of the numbering: 37, for example, lies between two
    // accepted runs and is rejected.
    return InRange(format, 1, 14) || format == kTexFormatRGBAHalf || InRange(format, 30, 36) ||
           InRange(format, 38, 59);
}

bool IsCompressedTextureFormat(int32_t format)
{
    return InRange(format, 10, 12) || InRange(format, 30, 36) || InRange(format, 38, 59);
}

int32_t GetTextureFormatBlockSize(int32_t format)
{
    // The PVRTC formats 30 to 33 get 1 here, so GetTextureFormatMinDimension must test for them
    // before falling back to this value.
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

int32_t GetTextureFormatMinDimension(int32_t format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return GetTextureFormatBlockSize(format);
}

const char* GetCompressionFamilyName(int32_t format)
{
    // The result is a string literal, so callers must not free it. Some formats that
    // IsCompressedTextureFormat accepts, such as 38 to 40 and those from 48 up, are answered with
    // UNKNOWN.
    if (InRange(format, 10, 12))
        return "DXT";
    if (InRange(format, 30, 33))
        return "PVRTC";
    if (format == kTexFormatETC1_RGB4)
        return "ETC1";
    if (InRange(format, 35, 36))
        return "ATC";
    if (InRange(format, 41, 44))
        return "EAC";
    if (InRange(format, 45, 47))
        return "ETC2";
    return "UNKNOWN";
}

int32_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return BlockImageSize(width, height, 4, 8);
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return BlockImageSize(width, height, 4, 16);
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // Sides are raised to the smallest image the format stores, then bits are rounded up to
        // bytes. A 4 x 4 level counts as 16 x 8: 256 bits, 32 bytes. The 4-bit case below reaches
        // the same 32 bytes from 8 x 8.
        return (std::max(width, 16) * 2 * std::max(height, 8) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max(width, 8) * 4 * std::max(height, 8) + 7) / 8;
    // ETC and EAC are uploaded and decoded in whole 4x4 blocks, so a side that is not a multiple of 4 still
    // takes its last partial block.
    case kTexFormatETC1_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB4:
    case kTexFormatETC2_RGBA1:
        return BlockImageSize(width, height, 4, 8);
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
        return BlockImageSize(width, height, 4, 16);
    // These count as valid and compressed in the tests above, yet have no size here, so callers
    // must be ready for 0.
    case 38:
    case 39:
    case 40:
        return 0;
    default:
        break;
    }
    if (InRange(format, kTexFormatASTC_4x4, kTexFormatASTC_12x12_ALT))
    {
        static constexpr int32_t kAstcSide[6] = {4, 5, 6, 8, 10, 12};
        // The remainder folds a second run of six formats onto the same block sides. Offset 8
        // becomes 2, side 6, so 100 x 100 takes 17 * 17 blocks of 16 bytes, 4624 in all.
        return BlockImageSize(width, height, kAstcSide[(format - kTexFormatASTC_4x4) % 6], 16);
    }
    return height * width * GetBytesPerPixel(format);
}

int32_t CalculateUploadImageSize(int32_t width, int32_t height, int32_t format)
{
    // Three-byte pixels are sized as four-byte ones for upload, so 10 x 10 needs 400 bytes here
    // against 300 from CalculateImageSize.
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

int32_t CalculateMipCount(int32_t width, int32_t height, int32_t depth)
{
    const uint32_t largest = std::max({static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                       static_cast<uint32_t>(depth)});
    // The largest side alone sets the count: 300 x 20 x 1 has highest bit 8 and so 9 levels, the
    // last one 1 x 1 x 1.
    return largest == 0 ? 0 : 1 + HighestBit(largest);
}

int32_t CalculateMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    // Needed because the clamp in the loop would otherwise turn a zero side into 1 and count bytes
    // for an empty image.
    if (width == 0 || height == 0 || mipCount <= 0)
        return 0;
    int32_t total = 0;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        // Past 31 levels every side is 1 (and a shift that far is undefined).
        const int32_t w = level < 31 ? std::max(width >> level, 1) : 1;
        // Each side halves on its own and stays at 1 once there: 8 x 2 goes to 4 x 1, 2 x 1, 1 x
        // 1.
        const int32_t h = level < 31 ? std::max(height >> level, 1) : 1;
        // Levels are sized one by one because small ones still fill whole blocks: a DXT1 8 x 8
        // chain is 32 + 8 + 8 + 8 = 56 bytes.
        total += CalculateImageSize(w, h, format);
    }
    return total;
}

int32_t CalculateFullMipChainSize(int32_t width, int32_t height, int32_t format)
{
    return CalculateMipChainSize(width, height, format, CalculateMipCount(width, height, 1));
}

bool IsDepthRenderTextureFormat(int32_t renderTextureFormat)
{
    // These numbers belong to the render texture numbering, separate from the texture formats
    // above.
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

bool IsUnfilterableFloatRenderTextureFormat(int32_t renderTextureFormat)
{
    // Includes both depth formats, 1 and 3, so a true result does not by itself mean a colour
    // format.
    return renderTextureFormat == 1 || renderTextureFormat == 2 || renderTextureFormat == 3 ||
           renderTextureFormat == 13 || renderTextureFormat == 15;
}
