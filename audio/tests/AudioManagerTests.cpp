// Tests of AudioManager: its stored form, the start-up sequence over a stand-in for drivers and refusals, the
// channel-group tree, restarts for a new speaker mode, and the paused clock.
#include "audio/tests/AudioTestFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "core/CommandLine.h"
#include "kits/audio/Result.h"
#include "kits/audio/tests/AudioTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "tests/support/LogCapture.h"

namespace
{
// Expected messages are built from the kit's own text for a code, so a change of wording in the
// kit does not break the checks on the manager's log lines.
std::string KitText(int code)
{
    return AudioKitErrorText(code);
}

// Each stored value differs from what Reset leaves (0.5 against 1, 340 against 347, 5 against 2
// and so on), so a field that is skipped on reading or mixed up with its neighbour shows up in one
// of the two byte comparisons.
TEST_F(AudioTest, ManagerStoredFormIsByteExact)
{
    AudioManager& audio = NewManager();
    // m_Volume, "Rolloff Scale", m_SpeedOfSound, "Doppler Factor", "Default Speaker Mode", m_DSPBufferSize,
    // m_DisableAudio: one byte, nothing after it.
    const std::vector<uint8_t> stored =
        StoredBytes().Float(0.5f).Float(2.0f).Float(340.0f).Float(0.25f).Int(5).Int(512).Byte(1).bytes;
    // The byte count is part of the check: six 4-byte fields and one byte make 25, and a reader
    // that expected padding after the last byte would not stop there.
    EXPECT_EQ(ReadStoredForm(audio, stored), stored.size());
    EXPECT_EQ(audio.GetVolume(), 0.5f);
    EXPECT_EQ(audio.GetDefaultSpeakerMode(), 5);
    EXPECT_EQ(WriteStoredForm(audio), stored);

    audio.Reset();
    EXPECT_EQ(WriteStoredForm(audio),
              StoredBytes().Float(1.0f).Float(1.0f).Float(347.0f).Float(1.0f).Int(2).Int(0).Byte(0).bytes);
    const std::string tree = DumpStoredTypeTree(audio);
    // The field names, spaces included, are part of the stored form, so renaming one in the tree
    // is a change of format. The flags matter too: m_Volume alone is expected with 0x800.
    EXPECT_NE(tree.find("m_Volume float 4 0x800\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Rolloff Scale float 4 0x0\n  m_SpeedOfSound float 4 0x0\n  Doppler Factor float 4 0x0\n"
                        "  Default Speaker Mode int 4 0x0\n  m_DSPBufferSize int 4 0x0\n  m_DisableAudio bool 1 0x0"),
              std::string::npos)
        << tree;
}

struct StartCase
{
    const char* name;
    int drivers;
    bool disableAudio;
    audiokit::SpeakerMode panelMode;
    int32_t projectMode;
    std::vector<int> refused;
    audiokit::OutputType expectOutput;
    std::vector<int> expectModes;   // every setSpeakerMode asked for, in order
    bool expectFallbackLine;
};

TEST_F(AudioTest, StartUpPicksOutputAndSpeakerMode)
{
    // The rows pin down the choice of mode. The lower of panel and project is asked for: mono (1)
    // against 5 gives 1, and 5.1 against 2 gives 2. Mode 7 is the exception and goes through
    // unchanged over a stereo panel. A refused 5 is followed by 2. The two silent rows still set a
    // speaker mode, although their output is the no-sound one.
    const StartCase cases[] = {
        {"no driver", 0, false, audiokit::kSpeakerModeStereo, 2, {}, audiokit::kOutputNoSound, {2}, false},
        {"audio disabled", 1, true, audiokit::kSpeakerModeStereo, 2, {}, audiokit::kOutputNoSound, {2}, false},
        {"a driver", 1, false, audiokit::kSpeakerModeStereo, 2, {}, audiokit::kOutputAutoDetect, {2}, false},
        {"panel below project", 1, false, audiokit::kSpeakerModeMono, 5, {}, audiokit::kOutputAutoDetect, {1}, false},
        {"project asks 7", 1, false, audiokit::kSpeakerModeStereo, 7, {}, audiokit::kOutputAutoDetect, {7}, false},
        {"panel above project", 1, false, audiokit::kSpeakerMode5Point1, 2, {}, audiokit::kOutputAutoDetect, {2},
         false},
        {"refused mode", 1, false, audiokit::kSpeakerMode7Point1, 5, {5}, audiokit::kOutputAutoDetect, {5, 2}, true},
    };
    for (const StartCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        kit = StandInKitCalls();
        kit.drivers = c.drivers;
        kit.panelMode = c.panelMode;
        kit.refusedSpeakerModes = c.refused;
        AudioManager& audio = NewManager();
        audio.SetDisableAudio(c.disableAudio);
        audio.SetDefaultSpeakerMode(c.projectMode);
        // Capturing starts after the setup, so the line count further down covers InitFMOD and
        // nothing before it.
        LogCapture log;
        EXPECT_TRUE(audio.InitFMOD());
        EXPECT_EQ(kit.outputs, std::vector<audiokit::OutputType>{c.expectOutput});
        EXPECT_EQ(kit.speakerModes, c.expectModes);
        EXPECT_EQ(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. "
                               "Falling back to stereo."),
                  c.expectFallbackLine);
        EXPECT_EQ(log.Lines().size(), c.expectFallbackLine ? 1u : 0u);
        // Once started, the project's mode counts as in effect whatever the driver gave.
        EXPECT_EQ(audio.GetSpeakerModeInEffect(), c.projectMode);
        EXPECT_EQ(kit.initChannels, 100);
        // The slot is emptied before the object goes, so the context does not keep a pointer to a
        // deleted manager. Clearing the fixture's own pointer leaves it ready for the next
        // NewManager.
        GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
        manager = nullptr;
    }
}

