// FrameFixture: the services' objects in the real player loop on a stepped clock, with the audio manager (its mix
// captured to a file) and the resources the scripts load, listed by path per test.
#pragma once

// The kit's headers first: its ErrorString function meets the engine's log macro of that name otherwise.
#include "kits/audio/tests/AudioTestSupport.h"

#include "tests/services/ServicesFixture.h"
#include "tests/sprites/PlayerLoopRig.h"

#include "scripting/script/Time.h"

#include "audio/AudioClip.h"
#include "audio/AudioScriptBindings.h"
#include "core/PlatformTime.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "persistence/ResourceManager.h"
#include "tests/sprites/ResourceListing.h"
#include "player/PlayerLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace frame_test {
inline double g_clockSeconds = 0;
inline double Clock() { return g_clockSeconds; }
inline double AudioClock(void*) { return g_clockSeconds; }
} // namespace frame_test

class FrameServicesTest : public ServicesTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = ServicesTest::HandOverExtraClasses();
        player_loop_rig::AddAudioClasses(classes);
        classes.push_back(ClassIDs::ResourceManager);
        return classes;
    }

    void SetUp() override
    {
        ServicesTest::SetUp();
        RegisterAudioScriptBindings();
        frame_test::g_clockSeconds = 100.0;
        SetMonotonicClockSource(&frame_test::Clock);
        capturePath = testing::TempDir() + "services-frames-" + std::to_string(getpid()) + ".wav";
        AudioManager::SetCaptureSettings({capturePath, &frame_test::AudioClock, nullptr});
        audio = player_loop_rig::InstallAudio(Create<AudioManager>(ClassIDs::AudioManager));
        resources = static_cast<ResourceManager*>(
            ProduceObject<ResourceManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
        GetManagerContext().SetManager(kResourceManagerSlot, resources);
        time = player_loop_rig::InstallTime();
        for (int32_t i = 0; i < 3; ++i)
            RunFrame(kDelta);
    }

    void TearDown() override
    {
        player_loop_rig::RemoveTime();
        GetManagerContext().SetManager(kResourceManagerSlot, nullptr);
        DestroyObjectWithChecks(resources, true);
        player_loop_rig::RemoveAudio(audio);
        ServicesTest::TearDown();
        SetMonotonicClockSource(nullptr);
        std::remove(capturePath.c_str());
    }

    // One player frame, the clock moved by the delta first; the frame's game time is kept in frameTimes.
    void RunFrame(double deltaSeconds = kDelta)
    {
        frame_test::g_clockSeconds += deltaSeconds;
        PlayerLoop();
        frameTimes.push_back(TavixEngine::Time::get_time());
    }
    void RunFrames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            RunFrame();
    }

    // The object listed in the resources at the path (resource paths compare without letter case).
    void Store(const std::string& path, TavixEngine::Object* object)
    {
        ListResource(*resources, path, object->GetInstanceIdValue());
    }

    // A clip of a sine tone, frames long at the kit's test rate.
    ::AudioClip* NewClip(const char* name, size_t frames, double frequency = 440.0)
    {
        auto* clip = Create<::AudioClip>(ClassIDs::AudioClip);
        clip->Reset();
        clip->SetName(name);
        clip->SetType(20);
        const std::string wav = audiokit_test::MonoWav16(audiokit_test::Sine(frames, frequency, 0.5));
        clip->SetAudioData(std::vector<uint8_t>(wav.begin(), wav.end()));
        EXPECT_TRUE(clip->CreateFMODSound());
        return clip;
    }

    // A power of two, so frame times add up exactly.
    static constexpr double kDelta = 1.0 / 32;

    TimeManager* time = nullptr;
    AudioManager* audio = nullptr;
    ResourceManager* resources = nullptr;
    std::string capturePath;
    std::vector<float> frameTimes;
};
