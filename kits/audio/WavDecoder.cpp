// WavDecoder: RIFF WAVE files: 8-bit unsigned, 16, 24 and 32-bit integer and 32-bit float PCM, plain or with the
// extensible header. Every chunk size is checked against the file before it is trusted.
#include "kits/audio/ByteSource.h"
#include "kits/audio/KitMemory.h"
#include "kits/audio/PcmDecoder.h"

#include <cstring>

namespace audiokit
{
namespace
{
// Walks the chunks of a RIFF WAVE file until it meets the sample data, then passes the position
// and layout of that data to the PCM base class, which does the reading. The format chunk has to
// come before the data chunk, because its fields choose the layout and the frame size. Other
// chunks are skipped, and running out of chunks returns the read error.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the PCM and float sub-format GUIDs of the extensible header (their first two bytes are the
// plain format code).
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    // The upper two bytes are widened before shifting, since a byte of 0x80 or more shifted by 24
    // would overflow a signed int. Bytes 44 AC 00 00 give 0xAC44, or 44100.
    return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

class WavDecoder final : public PcmDecoder
{
public:
    Result Open(ByteSource& source, StreamFormat& format) override
    {
        Result read = ReadFileHeader(source, "RIFF", "WAVE");
        if (read != kOk)
            return read;

        bool haveFormat = false;
        uint16_t code = 0;
        int channels = 0;
        uint32_t rate = 0;
        int bits = 0;
        int blockAlign = 0;
        // Leaves only by a return. If several format chunks precede the data, the last one counts.
        for (;;)
        {
            uint8_t chunk[8];
            read = ReadHeader(source, chunk, sizeof(chunk));
            if (read != kOk)
                return read; // at the end: no data chunk
            const uint32_t size = Le32(chunk + 4);
            const uint64_t body = source.Tell();
            // Compares with the bytes remaining rather than adding size to body. An oversized data
            // chunk is let through here because SetData judges it below.
            if (size > source.Size() - body && std::memcmp(chunk, "data", 4) != 0)
                return kErrFormat;
            if (std::memcmp(chunk, "fmt ", 4) == 0)
            {
                // The fields read below need 16 bytes, and the buffer holds 256.
                if (size < 16 || size > 256)
                    return kErrFormat;
                uint8_t fmt[256];
                read = ReadHeader(source, fmt, size);
                if (read != kOk)
                    return read;
                code = Le16(fmt);
                channels = Le16(fmt + 2);
                rate = Le32(fmt + 4);
                blockAlign = Le16(fmt + 12);
                bits = Le16(fmt + 14);
                if (code == kFormatExtensible)
                {
                    // The extensible fields end at byte 40: the GUID tail starts at 26 and is 14
                    // bytes long. The 22 is what remains after the first 18 bytes.
                    if (size < 40 || Le16(fmt + 16) < 22)
                        return kErrFormat;
                    // Zero counts as unspecified. Samples padded into a wider container, such as
                    // 20 valid bits in 24, are refused.
                    const uint16_t validBits = Le16(fmt + 18);
                    if (validBits != 0 && validBits != bits)
                        return kErrFormat;
                    if (std::memcmp(fmt + 26, kSubFormatTail, sizeof(kSubFormatTail)) != 0)
                        return kErrFormat;
                    // From here on an extensible file is handled like a plain one with this code.
                    code = Le16(fmt + 24);
                }
                // RIFF pads chunks to an even length, and the size field leaves the pad byte out.
                // Without this skip the next chunk header would be read one byte early.
                if ((size & 1) && source.Skip(1) != kOk)
                    return kErrFormat;
                haveFormat = true;
            }
            else if (std::memcmp(chunk, "data", 4) == 0)
            {
                if (!haveFormat)
                    return kErrFormat;
                PcmLayout layout;
                // Code and width must match as a pair, so 16-bit float or a compressed code such
                // as 2 ends in the final else.
                if (code == kFormatPcm && bits == 8)
                    layout = PcmLayout::Unsigned8;
                else if (code == kFormatPcm && bits == 16)
                    layout = PcmLayout::Signed16Le;
                else if (code == kFormatPcm && bits == 24)
                    layout = PcmLayout::Signed24Le;
                else if (code == kFormatPcm && bits == 32)
                    layout = PcmLayout::Signed32Le;
                else if (code == kFormatFloat && bits == 32)
                    layout = PcmLayout::Float32Le;
                else
                    return kErrFormat;
                format.type = kSoundTypeWav;
                format.format = code == kFormatFloat ? kSoundFormatPcmFloat
                                : bits == 8          ? kSoundFormatPcm8
                                : bits == 16         ? kSoundFormatPcm16
                                : bits == 24         ? kSoundFormatPcm24
                                                     : kSoundFormatPcm32;
                format.channels = channels;
                // Clamped before the cast: 4294967295 would otherwise turn into -1.
                format.rate = rate > uint32_t(kMaxSoundRate) ? 0 : int(rate);
                format.bits = bits;
                // The stored frame size must agree with the other fields: 16-bit stereo needs 2 *
                // 16 / 8 = 4.
                if (!FormatWithinLimits(format) || blockAlign != channels * bits / 8)
                    return kErrFormat;
                // The checks above must come first, as they keep a zero divisor away. A trailing
                // partial frame is dropped: 10 bytes at 4 per frame make 2 frames.
                format.frames = size / uint32_t(blockAlign);
                // A data chunk that claims more than the file holds is refused, not cut short.
                if (!SetData(source, body, format.frames, channels, layout))
                    return kErrFormat;
                return kOk;
            }
            else
            {
                read = SkipChunk(source, body, size);
                if (read != kOk)
                    return read;
            }
        }
    }
};
}

Decoder* NewWavDecoder()
{
    return KitNew<WavDecoder>(kMemoryNormal);
}
}
