// ThreadTests: the mixer thread mixes while the main thread creates, plays, changes, stops and releases sounds.
#include "kits/audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace audiokit;
using namespace audiokit_test;

namespace
{
// Drives the mix from a second thread against a clock that thread advances itself, so blocks keep
// being mixed while the test thread works through 300 rounds of API calls. Read turns the shared
// frame count into seconds, 1024 frames giving about 0.0232 s, and gets the SharedClock back
// through the pointer handed to setCaptureClock. The count is atomic, and the clock has to stay
// alive until the system is released.
struct SharedClock
{
    std::atomic<uint64_t> frames{0};
    static double Read(void* self) { return double(static_cast<SharedClock*>(self)->frames.load()) / 44100.0; }
};
}

TEST(AudioThreads, MixingWhileTheMainThreadChangesEverything)
{
    SharedClock clock;
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOk);
    ASSERT_EQ(system->setOutput(kOutputCapture), kOk);
    ASSERT_EQ(system->setCaptureClock(SharedClock::Read, &clock), kOk);
    ASSERT_EQ(system->init(16, 0, nullptr), kOk);
    std::atomic<bool> done{false};
    // Another thread drives the mix as fast as it will go, so blocks are mixed all through the loop below.
    std::thread driver([&] {
        while (!done.load())
        {
            clock.frames += 1024;
            EXPECT_EQ(system->update(), kOk);
            // Every 64th block, at 65536 frames and its multiples, the capture is emptied while
            // the other thread may be inside any call.
            if (clock.frames.load() % (1024 * 64) == 0)
            {
                EXPECT_EQ(system->clearCapture(), kOk);
            }
        }
    });
    const std::string wav = MonoWav16(Pattern(3000));
    const Mode modes[] = {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream};
    std::vector<Channel> channels;
    for (int i = 0; i < 300; ++i)
    {
        CreateSoundExInfo info;
        info.length = uint32_t(wav.size());
        Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(wav.data(), modes[i % 3] | kModeOpenMemory, &info, &sound), kOk);
        ChannelGroup* group = nullptr;
        ASSERT_EQ(system->createChannelGroup("g", &group), kOk);
        for (int k = 0; k < 3; ++k)
        {
            Channel channel;
            const Result played = system->playSound(kChannelFree, sound, false, &channel);
            // With 16 channels and three plays a round, a refusal is a legal outcome. The setters
            // below go unchecked because the handle may be refused or already ended.
            ASSERT_TRUE(played == kOk || played == kErrChannelAlloc);
            channel.setChannelGroup(group);
            channel.setFrequency(float(20000 + 1000 * k));
            channel.setPan(0.3f * float(k - 1));
            channel.setMode(k == 0 ? kModeLoopNormal : kModeLoopOff);
            channels.push_back(channel);
        }
        group->setVolume(0.5f);
        if (i % 2)
            channels[size_t(i)].stop();
        bool playing = false;
        channels[size_t(i) / 2].isPlaying(&playing);
        unsigned int high = 0, low = 0;
        system->getDSPClock(&high, &low);
        if (i % 3 == 0)
        {
            ASSERT_EQ(group->release(), kOk);
        }
        if (i % 5 != 0)
        {
            ASSERT_EQ(sound->release(), kOk); // the rest go with the system
        }
    }
    // The driver calls update() on the system, so it must be joined before release().
    done = true;
    driver.join();
    ASSERT_EQ(system->release(), kOk);
}
