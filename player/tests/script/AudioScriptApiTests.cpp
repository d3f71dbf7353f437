// Audio from script code: the clip and source members through the audio bindings file, over a kit mixing into the
// capture sink: plays now and delayed, one-shots of no clip, pitch refusals, clip changes and destroyed sources.
// The kit's headers first: its ErrorString function meets the engine's log macro of that name otherwise.
#include "kits/audio/Channel.h"
#include "player/tests/script/AudioScriptFixture.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/Audio.h"
#include "scripting/script/AudioBindings.h"

#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/AudioScriptBindings.h"
#include "audio/AudioSource.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

namespace {

class AudioScriptApiTest : public AudioScriptTest
{
protected:
    void SetUp() override
    {
        AudioScriptTest::SetUp();
        RegisterAllInternalCalls();
        RegisterAudioScriptBindings();
    }

    ::AudioClip* Tone(size_t frames) { return Clip("Tone", audiokit_test::Sine(frames, 440.0, 0.5)); }

    ::AudioSource* Source(::AudioClip* clip)
    {
        auto* source = static_cast<::AudioSource*>(AddComponent(MakeGameObject("Speaker"), ClassIDs::AudioSource));
        source->SetEnabled(true);
        source->SetClip(clip);
        return source;
    }

    template <class T>
    static T* Wrap(Object* object)
    {
        return static_cast<T*>(GetOrCreateScriptingObject(object));
    }

    // The class of the script exception the call raised, "<nothing>" when it raised none.
    static std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const ravlex::ScriptException& raised)
        {
            return raised.Get()->GetClass()->FullName();
        }
        return "<nothing>";
    }

};

TEST_F(AudioScriptApiTest, EveryCallResolvesByNameAndSignature)
{
#define TAVIX_TEST_RESOLVES(id, signature, type)                                                                   \
    EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(signature, ravlex::InternalCallTypeTag<type>()), nullptr) \
        << signature;                                                                                              \
    EXPECT_EQ(ravlex::ScriptRuntimeResolveInternalCall(signature, ravlex::InternalCallTypeTag<void()>()), nullptr) \
        << signature;
    TAVIX_AUDIO_CALLS(TAVIX_TEST_RESOLVES)
#undef TAVIX_TEST_RESOLVES
}

TEST_F(AudioScriptApiTest, PlayNowOrDelayedInSamples)
{
    ::AudioClip* clip = Tone(44100);
    ::AudioSource* native = Source(clip);
    auto* source = Wrap<TavixEngine::AudioSource>(native);
    EXPECT_FALSE(source->get_isPlaying());
    LogCapture log;
    source->Play();
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    EXPECT_TRUE(source->get_isPlaying());
    audio->Update();
    unsigned int high = 0;
    unsigned int low = 0;
    audiokit::Channel channel = native->GetMainChannel();
    ASSERT_EQ(channel.getDelay(audiokit::kDelayDspClockStart, &high, &low), audiokit::kOk);
    EXPECT_EQ(low, 0u) << "no delay";

    // 44100 samples later, from the clock the next update reads, with the deprecation warning naming the source.
    clockSeconds = 0.5;
    audio->Update();
    const uint64_t clock = audio->GetDSPClock();
    source->Play(44100);
    const std::vector<CapturedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.rfind(
                  "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0),
              0u);
    audio->Update();
    channel = native->GetMainChannel();
    ASSERT_EQ(channel.getDelay(audiokit::kDelayDspClockStart, &high, &low), audiokit::kOk);
    EXPECT_EQ((uint64_t(high) << 32) | low, clock + 44100u);
    EXPECT_TRUE(source->get_isPlaying());
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
}

TEST_F(AudioScriptApiTest, MembersReadAndChangeTheSource)
{
    ::AudioClip* clip = Tone(22050);
    ::AudioClip* other = Tone(4410);
    ::AudioSource* native = Source(clip);
    auto* source = Wrap<TavixEngine::AudioSource>(native);
    EXPECT_FLOAT_EQ(source->get_clip()->get_length(), 0.5f);
    EXPECT_EQ(source->get_clip(), Wrap<TavixEngine::AudioClip>(clip));
    source->set_volume(2.0f);
    EXPECT_EQ(source->get_volume(), 1.0f) << "clamped";
    source->set_volume(0.25f);
    EXPECT_EQ(native->GetVolume(), 0.25f);
    source->set_pitch(-2.0f);
    EXPECT_EQ(source->get_pitch(), -2.0f);
    source->set_loop(true);
    EXPECT_TRUE(native->GetLoop());
    source->set_playOnAwake(false);
    EXPECT_FALSE(native->GetPlayOnAwake());

    // Refused pitches only warn, naming the source; nothing changes.
    struct Refusal
    {
        float pitch;
        const char* text;
    };
    const Refusal refusals[] = {
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
    };
    for (const Refusal& refusal : refusals)
    {
        LogCapture log;
        EXPECT_EQ(Raised([&] { source->set_pitch(refusal.pitch); }), "<nothing>");
        EXPECT_EQ(log.Count(refusal.text), 1) << refusal.text;
        EXPECT_EQ(source->get_pitch(), -2.0f);
    }

    // A one-shot of no clip does nothing; of a clip it plays.
    source->Play();
    EXPECT_EQ(Raised([&] { source->PlayOneShot(nullptr); }), "<nothing>");
    EXPECT_EQ(native->GetOneShotCount(), 0u);
    source->PlayOneShot(Wrap<TavixEngine::AudioClip>(other), 0.5f);
    ASSERT_EQ(native->GetOneShotCount(), 1u);

    // Another clip stops the source, one-shots too; the same clip changes nothing.
    source->set_clip(Wrap<TavixEngine::AudioClip>(clip));
    EXPECT_TRUE(source->get_isPlaying());
    source->set_clip(Wrap<TavixEngine::AudioClip>(other));
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(native->GetOneShotCount(), 0u);
    source->set_clip(nullptr);
    EXPECT_EQ(source->get_clip(), nullptr);
}

TEST_F(AudioScriptApiTest, DestroyedSourceRaisesNullReference)
{
    ::AudioSource* native = Source(Tone(4410));
    auto* source = Wrap<TavixEngine::AudioSource>(native);
    DestroyObjectWithChecks(native, true);
    EXPECT_EQ(Raised([&] { source->get_volume(); }), "System.NullReferenceException");
    EXPECT_EQ(Raised([&] { source->Play(); }), "System.NullReferenceException");
    // The pitch refusal comes first and names no object.
    LogCapture log;
    EXPECT_EQ(Raised([&] { source->set_pitch(std::numeric_limits<float>::infinity()); }), "<nothing>");
    EXPECT_EQ(log.Count("Attempt to set pitch to infinite value from script ignored!"), 1);
}

} // namespace
