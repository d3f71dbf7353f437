// AudioTestFixture: the object system with the audio module's classes, an audio manager in slot 3, and a stand-in
// for the kit's start-up calls that reports drivers and refuses steps as a test asks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "core/ThreadID.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/System.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/ModuleRegistration.h"
#include "audio/AudioModule.h"

// Records every start-up call by name. A named step answers failCode instead of reaching the kit; the host's
// drivers are `drivers` with the control-panel mode `panelMode`. The kit itself never opens a device: an
// automatic output is mixed to no sound.
class StandInKitCalls : public AudioKitCalls
{
public:
    int drivers = 0;
    audiokit::SpeakerMode panelMode = audiokit::kSpeakerModeStereo;
    // Modes listed here get kErrInvalidParam from SetSpeakerMode while other modes still reach the
    // kit, so a test can refuse one mode and let a later request with another succeed.
    std::vector<int> refusedSpeakerModes;
    // Holds one step name, matched exactly against the text passed to Failing. The match stays in
    // force, so the named step fails on every call until the test changes it.
    std::string failStep;
    int failCode = audiokit::kErrMemory;

    // Filled by Failing in call order. Steps that skip Failing (SetDSPParameter, SetDSPBypass,
    // UpdateSystem) leave no entry here; they show up in unitCalls.
    std::vector<std::string> calls;
    // Holds the output as the manager asked for it, before an automatic output is swapped for no
    // sound.
    std::vector<audiokit::OutputType> outputs;
    std::vector<int> speakerModes;
    std::vector<std::string> groupLinks;    // "parent > child"
    // A value still at 999 after a test means the step was not reached, which a recorded level of
    // 0 could not show.
    unsigned int debugLevel = 999;
    unsigned int initFlags = 999;
    int initChannels = 0;

    // Logs the step and tells whether it must fail. It appends on each use, so an override calls
    // it once per kit call; a second use would double the entry in calls.
    bool Failing(const char* step)
    {
        calls.push_back(step);
        return failStep == step;
    }

    int SetDebugLevel(unsigned int level) override
    {
        debugLevel = level;
        return Failing("SetDebugLevel") ? failCode : AudioKitCalls::SetDebugLevel(level);
    }
    int CreateSystem(audiokit::System** outSystem) override
    {
        return Failing("CreateSystem") ? failCode : AudioKitCalls::CreateSystem(outSystem);
    }
    // Does not reach the kit, so the machine's real drivers have no influence. The count is
    // written even when the step is made to fail.
    int GetNumDrivers(audiokit::System&, int* outCount) override
    {
        *outCount = drivers;
        return Failing("GetNumDrivers") ? failCode : 0;
    }
    int SetOutput(audiokit::System& system, audiokit::OutputType output) override
    {
        // Recorded before the failure check, so a refused output is still listed.
        outputs.push_back(output);
        if (Failing("SetOutput"))
            return failCode;
        // With kOutputAutoDetect requested, outputs holds kOutputAutoDetect while the kit receives
        // kOutputNoSound. Other outputs pass through unchanged.
        return AudioKitCalls::SetOutput(
            system, output == audiokit::kOutputAutoDetect ? audiokit::kOutputNoSound : output);
    }
    int GetDriver(audiokit::System& system, int* outDriver) override
    {
        return Failing("GetDriver") ? failCode : AudioKitCalls::GetDriver(system, outDriver);
    }
    // Answers from panelMode with no capability bits set, whichever driver is asked about, and
    // leaves the kit out.
    int GetDriverCaps(audiokit::System&, int, unsigned int* outCaps, audiokit::SpeakerMode* outMode) override
    {
        *outCaps = 0;
        *outMode = panelMode;
        return Failing("GetDriverCaps") ? failCode : 0;
    }
    int SetSpeakerMode(audiokit::System& system, audiokit::SpeakerMode mode) override
    {
        // Lists refused requests too, so a test can read the whole sequence of modes that were
        // tried.
        speakerModes.push_back(mode);
        if (Failing("SetSpeakerMode"))
            return failCode;
        // Checked after failStep: a step named there answers failCode for any mode, while this
        // list answers kErrInvalidParam for its own modes alone.
        for (int refused : refusedSpeakerModes)
            if (refused == mode)
                return audiokit::kErrInvalidParam;
        return AudioKitCalls::SetSpeakerMode(system, mode);
    }
    int SetDSPBufferSize(audiokit::System& system, unsigned int length, int count) override
    {
        return Failing("SetDSPBufferSize") ? failCode : AudioKitCalls::SetDSPBufferSize(system, length, count);
    }
    int Init(audiokit::System& system, int maxChannels, unsigned int flags, void* record) override
    {
        // Stored before the outcome is decided, so flags and channel count can be checked even
        // when Init is made to fail.
        initFlags = flags;
        initChannels = maxChannels;
        return Failing("Init") ? failCode : AudioKitCalls::Init(system, maxChannels, flags, record);
    }
    int SetStreamBufferSize(audiokit::System& system, unsigned int size, audiokit::TimeUnit unit) override
    {
        return Failing("SetStreamBufferSize") ? failCode : AudioKitCalls::SetStreamBufferSize(system, size, unit);
    }
    int SetCallback(audiokit::System& system, audiokit::SystemCallback callback) override
    {
        return Failing("SetCallback") ? failCode : AudioKitCalls::SetCallback(system, callback);
    }
    int Set3DRolloffCallback(audiokit::System& system, audiokit::RolloffCallback callback) override
    {
        return Failing("Set3DRolloffCallback") ? failCode : AudioKitCalls::Set3DRolloffCallback(system, callback);
    }
    int GetMasterChannelGroup(audiokit::System& system, audiokit::ChannelGroup** outGroup) override
    {
        return Failing("GetMasterChannelGroup") ? failCode : AudioKitCalls::GetMasterChannelGroup(system, outGroup);
    }
    int CreateChannelGroup(audiokit::System& system, const char* name, audiokit::ChannelGroup** outGroup) override
    {
        return Failing("CreateChannelGroup") ? failCode : AudioKitCalls::CreateChannelGroup(system, name, outGroup);
    }
    // Unit calls, in order: "create 3", "param 0 5000", "bypass 1".
    std::vector<std::string> unitCalls;
    // Appears in both lists: "create 3" in unitCalls and the plain step name in calls. The unit
    // entry is made even if the creation then fails.
    int CreateDSPByType(audiokit::System& system, int type, audiokit::DSP** outUnit) override
    {
        unitCalls.push_back("create " + std::to_string(type));
        return Failing("CreateDSPByType") ? failCode : AudioKitCalls::CreateDSPByType(system, type, outUnit);
    }
    int SetDSPParameter(audiokit::DSP& unit, int index, float value) override
    {
        char text[64];
        // %g drops trailing zeros, so 5000.0f gives "param 0 5000" and 0.5f gives "param 0 0.5".
        // Expected strings in tests must use that form.
        std::snprintf(text, sizeof(text), "param %d %g", index, double(value));
        unitCalls.push_back(text);
        return AudioKitCalls::SetDSPParameter(unit, index, value);
    }
    int SetDSPBypass(audiokit::DSP& unit, bool bypass) override
    {
        unitCalls.push_back(bypass ? "bypass 1" : "bypass 0");
        return AudioKitCalls::SetDSPBypass(unit, bypass);
    }
    int CreateReverb(audiokit::System& system, audiokit::Reverb** outReverb) override
    {
        unitCalls.push_back("create reverb");
        return Failing("CreateReverb") ? failCode : AudioKitCalls::CreateReverb(system, outReverb);
    }
    int UpdateSystem(audiokit::System& system) override
    {
        // Shares the list with the unit calls, so a test can see whether a unit was changed before
        // or after an update.
        unitCalls.push_back("update");
        return AudioKitCalls::UpdateSystem(system);
    }
    int AddGroup(audiokit::ChannelGroup& parent, audiokit::ChannelGroup* child) override
    {
        // Zeroed so that a name that is not filled in reads as empty text instead of stray bytes.
        char parentName[32] = {};
        char childName[32] = {};
        parent.getName(parentName, sizeof(parentName));
        // The child is used before the failure check, so it must not be null even when the step is
        // set to fail.
        child->getName(childName, sizeof(childName));
        groupLinks.push_back(std::string(parentName) + " > " + childName);
        return Failing("AddGroup") ? failCode : AudioKitCalls::AddGroup(parent, child);
    }
};

