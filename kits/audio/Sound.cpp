// Sound: creation of sounds from memory, file slices and callbacks in sample, compressed and stream modes, and the
// sound's queries.
#include "kits/audio/Sound.h"
#include "kits/audio/SystemState.h"

#include <algorithm>
#include <cstring>

namespace audiokit
{
namespace
{
// A sound decoded whole may hold at most this many samples (512 MB of floats); longer ones must stream.
constexpr uint64_t kMaxSampleFloats = uint64_t(1) << 27;
// Most frames asked of the decoder in one Read while a sound is decoded whole.
constexpr uint32_t kDecodePiece = 16384;
// Each of these two masks covers a pair of modes that exclude each other; a value with neither bit
// makes no choice.
constexpr Mode kLoopBits = kModeLoopOff | kModeLoopNormal;
constexpr Mode kPlaceBits = kMode2D | kMode3D;

// Where a sound's bytes come from. createSound fills it for memory, user callbacks or a path, so
// that the code opening the source need not know which it was. randomAccess stays false for user
// callbacks.
struct SourceSpec
{
    FileCallbacks callbacks;
    const char* name = nullptr;
    int unicode = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    bool randomAccess = false;
};

// Decodes until the known length is filled or the decoder reports its end. With an unknown length
// it starts at 65536 frames and doubles when full. outFrames gets the frames really decoded, which
// may be fewer than the header promised, and is left alone on failure.
Result DecodeWhole(Decoder& decoder, const StreamFormat& format, FloatBuffer& out, uint64_t& outFrames)
{
    const size_t channels = size_t(format.channels);
    uint64_t capacity = format.frames != kUnknownFrames ? format.frames : 65536;
    // The limit counts samples over all channels, so stereo may reach 2^26 frames.
    if (capacity * channels > kMaxSampleFloats)
        return kErrMemory;
    // At least one frame is allocated, so a sound of zero frames still gets a buffer and ends up
    // empty rather than failing.
    if (!out.Allocate(size_t(std::max<uint64_t>(capacity, 1)) * channels, kMemorySampleData))
        return kErrMemory;
    uint64_t done = 0;
    for (;;)
    {
        if (done == capacity)
        {
            // A known length stops here without another Read to confirm the end.
            if (format.frames != kUnknownFrames)
                break;
            const uint64_t grown = capacity * 2;
            if (grown * channels > kMaxSampleFloats)
                return kErrMemory;
            FloatBuffer bigger;
            if (!bigger.Allocate(size_t(grown) * channels, kMemorySampleData))
                return kErrMemory;
            // The buffer is full at this point, so done frames are all of the old contents.
            std::memcpy(bigger.Data(), out.Data(), size_t(done) * channels * sizeof(float));
            out.Swap(bigger);
            capacity = grown;
        }
        uint32_t got = 0;
        const uint32_t want = uint32_t(std::min<uint64_t>(capacity - done, kDecodePiece));
        const Result read = decoder.Read(out.Data() + size_t(done) * channels, want, &got);
        // Counted before the result is tested, since the last frames may arrive together with
        // kErrFileEof.
        done += got;
        if (read == kErrFileEof)
            break;
        if (read != kOk)
            return read;
    }
    outFrames = done;
    return kOk;
}

// Every byte of the source, for a compressed sound.
Result ReadAll(ByteSource& source, uint8_t** outBytes, size_t* outSize)
{
    const uint64_t size = source.Size();
    // Larger sources are refused before the cast to size_t, which could cut the size short where
    // size_t has 32 bits.
    if (size > 0xFFFFFFFFu)
        return kErrMemory;
    uint8_t* bytes = static_cast<uint8_t*>(KitAlloc(size_t(size), kMemorySampleData));
    if (!bytes)
        return kErrMemory;
    size_t got = 0;
    const Result read = source.Read(bytes, size_t(size), &got);
    // An end-of-file answer is fine when every byte arrived with it.
    if (read != kOk && !(read == kErrFileEof && got == size))
    {
        KitFree(bytes, kMemorySampleData);
        // A wait keeps its own code so the caller can tell it from a bad file. The outputs are not
        // written on failure.
        return read == kErrNotReady ? kErrNotReady : kErrFileBad;
    }
    *outBytes = bytes;
    *outSize = size_t(size);
    return kOk;
}
}

// Checks the arguments, picks the byte origin, opens and where needed decodes, then links the
// sound into the system's list. The system mutex is held only for the check at the start and the
// linking at the end, so slow reading and decoding do not block other calls. *sound stays null
// unless everything succeeds.
Result System::createSound(const char* name, Mode mode, const CreateSoundExInfo* exInfo, Sound** sound)
{
    SystemState* s = StateOf(this);
    if (!sound)
        return kErrInvalidParam;
    *sound = nullptr;
    // The size has to match exactly, because every other field is read by this struct's layout.
    if (exInfo && exInfo->cbSize != int32_t(sizeof(CreateSoundExInfo)))
        return kErrInvalidParam;
    const CreateSoundExInfo info = exInfo ? *exInfo : CreateSoundExInfo{};
    unsigned int aheadBytes;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->initialized)
            return kErrUninitialized;
        aheadBytes = s->streamBufferSize;
    }

    const bool memory = (mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0;
    const bool inPlace = (mode & kModeOpenMemoryPoint) != 0;
    // Tested before name, so empty memory gives kErrFormat even when the pointer is null.
    if (memory && info.length == 0)
        return kErrFormat; // no bytes
    if (!name)
        return kErrInvalidParam;
    if ((mode & kModeOpenUser) && !info.userOpen)
        return kErrInvalidParam;
    // A seek callback may be missing, but reading and closing are required. This holds whenever
    // userOpen is given, with or without the kModeOpenUser bit.
    if (info.userOpen && (!info.userRead || !info.userClose))
        return kErrInvalidParam;

    SoundState* state = KitNew<SoundState>(kMemoryNormal);
    if (!state)
        return kErrMemory;
    state->system = s;
    state->userData = info.userData;
    state->mode = mode;
    // A mode that names no loop or no place bit gets the default one stored, so getMode shows a
    // choice for both pairs.
    if (!(mode & kLoopBits))
        state->mode |= kModeLoopOff;
    if (!(mode & kPlaceBits))
        state->mode |= kMode2D;
    // The stream bit wins when both bits are set; with neither, the sound is decoded whole.
    state->kind = (mode & kModeCreateStream)             ? SoundState::Kind::Stream
                  : (mode & kModeCreateCompressedSample) ? SoundState::Kind::Compressed
                                                         : SoundState::Kind::Sample;
    state->raw = (mode & kModeOpenRaw) || info.suggestedSoundType == kSoundTypeRaw;
    state->rawFormat = RawFormat{info.format, info.numChannels, info.defaultFrequency};
    const RawFormat* raw = state->raw ? &state->rawFormat : nullptr;

    // For memory sounds name holds the data itself. The memory callbacks later receive this
    // struct's address in place of a path.
    MemoryFile memoryFile{reinterpret_cast<const uint8_t*>(name), memory ? size_t(info.length) : 0};
    SourceSpec origin;
    if (memory)
    {
        // Bytes a stream reads later are copied, unless they are used in place.
        if (state->kind == SoundState::Kind::Stream && !inPlace)
        {
            // The stream goes on reading after this call returns, when the caller may already have
            // freed its buffer.
            uint8_t* copy = static_cast<uint8_t*>(KitAlloc(memoryFile.size, kMemoryStreamFile));
            if (!copy)
            {
                KitDelete(state, kMemoryNormal);
                return kErrMemory;
            }
            std::memcpy(copy, name, memoryFile.size);
            state->encoded = copy;
            state->encodedSize = memoryFile.size;
            state->ownsEncoded = true;
            state->encodedType = kMemoryStreamFile;
            // The source has to be opened on the copy and not on the caller's bytes.
            memoryFile.data = copy;
        }
        origin.callbacks = MemoryFileCallbacks();
        origin.name = reinterpret_cast<const char*>(&memoryFile);
        origin.offset = info.fileOffset;
        origin.randomAccess = true;
    }
    else if (info.userOpen)
    {
        origin.callbacks = FileCallbacks{info.userOpen, info.userClose, info.userRead, info.userSeek};
        origin.name = name;
        origin.unicode = (mode & kModeUnicode) ? 1 : 0;
        origin.offset = info.fileOffset;
        origin.length = info.length;
    }
    else
    {
        origin.callbacks = PathFileCallbacks();
        origin.name = name;
        origin.unicode = (mode & kModeUnicode) ? 1 : 0;
        origin.offset = info.fileOffset;
        origin.length = info.length;
        origin.randomAccess = true;
    }

    // Holds the first failure. Later steps run only while it is kOk, so errors end in the one
    // cleanup at the bottom.
    Result made = kOk;
    if (state->kind == SoundState::Kind::Stream)
    {
        DecodeState* stream = KitNew<DecodeState>(kMemoryStreamDecode);
        // Stored before anything can fail, so that the cleanup finds the stream through the state.
        state->stream = stream;
        if (!stream)
            made = kErrMemory;
        if (made == kOk)
            made = stream->source.Open(origin.callbacks, origin.name, origin.unicode, origin.offset, origin.length,
                                       aheadBytes, origin.randomAccess);
        if (made == kOk)
            made = OpenDecoder(stream->source, info.suggestedSoundType, raw, &stream->decoder, state->format);
        if (made == kOk)
        {
            stream->channels = state->format.channels;
            // Small requests, 0 included, are raised to kDefaultWindowFrames, and large ones are
            // cut to 262144 frames.
            stream->windowFrames = std::clamp<uint32_t>(info.decodeBufferSize, kDefaultWindowFrames, 1u << 18);
            if (!stream->window.Allocate(size_t(stream->windowFrames) * size_t(stream->channels),
                                         kMemoryStreamDecode))
                made = kErrMemory;
            state->rawBytes = stream->source.Size();
        }
    }
    else
    {
        ByteSource source;
        made = source.Open(origin.callbacks, origin.name, origin.unicode, origin.offset, origin.length, aheadBytes,
                           origin.randomAccess);
        if (made == kOk && state->kind == SoundState::Kind::Compressed)
        {
            state->rawBytes = source.Size();
            if (memory && inPlace)
            {
                // The offset is capped at the buffer's end: 150 into 100 bytes points just past
                // the last one. These bytes are not owned, so the caller has to keep them alive as
                // long as the sound.
                state->encoded = memoryFile.data + std::min<uint64_t>(origin.offset, memoryFile.size);
                state->encodedSize = size_t(source.Size());
            }
            else
            {
                uint8_t* bytes = nullptr;
                made = ReadAll(source, &bytes, &state->encodedSize);
                state->encoded = bytes;
                // A failed ReadAll leaves bytes null, so the cleanup has nothing to free.
                state->ownsEncoded = bytes != nullptr;
            }
            // The same object is opened again below, on the encoded bytes instead of the original
            // origin.
            source.Close();
            // The sound's format comes from one pass over its header; channels open their own decoders.
            if (made == kOk)
            {
                MemoryFile encoded{state->encoded, state->encodedSize};
                // The offset is 0 because encoded already begins at the slice; using origin.offset
                // again would skip it twice.
                made = source.Open(MemoryFileCallbacks(), reinterpret_cast<const char*>(&encoded), 0, 0, 0,
                                   aheadBytes, true);
                Decoder* decoder = nullptr;
                if (made == kOk)
                    made = OpenDecoder(source, info.suggestedSoundType, raw, &decoder, state->format);
                DeleteDecoder(decoder);
                state->decoderType = state->format.type;
            }
        }
        else if (made == kOk)
        {
            state->rawBytes = source.Size();
            Decoder* decoder = nullptr;
            made = OpenDecoder(source, info.suggestedSoundType, raw, &decoder, state->format);
            uint64_t frames = 0;
            if (made == kOk)
                made = DecodeWhole(*decoder, state->format, state->samples, frames);
            // Replaces the header's length with the decoded one: a header promising 1000 frames
            // over data for 990 leaves 990.
            state->format.frames = frames;
            DeleteDecoder(decoder);
        }
    }
    if (made == kOk)
    {
        state->defaultFrequency = float(state->format.rate);
        std::lock_guard<std::mutex> lock(s->mutex);
        // Asked again because the system may have been closed while the lock was not held during
        // loading.
        if (!s->initialized)
            made = kErrUninitialized;
        else
        {
            // New sounds go to the front of the list, so no existing link but the old head's needs
            // to change.
            state->next = s->sounds;
            if (s->sounds)
                s->sounds->previous = state;
            s->sounds = state;
            *sound = state;
            return kOk;
        }
    }
    // The stream goes before the encoded bytes, since its source may be reading from them.
    KitDelete(state->stream, kMemoryStreamDecode);
    if (state->ownsEncoded)
        KitFree(const_cast<uint8_t*>(state->encoded), state->encodedType);
    KitDelete(state, kMemoryNormal);
    return made;
}

