// AudioSourceTests: sources and listeners over a running kit on the capture output: play, one-shots, pause and
// resume, the setters and their ranges, the rolloff the mixer asks for, scheduled starts, the velocity modes and
// which listener the kit hears.
#include "audio/tests/AudioTestFixture.h"

#include <unistd.h>

#include <cmath>
#include <limits>

#include "audio/AudioHooks.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "kits/audio/Channel.h"
#include "kits/audio/tests/AudioTestSupport.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
double gClockSeconds = 0.0;
// Frames per second as the audio code sees them: a move between two updates times this value is
// the measured velocity, so 30 stands for frames of 1/30 s.
float gInverseDeltaTime = 30.0f;
Vector3f gBodyVelocity(0.0f, 0.0f, 0.0f);

double TestClock(void*)
{
    return gClockSeconds;
}

float TestInverseDeltaTime()
{
    return gInverseDeltaTime;
}

// A stand-in for the physics module's body: only its class matters to audio.
class StandInBody : public Component
{
public:
    StandInBody(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::Rigidbody; }
};

// Gives one shared velocity for whichever body is asked about, so a test can tell a velocity taken
// from physics from one measured by movement, but not one body from another.
class StandInPhysics : public IPhysics
{
public:
    Vector3f GetVelocity(Rigidbody&) override { return gBodyVelocity; }
};

// Every test starts with a running manager on the capture output, where time passes only when the
// test moves gClockSeconds and updates the manager. Positions and start clocks can therefore be
// compared as exact frame numbers.
class AudioSourceTest : public AudioTest
{
protected:
    // Lets AddComponent create a StandInBody when asked for the Rigidbody class, so the tests need
    // no physics module.
    void RegisterExtraClasses() override
    {
        ClassRegistry::AddClass(ClassIDs::Rigidbody, ClassIDs::Component, "Rigidbody", sizeof(StandInBody),
                                &ProduceObject<StandInBody>, false);
    }
    void SetUp() override
    {
        AudioTest::SetUp();
        SetAudioPlayerHooks({&TestInverseDeltaTime});
        SetPhysicsInterface(&physics);
        // These globals outlive a test, so values left by an earlier one are put back before the
        // manager starts and reads the clock.
        gClockSeconds = 0.0;
        gInverseDeltaTime = 30.0f;
        gBodyVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        capturePath = testing::TempDir() + "audio-source-" + std::to_string(getpid()) + ".wav";
        // Must come before OnAfterLoad, which starts the kit and picks the output; set later, the
        // settings would miss this start.
        AudioManager::SetCaptureSettings({capturePath, &TestClock, nullptr});
        AudioManager& audio = NewManager();
        audio.SetDSPBufferSize(512);
        audio.OnAfterLoad(0);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the manager without checking it again.
        ASSERT_TRUE(audio.IsKitRunning());
    }
    void TearDown() override
    {
        // The interface points at a member of this fixture, so it is withdrawn before the fixture
        // goes away.
        SetPhysicsInterface(nullptr);
        SetAudioPlayerHooks({});
        AudioTest::TearDown();
        // Closing the kit writes the capture, so the file is removed after the base class has torn
        // down, not before.
        std::remove(capturePath.c_str());
    }

    // Mixes frames more and runs the manager's update.
    void Advance(uint64_t frames)
    {
        // Time adds up in seconds, while the mixer works in whole 512-frame buffers. The clock can
        // thus end beyond the sum of the requests: 3000 frames asked for leave it at 3072.
        gClockSeconds += double(frames) / 44100.0;
        manager->Update();
    }

    // A 440 Hz sine at half amplitude, one second long by default, which outlasts the short
    // advances in most tests. Name, rate and length are parameters for those that need a clip to
    // end or to run at another rate.
    AudioClip& ToneClip(uint32_t rate = 44100, size_t frames = 44100, const char* name = "tone")
    {
        const std::string wav = audiokit_test::MonoWav16(audiokit_test::Sine(frames, 440.0, 0.5, rate), rate);
        AudioClip& clip = NewClip(wav, kAudioClipDecompressOnLoad, 20, name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns a reference.
        EXPECT_TRUE(clip.CreateFMODSound());
        return clip;
    }

    // The position is local, which is also the world position until a test gives the object a
    // parent.
    static GameObject& NewObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform"});
        gameObject->FindTransform()->SetLocalPosition(position);
        return *gameObject;
    }

    // Joined (with no clip yet, so nothing plays on awake), then given the clip and played when asked.
    static AudioSource& NewSource(GameObject& gameObject, AudioClip* clip, bool play = true)
    {
        auto* source =
            static_cast<AudioSource*>(AddComponent(gameObject, ClassIDs::AudioSource, nullptr, nullptr));
        source->SetEnabled(true);
        source->SetClip(clip);
        if (play)
            source->Play();
        return *source;
    }

