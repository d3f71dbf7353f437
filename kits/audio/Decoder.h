// Decoder: turns a ByteSource into float frames. One per sound format; OpenDecoder picks one by the suggested type
// and then by the bytes' header.
#pragma once

#include "kits/audio/Types.h"

#include <cstdint>

namespace audiokit
{
class ByteSource;

constexpr uint64_t kUnknownFrames = ~uint64_t(0);

struct StreamFormat
{
    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kSoundFormatNone;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    uint64_t frames = kUnknownFrames; // kUnknownFrames when only the end of the data tells
};

// Sound limits every decoder keeps: anything outside them is a format error.
constexpr int kMaxSoundChannels = 8;
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;
bool FormatWithinLimits(const StreamFormat& format);

class Decoder
{
public:
    virtual ~Decoder() = default;
    // Reads the header; the source stays owned by the caller and must outlive the decoder.
    virtual Result Open(ByteSource& source, StreamFormat& format) = 0;
    // Interleaved frames, channels wide. 0: all frames; 22: fewer, the data ended; 54: fewer, the rest has not
    // arrived (ask again later, nothing is lost).
    virtual Result Read(float* frames, uint32_t frameCount, uint32_t* framesRead) = 0;
    virtual Result Seek(uint64_t frame) = 0;
};

// What a raw sound's record says of its bytes.
struct RawFormat
{
    SoundFormat format = kSoundFormatNone;
    int channels = 0;
    int rate = 0;
};

// Opens the decoder for the source: raw when raw is given, else the suggested type first, then the type the
// header names. The source is rewound between tries. Answers 25 for data no decoder takes, and for the types the
// kit does not offer (trackers, the hardware decoder queue), suggested or found.
Result OpenDecoder(ByteSource& source, SoundType suggested, const RawFormat* raw, Decoder** decoder,
                   StreamFormat& format);
void DeleteDecoder(Decoder* decoder);

// Decoders, each in its own file.
Decoder* NewWavDecoder();
Decoder* NewAiffDecoder();
Decoder* NewRawDecoder(const RawFormat& raw);
Decoder* NewVorbisDecoder();
Decoder* NewMpegDecoder();

// Header reading shared by the chunk readers: exactly size bytes; 0, 54 while they have not arrived, 25 when the
// data ends first.
Result ReadHeader(ByteSource& source, void* buffer, size_t size);
// The 12-byte header of a chunked file: the container id, a size, the form type ("RIFF" ... "WAVE").
Result ReadFileHeader(ByteSource& source, const char* container, const char* form);
// Moves past a chunk whose body starts at body (and its pad byte); 25 when it reaches past the end.
Result SkipChunk(ByteSource& source, uint64_t body, uint32_t size);

// Shared by the library decoders. Before each decode call: 0 when the read-ahead is there (or the data ends
// within it), 54 while it has not arrived, 22 when the source failed.
Result ReadyToDecode(ByteSource& source);
// A library's seek callback: moves to offset from the start, the position or the end; false where it cannot.
bool SeekWhence(ByteSource& source, int64_t offset, int whence);

// Shared by the PCM decoders: converts count samples of the given layout to floats.
enum class PcmLayout
{
    Unsigned8,
    Signed8,
    Signed16Le,
    Signed24Le,
    Signed32Le,
    Float32Le,
    Signed8Be,
    Signed16Be,
    Signed24Be,
    Signed32Be,
};
int PcmLayoutBytes(PcmLayout layout);
void ConvertPcm(const uint8_t* bytes, PcmLayout layout, size_t count, float* out);
}
