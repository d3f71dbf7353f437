// Types: the audio kit's plain types: mode and time-unit flags, sound types and formats, speaker modes, outputs,
// the 216-byte sound-creation record and the callback signatures.
#pragma once

#include "kits/audio/Result.h"

#include <cstddef>
#include <cstdint>

namespace audiokit
{
class Channel;
class System;

// Sound and channel mode bits.
using Mode = uint32_t;
constexpr Mode kModeDefault = 0x0;
constexpr Mode kModeLoopOff = 0x1;
constexpr Mode kModeLoopNormal = 0x2;
constexpr Mode kMode2D = 0x8;
constexpr Mode kMode3D = 0x10;
constexpr Mode kModeSoftware = 0x40;
constexpr Mode kModeCreateStream = 0x80;              // decode while playing, one channel at a time
constexpr Mode kModeCreateSample = 0x100;             // decode the whole sound at creation (also the default)
constexpr Mode kModeCreateCompressedSample = 0x200;   // keep the encoded bytes, a decoder per channel
constexpr Mode kModeOpenUser = 0x400;                 // read through the record's file callbacks (they must be set)
constexpr Mode kModeOpenMemory = 0x800;               // the name is the bytes (record length), copied where kept
constexpr Mode kModeOpenRaw = 0x1000;                 // headerless PCM: format, frequency and channels from the record
constexpr Mode kModeAccurateTime = 0x4000;
constexpr Mode kModeMpegSearch = 0x8000;
constexpr Mode kModeUnicode = 0x1000000;              // the name is a UTF-16 path ending in a 16-bit zero
constexpr Mode kModeIgnoreTags = 0x2000000;
constexpr Mode kMode3DCustomRolloff = 0x4000000;
constexpr Mode kModeOpenMemoryPoint = 0x10000000;     // the bytes are used in place until the sound is released

// Units of lengths and positions.
using TimeUnit = uint32_t;
constexpr TimeUnit kTimeUnitMs = 1;
constexpr TimeUnit kTimeUnitPcm = 2;       // sample frames
constexpr TimeUnit kTimeUnitPcmBytes = 4;  // frames x channels x bytes a sample
constexpr TimeUnit kTimeUnitRawBytes = 8;  // bytes of the source

enum SoundType : int32_t
{
    kSoundTypeUnknown = 0,
    kSoundTypeAiff = 2,
    kSoundTypeIt = 10,
    kSoundTypeMod = 12,
    kSoundTypeMpeg = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3m = 17,
    kSoundTypeWav = 20,
    kSoundTypeXm = 21,
    kSoundTypeXma = 22,
    kSoundTypeAudioQueue = 24, // a platform hardware decoder queue: not offered here, answers 25
};

enum SoundFormat : int32_t
{
    kSoundFormatNone = 0,
    kSoundFormatPcm8 = 1,     // raw: signed; WAV: unsigned, as the file format has it
    kSoundFormatPcm16 = 2,
    kSoundFormatPcm24 = 3,
    kSoundFormatPcm32 = 4,
    kSoundFormatPcmFloat = 5,
};

enum SpeakerMode : int32_t
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeMatrixStereo = 7, // two output channels carrying an encoded surround mix
};

enum OutputType : int32_t
{
    kOutputAutoDetect = 0, // the host's audio device when there is one, else no sound
    kOutputNoSound = 2,    // mixes at the real clock's pace and throws the samples away
    kOutputCapture = 32,   // mixes at the pace of System::setCaptureClock's clock and keeps the samples
};

enum DelayType : int32_t
{
    kDelayDspClockStart = 1, // the channel starts at this DSP clock
    kDelayDspClockEnd = 2,   // the channel stops at this DSP clock
};

