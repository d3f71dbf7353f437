// Tests of TavixEngine.MonoBehaviour's internal calls from script code: when Invokes run and what they accept,
// the stops that take null, and the null-reference check every call but the constructor makes first.
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/Coroutine.h"
#include "scripting/script/MonoBehaviourBindings.h"
#include "scripting/tests/CoroutineTestClasses.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "object/DestroyObject.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using scripting_test::Shooter;

class MonoBehaviourBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        coroutine_test::gSteps.clear();
    }

    template <class T>
    T* AddInstance(::GameObject* gameObject, MonoBehaviour** outNative = nullptr)
    {
        MonoBehaviour* native = AddScript(gameObject, ravlex::ClassOf<T>());
        if (outNative != nullptr)
            *outNative = native;
        return static_cast<T*>(native->GetInstance());
    }

    // One delayed-call point after Update at the game time.
    void RunAt(double time)
    {
        gScriptTestTime = time;
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    }
};

std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName() + "|" + ScriptingStringToUTF8(raised.Get()->m_message);
    }
    return "nothing";
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

TEST_F(MonoBehaviourBindingsTest, InvokesRunAtTheNextDelayedCallPointWhateverTheBehavioursState)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* native = nullptr;
    Shooter* shooter = AddInstance<Shooter>(hero, &native);
    gScriptTestTime = 3.0;

    // No delay: due at once, yet never run inside the call.
    shooter->Invoke(Text("Fire"), 0.0f);
    EXPECT_EQ(shooter->m_Shots, 0);
    RunAt(3.0);
    EXPECT_EQ(shooter->m_Shots, 1);

    // A repeat rate of 0 runs once.
    shooter->InvokeRepeating(Text("Fire"), 1.0f, 0.0f);
    for (double time : {4.0, 5.0, 6.0})
        RunAt(time);
    EXPECT_EQ(shooter->m_Shots, 2);
    EXPECT_FALSE(shooter->IsInvoking(Text("Fire")));
    for (float rate : {0.000001f, -1.0f})
        EXPECT_EQ(RaisedBy([&] { shooter->InvokeRepeating(Text("Fire"), 1.0f, rate); }),
                  "TavixEngine.TavixException|Invoke repeat rate has to be larger than 0.00001F)")
            << rate;

    // A method the class lacks is accepted and waits like any other, then does nothing, silently.
    shooter->Invoke(Text("Nope"), 1.0f);
    EXPECT_TRUE(shooter->IsInvoking(Text("Nope")));
    {
        LogCapture capture;
        RunAt(6.5);
        EXPECT_TRUE(shooter->IsInvoking(Text("Nope")));
        RunAt(7.0);
        EXPECT_EQ(capture.All(), "");
    }
    EXPECT_FALSE(shooter->IsInvoking(Text("Nope")));

    // A disabled behaviour, and one on an inactive game object, still get their calls.
    shooter->Invoke(Text("Fire"), 1.0f);
    static_cast<TavixEngine::Behaviour*>(shooter)->set_enabled(false);
    RunAt(8.0);
    EXPECT_EQ(shooter->m_Shots, 3);
    shooter->Invoke(Text("Fire"), 1.0f);
    hero->SetSelfActive(false);
    RunAt(9.0);
    EXPECT_EQ(shooter->m_Shots, 4);

    // Destroyed, its queued calls are dropped.
    shooter->InvokeRepeating(Text("Fire"), 1.0f, 1.0f);
    DestroyObjectWithChecks(native, false);
    RunAt(20.0);
    EXPECT_EQ(shooter->m_Shots, 4);
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 0u);
}

TEST_F(MonoBehaviourBindingsTest, StopByNameTakesNullButStopByHandleDoesNot)
{
    ::GameObject* hero = MakeGameObject("Hero");
    auto* walker = AddInstance<coroutine_test::Walker>(hero);
    TavixEngine::Coroutine* handle = walker->StartCoroutineFromEnumerator(walker->Counter());
    ASSERT_NE(handle, nullptr);
    const size_t queued = delayedCalls->GetQueuedCallCount();
    ASSERT_GT(queued, 0u); // its resumption

    walker->StopCoroutine(nullptr); // the empty name: no coroutine has it
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), queued);
    EXPECT_EQ(RaisedBy([&] { walker->StopCoroutineByHandle(nullptr); }), "System.NullReferenceException|(null)");
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), queued);

    walker->StopCoroutineByHandle(handle);
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 0u);

    // On an inactive game object nothing starts; the error names the game object.
    hero->SetSelfActive(false);
    LogCapture capture;
    EXPECT_EQ(walker->StartCoroutineFromEnumerator(walker->Counter()), nullptr);
    EXPECT_EQ(capture.Count("Coroutine couldn't be started because the the game object 'Hero' is inactive!"), 1)
        << capture.All();
}

TEST_F(MonoBehaviourBindingsTest, EveryCallButTheConstructorRaisesNullReferenceFirstOnADestroyedBehaviour)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* native = nullptr;
    auto* walker = AddInstance<coroutine_test::Walker>(hero, &native);
    ravlex::IEnumerator* routine = walker->Counter();
    DestroyObjectWithChecks(native, false);

    // Each call's arguments would raise something else on a live behaviour.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Invoke", [&] { walker->Invoke(nullptr, 0.0f); }},
        {"InvokeRepeating", [&] { walker->InvokeRepeating(Text("Tick"), 0.0f, -1.0f); }},
        {"CancelInvoke", [&] { walker->CancelInvoke(nullptr); }},
        {"IsInvoking", [&] { walker->IsInvoking(nullptr); }},
        {"StartCoroutine_Auto", [&] { walker->StartCoroutine_Auto(nullptr); }},
        {"StartCoroutine", [&] { walker->StartCoroutine(nullptr, nullptr); }},
        {"StartCoroutineByName", [&] { walker->StartCoroutineByName(Text("Missing")); }},
        {"StopCoroutine", [&] { walker->StopCoroutine(nullptr); }},
        {"StopCoroutineViaEnumerator_Auto", [&] { walker->StopCoroutineViaEnumerator_Auto(nullptr); }},
        {"StopCoroutineByEnumerator", [&] { walker->StopCoroutineByEnumerator(routine); }},
        {"StopCoroutine_Auto", [&] { walker->StopCoroutine_Auto(nullptr); }},
        {"StopAllCoroutines", [&] { walker->StopAllCoroutines(); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(RaisedBy(call), "System.NullReferenceException|") << name;

    // The constructor has nothing to check: the engine made and bound the behaviour before it runs.
    using Constructor = void(ravlex::Object*);
    auto* constructor = reinterpret_cast<Constructor*>(const_cast<void*>(ravlex::ScriptRuntimeResolveInternalCall(
        "TavixEngine.MonoBehaviour::.ctor()", ravlex::InternalCallTypeTag<Constructor>())));
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(RaisedBy([&] { constructor(walker); }), "nothing");
    EXPECT_EQ(RaisedBy([] { ravlex::New<Shooter>(); }), "nothing");
}

} // namespace
