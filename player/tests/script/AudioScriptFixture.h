// AudioScriptFixture: the script scene fixture with the audio module's classes and an audio manager whose kit runs
// on the capture sink, paced by a clock the test moves.
#pragma once

// The kit's headers first: its ErrorString function meets the engine's log macro of that name otherwise.
#include "kits/audio/System.h"
#include "kits/audio/tests/AudioTestSupport.h"

#include "scripting/tests/ScriptSceneFixture.h"

#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class AudioScriptTest : public ScriptSceneTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        SetModuleRegistrar(kAudioModule, &RegisterAudioModule);
        return {ClassIDs::AudioManager,          ClassIDs::AudioClip,           ClassIDs::AudioBehaviour,
                ClassIDs::AudioSource,           ClassIDs::AudioListener,       ClassIDs::AudioFilter,
                ClassIDs::AudioLowPassFilter,    ClassIDs::AudioHighPassFilter, ClassIDs::AudioEchoFilter,
                ClassIDs::AudioDistortionFilter, ClassIDs::AudioChorusFilter,   ClassIDs::AudioReverbFilter,
                ClassIDs::AudioReverbZone};
    }

    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        clockSeconds = 0.0;
        capturePath = testing::TempDir() + "audio-script-" + std::to_string(getpid()) + ".wav";
        AudioManager::SetCaptureSettings({capturePath, &Clock, nullptr});
        audio = Create<AudioManager>(ClassIDs::AudioManager);
        audio->Reset();
        GetManagerContext().SetManager(kAudioManagerSlot, audio);
        audio->OnAfterLoad(0);
        ASSERT_TRUE(audio->IsKitRunning());
    }

    void TearDown() override
    {
        GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
        DestroyObjectWithChecks(audio, true);
        AudioManager::SetCaptureSettings({});
        ScriptSceneTest::TearDown();
        ResetModuleRegistration();
        std::remove(capturePath.c_str());
    }

    // A mono 16-bit clip of the samples at 44100 Hz, its sound made.
    ::AudioClip* Clip(const char* name, const std::vector<float>& samples)
    {
        auto* clip = Create<::AudioClip>(ClassIDs::AudioClip);
        clip->Reset();
        clip->SetName(name);
        clip->SetType(20);
        const std::string wav = audiokit_test::MonoWav16(samples);
        clip->SetAudioData(std::vector<uint8_t>(wav.begin(), wav.end()));
        EXPECT_TRUE(clip->CreateFMODSound());
        return clip;
    }

    // The mix may reach the clock's new time at the manager's next update.
    static inline double clockSeconds = 0.0;

    ::AudioManager* audio = nullptr;
    std::string capturePath;

private:
    static double Clock(void*) { return clockSeconds; }
};