    // A new listener becomes the active one when it is enabled, so the order of these calls
    // decides which one the kit hears.
    static AudioListener& NewListener(GameObject& gameObject)
    {
        auto* listener =
            static_cast<AudioListener*>(AddComponent(gameObject, ClassIDs::AudioListener, nullptr, nullptr));
        listener->SetEnabled(true);
        return *listener;
    }

    // Takes the handle by value: it names a channel in the kit, and a copy refers to the same one.
    // The -1 start value cannot be mistaken for a real volume.
    static float VolumeOf(audiokit::Channel channel)
    {
        float volume = -1.0f;
        EXPECT_EQ(channel.getVolume(&volume), audiokit::kOk);
        return volume;
    }

    // Counts frames of the sound, not of the mixer. The two run at the same pace for a 44100 Hz
    // clip at pitch 1, but not for the 22050 Hz one.
    static unsigned int PositionOf(audiokit::Channel channel)
    {
        unsigned int position = 0;
        channel.getPosition(&position, audiokit::kTimeUnitPcm);
        return position;
    }

    static uint64_t StartClockOf(audiokit::Channel channel)
    {
        unsigned int high = 0;
        unsigned int low = 0;
        EXPECT_EQ(channel.getDelay(audiokit::kDelayDspClockStart, &high, &low), audiokit::kOk);
        // The kit hands the 64-bit clock over in two halves. The high one is widened before the
        // shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5 give
        // 4294967301.
        return (uint64_t(high) << 32) | low;
    }

    // Asks the kit and not the component, so it shows what was really sent. The null arguments
    // skip the attributes that are not wanted.
    audiokit::Vector ListenerPosition() const
    {
        audiokit::Vector position;
        manager->GetSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
        return position;
    }

    audiokit::Vector ListenerVelocity() const
    {
        audiokit::Vector velocity;
        manager->GetSystem()->get3DListenerAttributes(0, nullptr, &velocity, nullptr, nullptr);
        return velocity;
    }

    StandInPhysics physics;
    std::string capturePath;
};

// A curve as stored: key count, each key's time, value, in and out slopes, then the two wrap modes.
void StoredCurve(StoredBytes& out, std::initializer_list<std::pair<float, float>> keys)
{
    // A curve takes 4 bytes for the count, 16 for each key and 8 for the wrap modes, so a curve of
    // one key is 28 bytes long.
    out.Int(int32_t(keys.size()));
    for (const auto& [time, value] : keys)
        out.Float(time).Float(value).Float(0.0f).Float(0.0f);
    out.Int(kCurveWrapClamp).Int(kCurveWrapClamp);
}

TEST_F(AudioSourceTest, StoredFormFollowsTheFieldTable)
{
    // No clip and no play: the test is about bytes alone, and reading the form replaces the values
    // the source was created with.
    AudioSource& source = NewSource(NewObject("Speaker"), nullptr, false);
    StoredBytes stored;
    stored.Int(0).Int(0).Byte(0).Align();        // the game object reference, m_Enabled
    stored.Int(0).Int(0);                        // m_audioClip
    stored.Byte(0).Align();                      // m_PlayOnAwake
    stored.Float(0.75f).Float(-1.5f);            // m_Volume, m_Pitch
    // Two one-byte flags share one alignment, which pads them to 4 bytes. Aligning after each flag
    // would shift everything that follows.
    stored.Byte(1).Byte(1).Align();              // Loop, Mute
    // Read back below as priority 7, Doppler level 2.5, maximum distance 40, pan -0.25 and linear
    // rolloff.
    stored.Int(7).Float(2.5f).Float(3.0f).Float(40.0f).Float(-0.25f).Int(kRolloffLinear);
    stored.Byte(1).Byte(0).Byte(1).Align();      // BypassEffects, BypassListenerEffects, BypassReverbZones
    // Three keys here and one in each of the next two, so the key count shows that the rolloff
    // curve is the first curve in the form.
    StoredCurve(stored, {{0.0f, 0.5f}, {0.5f, 0.25f}, {1.0f, 0.0f}});
    StoredCurve(stored, {{0.0f, 0.0f}});
    StoredCurve(stored, {{0.0f, 0.5f}});
    ASSERT_EQ(ReadStoredForm(source, stored.bytes), stored.bytes.size());
    EXPECT_EQ(source.GetVolume(), 0.75f);
    EXPECT_EQ(source.GetPitch(), -1.5f);
    EXPECT_TRUE(source.GetLoop());
    EXPECT_EQ(source.GetPriority(), 7);
    EXPECT_EQ(source.GetDopplerLevel(), 2.5f);
    EXPECT_EQ(source.GetMaxDistance(), 40.0f);
    EXPECT_EQ(source.GetPan2D(), -0.25f);
    EXPECT_EQ(source.GetRolloffMode(), kRolloffLinear);
    EXPECT_EQ(source.GetRolloffCurve().GetKeyCount(), 3);
    // Writing everything back also covers the fields that have no check of their own above, such
    // as the bypass flags and the other curves.
    EXPECT_EQ(WriteStoredForm(source), stored.bytes);
    const std::string tree = DumpStoredTypeTree(source);
    // 0x800 marks the plain field, 0x4000 the alignment after it.
    EXPECT_NE(tree.find("  m_PlayOnAwake bool 1 0x4800\n"), std::string::npos) << tree;
}

