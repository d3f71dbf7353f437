// The legacy animation script API over the real script runtime: every internal call found by its full signature,
// states and events as reference wrappers (same object per state, cleared when the native record goes), the
// enumerator, the normalised values, the name hash, and the network layer's state records.
#include "animation/AnimationScriptBindings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "animation/legacy/Animation.h"
#include "animation/legacy/AnimationState.h"
#include "animation/legacy/AnimationStateNetworkProvider.h"
#include "animation/legacy/LegacyAnimationManager.h"
#include "animation/tests/AnimationEventTestClasses.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "core/IAnimationStateNetworkProvider.h"
#include "core/ModuleInterfaces.h"
#include "kits/ravlex/InternalCall.h"
#include "object/DestroyObject.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/WrappedValueBindings.h"
#include "scripting/script/Animation.h"
#include "scripting/script/AnimationBindings.h"
#include "scripting/script/WrappedValueBindings.h"
#include "scripting/tests/MathValueCases.h"
#include "tests/support/LogCapture.h"

using namespace animation_event_test;

namespace
{
namespace Script = TavixEngine;

const std::string kGetRef = "System.NullReferenceException: GetRef";
const std::string kOutOfScope = "System.NullReferenceException: Animation Event is out of scope";
const std::string kOutOfBounds = "TavixEngine.TavixException: Animation State out of bounds!";

// The reflected CRC-32 bit by bit, independent of the table the engine uses.
uint32_t BitwiseCrc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

class AnimationScriptApiTest : public AnimationSceneTest
{
protected:
    void SetUp() override
    {
        AnimationSceneTest::SetUp();
        RegisterAnimationScriptBindings();
        gCalls.clear();
        hero = MakeGameObject("Hero");
    }
    void TearDown() override
    {
        Typed::s_InsideOnEvent = nullptr;
        AnimationSceneTest::TearDown();
    }

    template <class T>
    static T* Wrap(Object* object)
    {
        return static_cast<T*>(GetOrCreateScriptingObject(object));
    }

    static ravlex::String* S(const char* text) { return ravlex::StringNew(text); }

    // Walk and Run, legacy clips of the lengths given, on a new component of the hero.
    Animation* WalkAndRun(float walkLength = 1.0f, float runLength = 1.0f, const std::vector<float>& walkEvents = {})
    {
        return MakeAnimation(hero, {MakeClip("Walk", 1, walkEvents, walkLength), MakeClip("Run", 1, {}, runLength)});
    }

