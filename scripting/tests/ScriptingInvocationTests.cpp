// Script invocation: captured exceptions logged against the context object, argument matching, the
// boolean form, missing methods, and the bound on the argument list.
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace scripting_test;

namespace {

struct LoggedException
{
    InstanceID instanceID = 0;
    LogMode mode = 0;
    std::string text;
};
// Kept at file level because the log hook is a plain function pointer and cannot reach the
// fixture. SetUp empties it, so counts hold for one test.
std::vector<LoggedException> s_Logged;

void RecordAfterPrint(const std::string& text, int32_t, const char*, int32_t, LogMode mode, InstanceID instanceID, int32_t)
{
    s_Logged.push_back({instanceID, mode, text});
}

class ScriptingInvocationTest : public ::testing::Test
{
protected:
    // Each test starts with an empty record and a new Behaviour, whose m_LastValue of 0 serves as
    // the mark for "not called".
    void SetUp() override
    {
        s_Logged.clear();
        SetLogAfterPrintHook(&RecordAfterPrint);
        behaviour = static_cast<Behaviour*>(ScriptingObjectNew(ScriptingClassFromAssembly("", "Game", "Behaviour")));
    }
    // The hook is process-wide, so it is removed here; otherwise later tests would go on adding to
    // s_Logged.
    void TearDown() override { SetLogAfterPrintHook(nullptr); }

    // A parameterCount of -1 finds the method by name whatever it takes: Fail has no parameters
    // and Say has two. Wait is overloaded, so its callers pass 1 to get the int32_t form.
    // Arguments are added by the caller after the return, as argumentPointers refer to the
    // invocation's own values.
    ScriptingInvocation For(const char* methodName, int parameterCount = -1)
    {
        ScriptingInvocation invocation(ScriptingClassFindMethod(behaviour->GetClass(), methodName, parameterCount, 0));
        invocation.target = behaviour;
        return invocation;
    }

    Behaviour* behaviour = nullptr;
    LogCapture capture;
};

} // namespace

TEST_F(ScriptingInvocationTest, ThrowingMethodIsLoggedOnceAgainstTheContextObject)
{
    ScriptingInvocation invocation = For("Fail");
    invocation.contextInstanceID = 42;
    ScriptingExceptionPtr exception = nullptr;
    // The result is null because Fail raised; the exception itself comes back twice, through the
    // out parameter and in lastException.
    EXPECT_EQ(invocation.InvokeReportingException(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(invocation.lastException, exception);
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].instanceID, 42);
    EXPECT_EQ(s_Logged[0].mode, 0x20104u);
    EXPECT_EQ(LogTypeForMode(s_Logged[0].mode), LogType_Exception);
    // No script manager has loaded, so the script side's text helpers are not resolved: the texts are empty.
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{"\n \n(Filename: currently not available on ravlex Line: -1)\n\n"}));

    // A normal call afterwards clears the last exception.
    ScriptingInvocationNoArgs update(ScriptingClassFindMethod(behaviour->GetClass(), "Update", 0, 0));
    update.target = behaviour;
    // Seeded with the old exception, so that a null afterwards shows the call cleared the field
    // and not that it was never set.
    update.lastException = exception;
    EXPECT_EQ(update.Invoke(), nullptr);
    EXPECT_EQ(update.lastException, nullptr);
}

