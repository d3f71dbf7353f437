// Script audio filters: script components with OnAudioFilterRead in a source's chain, in the listener's group and
// as a source's own sound, over a kit mixing into the capture sink on its mixer thread. Expected samples come from
// the clip's constant level, the centre pan's sqrt(1/2) and each script's own arithmetic.
// The kit's headers first: its ErrorString function meets the engine's log macro of that name otherwise.
#include "kits/audio/Channel.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/DSP.h"
#include "kits/audio/System.h"
#include "player/tests/script/AudioScriptFixture.h"

#include "scripting/ForeignThreadAttachment.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MonoBehaviour.h"

#include "audio/AudioCustomFilter.h"
#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace audio_filter_test {

// What the scripts saw, written on the mixer thread.
inline std::atomic<int32_t> gBlocks{0};
// Counts floats, not frames: a stereo block of 1024 frames gives 2048. These values are atomic
// because the mixer thread writes them while the test thread reads them.
inline std::atomic<int32_t> gLastLength{0};
inline std::atomic<int32_t> gLastChannels{0};
// The array passed with the first block; a later block with another array sets gArrayChanged,
// which stays set until the next SetUp.
inline std::atomic<void*> gFirstArray{nullptr};
inline std::atomic<bool> gArrayChanged{false};

// Called first by the filters that use it, so a block is counted even when the filter throws
// afterwards.
void Record(ravlex::ArrayOf<float>* data, int32_t channels)
{
    gBlocks.fetch_add(1);
    gLastLength.store(data->Length());
    gLastChannels.store(channels);
    // The exchange succeeds for the first block alone, when gFirstArray is still null. Later it
    // fails and loads the stored pointer into expected, which must then equal data.
    void* expected = nullptr;
    if (!gFirstArray.compare_exchange_strong(expected, data) && expected != data)
        gArrayChanged.store(true);
}

// Scales channel 0 by m_Left and every other channel by m_Right.
struct ChannelScaler : TavixEngine::MonoBehaviour {
    // The default factors of 1 pass the sound through unchanged.
    float m_Left = 1.0f;
    float m_Right = 1.0f;
    void OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t channels)
    {
        Record(data, channels);
        // Samples are interleaved: in stereo, i = 0, 2, 4 belong to the left side and 1, 3, 5 to
        // the right.
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] *= i % channels == 0 ? m_Left : m_Right;
    }
};

// Zeroes its array, then throws: the block must pass as it came.
struct ThrowingFilter : TavixEngine::MonoBehaviour {
    void OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t channels)
    {
        Record(data, channels);
        // Zeroed before the throw, so if the changed array were used after all, silence would give
        // it away.
        for (float& sample : *data)
            sample = 0.0f;
        ravlex::Raise<ravlex::InvalidOperationException>("the filter failed");
    }
};

// A square wave of 100 frames a period, +0.5 for the first 50, on every channel.
struct SquareWave : TavixEngine::MonoBehaviour {
    // Kept between blocks, so the wave runs on across block borders: after 1024 frames the next
    // block starts at 1024 % 100 = 24 within its period.
    int32_t m_Frame = 0;
    void OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t channels)
    {
        // Steps by whole frames; the bound keeps a last partial frame from being written past the
        // end of the array.
        for (int32_t i = 0; i + channels <= data->Length(); i += channels, ++m_Frame)
            for (int32_t c = 0; c < channels; ++c)
                (*data)[i + c] = m_Frame % 100 < 50 ? 0.5f : -0.5f;
    }
};

// No OnAudioFilterRead.
struct PlainScript : TavixEngine::MonoBehaviour {
    void Update() {}
};

} // namespace audio_filter_test

// Registers the class with the script runtime. OnAudioFilterRead is registered under that name as
// a method, and its presence is what gives a script an audio filter, as the PlainScript test
// shows.
RAVLEX_DECLARE_CLASS(audio_filter_test::ChannelScaler)
RAVLEX_DEFINE_CLASS(audio_filter_test::ChannelScaler, "Assembly-CSharp.dll", "Game", "ChannelScaler")
{
    using T = audio_filter_test::ChannelScaler;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Left", &T::m_Left, ravlex::FieldAttributes::Public);
    b.Field("m_Right", &T::m_Right, ravlex::FieldAttributes::Public);
    b.Method("OnAudioFilterRead", &T::OnAudioFilterRead);
}