TEST_F(AudioTest, CommandLineReachesTheKit)
{
    static const char* const kWithOptions[] = {"tavix-player", "-fmoddebuglevel", "3", "-fmodprofiler"};
    static const char* const kPlain[] = {"tavix-player"};
    // The count includes the program name, as in argv: one name, two words for the debug level and
    // one for the profiler.
    SetCommandLine(4, kWithOptions);
    EXPECT_TRUE(NewManager().InitFMOD());
    // The command line outlives a single manager, so the plain one is put back as soon as the
    // start is over. The second start below relies on it as well.
    SetCommandLine(1, kPlain);
    EXPECT_EQ(kit.debugLevel, 3u);
    EXPECT_EQ(kit.initFlags, 0x20u);

    kit = StandInKitCalls();
    EXPECT_TRUE(manager->InitFMOD());
    EXPECT_EQ(kit.debugLevel, 0u);
    EXPECT_EQ(kit.initFlags, 0u);
}

struct FailCase
{
    const char* step;
    int drivers;
    // Set to 512 in the SetDSPBufferSize row alone; the other rows leave it at 0, the value Reset
    // gives.
    int32_t dspBufferSize;
    const char* message;
};

TEST_F(AudioTest, AFailingStepLogsItsMessageAndStops)
{
    // The SetOutput row has no drivers because its message belongs to the choice of the no-sound
    // output, which is what a start without drivers picks.
    const FailCase cases[] = {
        {"CreateSystem", 1, 0, "FMOD failed to initialize ... "},
        {"GetNumDrivers", 1, 0, "FMOD failed to get number of drivers ... "},
        {"SetOutput", 0, 0, "FMOD failed to initialize nosound device ... "},
        {"GetDriverCaps", 1, 0, "FMOD failed to get driver capabilities ... "},
        {"SetSpeakerMode", 1, 0, "FMOD failed to set speaker mode ... "},
        {"SetDSPBufferSize", 1, 512, "FMOD failed to set DSP Buffer size ... "},
        {"Init", 1, 0, "FMOD failed to initialize ... "},
        {"SetStreamBufferSize", 1, 0, "FMOD failed to initialize ... "},
        {"SetCallback", 1, 0, "FMOD failed to setup system callbacks ... "},
        {"Set3DRolloffCallback", 1, 0, "FMOD failed to setup channel callbacks ... "},
        {"CreateChannelGroup", 1, 0, "FMOD failed to setup channel groups ... "},
        {"AddGroup", 1, 0, "FMOD failed to setup channel groups ... "},
    };
    for (const FailCase& c : cases)
    {
        SCOPED_TRACE(c.step);
        kit = StandInKitCalls();
        kit.drivers = c.drivers;
        kit.failStep = c.step;
        // The code itself is arbitrary for most steps; what counts is that this same code comes
        // back in the log line, in GetLastErrorCode and in GetLastErrorText.
        kit.failCode = audiokit::kErrOutputInit;
        AudioManager& audio = NewManager();
        audio.SetDSPBufferSize(c.dspBufferSize);
        LogCapture log;
        EXPECT_FALSE(audio.InitFMOD());
        EXPECT_FALSE(audio.IsKitRunning());
        const std::string expected = std::string(c.message) + KitText(audiokit::kErrOutputInit);
        std::vector<std::string> errors = log.Texts();
        // A refused speaker mode says so before its fallback fails.
        if (std::string(c.step) == "SetSpeakerMode")
        {
            // Both requests fail here, the project's mode and then stereo. The first line is the
            // notice about falling back; dropping it leaves the one error that the common checks
            // below expect.
            ASSERT_EQ(errors.size(), 2u);
            errors.erase(errors.begin());
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
        EXPECT_EQ(audio.GetLastErrorCode(), audiokit::kErrOutputInit);
        EXPECT_EQ(audio.GetLastErrorText(), KitText(audiokit::kErrOutputInit));
        // Nothing after the failing step ran.
        EXPECT_EQ(kit.calls.back(), c.step);
        GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
        manager = nullptr;
    }
}

TEST_F(AudioTest, GroupTreeVolumesAndThreeDSettings)
{
    AudioManager& audio = NewManager();
    audio.SetDisableAudio(true);
    const std::vector<uint8_t> stored =
        StoredBytes().Float(0.25f).Float(3.0f).Float(347.0f).Float(0.5f).Int(2).Int(0).Byte(1).bytes;
    // The stored bytes replace the setting made just above, and their last byte keeps audio
    // disabled, so the kit comes up on the no-sound output.
    ReadStoredForm(audio, stored);
    audio.OnAfterLoad(0);
    ASSERT_TRUE(audio.IsKitRunning());
    // The order inside each string is parent, then child. The UseVol groups hang below the
    // IgnoreVol ones, so a volume set on an outer group would scale the inner one too. That is why
    // the manager's 0.25 must sit on the inner groups while the outer ones stay at 1.
    EXPECT_EQ(kit.groupLinks, (std::vector<std::string>{"master > FX_IgnoreVol", "FX_IgnoreVol > FX_UseVol",
                                                        "master > NoFX_IgnoreVol", "NoFX_IgnoreVol > NoFX_UseVol"}));
    // Starts at a value no group can report here, so a getVolume that writes nothing fails the
    // comparison.
    float volume = -1.0f;
    audio.GetChannelGroupFXUseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    audio.GetChannelGroupNoFXUseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    audio.GetChannelGroupFXIgnoreVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    audio.GetChannelGroupNoFXIgnoreVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    float doppler = 0.0f, distance = 0.0f, rolloff = 0.0f;
    audio.GetSystem()->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(doppler, 0.5f);
    // The distance factor has no stored field; 1 is expected whatever the bytes hold, while the
    // Doppler and rolloff factors come from them.
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 3.0f);
}

