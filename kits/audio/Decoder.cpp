// Decoder: the choice of decoder, by suggested type and then by header, and the kit's sound limits.
#include "kits/audio/Decoder.h"
#include "kits/audio/ByteSource.h"
#include "kits/audio/KitMemory.h"

#include <cstring>

namespace audiokit
{
namespace
{
bool Offered(SoundType type)
{
    return type == kSoundTypeWav || type == kSoundTypeAiff || type == kSoundTypeOggVorbis || type == kSoundTypeMpeg;
}

Decoder* NewDecoder(SoundType type)
{
    switch (type)
    {
    case kSoundTypeWav: return NewWavDecoder();
    case kSoundTypeAiff: return NewAiffDecoder();
    case kSoundTypeOggVorbis: return NewVorbisDecoder();
    case kSoundTypeMpeg: return NewMpegDecoder();
    default: return nullptr;
    }
}

// The type the first bytes name; unknown for anything else (tracker modules among them: not offered).
SoundType TypeFromHeader(const uint8_t* bytes, size_t size)
{
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return kSoundTypeWav;
    if (size >= 12 && std::memcmp(bytes, "FORM", 4) == 0 && std::memcmp(bytes + 8, "AIFF", 4) == 0)
        return kSoundTypeAiff;
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return kSoundTypeOggVorbis;
    if (size >= 3 && std::memcmp(bytes, "ID3", 3) == 0)
        return kSoundTypeMpeg;
    // An MPEG audio frame header: 11 sync bits, a version other than reserved, layer 2 or 3.
    if (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && ((bytes[1] >> 3) & 3) != 1)
    {
        const int layer = (bytes[1] >> 1) & 3;
        if (layer == 1 || layer == 2)
            return kSoundTypeMpeg;
    }
    return kSoundTypeUnknown;
}

Result TryDecoder(ByteSource& source, Decoder* candidate, Decoder** decoder, StreamFormat& format)
{
    if (!candidate)
        return kErrMemory;
    format = StreamFormat{};
    const Result opened = candidate->Open(source, format);
    if (opened != kOk)
    {
        DeleteDecoder(candidate);
        return opened == kErrNotReady || opened == kErrMemory || opened == kErrDecoderInit ? opened : kErrFormat;
    }
    *decoder = candidate;
    return kOk;
}
}

bool FormatWithinLimits(const StreamFormat& format)
{
    return format.channels >= 1 && format.channels <= kMaxSoundChannels && format.rate >= kMinSoundRate &&
           format.rate <= kMaxSoundRate && format.bits >= 8 && format.bits <= 32;
}

void DeleteDecoder(Decoder* decoder)
{
    KitDelete(decoder, kMemoryNormal);
}

Result OpenDecoder(ByteSource& source, SoundType suggested, const RawFormat* raw, Decoder** decoder,
                   StreamFormat& format)
{
    *decoder = nullptr;
    if (raw)
        return TryDecoder(source, NewRawDecoder(*raw), decoder, format);
    // Trackers and the hardware decoder queue are not offered: the caller's retry as MPEG comes from this 25.
    if (suggested != kSoundTypeUnknown && !Offered(suggested))
        return kErrFormat;
    if (suggested != kSoundTypeUnknown)
    {
        const Result tried = TryDecoder(source, NewDecoder(suggested), decoder, format);
        if (tried != kErrFormat)
            return tried;
        if (source.Seek(0) != kOk)
            return kErrFormat;
    }
    uint8_t header[12] = {};
    size_t got = 0;
    const Result read = source.ReadWhole(header, sizeof(header), &got);
    if (read == kErrNotReady)
        return read;
    if (source.Seek(0) != kOk)
        return kErrFormat;
    const SoundType found = TypeFromHeader(header, got);
    if (found == kSoundTypeUnknown || found == suggested)
        return kErrFormat;
    return TryDecoder(source, NewDecoder(found), decoder, format);
}
}
