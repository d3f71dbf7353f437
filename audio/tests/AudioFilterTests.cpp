// AudioFilterTests: the six filter components over a running kit on the capture output: stored forms, clamps, the
// parameters they push and when, presets, the low-pass distance curve, the source's and the listener's chains, and
// what a chain does to the captured sound.
#include "audio/tests/AudioTestFixture.h"

#include <unistd.h>

#include <cmath>
#include <complex>

#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioSource.h"
#include "audio/ReverbPresets.h"
#include "kits/audio/DSP.h"
#include "kits/audio/tests/AudioTestSupport.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Capture time in seconds. It stands still until Advance moves it, so how far the output runs
// depends on the test and not on how fast the machine is.
double gClockSeconds = 0.0;

// The pointer argument is ignored because the time lives in a global. That global outlasts a
// single test, which is why SetUp sets it back to zero.
double TestClock(void*)
{
    return gClockSeconds;
}

class AudioFilterTest : public AudioTest
{
protected:
    // The clock and the capture settings are in place before the manager is made and OnAfterLoad
    // runs. From then on the kit is running, and every test may add sources and filters straight
    // away.
    void SetUp() override
    {
        AudioTest::SetUp();
        gClockSeconds = 0.0;
        // The process id keeps test processes that run at the same time from writing to the same
        // file.
        capturePath = testing::TempDir() + "audio-filter-" + std::to_string(getpid()) + ".wav";
        AudioManager::SetCaptureSettings({capturePath, &TestClock, nullptr});
        AudioManager& audio = NewManager();
        audio.OnAfterLoad(0);
        ASSERT_TRUE(audio.IsKitRunning());
    }
    void TearDown() override
    {
        // The base class tears down first, and the capture file is deleted only after that.
        AudioTest::TearDown();
        std::remove(capturePath.c_str());
    }

    // Moves the clock by a number of frames at 44100 per second, then updates the manager once.
    // Advance(1024) adds about 0.0232 seconds; Advance(44100) adds one second in a single step.
    void Advance(uint64_t frames)
    {
        gClockSeconds += double(frames) / 44100.0;
        manager->Update();
    }

    static GameObject& NewObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform"});
        gameObject->FindTransform()->SetLocalPosition(position);
        return *gameObject;
    }

    // Filters need a source or a listener on their game object.
    static GameObject& NewSpeaker(const char* name)
    {
        GameObject& gameObject = NewObject(name);
        Add<AudioSource>(gameObject, ClassIDs::AudioSource);
        return gameObject;
    }

    // The cast is not checked at run time, so classID must name T or a class derived from it. One
    // test uses this on purpose: it passes AudioFilter as T with the ID of each concrete filter.
    template <class T>
    static T& Add(GameObject& gameObject, int32_t classID)
    {
        std::string error;
        auto* component = static_cast<T*>(AddComponent(gameObject, classID, nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }

    static std::vector<audiokit::DSP*> Chain(audiokit::ChannelGroup* group) { return audiokit_test::GroupChain(group); }

    // Reads the value back from the kit's unit rather than from the component's field, so a field
    // that was changed but not yet sent shows up as a difference.
    static float Parameter(audiokit::DSP* unit, int index)
    {
        float value = -1.0f;
        EXPECT_EQ(unit->getParameter(index, &value), audiokit::kOk);
        return value;
    }

    static bool Bypassed(audiokit::DSP* unit)
    {
        bool bypass = false;
        EXPECT_EQ(unit->getBypass(&bypass), audiokit::kOk);
        return bypass;
    }

    // Hands over the recorded kit calls and leaves the log empty, so each call returns only what
    // happened since the one before. Tests also call it just to drop the calls made during their
    // setup.
    std::vector<std::string> TakeUnitCalls()
    {
        std::vector<std::string> calls;
        calls.swap(kit.unitCalls);
        return calls;
    }

    std::string capturePath;
};

using Calls = std::vector<std::string>;
} // namespace

