// Invoke, InvokeRepeating, CancelInvoke and IsInvoking from script code, run by the delayed-call manager on
// the game's scaled time.
#include "scripting/DelayedInvoke.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/tests/ScriptManagerFixture.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "kits/ravlex/Exception.h"

using namespace scripting_test;

namespace {

// Script calls go in through CallApi, which queues, cancels or queries delayed calls; RunAt then
// sets the clock and runs one pass. The tests read the counters m_Shots and s_Reloads to see what
// ran.
class DelayedInvokeTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        LoadMonoManager();
        shooterClass = ScriptingClassFromAssembly("", "Game", "Shooter");
        // The counter is static and outlives a test, so it is zeroed here for the absolute count
        // in the cancel test to hold.
        Shooter::s_Reloads = 0;
    }

    // Gives both halves of the pair: the engine object as the result and the script instance
    // through outShooter, for tests that must destroy one and still read the other.
    Object* MakeShooter(Shooter** outShooter)
    {
        ScriptingObjectPtr instance = nullptr;
        Object* behaviour = MakeBehaviour(shooterClass, &instance);
        *outShooter = static_cast<Shooter*>(instance);
        return behaviour;
    }

    // Calls the script API method on the shooter as a script would; answers what it raised.
    ScriptingExceptionPtr CallApi(Shooter* shooter, const char* apiName, const char* methodName,
                                  std::initializer_list<float> times = {}, bool* outResult = nullptr)
    {
        // The overload is chosen by argument count, the name plus the times: CancelInvoke with no
        // times looks for 1 parameter, Invoke with {2.0f} for 2, InvokeRepeating with {1.0f, 0.5f}
        // for 3.
        ScriptingInvocation invocation(
            ScriptingClassFindMethod(shooterClass, apiName, 1 + static_cast<int>(times.size()), 0));
        invocation.target = shooter;
        invocation.logException = false;
        // A null name is still passed as an argument, so the count used for the lookup above stays
        // right.
        if (methodName != nullptr)
            invocation.AddString(methodName);
        else
            invocation.AddObject(nullptr);
        for (float time : times)
            invocation.AddFloat(time);
        ScriptingExceptionPtr exception = nullptr;
        if (outResult != nullptr)
            *outResult = invocation.InvokeReturningBool(&exception);
        else
            invocation.InvokeReportingException(&exception);
        return exception;
    }

    bool ScriptIsInvoking(Shooter* shooter, const char* methodName)
    {
        bool invoking = false;
        // The check sits in the helper so that a raised exception fails the test instead of
        // passing for "not invoking".
        EXPECT_EQ(CallApi(shooter, "IsInvoking", methodName, {}, &invoking), nullptr);
        return invoking;
    }

    // One delayed-call pass after Update at the given game time.
    void RunAt(double time, int32_t mode = kRunDynamicFrameRate)
    {
        // The clock stays at this time after the pass, so a later Invoke counts its delay from
        // here.
        gScriptTestTime = time;
        delayedCalls->RunDueCalls(mode);
    }

    ScriptingClassPtr shooterClass = nullptr;
};

} // namespace

TEST_F(DelayedInvokeTest, InvokeCallsTheMethodOnceWhenItsDelayHasPassed)
{
    Shooter* shooter = nullptr;
    MakeShooter(&shooter);
    // Starting at 10 shows that the delay is added to the current time: the call is due at 10 + 2
    // = 12, and must not run at 11.9.
    gScriptTestTime = 10.0;
    EXPECT_EQ(CallApi(shooter, "Invoke", "Fire", {2.0f}), nullptr);
    EXPECT_TRUE(ScriptIsInvoking(shooter, "Fire"));
    RunAt(11.9);
    EXPECT_EQ(shooter->m_Shots, 0);
    RunAt(12.0, kRunFixedFrameRate); // the point after a fixed step serves as well
    EXPECT_EQ(shooter->m_Shots, 1);
    // A later pass shows that the call left the queue when it ran.
    RunAt(20.0);
    EXPECT_EQ(shooter->m_Shots, 1);
    EXPECT_FALSE(ScriptIsInvoking(shooter, "Fire"));
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 0u);
}

TEST_F(DelayedInvokeTest, InvokeRepeatingRunsAtEveryRepeatUntilCancelled)
{
    Shooter* shooter = nullptr;
    MakeShooter(&shooter);
    // The clock is not set here; the checks rely on it starting at 0, which puts the calls at 1.0,
    // 1.5 and 2.0.
    EXPECT_EQ(CallApi(shooter, "InvokeRepeating", "Fire", {1.0f, 0.5f}), nullptr);
    RunAt(0.5);
    EXPECT_EQ(shooter->m_Shots, 0);
    // Each pass lands on one due time, so the count of three does not depend on how a pass treats
    // several missed repeats.
    RunAt(1.0);
    RunAt(1.5);
    RunAt(2.0);
    EXPECT_EQ(shooter->m_Shots, 3);
    EXPECT_EQ(CallApi(shooter, "CancelInvoke", "Fire"), nullptr);
    RunAt(3.0);
    EXPECT_EQ(shooter->m_Shots, 3);
}