TEST_F(AudioSourceTest, PlayNeedsAnEnabledSourceOnAnActiveObject)
{
    AudioClip& clip = ToneClip();
    // The clip is there from the beginning, so the refusal below can be due to nothing but the
    // disabled state.
    AudioSource& source = NewSource(NewObject("Speaker"), &clip, false);
    source.SetEnabled(false);
    LogCapture log;
    source.Play();
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 1);
    EXPECT_TRUE(source.GetMainChannel().isNull());
    EXPECT_FALSE(source.IsPlaying());

    // Enabled again with play-on-awake it starts by itself.
    log.Clear();
    source.SetEnabled(true);
    EXPECT_FALSE(source.GetMainChannel().isNull());
    EXPECT_TRUE(source.IsPlaying());
    // The manager keeps lists of its sources; a source that started by itself has to be on the
    // active one, or updates and pauses would pass it by.
    EXPECT_TRUE(manager->IsSourceActive(source));
    EXPECT_EQ(log.Count("disabled"), 0);

    // A disabled project plays nothing and says nothing.
    source.Stop(true);
    // The Stop above has already cleared the channel, so one found after this Play could come from
    // nowhere else.
    manager->SetDisableAudio(true);
    source.Play();
    EXPECT_TRUE(source.GetMainChannel().isNull());
    EXPECT_FALSE(manager->IsSourceActive(source));
}

TEST_F(AudioSourceTest, PauseKeepsThePlaceAndPlayResumesWithoutRestarting)
{
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(NewObject("Speaker"), &clip);
    ASSERT_TRUE(source.IsPlaying());
    // A copy of the handle, kept to prove later that resuming uses the same channel and does not
    // start another.
    const audiokit::Channel first = source.GetMainChannel();
    Advance(2048);
    const unsigned int placeAtPause = PositionOf(first);
    ASSERT_GE(placeAtPause, 2048u);

    manager->SetPause(true);
    // Pausing moves the source from the active list to the paused one, and SetPause(false) moves
    // it back, as the check after the resume shows.
    EXPECT_TRUE(manager->IsSourcePaused(source));
    bool channelPaused = false;
    // Wrapped in a fresh Channel because the saved handle is const; the copy still speaks for the
    // same channel.
    ASSERT_EQ(audiokit::Channel(first).getPaused(&channelPaused), audiokit::kOk);
    EXPECT_TRUE(channelPaused);
    // The mixer clock goes on for these 4096 frames, so an unchanged position shows that the
    // channel itself is held and not that time stood still.
    Advance(4096);
    EXPECT_EQ(PositionOf(first), placeAtPause) << "nothing mixed while paused";

    // Play while the manager holds the channel: the same channel, still paused, at the same place.
    source.Play();
    // A new channel here would lose the place, and an unpaused one would sound in the middle of
    // the manager's pause.
    EXPECT_EQ(source.GetMainChannel(), first);
    ASSERT_EQ(audiokit::Channel(first).getPaused(&channelPaused), audiokit::kOk);
    EXPECT_TRUE(channelPaused);

    // Resuming plays on from there.
    manager->SetPause(false);
    EXPECT_TRUE(manager->IsSourceActive(source));
    EXPECT_EQ(source.GetMainChannel(), first);
    // Resuming moves nothing by itself; the position changes when the next Advance mixes.
    EXPECT_EQ(PositionOf(first), placeAtPause);
    Advance(1024);
    EXPECT_GT(PositionOf(first), placeAtPause);
}