// Builds the stored bytes by hand, reads them into a filter and writes them out again, so the
// layout is checked in both directions.
TEST_F(AudioFilterTest, LowPassStoredFormCarriesItsCurveAndVersionThree)
{
    auto& filter = Add<AudioLowPassFilter>(NewSpeaker("Muffled"), ClassIDs::AudioLowPassFilter);
    StoredBytes stored;
    stored.Int(0).Int(0).Byte(1).Align();   // the game object reference, m_Enabled
    stored.Float(1234.5f).Float(2.5f);      // m_CutoffFrequency, m_LowpassResonanceQ
    stored.Int(2);                          // two keys: time, value, in and out slopes
    stored.Float(0.0f).Float(0.25f).Float(0.0f).Float(0.0f);
    stored.Float(1.0f).Float(0.75f).Float(0.5f).Float(-0.5f);
    stored.Int(kCurveWrapClamp).Int(kCurveWrapPingPong);
    // The read must use up exactly the whole buffer. A field too many or too few in the layout
    // would change the count.
    ASSERT_EQ(ReadStoredForm(filter, stored.bytes), stored.bytes.size());
    EXPECT_EQ(filter.GetCutoffFrequency(), 1234.5f);
    EXPECT_EQ(filter.GetResonanceQ(), 2.5f);
    ASSERT_EQ(filter.GetCustomCurve().GetKeyCount(), 2);
    EXPECT_EQ(filter.GetCustomCurve().GetKey(1).value, 0.75f);
    // Comparing the bytes also covers what has no check of its own above, such as the key slopes
    // and the two wrap modes.
    EXPECT_EQ(WriteStoredForm(filter), stored.bytes);
    const std::string tree = DumpStoredTypeTree(filter);
    // A search from the end limited to position 0 can match only at the start, so this is a prefix
    // test on the tree's first line.
    EXPECT_EQ(tree.rfind("Base AudioLowPassFilter -1 0x8000 v3\n", 0), 0u) << tree;
    EXPECT_NE(tree.find("  m_CutoffFrequency float 4 0x0\n"), std::string::npos) << tree;
}

TEST_F(AudioFilterTest, StoredFormsFollowTheFieldTables)
{
    // Every field is four bytes after the Behaviour part, in the table's order.
    GameObject& owner = NewSpeaker("Effects");
    {
        auto& echo = Add<AudioEchoFilter>(owner, ClassIDs::AudioEchoFilter);
        StoredBytes stored;
        stored.Int(0).Int(0).Byte(0).Align();
        stored.Int(250).Float(0.25f).Float(0.75f).Float(0.5f);
        ASSERT_EQ(ReadStoredForm(echo, stored.bytes), stored.bytes.size());
        EXPECT_EQ(echo.m_Delay, 250u);
        EXPECT_EQ(echo.m_WetMix, 0.75f);
        EXPECT_EQ(echo.m_DryMix, 0.5f);
        EXPECT_EQ(WriteStoredForm(echo), stored.bytes);
    }
    {
        auto& reverb = Add<AudioReverbFilter>(owner, ClassIDs::AudioReverbFilter);
        StoredBytes stored;
        stored.Int(0).Int(0).Byte(1).Align();
        // Gives the fields the values -1 to -15, so each value tells its place in the stored
        // order: the fourth field must read -4. Reading does not clamp, as all these negative
        // values are written back unchanged below.
        for (int i = 0; i < 15; ++i)
            stored.Float(-float(i + 1));
        stored.Int(9);
        ASSERT_EQ(ReadStoredForm(reverb, stored.bytes), stored.bytes.size());
        EXPECT_EQ(reverb.m_DryLevel, -1.0f);
        EXPECT_EQ(reverb.m_RoomRolloff, -4.0f);
        EXPECT_EQ(reverb.m_LFReference, -14.0f);
        EXPECT_EQ(reverb.m_ReflectionsDelay, -15.0f); // stored after the LF reference
        EXPECT_EQ(reverb.m_ReverbPreset, 9);
        EXPECT_EQ(WriteStoredForm(reverb), stored.bytes);
    }
}