RAVLEX_DECLARE_CLASS(audio_filter_test::ThrowingFilter)
RAVLEX_DEFINE_CLASS(audio_filter_test::ThrowingFilter, "Assembly-CSharp.dll", "Game", "ThrowingFilter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnAudioFilterRead", &audio_filter_test::ThrowingFilter::OnAudioFilterRead);
}

RAVLEX_DECLARE_CLASS(audio_filter_test::SquareWave)
RAVLEX_DEFINE_CLASS(audio_filter_test::SquareWave, "Assembly-CSharp.dll", "Game", "SquareWave")
{
    using T = audio_filter_test::SquareWave;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Frame", &T::m_Frame, ravlex::FieldAttributes::Private);
    b.Method("OnAudioFilterRead", &T::OnAudioFilterRead);
}

// Registered with Update alone, so a lookup of OnAudioFilterRead finds nothing in it.
RAVLEX_DECLARE_CLASS(audio_filter_test::PlainScript)
RAVLEX_DEFINE_CLASS(audio_filter_test::PlainScript, "Assembly-CSharp.dll", "Game", "PlainScript")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Update", &audio_filter_test::PlainScript::Update);
}

namespace {

using namespace audio_filter_test;

constexpr unsigned int kBlockFrames = 1024; // the kit's default DSP buffer length
const float kCentre = std::sqrt(0.5f);      // a mono sound's gain on each side at the centre pan
constexpr char kNoSlotWarning[] = "OnAudioFilterRead skipped: every script thread slot is held by another thread";

// Fixture for scripts that filter sound. A test builds a speaker with a source and scripts, starts
// it, moves the fake clock on with Advance so that blocks are mixed into the capture sink, and
// checks the captured frames. ExpectFrames takes frame numbers, while Captured returns two floats
// a frame, so sizes are halved or doubled between them.
class AudioScriptFilterTest : public AudioScriptTest
{
protected:
    void SetUp() override
    {
        AudioScriptTest::SetUp();
        // The records are globals shared by all tests, so they start from zero here, before a
        // script has been added.
        gBlocks = 0;
        gLastLength = 0;
        gLastChannels = 0;
        gFirstArray = nullptr;
        gArrayChanged = false;
    }

    // The script class is needed when the component is a MonoBehaviour; for built-in components it
    // stays null.
    template <class T>
    static T& Add(::GameObject& owner, int32_t classID, ScriptingClassPtr scriptClass = nullptr)
    {
        std::string error;
        Component* component = ::AddComponent(owner, classID, scriptClass, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<T*>(component);
    }

    // Added as a game adds it: the other components hear of it.
    template <class S>
    static MonoBehaviour& AddFilterScript(::GameObject& owner)
    {
        return Add<MonoBehaviour>(owner, ClassIDs::MonoBehaviour, ravlex::ClassOf<S>());
    }

    template <class T>
    static T& Script(MonoBehaviour& component)
    {
        // The cast isn't checked: T must be the class the component was added with.
        return *static_cast<T*>(component.GetInstance());
    }

    // A clip holding one constant level, long enough for every test.
    ::AudioClip* Level(float level) { return Clip("Level", std::vector<float>(44100, level)); }

    ::GameObject& Speaker(const char* name = "Speaker")
    {
        return *MakeGameObject(name);
    }

    ::AudioSource& Source(::GameObject& owner, ::AudioClip* clip)
    {
        // The source is ready but silent until a test calls Play, so scripts can be added and set
        // up first.
        auto& source = Add<::AudioSource>(owner, ClassIDs::AudioSource);
        source.SetEnabled(true);
        source.SetClip(clip);
        return source;
    }

    void Advance(uint64_t frames)
    {
        // Time comes from the fixture's clock, not from waiting: 4 blocks are 4096 / 44100, about
        // 0.093 s, and the update then mixes up to that point.
        clockSeconds += double(frames) / 44100.0;
        audio->Update();
    }

    // Every captured frame so far, interleaved left and right.
    std::vector<float> Captured()
    {
        unsigned int frames = 0;
        EXPECT_EQ(audio->GetSystem()->getCaptureLength(&frames), audiokit::kOk);
        std::vector<float> all(size_t(frames) * 2);
        // Before the first mix there is nothing to read, and an empty vector is returned.
        if (frames != 0)
        {
            EXPECT_EQ(audio->GetSystem()->readCapture(0, all.data(), frames), audiokit::kOk);
        }
        return all;
    }

    // Every frame of [first, last) holds left and right, within 1e-6.
    void ExpectFrames(const std::vector<float>& captured, size_t first, size_t last, float left, float right)
    {
        // Returns from this helper when too little was captured, so the loop can't read past the
        // end.
        ASSERT_GE(captured.size(), last * 2);
        size_t wrong = 0;
        for (size_t n = first; n < last; ++n)
            if (std::fabs(captured[2 * n] - left) > 1e-6f || std::fabs(captured[2 * n + 1] - right) > 1e-6f)
            {
                // All wrong frames are counted but the first alone is described, since one fault
                // tends to spoil thousands of frames.
                if (wrong++ == 0)
                    ADD_FAILURE() << "frame " << n << ": " << captured[2 * n] << ", " << captured[2 * n + 1]
                                  << " instead of " << left << ", " << right;
            }
        EXPECT_EQ(wrong, 0u);
    }

    static std::vector<audiokit::DSP*> Chain(audiokit::ChannelGroup* group) { return audiokit_test::GroupChain(group); }

    static bool Bypassed(audiokit::DSP* unit)
    {
        bool bypass = false;
        EXPECT_EQ(unit->getBypass(&bypass), audiokit::kOk);
        return bypass;
    }

    // The decoded level of a 16-bit clip of constant level.
    static float Decoded(float level) { return audiokit_test::Quantized16({level})[0]; }

};

TEST_F(AudioScriptFilterTest, ScriptChangesEachInterleavedBlockOnTheMixerThread)
{
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, Level(0.5f));
    // The script is added after the source and before Play, so it is in the chain when the sound
    // starts.
    MonoBehaviour& component = AddFilterScript<ChannelScaler>(speaker);
    Script<ChannelScaler>(component).m_Left = 0.5f;
    Script<ChannelScaler>(component).m_Right = 0.25f;
    source.Play();
    Advance(4 * kBlockFrames);