// Walks the list comparing addresses and does not read through the argument. The caller holds the
// mutex, as release does, so that the links stay put.
bool SystemState::OwnsSound(const SoundState* sound) const
{
    for (const SoundState* s = sounds; s; s = s->next)
        if (s == sound)
            return true;
    return false;
}

// The caller must hold the system mutex and have made sure the sound is in the list. After this
// the pointer is dead.
void SystemState::ReleaseSoundLocked(SoundState* sound)
{
    // Voices still using the sound are stopped first, before the data they play from is freed.
    for (int i = 0; i < voiceCount; ++i)
        if (voices[i].active && voices[i].sound == sound)
            StopVoice(voices[i]);
    // No previous sound means this one is the head, so the list's start moves on instead.
    if (sound->previous)
        sound->previous->next = sound->next;
    else
        sounds = sound->next;
    if (sound->next)
        sound->next->previous = sound->previous;
    KitDelete(sound->stream, kMemoryStreamDecode);
    if (sound->ownsEncoded)
        KitFree(const_cast<uint8_t*>(sound->encoded), sound->encodedType);
    KitDelete(sound, kMemoryNormal);
}

// Each output may be null when the caller does not want it. For compressed data, bits is what the
// decoder described, not the size of the decoded floats.
Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    SoundState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->system->mutex);
    if (type)
        *type = s->format.type;
    if (format)
        *format = s->format.format;
    if (channels)
        *channels = s->format.channels;
    if (bits)
        *bits = s->format.bits;
    return kOk;
}

