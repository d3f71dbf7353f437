// RawDecoder: headerless PCM whose layout comes from the sound's record.
#include "kits/audio/ByteSource.h"
#include "kits/audio/KitMemory.h"
#include "kits/audio/PcmDecoder.h"

namespace audiokit
{
namespace
{
// Opens a source without a header as PCM by turning the caller's RawFormat into a layout and a
// frame count, then leaves reading and seeking to PcmDecoder. The data starts at byte 0 and runs
// to the source's end.
class RawDecoder final : public PcmDecoder
{
public:
    explicit RawDecoder(const RawFormat& raw) : m_Raw(raw) {}

    Result Open(ByteSource& source, StreamFormat& format) override
    {
        PcmLayout layout;
        switch (m_Raw.format)
        {
        // Raw 8-bit data is taken as signed, so silence is 0 and not 128.
        case kSoundFormatPcm8: layout = PcmLayout::Signed8; format.bits = 8; break;
        case kSoundFormatPcm16: layout = PcmLayout::Signed16Le; format.bits = 16; break;
        case kSoundFormatPcm24: layout = PcmLayout::Signed24Le; format.bits = 24; break;
        case kSoundFormatPcm32: layout = PcmLayout::Signed32Le; format.bits = 32; break;
        case kSoundFormatPcmFloat: layout = PcmLayout::Float32Le; format.bits = 32; break;
        default: return kErrFormat;
        }
        format.type = kSoundTypeRaw;
        format.format = m_Raw.format;
        format.channels = m_Raw.channels;
        format.rate = m_Raw.rate;
        if (!FormatWithinLimits(format))
            return kErrFormat;
        // The limits are checked first because the channel count goes into this divisor.
        const uint64_t frameBytes = uint64_t(format.channels) * uint64_t(format.bits / 8);
        // Rounds down, dropping an incomplete last frame: 1003 bytes of 16-bit stereo give 250
        // frames.
        format.frames = source.Size() / frameBytes;
        return SetData(source, 0, format.frames, format.channels, layout) ? kOk : kErrFormat;
    }

private:
    RawFormat m_Raw;
};
}

Decoder* NewRawDecoder(const RawFormat& raw)
{
    return KitNew<RawDecoder>(kMemoryNormal, raw);
}
}