TEST_F(AudioSourceTest, SecondPlayRestartsTheMainChannelAndKeepsOneShots)
{
    AudioClip& clip = ToneClip();
    // Half a second long, so it is still sounding after the 1024 frames below and can end only by
    // being stopped.
    AudioClip& shot = ToneClip(44100, 22050, "shot");
    AudioSource& source = NewSource(NewObject("Speaker"), &clip);
    const audiokit::Channel first = source.GetMainChannel();
    source.PlayOneShot(shot, 1.0f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    const audiokit::Channel oneShot = source.GetOneShotChannel(0);
    Advance(1024);

    source.Play();
    // Play while already playing gives up the old channel and takes a new one. The one-shot has a
    // channel of its own and must come through untouched.
    EXPECT_NE(source.GetMainChannel(), first);
    EXPECT_TRUE(audiokit_test::Gone(first));
    // Nothing has been mixed since the restart, so the position is exactly 0.
    EXPECT_EQ(PositionOf(source.GetMainChannel()), 0u);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_FALSE(audiokit_test::Gone(oneShot));

    // Stop(true) ends both and the source leaves the lists.
    source.Stop(true);
    EXPECT_TRUE(audiokit_test::Gone(oneShot));
    // The argument true takes the one-shots down along with the main channel, and a source with no
    // channels left has no place on the manager's lists.
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_FALSE(manager->IsSourceActive(source));
}

TEST_F(AudioSourceTest, OneShotsPlayAtTheSourceVolumeTimesTheirScale)
{
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(NewObject("Speaker"), &clip);
    source.SetVolume(0.8f);
    source.PlayOneShot(clip, 0.5f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    // 0.8 x 0.5 = 0.4 for the one-shot, while the main channel has the plain 0.8.
    EXPECT_FLOAT_EQ(VolumeOf(source.GetOneShotChannel(0)), 0.4f);
    EXPECT_FLOAT_EQ(VolumeOf(source.GetMainChannel()), 0.8f);
    source.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(VolumeOf(source.GetMainChannel()), 0.5f);
    // The scale is remembered for each one-shot and applied to the new volume: 0.5 x 0.5 = 0.25.
    // Without it, the one-shot would jump to the main channel's 0.5.
    EXPECT_FLOAT_EQ(VolumeOf(source.GetOneShotChannel(0)), 0.25f);
    source.SetVolume(1.7f);
    // 1.7 is brought down to the upper end of the range, not refused.
    EXPECT_EQ(source.GetVolume(), 1.0f);
}

TEST_F(AudioSourceTest, SettersAndConsistencyKeepTheRanges)
{
    AudioSource& source = NewSource(NewObject("Speaker"), nullptr, false);
    source.SetMinDistance(3.0f);
    // A maximum of 2 below the minimum of 3 becomes 3. The setter allows equal distances; the
    // strict order comes from CheckConsistency below.
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 3.0f) << "raised to the minimum by the setter";

    // Stored values out of range, as a file may hold them.
    AudioSource& stored = NewSource(NewObject("Stored"), nullptr, false);
    stored.SetMinDistance(4.0f);
    // Equal distances pass the setter, but CheckConsistency has to lift the maximum by 0.000001 so
    // that the range between them is not empty.
    stored.SetMaxDistance(4.0f);
    stored.SetVolume(1.0f);
    stored.CheckConsistency();
    EXPECT_FLOAT_EQ(stored.GetMaxDistance(), 4.0f + 0.000001f);
    // EXPECT_FLOAT_EQ accepts values up to 4 float steps apart, and near 4 a step is about
    // 0.0000005, so an unchanged 4.0 would pass it. This strict comparison is what proves the
    // raise.
    EXPECT_GT(stored.GetMaxDistance(), stored.GetMinDistance());
    EXPECT_EQ(stored.GetPublishedRolloff().maxDistance, stored.GetMaxDistance()) << "the mixer's copy follows";

    // Reset puts the default curves back: rolloff (0, 1)-(1, 0), pan level 1.
    stored.Reset();
    ASSERT_EQ(stored.GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(stored.GetRolloffCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(stored.GetRolloffCurve().GetKey(1).time, 1.0f);
    EXPECT_EQ(stored.GetRolloffCurve().GetKey(1).value, 0.0f);
    ASSERT_EQ(stored.GetPanLevelCurve().GetKeyCount(), 1);
    EXPECT_EQ(stored.GetPanLevelCurve().GetKey(0).value, 1.0f);
    // A single key is kept to 0 to 1.
    AnimationCurve loud;
    // Three times the upper limit; after CheckConsistency the key reads 1.
    loud.AddKey(Keyframe(0.0f, 3.0f));
    stored.SetPanLevelCurve(loud);
    stored.CheckConsistency();
    EXPECT_EQ(stored.GetPanLevelCurve().GetKey(0).value, 1.0f);
}

TEST_F(AudioSourceTest, PitchSetsTheFrequencyAndRefusesNonFiniteValues)
{
    // A 22050 Hz clip: frequency = pitch x the sound's own rate.
    AudioClip& clip = ToneClip(22050, 22050);
    AudioSource& source = NewSource(NewObject("Speaker"), &clip);
    source.SetPitch(1.5f);
    float frequency = 0.0f;
    audiokit::Channel channel = source.GetMainChannel();
    ASSERT_EQ(channel.getFrequency(&frequency), audiokit::kOk);
    EXPECT_FLOAT_EQ(frequency, 1.5f * 22050.0f);

    struct Refusal
    {
        float pitch;
        const char* text;
    };
    // Both infinities share one message. NaN needs a row of its own, since it compares unequal to
    // everything and a test for infinity does not catch it.
    const Refusal refusals[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.text);
        LogCapture log;
        source.SetPitch(refusal.pitch);
        EXPECT_EQ(log.Count(refusal.text), 1);
        // A refused pitch leaves both sides as they were: the source still reports 1.5 and the
        // channel still runs at 33075 Hz.
        EXPECT_EQ(source.GetPitch(), 1.5f);
        ASSERT_EQ(channel.getFrequency(&frequency), audiokit::kOk);
        EXPECT_FLOAT_EQ(frequency, 1.5f * 22050.0f);
    }
}

TEST_F(AudioSourceTest, FinishedOrStolenChannelIsForgottenAtTheNextUpdate)
{
    // A 1024-frame clip, played once, ends inside the mix.
    AudioClip& clip = ToneClip(44100, 1024);
    // The clip is about 23 ms long and does not loop, so the 4096 frames below carry the mix well
    // past its end.
    AudioSource& source = NewSource(NewObject("Speaker"), &clip);
    ASSERT_TRUE(source.IsPlaying());
    Advance(4096);
    // The update inside Advance does the mixing; this second one comes when the channel has surely
    // ended, and it is the one that must clear the handle.
    manager->Update();
    EXPECT_TRUE(source.GetMainChannel().isNull());
    EXPECT_FALSE(source.IsPlaying());

    // A channel the kit gives to another play answers 36: the same.
    source.SetLoop(true);
    source.Play();
    // Stops the channel through a copied handle, so the source is not told. With looping on, it
    // could not have ended by itself.
    audiokit::Channel(source.GetMainChannel()).stop();
    // The source answers correctly at once, by asking the channel; the stale handle itself stays
    // until the next update drops it.
    EXPECT_FALSE(source.IsPlaying());
    manager->Update();
    EXPECT_TRUE(source.GetMainChannel().isNull());
}

TEST_F(AudioSourceTest, RolloffThroughTheCallback)
{
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(NewObject("Speaker"), &clip);
    // A one-shot shares the rolloff of the source that played it, so both of its channels are put
    // through each case.
    source.PlayOneShot(clip, 1.0f);
    const audiokit::Channel main = source.GetMainChannel();
    const audiokit::Channel oneShot = source.GetOneShotChannel(0);

    // The custom curve's keys (0, 1) and (1, 0) have flat tangents: at t the curve is 1 - (3t^2 - 2t^3).
    AnimationCurve ramp;
    ramp.AddKey(Keyframe(0.0f, 1.0f));
    ramp.AddKey(Keyframe(1.0f, 0.0f));
    // A constant 2, above the range of a gain, to show that the callback limits its answer to 1.
    AnimationCurve loud;
    loud.AddKey(Keyframe(0.0f, 2.0f));
    loud.AddKey(Keyframe(1.0f, 2.0f));
    struct Case
    {
        const char* name;
        int32_t mode;
        float minDistance;
        float maxDistance;
        float rolloffScale;
        // Null for the built-in modes, which do not use the curve.
        const AnimationCurve* curve;
        float distance;
        float gain;
    };
    // Worked by hand: logarithmic gain is minimum / distance, 1 / 4 = 0.25, and is held at 1
    // inside the minimum, which also covers the division at distance 0. Linear gain is (501 - 251)
    // / (501 - 1) = 0.5. The custom curve is read at distance / maximum, 100 / 400 = 0.25, which
    // gives 0.84375.
    const Case cases[] = {
        {"logarithmic at 4", kRolloffLogarithmic, 1.0f, 500.0f, 1.0f, nullptr, 4.0f, 0.25f},
        {"logarithmic inside the minimum", kRolloffLogarithmic, 1.0f, 500.0f, 1.0f, nullptr, 0.5f, 1.0f},
        {"logarithmic at 0", kRolloffLogarithmic, 1.0f, 500.0f, 1.0f, nullptr, 0.0f, 1.0f},
        // Scale 2 stretches beyond the minimum: d' = 1 + 2 (4 - 1) = 7.
        {"logarithmic scaled by 2", kRolloffLogarithmic, 1.0f, 500.0f, 2.0f, nullptr, 4.0f, 1.0f / 7.0f},
        {"linear halfway", kRolloffLinear, 1.0f, 501.0f, 1.0f, nullptr, 251.0f, 0.5f},
        {"linear beyond the maximum", kRolloffLinear, 1.0f, 501.0f, 1.0f, nullptr, 600.0f, 0.0f},
        {"custom at a quarter", kRolloffCustom, 1.0f, 400.0f, 1.0f, &ramp, 100.0f,
         1.0f - (3.0f * 0.0625f - 2.0f * 0.015625f)},
        {"custom above 1", kRolloffCustom, 1.0f, 400.0f, 1.0f, &loud, 100.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->SetRolloffScale(c.rolloffScale);
        // Puts the new scale through the same call that starts the kit. The speaker mode has not
        // changed, so there is no restart, and the two channel handles taken above stay valid for
        // all cases.
        manager->OnAfterLoad(0);
        source.SetRolloffMode(c.mode);
        // The minimum goes first, because SetMaxDistance raises its value to the minimum in force
        // at that moment.
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        if (c.curve != nullptr)
            source.SetRolloffCurve(*c.curve);
        // The callback is static and finds the source from the channel alone. The distance is
        // passed in directly, so neither a listener nor a 3D clip is needed.
        EXPECT_NEAR(AudioSource::RolloffCallback(main, c.distance), c.gain, 1e-6f);
        EXPECT_NEAR(AudioSource::RolloffCallback(oneShot, c.distance), c.gain, 1e-6f) << "a one-shot's source";
    }
    // A channel of no source is silent.
    EXPECT_EQ(AudioSource::RolloffCallback(audiokit::Channel(), 4.0f), 0.0f);
}

TEST_F(AudioSourceTest, ScheduledStartsOnTheMixerClock)
{
    AudioClip& clip = ToneClip();
    // 3000 / 512 is 5.86, so six buffers are mixed.
    Advance(3000);  // the mix stands at 3072 (whole 512-frame buffers)
    const uint64_t clock = manager->GetDSPClock();
    ASSERT_EQ(clock, 3072u);

    // Negative: a wait from the clock the next update reads. Positive: an absolute time on the pause-corrected
    // clock. Zero: now, no delay at all.
    AudioSource& wait = NewSource(NewObject("Wait"), &clip, false);
    AudioSource& absolute = NewSource(NewObject("Absolute"), &clip, false);
    AudioSource& now = NewSource(NewObject("Now"), &clip, false);
    wait.Play(-0.5);
    absolute.Play(2.0);
    now.Play(0.0);
    // A scheduled source waits on a list of its own until the next update, which reads the clock
    // once and sets the start of each channel.
    EXPECT_TRUE(manager->IsSourceScheduled(wait));
    manager->Update();
    EXPECT_FALSE(manager->IsSourceScheduled(wait));
    // 0.5 s is 22050 frames, counted from 3072: the start is frame 25122.
    EXPECT_EQ(StartClockOf(wait.GetMainChannel()), clock + 22050u);
    // 2 s from the zero of the clock, 88200 frames. Nothing has been paused yet, so the corrected
    // clock and the mixer's are the same.
    EXPECT_EQ(StartClockOf(absolute.GetMainChannel()), 88200u);
    EXPECT_EQ(StartClockOf(now.GetMainChannel()), 0u);
    EXPECT_TRUE(wait.HasScheduledStart());
    EXPECT_FALSE(now.HasScheduledStart());
    // A source that waits for its start already counts as playing, so callers do not take it for
    // finished.
    EXPECT_TRUE(wait.IsPlaying());

    // Paused for 2 seconds: the pending starts move 2 seconds of frames later, and a positive time afterwards
    // counts on the pause-corrected clock.
    manager->SetPause(true);
    Advance(88200);
    // Measured and not taken as 88200, because the mix moves in whole buffers and goes somewhat
    // further than was asked.
    const uint64_t pausedFrames = manager->GetDSPClock() - clock;
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedClock(), pausedFrames);
    // Without the shift, the mixer clock, which runs on during a pause, would have gone past both
    // starts, and the sources would sound right at the resume.
    EXPECT_EQ(StartClockOf(wait.GetMainChannel()), clock + 22050u + pausedFrames);
    EXPECT_EQ(StartClockOf(absolute.GetMainChannel()), 88200u + pausedFrames);
    AudioSource& late = NewSource(NewObject("Late"), &clip, false);
    late.Play(1.0);
    manager->Update();
    // 1 s on the corrected clock is 44100; adding the paused frames turns it into a time on the
    // mixer's own clock.
    EXPECT_EQ(StartClockOf(late.GetMainChannel()), 44100u + pausedFrames);
}

TEST_F(AudioSourceTest, WaitsBeyondTheMixerClockNeverStart)
{
    AudioClip& clip = ToneClip();
    Advance(1000);
    // None of these times fits a 64-bit frame count. Converting such a double to an integer is
    // undefined in C++, so the range has to be settled before the conversion, and NaN, which fails
    // every ordered comparison, has to end up on the same side.
    const struct
    {
        const char* name;
        double delaySeconds;
    } cases[] = {
        // A script's Play(ulong.MaxValue): 2^64 samples at 44100 Hz, 2^64 frames again at the mixer's 44100 Hz.
        {"Play(ulong.MaxValue)", -18446744073709551615.0 / 44100.0},
        {"a wait of 1e300 s", -1e300},
        {"an absolute time of 1e300 s", 1e300},
        {"an infinite wait", -std::numeric_limits<double>::infinity()},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
    };
    // Kept in the order of the cases, so that the index in the last loop finds the name for the
    // trace.
    std::vector<AudioSource*> sources;
    for (const auto& c : cases)
    {
        AudioSource& source = NewSource(NewObject(c.name), &clip, false);
        source.Play(c.delaySeconds);
        sources.push_back(&source);
    }
    // Turns the waits into start clocks; the pause that follows then meets starts that are already
    // set.
    manager->Update();
    // A pause adds its frames to every scheduled start; the clock's end stays the end.
    manager->SetPause(true);
    Advance(2048);
    manager->SetPause(false);
    Advance(4096);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Adding the paused frames must stop at the largest value. A plain sum would wrap round:
        // UINT64_MAX + 2048 is 2047, a time already past, and the sound would start at once.
        EXPECT_EQ(StartClockOf(sources[i]->GetMainChannel()), UINT64_MAX);
        EXPECT_EQ(PositionOf(sources[i]->GetMainChannel()), 0u) << "not one frame played";
    }
}

TEST_F(AudioSourceTest, ThreeDStateFollowsFixedStepsUnderARigidbody)
{
    AudioClip& clip = ToneClip();
    clip.Set3D(true);
    GameObject& parent = NewObject("Cart", Vector3f(1.0f, 0.0f, 0.0f));
    // The body is there before the source is created, because a source picks its update mode from
    // the bodies at or above its object.
    AddComponent(parent, ClassIDs::Rigidbody, nullptr, nullptr);
    GameObject& child = NewObject("Horn");
    // With a local position of zero, the child stands wherever the cart does, so its world x is 1
    // now and 5 after the move.
    child.FindTransform()->SetParent(parent.FindTransform(), 0);
    AudioSource& riding = NewSource(child, &clip);
    AudioSource& standing = NewSource(NewObject("Post", Vector3f(0.0f, 0.0f, 2.0f)), &clip);

    // Reads the position back from the kit's channel, so it shows what was last sent and not where
    // the object stands.
    auto positionOf = [](const AudioSource& source) {
        audiokit::Vector position;
        audiokit::Channel(source.GetMainChannel()).get3DAttributes(&position, nullptr);
        return position;
    };
    parent.FindTransform()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    standing.GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 3.0f));
    manager->Update();
    // Mode 1 sends position and velocity in FixedUpdate, mode 2 in Update. A body moves in fixed
    // steps, so sampling it once per frame would give uneven velocities.
    EXPECT_EQ(riding.GetVelocityUpdateMode(), 1);
    EXPECT_EQ(standing.GetVelocityUpdateMode(), 2);
    EXPECT_EQ(positionOf(riding).x, 1.0f) << "no frame update under a rigidbody";
    EXPECT_EQ(positionOf(standing).z, 3.0f);
    manager->FixedUpdate();
    EXPECT_EQ(positionOf(riding).x, 5.0f);

    // Without a body of its own the source measures its velocity: (3 - 2) x 30 along z.
    audiokit::Vector velocity;
    audiokit::Channel(standing.GetMainChannel()).get3DAttributes(nullptr, &velocity);
    EXPECT_FLOAT_EQ(velocity.z, 30.0f);
    // With one, the body's velocity, whatever the move.
    AudioSource& carried = NewSource(parent, &clip);
    gBodyVelocity = Vector3f(2.0f, 0.0f, -1.0f);
    // Measured by movement, the velocity would be (9 - 5) x 30 = 120 along x, so the expected 2
    // can come only from physics.
    parent.FindTransform()->SetLocalPosition(Vector3f(9.0f, 0.0f, 0.0f));
    manager->FixedUpdate();
    audiokit::Channel(carried.GetMainChannel()).get3DAttributes(nullptr, &velocity);
    EXPECT_EQ(velocity.x, 2.0f);
    EXPECT_EQ(velocity.z, -1.0f);
}