// The frequency starts as the sound's own sample rate, set by createSound. Null outputs are
// skipped.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundState* s = StateOf(this);
    std::lock_guard<std::mutex> lock(s->system->mutex);
    if (frequency)
        *frequency = s->defaultFrequency;
    if (volume)
        *volume = s->defaultVolume;
    if (pan)
        *pan = s->defaultPan;
    if (priority)
        *priority = s->defaultPriority;
    return kOk;
}

Result Sound::getMode(Mode* mode)
{
    SoundState* s = StateOf(this);
    if (!mode)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->system->mutex);
    *mode = s->mode;
    return kOk;
}

// Changes only the loop and place choices and ignores other bits. A pair without a bit in mode
// keeps its setting: passing kModeLoopNormal alone turns looping on and leaves 2D or 3D as it was.
Result Sound::setMode(Mode mode)
{
    SoundState* s = StateOf(this);
    // Both bits of one pair contradict each other, so the call is refused before anything changes.
    if ((mode & kLoopBits) == kLoopBits || (mode & kPlaceBits) == kPlaceBits)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->system->mutex);
    if (mode & kLoopBits)
        s->mode = (s->mode & ~kLoopBits) | (mode & kLoopBits);
    if (mode & kPlaceBits)
        s->mode = (s->mode & ~kPlaceBits) | (mode & kPlaceBits);
    return kOk;
}