    ::GameObject* hero = nullptr;
};

// [Names]

TEST_F(AnimationScriptApiTest, EveryCallResolvesByNameAndSignaturePerBindingsFile)
{
    struct BindingsFile
    {
        const char* file;
        std::vector<const char*> signatures;
        const char* prefix;   // the file's calls of the animation classes
        std::vector<std::string> names;
    };
#define SIGNATURE_OF(id, signature, type) signature,
    const std::vector<BindingsFile> files = {
        {"TavixEngineAnimationEvent",
         {TAVIX_ANIMATION_CALLS(SIGNATURE_OF)},
         "TavixEngine.",
         {"TavixEngine.AnimationEvent::Create",
          "TavixEngine.AnimationEvent::Destroy",
          "TavixEngine.AnimationEvent::get_data",
          "TavixEngine.AnimationEvent::set_data",
          "TavixEngine.AnimationEvent::get_stringParameter",
          "TavixEngine.AnimationEvent::set_stringParameter",
          "TavixEngine.AnimationEvent::get_floatParameter",
          "TavixEngine.AnimationEvent::set_floatParameter",
          "TavixEngine.AnimationEvent::get_intParameter",
          "TavixEngine.AnimationEvent::set_intParameter",
          "TavixEngine.AnimationEvent::get_objectReferenceParameter",
          "TavixEngine.AnimationEvent::set_objectReferenceParameter",
          "TavixEngine.AnimationEvent::get_functionName",
          "TavixEngine.AnimationEvent::set_functionName",
          "TavixEngine.AnimationEvent::get_time",
          "TavixEngine.AnimationEvent::set_time",
          "TavixEngine.AnimationEvent::get_messageOptions",
          "TavixEngine.AnimationEvent::set_messageOptions",
          "TavixEngine.AnimationEvent::get_animationState",
          "TavixEngine.AnimationClip::get_length",
          "TavixEngine.Animation::INTERNAL_CALL_Stop",
          "TavixEngine.Animation::Internal_RewindByName",
          "TavixEngine.Animation::get_isPlaying",
          "TavixEngine.Animation::IsPlaying",
          "TavixEngine.Animation::Play",
          "TavixEngine.Animation::Blend",
          "TavixEngine.Animation::PlayDefaultAnimation",
          "TavixEngine.Animation::GetState",
          "TavixEngine.Animation::GetStateAtIndex",
          "TavixEngine.Animation::GetStateCount",
          "TavixEngine.AnimationState::get_enabled",
          "TavixEngine.AnimationState::get_time",
          "TavixEngine.AnimationState::set_time",
          "TavixEngine.AnimationState::get_normalizedTime",
          "TavixEngine.AnimationState::set_normalizedTime",
          "TavixEngine.AnimationState::get_speed",
          "TavixEngine.AnimationState::set_speed",
          "TavixEngine.AnimationState::get_normalizedSpeed",
          "TavixEngine.AnimationState::set_normalizedSpeed",
          "TavixEngine.AnimationState::get_length",
          "TavixEngine.AnimationState::get_clip",
          "TavixEngine.AnimationState::get_name",
          "TavixEngine.AnimationInfo::ClipInstanceToScriptingObject",
          "TavixEngine.Animator::StringToHash"}},
        // The curve's two calls stay in the wrapped values' file.
        {"TavixEngineAnimationCurve",
         {TAVIX_WRAPPED_VALUE_CALLS(SIGNATURE_OF)},
         "TavixEngine.AnimationCurve::",
         {"TavixEngine.AnimationCurve::Init", "TavixEngine.AnimationCurve::Cleanup"}},
    };
#undef SIGNATURE_OF
    RegisterWrappedValueBindings();
    for (const BindingsFile& file : files)
    {
        SCOPED_TRACE(file.file);
        std::vector<std::string> names;
        for (const char* signature : file.signatures)
        {
            const std::string name = ravlex::InternalCallName(signature);
            if (name.rfind(file.prefix, 0) != 0)
                continue;
            names.push_back(name);
            EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(signature), nullptr) << signature;
        }
        EXPECT_EQ(names, file.names);
    }
    // The animator's controller and trigger calls need the animator and are not here.
    for (const char* missing : {"TavixEngine.Animator::get_runtimeAnimatorController()",
                                "TavixEngine.Animator::SetTriggerString(System.String)",
                                "TavixEngine.Animator::ResetTriggerString(System.String)"})
        EXPECT_EQ(ravlex::ScriptRuntimeResolveInternalCall(missing), nullptr) << missing;
}

// [States]

TEST_F(AnimationScriptApiTest, GetStateGivesOneObjectPerStateUntilTheComponentGoes)
{
    Animation* animation = WalkAndRun();
    auto* script = Wrap<Script::Animation>(animation);
    Script::AnimationState* walk = script->GetState(S("Walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(script->GetState(S("Walk")), walk);
    EXPECT_EQ(script->get_Item(S("Walk")), walk);
    EXPECT_NE(script->GetState(S("Run")), walk);
    EXPECT_EQ(script->GetState(S("Jump")), nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(walk->get_name()), "Walk");
    EXPECT_EQ(walk->get_clip(), Wrap<Script::AnimationClip>(animation->GetState("Walk")->GetClip()));

    DestroyObjectWithChecks(animation, false);
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { walk->get_time(); }, [&] { walk->set_speed(2.0f); }, [&] { walk->get_name(); },
             [&] { walk->get_enabled(); }})
        EXPECT_EQ(RaisedBy(call), kGetRef);
    // The component's own members raise the empty null reference.
    EXPECT_EQ(RaisedBy([&] { script->GetStateCount(); }), "System.NullReferenceException: ");
}

