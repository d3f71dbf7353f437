// SystemState: the data behind System, Sound, ChannelGroup and Channel handles, shared by the kit's files. One
// mutex per system guards all of it; the mixer thread holds it while it mixes a block.
#pragma once

#include "kits/audio/ByteSource.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/Decoder.h"
#include "kits/audio/DspUnits.h"
#include "kits/audio/KitMemory.h"
#include "kits/audio/Output.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace audiokit
{
class CaptureOutput;
struct SystemState;

constexpr int kDefaultPriority = 128;
constexpr int kLowestPriority = 256;
constexpr uint32_t kDefaultWindowFrames = 4096;

// A decoder with its window of decoded frames. A stream's lives with the sound; a compressed sound's channels each
// own one.
struct DecodeState
{
    ByteSource source;
    Decoder* decoder = nullptr;
    int channels = 0;
    uint64_t decodePosition = 0;  // next frame the decoder gives
    FloatBuffer window;           // windowFrames x channels
    uint32_t windowFrames = 0;
    int64_t windowFirst = 0;      // frame number of the window's first frame
    uint32_t windowCount = 0;     // frames held
    float firstFrame[kMaxSoundChannels] = {}; // frame 0, the neighbour of a loop's last frame
    bool haveFirstFrame = false;

    ~DecodeState() { DeleteDecoder(decoder); }
    void ResetWindow() { windowFirst = 0, windowCount = 0; }
};

struct SoundState final : public Sound
{
    enum class Kind
    {
        Sample,     // decoded whole at creation
        Compressed, // encoded bytes in memory, a decoder per channel
        Stream,     // one decoder, one channel at a time
    };

    SystemState* system = nullptr;
    Kind kind = Kind::Sample;
    StreamFormat format;          // format.frames may become known while a stream plays
    Mode mode = 0;
    void* userData = nullptr;
    uint64_t rawBytes = 0;
    float defaultFrequency = 0.0f;
    float defaultVolume = 1.0f;
    float defaultPan = 0.0f;
    int defaultPriority = kDefaultPriority;

    FloatBuffer samples;          // Sample: frames x channels

    const uint8_t* encoded = nullptr; // Compressed: the bytes, owned unless used in place
    size_t encodedSize = 0;
    bool ownsEncoded = false;
    MemoryType encodedType = kMemorySampleData;
    SoundType decoderType = kSoundTypeUnknown;
    bool raw = false;
    RawFormat rawFormat;

    DecodeState* stream = nullptr; // Stream
    Channel streamChannel;         // the channel the stream feeds, or null

    SoundState* previous = nullptr;
    SoundState* next = nullptr;
};

struct GroupState final : public ChannelGroup
{
    SystemState* system = nullptr;
    GroupState* parent = nullptr; // null only for the master group
    float volume = 1.0f;
    char name[64] = {};
    DspUnit* chain = nullptr;     // units in processing order: the first added meets the group's mix first
    FloatBuffer buffer;           // the group's mix of one block
    GroupState* previous = nullptr;
    GroupState* next = nullptr;
};

// One channel slot. A handle matches it while the generations agree and the slot is active.
struct Voice
{
    uint32_t generation = 1;
    bool active = false;
    bool ended = false;           // finished in this block; freed after it
    SoundState* sound = nullptr;  // or null when the channel plays a unit
    DspUnit* dsp = nullptr;       // the unit played as the channel's sound
    GroupState* group = nullptr;
    void* userData = nullptr;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    bool mute = false;
    bool paused = false;
    int priority = kDefaultPriority;
    Mode mode = 0;
    double position = 0.0;        // source frame
    bool hasStart = false;
    uint64_t startClock = 0;
    bool hasEnd = false;
    uint64_t endClock = 0;
    uint64_t playOrder = 0;
    DecodeState* decode = nullptr; // a compressed channel's own, or its stream sound's
    bool ownsDecode = false;

    // Positional settings, kept for the 3D mix.
    Vector position3D;
    Vector velocity3D;
    Vector coneOrientation;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float coneInsideAngle = 360.0f;
    float coneOutsideAngle = 360.0f;
    float coneOutsideVolume = 1.0f;
    float spread = 0.0f;
    float panLevel = 1.0f;
    float dopplerLevel = 1.0f;
    ReverbChannelProperties reverb;
};

struct SystemState final : public System
{
    std::mutex mutex;
    std::condition_variable wakeMixer; // the output has room, a new capture target, or stop
    std::condition_variable blockMixed;

    bool initialized = false;
    OutputType outputType = kOutputAutoDetect;
    SpeakerMode speakerMode = kSpeakerModeStereo;
    uint32_t bufferLength = 1024;
    int numBuffers = 4;
    int sampleRate = 44100;
    int outputChannels = 2;
    int driver = 0;
    int knownDriverCount = -1;
    std::chrono::steady_clock::time_point nextDeviceCheck{};
    CaptureClock captureClock = nullptr;
    void* captureClockUserData = nullptr;
    KitVector<char> captureFile;  // the capture output's WAV file, with its terminator; empty for none
    bool captureKeepsFrames = true;
    unsigned int streamBufferSize = 16384;
    TimeUnit streamBufferUnit = kTimeUnitRawBytes;
    SystemCallback callback = nullptr;
    RolloffCallback rolloff = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector listenerPosition;
    Vector listenerVelocity;
    Vector listenerForward{0.0f, 0.0f, 1.0f};
    Vector listenerUp{0.0f, 1.0f, 0.0f};

    Voice* voices = nullptr;
    int voiceCount = 0;
    GroupState* master = nullptr;
    GroupState* groups = nullptr; // every group but the master
    SoundState* sounds = nullptr;
    DspUnit* units = nullptr;     // every unit, kept across close and freed by release
    ReverbState* reverbs = nullptr; // every 3D reverb, kept across close and freed by release
    FloatBuffer reverbSend;       // the channels' reverb sends of one block
    FloatBuffer reverbBlock;      // one reverb's share of the sends
    FloatBuffer voiceBuffer;      // one channel's block, output channels wide
    FloatBuffer unitScratch;      // a custom unit's copy of its input
    uint64_t dspClock = 0;        // frames mixed since init
    uint64_t playCounter = 0;
    uint32_t generationCounter = 0; // every slot takes its generations from here, so no handle outlives a close

    Output* output = nullptr;
    CaptureOutput* capture = nullptr; // the output when it is the capture sink
    FloatBuffer mixBuffer;            // one block, output channels wide
    pthread_t mixerThread{};
    bool mixerRunning = false;
    bool stopMixer = false;

    static SystemState* SystemOf(const Channel& channel) { return channel.m_System; }
    // Under the mutex.
    Voice* Find(const Channel& channel);
    Channel HandleOf(int index) { return Channel(this, uint32_t(index), voices[index].generation); }
    uint32_t NextGeneration()
    {
        if (++generationCounter == 0)
            generationCounter = 1;
        return generationCounter;
    }
    void StopVoice(Voice& voice);
    // A slot for a new play (channelIndex or kChannelFree), or -1 with the error.
    int PickVoice(int channelIndex, int priority, Result* error);
    bool OwnsUnit(const DspUnit* unit) const;
    bool OwnsReverb(const ReverbState* reverb) const;
    bool AnyReverbActive() const;
    void MixBlock();
    void CloseLocked();
    bool OwnsSound(const SoundState* sound) const;
    bool OwnsGroup(const GroupState* group) const;
    void ReleaseSoundLocked(SoundState* sound);
    void ReleaseGroupLocked(GroupState* group);
};

inline SystemState* StateOf(System* system)
{
    return static_cast<SystemState*>(system);
}
inline SoundState* StateOf(Sound* sound)
{
    return static_cast<SoundState*>(sound);
}
inline GroupState* StateOf(ChannelGroup* group)
{
    return static_cast<GroupState*>(group);
}

// The mixer thread's body (Mixer.cpp).
void* RunMixer(void* system);
}