    // A stereo block of 1024 frames: 2048 floats and 2, in the one preallocated array.
    EXPECT_GE(gBlocks.load(), 3);
    // 1024 frames of two channels give 2048 floats.
    EXPECT_EQ(gLastLength.load(), 2048);
    EXPECT_EQ(gLastChannels.load(), 2);
    ASSERT_NE(audio->GetScriptSampleBuffersIfMade(), nullptr);
    EXPECT_EQ(audio->GetScriptSampleBuffersIfMade()->GetFilterBufferLength(), 2048);
    // The array the script received is the manager's own filter buffer, so no new array was made
    // for a block.
    EXPECT_EQ(gFirstArray.load(), audio->GetScriptSampleBuffersIfMade()->GetFilterBuffer(2048));
    EXPECT_FALSE(gArrayChanged.load());

    // Channel 0 is the left side: each side carries its own factor.
    const float side = kCentre * Decoded(0.5f);
    // The first block is left out. With a level of about 0.5, side is about 0.354, so left should
    // be 0.177 and right 0.088.
    ExpectFrames(Captured(), kBlockFrames, 4 * kBlockFrames, 0.5f * side, 0.25f * side);
}

TEST_F(AudioScriptFilterTest, ZeroingSilencesTheChainWhileADisabledScriptLeavesItUntouched)
{
    struct Case
    {
        const char* name;
        bool enabled;
        float expectedFactor;
    };
    // Both scripts have factors of 0. The enabled one silences the sound, while the disabled one
    // must let it through at full level.
    const Case cases[] = {{"zeroing", true, 0.0f}, {"disabled", false, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::GameObject& speaker = Speaker(c.name);
        ::AudioSource& source = Source(speaker, Level(0.5f));
        MonoBehaviour& component = AddFilterScript<ChannelScaler>(speaker);
        Script<ChannelScaler>(component).m_Left = 0.0f;
        Script<ChannelScaler>(component).m_Right = 0.0f;
        component.SetEnabled(c.enabled);
        // The capture keeps growing across the two cases, so the second one starts its check where
        // the first one ended.
        const size_t first = Captured().size() / 2;
        source.Play();
        Advance(3 * kBlockFrames);
        EXPECT_TRUE(source.IsPlaying());
        const float side = c.expectedFactor * kCentre * Decoded(0.5f);
        ExpectFrames(Captured(), first + kBlockFrames, first + 3 * kBlockFrames, side, side);
        // The first speaker stays in the scene; stopped, it adds nothing to the mix of the next
        // case.
        source.Stop(true);
    }
}

TEST_F(AudioScriptFilterTest, ScriptUnitTakesItsComponentPlaceInTheSourceChain)
{
    // Script halving, then a distortion of level 0.5 (k = 2, y = 3x / (1 + 2|x|)): the other order would give
    // half the distorted level instead.
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, Level(0.5f));
    MonoBehaviour& component = AddFilterScript<ChannelScaler>(speaker);
    Script<ChannelScaler>(component).m_Left = 0.5f;
    Script<ChannelScaler>(component).m_Right = 0.5f;
    auto& distortion = Add<AudioDistortionFilter>(speaker, ClassIDs::AudioDistortionFilter);
    source.Play();
    ASSERT_NE(component.GetAudioFilterDSP(), nullptr);
    // The chain follows the order in which the components were added: script first, then
    // distortion.
    EXPECT_EQ(Chain(source.GetWetGroup()),
              (std::vector<audiokit::DSP*>{component.GetAudioFilterDSP(), distortion.GetDSP()}));
    Advance(3 * kBlockFrames);
    const float halved = 0.5f * kCentre * Decoded(0.5f);
    // With halved at about 0.177 this is 0.530 / 1.354, about 0.392. Distorting 0.354 first and
    // halving after would give about 0.311, so the level alone tells the orders apart.
    const float distorted = 3.0f * halved / (1.0f + 2.0f * halved);
    ExpectFrames(Captured(), kBlockFrames, 3 * kBlockFrames, distorted, distorted);
}

TEST_F(AudioScriptFilterTest, ThrowingScriptIsLoggedOncePerBlockAndItsBlockPassesUnchanged)
{
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, Level(0.5f));
    MonoBehaviour& component = AddFilterScript<ThrowingFilter>(speaker);
    LogCapture log;
    source.Play();
    Advance(4 * kBlockFrames);
    // Record runs before the throw, so this is the number of calls that threw, and the log must
    // hold exactly as many entries.
    const int blocks = gBlocks.load();
    EXPECT_GE(blocks, 3);
    EXPECT_EQ(log.Count("the filter failed"), blocks) << log.All();
    EXPECT_EQ(log.Count("InvalidOperationException"), blocks);
    // No factor here: the zeros the script wrote before throwing are dropped and the block keeps
    // its input.
    const float side = kCentre * Decoded(0.5f);
    ExpectFrames(Captured(), kBlockFrames, 4 * kBlockFrames, side, side);
    // Repeated exceptions don't cost the script its filter.
    EXPECT_NE(component.GetAudioCustomFilter(), nullptr);
}