TEST_F(AudioTest, NewSpeakerModeRestartsTheKitAndRemakesClips)
{
    // Mono on the panel and 5 in the project make the requested mode (1) differ from the
    // project's, which is the situation where a careless comparison would restart the kit at every
    // pass.
    kit.drivers = 1;
    kit.panelMode = audiokit::kSpeakerModeMono;
    AudioManager& audio = NewManager();
    audio.SetDefaultSpeakerMode(5);
    audio.OnAfterLoad(0);
    ASSERT_TRUE(audio.IsKitRunning());
    // The driver gave mono, yet the project's mode counts as in effect: no restart on the next pass.
    audio.OnAfterLoad(0);
    // Each start calls Init once, so counting Init counts starts.
    EXPECT_EQ(std::count(kit.calls.begin(), kit.calls.end(), "Init"), 1);

    // 2205 frames at 22050 Hz last 0.1 s, the length checked after the restart.
    const std::string wav = audiokit_test::MonoWav16(std::vector<float>(2205, 0.25f), 22050);
    AudioClip& kept = NewClip(wav, kAudioClipCompressedInMemory, 0, "kept");   // a stream from memory keeps its bytes
    ASSERT_TRUE(kept.CreateFMODSound());
    ASSERT_TRUE(kept.HasAudioData());

    // Matrix stereo is taken as asked, whatever the driver's mode.
    audio.SetDefaultSpeakerMode(7);
    // The project now asks for 7 while 5 is in effect, so this pass closes and starts the kit
    // again: Init goes from 1 to 2.
    audio.OnAfterLoad(0);
    EXPECT_EQ(std::count(kit.calls.begin(), kit.calls.end(), "Init"), 2);
    EXPECT_EQ(kit.speakerModes, (std::vector<int>{1, 7}));
    EXPECT_EQ(audio.GetSpeakerModeInEffect(), 7);
    // Sounds belong to the kit system that made them, so the old one is gone after a restart. A
    // sound here means the clip was made anew from the bytes it kept.
    ASSERT_NE(kept.GetSound(), nullptr);
    EXPECT_NEAR(kept.GetLength(), 0.1f, 1e-6f);
    // With 7 asked for and 7 in effect, another pass must leave the kit alone.
    audio.OnAfterLoad(0);
    EXPECT_EQ(std::count(kit.calls.begin(), kit.calls.end(), "Init"), 2);
}

