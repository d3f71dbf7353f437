// AiffDecoder: FORM AIFF files with big-endian integer samples (8, 16, 24 and 32 bits).
#include "kits/audio/ByteSource.h"
#include "kits/audio/KitMemory.h"
#include "kits/audio/PcmDecoder.h"

#include <cmath>
#include <cstring>

namespace audiokit
{
namespace
{
uint16_t Be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (p[2] << 8) | p[3];
}

// The 80-bit extended float of the COMM chunk's rate; 0 for a value outside the kit's rates.
int ExtendedToRate(const uint8_t* p)
{
    const int exponent = ((p[0] & 0x7F) << 8) | p[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | p[2 + i];
    if ((p[0] & 0x80) || mantissa == 0 || exponent < 16383 || exponent > 16383 + 30)
        return 0;
    const double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return value >= 1.0 && value <= 1e9 ? int(std::lround(value)) : 0;
}

class AiffDecoder final : public PcmDecoder
{
public:
    Result Open(ByteSource& source, StreamFormat& format) override
    {
        Result read = ReadFileHeader(source, "FORM", "AIFF");
        if (read != kOk)
            return read;
        bool haveCommon = false;
        uint32_t frames = 0;
        for (;;)
        {
            uint8_t chunk[8];
            read = ReadHeader(source, chunk, sizeof(chunk));
            if (read != kOk)
                return read;
            const uint32_t size = Be32(chunk + 4);
            const uint64_t body = source.Tell();
            if (size > source.Size() - body)
                return kErrFormat;
            if (std::memcmp(chunk, "COMM", 4) == 0)
            {
                uint8_t common[18];
                if (size < sizeof(common))
                    return kErrFormat;
                read = ReadHeader(source, common, sizeof(common));
                if (read != kOk)
                    return read;
                format.channels = Be16(common);
                frames = Be32(common + 2);
                format.bits = Be16(common + 6);
                format.rate = ExtendedToRate(common + 8);
                haveCommon = true;
            }
            else if (std::memcmp(chunk, "SSND", 4) == 0)
            {
                uint8_t sound[8];
                if (!haveCommon || size < sizeof(sound))
                    return kErrFormat;
                read = ReadHeader(source, sound, sizeof(sound));
                if (read != kOk)
                    return read;
                const uint32_t dataOffset = Be32(sound);
                if (dataOffset > size - sizeof(sound))
                    return kErrFormat;
                format.type = kSoundTypeAiff;
                PcmLayout layout;
                switch (format.bits)
                {
                case 8: layout = PcmLayout::Signed8Be; format.format = kSoundFormatPcm8; break;
                case 16: layout = PcmLayout::Signed16Be; format.format = kSoundFormatPcm16; break;
                case 24: layout = PcmLayout::Signed24Be; format.format = kSoundFormatPcm24; break;
                case 32: layout = PcmLayout::Signed32Be; format.format = kSoundFormatPcm32; break;
                default: return kErrFormat;
                }
                if (!FormatWithinLimits(format))
                    return kErrFormat;
                const uint64_t dataBytes = size - sizeof(sound) - dataOffset;
                const uint64_t frameBytes = uint64_t(format.channels) * uint64_t(format.bits / 8);
                if (uint64_t(frames) * frameBytes > dataBytes)
                    return kErrFormat;
                format.frames = frames;
                if (!SetData(source, body + sizeof(sound) + dataOffset, frames, format.channels, layout))
                    return kErrFormat;
                return kOk;
            }
            read = SkipChunk(source, body, size);
            if (read != kOk)
                return read;
        }
    }
};
}

Decoder* NewAiffDecoder()
{
    return KitNew<AiffDecoder>(kMemoryNormal);
}
}