// Sets fields directly to values outside their ranges and calls CheckConsistency by hand. Writing
// a field does not clamp it; the limits apply only once the check runs.
TEST_F(AudioFilterTest, ConsistencyClampsEveryField)
{
    GameObject& owner = NewSpeaker("Clamped");
    auto& echo = Add<AudioEchoFilter>(owner, ClassIDs::AudioEchoFilter);
    // Pairs of stored and held delay, with limits 10 and 5000. The value 0x80000000 ends at 10 and
    // not at 5000: it is treated as a signed number, where it is negative and so below the lower
    // limit.
    const std::pair<uint32_t, uint32_t> delays[] = {{3, 10}, {9000, 5000}, {0x80000000u, 10}, {700, 700}};
    for (const auto& [stored, held] : delays)
    {
        echo.m_Delay = stored;
        echo.CheckConsistency();
        EXPECT_EQ(echo.m_Delay, held) << stored;
    }
    echo.m_DecayRatio = 1.5f;
    echo.m_WetMix = -0.5f;
    echo.CheckConsistency();
    EXPECT_EQ(echo.m_DecayRatio, 1.0f);
    EXPECT_EQ(echo.m_WetMix, 0.0f);

    auto& chorus = Add<AudioChorusFilter>(owner, ClassIDs::AudioChorusFilter);
    chorus.m_Delay = 0.0f;
    chorus.m_Rate = 25.0f;
    chorus.m_WetMix2 = 2.0f;
    chorus.CheckConsistency();
    EXPECT_FLOAT_EQ(chorus.m_Delay, 0.1f);
    EXPECT_EQ(chorus.m_Rate, 20.0f);
    EXPECT_EQ(chorus.m_WetMix2, 1.0f);

    auto& reverb = Add<AudioReverbFilter>(owner, ClassIDs::AudioReverbFilter);
    reverb.m_DecayTime = 50.0f;
    reverb.m_ReverbLevel = 3000.0f;
    reverb.m_Room = 10.0f;
    reverb.m_HFReference = 1.0f;
    reverb.CheckConsistency();
    EXPECT_EQ(reverb.m_DecayTime, 20.0f);
    EXPECT_EQ(reverb.m_ReverbLevel, 2000.0f);
    EXPECT_EQ(reverb.m_Room, 0.0f);
    EXPECT_EQ(reverb.m_HFReference, 20.0f);

    // A low-pass without keys gets one at its first check, from its clamped cutoff.
    auto& lowPass = Add<AudioLowPassFilter>(owner, ClassIDs::AudioLowPassFilter);
    // Empties the curve, so that the check has to make a key of its own.
    lowPass.GetCustomCurve() = AnimationCurve();
    lowPass.SetCutoffFrequency(30000.0f);
    lowPass.SetResonanceQ(0.5f);
    lowPass.CheckConsistency();
    EXPECT_EQ(lowPass.GetCutoffFrequency(), 22000.0f);
    EXPECT_EQ(lowPass.GetResonanceQ(), 1.0f);
    ASSERT_EQ(lowPass.GetCustomCurve().GetKeyCount(), 1);
    // The key holds 1 - cutoff / 22000. The cutoff is clamped from 30000 to 22000 first, which
    // gives 1 - 1 = 0; taken from the unclamped value it would be about -0.36.
    EXPECT_EQ(lowPass.GetCustomCurve().GetKey(0).value, 0.0f);
    lowPass.Reset();
    ASSERT_EQ(lowPass.GetCustomCurve().GetKeyCount(), 1);
    // Reset brings the cutoff back to 5000, so the new key is 1 - 5000 / 22000, about 0.773.
    EXPECT_FLOAT_EQ(lowPass.GetCustomCurve().GetKey(0).value, 1.0f - 5000.0f / 22000.0f);
}

