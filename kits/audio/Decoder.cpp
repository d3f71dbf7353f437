// Decoder: the choice of decoder, by suggested type and then by header, and the kit's sound limits.
#include "kits/audio/Decoder.h"
#include "kits/audio/ByteSource.h"
#include "kits/audio/KitMemory.h"

#include <cstdio>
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

// Bytes that must be readable before each library decode call, so a library never meets a gap in a stream that is
// still arriving (it would take the gap for the end).
constexpr size_t kReadAheadBytes = 16384;

Result ReadHeader(ByteSource& source, void* buffer, size_t size)
{
    size_t got = 0;
    const Result read = source.ReadWhole(buffer, size, &got);
    if (read == kErrNotReady)
        return read;
    return got == size ? kOk : kErrFormat;
}

Result ReadFileHeader(ByteSource& source, const char* container, const char* form)
{
    uint8_t header[12];
    const Result read = ReadHeader(source, header, sizeof(header));
    if (read != kOk)
        return read;
    return std::memcmp(header, container, 4) == 0 && std::memcmp(header + 8, form, 4) == 0 ? kOk : kErrFormat;
}

Result SkipChunk(ByteSource& source, uint64_t body, uint32_t size)
{
    const uint64_t next = body + size + (size & 1);
    if (next > source.Size())
        return kErrFormat;
    const Result sought = source.Seek(next);
    if (sought != kOk)
        return sought == kErrNotReady ? sought : kErrFormat;
    return kOk;
}

Result ReadyToDecode(ByteSource& source)
{
    const Result ready = source.Prefetch(kReadAheadBytes);
    if (ready == kOk || ready == kErrNotReady)
        return ready;
    return kErrFileEof;
}

bool SeekWhence(ByteSource& source, int64_t offset, int whence)
{
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = int64_t(source.Tell());
    else if (whence == SEEK_END)
        base = int64_t(source.Size());
    const int64_t target = base + offset;
    return target >= 0 && source.Seek(uint64_t(target)) == kOk;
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
