// Fuzz target: the PVRTC decoder on any bytes, sides (powers of two or not) and destination sizes.
// Input: format selector, width, height, destination width and height (one byte each), then the blocks.
#include "core/TextureDecompression.h"
#include "core/TextureFormat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int32_t formats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
                               kTexFormatPVRTC_RGBA4, kTexFormatDXT1, kTexFormatETC2_RGB4};
    const int32_t format = formats[data[0] % 6];
    // Mostly powers of two up to 128; a set top bit takes the byte as the side itself.
    auto side = [](uint8_t byte) { return (byte & 0x80) != 0 ? int32_t(byte & 0x7F) : int32_t(1) << (byte % 8); };
    const int32_t width = side(data[1]);
    const int32_t height = side(data[2]);
    const int32_t destinationWidth = data[3] % 130;
    const int32_t destinationHeight = data[4] % 130;
    const uint8_t* source = data + 5;
    const size_t sourceBytes = size - 5;

    // Exactly the destination's pixels, so any write outside them is caught.
    std::vector<uint8_t> destination(static_cast<size_t>(destinationWidth) * destinationHeight * 4, 0xA5);
    const bool decoded = DecompressNativeTextureFormat(format, width, height, source, sourceBytes, destinationWidth,
                                                       destinationHeight, destination.data());
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const bool powersOfTwo = (width & (width - 1)) == 0 && (height & (height - 1)) == 0 && width > 0 && height > 0;
    const size_t needed = GetDecompressionSourceBytes(format, width, height);
    if (decoded && (needed == 0 || sourceBytes < needed || (pvrtc && !powersOfTwo) || format == kTexFormatDXT1))
        std::abort();
    if (!decoded)
        for (uint8_t byte : destination)
            if (byte != 0xA5)
                std::abort();
    return 0;
}
