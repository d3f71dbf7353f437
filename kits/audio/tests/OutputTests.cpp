// OutputTests: the no-sound output keeps time, every kit allocation goes through the caller's callbacks, the capture
// sink writes a 16-bit WAV file, and the error texts.
#include "kits/audio/CaptureOutput.h"
#include "kits/audio/Memory.h"
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <set>
#include <thread>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
// Global new and delete counted while a test asks, to show that the kit's own code never uses them.
std::atomic<bool> g_CountNew{false};
std::atomic<long> g_NewCalls{0};
thread_local bool t_InLedger = false; // the ledger's own bookkeeping is not the kit's
}

// The thread sanitizer's runtime brings its own global new and delete, which a program cannot replace beside it:
// there the ledger's checks run without the count of global new calls.
#if !defined(TAVIX_THREAD_SANITIZER)
void* operator new(size_t size)
{
    if (g_CountNew.load(std::memory_order_relaxed) && !t_InLedger)
        ++g_NewCalls;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* pointer) noexcept
{
    std::free(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    std::free(pointer);
}
#endif

namespace
{
struct Ledger
{
    std::mutex lock;
    std::set<void*> live;
    long allocations = 0;
    long frees = 0;
    bool misaligned = false;
    bool unknownFree = false;
    std::set<MemoryType> types;
};

Ledger& TheLedger()
{
    static Ledger ledger;
    return ledger;
}

void* CountedAlloc(unsigned int size, MemoryType type, const char*)
{
    void* p = std::aligned_alloc(16, (size_t(size) + 15) / 16 * 16);
    Ledger& l = TheLedger();
    std::lock_guard<std::mutex> lock(l.lock);
    t_InLedger = true;
    ++l.allocations;
    l.live.insert(p);
    l.types.insert(type);
    l.misaligned |= (reinterpret_cast<uintptr_t>(p) & 15) != 0;
    t_InLedger = false;
    return p;
}

void* CountedRealloc(void*, unsigned int, MemoryType, const char*)
{
    return nullptr; // the kit never reallocates
}

void CountedFree(void* pointer, MemoryType, const char*)
{
    Ledger& l = TheLedger();
    {
        std::lock_guard<std::mutex> lock(l.lock);
        t_InLedger = true;
        ++l.frees;
        l.unknownFree |= l.live.erase(pointer) != 1;
        t_InLedger = false;
    }
    std::free(pointer);
}
}

TEST(AudioOutputs, NoSoundOutputEndsSoundsAndAdvancesItsClock)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kOk);
    ASSERT_EQ(system->init(100, 0, nullptr), kOk);
    EXPECT_EQ(system->setOutput(kOutputAutoDetect), kErrAlreadyInitialized);
    CreateSoundExInfo info;
    const std::string wav = MonoWav16(Pattern(22050)); // 0.5 s, more than the output mixes ahead
    info.length = uint32_t(wav.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(wav.data(), kModeOpenMemory, &info, &sound), kOk);
    Channel channel;
    ASSERT_EQ(system->playSound(kChannelFree, sound, false, &channel), kOk);
    // Real time passes here, so wait for the end with a generous limit rather than a fixed time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Gone(channel) && std::chrono::steady_clock::now() < limit)
    {
        EXPECT_EQ(system->update(), kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Gone(channel));
    unsigned int high = 0, low = 0;
    ASSERT_EQ(system->getDSPClock(&high, &low), kOk);
    EXPECT_GE(low, 22050u);
    EXPECT_EQ(low % 1024, 0u);
    unsigned int captured = 0;
    EXPECT_EQ(system->getCaptureLength(&captured), kErrUninitialized); // no capture on this output
    ASSERT_EQ(system->release(), kOk);
}

