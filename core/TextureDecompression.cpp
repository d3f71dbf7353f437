// TextureDecompression: the checks every software decode passes, then the PVRTC or ETC2 decoder.
#include "core/TextureDecompression.h"

#include "core/ETC2Decoder.h"
#include "core/PVRTCDecoder.h"
#include "core/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Both range tests here rest on the format constants of a family being consecutive, with the first
// and last named being its ends.
bool IsPVRTC(int32_t format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

bool IsETC2(int32_t format)
{
    return format >= kTexFormatETC2_RGB4 && format <= kTexFormatETC2_RGBA8;
}

bool IsPowerOfTwo(int32_t side)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, 12 & 11 is 8.
    // Zero would pass that test, hence the sign check first.
    return side > 0 && (side & (side - 1)) == 0;
}

void DecodeETC2Image(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                     int32_t destinationHeight, uint8_t* destination)
{
    const bool withAlpha = format == kTexFormatETC2_RGBA8;
    const bool punchThrough = format == kTexFormatETC2_RGBA1;
    const size_t blockBytes = withAlpha ? 16 : 8;
    const int32_t blocksAcross = (width + 3) / 4;
    const int32_t blocksDown = (height + 3) / 4;
    // The limit is the edge of the last whole block, not the image's own side. A 10-pixel-wide
    // image has 3 blocks, so a destination 16 wide gets columns 0 to 11 and keeps its old contents
    // in 12 to 15.
    const int32_t writtenWidth = std::min(destinationWidth, blocksAcross * 4);
    const int32_t writtenHeight = std::min(destinationHeight, blocksDown * 4);
    uint8_t pixels[64];
    for (int32_t by = 0; by < blocksDown; ++by)
        for (int32_t bx = 0; bx < blocksAcross; ++bx)
        {
            const uint8_t* block = source + (static_cast<size_t>(by) * blocksAcross + bx) * blockBytes;
            // A 16-byte block holds its alpha half first and its colour half second; 8-byte blocks
            // are colour only and pass null for alpha.
            DecodeETC2Block(withAlpha ? block + 8 : block, withAlpha ? block : nullptr, punchThrough, pixels);
            for (int32_t y = 0; y < 4 && by * 4 + y < writtenHeight; ++y)
            {
                // Clips blocks that cross or lie beyond the right edge: with 6 columns to write,
                // block 1 copies 2 and block 2 gets -2 and is skipped. Without the test below, a
                // negative count would become a huge copy size.
                const int32_t columns = std::min(4, writtenWidth - bx * 4);
                if (columns <= 0)
                    break;
                std::memcpy(destination + 4 * ((static_cast<size_t>(by) * 4 + y) * destinationWidth + bx * 4),
                            pixels + 16 * y, 4 * static_cast<size_t>(columns));
            }
        }
}
} // namespace

size_t GetDecompressionSourceBytes(int32_t format, int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return 0;
    if (IsPVRTC(format))
    {
        if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
            return 0;
        // Relies on both 2-bit formats being numbered before the 4-bit ones.
        const bool twoBitsPerPixel = format <= kTexFormatPVRTC_RGBA2;
        return 8 * static_cast<size_t>(GetPVRTCBlockColumns(width, twoBitsPerPixel)) *
               static_cast<size_t>(GetPVRTCBlockRows(height));
    }
    // Partial blocks count whole: 10 x 5 takes 3 x 2 blocks, 48 bytes, or 96 for RGBA8. Widening
    // before adding 3 keeps sides near the 32-bit limit from overflowing.
    if (IsETC2(format))
        return (format == kTexFormatETC2_RGBA8 ? 16 : 8) * ((static_cast<size_t>(width) + 3) / 4) *
               ((static_cast<size_t>(height) + 3) / 4);
    return 0;
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                                   size_t sourceBytes, int32_t destinationWidth, int32_t destinationHeight,
                                   uint8_t* destination)
{
    const size_t needed = GetDecompressionSourceBytes(format, width, height);
    // A needed size of 0 stands for every refused format or side, so past this point the format is
    // PVRTC or ETC2. Surplus source bytes are accepted.
    if (needed == 0 || source == nullptr || sourceBytes < needed || destination == nullptr || destinationWidth < 0 ||
        destinationHeight < 0)
        return false;
    if (IsPVRTC(format))
        DecodePVRTCImage(source, width, height, format <= kTexFormatPVRTC_RGBA2, destinationWidth, destinationHeight,
                         destination);
    else
        DecodeETC2Image(format, width, height, source, destinationWidth, destinationHeight, destination);
    return true;
}