TEST_F(AnimationScriptApiTest, EnumeratorVisitsEveryStateOnceAndReadsTheCountAtEveryStep)
{
    Animation* animation = WalkAndRun();
    auto* script = Wrap<Script::Animation>(animation);
    std::vector<std::string> seen;
    ravlex::IEnumerator* states = script->GetEnumerator();
    while (states->MoveNext())
    {
        auto* state = static_cast<Script::AnimationState*>(states->get_Current());
        seen.push_back(ravlex::StringToUtf8(state->get_name()));
        // Queuing adds a clone to the states while the walk is under way: it is visited too.
        if (seen.size() == 1)
            script->Play(S("Run"), kPlayQueued);
    }
    // The clone sorts between Walk and Run (names compare greater first): the walk, at index 1 next, meets it
    // there and Run after it.
    ASSERT_EQ(animation->GetStateCount(), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"Walk", "Run - Queued Clone", "Run"}));

    EXPECT_EQ(RaisedBy([&] { script->GetStateAtIndex(-1); }), kOutOfBounds);
    EXPECT_EQ(RaisedBy([&] { script->GetStateAtIndex(3); }), kOutOfBounds);
    EXPECT_EQ(script->GetStateAtIndex(2), script->GetState(S("Run")));
    EXPECT_EQ(script->GetStateAtIndex(1), script->GetState(S("Run - Queued Clone")));

    // A null animation: the enumerator raises the null reference.
    auto* orphan = ravlex::New<Script::AnimationStateEnumerator>(nullptr);
    EXPECT_EQ(RaisedBy([&] { orphan->MoveNext(); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(AnimationScriptApiTest, NormalizedTimeSetsTheTimeAndNormalizedSpeedLeavesTheCursor)
{
    // Range end 2, one event at 1.5 ahead of the cursor once the state has stepped.
    Animation* animation = WalkAndRun(2.0f, 1.0f, {1.5f});
    auto* script = Wrap<Script::Animation>(animation);
    ASSERT_TRUE(script->PlayNamed(S("Walk")));
    ::AnimationState* native = animation->GetState("Walk");
    Script::AnimationState* walk = script->GetState(S("Walk"));
    EXPECT_FLOAT_EQ(walk->get_length(), 2.0f);

    walk->set_normalizedTime(0.25f);
    EXPECT_DOUBLE_EQ(native->GetTime(), 0.5);
    EXPECT_FLOAT_EQ(native->GetWrappedTime(), 0.5f);
    EXPECT_EQ(native->GetCursor(), kCursorRelocate);
    EXPECT_FLOAT_EQ(walk->get_time(), 0.5f);
    EXPECT_FLOAT_EQ(walk->get_normalizedTime(), 0.25f);

    Frame(0.0);
    Frame(0.25);
    ASSERT_EQ(native->GetCursor(), kCursorValid);
    const float stopBefore = native->GetStopTime();

    // Half the length per second backwards: speed -1; neither the cursor nor the stop time moves.
    walk->set_normalizedSpeed(-0.5f);
    EXPECT_FLOAT_EQ(native->GetSpeed(), -1.0f);
    EXPECT_FLOAT_EQ(walk->get_speed(), -1.0f);
    EXPECT_FLOAT_EQ(walk->get_normalizedSpeed(), -0.5f);
    EXPECT_EQ(native->GetCursor(), kCursorValid);
    EXPECT_FLOAT_EQ(native->GetStopTime(), stopBefore);

    // The same sign change through set_speed relocates the cursor and turns the stop time to the range start.
    walk->set_speed(1.0f);
    walk->set_speed(-1.0f);
    EXPECT_EQ(native->GetCursor(), kCursorRelocate);
    EXPECT_FLOAT_EQ(native->GetStopTime(), 0.0f);
}

// [Playing]

TEST_F(AnimationScriptApiTest, PlayByScriptReportsMissingNamesAndPlayPlaysTheDefaultOnItsLayer)
{
    Animation* animation = WalkAndRun();
    auto* script = Wrap<Script::Animation>(animation);
    {
        LogCapture log;
        // A name full of directives is the log text's argument, never its format.
        EXPECT_FALSE(script->PlayNamed(S("Jump %s%n")));
        ASSERT_EQ(log.Texts().size(), 1u);
        EXPECT_EQ(log.Count("The animation state Jump %s%n could not be played because it couldn't be found!"), 1);
        EXPECT_EQ(log.Count("with the name 'Jump %s%n'"), 1);
    }
    EXPECT_FALSE(script->get_isPlaying());

    // Run on layer 1 keeps playing when Play() starts the default clip (Walk) with StopSameLayer.
    animation->GetState("Run")->SetLayer(1);
    ASSERT_TRUE(script->PlayNamed(S("Run")));
    EXPECT_TRUE(script->Play());
    EXPECT_TRUE(script->IsPlaying(S("Walk")));
    EXPECT_TRUE(script->IsPlaying(S("Run")));
    // With StopAll, Run stops.
    EXPECT_TRUE(script->PlayDefaultAnimation(static_cast<int32_t>(Script::PlayMode::StopAll)));
    EXPECT_FALSE(script->IsPlaying(S("Run")));

    script->Stop();
    EXPECT_FALSE(script->get_isPlaying());
    script->Blend(S("Run"), 0.5f, 0.0f);
    EXPECT_TRUE(animation->GetState("Run")->IsEnabled());
    animation->GetState("Run")->SetTime(0.75);
    script->RewindNamed(S("Run"));
    EXPECT_DOUBLE_EQ(animation->GetState("Run")->GetTime(), 0.0);
}

// [Clips]

TEST_F(AnimationScriptApiTest, ClipsComeByInstanceIDAndTellTheirLength)
{
    AnimationClip* clip = MakeClip("Long", 1, {}, 2.5f);
    auto* script = Wrap<Script::AnimationClip>(clip);
    EXPECT_FLOAT_EQ(script->get_length(), 2.5f);
    EXPECT_EQ(DereferenceAnimationClip(clip->GetInstanceID()), clip);
    EXPECT_EQ(DereferenceAnimationClip(0), nullptr);

    Script::AnimationInfo info;
    EXPECT_EQ(info.get_clip(), nullptr);
    info.m_ClipInstanceID = clip->GetInstanceID();
    info.m_Weight = 0.25f;
    EXPECT_EQ(info.get_clip(), script);
    EXPECT_FLOAT_EQ(info.get_weight(), 0.25f);
    // Another class's instance ID is no clip.
    {
        LogCapture log;
        info.m_ClipInstanceID = hero->GetInstanceID();
        EXPECT_EQ(info.get_clip(), nullptr);
        EXPECT_EQ(log.Count("which is a GameObject; the reference reads as null."), 1);
    }

    // Conversions check the class: a game object's script object is no animation and no clip.
    ScriptingObjectPtr heroObject = GetOrCreateScriptingObject(hero);
    EXPECT_EQ(ScriptingObjectToAnimationClip(heroObject), nullptr);
    EXPECT_EQ(ScriptingObjectToAnimation(heroObject), nullptr);
    EXPECT_EQ(&ScriptingObjectToAnimationClipOrThrow(script), clip);
    EXPECT_EQ(RaisedBy([&] { ScriptingObjectToAnimationOrThrow(heroObject); }), "System.NullReferenceException: ");
}

TEST_F(AnimationScriptApiTest, SortedIntSetInsertKeepsOrderAndRefusesRepeats)
{
    std::vector<int32_t> set;
    struct Case
    {
        int32_t value;
        size_t position;
        bool inserted;
    };
    for (const Case& c : {Case{5, 0, true}, Case{-3, 0, true}, Case{9, 2, true}, Case{5, 1, false},
                          Case{7, 2, true}, Case{9, 3, false}})
    {
        SCOPED_TRACE(c.value);
        const auto [position, inserted] = InsertIntoSortedIntSet(set, c.value);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(inserted, c.inserted);
    }
    EXPECT_EQ(set, (std::vector<int32_t>{-3, 5, 7, 9}));
}

// [Events]

TEST_F(AnimationScriptApiTest, EventsMadeByScriptsOwnTheirRecord)
{
    auto* event = ravlex::New<Script::AnimationEvent>();
    ASSERT_NE(event->m_Ptr, nullptr);
    EXPECT_EQ(event->m_Source, 1);
    EXPECT_FLOAT_EQ(event->get_time(), 0.0f);
    EXPECT_EQ(ravlex::StringToUtf8(event->get_functionName()), "");
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);
    EXPECT_EQ(event->get_animationState(), nullptr);

    event->set_time(0.75f);
    event->set_data(S("first"));
    EXPECT_EQ(ravlex::StringToUtf8(event->get_stringParameter()), "first");
    event->set_stringParameter(S("grüße"));
    EXPECT_EQ(ravlex::StringToUtf8(event->get_data()), "grüße");
    event->set_floatParameter(-2.5f);
    event->set_intParameter(-7);
    event->set_messageOptions(1);
    event->set_functionName(S("OnHit"));
    const auto* record = static_cast<const ::AnimationEvent*>(event->m_Ptr);
    EXPECT_FLOAT_EQ(record->time, 0.75f);
    EXPECT_EQ(record->data, "grüße");
    EXPECT_FLOAT_EQ(record->floatParameter, -2.5f);
    EXPECT_EQ(record->intParameter, -7);
    EXPECT_EQ(record->messageOptions, 1);
    EXPECT_EQ(record->functionName, "OnHit");

    // An engine object is kept by instance ID; a script object of no engine object stores 0.
    auto* heroObject = Wrap<Script::Object>(hero);
    event->set_objectReferenceParameter(heroObject);
    EXPECT_EQ(record->objectReferenceParameter.GetInstanceID(), hero->GetInstanceID());
    EXPECT_EQ(event->get_objectReferenceParameter(), heroObject);
    event->set_objectReferenceParameter(ravlex::New<Script::Object>());
    EXPECT_EQ(record->objectReferenceParameter.GetInstanceID(), 0);
    event->set_objectReferenceParameter(nullptr);
    EXPECT_EQ(record->objectReferenceParameter.GetInstanceID(), 0);

    // The finalizer frees the record; every member then raises.
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { event->get_time(); }), kOutOfScope);
    EXPECT_EQ(RaisedBy([&] { event->set_intParameter(1); }), kOutOfScope);
    EXPECT_EQ(RaisedBy([&] { event->get_animationState(); }), kOutOfScope);
    event->Finalize();   // nothing left to free
}