TEST(AudioOutputs, EveryAllocationGoesThroughTheCallbacksAndReleaseFreesThemAll)
{
    const std::string wav = MonoWav16(Pattern(5000));
    ASSERT_EQ(Memory_Initialize(nullptr, 0, CountedAlloc, CountedRealloc, CountedFree), kOk);
    g_CountNew = true;
    {
        CaptureRig rig;
        ASSERT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr), kErrAlreadyInitialized);
        Sound* sample = rig.Make(wav, kModeCreateSample);
        Sound* compressed = rig.Make(wav, kModeCreateCompressedSample);
        Sound* stream = rig.Make(wav, kModeCreateStream);
        ChannelGroup* group = nullptr;
        ASSERT_EQ(rig.system->createChannelGroup("effects", &group), kOk);
        for (Sound* sound : {sample, compressed, stream})
        {
            Channel channel = rig.Play(sound);
            ASSERT_EQ(channel.setChannelGroup(group), kOk);
        }
        rig.Run(8192);
        ASSERT_EQ(sample->release(), kOk);
        // The rest goes with the system.
    }
    g_CountNew = false;
    Ledger& l = TheLedger();
    std::lock_guard<std::mutex> lock(l.lock);
    EXPECT_GT(l.allocations, 10);
    EXPECT_EQ(l.allocations, l.frees);
    EXPECT_TRUE(l.live.empty());
    EXPECT_FALSE(l.misaligned);
    EXPECT_FALSE(l.unknownFree);
    // Labelled by kind: decoded samples, decode windows, stream bytes and mix buffers among them.
    for (MemoryType type : {kMemoryNormal, kMemoryStreamFile, kMemoryStreamDecode, kMemorySampleData, kMemoryDspBuffer})
        EXPECT_EQ(l.types.count(type), 1u) << type;
#if !defined(TAVIX_THREAD_SANITIZER)
    EXPECT_EQ(g_NewCalls.load(), 0);
#endif
    EXPECT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr), kOk);
}