TEST_F(AudioTest, RestartRemakesClipsFromTheirBytesOrReloadsThemFromTheirFile)
{
    AudioManager& audio = StartedManager();
    const std::string wav = audiokit_test::MonoWav16(std::vector<float>(4410, -0.5f), 44100);
    const std::string path = testing::TempDir() + "audio-restart-" + std::to_string(getpid()) + ".assets";
    {
        // The clip exists in this block just long enough to be written under local ID 1, so the
        // one loaded later can come from nowhere but the file.
        AudioClip& stored = NewClip(wav, kAudioClipDecompressOnLoad, 0, "stored");
        AssetFileWriter writer;
        ASSERT_TRUE(writer.AddObject(stored, 1));
        ASSERT_TRUE(writer.WriteToFile(path));
        DeleteObjectNow(&stored);
    }
    // The manager has to exist before GetGlobal is used to turn the path and local ID into an
    // instance ID.
    CreatePersistentManager();
    const InstanceID id = PersistentManager::GetGlobal()->InstanceIDFromPathAndLocalID(path, 1);
    auto* loaded = static_cast<AudioClip*>(LoadObjectFromPersistentManager(id));
    ASSERT_NE(loaded, nullptr);
    // Loading made the sound and let the bytes go.
    ASSERT_NE(loaded->GetSound(), nullptr);
    // With no bytes left in the clip, the restart below has to go back to the file, whereas the
    // kept clip is rebuilt from memory. The two clips cover the two ways.
    EXPECT_FALSE(loaded->HasAudioData());
    AudioClip& kept = NewClip(wav, kAudioClipCompressedInMemory, 0, "kept");
    ASSERT_TRUE(kept.CreateFMODSound());

    audio.RestartFMOD();
    ASSERT_TRUE(audio.IsKitRunning());
    // The reload happens in place: the ID still leads to the same object, so pointers held
    // elsewhere stay valid over a restart.
    EXPECT_EQ(loaded, FindLoadedObject(id));
    ASSERT_NE(loaded->GetSound(), nullptr);
    EXPECT_NEAR(loaded->GetLength(), 0.1f, 1e-6f);
    EXPECT_FALSE(loaded->HasAudioData());
    ASSERT_NE(kept.GetSound(), nullptr);
    EXPECT_NEAR(kept.GetLength(), 0.1f, 1e-6f);

    // The loaded object goes before the persistent manager that it was loaded through.
    DeleteObjectNow(loaded);
    DestroyPersistentManager();
    std::remove(path.c_str());
}

// The capture sink's clock, set by the test.
double gTestClockSeconds = 0.0;
// The argument is unused; the settings pass a null pointer for it and the time comes from the
// global.
double TestClock(void*)
{
    return gTestClockSeconds;
}