TEST_F(AnimationScriptApiTest, EventsHandedToHandlersNameTheFiringStateAndGoOutOfScope)
{
    AnimationClip* walkClip = MakeClip("Walk", 1, {0.25f});
    walkClip->GetEvents()[0].functionName = "OnEvent";
    walkClip->GetEvents()[0].intParameter = 42;
    walkClip->OnAfterLoad(0);
    auto* typed = static_cast<Typed*>(AddScript(hero, ravlex::ClassOf<Typed>())->GetInstance());
    Animation* animation = MakeAnimation(hero, {walkClip});
    auto* script = Wrap<Script::Animation>(animation);

    static Script::AnimationState* sState;
    static int32_t sInt;
    static bool sKeptRecord;
    sState = nullptr;
    sInt = 0;
    sKeptRecord = false;
    Typed::s_InsideOnEvent = [](Script::AnimationEvent* event) {
        sState = static_cast<Script::AnimationState*>(event->get_animationState());
        sInt = event->get_intParameter();
        // Not made by script code: its finalizer leaves the clip's record alone.
        event->Finalize();
        sKeptRecord = event->m_Ptr != nullptr;
    };
    ASSERT_TRUE(script->PlayNamed(S("Walk")));
    Frame(0.0);
    Frame(0.5);
    ASSERT_EQ(gCalls, (std::vector<std::string>{"Typed.OnEvent(bound)"}));
    EXPECT_EQ(sState, script->GetState(S("Walk")));
    EXPECT_EQ(sInt, 42);
    EXPECT_TRUE(sKeptRecord);
    ASSERT_NE(typed->m_Kept, nullptr);
    EXPECT_EQ(RaisedBy([&] { typed->m_Kept->get_time(); }), kOutOfScope);

    // Fired by the clip itself there is no state.
    gCalls.clear();
    sState = reinterpret_cast<Script::AnimationState*>(1);
    walkClip->FireEvents(*animation, 0.0f, 0.5f);
    ASSERT_EQ(gCalls, (std::vector<std::string>{"Typed.OnEvent(bound)"}));
    EXPECT_EQ(sState, nullptr);
    EXPECT_EQ(walkClip->GetEvents()[0].intParameter, 42);
}