// The header of a stereo 16-bit PCM WAV file at 44100 Hz holding dataBytes, written out from the format's table.
std::string StereoWavHeader(uint64_t dataBytes)
{
    std::string header = "RIFF";
    PutLe(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLe(header, 16, 4);         // format chunk size
    PutLe(header, 1, 2);          // PCM
    PutLe(header, 2, 2);          // channels
    PutLe(header, 44100, 4);      // frames a second
    PutLe(header, 44100 * 4, 4);  // bytes a second
    PutLe(header, 4, 2);          // bytes a frame
    PutLe(header, 16, 2);         // bits a sample
    header += "data";
    PutLe(header, dataBytes, 4);
    return header;
}

TEST(AudioOutputs, CaptureIsWrittenAsA16BitWavFile)
{
    CaptureRig rig;
    // Two -0.75 sounds on the left sum to -1.5 and clip to -32767; +0.5 alone on the right.
    Sound* negative = rig.Make(MonoWav16(std::vector<float>(1024, -0.75f)));
    Sound* positive = rig.Make(MonoWav16(std::vector<float>(1024, 0.5f)));
    rig.PlayLeft(negative);
    rig.PlayLeft(negative);
    Channel right = rig.Play(positive, true);
    ASSERT_EQ(right.setPan(1.0f), kOk);
    ASSERT_EQ(right.setPaused(false), kOk);
    rig.Run(1024);
    const std::string path = testing::TempDir() + "audiokit-capture-" + std::to_string(getpid()) + ".wav";
    ASSERT_EQ(rig.system->writeCaptureWav(path.c_str()), kOk);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_EQ(file.size(), 44u + 1024 * 2 * 2);
    EXPECT_EQ(file.substr(0, 44), StereoWavHeader(4096));
    // -32767 is 0x8001 (little-endian 01 80); 0.5 x 32767 rounds to 16384, 0x4000 (00 40).
    EXPECT_EQ(file.substr(44, 8), std::string("\x01\x80\x00\x40\x01\x80\x00\x40", 8));
}

TEST(AudioOutputs, ACaptureFileTakesEveryBlockAsItMixesAndOnlyTheLatestFramesStay)
{
    const std::string path = testing::TempDir() + "audiokit-capture-file-" + std::to_string(getpid()) + ".wav";
    const uint64_t kept = CaptureOutput::kKeptFramesWithFile;
    const uint64_t total = kept + 4 * 1024;  // whole blocks past the kept frames
    {
        CaptureRig rig(100, kSpeakerModeStereo, path.c_str());
        // Looping: -0.25 on the left, 0.5 on the right, from the first frame.
        Sound* negative = rig.Make(MonoWav16(std::vector<float>(1024, -0.25f)));
        Sound* positive = rig.Make(MonoWav16(std::vector<float>(1024, 0.5f)));
        rig.PlayLeft(negative, [](Channel& c) { ASSERT_EQ(c.setMode(kModeLoopNormal), kOk); });
        Channel right = rig.Play(positive, true);
        ASSERT_EQ(right.setMode(kModeLoopNormal), kOk);
        ASSERT_EQ(right.setPan(1.0f), kOk);
        ASSERT_EQ(right.setPaused(false), kOk);
        rig.Run(total);
        ASSERT_EQ(rig.system->finishCaptureFile(), kOk);
        ASSERT_EQ(rig.system->finishCaptureFile(), kOk) << "finishing again changes nothing";

        unsigned int length = 0;
        ASSERT_EQ(rig.system->getCaptureLength(&length), kOk);
        EXPECT_EQ(length, total);
        // The frames before the kept ones are only in the file.
        std::vector<float> frames(2 * 1024);
        EXPECT_EQ(rig.system->readCapture(0, frames.data(), 1), kErrInvalidParam);
        EXPECT_EQ(rig.system->readCapture(unsigned(total - kept - 1), frames.data(), 1), kErrInvalidParam);
        ASSERT_EQ(rig.system->readCapture(unsigned(total - 1024), frames.data(), 1024), kOk);
        EXPECT_EQ(frames[0], -0.25f);
        EXPECT_EQ(frames[2047], 0.5f);
        ASSERT_EQ(rig.system->readCapture(unsigned(total - kept), frames.data(), 1), kOk);
        EXPECT_EQ(rig.system->writeCaptureWav((path + ".copy").c_str()), kErrInvalidParam);
    }
    // Closed: the file holds every frame, 16-bit, behind a header that counts them.
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    const uint64_t dataBytes = total * 2 * 2;
    ASSERT_EQ(file.size(), 44u + dataBytes);
    EXPECT_EQ(file.substr(0, 44), StereoWavHeader(dataBytes));
    // -0.25 x 32767 rounds to -8192 (0xE000: 00 E0), 0.5 x 32767 to 16384 (0x4000: 00 40), in every frame.
    size_t wrong = 0;
    for (uint64_t frame = 0; frame < total; ++frame)
        wrong += file.compare(44 + frame * 4, 4, std::string("\x00\xE0\x00\x40", 4)) != 0 ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
}

TEST(AudioOutputs, ACaptureThatKeepsNoFramePacesTheMixByItsClockAlone)
{
    CaptureRig rig(100, kSpeakerModeStereo, nullptr, false);
    EXPECT_EQ(rig.system->setCaptureKeepsFrames(true), kErrAlreadyInitialized);
    // 1536 frames, 35 ms of host time: the sound plays on while the clock stands, however long the host waits.
    Channel channel = rig.Play(rig.Make(MonoWav16(std::vector<float>(1536, 0.5f))));
    rig.Run(1024);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(rig.system->update(), kOk);
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    EXPECT_EQ(rig.DspClock(), 1024u);
    // The clock past its end: the next block ends it.
    rig.Run(1024);
    EXPECT_TRUE(Gone(channel));
    EXPECT_EQ(rig.DspClock(), 2048u);
    // Counted, never kept.
    unsigned int length = 0;
    ASSERT_EQ(rig.system->getCaptureLength(&length), kOk);
    EXPECT_EQ(length, 2048u);
    std::vector<float> frames(2);
    EXPECT_EQ(rig.system->readCapture(2047, frames.data(), 1), kErrInvalidParam);
    const std::string path = testing::TempDir() + "audiokit-paced-" + std::to_string(getpid()) + ".wav";
    EXPECT_EQ(rig.system->writeCaptureWav(path.c_str()), kErrInvalidParam);
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(AudioOutputs, ACaptureFileThatWillNotOpenLeavesTheMixRunningAndSaysSoWhenFinished)
{
    CaptureRig rig(100, kSpeakerModeStereo, "/nonexistent-folder/capture.wav");
    Sound* positive = rig.Make(MonoWav16(std::vector<float>(1024, 0.5f)));
    rig.PlayLeft(positive);
    rig.Run(2048);
    EXPECT_EQ(rig.DspClock(), 2048u);
    EXPECT_EQ(rig.system->finishCaptureFile(), kErrFileBad);
    std::vector<float> frames(2);
    ASSERT_EQ(rig.system->readCapture(0, frames.data(), 1), kOk);
    EXPECT_EQ(frames[0], 0.5f);
}

TEST(AudioOutputs, SettingsAreKeptAndCheckedBeforeInit)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    EXPECT_EQ(system->setSpeakerMode(SpeakerMode(9)), kErrInvalidParam);
    EXPECT_EQ(system->setDSPBufferSize(0, 4), kErrInvalidParam);
    ASSERT_EQ(system->setDSPBufferSize(512, 2), kOk);
    ASSERT_EQ(system->setSoftwareFormat(48000), kOk);
    ASSERT_EQ(system->setSpeakerMode(kSpeakerModeMono), kOk);
    ASSERT_EQ(system->setOutput(kOutputCapture), kOk);
    EXPECT_EQ(system->init(100, 0, nullptr), kErrInvalidParam); // the capture output needs its clock
    EXPECT_EQ(system->init(0, 0, nullptr), kErrInvalidParam);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound("x", 0, nullptr, &sound), kErrUninitialized);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kOk);
    ASSERT_EQ(system->init(100, 0x20, nullptr), kOk);
    unsigned int length = 0;
    int buffers = 0;
    ASSERT_EQ(system->getDSPBufferSize(&length, &buffers), kOk);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(buffers, 2);
    int rate = 0, outputs = 0;
    ASSERT_EQ(system->getSoftwareFormat(&rate, nullptr, &outputs, nullptr, nullptr), kOk);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(outputs, 1);
    ASSERT_EQ(system->setStreamBufferSize(64000, kTimeUnitRawBytes), kOk);
    EXPECT_EQ(system->setStreamBufferSize(64000, kTimeUnitMs), kErrInvalidParam);
    ASSERT_EQ(system->set3DSettings(2.0f, 1.0f, 0.5f), kOk);
    float doppler = 0, distance = 0, rolloff = 0;
    ASSERT_EQ(system->get3DSettings(&doppler, &distance, &rolloff), kOk);
    EXPECT_EQ(doppler, 2.0f);
    EXPECT_EQ(rolloff, 0.5f);
    const Vector position{1, 2, 3};
    ASSERT_EQ(system->set3DListenerAttributes(0, &position, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(system->set3DListenerAttributes(1, &position, nullptr, nullptr, nullptr), kErrInvalidParam);
    Vector back;
    ASSERT_EQ(system->get3DListenerAttributes(0, &back, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(back.z, 3.0f);
    int drivers = -1;
    ASSERT_EQ(system->getNumDrivers(&drivers), kOk);
    EXPECT_GE(drivers, 0);
    unsigned int caps = 1;
    SpeakerMode panelMode = kSpeakerModeRaw;
    ASSERT_EQ(system->getDriverCaps(0, &caps, nullptr, &panelMode), kOk);
    EXPECT_EQ(panelMode, kSpeakerModeStereo);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), kOk);
    EXPECT_EQ(master->release(), kErrInvalidParam);
    ASSERT_EQ(system->close(), kOk);
    EXPECT_EQ(system->update(), kErrUninitialized);
    ASSERT_EQ(system->init(8, 0, nullptr), kOk); // a closed system starts again
    ASSERT_EQ(system->release(), kOk);
}

TEST(AudioOutputs, ErrorTexts)
{
    EXPECT_STREQ(ErrorString(0), "No errors.");
    EXPECT_STREQ(ErrorString(96), "Unknown error.");
    EXPECT_STREQ(ErrorString(-1), "Unknown error.");
    EXPECT_STREQ(ErrorString(1000), "Unknown error.");
    for (int code : {kErrFileCouldNotSeek, kErrFileEof, kErrFormat, kErrInvalidHandle, kErrInvalidParam, kErrNotReady,
                     kErrChannelAlloc})
    {
        SCOPED_TRACE(code);
        EXPECT_STRNE(ErrorString(code), "Unknown error.");
        EXPECT_STRNE(ErrorString(code), "No errors.");
    }
    EXPECT_STREQ(ErrorString(25), "The sound data is in an unsupported or corrupt format.");
}