TEST_F(DelayedInvokeTest, RepeatRateMustBeZeroOrAboveTheMinimum)
{
    Shooter* shooter = nullptr;
    MakeShooter(&shooter);
    struct RateCase
    {
        float repeat;
        bool raises;
    };
    // The limit itself is refused: 0.00001 raises and 0.00002 passes. Zero lies below the limit
    // but is accepted as a case of its own.
    const RateCase cases[] = {{0.00001f, true}, {-1.0f, true}, {0.000001f, true}, {0.00002f, false}, {0.0f, false}};
    // Counts the accepted calls. It stays 0 over the three refused rates, then goes to 1 and 2, so
    // a refused call queues nothing and two calls of the same name are kept as separate entries.
    size_t queued = 0;
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(c.repeat);
        ScriptingExceptionPtr exception = CallApi(shooter, "InvokeRepeating", "Fire", {1.0f, c.repeat});
        if (c.raises)
        {
            ASSERT_NE(exception, nullptr);
            EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "TavixException");
            EXPECT_EQ(ScriptingStringToUTF8(exception->m_message), "Invoke repeat rate has to be larger than 0.00001F)");
        }
        else
        {
            EXPECT_EQ(exception, nullptr);
            ++queued;
        }
        EXPECT_EQ(delayedCalls->GetQueuedCallCount(), queued);
    }
}

TEST_F(DelayedInvokeTest, CancelInvokeRemovesOnlyThatBehavioursCallsOfThatExactName)
{
    Shooter* first = nullptr;
    Shooter* second = nullptr;
    MakeShooter(&first);
    MakeShooter(&second);
    EXPECT_EQ(CallApi(first, "Invoke", "Fire", {1.0f}), nullptr);
    EXPECT_EQ(CallApi(first, "InvokeRepeating", "Fire", {1.0f, 1.0f}), nullptr);
    EXPECT_EQ(CallApi(first, "Invoke", "Reload", {1.0f}), nullptr);
    // Four calls are now queued: a single and a repeating "Fire" and a "Reload" on the first
    // shooter, and a "Fire" on the second.
    EXPECT_EQ(CallApi(second, "Invoke", "Fire", {1.0f}), nullptr);

    EXPECT_EQ(CallApi(first, "CancelInvoke", "fire"), nullptr); // names compare byte for byte
    EXPECT_EQ(CallApi(first, "CancelInvoke", nullptr), nullptr); // null is the empty name: no such call
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 4u);
    EXPECT_FALSE(ScriptIsInvoking(first, nullptr));

    // One cancel takes out both the single and the repeating "Fire" of the first shooter, which
    // leaves 4 - 2 = 2 calls.
    EXPECT_EQ(CallApi(first, "CancelInvoke", "Fire"), nullptr);
    EXPECT_FALSE(ScriptIsInvoking(first, "Fire"));
    EXPECT_TRUE(ScriptIsInvoking(first, "Reload"));
    EXPECT_TRUE(ScriptIsInvoking(second, "Fire"));
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 2u);
    RunAt(1.0);
    EXPECT_EQ(first->m_Shots, 0);
    EXPECT_EQ(second->m_Shots, 1);
    EXPECT_EQ(Shooter::s_Reloads, 1);
}

TEST_F(DelayedInvokeTest, CallByNameNeedsAParameterlessMethodAndALiveScriptObject)
{
    Shooter* shooter = nullptr;
    Object* behaviour = MakeShooter(&shooter);
    // Queuing accepts any of these names without raising; whether the method can be called is
    // settled only when the call comes due. All four share one pass, and "Fire" must still run in
    // it.
    for (const char* name : {"Aim", "Nope", "Jam", "Fire"})
        EXPECT_EQ(CallApi(shooter, "Invoke", name, {1.0f}), nullptr) << name;
    Object* bare = Make(ClassIDs::MonoBehaviour); // no script object
    InvokeByNameCallback(bare, const_cast<char*>("Fire"));

    // Capturing starts after the calls are queued, so it holds just what the pass logs: one text,
    // from the exception in "Jam". "Aim" and "Nope" are passed over silently.
    LogCapture capture;
    RunAt(1.0);
    EXPECT_EQ(shooter->m_Shots, 1); // "Aim" takes a parameter and is never called by name
    const std::vector<std::string> texts = capture.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // A search limited to position 0 is a prefix test, so further stack frames may follow.
    EXPECT_EQ(texts[0].rfind("InvalidOperationException: jammed\n  at Game.Shooter.Jam ()\n", 0), 0u);

    // A destroyed behaviour's calls are dropped.
    EXPECT_EQ(CallApi(shooter, "Invoke", "Fire", {1.0f}), nullptr);
    // The script object is read again after the delete, so its link to the behaviour is cut first
    // and does not dangle.
    ScriptingObjectSetCachedPointer(shooter, nullptr);
    DeleteObjectNow(behaviour);
    // The call was queued at 1.0 and would be due at 2.0, well before this pass.
    RunAt(5.0);
    EXPECT_EQ(shooter->m_Shots, 1);
}

TEST_F(DelayedInvokeTest, WrapperWithoutNativeBehaviourRaisesNullReference)
{
    // Created directly, without MakeBehaviour, so no engine behaviour stands behind it; the API
    // must raise before it queues anything.
    auto* orphan = static_cast<Shooter*>(ScriptingObjectNew(shooterClass));
    ScriptingExceptionPtr exception = CallApi(orphan, "Invoke", "Fire", {1.0f});
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "NullReferenceException");
    EXPECT_EQ(ScriptingStringToUTF8(exception->m_message), "");
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 0u);
}