TEST_F(AudioScriptFilterTest, WithEveryAttachmentSlotHeldTheBlockPassesAndOneWarningSaysSo)
{
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, Level(0.5f));
    MonoBehaviour& component = AddFilterScript<ChannelScaler>(speaker);
    Script<ChannelScaler>(component).m_Left = 0.5f;
    Script<ChannelScaler>(component).m_Right = 0.5f;

    // One latch tells the test that all holder threads have tried for a slot, the other keeps them
    // holding until the test lets go.
    std::latch attached(kForeignThreadSlotCount);
    std::latch release(1);
    std::vector<std::thread> holders;
    for (int i = 0; i < kForeignThreadSlotCount; ++i)
        holders.emplace_back([&] {
            // The slot belongs to the thread that took it, so the same thread gives it back, and
            // only if it got one. The count goes down either way, so the wait below can't hang.
            const bool got = AcquireThreadScriptingAttachment(ScriptingGetDomain()) != 0;
            attached.count_down();
            release.wait();
            if (got)
                ReleaseThreadScriptingAttachment();
        });
    // Playing must not start earlier, or the mixer thread could get a slot before the holders have
    // them all.
    attached.wait();

    LogCapture log;
    source.Play();
    Advance(4 * kBlockFrames);
    EXPECT_EQ(gBlocks.load(), 0) << "the script ran unattached";
    // Several blocks were skipped, yet the warning appears once and not for each block.
    EXPECT_EQ(log.Count(kNoSlotWarning), 1) << log.All();
    const float side = kCentre * Decoded(0.5f);
    ExpectFrames(Captured(), kBlockFrames, 4 * kBlockFrames, side, side);

    // Once a slot is free the script runs again.
    release.count_down();
    // Joining makes certain that the slots are free before the next blocks are mixed.
    for (std::thread& holder : holders)
        holder.join();
    Advance(3 * kBlockFrames);
    EXPECT_GE(gBlocks.load(), 2);
    // Four blocks were mixed before the release and three after. The first of the three is left
    // out as the changeover, so frames from block 5 up to block 7 are checked.
    ExpectFrames(Captured(), 5 * kBlockFrames, 7 * kBlockFrames, 0.5f * side, 0.5f * side);
    EXPECT_EQ(log.Count(kNoSlotWarning), 1);
}

