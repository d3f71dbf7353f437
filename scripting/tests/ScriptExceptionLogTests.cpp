// Script exceptions logged against engine objects, raised into scripts, and script stack traces on log entries.
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/tests/ScriptManagerFixture.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "scripting/script/TavixException.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/SerializationInfo.h"

#include <thread>

using namespace scripting_test;

namespace {

// One log entry as the hook saw it. The texts are owned copies, so tests can compare them after
// the logging call has returned.
struct LogEntryRecord
{
    std::string text; // message, line break, stripped trace
    std::string file;
    int32_t line = 0;
    LogMode mode = 0;
    InstanceID instanceID = 0;
};
// Shared by the hook and the tests, because the hook is a plain function and has no fixture to
// write to. It has no lock, so a test that logs from another thread must join that thread before
// reading it.
std::vector<LogEntryRecord> s_Entries;

void RecordLogEntry(const std::string& text, int32_t, const char* file, int32_t line, LogMode mode,
                    InstanceID instanceID, int32_t)
{
    // The file pointer is copied into a std::string and therefore must not be null.
    s_Entries.push_back({text, file, line, mode, instanceID});
}

class ScriptExceptionLogTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        LoadMonoManager();
        // Emptied, and the hook installed, only after the manager has loaded, so messages from
        // loading do not count as entries of the test.
        s_Entries.clear();
        SetLogAfterPrintHook(&RecordLogEntry);
        shooterClass = ScriptingClassFromAssembly("", "Game", "Shooter");
        behaviour = MakeBehaviour(shooterClass, &shooter);
    }
    void TearDown() override
    {
        // Removed before the base class tears down, so that later log output no longer reaches the
        // list.
        SetLogAfterPrintHook(nullptr);
        ScriptManagerTest::TearDown();
    }

    // Runs a method of the shooter and hands its exception to the caller instead of logging it.
    // Tests that log the exception themselves, or that count entries, rely on this silence.
    ScriptingObjectPtr Call(const char* methodName, ScriptingExceptionPtr* outException)
    {
        ScriptingInvocationNoArgs invocation(shooterClass, methodName);
        invocation.target = shooter;
        invocation.logException = false;
        return invocation.InvokeReportingException(outException);
    }

    ScriptingClassPtr shooterClass = nullptr;
    ScriptingObjectPtr shooter = nullptr;
    Object* behaviour = nullptr;
};

// Raises with the given raising function and answers the exception that reached the script side.
template <class Raise>
ravlex::Exception* Caught(Raise raise)
{
    try
    {
        raise();
    }
    catch (const ravlex::ScriptException& thrown)
    {
        // The pointer is used after the C++ exception object is gone, so callers depend on the
        // script exception outliving the throw that carried it.
        return thrown.Get();
    }
    // Null means that the function raised nothing; callers assert against it before they look at
    // the class or message.
    return nullptr;
}

} // namespace

TEST_F(ScriptExceptionLogTest, ExceptionWithContextObjectGivesOneExceptionEntry)
{
    LogCapture capture;
    ScriptingInvocationNoArgs invocation(shooterClass, "Jam");
    invocation.target = shooter;
    invocation.contextInstanceID = 42;
    // A call that ends in an exception returns null; here the exception is also logged, because
    // logException keeps its default.
    EXPECT_EQ(invocation.Invoke(), nullptr);
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].mode, 0x20104u);
    EXPECT_EQ(s_Entries[0].instanceID, 42);
    EXPECT_EQ(s_Entries[0].file, "currently not available on ravlex");
    EXPECT_EQ(s_Entries[0].line, -1);
    // The hook receives the stripped trace, with a colon before the method name. The captured
    // output below has the full trace line with "at" and a dot, followed by the file and line
    // footer.
    EXPECT_EQ(s_Entries[0].text, "InvalidOperationException: jammed\nGame.Shooter:Jam ()\n");
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"InvalidOperationException: jammed\n  at Game.Shooter.Jam ()\n\n "
                                                          "\n(Filename: currently not available on ravlex Line: -1)\n\n"}));

    // The invocation keeps its exception after logging it, so the same object can be taken apart
    // again. The message combines class and text, without a namespace.
    const ScriptExceptionInfo info = ExtractScriptExceptionInfo(invocation.lastException);
    EXPECT_EQ(info.message, "InvalidOperationException: jammed");
    // The exception's own trace, then the stack of the code that asks (no script method here).
    EXPECT_EQ(info.stackTrace, "  at Game.Shooter.Jam ()\n\n");
    EXPECT_EQ(info.strippedStackTrace, "Game.Shooter:Jam ()\n");
    EXPECT_EQ(info.errorNumber, 0);
    EXPECT_EQ(info.file, "currently not available on ravlex");
    EXPECT_EQ(info.line, -1);
}