// [Hash]

TEST_F(AnimationScriptApiTest, StringToHashIsTheSignedCrcOfTheUtf8Bytes)
{
    EXPECT_EQ(Script::Animator::StringToHash(nullptr), 0);
    EXPECT_EQ(Script::Animator::StringToHash(S("")), 0);
    // The standard check value of "123456789" is 0xCBF43926.
    EXPECT_EQ(Script::Animator::StringToHash(S("123456789")), static_cast<int32_t>(0xCBF43926u));
    for (const char* name : {"Walk", "Base Layer.Run", "Größe", "跳跃"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Script::Animator::StringToHash(S(name)), static_cast<int32_t>(BitwiseCrc32(name)));
    }
    // Characters beyond ASCII hash as their UTF-8 bytes, not as UTF-16 units.
    EXPECT_EQ(Script::Animator::StringToHash(S("é")), static_cast<int32_t>(BitwiseCrc32("\xC3\xA9")));
}

// [Network records]

TEST_F(AnimationScriptApiTest, TheManagerInstallsTheStateProviderAndRemovesIt)
{
    ASSERT_NE(GetLegacyAnimationManager(), nullptr);
    EXPECT_NE(dynamic_cast<AnimationStateNetworkProvider*>(GetAnimationStateNetworkProviderInterface()), nullptr);
    DestroyLegacyAnimationManager();
    EXPECT_EQ(GetAnimationStateNetworkProviderInterface(), nullptr);
    CreateLegacyAnimationManager();
    EXPECT_NE(GetAnimationStateNetworkProviderInterface(), nullptr);
}