TEST_F(AudioScriptFilterTest, GeneratorScriptIsTheSoundOfASourceWithoutClip)
{
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, nullptr);
    // The source has no clip, so this script, first in its chain, becomes the sound itself.
    MonoBehaviour& generator = AddFilterScript<SquareWave>(speaker);
    LogCapture log;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    ASSERT_NE(generator.GetAudioCustomFilter(), nullptr);
    // The filter remembers by instance ID which source it sounds for; 0 means none, as the next
    // test shows.
    EXPECT_EQ(generator.GetAudioCustomFilter()->GetGeneratorSource(), source.GetInstanceID());
    Advance(4 * kBlockFrames);

    // The wave starts with the first block the channel sounds in, whole on both sides.
    const std::vector<float> captured = Captured();
    size_t start = 0;
    // The wave is never 0, so the first sample that isn't 0 marks its start.
    while (start < captured.size() / 2 && captured[2 * start] == 0.0f)
        ++start;
    EXPECT_EQ(start % kBlockFrames, 0u);
    // Two whole blocks must follow the start, so that the check crosses a block border.
    ASSERT_LE(start + 2 * kBlockFrames, captured.size() / 2);
    size_t wrong = 0;
    for (size_t k = 0; k < 2 * kBlockFrames; ++k)
    {
        // Compared exactly: 0.5 has an exact float value and a generator's sound gets no
        // centre-pan gain. At k = 1024, the second block, 1024 % 100 = 24 gives +0.5, which holds
        // only if the script's frame count carried over.
        const float expected = k % 100 < 50 ? 0.5f : -0.5f;
        wrong += captured[2 * (start + k)] != expected || captured[2 * (start + k) + 1] != expected;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // Destroying the script stops the source before its unit goes; the mix goes on.
    DestroyObjectWithChecks(&generator, true);
    // The source has no sound of its own left, so it stops and lets go of its channel.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.GetMainChannel().isNull());
    Advance(2 * kBlockFrames);
    const std::vector<float> after = Captured();
    // Two more blocks are mixed, and the last of them must be silent.
    ExpectFrames(after, after.size() / 2 - kBlockFrames, after.size() / 2, 0.0f, 0.0f);
}

TEST_F(AudioScriptFilterTest, OnlyAScriptFilterFirstCanBeASourcesSound)
{
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, nullptr);
    // The distortion is added ahead of the script and so stands first in the chain. A built-in
    // filter can't produce sound, and the source looks no further, so the script behind it isn't
    // played.
    Add<AudioDistortionFilter>(speaker, ClassIDs::AudioDistortionFilter);
    MonoBehaviour& generator = AddFilterScript<SquareWave>(speaker);
    LogCapture log;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(log.Count("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                        "audiosource (Speaker)."),
              1)
        << log.All();
    ASSERT_NE(generator.GetAudioCustomFilter(), nullptr);
    // The script has its filter, but no source has taken it as its sound.
    EXPECT_EQ(generator.GetAudioCustomFilter()->GetGeneratorSource(), 0);
}

TEST_F(AudioScriptFilterTest, ScriptWithoutOnAudioFilterReadNeverGetsAFilter)
{
    ::GameObject& speaker = Speaker();
    ::AudioSource& source = Source(speaker, Level(0.5f));
    MonoBehaviour& plain = AddFilterScript<PlainScript>(speaker);
    auto& distortion = Add<AudioDistortionFilter>(speaker, ClassIDs::AudioDistortionFilter);
    source.Play();
    // Disabling and enabling again must not give the script a unit either.
    plain.SetEnabled(false);
    plain.SetEnabled(true);
    EXPECT_EQ(plain.GetAudioCustomFilter(), nullptr);
    // Even the call that makes a unit on demand returns null for a script without the method.
    EXPECT_EQ(plain.GetOrCreateAudioFilterDSP(), nullptr);
    EXPECT_EQ(Chain(source.GetWetGroup()), (std::vector<audiokit::DSP*>{distortion.GetDSP()}));
    // A restart makes the script units again, so it is one more occasion on which a filter could
    // wrongly appear.
    audio->RestartFMOD();
    EXPECT_EQ(plain.GetAudioCustomFilter(), nullptr);
}