TEST_F(ScriptingInvocationTest, ClearedLogFlagLeavesExceptionToTheCaller)
{
    ScriptingInvocation invocation = For("Fail");
    // Clearing the flag silences only the log. The exception, with its stack trace, still reaches
    // the out parameter and lastException.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.InvokeReportingException(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(invocation.lastException, exception);
    EXPECT_EQ(ScriptingStringToUTF8(exception->m_stackTrace), "  at Game.Behaviour.Fail ()\n");
    EXPECT_TRUE(s_Logged.empty());
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(ScriptingInvocationTest, ArgumentsMatchAndAdjustArgumentCount)
{
    ScriptingInvocation invocation = For("Wait", 1);
    invocation.AddInt(7);
    invocation.AddInt(8);
    // Two arguments against one parameter do not match, so the guarded call returns null and
    // leaves m_LastValue at 0.
    EXPECT_FALSE(invocation.ArgumentsMatch());
    EXPECT_EQ(invocation.InvokeIfArgumentsMatch(), nullptr);
    EXPECT_EQ(behaviour->m_LastValue, 0); // not called
    // Surplus arguments are dropped from the end: of 7 and 8 only 7 stays, and that is the value
    // Wait then stores.
    invocation.AdjustArgumentCount();
    EXPECT_EQ(invocation.count, 1);
    EXPECT_TRUE(invocation.ArgumentsMatch());
    invocation.InvokeIfArgumentsMatch();
    EXPECT_EQ(behaviour->m_LastValue, 7);
    invocation.AdjustArgumentCount(); // never raises the count
    EXPECT_EQ(invocation.count, 1);

    ScriptingInvocation say = For("Say");
    say.AddString("hello");
    say.AddFloat(2.5f);
    EXPECT_TRUE(say.ArgumentsMatch());
    say.Invoke();
    EXPECT_EQ(ScriptingStringToUTF8(behaviour->m_LastText), "hello");
    // Say stores scale * 10 as an integer, so 2.5 gives 25 and shows that the float arrived intact
    // beside the string.
    EXPECT_EQ(behaviour->m_LastValue, 25);
    EXPECT_TRUE(s_Logged.empty());
}

TEST_F(ScriptingInvocationTest, InvokeReturningBool)
{
    struct BoolCase
    {
        const char* method;
        bool argument;
        bool expected;
        // Number of exceptions the log hook must record for this case.
        size_t logged;
    };
    // FailBool raises before it reaches its return, so the answer is false with one logged
    // exception. Update returns nothing, which also reads as false but logs nothing. The argument
    // column matters only for Answer.
    const BoolCase cases[] = {{"Answer", true, true, 0}, {"Answer", false, false, 0}, {"FailBool", true, false, 1},
                              {"Update", true, false, 0}};
    for (const BoolCase& c : cases)
    {
        SCOPED_TRACE(c.method);
        s_Logged.clear();
        ScriptingInvocation invocation = For(c.method);
        if (std::string(c.method) == "Answer")
            invocation.AddBoolean(c.argument);
        EXPECT_EQ(invocation.InvokeReturningBool(), c.expected);
        EXPECT_EQ(s_Logged.size(), c.logged);
    }
    // Drops the text that FailBool's exception left in the capture.
    capture.Clear();
}

TEST_F(ScriptingInvocationTest, MissingClassOrMethodCallsNothing)
{
    ScriptingInvocation byName("Assembly-CSharp.dll", "Game", "NoSuchClass", "Update");
    EXPECT_TRUE(byName.method.IsEmpty());
    // The pointer is deliberately non-null and is never dereferenced; it shows that the out
    // parameter is written even when there is no method to call.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(behaviour); // cleared by the call
    EXPECT_EQ(byName.InvokeReportingException(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    ScriptingInvocationNoArgs noArgs("Assembly-CSharp.dll", "Game", "Behaviour", "NoSuchMethod");
    EXPECT_TRUE(noArgs.method.IsEmpty());
    EXPECT_EQ(noArgs.Invoke(), nullptr);
    // A null class is accepted and gives an empty method, and the boolean form then answers false.
    ScriptingInvocation byClass(nullptr, "Update");
    EXPECT_TRUE(byClass.method.IsEmpty());
    EXPECT_FALSE(byClass.InvokeReturningBool());
    EXPECT_TRUE(s_Logged.empty());
    EXPECT_TRUE(capture.Texts().empty());

    // Found by assembly, namespace and class name, and called statically.
    ScriptingInvocationNoArgs found("Assembly-CSharp.dll", "Game", "Behaviour", "Update");
    EXPECT_FALSE(found.method.IsEmpty());
    // Update takes no parameters and none were added, so zero against zero counts as a match.
    EXPECT_TRUE(found.ArgumentsMatch());
}

TEST_F(ScriptingInvocationTest, ArgumentListStopsAtTenArguments)
{
    ScriptingInvocation invocation = For("Wait", 1);
    // The values 100 to 109 fill the list exactly; the int and the object added after them are
    // both refused, with one message each, hence the count of 2 below.
    for (int i = 0; i < 10; ++i)
        invocation.AddInt(i + 100);
    EXPECT_EQ(invocation.count, 10);
    invocation.AddInt(999);
    invocation.AddObject(behaviour);
    EXPECT_EQ(invocation.count, 10);
    EXPECT_EQ(invocation.argumentPointers[9], &invocation.values[9]);
    EXPECT_EQ(capture.Count("Too many arguments for a script invocation: at most 10 can be passed."), 2);
    invocation.AdjustArgumentCount();
    invocation.Invoke();
    // Cut down to one argument, the call receives the first one added, 100.
    EXPECT_EQ(behaviour->m_LastValue, 100);

    // Clearing resets the used slots as well as the count, so no old pointer or value stays
    // behind.
    invocation.Clear();
    EXPECT_EQ(invocation.count, 0);
    EXPECT_EQ(invocation.argumentPointers[0], nullptr);
    EXPECT_EQ(invocation.values[0], 0u);
}