TEST_F(ScriptExceptionLogTest, PrefixPrecedesTheMessage)
{
    LogCapture capture;
    ScriptingExceptionPtr exception = nullptr;
    Call("Jam", &exception);
    ASSERT_NE(exception, nullptr);
    // Call has logged nothing so far, so the single entry counted below comes from this line. The
    // prefix is joined to the message as given, including its trailing space.
    LogScriptingException(exception, 7, "While firing: ");
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].text, "While firing: InvalidOperationException: jammed\nGame.Shooter:Jam ()\n");
    EXPECT_EQ(s_Entries[0].instanceID, 7);
    EXPECT_EQ(LogTypeForMode(s_Entries[0].mode), LogType_Exception);
}

TEST_F(ScriptExceptionLogTest, FailingExtractionIsReportedWithEmptyTexts)
{
    LogCapture capture;
    // A failed extraction does not raise to the caller: it returns empty texts with line -1 and
    // logs one error entry of its own.
    const ScriptExceptionInfo info = ExtractScriptExceptionInfo(nullptr); // the script side refuses null
    EXPECT_EQ(info.message, "");
    EXPECT_EQ(info.stackTrace, "");
    EXPECT_EQ(info.strippedStackTrace, "");
    EXPECT_EQ(info.file, "");
    EXPECT_EQ(info.line, -1);
    ASSERT_EQ(s_Entries.size(), 1u);
    // Just the first line is compared, since the entry's text goes on after the line break.
    EXPECT_EQ(s_Entries[0].text.substr(0, s_Entries[0].text.find('\n')),
              "Couldn't extract exception string from exception (another exception of class "
              "'ArgumentException' was thrown while processing the stack trace)");
    EXPECT_EQ(s_Entries[0].mode, static_cast<LogMode>(kLogModeError));
}

TEST_F(ScriptExceptionLogTest, RaisedExceptionsCarryClassAndMessageCutAt5119)
{
    // Longer than the limit, so the cut is exercised. The "%s!" case formats to 6001 characters
    // and is cut to 5119 as well, which drops the exclamation mark.
    const std::string longText(6000, 'x');
    struct RaiseCase
    {
        const char* label;
        ravlex::Exception* exception;
        const char* className;
        size_t messageLength;
    };
    // Each exception is raised and caught while the table is built. The lengths of the short cases
    // follow from their texts: "gone 3" and "(null)" have 6 characters, and a missing object gives
    // an empty message.
    const RaiseCase cases[] = {
        {"tavix", Caught([&] { RaiseTavixException("%s", longText.c_str()); }), "TavixException", 5119},
        {"null reference", Caught([] { RaiseNullReferenceException("gone %d", 3); }), "NullReferenceException", 6},
        {"argument", Caught([&] { RaiseArgumentException("%s!", longText.c_str()); }), "ArgumentException", 5119},
        {"security", Caught([] { RaiseSecurityException("no"); }), "SecurityException", 2},
        {"missing object", Caught([&] { RaiseNullReferenceForMissingObject(shooter); }), "NullReferenceException", 0},
        {"null value", Caught([] { RaiseIfNullArgument(static_cast<void*>(nullptr)); }), "NullReferenceException", 6},
    };
    for (const RaiseCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.exception, nullptr);
        EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(c.exception)), c.className);
        EXPECT_EQ(ScriptingStringToUTF8(c.exception->m_message).size(), c.messageLength);
    }
    EXPECT_EQ(ScriptingStringToUTF8(cases[0].exception->m_message), longText.substr(0, 5119));
    EXPECT_EQ(ScriptingStringToUTF8(cases[1].exception->m_message), "gone 3");
    EXPECT_EQ(ScriptingStringToUTF8(cases[5].exception->m_message), "(null)");
    EXPECT_EQ(ScriptingClassGetImage(ScriptingObjectGetClass(cases[0].exception)), GetMonoManager()->GetImage(0));
    int value = 5;
    // A non-null argument is handed straight back, so the check can wrap the value where it is
    // used.
    EXPECT_EQ(RaiseIfNullArgument(&value), &value);
}