class AudioTest : public testing::Test
{
protected:
    // Order matters: the audio registrar and the class callbacks must be in place before
    // InitializeClasses, and the message table is built once the classes exist. The kit calls go
    // in last, before a test can make a manager.
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        ResetModuleRegistration();
        SetModuleRegistrar(kAudioModule, &RegisterAudioModule);
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        RegisterExtraClasses();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        GetManagerContext().InitializeClassIDs();
        AudioManager::SetKitCalls(&kit);
    }
    // Stand-ins of other modules' classes, registered before the class tree is built.
    virtual void RegisterExtraClasses() {}
    void TearDown() override
    {
        // Objects go before the class tree: clips first, then the manager, then whatever else is
        // left. The manager is deleted while the kit calls still point at this fixture, so its
        // shutdown also passes through them.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::AudioClip, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        if (manager != nullptr)
        {
            // The slot is emptied first so that it does not point at a deleted manager.
            GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
            DeleteObjectNow(manager);
        }
        manager = nullptr;
        AudioManager::SetKitCalls(nullptr);
        AudioManager::SetCaptureSettings({});
        // The vector still holds pointers to the deleted clips; without this they could be deleted
        // a second time in the sweep below.
        live.clear();
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        CleanupClasses();
        CleanupObjectSystem();
        ResetModuleRegistration();
        DestroyMessageHandlerTable();
    }

    // A manager in slot 3 with its defaults; its kit is not started.
    AudioManager& NewManager()
    {
        // The fixture keeps the pointer and deletes the manager in TearDown, so a test must not
        // delete it itself.
        manager = static_cast<AudioManager*>(
            Object::CreateFromClassID(ClassIDs::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        GetManagerContext().SetManager(kAudioManagerSlot, manager);
        return *manager;
    }
    // A manager whose kit runs on the no-sound output.
    AudioManager& StartedManager()
    {
        AudioManager& started = NewManager();
        // Must come before OnAfterLoad, which starts the kit with the setting it finds.
        started.SetDisableAudio(true);
        started.OnAfterLoad(0);
        // A failed expectation does not stop the test, so the manager is returned even if its kit
        // is not running.
        EXPECT_TRUE(started.IsKitRunning());
        return started;
    }
    // Builds a clip whose data is the string's bytes. The copy goes by length, so zero bytes
    // inside the string are kept. TearDown deletes the clip if the test has not.
    static AudioClip& NewClip(const std::string& bytes, int32_t loadMode, int32_t type = 0, const char* name = "clip")
    {
        auto* clip = static_cast<AudioClip*>(
            Object::CreateFromClassID(ClassIDs::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(name);
        clip->SetLoadMode(loadMode);
        clip->SetType(type);
        clip->SetAudioData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return *clip;
    }

    // The manager calls through a pointer to this member, which TearDown withdraws before the
    // fixture is destroyed.
    StandInKitCalls kit;
    AudioManager* manager = nullptr;
};