// Answers in the asked unit, cut to 32 bits by capping and not by wrapping: 1,100,000,000 frames
// of 16-bit stereo are 4,400,000,000 bytes and give 4294967295.
Result Sound::getLength(unsigned int* length, TimeUnit unit)
{
    SoundState* s = StateOf(this);
    if (!length)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->system->mutex);
    const uint64_t frames = s->format.frames;
    uint64_t value = 0;
    switch (unit)
    {
    // Multiplying first keeps the precision, and the result rounds down: 100000 frames at 44100 Hz
    // give 2267 ms. An unknown length is passed through unscaled, as arithmetic on the marker
    // would be meaningless.
    case kTimeUnitMs: value = frames == kUnknownFrames ? frames : frames * 1000 / uint64_t(s->format.rate); break;
    case kTimeUnitPcm: value = frames; break;
    case kTimeUnitPcmBytes:
        value = frames == kUnknownFrames ? frames : frames * uint64_t(s->format.channels) * uint64_t(s->format.bits / 8);
        break;
    // The size of the encoded source, taken when the sound was created.
    case kTimeUnitRawBytes: value = s->rawBytes; break;
    default: return kErrInvalidParam;
    }
    *length = unsigned(std::min<uint64_t>(value, 0xFFFFFFFFu));
    return kOk;
}

Result Sound::getUserData(void** userData)
{
    SoundState* s = StateOf(this);
    if (!userData)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(s->system->mutex);
    *userData = s->userData;
    return kOk;
}

Result Sound::release()
{
    SoundState* s = StateOf(this);
    SystemState* system = s->system;
    // The mutex belongs to the system, so the guard can still unlock it after the sound has been
    // deleted.
    std::lock_guard<std::mutex> lock(system->mutex);
    if (!system->OwnsSound(s))
        return kErrInvalidParam;
    system->ReleaseSoundLocked(s);
    return kOk;
}
}