// Checks the recorded kit calls for each filter class with its default fields, both when it joins
// and when it is switched off and on again.
TEST_F(AudioFilterTest, JoiningMakesTheUnitAndSendsParametersInIndexOrder)
{
    struct Case
    {
        int32_t classID;
        Calls calls; // the creation, then the parameters
    };
    // The parameter numbers are the kit's own indices, and the values are the defaults of a newly
    // added component. Echo goes from 1 to 3 because it sends nothing for index 2.
    const Case cases[] = {
        {ClassIDs::AudioLowPassFilter, {"create 3", "param 0 5000", "param 1 1"}},
        {ClassIDs::AudioHighPassFilter, {"create 5", "param 0 5000", "param 1 1"}},
        {ClassIDs::AudioEchoFilter, {"create 6", "param 0 500", "param 1 0.5", "param 3 1", "param 4 1"}},
        {ClassIDs::AudioDistortionFilter, {"create 8", "param 0 0.5"}},
        {ClassIDs::AudioChorusFilter,
         {"create 12", "param 0 0.5", "param 1 0.5", "param 2 0.5", "param 3 0.5", "param 4 40", "param 5 0.8",
          "param 6 0.03"}},
        {ClassIDs::AudioReverbFilter,
         {"create 17", "param 0 0", "param 1 0", "param 2 0", "param 3 1", "param 4 0.5", "param 5 -10000",
          "param 6 0", "param 7 0", "param 8 0.04", "param 9 100", "param 10 100", "param 11 5000", "param 12 0",
          "param 13 250"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        GameObject& owner = NewSpeaker("Filtered");
        // Drops whatever was recorded while the speaker was made, so the next log begins with the
        // filter joining.
        TakeUnitCalls();
        auto& filter = Add<AudioFilter>(owner, c.classID);
        // Joining made the unit first.
        const Calls joined = TakeUnitCalls();
        ASSERT_FALSE(joined.empty());
        // Only the first call is compared here. The full parameter list is checked below, when the
        // filter is enabled again.
        EXPECT_EQ(joined.front(), c.calls.front());
        ASSERT_NE(filter.GetDSP(), nullptr);
        EXPECT_FALSE(Bypassed(filter.GetDSP()));
        // Leaving bypasses; joining again sends every parameter in index order, then lifts the bypass.
        filter.SetEnabled(false);
        EXPECT_EQ(TakeUnitCalls(), (Calls{"bypass 1"}));
        filter.SetEnabled(true);
        // The creation is left out because the unit survives being disabled. For distortion the
        // expected calls are "param 0 0.5" and then "bypass 0".
        Calls expected(c.calls.begin() + 1, c.calls.end());
        expected.push_back("bypass 0");
        EXPECT_EQ(TakeUnitCalls(), expected);
    }
    // Echo's parameter 2 keeps the kit's value.
    auto& echo = Add<AudioEchoFilter>(NewSpeaker("Echo"), ClassIDs::AudioEchoFilter);
    EXPECT_EQ(Parameter(echo.GetDSP(), 2), 0.0f);
}

TEST_F(AudioFilterTest, DisabledFilterStaysBypassedAndEnablingSendsFieldsBeforeTheBypassLifts)
{
    GameObject& owner = NewObject("Speaker");
    auto& source = Add<AudioSource>(owner, ClassIDs::AudioSource);
    auto& distortion = Add<AudioDistortionFilter>(owner, ClassIDs::AudioDistortionFilter);
    source.SetEnabled(true);
    distortion.SetEnabled(false);
    // Attaching is called directly, so the test needs neither a clip nor playback. The disabled
    // filter gets a unit as well, but a bypassed one.
    source.AttachFilters();
    audiokit::DSP* unit = distortion.GetDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(Bypassed(unit));

    // Writing the field while the filter is off sends nothing by itself; the new value goes out
    // when the filter is enabled. It has to go before the bypass lifts, or the unit would come
    // into the sound with its old level.
    distortion.m_DistortionLevel = 0.25f;
    TakeUnitCalls();
    distortion.SetEnabled(true);
    EXPECT_EQ(TakeUnitCalls(), (Calls{"param 0 0.25", "bypass 0"}));
    EXPECT_EQ(distortion.GetDSP(), unit); // the same unit, in its place
    distortion.SetEnabled(false);
    EXPECT_EQ(TakeUnitCalls(), (Calls{"bypass 1"}));
}

TEST_F(AudioFilterTest, ReverbPresetOverwritesItsFieldsButKeepsDryLevelAndReflectionsDelay)
{
    auto& reverb = Add<AudioReverbFilter>(NewSpeaker("Hall"), ClassIDs::AudioReverbFilter);
    // The dry level, the reflections delay and the rolloff must outlast the preset, while the room
    // level must be replaced by the row's value.
    reverb.m_DryLevel = -300.0f;
    reverb.m_ReflectionsDelay = 0.05f;
    reverb.m_RoomRolloff = 4.0f;
    reverb.m_Room = -5000.0f;
    reverb.m_ReverbPreset = 9;
    reverb.Update();
    const audiokit::ReverbProperties& row = GetReverbPreset(9);
    audiokit::DSP* unit = reverb.GetDSP();
    // The expected values in parameter index order. Indices 0 and 6 come from the filter's own
    // fields, the other twelve from the preset row. The rolloff is not among the fourteen.
    const float sent[14] = {-300.0f,          float(row.room),  float(row.roomHF), row.decayTime,
                            row.decayHFRatio, float(row.reflections), 0.05f,       float(row.reverb),
                            row.reverbDelay,  row.diffusion,    row.density,       row.hfReference,
                            float(row.roomLF), row.lfReference};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(Parameter(unit, i), sent[i]) << i;
    EXPECT_EQ(reverb.m_Room, float(row.room)); // the fields show the row
    EXPECT_EQ(reverb.m_RoomRolloff, 4.0f);

    // Outside 0 to 26 the stored fields are sent.
    for (const int32_t preset : {-1, 27, 40})
    {
        // Tries one value just below the table, one just past its end and one well past it. The
        // earlier update copied row 9 into the fields, so they are set anew before each push.
        reverb.m_ReverbPreset = preset;
        reverb.m_Room = -4321.0f;
        reverb.m_DecayTime = 7.5f;
        reverb.Update();
        EXPECT_EQ(Parameter(unit, 1), -4321.0f) << preset;
        EXPECT_EQ(Parameter(unit, 3), 7.5f) << preset;
    }
}

// The curve is read at the distance relative to the source's maximum distance, and its level then
// sets the cutoff, from 22000 Hz at level 0 down to 10 Hz at level 1.
TEST_F(AudioFilterTest, LowPassCurveOfTwoKeysDrivesTheCutoffFromTheSourcesDistance)
{
    GameObject& listenerObject = NewObject("Ears", Vector3f(0.0f, 0.0f, 0.0f));
    Add<AudioListener>(listenerObject, ClassIDs::AudioListener).SetEnabled(true);
    const std::string wav = audiokit_test::MonoWav16(audiokit_test::Sine(44100, 440.0, 0.5));
    AudioClip& clip = NewClip(wav, kAudioClipDecompressOnLoad, 20, "tone");
    ASSERT_TRUE(clip.CreateFMODSound());

    struct Case
    {
        float distance;
        bool twoKeys;
        float cutoff;
    };
    // Maximum distance 10; keys (0, 1) and (1, 0): at the listener the level is 1 (10 Hz), from the maximum on 0
    // (22000 Hz). One key leaves the stored 5000 Hz.
    const Case cases[] = {{0.0f, true, 10.0f}, {25.0f, true, 22000.0f}, {0.0f, false, 5000.0f}};
    // The second speaker stands at 2.5 times the maximum distance, beyond the last key, and still
    // gets that key's level of 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        GameObject& owner = NewObject("Speaker", Vector3f(c.distance, 0.0f, 0.0f));
        auto& source = Add<AudioSource>(owner, ClassIDs::AudioSource);
        auto& lowPass = Add<AudioLowPassFilter>(owner, ClassIDs::AudioLowPassFilter);
        if (c.twoKeys)
        {
            AnimationCurve curve;
            curve.AddKey(Keyframe(0.0f, 1.0f));
            curve.AddKey(Keyframe(1.0f, 0.0f));
            // Skipped in the third case, so the filter keeps the curve it was added with. That
            // speaker also stands at distance 0, where two keys would give 10 Hz, so the 5000
            // shows that the curve had no say.
            lowPass.GetCustomCurve() = curve;
        }
        source.SetMaxDistance(10.0f);
        source.SetEnabled(true);
        source.SetClip(&clip);
        source.Play();
        // The cutoff is checked only after a manager update has run with the source playing.
        Advance(1024);
        EXPECT_FLOAT_EQ(lowPass.GetCutoffFrequency(), c.cutoff);
        // The getter and the kit's unit must agree: the curve's result shows on the component and
        // is also sent.
        EXPECT_FLOAT_EQ(Parameter(lowPass.GetDSP(), 0), c.cutoff);
        // Stops this speaker, so it does not go on playing during the next case.
        source.Stop(true);
    }
}

TEST_F(AudioFilterTest, SourceChainsItsFiltersInComponentOrderAndBypassEffectsDeactivatesThem)
{
    GameObject& owner = NewObject("Speaker");
    auto& source = Add<AudioSource>(owner, ClassIDs::AudioSource);
    auto& echo = Add<AudioEchoFilter>(owner, ClassIDs::AudioEchoFilter);
    auto& lowPass = Add<AudioLowPassFilter>(owner, ClassIDs::AudioLowPassFilter);
    auto& chorus = Add<AudioChorusFilter>(owner, ClassIDs::AudioChorusFilter);
    const std::string wav = audiokit_test::MonoWav16(audiokit_test::Sine(4410, 440.0, 0.5));
    AudioClip& clip = NewClip(wav, kAudioClipDecompressOnLoad, 20, "tone");
    ASSERT_TRUE(clip.CreateFMODSound());
    source.SetEnabled(true);
    source.SetClip(&clip);
    source.Play();
    audiokit::ChannelGroup* wet = source.GetWetGroup();
    ASSERT_NE(wet, nullptr);
    // Compares unit pointers in order, so a missing unit, an extra one or a swapped pair all fail.
    EXPECT_EQ(Chain(wet), (std::vector<audiokit::DSP*>{echo.GetDSP(), lowPass.GetDSP(), chorus.GetDSP()}));
    for (AudioFilter* filter : std::initializer_list<AudioFilter*>{&echo, &lowPass, &chorus})
    {
        // Starts at the opposite of the expected answer, so a call that succeeds without writing
        // its result cannot pass. The second loop starts at true for the same reason.
        bool active = false;
        ASSERT_EQ(filter->GetDSP()->getActive(&active), audiokit::kOk);
        EXPECT_TRUE(active);
    }

    source.Stop(true);
    EXPECT_TRUE(Chain(wet).empty()); // a stopped source takes its units out of the graph
    // Set while the source is stopped and checked after the next Play. It is the units' active
    // state that is tested here, which is separate from the bypass flag that disabling a filter
    // sets.
    source.SetBypassEffects(true);
    source.Play();
    for (AudioFilter* filter : std::initializer_list<AudioFilter*>{&echo, &lowPass, &chorus})
    {
        bool active = true;
        ASSERT_EQ(filter->GetDSP()->getActive(&active), audiokit::kOk);
        EXPECT_FALSE(active);
    }
}

// Nothing is played and no frame is advanced: the units must be in the group as soon as the
// components are added.
TEST_F(AudioFilterTest, ListenerFiltersJoinIgnoreVolumeInComponentOrderAtOnce)
{
    GameObject& ears = NewObject("Ears");
    auto& listener = Add<AudioListener>(ears, ClassIDs::AudioListener);
    listener.SetEnabled(true);
    auto& distortion = Add<AudioDistortionFilter>(ears, ClassIDs::AudioDistortionFilter);
    audiokit::ChannelGroup* group = manager->GetChannelGroupFXIgnoreVolume();
    EXPECT_EQ(Chain(group), (std::vector<audiokit::DSP*>{distortion.GetDSP()}));
    // Added at run time: after the ones already there.
    auto& echo = Add<AudioEchoFilter>(ears, ClassIDs::AudioEchoFilter);
    EXPECT_EQ(Chain(group), (std::vector<audiokit::DSP*>{distortion.GetDSP(), echo.GetDSP()}));
    // Disabled, it keeps its place, bypassed.
    distortion.SetEnabled(false);
    EXPECT_EQ(Chain(group).size(), 2u);
    EXPECT_TRUE(Bypassed(distortion.GetDSP()));
}

TEST_F(AudioFilterTest, KitRestartMakesEveryUnitAgainWithItsFields)
{
    GameObject& ears = NewObject("Ears");
    Add<AudioListener>(ears, ClassIDs::AudioListener).SetEnabled(true);
    auto& highPass = Add<AudioHighPassFilter>(ears, ClassIDs::AudioHighPassFilter);
    // Both values differ from the defaults of 5000 and 1, so a unit remade without the component's
    // fields would show.
    highPass.m_CutoffFrequency = 750.0f;
    highPass.m_HighpassResonanceQ = 3.0f;
    highPass.Update();
    // Disabled before the restart, so the new unit has to take over the bypass as well as the
    // parameters.
    highPass.SetEnabled(false);
    manager->RestartFMOD();
    ASSERT_TRUE(manager->IsKitRunning());
    // Fetched after the restart, because a unit pointer taken earlier would belong to the kit's
    // previous run.
    audiokit::DSP* unit = highPass.GetDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Chain(manager->GetChannelGroupFXIgnoreVolume()), (std::vector<audiokit::DSP*>{unit}));
    EXPECT_EQ(Parameter(unit, 0), 750.0f);
    EXPECT_EQ(Parameter(unit, 1), 3.0f);
    EXPECT_TRUE(Bypassed(unit));
}