TEST_F(ScriptExceptionLogTest, MainThreadEntriesMadeUnderAScriptGetItsStackTrace)
{
    struct TraceCase
    {
        const char* label;
        LogMode mode;
        std::string expected; // message line, then the stripped trace
    };
    const TraceCase cases[] = {
        {"engine entry", kLogModeError, "shouted\nGame.Shooter:Shout ()\n"},
        {"entry of a script", kLogModeScriptLog | kLogModeNoFileLine, "shouted\nGame.Shooter:Shout ()\n"},
        {"no stack trace wanted", kLogModeError | kLogModeNoStacktrace, "shouted\n"},
    };
    // Static so that the callback below can read it without capturing; each case sets it before
    // the script runs.
    static LogMode s_Mode = 0;
    // The callback runs inside the script method Shout, which is how an entry made by engine code
    // comes to have a script frame beneath it.
    Shooter::s_OnShout = [] { WriteLogEntry("shouted", 0, "Shout.cpp", 12, s_Mode, 0, 0); };
    LogCapture capture;
    for (const TraceCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        s_Entries.clear();
        s_Mode = c.mode;
        ScriptingExceptionPtr exception = nullptr;
        Call("Shout", &exception);
        EXPECT_EQ(exception, nullptr);
        ASSERT_EQ(s_Entries.size(), 1u);
        EXPECT_EQ(s_Entries[0].text, c.expected);
    }
    // The first case's output: the trace goes between the message and the bracketed source
    // position.
    EXPECT_EQ(capture.Texts()[0], "shouted\nGame.Shooter:Shout ()\n\n[Shout.cpp line 12] \n(Filename: Shout.cpp Line: 12)\n\n");

    // Without a script on the stack, and on other threads, entries carry no trace.
    s_Entries.clear();
    // The last table case left the mode that suppresses traces. Without this reset the worker's
    // entry would lack a trace for that reason and prove nothing about threads.
    s_Mode = kLogModeError;
    WriteLogEntry("plain", 0, "Plain.cpp", 3, kLogModeError, 0, 0);
    std::thread worker([] { Shooter::s_OnShout(); });
    // Joining first makes the worker's entry visible here and keeps the two threads from touching
    // the list at once.
    worker.join();
    ASSERT_EQ(s_Entries.size(), 2u);
    EXPECT_EQ(s_Entries[0].text, "plain\n");
    EXPECT_EQ(s_Entries[1].text, "shouted\n");
    // The callback is static and would otherwise stay set for later tests.
    Shooter::s_OnShout = nullptr;
}

TEST_F(ScriptExceptionLogTest, UnsupportedEnumFieldTextNamesTypeFieldAndClass)
{
    // The enum type is named with its namespace, the class without: Game.Shooter appears as
    // 'Shooter'.
    EXPECT_EQ(FormatUnsupportedEnumFieldError(ScriptingClassGetFieldByName(shooterClass, "m_Day")),
              "Unsupported enum type 'System.DayOfWeek' used for field 'm_Day' in class 'Shooter'");
}

TEST_F(ScriptExceptionLogTest, TavixExceptionSetsItsResultCodeInEveryConstructorButTheSerializationOne)
{
    using TavixEngine::TavixException;
    // The value does not fit a positive int32_t, so the cast turns it into -2147467261, the signed
    // form that get_HResult is compared with.
    constexpr int32_t kEngineResult = static_cast<int32_t>(0x80004003);
    ravlex::Exception* cause = ravlex::NewException<ravlex::FormatException>("cause");
    TavixException* plain = ravlex::New<TavixException>();
    TavixException* withMessage = ravlex::New<TavixException>(ravlex::StringNew("engine says no"));
    TavixException* withCause = ravlex::New<TavixException>(ravlex::StringNew("wrapped"), cause);
    EXPECT_EQ(ScriptingStringToUTF8(plain->m_message), "An exception was raised by the engine.");
    EXPECT_EQ(ScriptingStringToUTF8(withMessage->m_message), "engine says no");
    EXPECT_EQ(withCause->m_innerException, cause);
    for (TavixException* exception : {plain, withMessage, withCause})
        EXPECT_EQ(exception->get_HResult(), kEngineResult);
    // The engine's own raise builds the exception through its constructor too.
    ravlex::Exception* raised = Caught([] { RaiseTavixException("Tag: %s is not defined!", "Boss"); });
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->get_HResult(), kEngineResult);
    EXPECT_EQ(ScriptingStringToUTF8(raised->m_message), "Tag: Boss is not defined!");

    // Restored from serialization data it keeps the stored code, whatever it is.
    ravlex::SerializationInfo* info = ravlex::New<ravlex::SerializationInfo>();
    // A code different from the engine's is set before the object is saved. If the serialization
    // constructor assigned the engine's code, the restored object would not show 0x2A.
    withMessage->set_HResult(0x2A);
    withMessage->GetObjectData(info, ravlex::StreamingContext{});
    TavixException* restored = ravlex::New<TavixException>(info, ravlex::StreamingContext{});
    EXPECT_EQ(restored->get_HResult(), 0x2A);
    EXPECT_EQ(ScriptingStringToUTF8(restored->m_message), "engine says no");

    // All four are script constructors of the class.
    int constructors = 0;
    // Counts the methods registered under the constructor name, so a constructor that exists just
    // in C++ would leave the total short.
    for (const ravlex::Method* method : ravlex::ClassOf<TavixException>()->methods)
        constructors += method->name == ".ctor" ? 1 : 0;
    EXPECT_EQ(constructors, 4);
}