TEST_F(AudioSourceTest, ListenersReachTheKitNewestLastWithTheirVelocity)
{
    GameObject& first = NewObject("First", Vector3f(1.0f, 2.0f, 3.0f));
    AudioListener& firstListener = NewListener(first);
    manager->Update();
    EXPECT_EQ(ListenerPosition().x, 1.0f);
    // The first update has no earlier position to compare with. Measuring from the origin would
    // give 1 x 30 = 30 here and a burst of Doppler shift on every new listener.
    EXPECT_EQ(ListenerVelocity().x, 0.0f) << "a listener that did not move";
    EXPECT_EQ(ListenerVelocity().y, 0.0f);
    EXPECT_EQ(firstListener.GetVelocityUpdateMode(), 2);

    // A jump of 3 along x in a frame of 1/30 s: 90 along x.
    first.FindTransform()->SetLocalPosition(Vector3f(4.0f, 2.0f, 3.0f));
    manager->Update();
    EXPECT_FLOAT_EQ(ListenerVelocity().x, 90.0f);
    EXPECT_EQ(ListenerVelocity().y, 0.0f);
    EXPECT_EQ(ListenerVelocity().z, 0.0f);

    // A newer listener wins each update; disabling it hands the role back.
    GameObject& second = NewObject("Second", Vector3f(-6.0f, 0.0f, 0.0f));
    AudioListener& secondListener = NewListener(second);
    // The role changes as soon as the listener is enabled; the kit hears of it at the next update.
    EXPECT_EQ(manager->GetActiveListener(), &secondListener);
    manager->Update();
    EXPECT_EQ(ListenerPosition().x, -6.0f);
    secondListener.SetEnabled(false);
    // The older listener is still known to the manager, so it takes over without being enabled
    // again.
    EXPECT_EQ(manager->GetActiveListener(), &firstListener);
    manager->Update();
    EXPECT_EQ(ListenerPosition().x, 4.0f);

    // The mode is decided once: a body added later changes nothing.
    AddComponent(first, ClassIDs::Rigidbody, nullptr, nullptr);
    first.FindTransform()->SetLocalPosition(Vector3f(7.0f, 2.0f, 3.0f));
    manager->Update();
    // Under mode 1 the plain Update would not send the new position, so the 7 checked next
    // confirms that frame updates go on.
    EXPECT_EQ(firstListener.GetVelocityUpdateMode(), 2);
    EXPECT_EQ(ListenerPosition().x, 7.0f);
    // One under a body follows the fixed steps.
    GameObject& rider = NewObject("Rider", Vector3f(0.0f, 9.0f, 0.0f));
    // Here the body comes before the listener, which is why this one gets mode 1 while the first
    // kept mode 2.
    AddComponent(rider, ClassIDs::Rigidbody, nullptr, nullptr);
    AudioListener& riderListener = NewListener(rider);
    manager->Update();
    EXPECT_EQ(riderListener.GetVelocityUpdateMode(), 1);
    // The older listener does not step in between fixed steps either, so the kit keeps the last
    // position it was given.
    EXPECT_EQ(ListenerPosition().x, 7.0f) << "the newest sends only in fixed steps";
    manager->FixedUpdate();
    EXPECT_EQ(ListenerPosition().y, 9.0f);
}
} // namespace