// Kit memory kinds, handed to the allocation callbacks so the caller can label them.
using MemoryType = uint32_t;
constexpr MemoryType kMemoryNormal = 0;
constexpr MemoryType kMemoryStreamFile = 1;   // bytes kept for reading while playing
constexpr MemoryType kMemoryStreamDecode = 2; // decode windows of streams and compressed channels
constexpr MemoryType kMemorySampleData = 4;   // whole decoded sounds
constexpr MemoryType kMemoryDspBuffer = 8;    // mix buffers

enum SystemCallbackType : int32_t
{
    kSystemCallbackDeviceListChanged = 0,
};

struct Vector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A channel's send to the reverb: kept for the reverb mix.
struct ReverbChannelProperties
{
    int32_t direct = 0;
    int32_t room = 0;
    uint32_t flags = 0;
};

using MemoryAllocCallback = void* (*)(unsigned int size, MemoryType type, const char* source);
using MemoryReallocCallback = void* (*)(void* pointer, unsigned int size, MemoryType type, const char* source);
using MemoryFreeCallback = void (*)(void* pointer, MemoryType type, const char* source);

// File callbacks of a sound's record. Open reports the file's size in bytes and a handle; read copies up to
// sizeBytes and answers 0 when it copied all, 22 when it copied fewer (end of file, or the end of what has arrived
// so far) and 54 when nothing is there yet; seek answers 20 when it cannot reach the position.
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                    void** userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead,
                                    void* userData);
using FileSeekCallback = Result (*)(void* handle, unsigned int position, void* userData);

using SystemCallback = Result (*)(System* system, SystemCallbackType type, void* data1, void* data2);
// Gain (0 to 1) of a positional channel at a distance; called on the mixer thread.
using RolloffCallback = float (*)(Channel channel, float distance);
// The capture output's clock in seconds; called on the thread that calls System::update.
using CaptureClock = double (*)(void* userData);

// The extended creation record of System::createSound. The layout is the kit's own; cbSize must be 216.
//  off size field
//    0    4 cbSize               216
//    4    4 length               bytes of memory data, or of the file slice (0: to the end of the file)
//    8    4 fileOffset           where the sound starts in the file, memory or callback data
//   12    4 numChannels          raw PCM (and the engine's bookkeeping for others)
//   16    4 defaultFrequency     raw PCM, Hz
//   20    4 format               raw PCM, a SoundFormat
//   24    4 decodeBufferSize     stream decode window in frames (0: the kit's default)
//   28    4 suggestedSoundType   tried first; 0 lets the bytes decide
//   32    8 userData             handed back by Sound::getUserData
//   40   32 userOpen, userClose, userRead, userSeek
//   72    4 decoderPolicy        0 prefer a hardware decoder, 1 software (only software exists here)
//   76  140 reserved             zero
struct CreateSoundExInfo
{
    int32_t cbSize = 216;
    uint32_t length = 0;
    uint32_t fileOffset = 0;
    int32_t numChannels = 0;
    int32_t defaultFrequency = 0;
    SoundFormat format = kSoundFormatNone;
    uint32_t decodeBufferSize = 0;
    SoundType suggestedSoundType = kSoundTypeUnknown;
    void* userData = nullptr;
    FileOpenCallback userOpen = nullptr;
    FileCloseCallback userClose = nullptr;
    FileReadCallback userRead = nullptr;
    FileSeekCallback userSeek = nullptr;
    uint32_t decoderPolicy = 0;
    uint8_t reserved[140] = {};
};
static_assert(sizeof(CreateSoundExInfo) == 216);
static_assert(offsetof(CreateSoundExInfo, suggestedSoundType) == 28);
static_assert(offsetof(CreateSoundExInfo, userData) == 32);
static_assert(offsetof(CreateSoundExInfo, userOpen) == 40);
static_assert(offsetof(CreateSoundExInfo, userSeek) == 64);
static_assert(offsetof(CreateSoundExInfo, decoderPolicy) == 72);

// Speaker modes give output channel counts; 0 for a mode the kit does not take.
int SpeakerModeChannels(SpeakerMode mode);
}
