// Fuzz target: the ETC2 decoder on any bytes, image sizes and destination sizes.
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
    const int32_t formats[] = {kTexFormatETC2_RGB4, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8, kTexFormatETC1_RGB4,
                               kTexFormatDXT5};
    const int32_t format = formats[data[0] % 5];
    const int32_t width = data[1] % 67;
    const int32_t height = data[2] % 67;
    const int32_t destinationWidth = data[3] % 70;
    const int32_t destinationHeight = data[4] % 70;
    const uint8_t* source = data + 5;
    const size_t sourceBytes = size - 5;

    // Exactly the destination's pixels, so any write outside them is caught.
    std::vector<uint8_t> destination(static_cast<size_t>(destinationWidth) * destinationHeight * 4, 0x5A);
    const bool decoded = DecompressNativeTextureFormat(format, width, height, source, sourceBytes, destinationWidth,
                                                       destinationHeight, destination.data());
    const size_t needed = GetDecompressionSourceBytes(format, width, height);
    if (decoded && (needed == 0 || sourceBytes < needed))
        std::abort();
    if (!decoded)
        for (uint8_t byte : destination)
            if (byte != 0x5A)
                std::abort();
    // The opaque format decodes opaque pixels over the blocks' area inside the destination, and writes nothing
    // outside it.
    if (decoded && format == kTexFormatETC2_RGB4)
        for (int32_t y = 0; y < destinationHeight; ++y)
            for (int32_t x = 0; x < destinationWidth; ++x)
            {
                const bool covered = x < (width + 3) / 4 * 4 && y < (height + 3) / 4 * 4;
                const uint8_t alpha = destination[(static_cast<size_t>(y) * destinationWidth + x) * 4 + 3];
                if (alpha != (covered ? 255 : 0x5A))
                    std::abort();
            }
    return 0;
}