namespace
{
TEST_F(AudioSourceTest, MixerReadsAPublishedRolloffWhileTheMainThreadChangesIt)
{
    // The mixer thread asks for the gain of this 3D channel in every block while the main thread keeps replacing
    // the curve and the distances; each answer comes from one whole published copy (the sanitizer builds check
    // that nothing freed or half-written is read).
    AudioClip& clip = ToneClip();
    clip.Set3D(true);
    // The listener stands at the origin, 50 away from the source. That lies inside the 100 to 104
    // range used below, so the mixer really reads the curve.
    NewListener(NewObject("Ears"));
    AudioSource& source = NewSource(NewObject("Speaker", Vector3f(0.0f, 0.0f, 50.0f)), &clip, false);
    // 200 rounds of 512 frames are 102400, about 2.3 s, more than twice the length of the clip;
    // without looping the channel would end on the way.
    source.SetLoop(true);
    source.SetRolloffMode(kRolloffCustom);
    source.Play();
    for (int round = 0; round < 200; ++round)
    {
        AnimationCurve curve;
        // From 2 to 8 keys, so the curve's storage changes size from round to round. At least two
        // are needed, as the key times are divided by keys - 1.
        const int keys = 2 + round % 7;
        for (int key = 0; key < keys; ++key)
            curve.AddKey(Keyframe(float(key) / float(keys - 1), float((key + round) % 3) * 0.5f));
        // Two separate publications in each round, curve and then distance, and the mixer may ask
        // in between: it then gets the new curve with the old distance, but each as a whole.
        source.SetRolloffCurve(curve);
        source.SetMaxDistance(100.0f + float(round % 5));
        // One buffer per round, so the mixer asks for the gain at least once between changes.
        Advance(512);
    }
    const AudioSourceRolloff& published = source.GetPublishedRolloff();
    EXPECT_EQ(published.mode, kRolloffCustom);
    // The last round is 199: 199 % 5 = 4 gives 104, and 199 % 7 = 3 gives 5 keys. Nothing of an
    // earlier round may be left in the published copy.
    EXPECT_EQ(published.maxDistance, 104.0f);
    EXPECT_EQ(published.curve.GetKeyCount(), 2 + 199 % 7);
    EXPECT_TRUE(source.IsPlaying());
}
} // namespace