TEST_F(AudioFilterTest, CapturedSineIsScaledByTheLowPassGainAtItsFrequency)
{
    // A 1 kHz sine of amplitude 0.5 through a 500 Hz low-pass (Q 1): the steady amplitude is 0.5 x |H(1 kHz)|,
    // with the filter's documented coefficients; the mono source is centred, so each side has sqrt(1/2) of it.
    GameObject& owner = NewObject("Speaker");
    auto& source = Add<AudioSource>(owner, ClassIDs::AudioSource);
    auto& lowPass = Add<AudioLowPassFilter>(owner, ClassIDs::AudioLowPassFilter);
    lowPass.SetCutoffFrequency(500.0f);
    lowPass.Update();
    const size_t frames = 44100;
    const std::string wav = audiokit_test::MonoWav16(audiokit_test::Sine(frames, 1000.0, 0.5));
    AudioClip& clip = NewClip(wav, kAudioClipDecompressOnLoad, 20, "tone");
    ASSERT_TRUE(clip.CreateFMODSound());
    source.SetEnabled(true);
    source.SetClip(&clip);
    source.Play();
    // Renders the whole second of sound in one step, as the clock moves by 44100 frames.
    Advance(frames);
    unsigned int captured = 0;
    ASSERT_EQ(manager->GetSystem()->getCaptureLength(&captured), audiokit::kOk);
    ASSERT_GE(captured, frames);
    // Captured frames hold two floats, left then right, so index 2 * n below is the left sample of
    // frame n.
    std::vector<float> all(size_t(captured) * 2);
    ASSERT_EQ(manager->GetSystem()->readCapture(0, all.data(), captured), audiokit::kOk);
    double sum = 0.0;
    size_t count = 0;
    // Starting half a second in leaves out the filter's settling at the onset. The window ends at
    // frame 39690, inside the clip. Over whole periods the mean square of a sine is half its
    // squared amplitude, hence the factor 2 in the next step.
    for (size_t n = 22050; n < 22050 + 441 * 40; ++n, ++count) // 400 whole periods of 44.1 frames
        sum += double(all[2 * n]) * double(all[2 * n]);
    const double amplitude = std::sqrt(2.0 * sum / double(count));

    const double w = 2.0 * audiokit_test::kPi * 500.0 / 44100.0;
    // The general form is sin(w) / (2 Q). Q is 1 here, so it drops out; a test with another
    // resonance would have to divide by it.
    const double alpha = std::sin(w) / 2.0;
    const double c = std::cos(w);
    // One sample of delay at 1 kHz, as a point on the unit circle. Putting it into the filter's
    // transfer function gives the gain at that frequency.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * audiokit_test::kPi * 1000.0 / 44100.0);
    const std::complex<double> h = ((1.0 - c) / 2.0 + (1.0 - c) * z1 + (1.0 - c) / 2.0 * z1 * z1) /
                                   (1.0 + alpha - 2.0 * c * z1 + (1.0 - alpha) * z1 * z1);
    // The gain is about 0.277, so each side should show an amplitude near 0.5 x 0.277 x 0.707 =
    // 0.098. The comparison allows one percent of that.
    const double expected = 0.5 * std::abs(h) * std::sqrt(0.5);
    EXPECT_NEAR(amplitude, expected, 0.01 * expected);
}