TEST_F(AudioScriptFilterTest, ListenerScriptFilterJoinsIgnoreVolumeAtOnceInComponentOrder)
{
    ::GameObject& ears = Speaker("Ears");
    Add<AudioListener>(ears, ClassIDs::AudioListener).SetEnabled(true);
    audiokit::ChannelGroup* group = audio->GetChannelGroupFXIgnoreVolume();
    MonoBehaviour& first = AddFilterScript<ChannelScaler>(ears);
    // Neither Play nor an update has run: adding the component to the listener's object is enough
    // to put its unit in the group.
    ASSERT_NE(first.GetAudioFilterDSP(), nullptr);
    EXPECT_EQ(Chain(group), (std::vector<audiokit::DSP*>{first.GetAudioFilterDSP()}));
    // The echo goes between two scripts, so the chain shows that scripts and built-in filters
    // share one order.
    auto& echo = Add<AudioEchoFilter>(ears, ClassIDs::AudioEchoFilter);
    MonoBehaviour& last = AddFilterScript<ChannelScaler>(ears);
    EXPECT_EQ(Chain(group), (std::vector<audiokit::DSP*>{first.GetAudioFilterDSP(), echo.GetDSP(),
                                                         last.GetAudioFilterDSP()}));
    EXPECT_FALSE(Bypassed(first.GetAudioFilterDSP()));

    // Its halving reaches every sound of the group.
    Script<ChannelScaler>(first).m_Left = 0.5f;
    Script<ChannelScaler>(first).m_Right = 0.5f;
    // The echo is taken out because its delayed copies would change the level; the last script
    // keeps its factors of 1 and has no effect.
    DestroyObjectWithChecks(&echo, true);
    ::GameObject& speaker = Speaker();
    // This source sits on another object than the script, so the halving can reach it only through
    // the listener's group.
    Source(speaker, Level(0.5f)).Play();
    Advance(3 * kBlockFrames);
    const float side = 0.5f * kCentre * Decoded(0.5f);
    ExpectFrames(Captured(), kBlockFrames, 3 * kBlockFrames, side, side);
}

TEST_F(AudioScriptFilterTest, EnabledStateDrivesTheBypassAndSurvivesAKitRestart)
{
    ::GameObject& ears = Speaker("Ears");
    Add<AudioListener>(ears, ClassIDs::AudioListener).SetEnabled(true);
    MonoBehaviour& running = AddFilterScript<ChannelScaler>(ears);
    MonoBehaviour& resting = AddFilterScript<ChannelScaler>(ears);
    // Held for the checks before the kit closes; the restart makes new units, so they are fetched
    // again from the components.
    audiokit::DSP* unit = resting.GetAudioFilterDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(Bypassed(unit));
    resting.SetEnabled(false);
    EXPECT_TRUE(Bypassed(unit));
    resting.SetEnabled(true);
    EXPECT_FALSE(Bypassed(unit));
    // Left disabled on purpose: the new unit must start bypassed, which shows that the state comes
    // from the component and not from the old unit.
    resting.SetEnabled(false);

    // Closing the kit takes every script unit with it; the restart makes them again in the listener's chain.
    audio->CloseFMOD();
    EXPECT_EQ(running.GetAudioFilterDSP(), nullptr);
    EXPECT_EQ(resting.GetAudioFilterDSP(), nullptr);
    audio->RestartFMOD();
    ASSERT_TRUE(audio->IsKitRunning());
    ASSERT_NE(running.GetAudioFilterDSP(), nullptr);
    ASSERT_NE(resting.GetAudioFilterDSP(), nullptr);
    // One script enabled and one disabled, so that a restart giving all units the same state would
    // fail one of these checks.
    EXPECT_FALSE(Bypassed(running.GetAudioFilterDSP()));
    EXPECT_TRUE(Bypassed(resting.GetAudioFilterDSP()));
    EXPECT_EQ(Chain(audio->GetChannelGroupFXIgnoreVolume()),
              (std::vector<audiokit::DSP*>{running.GetAudioFilterDSP(), resting.GetAudioFilterDSP()}));
}

} // namespace