TEST_F(AnimationScriptApiTest, RecordsCarryEnabledWeightAndTimeBetweenComponentsOfTheSameClips)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProviderInterface();
    ASSERT_NE(provider, nullptr);
    AnimationClip* walk = MakeClip("Walk", 2, {}, 2.0f);
    AnimationClip* run = MakeClip("Run", 2, {}, 2.0f);
    Animation* sender = MakeAnimation(hero, {walk, run});
    Animation* receiver = MakeAnimation(MakeGameObject("Peer"), {walk, run});

    // The count builds the states of a component that never built them.
    EXPECT_EQ(provider->GetNetworkStateCount(*sender), 2);
    ASSERT_EQ(provider->GetNetworkStateCount(*receiver), 2);

    ::AnimationState* sentRun = sender->GetState("Run");
    sentRun->SetEnabled(true);
    sentRun->SetWeight(0.75f, false);
    sentRun->SetTime(1.25);
    const int32_t runIndex = sender->GetStateAt(0) == sentRun ? 0 : 1;

    // A third record beyond the states stays as it was and is not applied.
    std::array<AnimationStateNetworkRecord, 3> records{};
    records[2] = {true, 9.0f, 9.0f};
    provider->GetNetworkStates(*sender, records.data(), 3);
    EXPECT_TRUE(records[static_cast<size_t>(runIndex)].enabled);
    EXPECT_FLOAT_EQ(records[static_cast<size_t>(runIndex)].value, 0.75f);
    EXPECT_FLOAT_EQ(records[static_cast<size_t>(runIndex)].time, 1.25f);
    EXPECT_FALSE(records[static_cast<size_t>(1 - runIndex)].enabled);
    EXPECT_FLOAT_EQ(records[2].value, 9.0f);

    // The receiver's Run is disabled; the record enables it at the received time and weight, without a fade.
    AnimationTestClock::now = 10.0;
    ::AnimationState* receivedRun = receiver->GetStateAt(runIndex);
    ASSERT_EQ(receivedRun->GetName(), "Run");
    ASSERT_FALSE(receivedRun->IsEnabled());
    provider->SetNetworkStates(*receiver, records.data(), 3);
    EXPECT_TRUE(receivedRun->IsEnabled());
    EXPECT_FLOAT_EQ(receivedRun->GetWeight(), 0.75f);
    EXPECT_DOUBLE_EQ(receivedRun->GetTime(), 1.25);
    EXPECT_FALSE(receivedRun->IsFading());
    EXPECT_FALSE(receiver->GetStateAt(1 - runIndex)->IsEnabled());

    // It advances from the received time from the moment it was enabled: 0.25 s later it stands at 1.5.
    receivedRun->Update(10.25);
    EXPECT_DOUBLE_EQ(receivedRun->GetTime(), 1.5);
    EXPECT_FLOAT_EQ(receivedRun->GetWeight(), 0.75f);

    // A count of 0 or less does nothing.
    AnimationStateNetworkRecord untouched{true, 3.0f, 3.0f};
    provider->GetNetworkStates(*sender, &untouched, 0);
    provider->SetNetworkStates(*receiver, &untouched, -1);
    EXPECT_FLOAT_EQ(untouched.value, 3.0f);
    EXPECT_DOUBLE_EQ(receivedRun->GetTime(), 1.5);
}
} // namespace