namespace
{
// Returns what the zone's kit reverb holds, not what the zone's fields say. A zone without a
// reverb fails the expectation and gets a default record back, so the caller can go on.
audiokit::ReverbProperties SentEnvironment(AudioReverbZone& zone)
{
    audiokit::ReverbProperties sent;
    EXPECT_NE(zone.GetReverb(), nullptr);
    if (zone.GetReverb() != nullptr)
    {
        EXPECT_EQ(zone.GetReverb()->getProperties(&sent), audiokit::kOk);
    }
    return sent;
}

// Turns a record into bytes so that two can be compared whole, including members that no test
// names. Any padding in the record would be compared too.
std::vector<uint8_t> RecordBytes(const audiokit::ReverbProperties& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof(record));
}
} // namespace

TEST_F(AudioFilterTest, ReverbZoneStoredFormAndPresetLoading)
{
    auto& zone = Add<AudioReverbZone>(NewObject("Cave", Vector3f(2.0f, 0.0f, -3.0f)), ClassIDs::AudioReverbZone);
    StoredBytes stored;
    stored.Int(0).Int(0).Byte(1).Align();
    stored.Float(4.0f).Float(12.0f).Int(23);          // distances, preset 23
    // These values differ from row 23, so the test can tell the stored fields from the preset.
    // Reading alone keeps them, as the rolloff of 5 shows; it becomes 0 only once OnAfterLoad
    // applies the row.
    stored.Int(-500).Int(-600).Float(2.0f).Float(0.5f).Int(-700).Float(0.02f).Int(300).Float(0.03f);
    stored.Float(6000.0f).Float(5.0f).Float(90.0f).Float(80.0f).Float(300.0f).Int(-50);
    ASSERT_EQ(ReadStoredForm(zone, stored.bytes), stored.bytes.size());
    EXPECT_EQ(zone.m_MinDistance, 4.0f);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 5.0f);
    EXPECT_EQ(zone.m_RoomLF, -50);
    EXPECT_EQ(WriteStoredForm(zone), stored.bytes);

    // Loading puts row 23 into the fields and sends the row whole, modulation included.
    zone.OnAfterLoad(0);
    const audiokit::ReverbProperties& row = GetReverbPreset(23);
    EXPECT_EQ(zone.m_Room, row.room);
    EXPECT_EQ(zone.m_Reverb, 1700);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    const audiokit::ReverbProperties sent = SentEnvironment(zone);
    EXPECT_EQ(RecordBytes(sent), RecordBytes(row));
    // The stored form has no modulation values, so these two can only have come from the preset
    // row.
    EXPECT_FLOAT_EQ(sent.modulationTime, 1.18f);
    EXPECT_FLOAT_EQ(sent.modulationDepth, 0.348f);
    float minDistance = 0.0f, maxDistance = 0.0f;
    ASSERT_EQ(zone.GetReverb()->get3DAttributes(nullptr, &minDistance, &maxDistance), audiokit::kOk);
    EXPECT_EQ(minDistance, 4.0f);
    EXPECT_EQ(maxDistance, 12.0f);

    // A user preset sends the fields with environment -1 and flags 831.
    for (const int32_t preset : {27, 40, -1})
    {
        zone.m_ReverbPreset = preset;
        zone.m_Room = -1234;
        zone.m_DecayTime = 3.5f;
        // Sends the changed fields at once, without a frame update in between.
        zone.PushProperties();
        const audiokit::ReverbProperties user = SentEnvironment(zone);
        EXPECT_EQ(user.environment, -1) << preset;
        EXPECT_EQ(user.flags, 831u);
        EXPECT_EQ(user.room, -1234);
        EXPECT_EQ(user.decayTime, 3.5f);
        EXPECT_EQ(user.decayLFRatio, 1.0f);
    }
}