TEST_F(AudioTest, PausesAddUpOnThePausedClockAndTheCaptureIsWritten)
{
    const std::string path = testing::TempDir() + "audio-pause-" + std::to_string(getpid()) + ".wav";
    gTestClockSeconds = 0.0;
    AudioManager::SetCaptureSettings({path, &TestClock, nullptr});
    AudioManager& audio = NewManager();
    // Buffers of 512 frames make both stops fall on whole buffers: 1536 is 3 x 512 and 2560 is 5 x
    // 512.
    audio.SetDSPBufferSize(512);
    audio.OnAfterLoad(0);
    ASSERT_TRUE(audio.IsKitRunning());
    EXPECT_EQ(kit.outputs, std::vector<audiokit::OutputType>{audiokit::kOutputCapture});

    // Paused from frame 0 to 1536, then from 1536 to 2560.
    audio.SetPause(true);
    gTestClockSeconds = 1536.0 / 44100.0;
    audio.Update();
    audio.SetPause(true);   // unchanged: no new pause starts
    audio.SetPause(false);
    // Had the repeated SetPause(true) begun a new pause at frame 1536, this pause would have
    // counted 0 frames instead of 1536.
    EXPECT_EQ(audio.GetPausedClock(), 1536u);
    audio.SetPause(true);
    gTestClockSeconds = 2560.0 / 44100.0;
    audio.Update();
    audio.SetPause(false);
    // The second pause adds 2560 - 1536 = 1024 to the earlier 1536. The mixer clock runs on during
    // a pause, and as everything mixed so far fell into one, both clocks agree.
    EXPECT_EQ(audio.GetPausedClock(), 2560u);
    EXPECT_EQ(audio.GetDSPClock(), 2560u);

    // Closing the kit writes what it mixed: 2560 stereo 16-bit frames.
    audio.CloseFMOD();
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(file.good());
    // A 44-byte header, then 2 channels x 2 bytes for each of 2560 frames: 10284 bytes.
    EXPECT_EQ(static_cast<size_t>(file.tellg()), 44u + 2560u * 4u);
    // Removing the file here is also what gives the last check its meaning: a file found after the
    // second close would have been written by the disabled run.
    std::remove(path.c_str());

    // Audio disabled by the project: no capture, and the log says why.
    kit = StandInKitCalls();
    audio.SetDisableAudio(true);
    LogCapture log;
    audio.OnAfterLoad(0);
    ASSERT_TRUE(audio.IsKitRunning());
    EXPECT_EQ(kit.outputs, std::vector<audiokit::OutputType>{audiokit::kOutputNoSound});
    EXPECT_EQ(log.Count("Audio is disabled in the project's audio settings; nothing is captured to '" + path + "'"), 1);
    EXPECT_FALSE(audio.WriteCapture());
    audio.CloseFMOD();
    EXPECT_FALSE(std::ifstream(path).good());
}

// A clock without a file: the capture sink takes the device's place and paces the mix by the clock alone; the
// host's time moves nothing, and there is no file to write.
TEST_F(AudioTest, AClockWithoutAFilePacesTheMixAndWritesNothing)
{
    gTestClockSeconds = 0.0;
    AudioManager::SetCaptureSettings({std::string(), &TestClock, nullptr});
    AudioManager& audio = NewManager();
    audio.SetDSPBufferSize(512);
    LogCapture log;
    audio.OnAfterLoad(0);
    ASSERT_TRUE(audio.IsKitRunning());
    EXPECT_EQ(kit.outputs, std::vector<audiokit::OutputType>{audiokit::kOutputCapture});
    gTestClockSeconds = 1536.0 / 44100.0;
    audio.Update();
    // 100 ms of host time would be 4410 frames, over eight buffers, so a mix paced by the host
    // would clearly leave 1536.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    audio.Update();
    EXPECT_EQ(audio.GetDSPClock(), 1536u);
    EXPECT_FALSE(audio.WriteCapture());
    audio.CloseFMOD();
    // The capture begins before the start, so the whole run, the refused WriteCapture included,
    // must stay silent in the log.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}
} // namespace