TEST_F(AudioFilterTest, ReverbZoneClampsAndReJoins)
{
    GameObject& hall = NewObject("Hall", Vector3f(2.0f, 0.0f, -3.0f));
    auto& zone = Add<AudioReverbZone>(hall, ClassIDs::AudioReverbZone);
    // Each entry holds the stored minimum and maximum, then the held ones. When the minimum is
    // larger, the maximum is raised to it: 10 and 3 become 10 and 10.
    const std::pair<std::pair<float, float>, std::pair<float, float>> distances[] = {
        {{-5.0f, 3.0f}, {0.0f, 3.0f}}, {{10.0f, 3.0f}, {10.0f, 10.0f}}, {{2.0f, 8.0f}, {2.0f, 8.0f}}};
    for (const auto& [stored, held] : distances)
    {
        zone.m_MinDistance = stored.first;
        zone.m_MaxDistance = stored.second;
        zone.CheckConsistency();
        EXPECT_EQ(zone.m_MinDistance, held.first);
        EXPECT_EQ(zone.m_MaxDistance, held.second);
    }
    zone.m_Room = 500;
    zone.m_HFReference = 10.0f;
    zone.m_LFReference = 5000.0f;
    zone.CheckConsistency();
    EXPECT_EQ(zone.m_Room, 0);
    EXPECT_EQ(zone.m_HFReference, 1000.0f);
    EXPECT_EQ(zone.m_LFReference, 1000.0f);

    ASSERT_TRUE(manager->IsReverbZoneListed(zone));
    audiokit::Reverb* reverb = zone.GetReverb();
    // Disabling only switches the kit's reverb off and takes the zone off the manager's list. The
    // reverb object itself stays and is used again below.
    zone.SetEnabled(false);
    bool active = true;
    ASSERT_EQ(reverb->getActive(&active), audiokit::kOk);
    EXPECT_FALSE(active);
    EXPECT_FALSE(manager->IsReverbZoneListed(zone));
    // Back on: the same reverb gets place, distances and environment again, with one kit update.
    zone.m_ReverbPreset = 27;
    zone.m_Reverb = -321;
    zone.m_MinDistance = 1.0f;
    // Cleared just before enabling, so the exact comparison below proves that switching the zone
    // on costs a single kit update.
    kit.unitCalls.clear();
    zone.SetEnabled(true);
    EXPECT_EQ(kit.unitCalls, (std::vector<std::string>{"update"}));
    EXPECT_EQ(zone.GetReverb(), reverb);
    ASSERT_EQ(reverb->getActive(&active), audiokit::kOk);
    EXPECT_TRUE(active);
    // The value was written while the zone was off, so finding it in the kit shows that enabling
    // sends the current fields.
    EXPECT_EQ(SentEnvironment(zone).reverb, -321);
    audiokit::Vector place;
    float minDistance = 0.0f;
    ASSERT_EQ(reverb->get3DAttributes(&place, &minDistance, nullptr), audiokit::kOk);
    EXPECT_EQ(minDistance, 1.0f);
    EXPECT_EQ(place.x, 2.0f);
    EXPECT_EQ(place.z, -3.0f);
    // The place follows the transform every frame.
    hall.FindTransform()->SetLocalPosition(Vector3f(-1.0f, 4.0f, 0.5f));
    Advance(1024);
    ASSERT_EQ(reverb->get3DAttributes(&place, nullptr, nullptr), audiokit::kOk);
    EXPECT_EQ(place.x, -1.0f);
    EXPECT_EQ(place.y, 4.0f);

    // After a kit restart a new reverb carries the zone.
    manager->RestartFMOD();
    // The reverb is asked for again here; the pointer held from before the restart must not be
    // used any more.
    ASSERT_NE(zone.GetReverb(), nullptr);
    EXPECT_EQ(SentEnvironment(zone).reverb, -321);
}

TEST_F(AudioFilterTest, SourceWithoutAClipCannotPlayABuiltInFilter)
{
    GameObject& owner = NewObject("Silent");
    auto& source = Add<AudioSource>(owner, ClassIDs::AudioSource);
    source.SetEnabled(true);
    {
        // Lives only in this inner block, so the capture made after the echo is added counts its
        // own messages and none from this first Play.
        LogCapture log;
        source.Play();
        EXPECT_EQ(log.Count("Only custom filters can be played"), 0); // no filter, nothing to say
    }
    Add<AudioEchoFilter>(owner, ClassIDs::AudioEchoFilter);
    LogCapture log;
    source.Play();
    // The message ends with the name of the source's game object, so the text depends on the name
    // given above. One Play must log it exactly once.
    EXPECT_EQ(log.Count("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                        "audiosource (Silent)."),
              1);
    EXPECT_FALSE(source.IsPlaying());
}
